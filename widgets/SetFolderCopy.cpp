// Copies of picked files into the set's folder, through the atomic writer.
#include "widgets/SetFolderCopy.h"

#include "sets/Paths.h"
#include "widgets/UiServices.h"

#include <wx/filename.h>

BringOutcome BringIntoFolder(wxWindow* parent, const wxString& folder, const wxString& chosen, wxString& path,
                             wxString& name)
{
    const wxFileName chosenName(chosen);
    path = JoinPath(chosenName.GetPath(), chosenName.GetFullName());
    // The copy takes the name the set will hold, so the set names it.
    name = SetFileKeptName(chosenName.GetFullName());
    if (name.empty()) return BringOutcome::Failed;
    if (folder.empty()) return BringOutcome::Ready;
    const wxString target = JoinPath(folder, name);
    if (IsSameFile(path, target)) return BringOutcome::Ready;
    if (!MayReplaceInSetFolder(parent, target)) return BringOutcome::Declined;
    if (!CopyFileOver(path, target)) return BringOutcome::Failed;
    path = target;
    return BringOutcome::Ready;
}
