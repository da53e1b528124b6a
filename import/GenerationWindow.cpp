// The "importing" window of a first generation.
#include "import/GenerationWindow.h"

#include "import/ImportDialog.h"
#include "settings/ConfigValues.h"
#include "widgets/ProgressBar.h"
#include "widgets/SkinnedControl.h"

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace {

// The longest a step waits for its line to be painted: a new window is
// mapped by the window manager first, which may take that long.
constexpr long kPaintWaitMs = 500;

} // namespace

// Paints what changed at once: the event loop does not run during the
// generation, and the toolkit paints at its frame clock's next turn (a new
// window once it is mapped), which one pass of its queue may come before.
// So the passes go on until the window has painted, or for a while at most.
void GenerationWindow::PaintNow()
{
    const int before = *m_paints;
    m_window->Refresh();
    wxStopWatch waited;
    for (;;) {
        PaintPendingWindows();
        if (*m_paints != before || waited.Time() >= kPaintWaitMs) return;
        wxMilliSleep(2);
    }
}

GenerationWindow::GenerationWindow(wxWindow* parent)
{
    m_window = new wxDialog(parent, wxID_ANY, "importing", wxDefaultPosition, wxSize(250, 170),
                            wxDEFAULT_DIALOG_STYLE, "dialog");
    m_window->SetBackgroundColour(g_colourScheme.Cbg);
    AddLine("importing....", wxPoint(10, 0), 14);
    m_bar = new WaitButton(m_window, wxID_ANY, wxNullBitmap, wxPoint(30, 135), wxSize(200, 8));
    m_bar->SetBackgroundColour(wxColour(74, 103, 121));
    m_bar->Hide();
    // Its own close box ends nothing: the generation runs on.
    m_window->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
    });
    m_window->Bind(wxEVT_PAINT, [paints = m_paints](wxPaintEvent& event) {
        event.Skip();
        ++*paints;
    });
    m_window->Show();
    PaintNow();
}

GenerationWindow::~GenerationWindow()
{
    m_window->Destroy();
}

void GenerationWindow::Loading() { Step("Load Original", 40); }

void GenerationWindow::Generating(GenerationStep step)
{
    static const struct
    {
        const char* text;
        int y;
    } lines[] = {{"Generate Thumb", 70},
                 {"Generate Background", 85},
                 {"Generate Enviroment", 100},
                 {"Generate Reflection", 115}};
    Step(lines[step].text, lines[step].y);
}

ProgressSink* GenerationWindow::Bar() { return m_bar; }

void GenerationWindow::Step(const wxString& text, int y)
{
    AddLine(text, wxPoint(30, y), 10)->Show();
    PaintNow();
}

wxStaticText* GenerationWindow::AddLine(const wxString& text, const wxPoint& pos, int points)
{
    auto* line = new wxStaticText(m_window, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    line->SetFont(SkinFont(points));
    line->SetForegroundColour(g_colourScheme.Cfg);
    line->SetBackgroundColour(g_colourScheme.Cbg);
    line->SetSize(line->GetTextExtent(text));
    return line;
}
