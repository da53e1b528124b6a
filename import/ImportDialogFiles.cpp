// What the import dialog exchanges with files and programs: the format
// popups, single images saved and loaded, plug-ins, and the set export.
#include "import/ImportDialog.h"

#include "imaging/ImageFiles.h"
#include "imaging/Plugins.h"
#include "import/ImportRework.h"
#include "import/PluginRunWindow.h"
#include "import/SetExport.h"
#include "widgets/LongWork.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

namespace {

// Converts a wide path for the calls that take std::string. The buffer's data is tested for null
// first, since building a std::string from a null pointer is undefined; such a path becomes an
// empty string.
std::string Narrow(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    return name.data() ? std::string(name.data()) : std::string();
}

// Decides between the two format families: these two tabs go through the Hdr extension and file
// type functions, the icon and background through the Ldr ones.
bool IsMapTab(int tab) { return tab == IMPORT_TAB_ENVIRONMENT || tab == IMPORT_TAB_REFLECTION; }

// Indexed by tab number to fill in messages, so the order must stay that of the ImportTab values.
const char* const kTabNouns[kImportTabCount] = {"panorama", "icon", "background", "environment", "reflection"};

} // namespace

// The index counts within the current tab's own label list, so the same number means different
// formats on different tabs. A negative value means no choice, and callers then keep the target's
// formatIndex.
int ImportDialog::FormatFromPopup() const
{
    const MyPopup* popup = FormatPopupOf(m_currentTab);
    if (!popup) return -1;
    const wxString chosen = popup->GetString(popup->selection);
    switch (m_currentTab) {
    // The label arrays have room for 20 names, but only the first 2, 4 or 3 are searched here. A
    // format added to a list needs its count raised too.
    case IMPORT_TAB_ICON: return LastNameIn(chosen, m_iconFormatLabels, 2);
    case IMPORT_TAB_BACKGROUND: return LastNameIn(chosen, m_backgroundFormatLabels, 4);
    default: return LastNameIn(chosen, m_hdrFormatLabels, 3);
    }
}

void ImportDialog::OnFormatChoice(wxCommandEvent&)
{
    if (m_currentTab == IMPORT_TAB_SOURCE) return;
    const int format = FormatFromPopup();
    if (format >= 0) TargetOf(m_currentTab).formatIndex = format;
}

// Nothing is stored on a choice: OnApplyPlugin reads the popup itself when its button is pressed.
void ImportDialog::OnPluginChoice(wxCommandEvent&) {}

void ImportDialog::OnApplyPlugin(wxCommandEvent&)
{
    if (m_pluginCount == 0 || !ShownOnTab(ROW_PLUGIN, m_currentTab, m_pluginCount, true)) return;
    // The plug-in of exactly the chosen name: one name inside another must
    // never run the other program.
    const wxString chosen = m_pluginPopup->GetString(m_pluginPopup->selection);
    // Stays -1 when no name equals the chosen text, and the handler then returns without running
    // anything.
    int plugin = -1;
    for (int i = 0; i < m_pluginCount; ++i)
        if (m_pluginNames[i] == chosen) plugin = i;
    FIBITMAP* image = ImageOf(m_currentTab).get();
    if (plugin < 0 || !image) return;

    const std::string folder = Narrow(g_pluginFolder);
    // RunPlugin reports through this whether the program left a new result. It starts false, so a
    // run that never sets it counts as one without a result.
    bool fresh = false;
    // Read before the run, which can easily outlast the moment the key was held.
    const bool preview = AltHeld(m_pluginButton);
    // The program runs under a window of its own that can stop it; a close
    // of the dialog meanwhile waits for its end.
    ImagePtr result;
    // The window manager's close of this dialog would be lost under the run's
    // window: it is caught and held.
    if (!m_closesCaught) CatchClosesDuringModalDialogs(this);
    // One catch serves the whole life of the dialog; later runs see the flag and do not install it
    // again.
    m_closesCaught = true;
    PluginRunWindow window(this, m_pluginNames[plugin]);
    // While this is set CloseWaitsHere answers true and OnCloseWindow vetoes. That keeps the
    // dialog alive, and with it the image and the locals the running step refers to.
    m_pluginRunning = true;
    window.Run([&](const std::function<void()>& wait, const std::function<bool()>& stopped) {
        result = RunPlugin(image, folder, PluginArguments(folder, Narrow(m_pluginNames[plugin])), &fresh, wait,
                           stopped);
    });
    m_pluginRunning = false;
    window.Hide();
    // A held close is carried out in OnIdleClose, which needs an idle event. Without the wake-up
    // it could wait until some other event arrives. The result below is still dealt with first.
    if (m_closeHeld) wxWakeUpIdle();
    // Tested before fresh, so a run the user stopped gets its own message and whatever it left is
    // dropped.
    if (window.Stopped()) {
        Fail(wxString::Format("The plug-in %s was stopped; the %s stays as it was.", m_pluginNames[plugin],
                              kTabNouns[m_currentTab]));
        return;
    }
    if (!fresh) {
        Fail(wxString::Format("The plug-in %s left no result; the %s stays as it was.", m_pluginNames[plugin],
                              kTabNouns[m_currentTab]));
        return;
    }
    // A preview only lends the image: result still owns it and frees it when the handler returns.
    // Storing hands the ownership to the tab.
    if (preview) ShowPreview(result.get(), m_discardPluginButton);
    else StoreResult(std::move(result), "plug-in run");
}

