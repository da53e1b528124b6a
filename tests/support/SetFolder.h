// A set on disk for the tests that open, save, browse or import sets: one set
// folder with the set file "harbour.ibl" and, on request, its images; and the
// image files tests make pixel by pixel.
#pragma once
#include "tests/support/TempFiles.h"

#include <wx/string.h>

#include <functional>
#include <string>

namespace testsupport {

// Bytes of "harbour.ibl": every section of a set (header, the three maps, the
// sun, two lights, one plate) in exactly the writer's form with CR LF, so a
// save of the set read from it gives the same bytes back. It names the images
// icon.png, preview.png, bg.hdr, env.hdr, refl.hdr and the plate door.jpg.
const std::string& HarbourSetText();

// `text` with every "\n" turned into CR LF.
std::string Crlf(const char* text);

// A set folder of its own (removed when the object goes) holding
// "harbour.ibl"; the images it names exist only after MakeImages.
class SetFolder : public TempDir
{
public:
    SetFolder();
    // Path of "harbour.ibl".
    wxString SetFile() const;
    // icon.png 64 x 48, preview.png 60 x 30 (24-bit), and the float maps
    // bg.hdr 40 x 20, env.hdr 32 x 16, refl.hdr 16 x 8 (0.5, 0.25, x / width).
    void MakeImages() const;
    // Writes `bytes` as file `name` of the folder and returns its path.
    wxString Write(const wxString& name, const std::string& bytes) const;
};

// Files and folders directly inside `folder`, hidden ones included.
size_t EntriesIn(const wxString& folder);

// Image files through FreeImage, the format taken from the extension: float
// RGB for ".hdr", ".exr" and ".pfm", 24 bits for the others. `row` 0 is the
// picture's top row. True when the file was written.
struct FloatRgb
{
    float red, green, blue;
};
struct ByteRgb
{
    unsigned char red, green, blue;
};
bool WriteFloatImage(const wxString& path, int width, int height, const std::function<FloatRgb(int x, int row)>& pixel);
bool WriteByteImage(const wxString& path, int width, int height, const std::function<ByteRgb(int x, int row)>& pixel);

} // namespace testsupport
