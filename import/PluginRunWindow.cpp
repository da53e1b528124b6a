// The window of a plug-in run, modal while the program runs.
#include "import/PluginRunWindow.h"

#include "settings/ConfigValues.h"
#include "widgets/DialogKeys.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/SkinnedControl.h"

#include <wx/evtloop.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

wxStaticText* AddLine(wxWindow* window, const wxString& text, const wxPoint& pos, int points)
{
    auto* line = new wxStaticText(window, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    line->SetFont(SkinFont(points));
    line->SetForegroundColour(g_colourScheme.Cfg);
    line->SetBackgroundColour(g_colourScheme.Cbg);
    // Made in the default font, the label would cut its text in a larger one.
    line->SetSize(line->GetTextExtent(text));
    return line;
}

wxString SecondsText(int seconds) { return wxString::Format("running %i s", seconds); }

} // namespace

PluginRunWindow::PluginRunWindow(wxWindow* parent, const wxString& pluginName)
    : wxDialog(parent, wxID_ANY, "importing", wxDefaultPosition, wxSize(250, 130), wxDEFAULT_DIALOG_STYLE, "dialog")
{
    SetBackgroundColour(g_colourScheme.Cbg);
    m_name = AddLine(this, pluginName, wxPoint(10, 0), 14);
    // A long name widens the window rather than losing its end.
    SetSize(wxSize(std::max(GetSize().x, m_name->GetRect().GetRight() + 11), GetSize().y));
    m_seconds = AddLine(this, SecondsText(0), wxPoint(30, 40), 10);
    m_cancel = new ApplyButton(this, wxID_ANY, SkinBitmaps::Get("butcancel"), SkinBitmaps::Get("butcancel_mo"), 0,
                               wxPoint(30, 70), wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, wxEmptyString);
    m_cancel->SetBackgroundColour(g_colourScheme.COk);
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Stop(); });
    // The close box stops the run too; the window goes when the program has.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
        Stop();
    });
    InstallDialogKeys(this, nullptr, m_cancel);
    CentreOnParent();
}

void PluginRunWindow::Run(
    const std::function<void(const std::function<void()>& wait, const std::function<bool()>& stopped)>& run)
{
    m_start = std::chrono::steady_clock::now();
    CallAfter([this, run] {
        run([this] { Wait(); }, [this] { return m_stopped; });
        EndModal(m_stopped ? wxID_CANCEL : wxID_OK);
    });
    ShowModal();
}

void PluginRunWindow::Wait()
{
    const int seconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start).count());
    if (seconds != m_shownSeconds) {
        m_shownSeconds = seconds;
        m_seconds->SetLabel(SecondsText(seconds));
        m_seconds->SetSize(m_seconds->GetTextExtent(m_seconds->GetLabel()));
    }
    // The modal loop's own turn: this window takes its keys and clicks,
    // the others only repaint.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && !loop->IsYielding()) loop->YieldFor(wxEVT_CATEGORY_ALL);
}

void PluginRunWindow::Stop() { m_stopped = true; }
