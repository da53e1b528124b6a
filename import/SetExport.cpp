// Planning and writing the set the import makes: folder, images, preview and set file.
#include "import/SetExport.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "imaging/Thumbnails.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "sets/TextFiles.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The base name is taken as it stands: "room" gives "room." plus the extension, and an empty base
// would still give a name. PlanSetExport therefore checks the base names separately.
wxString FileName(const wxString& base, const std::string& extension) { return base + "." + extension; }

wxString IconFile(const SetExportPlan& p) { return FileName(p.icon.baseName, LdrExtension(p.icon.formatIndex)); }
// The preview has no format of its own and takes the icon's, even when the icon itself is not
// exported. WriteSetExport picks the writer's format from the same index, so the extension and the
// content agree.
wxString PreviewFile(const SetExportPlan& p) { return FileName(p.previewName, LdrExtension(p.icon.formatIndex)); }
wxString BackgroundFile(const SetExportPlan& p)
{
    return FileName(p.background.baseName, LdrExtension(p.background.formatIndex));
}
wxString EnvironmentFile(const SetExportPlan& p)
{
    return FileName(p.environment.baseName, HdrExtension(p.environment.formatIndex));
}
wxString ReflectionFile(const SetExportPlan& p)
{
    return FileName(p.reflection.baseName, HdrExtension(p.reflection.formatIndex));
}

// Only the value 1 counts as exported; 0 and anything else leave the target out of the checks, the
// file list and the writing alike.
bool Exported(const ImportTarget& t) { return t.exportFlag == 1; }

std::string Narrow(const wxString& path)
{
    // The buffer must stay alive while its characters are copied. A path without a converted form
    // comes back as an empty string, since building a std::string from a null pointer is
    // undefined.
    const wxCharBuffer name = path.fn_str();
    return name.data() ? std::string(name.data()) : std::string();
}

} // namespace

// False for an index outside the list, such as -1 for no selection, and for an entry that is
// empty; `folder` then keeps its former value.
bool CollectionAt(const std::vector<wxString>& folders, int index, wxString& folder)
{
    if (index < 0 || index >= static_cast<int>(folders.size()) || folders[index].empty()) return false;
    folder = folders[index];
    return true;
}

// Fills `plan` first and then checks it, because the file names under test are built from the plan
// itself. On false `problem` holds the message and the plan is filled but must not be written.
bool PlanSetExport(const wxString& typedName, const wxString& collectionFolder, const ImportTarget& icon,
                   const ImportTarget& background, const ImportTarget& environment, const ImportTarget& reflection,
                   const wxString& previewName, double lastToneGamma, SetExportPlan& plan, wxString& problem)
{
    plan = SetExportPlan();
    // The folder and the set file below are built from this name and not from the typed one, so an
    // empty entry gives the folder "none" holding "none.ibl".
    plan.setName = typedName.empty() ? wxString("none") : typedName;
    plan.collectionFolder = collectionFolder;
    plan.icon = icon;
    plan.background = background;
    plan.environment = environment;
    plan.reflection = reflection;
    plan.previewName = previewName;
    plan.lastToneGamma = lastToneGamma;
    plan.setFolder = JoinPath(collectionFolder, plan.setName);
    plan.setFile = JoinPath(plan.setFolder, plan.setName + ".ibl");

    // Row 0 is the set name, which becomes a folder; the clash test further down relies on that
    // place. Targets that are not exported stay in the table but are skipped, so a bad name there
    // does not block the export.
    const struct
    {
        bool written;
        wxString name;
        const char* what;
    } names[] = {
        {true, plan.setName, "set name"},
        {Exported(icon), IconFile(plan), "icon"},
        {true, PreviewFile(plan), "preview"},
        {Exported(background), BackgroundFile(plan), "background"},
        {Exported(environment), EnvironmentFile(plan), "environment"},
        {Exported(reflection), ReflectionFile(plan), "reflection"},
    };
    for (const auto& n : names) {
        // The image names are checked as they become files: base name and extension.
        if (n.written && !IsSinglePathComponent(n.name)) {
            problem = wxString::Format("The %s \"%s\" cannot be the name of a file in the set's folder.", n.what,
                                       n.name);
            return false;
        }
    }
    // A base name must not be empty either: ".jpg" would be a hidden file of no image.
    const struct
    {
        bool written;
        wxString base;
        const char* what;
    } bases[] = {
        {Exported(icon), icon.baseName, "icon"},
        {true, previewName, "preview"},
        {Exported(background), background.baseName, "background"},
        {Exported(environment), environment.baseName, "environment"},
        {Exported(reflection), reflection.baseName, "reflection"},
    };
    for (const auto& b : bases) {
        if (b.written && b.base.empty()) {
            problem = wxString::Format("The %s has no file name.", b.what);
            return false;
        }
    }
    // Two targets written to one file would leave only the last, named twice.
    const size_t count = sizeof names / sizeof names[0];
    // Starts at 1 because the set name is a folder and may equal an image's name. Full file names
    // are compared: an icon and a background both called "room" clash only when their formats give
    // the same extension. With j above i each pair is met once.
    for (size_t i = 1; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            if (names[i].written && names[j].written && names[i].name == names[j].name) {
                problem = wxString::Format("The %s and the %s would both be written to \"%s\": give them different "
                                           "names.",
                                           names[i].what, names[j].what, names[i].name);
                return false;
            }
        }
    }
    return true;
}

