// The small dialog that asks how many lights to add, and the rule that turns
// its amount into a number of lights.
#pragma once
#include <wx/dialog.h>

class ApplyButton;
class wxStaticText;
class wxTextCtrl;

enum
{
    ID_ADD_LIGHTS_AMOUNT = 300,
    ID_ADD_LIGHTS_OK = 1606,
    ID_ADD_LIGHTS_CANCEL = 1607,
};

// Most lights one command adds: a typed "1e9" must not fill memory.
constexpr int kMaxLightsAdded = 256;

// The whole amount rounded up, at most kMaxLightsAdded; 0 for an amount not
// above 0, infinite or not a number.
int LightsToAdd(double amount);
// True for the amounts OK accepts: whole numbers from 1 to kMaxLightsAdded.
bool IsAddableAmount(double amount);

// "Add Multible Lights", 520 x 80: the amount field (initially "16") with OK
// and Cancel in the bottom-right corner of the client area; Return is OK,
// Escape Cancel. OK with an amount IsAddableAmount refuses tells what it takes
// and keeps the dialog open. The opener runs it modally and reads m_confirmed and m_amount.
class MyAddMultibleLightsDialog : public wxDialog
{
public:
    explicit MyAddMultibleLightsDialog(wxWindow* parent);

    double m_amount = 16.0;  // the number at the start of the field's text, 0 without one
    ApplyButton* m_okButton = nullptr;
    ApplyButton* m_cancelButton = nullptr;
    int m_confirmed = 0;     // 1 after OK; 0 after Cancel or the close box
    wxStaticText* m_label = nullptr;
    wxTextCtrl* m_amountText = nullptr;

private:
    void OnAmountText(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);  // OK or Cancel
    void OnPaint(wxPaintEvent& event);
    void Finish(int confirmed);

    wxDECLARE_EVENT_TABLE();
};
