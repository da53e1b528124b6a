// The set folder of the tests and the image files they make.
#include "tests/support/SetFolder.h"

#include "imaging/ImageHandle.h"

#include <wx/dir.h>

namespace testsupport {

namespace {

// Makes the set on disk that tests work with: the constructor writes only the set file, and
// MakeImages adds the five images beside it when a test needs them. The set's text is held here
// with plain line feeds and turned to CR LF once, on first use. Both image writers choose the
// format from the file's extension, ask a callback for each pixel with rows counted from the top,
// and turn the rows over for FreeImage, which stores the bottom row first.
const char* const kHarbour =
    "[Header]\n"
    "ICOfile = \"icon.png\"\n"
    "Name = \"Harbour\"\n"
    "Author = \"Ann\"\n"
    "Location = \"Best Location\"\n"
    "Comment = \"quiet evening\"\n"
    "PREVIEWfile = \"preview.png\"\n"
    "GEOlat = 53.5000000000000000\n"
    "GEOlong = -9.2500000000000000\n"
    "Link = \"http://example.org/harbour\"\n"
    "Date = \"2017:05:12\"\n"
    "Time = \"18:30:05\"\n"
    "North = 0.250000\n"
    "Height = 12.500000\n"
    "\n"
    "[Background]\n"
    "; new BGfile\n"
    "BGfile = \"bg.hdr\"\n"
    "BGmap = 2\n"
    "BGu = 0.250000\n"
    "BGv = 0.125000\n"
    "BGheight = 3\n"
    "BGground = 0.500000\n"
    "BGobject = \"bg_OBJ.obj\"\n"
    "\n"
    "[Enviroment]\n"
    "EVfile = \"env.hdr\"\n"
    "EVmap = 1\n"
    "EVu = 0.000000\n"
    "EVv = 0.000000\n"
    "EVheight = 0\n"
    "EVmulti = 1.500000\n"
    "EVgamma = 2.000000\n"
    "\n"
    "[Reflection]\n"
    "REFfile = \"refl.hdr\"\n"
    "REFmap = 4\n"
    "REFu = 0.500000\n"
    "REFv = 0.000000\n"
    "REFheight = 7\n"
    "REFmulti = 0.750000\n"
    "REFgamma = 1.000000\n"
    "\n"
    "[Sun]\n"
    "; low sun\n"
    "SUNcolor = 255,240,200\n"
    "SUNmulti = 1.400000\n"
    "SUNu = 0.750000\n"
    "SUNv = 0.300000\n"
    "\n"
    "[Light1]\n"
    "LIGHTname = \"Lamp\"\n"
    "LIGHTcolor = 10,20,30\n"
    "LIGHTmulti = 0.500000\n"
    "LIGHTu = 0.100000\n"
    "LIGHTv = 0.200000\n"
    "\n"
    "[Light2]\n"
    "; by the door\n"
    "LIGHTname = \"Porch\"\n"
    "LIGHTcolor = 1,2,3\n"
    "LIGHTmulti = 2.000000\n"
    "LIGHTu = 0.900000\n"
    "LIGHTv = 0.600000\n"
    "\n"
    "[Plate1]\n"
    "; door\n"
    "PLATEfile = \"door.jpg\"\n"
    "PLATEthumb = \"door_t.jpg\"\n"
    "PLATEpreview = \"door_p.jpg\"\n"
    "PLATEu = 0.500000\n"
    "PLATEv = 0.250000\n"
    "PLATEroll = 1.500000\n"
    "PLATEhfov  = 40.000000\n"
    "PLATErealhfov  = 42.000000\n"
    "PLATEmulti  = 1.250000\n"
    "PLATEgamma  = 2.200000\n"
    "PLATEwidth = 640\n"
    "PLATEheight  = 480\n"
    "PLATEdistance  = 3.500000\n"
    "\n";

// Goes by the name alone, so the file need not exist yet; an extension FreeImage does not know
// gives FIF_UNKNOWN.
FREE_IMAGE_FORMAT FormatOf(const wxString& path) { return FreeImage_GetFIFFromFilename(path.fn_str()); }

// WriteFloatImage takes just these formats and WriteByteImage refuses them, so no extension works
// with both writers.
bool IsFloatFormat(FREE_IMAGE_FORMAT fif) { return fif == FIF_HDR || fif == FIF_EXR || fif == FIF_PFM; }

} // namespace

const std::string& HarbourSetText()
{
    // Converted on the first call and kept to the program's end, so the returned reference stays
    // valid for every caller.
    static const std::string text = Crlf(kHarbour);
    return text;
}

std::string Crlf(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Expects bare line feeds: text that already holds CR LF would come out with two carriage
        // returns.
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

// The TempDir base has made the folder by the time this body runs, so Write already has a place to
// put the file.
SetFolder::SetFolder() { Write("harbour.ibl", HarbourSetText()); }

wxString SetFolder::SetFile() const { return File("harbour.ibl"); }

void SetFolder::MakeImages() const
{
    // Keeps each channel within 40..139 and makes neighbouring columns differ. Only blue depends
    // on the row: column 5 of row 2 gives red 55, green 56 and blue 59.
    const auto bytes = [](int x, int row) {
        return ByteRgb{static_cast<unsigned char>(40 + (3 * x) % 100), static_cast<unsigned char>(40 + (3 * x + 1) % 100),
                       static_cast<unsigned char>(40 + (3 * x + 2 + row) % 100)};
    };
    WriteByteImage(File("icon.png"), 64, 48, bytes);
    WriteByteImage(File("preview.png"), 60, 30, bytes);
    const struct
    {
        const char* name;
        int width;
    } maps[] = {{"bg.hdr", 40}, {"env.hdr", 32}, {"refl.hdr", 16}};
    for (const auto& map : maps) {
        const int w = map.width;
        // Each map is twice as wide as high. Blue rises from 0 at the left edge to (w - 1) / w at
        // the right, 15/16 for the 16-pixel map, so a test can tell a column by its colour.
        WriteFloatImage(File(map.name), w, w / 2, [w](int x, int) { return FloatRgb{0.5f, 0.25f, float(x) / float(w)}; });
    }
}

wxString SetFolder::Write(const wxString& name, const std::string& bytes) const
{
    const wxString path = File(name);
    PutFile(path, bytes);
    return path;
}

size_t EntriesIn(const wxString& folder)
{
    wxDir dir(folder);
    // A folder that cannot be opened counts as 0, the same as an empty one.
    if (!dir.IsOpened()) return 0;
    wxString name;
    size_t n = 0;
    // Without wxDIR_DOTDOT among the flags the "." and ".." entries stay out, so an empty folder
    // gives 0.
    for (bool more = dir.GetFirst(&name, "*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        ++n;
    return n;
}

bool WriteFloatImage(const wxString& path, int width, int height, const std::function<FloatRgb(int x, int row)>& pixel)
{
    const FREE_IMAGE_FORMAT fif = FormatOf(path);
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, width, height));
    // Checked before any pixel is asked for, so a refused extension leaves no file behind.
    if (!image || !IsFloatFormat(fif)) return false;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < width; ++x) {
            const FloatRgb p = pixel(x, height - 1 - y);
            line[x] = FIRGBF{p.red, p.green, p.blue};
        }
    }
    return FreeImage_Save(fif, image.get(), path.fn_str(), 0) != 0;
}

bool WriteByteImage(const wxString& path, int width, int height, const std::function<ByteRgb(int x, int row)>& pixel)
{
    const FREE_IMAGE_FORMAT fif = FormatOf(path);
    ImagePtr image(FreeImage_Allocate(width, height, 24));
    if (!image || fif == FIF_UNKNOWN || IsFloatFormat(fif)) return false;
    for (int y = 0; y < height; ++y) {
        // Fetched anew for each row because FreeImage pads rows to a multiple of 4 bytes: 5 pixels
        // take 15 bytes but the next row starts at 16.
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x, line += 3) {
            const ByteRgb p = pixel(x, height - 1 - y);
            // The FI_RGBA constants give each channel's place in the pixel, which differs between
            // platforms, so the bytes are not written in a fixed order.
            line[FI_RGBA_RED] = p.red;
            line[FI_RGBA_GREEN] = p.green;
            line[FI_RGBA_BLUE] = p.blue;
        }
    }
    return FreeImage_Save(fif, image.get(), path.fn_str(), 0) != 0;
}

} // namespace testsupport
