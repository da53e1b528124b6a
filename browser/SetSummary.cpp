// The collection scan: which folders and files are sets, and what the browser
// reads from each set file.
#include "browser/SetSummary.h"

#include "imaging/RegularFiles.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>

namespace {

// What the summary takes from a set file, each from the first line of its key.
enum class SummaryKey { Icon, Background, Preview, Environment, Reflection, Name, Author, Comment, Location,
                        // The entries before Count number the slots of the `seen` array in
                        // ReadSetSummary, so a new key belongs before Count. None lies past the
                        // end of that array and must not be used as an index.
                        Latitude, Longitude, BackgroundMap, EnvironmentMap, ReflectionMap, Count, None };

// Turns the record's key, and for map keys its map number, into one summary key. r.map indexes
// tables of three entries, so it has to be 0 for background, 1 for environment or 2 for
// reflection. Keys the summary has no use for come back as None.
SummaryKey SummaryKeyOf(const SetFileRecord& r)
{
    static const SummaryKey files[3] = {SummaryKey::Background, SummaryKey::Environment, SummaryKey::Reflection};
    static const SummaryKey codes[3] = {SummaryKey::BackgroundMap, SummaryKey::EnvironmentMap,
                                        SummaryKey::ReflectionMap};
    switch (r.key) {
    case SetFileKey::IconFile: return SummaryKey::Icon;
    case SetFileKey::PreviewFile: return SummaryKey::Preview;
    case SetFileKey::MapFile: return files[r.map];
    case SetFileKey::MapCode: return codes[r.map];
    case SetFileKey::Name: return SummaryKey::Name;
    case SetFileKey::Author: return SummaryKey::Author;
    case SetFileKey::Comment: return SummaryKey::Comment;
    case SetFileKey::Location: return SummaryKey::Location;
    case SetFileKey::GeoLat: return SummaryKey::Latitude;
    case SetFileKey::GeoLong: return SummaryKey::Longitude;
    default: return SummaryKey::None;
    }
}

// Writes path and flag together, so after this call the flag is 1 exactly when the path is not
// empty. Whether the file exists is not asked here; KeepExistingFiles does that later.
void SetFileField(const wxString& folder, std::wstring_view line, wxString& path, int& flag)
{
    path = SetFileImagePath(folder, ParseTextValue(line));
    flag = path.empty() ? 0 : 1;
}

// Subtracts before truncating: code 1 gives 0 and 2.7 gives 1. A code of 0 gives -1, the same as a
// set file without the key.
int MapCode(std::wstring_view line) { return TruncateToInt(ParseDecimalValue(line) - 1.0); }

// Stores the value without checking for an earlier one; the rule that the first line wins is kept
// by the caller. File keys need s.setFolder to be filled in already.
void Apply(SummaryKey key, std::wstring_view line, SetSummary& s)
{
    switch (key) {
    case SummaryKey::Icon: SetFileField(s.setFolder, line, s.iconFile, s.hasIcon); break;
    case SummaryKey::Background: SetFileField(s.setFolder, line, s.backgroundFile, s.hasBackground); break;
    case SummaryKey::Preview: SetFileField(s.setFolder, line, s.previewFile, s.hasPreview); break;
    case SummaryKey::Environment: SetFileField(s.setFolder, line, s.environmentFile, s.hasEnvironment); break;
    case SummaryKey::Reflection: SetFileField(s.setFolder, line, s.reflectionFile, s.hasReflection); break;
    case SummaryKey::Name: s.setName = ParseTextValue(line); break;
    case SummaryKey::Author: s.setAuthor = ParseTextValue(line); break;
    case SummaryKey::Comment: s.setComment = ParseTextValue(line); break;
    case SummaryKey::Location: s.setLocation = ParseTextValue(line); break;
    case SummaryKey::Latitude: s.latitude = ParseDecimalValue(line); break;
    case SummaryKey::Longitude: s.longitude = ParseDecimalValue(line); break;
    case SummaryKey::BackgroundMap: s.backgroundMap = MapCode(line); break;
    case SummaryKey::EnvironmentMap: s.environmentMap = MapCode(line); break;
    case SummaryKey::ReflectionMap: s.reflectionMap = MapCode(line); break;
    case SummaryKey::Count:
    case SummaryKey::None: break;
    }
}

bool EndsWithNoCase(const wxString& name, const char* extension)
{
    const wxString ext(extension);
    // Only the name is lowered, so `extension` must be given in lower case: "Sun.IBL" matches
    // ".ibl". The strict length test rejects a file called just ".ibl".
    return name.length() > ext.length() && name.Right(ext.length()).Lower() == ext;
}

// The names of a folder's entries of one kind (wxDIR_DIRS or wxDIR_FILES),
// hidden ones left out, sorted so that nothing depends on directory order.
std::vector<wxString> SortedEntries(const wxString& folder, int kind)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    // A folder that cannot be opened looks the same to the caller as an empty one.
    if (!dir.IsOpened()) return names;
    wxString name;
    // "" matches every name; "*.*" would need a dot in it.
    for (bool more = dir.GetFirst(&name, wxEmptyString, kind); more; more = dir.GetNext(&name))
        names.push_back(name);
    // The comparison is case-sensitive, so "B.ibl" comes before "a.ibl". This order decides which
    // of several set files in a folder is taken.
    std::sort(names.begin(), names.end());
    return names;
}

