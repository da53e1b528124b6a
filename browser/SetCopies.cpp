// Duplicating and deleting sets on disk.
#include "browser/SetCopies.h"

#include "imaging/AtomicFile.h"
#include "sets/ObjectFiles.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Converts through the file name encoding; Wx is its inverse, so paths can pass between wxWidgets
// and std::filesystem with one conversion in each direction.
fs::path Fs(const wxString& path) { return fs::path(std::string(path.fn_str())); }

wxString Wx(const fs::path& path) { return wxString(path.c_str(), *wxConvFileName); }

std::string Narrow(const wxString& path) { return std::string(path.fn_str()); }

// Looks at the entry itself, not at what a link points to, so a dangling link counts as existing
// and its name as taken. An error other than a missing entry gives false rather than an exception.
bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// `path` is `folder` or lies below it; both canonical.
bool IsWithin(const fs::path& path, const fs::path& folder)
{
    // Compares component by component, not as text: "/c/Sky2" is not within "/c/Sky", because
    // "Sky2" differs from "Sky". The end test must come before the dereference, since `path` can
    // be the shorter one.
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f) return false;
    return true;
}

} // namespace

// Walks the records of the set file and keeps the names in the order of their first mention.
// ListSetFiles builds on this list.
std::vector<wxString> SetOwnFileNames(const TextLines& lines)
{
    std::vector<wxString> names;
    std::set<wxString> seen;
    ReadSetFileRecords(lines, [&](const SetFileRecord& r) {
        if (r.kind != SetFileRecord::Key || !IsSetFileNameKey(r.key)) return;
        const wxString name = ParseTextValue(r.line);
        // The insert reports whether the name is new, so a file named by several keys is listed
        // once. Names that leave the folder are dropped here, before any caller joins them to a
        // path.
        if (IsInnerRelativePath(name) && seen.insert(name).second) names.push_back(name);
    });
    return names;
}

namespace {

// Unlike Exists, this follows links: a link to a file counts as a file, while a folder, a dangling
// link or a failed query does not.
bool IsRegularFile(const wxString& path)
{
    std::error_code ec;
    return fs::is_regular_file(Fs(path), ec);
}

// `name` inside the folder `folder` names, itself a name inside the set's folder.
wxString Inside(const wxString& folder, const wxString& name) { return folder.empty() ? name : folder + "/" + name; }

// The libraries an object file names beside itself and the textures those
// name beside themselves, as Load Object brings them; names that are no
// file there go to `missing`.
void ObjectCarries(const wxString& objectPath, const wxString& setFileName, std::vector<wxString>& names,
                   std::vector<wxString>& missing)
{
    const wxString from = wxFileName(objectPath).GetPath();
    // A set file's name is passed over even when an object or library mentions it, so neither a
    // copy nor a delete picks up a set file this way.
    const auto isSetFileName = [&](const wxString& name) { return name == setFileName || HasSetFileExtension(name); };
    TextLines objLines;
    if (!ReadObjMaterialLines(objectPath, objLines)) return;
    // Textures are gathered from all libraries first and checked afterwards, so one shared by two
    // libraries is looked up once.
    std::vector<wxString> textures;
    for (const wxString& library : ObjMaterialLibraries(objLines)) {
        if (isSetFileName(library)) continue;
        if (!IsRegularFile(JoinPath(from, library))) {
            missing.push_back(library);
            continue;
        }
        // The library is listed before it is read: one that exists but cannot be read still goes
        // with the set, just without its textures.
        names.push_back(library);
        TextLines mtlLines;
        if (!ReadTextFile(JoinPath(from, library), mtlLines)) continue;
        for (const wxString& texture : MtlTextureFiles(mtlLines))
            if (std::find(textures.begin(), textures.end(), texture) == textures.end()) textures.push_back(texture);
    }
    for (const wxString& texture : textures) {
        // A name already listed, for instance as a library, is not added a second time.
        if (isSetFileName(texture) || std::find(names.begin(), names.end(), texture) != names.end()) continue;
        (IsRegularFile(JoinPath(from, texture)) ? names : missing).push_back(texture);
    }
}

bool HasObjectExtension(const wxString& name) { return wxFileName(name).GetExt().Lower() == "obj"; }

} // namespace