// Lists the files in the order WriteSetExport saves them, the set file last. Its length also
// divides the progress bar, so a file added to the export has to be added here too.
std::vector<wxString> PlannedFiles(const SetExportPlan& plan)
{
    std::vector<wxString> files;
    if (Exported(plan.icon)) files.push_back(JoinPath(plan.setFolder, IconFile(plan)));
    if (Exported(plan.environment)) files.push_back(JoinPath(plan.setFolder, EnvironmentFile(plan)));
    if (Exported(plan.background)) files.push_back(JoinPath(plan.setFolder, BackgroundFile(plan)));
    files.push_back(JoinPath(plan.setFolder, PreviewFile(plan)));
    if (Exported(plan.reflection)) files.push_back(JoinPath(plan.setFolder, ReflectionFile(plan)));
    files.push_back(plan.setFile);
    return files;
}

// The planned files that an export would replace; nothing is changed on disk here.
std::vector<wxString> ExistingPlannedFiles(const SetExportPlan& plan)
{
    std::vector<wxString> existing;
    for (const wxString& file : PlannedFiles(plan)) {
        std::error_code ec;
        // The link itself is examined and not its target, so a link that leads nowhere still
        // counts as existing. With the error code passed in, a missing file or folder gives a
        // status that fails both tests instead of an exception.
        const fs::file_status status = fs::symlink_status(fs::path(Narrow(file)), ec);
        if (fs::is_regular_file(status) || fs::is_symlink(status)) existing.push_back(file);
    }
    return existing;
}

// The counterpart of ExistingPlannedFiles: whatever stands at a planned path but is neither a
// regular file nor a link, for instance a directory called like the icon.
std::vector<wxString> PlannedFilesInTheWay(const SetExportPlan& plan)
{
    std::error_code ec;
    // Here links are followed, so a link to a directory serves as the set folder. When something
    // else holds that name, it alone is reported, as no planned file could lie beneath it.
    const fs::file_status folder = fs::status(fs::path(Narrow(plan.setFolder)), ec);
    if (fs::exists(folder) && !fs::is_directory(folder)) return {plan.setFolder};
    std::vector<wxString> inTheWay;
    for (const wxString& file : PlannedFiles(plan)) {
        const fs::file_status status = fs::symlink_status(fs::path(Narrow(file)), ec);
        if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status)) inTheWay.push_back(file);
    }
    return inTheWay;
}

// Builds the set file's lines from what was really written, not from the plan: an image whose flag
// is unset gets neither a name nor a section.
TextLines ImportSetFileText(const WrittenSet& set)
{
    TextLines lines;
    SetFileWriter out(lines);
    out.Marker(SetFileSection::Header);
    if (set.icon) out.Text(SetFileKey::IconFile, set.iconFile);
    out.Text(SetFileKey::Name, set.setName);
    if (set.preview) out.Text(SetFileKey::PreviewFile, set.previewFile);
    const struct
    {
        bool written;
        SetFileSection section;
        const wxString& file;
        int height;
    } maps[] = {
        {set.background, SetFileSection::Background, set.backgroundFile, set.backgroundHeight},
        {set.environment, SetFileSection::Environment, set.environmentFile, set.environmentHeight},
        {set.reflection, SetFileSection::Reflection, set.reflectionFile, set.reflectionHeight},
    };
    // The row number is also the map index handed to the writer for each key, so the rows of
    // `maps` must keep their order.
    for (int m = 0; m < 3; ++m) {
        if (!maps[m].written) continue;
        out.Marker(maps[m].section);
        out.Text(SetFileKey::MapFile, maps[m].file, m);
        out.Int(SetFileKey::MapHeight, maps[m].height, m);
        // Two blanks before "=", as the import has always written the gamma.
        if (m != MAP_INDEX_BACKGROUND) out.WideNumber(SetFileKey::MapGamma, set.gamma, m);
    }
    out.EndSection();
    return lines;
}

namespace {

// One file's progress as its share of the whole bar; the bar itself is
// begun and ended by the export.
class FileShareProgress : public ProgressSink
{
public:
    FileShareProgress(ProgressSink* whole, double start, double share) : m_whole(whole), m_start(start), m_share(share)
    {
    }
    void Begin() override {}
    void Step(double percent) override
    {
        // Example: with six planned files the third starts at 33.3 and has a share of 16.7, so its
        // own 50 percent moves the whole bar to about 41.7.
        if (m_whole) m_whole->Step(m_start + m_share * percent / 100.0);
    }
    void End() override {}

private:
    ProgressSink* m_whole;
    double m_start, m_share;
};

} // namespace

