// Copies of picked files into the set's folder, through the atomic writer.
#include "editor/SetFolderCopy.h"

#include "imaging/AtomicFile.h"
#include "sets/Paths.h"
#include "widgets/UiServices.h"

#include <wx/filename.h>

#include <sys/stat.h>

std::string NarrowPath(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    return name.data() ? std::string(name.data()) : std::string();
}

namespace {

bool SameFile(const wxString& a, const wxString& b)
{
    struct stat sa, sb;
    // A path that cannot be examined counts as different, so a target not there yet leads on to
    // the copy.
    if (::stat(NarrowPath(a).c_str(), &sa) != 0 || ::stat(NarrowPath(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

// Until a copy succeeds, path names the chosen file, also on Declined and Failed. With folder
// /sets/a and chosen /pics/sky.hdr, name becomes sky.hdr and path ends as /sets/a/sky.hdr.
BringOutcome BringIntoFolder(wxWindow* parent, const wxString& folder, const wxString& chosen, wxString& path,
                             wxString& name)
{
    const wxFileName chosenName(chosen);
    name = chosenName.GetFullName();
    path = JoinPath(chosenName.GetPath(), name);
    if (name.empty()) return BringOutcome::Failed;
    if (folder.empty()) return BringOutcome::Ready;
    const wxString target = JoinPath(folder, name);
    // Compared by device and inode, so a link to the target matches too: no question is asked and
    // the file is not copied onto itself.
    if (SameFile(path, target)) return BringOutcome::Ready;
    if (!MayReplaceInSetFolder(parent, target)) return BringOutcome::Declined;
    // A failed copy leaves an existing target as it was.
    const std::string from = NarrowPath(path);
    const std::string to = NarrowPath(target);
    // NarrowPath gives an empty string for a name it cannot convert.
    if (from.empty() || to.empty() || !CopyFileAtomically(from, to)) return BringOutcome::Failed;
    path = target;
    return BringOutcome::Ready;
}