// Works in two passes: first the names the set file gives, then what their objects bring. One
// `seen` set serves both result lists, so a name lands in `names` or in `missing`, and once.
// Because the set's own names come first, a texture that the set file also names itself does not
// get into `objectFiles`, which DeleteSet relies on.
SetFilesOnDisk ListSetFiles(const wxString& setFolder, const wxString& setFileName, const TextLines& lines)
{
    SetFilesOnDisk files;
    std::set<wxString> seen;
    const auto add = [&](const wxString& name, std::vector<wxString>& to) {
        if (seen.insert(name).second) to.push_back(name);
    };
    std::vector<wxString> objects;
    for (const wxString& name : SetOwnFileNames(lines)) {
        if (!IsRegularFile(JoinPath(setFolder, name))) {
            add(name, files.missing);
            continue;
        }
        add(name, files.names);
        if (HasObjectExtension(name)) objects.push_back(name);
    }
    for (const wxString& object : objects) {
        const wxString folder = wxFileName(object).GetPath();
        std::vector<wxString> carried, missing;
        ObjectCarries(JoinPath(setFolder, object), setFileName, carried, missing);
        for (const wxString& name : carried) {
            // `add` drops a known name silently, so growth of the list tells whether the file is
            // new. For the object "obj/a.obj" and its library "a.mtl", the name added is
            // "obj/a.mtl".
            const size_t before = files.names.size();
            add(Inside(folder, name), files.names);
            if (files.names.size() > before) files.objectFiles.push_back(files.names.back());
        }
        for (const wxString& name : missing) add(Inside(folder, name), files.missing);
    }
    return files;
}

TextLines DuplicateSetText(const TextLines& lines, const wxString& fileName)
{
    // Marks the lines to replace by index, because the parser decides what is a "Name" key while
    // the copy must go through the raw lines in order. Each marked line is replaced, should there
    // be several.
    std::vector<bool> nameLine(lines.size(), false);
    ReadSetFileRecords(lines, [&](const SetFileRecord& r) {
        if (r.kind == SetFileRecord::Key && r.key == SetFileKey::Name) nameLine[r.lineIndex] = true;
    });
    TextLines copy;
    SetFileWriter out(copy);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The writer appends to the same `copy`, so the new line takes the place of the old one.
        // With the file name "Sky.ibl" the value becomes "Sky.ibl_copy", extension included.
        if (nameLine[i])
            out.Text(SetFileKey::Name, fileName + "_copy");
        else
            copy.Add(lines[i]);
    }
    copy.Add({});
    return copy;
}

// Asks the file system rather than comparing text, so different spellings of one folder match. A
// path that does not exist gives false, not an exception.
bool IsSameFolder(const wxString& a, const wxString& b)
{
    std::error_code ec;
    return fs::equivalent(Fs(a), Fs(b), ec) && !ec;
}

namespace {

// True when `folder` is `outer` or lies anywhere below it, following links
// of the part that exists: a copy there would be no sub-folder of the
// collection and never be listed.
bool IsWithinFolder(const wxString& folder, const wxString& outer)
{
    std::error_code ec;
    // The destination may not exist yet: links are resolved in the part that does, and the rest is
    // normalized as text. Should that fail, the absolute path is used as it is spelled.
    fs::path p = fs::weakly_canonical(Fs(folder), ec);
    if (ec) p = fs::absolute(Fs(folder), ec).lexically_normal();
    // A trailing separator leaves an empty last component, which is dropped so that the climb
    // starts at the folder itself.
    if (!p.has_filename()) p = p.parent_path();
    for (;;) {
        if (IsSameFolder(Wx(p), outer)) return true;
        const fs::path parent = p.parent_path();
        // The parent of the root is the root itself; without this test the loop would not end.
        if (parent.empty() || parent == p) return false;
        p = parent;
    }
}

} // namespace