bool ImportDialog::CloseWaitsHere() const
{
    // A modal dialog counts itself among the running ones, so one is allowed for then. With this
    // dialog modal, a count of 2 means another stands over it and the close waits; a count of 1
    // does not hold it.
    return m_pluginRunning || LongWork::Runs() || RunningModalDialogs() > (IsModal() ? 1 : 0);
}

void ImportDialog::OnCloseWindow(wxCloseEvent& event)
{
    // A forced close cannot be vetoed and goes straight through, as the Close(true) at the end of
    // OnExport does.
    if (event.CanVeto() && CloseWaitsHere()) {
        m_closeHeld = true;
        event.Veto();
        return;
    }
    event.Skip();
}

void ImportDialog::OnIdleClose(wxIdleEvent& event)
{
    event.Skip();
    if (!m_closeHeld || CloseWaitsHere()) return;
    // Cleared before Close, so one held request leads to one close and later idle events do not
    // repeat it.
    m_closeHeld = false;
    Close();
}

void ImportDialog::OnExportSingleImage(wxCommandEvent&)
{
    const int tab = m_currentTab;
    if (!ShownOnTab(ROW_EXPORT_SINGLE, tab, m_pluginCount, true) || !ImageOf(tab)) return;
    ImportTarget& target = TargetOf(tab);
    const int format = FormatFromPopup();
    // Written to the target before the file dialog opens, so the format stays chosen even if the
    // user cancels there. The extension and the file type below both come from this one index and
    // therefore agree.
    if (format >= 0) target.formatIndex = format;
    const wxString extension(IsMapTab(tab) ? HdrExtension(target.formatIndex) : LdrExtension(target.formatIndex));

    FileRequest request;
    request.title = "Export single Image";
    request.folder = g_importFolder;
    request.wildcard = wxString::Format("%s (*.%s)|*.%s", extension, extension, extension);
    request.mode = FileRequest::SAVE;
    const wxString path = ChooseFile(nullptr, request);
    if (path.empty()) return;
    if (wxFileName::Exists(path) &&
        !AskAreYouSure(this, wxString::Format("%s already exists and will be replaced.", path)))
        return;
    g_lastImagePath = path;
    const FREE_IMAGE_FORMAT fif = IsMapTab(tab) ? HdrFormatToFif(target.formatIndex) : LdrFormatToFif(target.formatIndex);
    ImageProblem problem = ImageProblem::kNone;
    // Owns the widened copy ImageAsMade may return, so it has to live until the save has ended.
    ImagePtr widened;
    FIBITMAP* image = ImageAsMade(tab, widened);
    // Without an image the save is skipped and problem stays kNone, which gives the plain message.
    // A more specific problem has its reason added to the text.
    if (!image || !WhileBusy([&] { return SaveImageWithProgress(image, Narrow(path), fif, Progress(), &problem); }))
        Fail(problem == ImageProblem::kNotWritten || problem == ImageProblem::kNone
                 ? wxString::Format("The %s could not be written to\n%s", kTabNouns[tab], path)
                 : WithImageProblem(wxString::Format("The %s could not be written to\n%s.", kTabNouns[tab], path),
                                    problem));
}

