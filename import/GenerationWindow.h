// The small "importing" window of a first generation: a title, one line per
// step and a bar for the long steps.
#pragma once
#include "import/ImportTargets.h"

#include <wx/utils.h>

#include <optional>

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
    wxStaticText* AddLine(const wxString& text, const wxPoint& pos, int points);

    wxDialog* m_window = nullptr;
    WaitButton* m_bar = nullptr;
    std::optional<wxWindowDisabler> m_others;
};
