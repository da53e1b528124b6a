// The question the main window's image commands ask before they replace a
// file of the set's folder.
#include "editor/ImageChoices.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace {

ReplaceQuestion& Answer()
{
    static ReplaceQuestion question;
    return question;
}

} // namespace

bool AskToReplace(wxWindow* parent, const wxString& path)
{
    if (Answer()) return Answer()(parent, path);
    const wxString text =
        wxString::Format("%s already exists in the set's folder and will be replaced.\nAre you sure ?",
                         wxFileName(path).GetFullName());
    wxMessageDialog dialog(parent, text, "Lanterra", wxYES_NO | wxNO_DEFAULT);
    return dialog.ShowModal() == wxID_YES;
}

void SetReplaceQuestion(ReplaceQuestion question) { Answer() = std::move(question); }
