// Collections made in a temporary folder: set folders, set files and small
// images written by FreeImage.
#pragma once
#include "imaging/ImageHandle.h"
#include "tests/support/TestSupport.h"

#include <wx/filename.h>

#include <initializer_list>
#include <string>

namespace testsupport {

// A solid w x h 24-bit image saved in format `fif`.
inline void WriteImage(const wxString& path, int w, int h, FREE_IMAGE_FORMAT fif, BYTE r, BYTE g, BYTE b)
{
    ImagePtr image(FreeImage_Allocate(w, h, 24));
    for (int y = 0; y < h; ++y) {
        BYTE* p = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < w; ++x, p += 3) {
            p[FI_RGBA_RED] = r;
            p[FI_RGBA_GREEN] = g;
            p[FI_RGBA_BLUE] = b;
        }
    }
    FreeImage_Save(fif, image.get(), path.fn_str(), 0);
}

// Lines joined with CR LF, UTF-8, as the program writes set files.
inline std::string CrLfText(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// A collection folder in a fresh temporary folder.
class Collection
{
public:
    Collection() : m_folder(m_dir.File("collection")) { wxFileName::Mkdir(m_folder); }
    const wxString& Folder() const { return m_folder; }
    // The scratch folder around the collection (its parent).
    const wxString& Parent() const { return m_dir.Path(); }
    wxString SetFolder(const wxString& sub) const { return m_folder + "/" + sub; }
    // Writes set file `name` into sub-folder `sub` (made when missing); returns its path.
    wxString AddSet(const wxString& sub, const wxString& name, const std::string& text) const
    {
        wxFileName::Mkdir(SetFolder(sub), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const wxString path = SetFolder(sub) + "/" + name;
        PutFile(path, text);
        return path;
    }

private:
    TempDir m_dir;
    wxString m_folder;
};

} // namespace testsupport
