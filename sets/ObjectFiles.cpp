// Names of the material libraries and textures an object carries with it.
#include "sets/ObjectFiles.h"

#include "imaging/AtomicFile.h"
#include "imaging/RegularFiles.h"
#include "sets/Paths.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The blank and tab test is what the word splitting below rests on. A carriage return is no blank
// here, so it has to be gone from a line before these helpers see it.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view Trimmed(std::wstring_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    // The result is a view into the caller's text, so it lives no longer than that text; a text of
    // blanks alone gives an empty view.
    return s;
}

// The next blank-separated word of `rest`, which moves past it.
std::wstring_view NextWord(std::wstring_view& rest)
{
    // Leading blanks go first, so an empty word means that nothing but blanks was left. Callers
    // use that as the end of the line.
    rest = Trimmed(rest);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::wstring_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// The length test comes first because std::equal reads as many characters of `b` as `a` has.
bool SameWord(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Decides whether a word after "-o", "-s" or "-t" is still an argument. The whole word must be
// used up: "1.5" is a number, "1.png" is not, because wcstod stops before the "p".
bool IsNumber(std::wstring_view word)
{
    if (word.empty()) return false;
    // wcstod needs a terminating NUL, which a view into the middle of a line does not have, hence
    // the copy.
    const std::wstring text(word);
    wchar_t* end = nullptr;
    std::wcstod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Linear search that keeps the order of first appearance; the comparison respects case, so
// "Wood.png" and "wood.png" are two names.
void AddOnce(const wxString& name, std::vector<wxString>& names)
{
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// Sorts a name into one of two lists: plain names into `names`, the rest into `withPath` when the
// caller gave one. A backslash is tested separately because IsSinglePathComponent lets it pass
// when it is not the program's separator.
void AddPlainName(std::wstring_view name, std::vector<wxString>& names, std::vector<wxString>* withPath)
{
    const wxString n(name.data(), name.size());
    if (IsSinglePathComponent(n) && !n.Contains("\\"))
        AddOnce(n, names);
    else if (withPath && !n.empty())
        AddOnce(n, *withPath);
}

// Skips the options before a texture's name: each takes a fixed number of
// words, "-o", "-s" and "-t" one to three numbers.
std::wstring_view TextureName(std::wstring_view rest)
{
    // A positive count is a fixed number of arguments; a negative one means up to that many, taken
    // as long as they are numbers. An option that is not in the table has none, so just its own
    // word is skipped.
    static const struct
    {
        const wchar_t* option;
        int words;
    } kOptions[] = {{L"-blendu", 1}, {L"-blendv", 1}, {L"-bm", 1},   {L"-boost", 1}, {L"-cc", 1},
                    {L"-clamp", 1},  {L"-imfchan", 1}, {L"-mm", 2},  {L"-texres", 1}, {L"-type", 1},
                    {L"-o", -3},     {L"-s", -3},     {L"-t", -3}};
    // Each round removes at least the option's word, so the loop ends. "-s 2 2 wood.png" takes 2
    // and 2, stops at "wood.png" and returns it. What is returned is the whole remaining text, so
    // a texture name may contain blanks.
    for (;;) {
        rest = Trimmed(rest);
        if (rest.empty() || rest.front() != L'-') return rest;
        std::wstring_view after = rest;
        const std::wstring_view option = NextWord(after);
        int words = 0;
        for (const auto& o : kOptions)
            if (option == o.option) words = o.words;
        if (words < 0) {
            // Up to three numbers.
            for (int k = 0; k < -words; ++k) {
                // The word is read from a copy, so one that is not a number stays in `after` as
                // the start of the name.
                std::wstring_view peek = after;
                if (!IsNumber(NextWord(peek))) break;
                after = peek;
            }
        } else {
            for (int k = 0; k < words; ++k) NextWord(after);
        }
        rest = after;
    }
}

} // namespace

// One "mtllib" line may name several libraries, so each blank-separated word after the keyword is
// a name of its own. The keyword must be in lower case, as in ReadObjMaterialLines, which picks
// the lines beforehand.
std::vector<wxString> ObjMaterialLibraries(const TextLines& obj, std::vector<wxString>* withPath)
{
    std::vector<wxString> names;
    for (std::wstring_view line : obj) {
        std::wstring_view rest = line;
        if (NextWord(rest) != L"mtllib") continue;
        for (std::wstring_view name = NextWord(rest); !name.empty(); name = NextWord(rest))
            AddPlainName(name, names, withPath);
    }
    return names;
}

std::vector<wxString> MtlTextureFiles(const TextLines& mtl, std::vector<wxString>* withPath)
{
    std::vector<wxString> names;
    for (std::wstring_view line : mtl) {
        std::wstring_view rest = line;
        const std::wstring_view keyword = NextWord(rest);
        // More than four characters are asked for so that a bare "map_" is not taken for a texture
        // line.
        const bool texture = (keyword.size() > 4 && SameWord(keyword.substr(0, 4), L"map_")) ||
                             SameWord(keyword, L"bump") || SameWord(keyword, L"disp") ||
                             SameWord(keyword, L"decal") || SameWord(keyword, L"refl");
        if (!texture) continue;
        const std::wstring_view name = TextureName(rest);
        if (!name.empty()) AddPlainName(name, names, withPath);
    }
    return names;
}

// Scans the raw bytes and decodes just the lines it kept, so vertices and faces never become wide
// text. A read error gives false even when some lines had been found.
bool ReadObjMaterialLines(const wxString& path, TextLines& lines)
{
    lines.Clear();
    FilePtr fp = OpenRegularFile(NarrowPath(path));
    if (!fp) return false;
    // The bytes of every line whose first word is "mtllib", decoded together.
    std::string kept, line;
    // Read in pieces of 1 MiB; `line` lives outside the loop, so a line that crosses from one
    // piece to the next is put together correctly.
    std::vector<char> buffer(1 << 20);
    auto keep = [&] {
        const size_t start = line.find_first_not_of(" \t");
        // The keyword must end at a blank or at the line's end, so "mtllibrary" does not count.
        if (start != std::string::npos && line.compare(start, 6, "mtllib") == 0 &&
            (line.size() == start + 6 || line[start + 6] == ' ' || line[start + 6] == '\t'))
            kept += line + '\n';
        line.clear();
    };
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), fp.get());
        if (got < buffer.size() && std::ferror(fp.get())) return false;
        for (size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            // Either character ends a line. With "\r\n" the second one ends an empty line, which
            // `keep` drops.
            if (c == '\n' || c == '\r') keep();
            else if (line.size() < 4096) line += c;
        }
        if (got < buffer.size()) break;
    }
    // The last line may have no line break after it, so it is still waiting in `line` here.
    keep();
    return DecodeText(kept.data(), kept.size(), lines);
}