void ImportDialog::OnLoadSingleImage(wxCommandEvent&)
{
    const int tab = m_currentTab;
    if (!ShownOnTab(ROW_LOAD_SINGLE, tab, m_pluginCount, true)) return;
    FileRequest request;
    request.title = "Load single Image";
    request.folder = g_importFolder;
    const wxString path = ChooseFile(nullptr, request);
    if (path.empty()) return;
    g_lastImagePath = path;
    ImageProblem problem = ImageProblem::kNone;
    ImagePtr loaded = WhileBusy([&] { return LoadImageFile(Narrow(path), nullptr, &problem); });
    // A file can be read and still hold no usable pixels. problem may then be kNone, and the
    // message leaves the reason out.
    if (!UsablePixels(loaded.get())) {
        const wxString why = problem == ImageProblem::kNone ? wxString() : wxString(": ") + ImageProblemText(problem);
        Fail(wxString::Format("%s\ncould not be read as an image%s; the %s stays as it was.", path, why,
                              kTabNouns[tab]));
        return;
    }
    StoreResult(std::move(loaded), "load");
}

void ImportDialog::OnExport(wxCommandEvent&)
{
    m_setName = m_setNameText->GetValue();
    if (m_setName.empty()) m_setName = "none";
    wxString collection;
    if (!CollectionAt(g_collectionFolders, g_collectionIndex, collection)) {
        Fail("There is no collection folder to put the new set in.\nAdd one in the configuration first.");
        return;
    }
    SetExportPlan plan;
    wxString problem;
    // Settles the set's folder and file names before anything is written, so the checks below and
    // the writing work from the same plan.
    if (!PlanSetExport(m_setName, collection, m_iconTarget, m_backgroundTarget, m_environmentTarget,
                       m_reflectionTarget, m_previewName, m_lastToneGamma, plan, problem)) {
        Fail(problem);
        return;
    }
    // Things that cannot be replaced are looked for before the user is asked about files that can.
    // Both checks come ahead of WriteSetExport, so leaving at either one writes nothing.
    const std::vector<wxString> inTheWay = PlannedFilesInTheWay(plan);
    if (inTheWay.size() == 1 && inTheWay[0] == plan.setFolder) {
        Fail(wxString::Format("The set folder %s could not be made: a file of that name is in the way.\n"
                              "Nothing was written.",
                              plan.setFolder));
        return;
    }
    if (!inTheWay.empty()) {
        wxString names;
        for (const wxString& file : inTheWay) names += "\n" + file;
        Fail(wxString::Format("These are no files and stand where the new set's files go:%s\nNothing was written.",
                              names));
        return;
    }
    const std::vector<wxString> existing = ExistingPlannedFiles(plan);
    if (!existing.empty()) {
        wxString names;
        for (const wxString& file : existing) names += "\n" + wxFileName(file).GetFullName();
        if (!AskAreYouSure(this, wxString::Format("The set folder %s already holds%s\nThese files will be replaced.",
                                                  plan.setFolder, names)))
            return;
    }

    SetExportImages images;
    // The images struct holds bare pointers. This owner of a possibly widened background must
    // outlive WriteSetExport.
    ImagePtr widened;
    images.icon = m_iconImage.get();
    images.background = ImageAsMade(IMPORT_TAB_BACKGROUND, widened);
    images.environment = m_environmentImage.get();
    images.reflection = m_reflectionImage.get();
    wxString failure, lastWritten;
    const bool written = WhileBusy([&] { return WriteSetExport(plan, images, failure, &lastWritten, Progress()); });
    if (!lastWritten.empty()) g_lastImagePath = lastWritten;
    if (!written) {
        // The images stay, so the export can be tried again.
        Fail(failure + "\nThe new set was not made; nothing was changed.");
        return;
    }
    // Reached only after a successful export: the images are freed and the result fields filled
    // before the dialog closes. Close is forced, so OnCloseWindow cannot hold it back.
    for (int tab = 0; tab < kImportTabCount; ++tab) ImageOf(tab).reset();
    m_resultPath = plan.setFile;
    m_resultFolder = plan.setFolder;
    m_done = 1;
    Close(true);
}