// For "/c/Sky" the names tried are "Sky_copy", "Sky_copy_2", "Sky_copy_3" and so on. The folder is
// not created here, so the name is free just at the time of the call.
wxString DefaultDuplicateFolder(const wxString& setFolder, const wxString& collectionFolder)
{
    const wxArrayString dirs = wxFileName::DirName(setFolder).GetDirs();
    wxString base = dirs.empty() ? wxString() : dirs.Last();
    // A set folder without a usable last component gives "set_copy" instead.
    if (!IsSinglePathComponent(base)) base = "set";
    base += "_copy";
    wxString folder = JoinPath(collectionFolder, base);
    for (int n = 2; Exists(Fs(folder)); ++n) folder = JoinPath(collectionFolder, wxString::Format("%s_%d", base, n));
    return folder;
}

wxString DuplicateRefusal(const wxString& setFolder, const wxString& destination, const wxString& collectionFolder)
{
    // The last folder of the destination is checked because its name must be one that a set file
    // can hold.
    const wxArrayString parts = wxFileName::DirName(destination).GetDirs();
    if (!parts.empty() && !SetFileKeepsName(parts.Last()))
        return "A set file cannot keep a double quote or a line break in a name: choose a folder name without them.";
    if (IsWithinFolder(destination, setFolder))
        return "The copy cannot go into the set's own folder: choose another folder.";
    if (IsSameFolder(destination, collectionFolder))
        return wxString::Format("The copy cannot go into the collection folder %s itself, where no set is listed: "
                                "choose a folder of its own.",
                                collectionFolder);
    // Another set's file beside the copy's would take that set's place in the list.
    std::error_code ec;
    std::vector<wxString> sets;
    // A destination that does not exist yet gives an empty listing through `ec`, and so no
    // refusal.
    for (const fs::directory_entry& entry : fs::directory_iterator(Fs(destination), ec)) {
        const wxString name = Wx(entry.path().filename());
        if (HasSetFileExtension(name) && entry.is_regular_file(ec)) sets.push_back(name);
    }
    if (sets.empty()) return {};
    // Directory order is unspecified; sorting makes the message name the same set each time.
    std::sort(sets.begin(), sets.end());
    return wxString::Format("%s holds another set, %s: choose a folder of its own for the copy.", destination,
                            sets.front());
}

namespace {

// What stands in the way of a file at `target`: the target when it is no
// file (or link), or the nearest existing folder above it when that is no
// folder. Empty when nothing does.
wxString InTheWay(const fs::path& target)
{
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(target, ec);
    // A link at the target itself is not in the way, as it can be replaced like a file;
    // PlanDuplicate then lists it under `existing`.
    if (fs::exists(own) && !fs::is_regular_file(own) && !fs::is_symlink(own)) return Wx(target);
    // The nearest existing ancestor decides, and here links are followed, so a link to a folder
    // will do. For "/d/maps/a.jpg", a file at "/d/maps" is returned; if "/d/maps" is absent and
    // "/d" is a folder, nothing is in the way.
    for (fs::path up = target.parent_path(); !up.empty(); up = up.parent_path()) {
        const fs::file_status status = fs::status(up, ec);
        if (fs::exists(status)) return fs::is_directory(status) ? wxString() : Wx(up);
        if (up == up.parent_path()) break;
    }
    return {};
}

} // namespace

