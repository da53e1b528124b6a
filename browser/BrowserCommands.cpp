// The browser's commands that write: the HTML content and contact sheets,
// duplicating a set and deleting one.
#include "browser/BrowserDialog.h"

#include "browser/BrowserModal.h"
#include "browser/CopyDialogs.h"
#include "browser/HtmlSheets.h"
#include "browser/SetCopies.h"
#include "imaging/ImageProblem.h"
#include "sets/Paths.h"
#include "sets/TextFiles.h"
#include "settings/ConfigValues.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// At most a few names of a long list, one to a line.
wxString FewNames(const std::vector<wxString>& names)
{
    const size_t shown = std::min<size_t>(names.size(), 8);
    wxString text;
    for (size_t i = 0; i < shown; ++i) text << "\n" << names[i];
    if (names.size() > shown) text << wxString::Format("\n... and %d more", int(names.size() - shown));
    return text;
}

} // namespace

const SetSummary* MyBD::SelectedRecord() const
{
    if (m_selectedRecord < 0 || m_selectedRecord >= list->setCount) return nullptr;
    return &list->records[size_t(m_selectedRecord)];
}

// ---- HTML sheets -----------------------------------------------------------------------------

wxString MyBD::ChooseSheetFile(const wxString& message, const wxString& defaultName)
{
    FileRequest request;
    request.title = message;
    request.folder = g_currentCollectionFolder;
    request.defaultName = defaultName;
    request.wildcard = "all files (*.*)|*"; // every name, with a dot or without
    request.mode = FileRequest::SAVE_ASKING_TO_REPLACE;
    const wxString chosen = ChooseFile(this, request);
    if (chosen.empty()) return chosen;
    // A folder, or a name that is all extension (".html"), would become a
    // hidden page nobody finds: the page is that folder's "index.html". The
    // chooser asked about the name typed, so this one is asked about here.
    const wxFileName typed(chosen);
    const bool folder = wxFileName::DirExists(chosen) || chosen.EndsWith(g_pathSeparator) || typed.GetFullName().empty();
    const bool noBase = !folder && typed.GetFullName().StartsWith(".") && !typed.GetFullName().Mid(1).Contains(".");
    if (!folder && !noBase) return chosen;
    const wxString page = JoinPath(folder ? wxFileName::DirName(chosen).GetPath() : typed.GetPath(), "index.html");
    if (wxFileName::Exists(page) &&
        !AskAreYouSure(this, wxString::Format("%s already exists and will be replaced.", page)))
        return {};
    return page;
}

void MyBD::PublishSheet(const wxString& path, const std::vector<wxString>& lines, SheetThumbnails& made)
{
    if (!WriteSheet(path, lines, made)) {
        const wxString failed(made.files.Failed().c_str(), *wxConvFileName);
        ShowError(this,
                  WithWriteError(wxString::Format("The page could not be written to %s: %s could not be written.",
                                                  path, failed),
                                 made.files.FailedError()) +
                      "\nNothing was changed.",
                  "HTML sheet");
        return;
    }
    if (!made.unreadable.empty())
        wxLogWarning("No thumbnail could be made of %d images:%s", int(made.unreadable.size()),
                     FewNames(made.unreadable));
    // A file URL with its blanks, "#" and "%" encoded, as one argument.
    LaunchOnDesktop(WebPageLaunch(wxFileSystem::FileNameToURL(wxFileName(path))));
}

void MyBD::OnContentSheet(wxCommandEvent&)
{
    if (m_chosenPath.empty()) return;
    const wxString path = ChooseSheetFile("Choose HTML Output Dir for content sheet",
                                          wxFileName(m_chosenPath).GetName() + ".html");
    if (path.empty()) return;
    wxBusyCursor busy;
    SheetThumbnails made;
    const std::vector<wxString> lines = ContentSheetLines(m_chosenPath, m_chosenFolder, path, made);
    PublishSheet(path, lines, made);
}

void MyBD::OnContactSheet(wxCommandEvent&)
{
    const wxString path = ChooseSheetFile("Choose HTML Output Dir for Contact Sheet", "index.html");
    if (path.empty()) return;
    wxBusyCursor busy;
    // Every set of the collection, whether the filter lists it or not.
    std::vector<SheetSet> sets;
    for (const SetSummary& s : list->records) sets.push_back({s.setFile, s.setFolder});
    SheetThumbnails made;
    const std::vector<wxString> lines = ContactSheetLines(sets, g_currentCollectionFolder, path, made);
    PublishSheet(path, lines, made);
}

// ---- duplicate and delete -----------------------------------------------------------------------

