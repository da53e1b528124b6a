// The delete and duplicate questions.
#include "browser/CopyDialogs.h"

#include "browser/BrowserControls.h"
#include "settings/ConfigValues.h"
#include "widgets/DialogPaint.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/UiServices.h"
#include "widgets/WindowPlacement.h"

#include <wx/filename.h>

#include <algorithm>

namespace {

// OK and Cancel on the panel in the bottom-right corner of the client area,
// placed again whenever the window manager changes that area.
void AddOkAndCancel(wxDialog* dialog, ApplyButton*& ok, ApplyButton*& cancel)
{
    // The buttons are children of the dialog, which deletes them; the caller's `ok` and `cancel`
    // only point at them.
    const wxBitmap& okPicture = SkinBitmaps::Get("butok");
    const wxBitmap& cancelPicture = SkinBitmaps::Get("butcancel");
    ok = new ApplyButton(dialog, ID_COPY_OK, okPicture, SkinBitmaps::Get("butok_mo"), 0, wxDefaultPosition,
                         SizeOrBitmap(wxDefaultSize, okPicture), wxBORDER_NONE, wxDefaultValidator, wxEmptyString);
    ok->SetBackgroundColour(g_colourScheme.COk);
    cancel = new ApplyButton(dialog, ID_COPY_CANCEL, cancelPicture, SkinBitmaps::Get("butcancel_mo"), 0,
                             wxDefaultPosition, SizeOrBitmap(wxDefaultSize, cancelPicture), wxBORDER_NONE,
                             wxDefaultValidator, wxEmptyString);
    cancel->SetBackgroundColour(g_colourScheme.COk);
    // The lambda copies the pointers as they stand now, so this has to follow the creation of both
    // buttons. It runs long after this function has returned, when its reference parameters are
    // gone.
    LayOutOnEverySize(dialog, [dialog, okButton = ok, cancelButton = cancel] {
        const wxSize client = dialog->GetClientSize();
        // Offsets count back from the bottom-right corner: in a 300 x 200 client area OK lands at
        // (262, 157) and Cancel at (210, 157), 52 pixels to its left.
        okButton->Move(client.x - 38, client.y - 43);
        cancelButton->Move(client.x - 90, client.y - 43);
    });
}

// A path label at most as wide as the client area leaves beside it; the
// toolkit shortens a longer path in the middle.
void FitPathLabel(wxDialog* dialog, wxStaticText* label)
{
    // Read back without mnemonic marks, so that the width measured below is that of the text on
    // screen.
    const wxString path = label->GetLabelText();
    // Leaves 10 pixels free at the right edge. The floor of 1 matters in a very narrow window,
    // where the difference could reach zero or below, and wxWidgets reads a width of -1 as a
    // default rather than a size.
    const int room = std::max(1, dialog->GetClientSize().x - label->GetPosition().x - 10);
    // The 4 extra pixels keep a path that fits from being shortened. With a client width of 300
    // and the label at x = 60, room is 230: a text of 100 pixels gets 104, one of 400 gets 230.
    const int width = path.empty() ? 1 : label->GetTextExtent(path).x + 4;
    label->SetSize(std::min(width, room), label->GetSize().y);
}

// The label starts empty and 1 pixel wide at its first fit; ShowPath fills it later. The layout
// hook fits it again when the dialog's size changes, so a wider window shows more of the path.
wxStaticText* AddPathLabel(wxDialog* dialog, const wxPoint& pos)
{
    wxStaticText* label = MakeBrowserText(dialog, wxEmptyString, pos, 8, wxFONTWEIGHT_NORMAL, wxST_ELLIPSIZE_MIDDLE);
    LayOutOnEverySize(dialog, [dialog, label] { FitPathLabel(dialog, label); });
    return label;
}

void ShowPath(wxDialog* dialog, wxStaticText* label, const wxString& path)
{
    // The text goes in before the fit, because FitPathLabel measures what the label holds.
    SetLiteralText(label, path);
    label->SetToolTip(path);
    FitPathLabel(dialog, label);
}

// OK and Cancel close the dialog in the same way, so m_confirmed is what tells them apart: 1 for
// OK, 0 for Cancel. A dialog closed by other means leaves the field as it was, which is 0 in a new
// one.
void Confirm(wxDialog* dialog, int& confirmed, int value)
{
    confirmed = value;
    // Forced, so a close handler cannot veto it; the answer is stored first because closing ends
    // the modal run.
    dialog->Close(true);
}

} // namespace

// ---- delete -------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyDelDiag, wxDialog)
    EVT_BUTTON(ID_COPY_OK, MyDelDiag::OnOK)
    EVT_BUTTON(wxID_OK, MyDelDiag::OnOK)
    EVT_BUTTON(ID_COPY_CANCEL, MyDelDiag::OnCancel)
    EVT_BUTTON(wxID_EXIT, MyDelDiag::OnCancel)
