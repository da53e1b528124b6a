// Commands that change which set is open or end the program: Open, the set
// browser, a new set from a panorama, closing, the set folder and the web pages.
#include "editor/MainFrame.h"

#include "editor/HelpPages.h"
#include "settings/ConfigValues.h"
#include "views3d/PlateView.h"
#include "widgets/LongWork.h"
#include "widgets/PopupList.h"
#include "widgets/UiServices.h"

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>

namespace {

void RunImport(MyFrame& f, const wxString& panoramaPath)
{
    const HdrImportOutcome outcome = RunHdrImport(&f, panoramaPath);
    if (outcome.modalCode != 0 && outcome.done == 1) f.ReadSetFile(outcome.resultPath, outcome.resultFolder);
}

} // namespace

void MyFrame::OnNewSetFromHdr(wxCommandEvent&)
{
    // The new set goes into the first collection folder.
    g_collectionIndex = 0;
    RunImport(*this, wxEmptyString);
}

void MyFrame::ImportHdr(const wxString& path) { RunImport(*this, path); }

void MyFrame::OnBrowseSets(wxCommandEvent&)
{
    // The browser asks to be opened afresh whenever its collection changed.
    while (RunBrowser() == BROWSE_REOPEN) {
    }
}

BrowseResult MyFrame::RunBrowser()
{
    const SetBrowserOutcome outcome = RunSetBrowser(this);
    // A loop that ended without a code counts as no choice.
    if (outcome.modalCode == 0) return BROWSE_CANCEL;
    switch (outcome.result) {
    case BROWSE_OPEN: ReadSetFile(outcome.chosenPath, outcome.chosenFolder); break;
    case BROWSE_NEW:
        ResetSet();
        RefreshEditor();
        m_hasSetPath = 0;
        break;
    case BROWSE_CANCEL:
    case BROWSE_REOPEN: break;
    }
    return outcome.result;
}

void MyFrame::OnOpenSet(wxCommandEvent&)
{
    FileRequest request;
    request.title = "Load Qavel";
    request.folder = g_currentCollectionFolder;
    request.wildcard = "Qavel files (*.ibl)|*.ibl;*.sdr";
    const wxString path = ChooseFile(this, request);
    if (path.empty()) return;
    ReadSetFile(path, wxFileName(path).GetPath());
}

void MyFrame::OnExit(wxCommandEvent&)
{
    // A close that may be refused: "No" to the question keeps the program
    // running, with its images.
    if (!Close(false)) return;
    if (m_reflImageLoaded == 1) {
        m_reflImage.reset();
        m_reflImageLoaded = 0;
    }
    if (m_envImageLoaded == 1) {
        m_envImage.reset();
        m_envImageLoaded = 0;
    }
}

void MyFrame::OnClose(wxCloseEvent& event)
{
    // Before start-up is through nobody may close the window.
    if (m_startupDone != 1) {
        if (event.CanVeto()) event.Veto();
        return;
    }
    // Asked inside long work or a modal dialog, the question could not be
    // answered there, and Yes would destroy the window under that dialog's
    // loop: it is asked once both have ended. While the question is open, a
    // close is the same request again.
    // A set read outside a modal dialog asks at its next step instead: the
    // read may take long, or not end.
    if (m_askingToClose || CloseMustWait()) {
        if (!event.CanVeto()) {
            Destroy();
            return;
        }
        if (!m_askingToClose) {
            if (m_readingSet && RunningModalDialogs() == 0) m_closeDuringRead = true;
            else HoldClose(this);
        }
        event.Veto();
        return;
    }
    bool quit = false;
    AskToQuit(quit);
    if (quit || !event.CanVeto()) {
        Destroy();
        return;
    }
    event.Veto();
}

void MyFrame::AskToQuit(bool& quit)
{
    // The 3-D view would stand over the question.
    const bool platesPage = m_currentTab == TAB_PLATES && m_plateView;
    if (platesPage) m_plateView->Hide();
    m_askingToClose = true;
    quit = AskYesNo(this, "Really Quit ?");
    m_askingToClose = false;
    if (!quit && platesPage) m_plateView->Show();
}

void MyFrame::AskCloseDuringRead()
{
    if (!m_closeDuringRead || m_askingToClose || RunningModalDialogs() > 0) return;
    m_closeDuringRead = false;
    bool quit = false;
    AskToQuit(quit);
    if (!quit) return;
    if (endProgram) {
        endProgram();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

void MyFrame::OnOpenSetFolder(wxCommandEvent&) { LaunchOnDesktop(FolderLaunch(m_setFolder)); }

void MyFrame::OnVisitUpdates(wxCommandEvent&) { LaunchOnDesktop(WebPageLaunch(kUpdatesPageAddress)); }

void MyFrame::OnVisitForum(wxCommandEvent&) { LaunchOnDesktop(WebPageLaunch(kForumIndexAddress)); }

void MyFrame::OnVisitMainSite(wxCommandEvent&) { LaunchOnDesktop(WebPageLaunch(kForumSiteAddress)); }

void MyFrame::OnCollectionChosen(wxCommandEvent&)
{
    const int i = m_collectionPopup->selection;
    if (i < 0 || size_t(i) >= g_collectionFolders.size()) return;
    if (g_collectionFolders[size_t(i)] == g_currentCollectionFolder) return;
    g_currentCollectionFolder = g_collectionFolders[size_t(i)];
    g_collectionIndex = 0;
}
