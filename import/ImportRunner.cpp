// The real HDR import runner.
#include "import/ImportRunner.h"

#include "import/ImportDialog.h"
#include "settings/ConfigValues.h"

// Runs the import in a dialog that lives on the stack: a failed load returns the default outcome
// before ShowModal, otherwise the results are copied out after it returns, while the dialog still
// exists.
HdrImportOutcome RunImportDialog(wxWindow* parent, const wxString& panoramaPath)
{
    ImportDialog dialog(parent, wxID_ANY, panoramaPath, "HDR to Qavel", wxDefaultPosition, wxSize(540, 600),
                        wxDEFAULT_DIALOG_STYLE, "MAKE Qavel");
    dialog.SetBackgroundColour(g_colourScheme.Cbg);
    dialog.SetForegroundColour(g_colourScheme.Cfg);
    HdrImportOutcome outcome;
    if (dialog.LoadFailed()) return outcome;
    outcome.modalCode = dialog.ShowModal();
    outcome.done = dialog.m_done;
    outcome.resultPath = dialog.m_resultPath;
    outcome.resultFolder = dialog.m_resultFolder;
    return outcome;
}