// The first of `names` in `folder` with the extension that is a file to read:
// a FIFO of that name would block its reading.
const wxString* FirstWithExtension(const wxString& folder, const std::vector<wxString>& names, const char* extension)
{
    // The name is tested first, so the file system is asked only about names with the right
    // extension. The result points into `names`, which must stay alive and unchanged while it is
    // used.
    for (const wxString& name : names)
        if (EndsWithNoCase(name, extension) && IsRegularFile(NarrowPath(JoinPath(folder, name)))) return &name;
    return nullptr;
}

void KeepIfExists(const wxString& path, int& flag)
{
    // Only the flag is cleared; the path keeps the name the set file gave. An unset flag skips the
    // disk lookup.
    if (flag && !wxFileName::FileExists(path)) flag = 0;
}

} // namespace

SetSummary ReadSetSummary(const TextLines& lines, const wxString& setFolder, const wxString& setFile)
{
    SetSummary s;
    // Must be set before the records are read, because Apply joins the file names to s.setFolder.
    s.setFolder = setFolder;
    s.setFile = setFile;
    bool seen[size_t(SummaryKey::Count)] = {};
    ReadSetFileRecords(lines, [&](const SetFileRecord& r) {
        if (r.kind != SetFileRecord::Key) return;
        const SummaryKey key = SummaryKeyOf(r);
        // None is tested first, since it would index past the end of `seen`.
        if (key == SummaryKey::None || seen[size_t(key)]) return;
        // Marked whatever the value turns out to be: a first line with an unusable file name still
        // hides a later good one.
        seen[size_t(key)] = true;
        Apply(key, r.line, s);
    });
    return s;
}

void KeepExistingFiles(SetSummary& s)
{
    KeepIfExists(s.iconFile, s.hasIcon);
    KeepIfExists(s.previewFile, s.hasPreview);
    KeepIfExists(s.backgroundFile, s.hasBackground);
    KeepIfExists(s.environmentFile, s.hasEnvironment);
    KeepIfExists(s.reflectionFile, s.hasReflection);
}

std::vector<CollectionEntry> ListCollection(const wxString& collectionFolder)
{
    std::vector<CollectionEntry> entries;
    if (collectionFolder.empty() || !wxDir::Exists(collectionFolder)) return entries;
    // A folder that cannot be listed gives no sets; the list says so, the log need not.
    wxLogNull quiet;
    for (const wxString& sub : SortedEntries(collectionFolder, wxDIR_DIRS)) {
        const wxString setFolder = JoinPath(collectionFolder, sub);
        // Listed once and searched for both extensions. With a.sdr, b.ibl and c.ibl the entries
        // are b.ibl, then a.sdr.
        const std::vector<wxString> files = SortedEntries(setFolder, wxDIR_FILES);
        for (const char* extension : {".ibl", ".sdr"})
            if (const wxString* file = FirstWithExtension(setFolder, files, extension))
                entries.push_back({setFolder, JoinPath(setFolder, *file)});
    }
    return entries;
}

std::vector<SetSummary> ScanCollectionFolder(const wxString& collectionFolder)
{
    std::vector<SetSummary> summaries;
    for (const CollectionEntry& entry : ListCollection(collectionFolder)) {
        // Declared inside the loop so that lines of one set file cannot carry over into the next.
        TextLines lines;
        ReadTextFile(entry.setFile, lines); // an unreadable file has no lines
        // Added even when nothing could be read, so there is one summary for each entry, in the
        // order of ListCollection.
        summaries.push_back(ReadSetSummary(lines, entry.setFolder, entry.setFile));
        KeepExistingFiles(summaries.back());
    }
    return summaries;
}
