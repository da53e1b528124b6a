// Helpers of the configuration dialog tests: skins, the dialog as its callers
// build it, events sent the way the toolkit sends them, and screen pixels.
#pragma once
#include "config/ConfigDialog.h"
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "widgets/PopupList.h"
#include "widgets/SkinBitmaps.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>

namespace cfgtest {

inline void LoadSkinsOnce()
{
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    SkinBitmaps::Load(wxString(LANTERRA_BUILD_DIR) + "/img/");
}

inline void ResetConfiguration()
{
    SetDefaultColours();
    SetConfigurationDefaults();
}

// The dialog as both callers create it, shown at a fixed place on screen
// when `shown` (real pointer input needs it on screen).
inline std::unique_ptr<MyConfigDialog> MakeDialog(bool shown = false)
{
    LoadSkinsOnce();
    auto dialog = std::make_unique<MyConfigDialog>(nullptr, wxID_ANY, "Lanterra Config", wxDefaultPosition,
                                                   wxSize(320, 580),
                                                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxBORDER_NONE,
                                                   "ConfigDialog");
    dialog->SetBackgroundColour(g_colourScheme.Cbg);
    dialog->SetForegroundColour(g_colourScheme.Cfg);
    if (shown) {
        dialog->Move(40, 40);
        dialog->Show();
        testsupport::Pump(200);
    }
    return dialog;
}

inline void Press(wxWindow* window, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(window->FindWindow(id));
    window->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

// What the popup does on a pick: the selection, then the owner's event.
inline void Pick(MyPopup* popup, int entry)
{
    popup->SetSelection(entry);
    wxCommandEvent chosen(wxEVT_COMBOBOX, popup->GetId());
    chosen.SetEventObject(popup);
    popup->GetEventHandler()->ProcessEvent(chosen);
}

inline void SendMouse(wxWindow* window, wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    window->GetEventHandler()->ProcessEvent(event);
}

using testsupport::Grab;
using testsupport::PixelAt;

inline bool SameRgb(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

// Real pointer and keys through the X test extension; every step pumps.
class Input
{
public:
    void MoveTo(wxWindow* window, int x, int y)
    {
        m_sim.MouseMove(window->ClientToScreen(wxPoint(x, y)));
        testsupport::Pump(40);
    }
    void ClickAt(wxWindow* window, int x, int y)
    {
        MoveTo(window, x, y);
        m_sim.MouseClick();
        testsupport::Pump(60);
    }
    void DoubleClickAt(wxWindow* window, int x, int y)
    {
        MoveTo(window, x, y);
        m_sim.MouseDblClick();
        testsupport::Pump(80);
    }
    void Type(const char* text)
    {
        m_sim.Text(text);
        testsupport::Pump(60);
    }
    wxUIActionSimulator& sim() { return m_sim; }

private:
    wxUIActionSimulator m_sim;
};

// Runs `step` once from inside the next modal loop (a timer fires there),
// so a test that opens a modal dialog can never block.
class DuringModal : public wxTimer
{
public:
    explicit DuringModal(std::function<void()> step) : m_step(std::move(step)) { StartOnce(100); }
    void Notify() override
    {
        m_step();
        // Whatever the step did, no modal dialog stays open.
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (dialog && dialog->IsModal()) {
                m_forced = true;
                dialog->EndModal(wxID_CANCEL);
            }
        }
    }
    bool Forced() const { return m_forced; }

private:
    std::function<void()> m_step;
    bool m_forced = false;
};

inline wxDialog* OpenModalDialog(const wxString& name)
{
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal() && dialog->GetName() == name) return dialog;
    }
    return nullptr;
}

} // namespace cfgtest
