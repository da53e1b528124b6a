// Fuzzes the collection scan's reader of a set file: every path it makes
// names one entry of the set folder, flags follow the paths, numbers are
// finite, and only the first line of a key counts.
#include "browser/SetSummary.h"
#include "fuzz/FuzzSupport.h"
#include "sets/TextFiles.h"

#include <cmath>
#include <vector>

namespace {

const wxString kFolder = "/sets/a set";

void CheckPath(const wxString& path, int flag, const wxString& text)
{
    fuzz::Require(flag == (path.empty() ? 0 : 1), "a has-flag says the key gave a path", text);
    if (!path.empty()) fuzz::RequireEntryOf(kFolder, path, path);
}

bool Same(const SetSummary& a, const SetSummary& b)
{
    return a.iconFile == b.iconFile && a.previewFile == b.previewFile && a.backgroundFile == b.backgroundFile &&
           a.environmentFile == b.environmentFile && a.reflectionFile == b.reflectionFile &&
           a.setName == b.setName && a.setAuthor == b.setAuthor && a.setComment == b.setComment &&
           a.setLocation == b.setLocation && a.latitude == b.latitude && a.longitude == b.longitude &&
           a.backgroundMap == b.backgroundMap && a.environmentMap == b.environmentMap &&
           a.reflectionMap == b.reflectionMap && a.hasIcon == b.hasIcon && a.hasPreview == b.hasPreview &&
           a.hasBackground == b.hasBackground && a.hasEnvironment == b.hasEnvironment &&
           a.hasReflection == b.hasReflection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<wxString> lines;
    if (!DecodeTextLines(reinterpret_cast<const char*>(data), size, lines)) return 0;
    const wxString file = kFolder + "/s.ibl";
    const SetSummary s = ReadSetSummary(TextLines(lines), kFolder, file);
    wxString text;
    for (const wxString& line : lines) text << line << "\n";

    fuzz::Require(s.setFolder == kFolder && s.setFile == file, "the summary names its set", text);
    CheckPath(s.iconFile, s.hasIcon, text);
    CheckPath(s.previewFile, s.hasPreview, text);
    CheckPath(s.backgroundFile, s.hasBackground, text);
    CheckPath(s.environmentFile, s.hasEnvironment, text);
    CheckPath(s.reflectionFile, s.hasReflection, text);
    fuzz::Require(std::isfinite(s.latitude) && std::isfinite(s.longitude), "the place is finite", text);

    // The first line of a key gives its value: the lines again after them change nothing.
    std::vector<wxString> twice = lines;
    twice.insert(twice.end(), lines.begin(), lines.end());
    fuzz::Require(Same(s, ReadSetSummary(TextLines(twice), kFolder, file)), "later lines of a key are ignored", text);
    return 0;
}
