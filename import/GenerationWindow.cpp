// The "importing" window of a first generation.
#include "import/GenerationWindow.h"

#include "import/ImportDialog.h"
#include "settings/ConfigValues.h"
#include "widgets/ProgressBar.h"
#include "widgets/SkinnedControl.h"

#include <wx/dialog.h>
#include <wx/stattext.h>

namespace {

// Paints what changed at once: the event loop does not run during the
// generation, and a newly shown window paints nothing until it has had its turn.
void PaintNow(wxWindow* window)
{
    window->Refresh();
    window->Update();
    PaintPendingWindows();
}

} // namespace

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
    m_window->Show();
    PaintNow(m_window);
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
    PaintNow(m_window);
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