// Looks at files but writes none. The object is taken first, then its libraries, then the textures
// those name, and `sources` and `names` grow together in that order. BringObjectFiles relies on
// the two having the same length.
ObjectBringPlan PlanObjectBring(const wxString& objectPath, const wxString& setFolder, const wxString& setFileName,
                                const std::vector<SetOwnFile>& ownFiles)
{
    ObjectBringPlan plan;
    const wxFileName object(objectPath);
    const wxString from = object.GetPath();
    auto isSetFileName = [&](const wxString& name) { return name == setFileName || HasSetFileExtension(name); };
    // A name beside the object that is a regular file joins the plan once.
    enum class Taken { Yes, Again, Missing, SetFile };
    // The order of the tests matters: a file that is already the one in the set folder is accepted
    // before its name is judged, and it counts as Yes without being listed, so a library in place
    // still has its textures looked up.
    auto take = [&](const wxString& name) {
        const wxString source = JoinPath(from, name);
        if (std::find(plan.names.begin(), plan.names.end(), name) != plan.names.end()) return Taken::Again;
        if (!wxFileName::FileExists(source)) {
            AddOnce(name, plan.missing);
            return Taken::Missing;
        }
        const wxString target = JoinPath(setFolder, name);
        if (IsSameFile(source, target)) return Taken::Yes; // already in the set's folder: nothing to write
        if (isSetFileName(name)) {
            AddOnce(name, plan.setFileNames);
            return Taken::SetFile;
        }
        for (const SetOwnFile& own : ownFiles)
            if (own.name == name) {
                plan.ownFiles.push_back(own);
                break;
            }
        plan.sources.push_back(source);
        plan.names.push_back(name);
        // Links are not followed, so a link whose target is gone still counts as something the
        // copy would replace.
        if (wxFileName::Exists(target, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) plan.replaced.push_back(name);
        return Taken::Yes;
    };

    const wxString objectName = object.GetFullName();
    // An object that already lies in the set folder may keep such a name, since nothing would be
    // written over it. Otherwise the plan goes back empty apart from the flag.
    if (!IsSameFile(objectPath, JoinPath(setFolder, objectName)) && isSetFileName(objectName)) {
        plan.objectIsSetFile = true;
        return plan;
    }
    take(objectName);
    TextLines objLines;
    if (!ReadObjMaterialLines(objectPath, objLines)) return plan;
    std::vector<wxString> textures;
    // Kept apart from plan.withPath because a library with a path also goes into librariesLeft,
    // while a texture with a path does not.
    std::vector<wxString> librariesWithPath;
    for (const wxString& library : ObjMaterialLibraries(objLines, &librariesWithPath)) {
        const Taken taken = take(library);
        if (taken == Taken::Missing || taken == Taken::SetFile) AddOnce(library, plan.librariesLeft);
        TextLines mtlLines;
        // Libraries are read from the object's folder, as nothing has been copied yet. Again means
        // the name is already in the plan, so it is not opened as a library.
        if (taken != Taken::Yes || !ReadTextFile(JoinPath(from, library), mtlLines)) continue;
        for (const wxString& texture : MtlTextureFiles(mtlLines, &plan.withPath)) AddOnce(texture, textures);
    }
    for (const wxString& library : librariesWithPath) {
        AddOnce(library, plan.withPath);
        AddOnce(library, plan.librariesLeft);
    }
    for (const wxString& texture : textures) take(texture);
    return plan;
}

// Copies whatever the plan lists without looking at its objectIsSetFile, librariesLeft or
// ownFiles, so the caller has to act on those first.
wxString BringObjectFiles(const ObjectBringPlan& plan, const wxString& setFolder)
{
    std::vector<std::string> sources, targets;
    for (size_t i = 0; i < plan.sources.size(); ++i) {
        sources.push_back(NarrowPath(plan.sources[i]));
        targets.push_back(NarrowPath(JoinPath(setFolder, plan.names[i])));
        // A path that cannot be encoded ends the call before anything is copied, and its name is
        // reported as the one that failed.
        if (sources.back().empty() || targets.back().empty()) return plan.names[i];
    }
    const int failed = CopyFilesTogether(sources, targets);
    return failed < 0 ? wxString() : plan.names[size_t(failed)];
}
