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

enum class SummaryKey { Icon, Background, Preview, Environment, Reflection, Name, Author, Comment, Location,
                        Latitude, Longitude, BackgroundMap, EnvironmentMap, ReflectionMap, Count };

const char* const kSummaryKeys[] = {"ICOfile", "BGfile", "PREVIEWfile", "EVfile", "REFfile", "Name", "Author",
                                    "Comment", "Location", "GEOlat", "GEOlong", "BGmap", "EVmap", "REFmap"};
static_assert(sizeof kSummaryKeys / sizeof kSummaryKeys[0] == size_t(SummaryKey::Count), "one name per key");

void SetFileField(const wxString& folder, const wxString& line, wxString& path, int& flag)
{
    path = SetFileImagePath(folder, ParseTextValue(line));
    flag = path.empty() ? 0 : 1;
}

int MapCode(const wxString& line) { return TruncateToInt(ParseNumberValue(line) - 1.0); }

void Apply(SummaryKey key, const wxString& line, SetSummary& s)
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
    case SummaryKey::Latitude: s.latitude = ParseNumberValue(line); break;
    case SummaryKey::Longitude: s.longitude = ParseNumberValue(line); break;
    case SummaryKey::BackgroundMap: s.backgroundMap = MapCode(line); break;
    case SummaryKey::EnvironmentMap: s.environmentMap = MapCode(line); break;
    case SummaryKey::ReflectionMap: s.reflectionMap = MapCode(line); break;
    case SummaryKey::Count: break;
    }
}

bool EndsWithNoCase(const wxString& name, const char* extension)
{
    const wxString ext(extension);
    return name.length() > ext.length() && name.Right(ext.length()).Lower() == ext;
}

// The names of a folder's entries of one kind (wxDIR_DIRS or wxDIR_FILES),
// hidden ones left out, sorted so that nothing depends on directory order.
std::vector<wxString> SortedEntries(const wxString& folder, int kind)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    if (!dir.IsOpened()) return names;
    wxString name;
    // "" matches every name; "*.*" would need a dot in it.
    for (bool more = dir.GetFirst(&name, wxEmptyString, kind); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The first of `names` in `folder` with the extension that is a file to read:
// a FIFO of that name would block its reading.
const wxString* FirstWithExtension(const wxString& folder, const std::vector<wxString>& names, const char* extension)
{
    for (const wxString& name : names)
        if (EndsWithNoCase(name, extension) && IsRegularFile(NarrowPath(JoinPath(folder, name)))) return &name;
    return nullptr;
}

void KeepIfExists(const wxString& path, int& flag)
{
    if (flag && !wxFileName::FileExists(path)) flag = 0;
}

} // namespace

SetSummary ReadSetSummary(const std::vector<wxString>& lines, const wxString& setFolder, const wxString& setFile)
{
    SetSummary s;
    s.setFolder = setFolder;
    s.setFile = setFile;
    bool seen[size_t(SummaryKey::Count)] = {};
    for (const wxString& line : lines) {
        const wxString key = SetFileLineKey(line);
        if (key.empty()) continue;
        for (size_t k = 0; k < size_t(SummaryKey::Count); ++k) {
            if (seen[k] || key != kSummaryKeys[k]) continue;
            seen[k] = true;
            Apply(SummaryKey(k), line, s);
        }
    }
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
        std::vector<wxString> lines;
        ReadTextFileLines(entry.setFile, lines); // an unreadable file has no lines
        summaries.push_back(ReadSetSummary(lines, entry.setFolder, entry.setFile));
        KeepExistingFiles(summaries.back());
    }
    return summaries;
}