// Images are written first and the set file after them, since its text needs their names and
// heights. Each failure returns early with `failure` set and without reaching the commit.
bool WriteSetExport(const SetExportPlan& plan, const SetExportImages& images, wxString& failure, wxString* lastWritten,
                    ProgressSink* progress)
{
    // Only the set's own folder is made; a collection that has gone missing is reported rather
    // than created anew.
    if (!wxFileName::DirExists(plan.collectionFolder)) {
        failure = wxString::Format("The collection folder %s does not exist.", plan.collectionFolder);
        return false;
    }
    // Every file goes into one batch: either the whole set is there, or the
    // folder holds what it held before.
    FileBatch batch;
    if (!batch.MakeFolders(Narrow(plan.setFolder))) {
        failure = WithWriteError(wxString::Format("The set folder %s could not be made.", plan.setFolder),
                                 batch.FailedError());
        return false;
    }
    ProgressScope bar(progress);
    const double files = static_cast<double>(PlannedFiles(plan).size());
    int done = 0;

    // Filled step by step: each flag is set only after its save succeeded, and ImportSetFileText
    // reads the result.
    WrittenSet set;
    set.setName = plan.setName;
    set.gamma = plan.lastToneGamma;
    wxString last;
    // Saves one image into the batch and moves the bar on. A null image counts as a failed write,
    // so callers may pass an image without testing it and use it freely after true.
    auto save = [&](FIBITMAP* image, const wxString& name, FREE_IMAGE_FORMAT fif) {
        const wxString path = JoinPath(plan.setFolder, name);
        bar.Step(100.0 * done / files);
        // Each file moves the bar through its own share as it is written.
        FileShareProgress share(progress, 100.0 * done / files, 100.0 / files);
        // Counted only after the share has taken its start from `done`; counting earlier would
        // shift this file's progress into the next one's part.
        ++done;
        if (!image || !SaveImage(image, batch, Narrow(path), fif, progress ? &share : nullptr)) {
            failure = WithWriteError(wxString::Format("%s could not be written.", path), batch.FailedError());
            return false;
        }
        last = path;
        return true;
    };
    auto height = [](FIBITMAP* image) { return static_cast<int>(FreeImage_GetHeight(image)); };

    if (Exported(plan.icon)) {
        set.iconFile = IconFile(plan);
        if (!save(images.icon, set.iconFile, LdrFormatToFif(plan.icon.formatIndex))) return false;
        set.icon = true;
    }
    if (Exported(plan.environment)) {
        set.environmentFile = EnvironmentFile(plan);
        if (!save(images.environment, set.environmentFile, HdrFormatToFif(plan.environment.formatIndex))) return false;
        // Read from the image after the save, which has ruled out null, and not from the target's
        // record, so the set file states the height of the image written.
        set.environmentHeight = height(images.environment);
        set.environment = true;
    }
    if (Exported(plan.background)) {
        set.backgroundFile = BackgroundFile(plan);
        if (!save(images.background, set.backgroundFile, LdrFormatToFif(plan.background.formatIndex))) return false;
        set.backgroundHeight = height(images.background);
        set.background = true;
    }
    // The preview is made from the background image even when the background itself is not
    // exported. Without that image no preview is written, and the set file names none.
    if (images.background) {
        // A preview that could not be made is null here and fails in `save` like any other image.
        ImagePtr preview = MakeSetPreview(images.background);
        set.previewFile = PreviewFile(plan);
        if (!save(preview.get(), set.previewFile, LdrFormatToFif(plan.icon.formatIndex))) return false;
        set.preview = true;
    }
    if (Exported(plan.reflection)) {
        set.reflectionFile = ReflectionFile(plan);
        if (!save(images.reflection, set.reflectionFile, HdrFormatToFif(plan.reflection.formatIndex))) return false;
        set.reflectionHeight = height(images.reflection);
        set.reflection = true;
    }
    // The set file takes the last share: after five images of six files the bar stands at 83.3.
    bar.Step(100.0 * done / files);
    if (!WriteTextFile(batch, plan.setFile, ImportSetFileText(set))) {
        failure = WithWriteError(wxString::Format("%s could not be written.", plan.setFile), batch.FailedError());
        return false;
    }
    // Until this succeeds the export has not taken place, so the name of the last image is handed
    // out only afterwards.
    if (!batch.Commit()) {
        failure = WithWriteError(
            wxString::Format("%s could not be put in place.", wxString(batch.Failed().c_str(), *wxConvFileName)),
            batch.FailedError());
        return false;
    }
    // This is the last image saved, the reflection if exported and otherwise an earlier one, never
    // the set file.
    if (lastWritten) *lastWritten = last;
    return true;
}
