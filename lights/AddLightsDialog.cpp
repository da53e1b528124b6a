// The add-lights dialog and its amount rule.
#include "lights/AddLightsDialog.h"

#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "widgets/DialogKeys.h"
#include "widgets/DialogPaint.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"
#include "widgets/WindowPlacement.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

// Asks for a number of lights in a small modal dialog and turns an amount into a count. Typing
// runs OnAmountText, which keeps m_amount in step with the field; both buttons arrive in OnButton
// and go on to Finish, which lets OK through only when IsAddableAmount agrees. The opener reads
// m_confirmed and m_amount once the dialog has closed. LightsToAdd is the more lenient rule: it
// rounds and caps where IsAddableAmount refuses.
wxBEGIN_EVENT_TABLE(MyAddMultibleLightsDialog, wxDialog)
    EVT_TEXT(ID_ADD_LIGHTS_AMOUNT, MyAddMultibleLightsDialog::OnAmountText)
    EVT_BUTTON(ID_ADD_LIGHTS_OK, MyAddMultibleLightsDialog::OnButton)
    EVT_BUTTON(ID_ADD_LIGHTS_CANCEL, MyAddMultibleLightsDialog::OnButton)
    EVT_PAINT(MyAddMultibleLightsDialog::OnPaint)
wxEND_EVENT_TABLE()

int LightsToAdd(double amount)
{
    if (!std::isfinite(amount) || !(amount > 0.0)) return 0;
    // Capped before the cast: a double such as 1e12 does not fit an int, and converting it would
    // be undefined. 300 gives 256.
    if (amount >= kMaxLightsAdded) return kMaxLightsAdded;
    // Rounds up, so that 0.2 still gives one light and 2.3 gives three.
    return static_cast<int>(std::ceil(amount));
}

namespace {

wxFont SmallFont() { return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL); }

} // namespace

MyAddMultibleLightsDialog::MyAddMultibleLightsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Add Multible Lights", wxDefaultPosition, wxSize(520, 80),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    const ColourScheme& cs = g_colourScheme;
    SetBackgroundColour(cs.Cinputbg);

    m_label = new wxStaticText(this, wxID_ANY, "Amount of Lights to add", wxPoint(20, 20), wxDefaultSize,
                               wxBORDER_NONE, "staticText");
    m_label->SetFont(SmallFont());
    m_label->SetForegroundColour(cs.Cfg);
    m_label->SetBackgroundColour(cs.Cbg);

    // Filled with ChangeValue: m_amount already holds the initial 16.
    m_amountText = new wxTextCtrl(this, ID_ADD_LIGHTS_AMOUNT, wxString(), wxPoint(200, 20), wxSize(50, 15),
                                  wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    m_amountText->SetFont(SmallFont());
    m_amountText->SetForegroundColour(cs.Cinputfg);
    m_amountText->SetBackgroundColour(cs.Cinputbg);
    m_amountText->ChangeValue("16");

    // The buttons' row is taken from the client area, again whenever the
    // window manager gives the window its frame.
    m_okButton = AddDialogButton(this, ID_ADD_LIGHTS_OK, "butok", "butok_mo", wxPoint(0, 0));
    m_cancelButton = AddDialogButton(this, ID_ADD_LIGHTS_CANCEL, "butcancel", "butcancel_mo", wxPoint(0, 0));
    // Registered after both buttons exist, since the lambda moves them from their first place at
    // (0, 0). In a client area of 520 x 50, OK lands at (480, 22) and Cancel at (440, 22).
    LayOutOnEverySize(this, [this] {
        const wxSize client = GetClientSize();
        m_okButton->Move(client.x - 40, client.y - 28);
        m_cancelButton->Move(client.x - 80, client.y - 28);
        Refresh();
    });
    InstallDialogKeys(this, m_okButton, m_cancelButton);
}

bool IsAddableAmount(double amount)
{
    // The comparison with the floor refuses fractions: 16.5 is not 16. Both 1 and 256 pass.
    return std::isfinite(amount) && amount >= 1.0 && amount <= kMaxLightsAdded && amount == std::floor(amount);
}

void MyAddMultibleLightsDialog::OnAmountText(wxCommandEvent&) { m_amount = LeadingDecimal(m_amountText->GetValue()); }

void MyAddMultibleLightsDialog::OnButton(wxCommandEvent& event)
{
    Finish(event.GetId() == ID_ADD_LIGHTS_OK ? 1 : 0);
}

void MyAddMultibleLightsDialog::Finish(int confirmed)
{
    // An amount that gives no sensible number of lights (none, a fraction,
    // more than one command adds, "inf") is told and can be mended: the
    // dialog stays open and nothing is added.
    if (confirmed == 1 && !IsAddableAmount(m_amount)) {
        ShowError(this,
                  wxString::Format("\"%s\" is no amount of lights: give a whole number from 1 to %d.\n"
                                   "At most %d lights are added at once.",
                                   m_amountText->GetValue(), kMaxLightsAdded, kMaxLightsAdded),
                  "Add Multible Lights");
        return;
    }
    // Set before Close, because the opener reads it afterwards. The close box does not come
    // through here, which leaves the initial 0.
    m_confirmed = confirmed;
    Close(true);
}

void MyAddMultibleLightsDialog::OnPaint(wxPaintEvent& event) { PaintSkinnedDialog(event); }
