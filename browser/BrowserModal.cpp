// The runner of the browser's modal dialogs.
#include "browser/BrowserModal.h"

#include <wx/dialog.h>

namespace {
BrowserModalRunner& Installed()
{
    static BrowserModalRunner runner;
    return runner;
}
} // namespace

int RunBrowserModal(wxDialog& dialog)
{
    // A copy, so that the runner may install another while it runs.
    const BrowserModalRunner runner = Installed();
    return runner ? runner(dialog) : dialog.ShowModal();
}

BrowserModalRunner SetBrowserModalRunner(BrowserModalRunner runner)
{
    std::swap(Installed(), runner);
    return runner;
}
