// The small "importing" window of a first generation: a title, one line per
// step and a bar for the long steps.
#pragma once
#include "import/ImportTargets.h"
#include "widgets/LongWork.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class wxDialog;
class wxStaticText;
class wxWindow;
class ProgressSink;
class WaitButton;

class GenerationWindow
{
public:
    explicit GenerationWindow(wxWindow* parent);
    ~GenerationWindow();
    GenerationWindow(const GenerationWindow&) = delete;
    GenerationWindow& operator=(const GenerationWindow&) = delete;

    // The step lines, each shown and painted at once.
    void Loading();
    void Generating(GenerationStep step);
    ProgressSink* Bar();
    wxDialog* Window() const { return m_window; }

private:
    void Step(const wxString& text, int y);
    void PaintNow();
    wxStaticText* AddLine(const wxString& text, const wxPoint& pos, int points);

    wxDialog* m_window = nullptr;
    WaitButton* m_bar = nullptr;
    // Shared with the paint handler, which may run after this object is gone
    // (the window is destroyed when the toolkit is next idle).
    std::shared_ptr<int> m_paints = std::make_shared<int>(0);
    // From before the window shows to after it has gone: the main window
    // stays enabled, so that its close box is held, not lost, and input is dropped.
    LongWork m_working;
};