void MyBD::OnDuplicate(wxCommandEvent&)
{
    const SetSummary* r = SelectedRecord();
    if (!r) return;
    const wxString setFile = r->setFile;
    MyDupliDialog dialog(this, wxID_ANY, "duplicate", wxDefaultPosition, wxSize(320, 220), wxDEFAULT_DIALOG_STYLE,
                         "ConfigDialog");
    dialog.SetBackgroundColour(g_colourScheme.Cbg);
    dialog.SetForegroundColour(g_colourScheme.Cfg);
    dialog.ShowSource(r->setFile);
    dialog.m_destination = DefaultDuplicateFolder(r->setFolder, g_currentCollectionFolder);
    dialog.m_destinationField->ChangeValue(dialog.m_destination);
    RunBrowserModal(dialog);
    // Whatever the answer, the keys go on from the list.
    list->SetFocus();
    if (dialog.m_confirmed != 1) return; // the browser stays as it was

    // A folder typed without a leading "/" lies in the collection.
    wxFileName folder = wxFileName::DirName(dialog.m_destination);
    folder.MakeAbsolute(g_currentCollectionFolder);
    const wxString destination = folder.GetPath();
    const wxString refusal = DuplicateRefusal(r->setFolder, destination, g_currentCollectionFolder);
    if (!refusal.empty()) {
        ShowError(this, refusal + "\nNothing was written.", "Duplicate");
        return;
    }
    const DuplicatePlan plan = PlanDuplicate(setFile, destination);
    if (!plan.readable) {
        // As Edit tells it; the list shows the collection as it now is.
        ScanCollection();
        SelectSetFile(setFile);
        ShowError(this, wxString::Format("The Qavel\n%s\ncannot be read.\nNothing was written.", setFile),
                  "Duplicate");
        return;
    }
    if (!plan.blocked.empty()) {
        ShowError(this, wxString::Format("The copy cannot go into %s: these are in the way of its files:%s\n"
                                         "Nothing was written.",
                                         destination, FewNames(plan.blocked)),
                  "Duplicate");
        return;
    }
    if (!plan.existing.empty() &&
        !AskAreYouSure(this, wxString::Format("%d files of that name in %s will be replaced:%s",
                                              int(plan.existing.size()), destination, FewNames(plan.existing))))
        return;
    const wxString failed = CarryOutDuplicate(plan);
    if (!failed.empty()) {
        const bool source = std::find(plan.sources.begin(), plan.sources.end(), failed) != plan.sources.end();
        ShowError(this, wxString::Format("The copy was not made: %s could not be %s.\nNothing was changed in %s.",
                                         failed, source ? "read" : "written", destination),
                  "Duplicate");
        return;
    }
    // The list as the collection now is, with the copy selected (the set
    // itself when the copy lies outside the collection).
    ScanCollection();
    if (!SelectSetFile(plan.copyPath)) SelectSetFile(setFile);
    if (!plan.missing.empty())
        ShowInformation(this, wxString::Format("The copy was made without %d files the set names, which are "
                                               "missing:%s",
                                               int(plan.missing.size()), FewNames(plan.missing)),
                        "Duplicate");
}

void MyBD::OnDelete(wxCommandEvent&)
{
    const SetSummary* r = SelectedRecord();
    if (!r) return;
    MyDelDiag dialog(this, wxID_ANY, "Delete", wxDefaultPosition, wxSize(320, 220), wxDEFAULT_DIALOG_STYLE,
                     "ConfigDialog");
    dialog.SetBackgroundColour(g_colourScheme.Cbg);
    dialog.SetForegroundColour(g_colourScheme.Cfg);
    dialog.ShowFolder(r->setFolder);
    dialog.m_confirmed = 0;
    RunBrowserModal(dialog);
    list->SetFocus();
    if (dialog.m_confirmed != 1) return; // the set stays selected

    const wxString folder = r->setFolder;
    const DeleteOutcome out = DeleteSet(r->setFile, g_currentCollectionFolder);
    if (!out.refusal.empty()) {
        ShowError(this, out.refusal + "\nNothing was removed.", "Delete");
        return;
    }
    // The list as the collection now is.
    ScanCollection();
    if (!out.notRemoved.empty())
        ShowError(this, wxString::Format("%d files of the set could not be removed:%s", int(out.notRemoved.size()),
                                         FewNames(out.notRemoved)),
                  "Delete");
    else if (!out.folderRemoved)
        ShowInformation(this, wxString::Format("The set's files were removed; the folder %s stays, as it holds "
                                               "other files.", folder),
                        "Delete");
}