wxEND_EVENT_TABLE()

MyDelDiag::MyDelDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_colourScheme.Cinputbg);
    Bind(wxEVT_PAINT, &PaintSkinnedDialog);
    MakeBrowserText(this, "Remove Qavel", wxPoint(10, 10), 14);
    MakeBrowserText(this, "Remove:", wxPoint(60, 50), 8);
    m_folderText = AddPathLabel(this, wxPoint(60, 70));
    MakeBrowserText(this, "Are you sure ?", wxPoint(60, 100), 8);
    AddOkAndCancel(this, okButton, cancelButton);
    auto* picture = new BrowserPicture(this, wxID_ANY, SkinBitmaps::Get("binbigger"), wxPoint(10, 50),
                                       wxDefaultSize);
    picture->SetBackgroundColour(g_colourScheme.Cbg);
}

// Call this before the dialog is run, or the question names no folder. The dialog only records the
// answer; it removes nothing itself.
void MyDelDiag::ShowFolder(const wxString& folder) { ShowPath(this, m_folderText, folder); }

void MyDelDiag::OnOK(wxCommandEvent&) { Confirm(this, m_confirmed, 1); }

void MyDelDiag::OnCancel(wxCommandEvent&) { Confirm(this, m_confirmed, 0); }

// ---- duplicate --------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyDupliDialog, wxDialog)
    EVT_BUTTON(ID_COPY_OK, MyDupliDialog::OnOK)
    EVT_BUTTON(wxID_OK, MyDupliDialog::OnOK)
    EVT_BUTTON(ID_COPY_CANCEL, MyDupliDialog::OnCancel)
    EVT_BUTTON(wxID_EXIT, MyDupliDialog::OnCancel)
    EVT_BUTTON(ID_COPY_CHOOSE_DESTINATION, MyDupliDialog::OnSelectDestination)
wxEND_EVENT_TABLE()

MyDupliDialog::MyDupliDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    const ColourScheme& cs = g_colourScheme;
    Bind(wxEVT_PAINT, &PaintSkinnedDialog);
    MakeBrowserText(this, "Duplicate Qavel", wxPoint(10, 10), 14);
    m_sourceText = AddPathLabel(this, wxPoint(30, 50));
    MakeBrowserText(this, "Destination", wxPoint(30, 90), 8);
    m_destinationField = new wxTextCtrl(this, ID_COPY_DESTINATION_FIELD, wxEmptyString, wxPoint(30, 107),
                                        wxSize(250, 15), wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator,
                                        "text");
    m_destinationField->SetFont(BrowserFont(8));
    m_destinationField->SetForegroundColour(cs.Cinputfg);
    m_destinationField->SetBackgroundColour(cs.Cinputbg);
    const wxBitmap& folderPicture = SkinBitmaps::Get("filebutton_mo");
    chooseButton = new ApplyButton(this, ID_COPY_CHOOSE_DESTINATION, folderPicture, folderPicture, 0,
                                   wxPoint(282, 107), SizeOrBitmap(wxDefaultSize, folderPicture), wxBORDER_NONE,
                                   wxDefaultValidator, wxEmptyString);
    chooseButton->SetBackgroundColour(cs.Cinputbg);
    AddOkAndCancel(this, okButton, cancelButton);
}

void MyDupliDialog::ShowSource(const wxString& setFile) { ShowPath(this, m_sourceText, setFile); }

void MyDupliDialog::OnOK(wxCommandEvent&)
{
    // The copy goes where the field says, typed or chosen.
    const wxString typed = wxString(m_destinationField->GetValue()).Trim().Trim(false);
    // Blanks at both ends are dropped, so "  /sets/b " becomes "/sets/b". A blank field leaves
    // m_destination at its earlier value and still confirms. Whether the folder exists is not
    // checked here.
    if (!typed.empty()) m_destination = typed;
    Confirm(this, m_confirmed, 1);
}

// m_destination may already hold a folder picked in the chooser, so it counts only when
// m_confirmed is 1.
void MyDupliDialog::OnCancel(wxCommandEvent&) { Confirm(this, m_confirmed, 0); }

void MyDupliDialog::OnSelectDestination(wxCommandEvent&)
{
    // The pre-filled copy folder is not made yet: the chooser starts where it would be.
    wxString folder = m_destination;
    // Goes up one level only: if "/sets/a_copy" does not exist, the chooser is given "/sets".
    if (!wxDirExists(folder)) folder = wxFileName(folder).GetPath();
    // `folder` carries the start folder in and the choice out. A cancelled or empty choice leaves
    // m_destination alone.
    if (ChooseFolder(this, "Select Destination Dir", folder) && !folder.empty()) m_destination = folder;
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing.
    m_destinationField->ChangeValue(m_destination);
}
