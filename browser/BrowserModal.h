// The modal runs of the browser and of the dialogs it opens (duplicate,
// delete, the views). They go through one runner, which tests replace to
// answer a dialog through its own controls instead of a modal loop.
#pragma once
#include <functional>

class wxDialog;

// Shows the dialog and returns its modal code.
using BrowserModalRunner = std::function<int(wxDialog& dialog)>;

// Runs `dialog` through the installed runner; ShowModal without one.
int RunBrowserModal(wxDialog& dialog);

// Installs `runner` (empty: ShowModal again) and returns the one before.
BrowserModalRunner SetBrowserModalRunner(BrowserModalRunner runner);
