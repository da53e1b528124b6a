// The add-lights dialog and its amount rule.
#include "lights/AddLightsDialog.h"

#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "widgets/DialogPaint.h"

#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

wxBEGIN_EVENT_TABLE(MyAddMultibleLightsDialog, wxDialog)
    EVT_TEXT(ID_ADD_LIGHTS_AMOUNT, MyAddMultibleLightsDialog::OnAmountText)
    EVT_BUTTON(ID_ADD_LIGHTS_OK, MyAddMultibleLightsDialog::OnButton)
    EVT_BUTTON(ID_ADD_LIGHTS_CANCEL, MyAddMultibleLightsDialog::OnButton)
    EVT_PAINT(MyAddMultibleLightsDialog::OnPaint)
wxEND_EVENT_TABLE()

int LightsToAdd(double amount)
{
    if (!std::isfinite(amount) || !(amount > 0.0)) return 0;
    if (amount >= kMaxLightsAdded) return kMaxLightsAdded;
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

    // GTK has no caption metric (-1), which counts as 0.
    const wxSize size = GetSize();
    const int caption = std::max(0, wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this));
    const int y = size.y - caption - 28;
    m_okButton = AddDialogButton(this, ID_ADD_LIGHTS_OK, "butok", "butok_mo", wxPoint(size.x - 40, y));
    m_cancelButton = AddDialogButton(this, ID_ADD_LIGHTS_CANCEL, "butcancel", "butcancel_mo", wxPoint(size.x - 80, y));
}

void MyAddMultibleLightsDialog::OnAmountText(wxCommandEvent&) { m_amount = LeadingDecimal(m_amountText->GetValue()); }

void MyAddMultibleLightsDialog::OnButton(wxCommandEvent& event)
{
    m_confirmed = event.GetId() == ID_ADD_LIGHTS_OK ? 1 : 0;
    Close(true);
}

void MyAddMultibleLightsDialog::OnPaint(wxPaintEvent& event) { PaintSkinnedDialog(event); }