// Only looks and collects; CarryOutDuplicate does the writing. `sources` and `targets` run in
// parallel, with one index for both.
DuplicatePlan PlanDuplicate(const wxString& setFile, const wxString& destination)
{
    DuplicatePlan plan;
    const wxFileName file(setFile);
    plan.destination = destination;
    plan.copyPath = JoinPath(destination, file.GetFullName());
    TextLines lines;
    plan.readable = wxFileName::FileExists(setFile) && ReadTextFile(setFile, lines);
    if (!plan.readable) return plan;
    plan.copyText = DuplicateSetText(lines, file.GetFullName());

    std::set<wxString> planned;
    auto add = [&](const wxString& source, const wxString& target) {
        // Each target is planned once, and the first source for it wins.
        if (!planned.insert(target).second) return;
        const wxString way = InTheWay(Fs(target));
        if (!way.empty()) {
            // One file standing where a folder is needed can block many targets, but is reported
            // once.
            if (std::find(plan.blocked.begin(), plan.blocked.end(), way) == plan.blocked.end())
                plan.blocked.push_back(way);
            return;
        }
        if (Exists(Fs(target))) plan.existing.push_back(target);
        if (source.empty()) return; // the copy of the set file
        plan.sources.push_back(source);
        plan.targets.push_back(target);
    };
    // The set file's copy is planned first, so a set that names its own file does not get the
    // unchanged original copied over the edited text.
    add({}, plan.copyPath);
    const SetFilesOnDisk files = ListSetFiles(file.GetPath(), file.GetFullName(), lines);
    for (const wxString& name : files.names) add(JoinPath(file.GetPath(), name), JoinPath(destination, name));
    plan.missing = files.missing;
    return plan;
}

// Hands everything to one FileBatch and commits at the end. It reads neither `existing` nor
// `blocked`, so a caller that wants to act on them does so before calling.
wxString CarryOutDuplicate(const DuplicatePlan& plan)
{
    // Nothing was planned, so a non-empty path is returned to signal failure.
    if (!plan.readable) return plan.copyPath;
    FileBatch batch;
    auto folderOf = [](const wxString& path) { return Narrow(wxFileName(path).GetPath()); };
    batch.MakeFolders(Narrow(plan.destination));
    WriteTextFile(batch, plan.copyPath, plan.copyText);
    for (size_t i = 0; i < plan.sources.size() && !batch.HasFailed(); ++i) {
        batch.MakeFolders(folderOf(plan.targets[i]));
        batch.Copy(Narrow(plan.sources[i]), Narrow(plan.targets[i]));
    }
    if (batch.Commit()) return {};
    return wxString(batch.Failed().c_str(), *wxConvFileName);
}

namespace {

// The libraries and textures that the object and library files of `folder`
// (sub-folders included, links not followed) other than the set file and
// `setFiles` name beside themselves: a delete of the set leaves them.
std::set<fs::path> NamedByOtherFiles(const fs::path& folder, const fs::path& setFile,
                                     const std::vector<wxString>& setFiles)
{
    // Paths are compared as normalized text here, so both these and the ones met in the walk are
    // normalized the same way. The set's own files are skipped below: what only they name is no
    // reason to keep a file.
    std::set<fs::path> own{setFile.lexically_normal()};
    for (const wxString& name : setFiles) own.insert((folder / Fs(name)).lexically_normal());
    std::set<fs::path> needed;
    const auto texturesOf = [&](const fs::path& library) {
        TextLines lines;
        if (!ReadTextFile(Wx(library), lines)) return;
        for (const wxString& texture : MtlTextureFiles(lines))
            needed.insert((library.parent_path() / Fs(texture)).lexically_normal());
    };
    std::error_code ec;
    // Folders without read permission are passed over, and the error-code form of the increment
    // ends the walk on an error instead of throwing.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path().lexically_normal();
        std::error_code fileError;
        if (own.count(path) || !it->is_regular_file(fileError)) continue;
        const wxString ext = wxFileName(Wx(path)).GetExt().Lower();
        if (ext == "mtl") {
            texturesOf(path);
        } else if (ext == "obj") {
            TextLines objLines;
            if (!ReadObjMaterialLines(Wx(path), objLines)) continue;
            for (const wxString& library : ObjMaterialLibraries(objLines)) {
                const fs::path named = (path.parent_path() / Fs(library)).lexically_normal();
                needed.insert(named);
                // The library may itself be one of the set's files, which the walk skips, so its
                // textures are collected from here. If another object names "shared.mtl" and that
                // names "wood.jpg", both stay.
                texturesOf(named);
            }
        }
    }
    return needed;
}

} // namespace

