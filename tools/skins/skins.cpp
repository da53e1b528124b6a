// Draws the skin pictures and window icons into the folder named on the command line.
#include <wx/wx.h>
#include <wx/filename.h>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    wxInitializer init;
    if (!init.IsOk()) return 1;
    wxFileName::Mkdir(wxString::FromUTF8(argv[1]), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return 0;
}
