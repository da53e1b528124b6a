// The small "importing" window of a plug-in run: the plug-in's name, the
// seconds it has run and a Cancel button (Escape) that stops it.
#pragma once

#include <wx/dialog.h>

#include <chrono>
#include <functional>

class ApplyButton;
class wxStaticText;

class PluginRunWindow : public wxDialog
{
public:
    PluginRunWindow(wxWindow* parent, const wxString& pluginName);

    // Runs `run` inside the window's modal loop, so that the rest of the
    // program takes no input meanwhile. `run` is handed the waiting step to
    // call while the program runs (the window takes its input and shows the
    // seconds gone) and the question whether the user stopped the run.
    void Run(const std::function<void(const std::function<void()>& wait, const std::function<bool()>& stopped)>& run);
    bool Stopped() const { return m_stopped; }
    ApplyButton* CancelButton() const { return m_cancel; }
    wxStaticText* NameLabel() const { return m_name; }

private:
    void Wait();
    void Stop();

    wxStaticText* m_name = nullptr;
    wxStaticText* m_seconds = nullptr;
    ApplyButton* m_cancel = nullptr;
    std::chrono::steady_clock::time_point m_start;
    int m_shownSeconds = -1;
    bool m_stopped = false;
};
