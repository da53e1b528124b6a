// The about box.
#include "config/AboutDialog.h"

#include "config/ConfigFile.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "widgets/DialogKeys.h"
#include "widgets/EventPassing.h"
#include "widgets/SkinnedControl.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

namespace {
// The folder set by SetPictureFolder; while it is empty, Picture() uses "img" under the program
// folder. A static inside a function is built at first use, so callers don't depend on the order
// in which globals are initialised.
wxString& PictureFolder()
{
    static wxString folder;
    return folder;
}

// `tried` is kept apart from the bitmap's validity, so that a failed load is remembered too and
// not repeated at each paint.
struct CachedPicture
{
    bool tried = false;
    wxBitmap bitmap;
};

CachedPicture& Cache()
{
    static CachedPicture cache;
    return cache;
}
} // namespace

wxBEGIN_EVENT_TABLE(MyAboutDialog, wxDialog)
    EVT_PAINT(MyAboutDialog::OnPaint)
    EVT_LEFT_DOWN(MyAboutDialog::OnLeftDown)
    // A quick second click arrives as a double click, not as a press.
    EVT_LEFT_DCLICK(MyAboutDialog::OnLeftDown)
wxEND_EVENT_TABLE()

MyAboutDialog::MyAboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    // No frame at all: a window manager would otherwise put its title bar
    // and border inside the picture's size.
    : wxDialog(parent, id, title, pos, size, style | wxBORDER_NONE, name)
{
    InstallDialogKeys(this, nullptr, nullptr);
}

void MyAboutDialog::SetPictureFolder(const wxString& folder)
{
    PictureFolder() = folder;
    // Forgets both the bitmap and a failed attempt, so the next Picture() reads from the new
    // folder. References returned by Picture() refer to this same cache and see the change.
    Cache() = CachedPicture();
}

const wxBitmap& MyAboutDialog::Picture()
{
    CachedPicture& cache = Cache();
    // Since `tried` is set before loading, a missing picture is logged once and not again until
    // SetPictureFolder resets the cache.
    if (!cache.tried) {
        // Read once rather than at every paint.
        cache.tried = true;
        const wxString folder = PictureFolder().empty() ? JoinPath(ProgramFolder(), "img") : PictureFolder();
        const wxString path = JoinPath(folder, "about.png");
        wxImage image;
        if (wxFileName::FileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_PNG))
            cache.bitmap = wxBitmap(image);
        else
            wxLogError("The about picture %s could not be loaded.", path);
    }
    return cache.bitmap;
}

void MyAboutDialog::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    const wxSize size = dc.GetSize();
    // Clear() fills with the background brush, so the brush has to be set first. The fill shows
    // wherever the picture does not reach.
    dc.SetBackground(wxBrush(g_colourScheme.Cbg));
    dc.Clear();

    const wxBitmap& picture = Picture();
    // Without a picture the text is laid out as if one 450 pixels high were there. In a window 450
    // high, a 400-pixel picture gives t = 25 and puts "Lanterra" at y = 135.
    const int pictureHeight = picture.IsOk() ? picture.GetHeight() : 450;
    const int t = (size.y - pictureHeight) / 2;
    if (picture.IsOk()) dc.DrawBitmap(picture, 0, t, false);

    dc.SetFont(SkinFont(8));
    dc.SetTextForeground(wxColour(20, 20, 20));
    // Placed from the window's top and not from t, so this line stays put whatever the picture's
    // height; the credit lines below move with the picture.
    dc.DrawText("Click anywhere to close this window.", 10, 410);
    dc.DrawText("Lanterra", 10, t + 110);
    dc.DrawText("Editor for Qavel lighting sets", 10, t + 125);
    dc.DrawText("Version 1.0", 10, t + 140);
    dc.DrawText("Copyright (c) the Lanterra developers", 10, t + 155);
    dc.DrawText("This software uses wxWidgets", 10, t + 185);
    dc.DrawText("released under wxwindows library licence 3.0", 10, t + 200);
    dc.DrawText("Interface pictures drawn for Lanterra", 10, t + 215);
    dc.DrawText("This software uses the FreeImage open source image library.", 10, t + 245);
    dc.DrawText("See https://freeimage.sourceforge.io for details", 10, t + 260);
    dc.DrawText("FreeImage is used under the  FIPL, version 1.0", 10, t + 275);
}

void MyAboutDialog::OnLeftDown(wxMouseEvent& event) { CloseDialog(event); }