DeleteOutcome DeleteSet(const wxString& setFile, const wxString& collectionFolder)
{
    DeleteOutcome out;
    const wxFileName name(setFile);
    if (name.GetPath().empty() || collectionFolder.empty()) {
        out.refusal = "The set has no folder inside a collection.";
        return out;
    }
    const fs::path folder = Fs(name.GetPath());
    const fs::path file = Fs(setFile);
    std::error_code ec;
    // Taken without following links, so a link to a folder fails the directory test below.
    const fs::file_status folderStatus = fs::symlink_status(folder, ec);
    const fs::path realFolder = fs::canonical(folder, ec);
    // A first failure skips the second call, which would otherwise clear `ec` and hide it.
    const fs::path realCollection = ec ? fs::path() : fs::canonical(Fs(collectionFolder), ec);
    // Only a direct child passes: with the collection "/c", "/c/Sky" is accepted and "/c/a/Sky"
    // refused. The equality test also covers the root, whose parent is itself.
    if (ec || !fs::is_directory(folderStatus) || realFolder == realCollection ||
        realFolder.parent_path() != realCollection) {
        out.refusal = wxString::Format("%s is not a folder of the collection %s.", name.GetPath(), collectionFolder);
        return out;
    }
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) {
        out.refusal = wxString::Format("%s is no set file.", setFile);
        return out;
    }
    // An .ibl and an .sdr set share their folder: removing one set's files
    // must not take the other's.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const wxString other = Wx(entry.path().filename());
        if (entry.path().filename() != file.filename() && HasSetFileExtension(other)) {
            out.refusal = wxString::Format("%s holds another set, %s.", name.GetPath(), other);
            return out;
        }
    }

    TextLines lines;
    ReadTextFile(setFile, lines);
    // Both lists must be complete before the first removal, since they are built by reading the
    // objects and libraries that are about to go.
    const SetFilesOnDisk files = ListSetFiles(name.GetPath(), name.GetFullName(), lines);
    const std::set<fs::path> needed = NamedByOtherFiles(folder, file, files.names);
    std::set<fs::path> subFolders;
    for (const wxString& own : files.names) {
        const fs::path path = folder / Fs(own);
        const auto& carried = files.objectFiles;
        // Sparing applies to files an object brings. A file that the set file names itself is
        // removed even if another object uses it.
        if (std::find(carried.begin(), carried.end(), own) != carried.end() && needed.count(path.lexically_normal()))
            continue;
        const fs::file_status status = fs::symlink_status(path, ec);
        // A file already gone, or a folder under that name, is passed over and not reported as
        // left behind.
        if (!fs::exists(status) || fs::is_directory(status)) continue;
        // A sub-folder that is a link may lead anywhere: nothing through it.
        const fs::path parent = fs::canonical(path.parent_path(), ec);
        if (ec || !IsWithin(parent, realFolder)) {
            out.notRemoved.push_back(Wx(path));
            continue;
        }
        // Removing a link removes the link itself, not the file it points to.
        if (!fs::remove(path, ec)) out.notRemoved.push_back(Wx(path));
        // Notes each level between the file and the set's folder: "maps/hi/a.jpg" adds "maps/hi"
        // and "maps".
        for (fs::path up = path.parent_path(); up != folder && IsWithin(up, folder); up = up.parent_path())
            subFolders.insert(up);
    }
    if (!fs::remove(file, ec)) out.notRemoved.push_back(setFile);
    // Deepest first; a folder that still holds anything stays.
    for (auto it = subFolders.rbegin(); it != subFolders.rend(); ++it) fs::remove(*it, ec);
    // This succeeds on an empty folder only, so spared or foreign files keep it, and
    // `folderRemoved` is then false without the delete having failed.
    out.folderRemoved = fs::remove(folder, ec) && !ec;
    return out;
}
