// The configuration file: reading its lines into the configuration values,
// writing them back, and where the file lives.
#include "config/ConfigFile.h"

#include "sets/Paths.h"
#include "sets/TextFiles.h"

#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/textfile.h>
#include <wx/utils.h>

#include <cerrno>
#include <cwchar>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns the text of the configuration file into the g_ globals and back, and picks the folder it
// lives in. On reading, each line is split at its first "=", its key is looked up in a table built
// once, and the entry's kind decides how the value is stored. Apart from the folder list, which is
// emptied first, a value whose key is absent stays as it was. Writing builds the whole text from
// the globals and leaves out some sizes at their defaults, so those must already be in the globals
// when such a file is read.
const char kConfigFileName[] = "lT.ini";

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// ---- Key table -------------------------------------------------------------

enum class KeyKind { Folder, Plugin, Switch, ZeroOrOne, Integer, Real, SunMax, Colour };

// The kind tells which pointer is set: integer for Integer, real for Real and SunMax, colour for
// Colour. The other kinds have none, and ApplyConfigurationText stores them by name, so a new kind
// needs a case there.
struct KeyEntry
{
    wxString key;
    KeyKind kind;
    int* integer = nullptr;
    double* real = nullptr;
    wxColour ColourScheme::*colour = nullptr;
};

// The keys in reading order. Each line names at most one key now, so the order
// only matters as the file's documented order.
const std::vector<KeyEntry>& KeyTable()
{
    // Built on the first call and kept for the program's life. The entries point into the globals,
    // and FindKey keeps views of the key strings, so the table must not change afterwards.
    static const std::vector<KeyEntry> table = [] {
        std::vector<KeyEntry> t;
        auto integer = [&t](const wxString& key, int* target) {
            t.push_back({key, KeyKind::Integer, target, nullptr, nullptr});
        };
        auto real = [&t](const wxString& key, double* target) {
            t.push_back({key, KeyKind::Real, nullptr, target, nullptr});
        };
        t.push_back({"QavelDir", KeyKind::Folder});
        t.push_back({"plugDir", KeyKind::Plugin});
        t.push_back({"Bstart", KeyKind::Switch});
        t.push_back({"LasSun", KeyKind::ZeroOrOne});
        real("Igamma", &g_globalGamma);

        MapSettings& icon = g_mapSettings[MAP_ICON];
        integer("ICFormat", &icon.Format);
        integer("ICSizX", &icon.SizX);
        integer("ICSizY", &icon.SizY);
        integer("ICToneTMO", &icon.ToneTMO);
        real("ICTone1Val", &icon.Tone1Val);
        t.push_back({"SunMax", KeyKind::SunMax, nullptr, &icon.SunMax, nullptr});
        real("ICTone2Val", &icon.Tone2Val);
        real("ICToneGVal", &icon.ToneGVal);
        integer("ICFilter", &icon.Filter);
        integer("ICProjFrom", &icon.ProjFrom);
        integer("ICProjTo", &icon.ProjTo);
        real("ICBlur", &icon.Blur);

        // Each record's keys are its prefix and the field name, so "BG" and "SizX" give "BGSizX".
        // ConfigurationText spells some prefixes as literals, which have to agree with
        // kMapSettingsPrefix for those lines to be read back.
        for (int r = MAP_BACKGROUND; r <= MAP_REFLECTION; ++r) {
            MapSettings& m = g_mapSettings[r];
            const wxString p = kMapSettingsPrefix[r];
            integer(p + "Format", &m.Format);
            integer(p + "SizX", &m.SizX);
            integer(p + "SizY", &m.SizY);
            integer(p + "ToneTMO", &m.ToneTMO);
            real(p + "Tone1Val", &m.Tone1Val);
            real(p + "Tone2Val", &m.Tone2Val);
            real(p + "ToneGVal", &m.ToneGVal);
            integer(p + "Filter", &m.Filter);
            integer(p + "ProjFrom", &m.ProjFrom);
            integer(p + "ProjTo", &m.ProjTo);
            real(p + "Blur", &m.Blur);
        }
        for (const ColourSlot& slot : kColourSlots)
            t.push_back({slot.key, KeyKind::Colour, nullptr, nullptr, slot.member});
        return t;
    }();
    return table;
}

// ---- Writer helpers ------------------------------------------------------

void AddText(TextLines& lines, const char* key, const wxString& value)
{
    TextLine(lines).Key("", key).Text(value).End();
}

void AddInt(TextLines& lines, const char* prefix, const char* name, int value)
{
    TextLine(lines).Key(prefix, name).Int(value).End();
}

void AddReal(TextLines& lines, const char* prefix, const char* name, double value)
{
    TextLine(lines).Key(prefix, name).Fixed(value, 6).End();
}

// Width and height lines of a record: the height falls back to the width when
// it is below 1.
void AddSizePair(TextLines& lines, const char* prefix, const MapSettings& m)
{
    AddInt(lines, prefix, "SizX", m.SizX);
    AddInt(lines, prefix, "SizY", m.SizY < 1 ? m.SizX : m.SizY);
}

// The layouts a record's image is reprojected from and to, which the
// configuration dialog sets for the background, environment and reflection.
void AddLayouts(TextLines& lines, const char* prefix, const MapSettings& m)
{
    AddInt(lines, prefix, "ProjFrom", m.ProjFrom);
    AddInt(lines, prefix, "ProjTo", m.ProjTo);
}

int ColourByte(const wxColour& c, unsigned char (wxColour::*channel)() const)
{
    // A colour that was never set has no channels to read and is written as 0,0,0.
    return c.IsOk() ? (c.*channel)() : 0;
}

// ---- Reader helpers ------------------------------------------------------

// Where the key and the value of "key = value" lie in the line: the key
// before the first "=" less the blanks around it, the value after it less its
// leading blanks.
struct ConfigLineParts
{
    size_t keyBegin = 0, keyEnd = 0, valueBegin = 0;
};

bool FindConfigLineParts(std::wstring_view line, ConfigLineParts& parts)
{
    // Two blanks and then "BGSizX = 1024" give begin 2, end 8 and start 11, with the "=" at 9.
    // Only the first "=" splits the line, so a folder path may contain others.
    const size_t eq = line.find(L'=');
    if (eq == std::wstring_view::npos) return false;
    size_t begin = 0;
    size_t end = eq;
    while (begin < end && IsBlank(line[begin])) ++begin;
    while (end > begin && IsBlank(line[end - 1])) --end;
    size_t start = eq + 1;
    while (start < line.size() && IsBlank(line[start])) ++start;
    parts = {begin, end, start};
    return true;
}

// The table entry of the line's key, or nullptr.
const KeyEntry* FindKey(std::wstring_view line, const ConfigLineParts& parts)
{
    // The lookup is exact, so case matters. If a key were in the table twice, emplace would keep
    // the first.
    static const auto entries = [] {
        std::unordered_map<std::wstring_view, const KeyEntry*> byKey;
        for (const KeyEntry& entry : KeyTable()) byKey.emplace(WideView(entry.key), &entry);
        return byKey;
    }();
    const auto found = entries.find(line.substr(parts.keyBegin, parts.keyEnd - parts.keyBegin));
    return found == entries.end() ? nullptr : found->second;
}

wxColour ColourValue(std::wstring_view line, const wxColour& previous)
{
    const size_t eq = line.find(L'=');
    size_t at[3];
    ColourPartStarts(line, eq == std::wstring_view::npos ? 0 : eq + 1, at);
    unsigned char bytes[3];
    for (int i = 0; i < 3; ++i) {
        double number = 0.0;
        // One unreadable part rejects the whole colour, so new and old channels are never mixed.
        if (!ReadDecimalAt(line, at[i], number)) return previous;
        // Only the low byte is kept: 256 gives 0, 300 gives 44 and -1 gives 255.
        bytes[i] = static_cast<unsigned char>(static_cast<unsigned>(TruncateToInt(number)) & 0xFFu);
    }
    // The colour it already is stays shared rather than made anew.
    if (previous.IsOk() && previous.Red() == bytes[0] && previous.Green() == bytes[1] &&
        previous.Blue() == bytes[2] && previous.Alpha() == wxALPHA_OPAQUE)
        return previous;
    return wxColour(bytes[0], bytes[1], bytes[2], wxALPHA_OPAQUE);
}

} // namespace

// ---- Lines ---------------------------------------------------------------

bool SplitConfigLine(const wxString& line, wxString& key, wxString& value)
{
    // Cleared first so that a line without "=" leaves both empty; neither may be the same string
    // as line.
    key.clear();
    value.clear();
    ConfigLineParts parts;
    if (!FindConfigLineParts(WideView(line), parts)) return false;
    key = line.substr(parts.keyBegin, parts.keyEnd - parts.keyBegin);
    value = line.substr(parts.valueBegin);
    return true;
}

wxColour ParseColourValue(const wxString& line, const wxColour& previous)
{
    return ColourValue(WideView(line), previous);
}

ConfigReadResult ApplyConfigurationLines(const std::vector<wxString>& lines)
{
    return ApplyConfigurationText(TextLines(lines));
}

ConfigReadResult ApplyConfigurationText(const TextLines& lines)
{
    ConfigReadResult result;
    // The lines replace the folder list rather than add to it, so reading a file twice does not
    // double it.
    g_collectionFolders.clear();
    for (const std::wstring_view line : lines) {
        ConfigLineParts parts;
        if (!FindConfigLineParts(line, parts)) continue;
        const KeyEntry* entry = FindKey(line, parts);
        // Unknown keys are ignored. They are also gone at the next save, as ConfigurationText
        // writes only what the globals hold.
        if (!entry) continue;
        double number = 0.0;
        const bool isNumber = ReadDecimalAt(line, parts.valueBegin, number);
        switch (entry->kind) {
        case KeyKind::Folder:
            g_collectionFolders.push_back(FromWideView(line.substr(parts.valueBegin)));
            // The first folder line picks the current folder. With no folder line the previous one
            // stays current.
            if (g_collectionFolders.size() == 1) g_currentCollectionFolder = g_collectionFolders.front();
            break;
        case KeyKind::Plugin:
            g_pluginFolder = FromWideView(line.substr(parts.valueBegin));
            break;
        case KeyKind::Switch:
            // For a key given twice the last readable value wins, as for every kind but Folder,
            // which collects them.
            if (isNumber) g_browserAtStart = TruncateToInt(number) != 0;
            break;
        case KeyKind::ZeroOrOne:
            if (isNumber) {
                const int n = TruncateToInt(number);
                // Held to 0 or 1: 5 becomes 1 and -3 becomes 0.
                g_firstLightIsSun = n > 1 ? 1 : (n < 0 ? 0 : n);
            }
            break;
        case KeyKind::Integer:
            if (isNumber) *entry->integer = TruncateToInt(number);
            break;
        case KeyKind::Real:
            if (isNumber) *entry->real = number;
            break;
        case KeyKind::SunMax:
            if (isNumber) {
                *entry->real = number;
                // The flag tells the caller that a readable SunMax line was there; the value goes
                // along narrowed to float, while the record keeps the double.
                result.sunMaxRead = true;
                result.sunMax = static_cast<float>(number);
            }
            break;
        case KeyKind::Colour: {
            wxColour& target = g_colourScheme.*entry->colour;
            target = ColourValue(line, target);
            break;
        }
        }
    }
    return result;
}

std::vector<wxString> ConfigurationLines() { return ConfigurationText().Strings(); }

TextLines ConfigurationText()
{
    TextLines lines;
    ConfigurationText(lines);
    return lines;
}

void ConfigurationText(TextLines& lines)
{
    lines.Clear();
    lines.Reserve(g_collectionFolders.size() + 64, (g_collectionFolders.size() + 64) * 24);
    for (const wxString& folder : g_collectionFolders) AddText(lines, "QavelDir", folder);
    AddText(lines, "plugDir", g_pluginFolder);

    const MapSettings& icon = g_mapSettings[MAP_ICON];
    const MapSettings& bg = g_mapSettings[MAP_BACKGROUND];
    const MapSettings& env = g_mapSettings[MAP_ENVIRONMENT];
    const MapSettings& refl = g_mapSettings[MAP_REFLECTION];

    AddReal(lines, "", "SunMax", icon.SunMax);
    AddInt(lines, "", "LasSun", g_firstLightIsSun);
    AddInt(lines, "", "Bstart", g_browserAtStart ? 1 : 0);
    AddReal(lines, "", "Igamma", g_globalGamma);
    for (int r = MAP_ICON; r <= MAP_REFLECTION; ++r) AddInt(lines, kMapSettingsPrefix[r], "Format", g_mapSettings[r].Format);

    // Icon: only the default 128 x 128 is left out; any other size, one side
    // 128 included, is stored so that it reads back as it was.
    if (icon.SizX < 1) {
        AddInt(lines, "IC", "SizX", icon.SizX);
    } else if (!(icon.SizX == 128 && (icon.SizY == 128 || icon.SizY < 1))) {
        // 128 x 128 and 128 x 0 are left out, 128 x 64 is written as it is, and 256 x 0 is written
        // as 256 x 256.
        AddSizePair(lines, "IC", icon);
    }

    // 0, the code of "full", writes no line. 1024 x 512 writes both sides and -2 just BGSizX,
    // since a code has no height.
    if (bg.SizX > 0)
        AddSizePair(lines, "BG", bg);
    else if (bg.SizX < 0)
        AddInt(lines, "BG", "SizX", bg.SizX);

    AddInt(lines, "BG", "ToneTMO", bg.ToneTMO);
    AddReal(lines, "BG", "Tone1Val", bg.Tone1Val);
    AddReal(lines, "BG", "Tone2Val", bg.Tone2Val);
    AddReal(lines, "BG", "ToneGVal", bg.ToneGVal);
    AddLayouts(lines, "BG", bg);

    // -9, the code of "360x180", is this record's unwritten size, so 0 must be written here
    // although the background leaves it out.
    if (env.SizX >= 1)
        AddSizePair(lines, "EV", env);
    else if (env.SizX != -9)
        AddInt(lines, "EV", "SizX", env.SizX);
    AddLayouts(lines, "EV", env);
    AddReal(lines, "EV", "Blur", env.Blur);

    // Here the unwritten size is -1, the code of "1/2".
    if (refl.SizX > 0)
        AddSizePair(lines, "RF", refl);
    else if (refl.SizX != -1)
        AddInt(lines, "RF", "SizX", refl.SizX);
    AddLayouts(lines, "RF", refl);

    for (const ColourSlot& slot : kColourSlots) {
        const wxColour& c = g_colourScheme.*slot.member;
        TextLine(lines).Key("", slot.key)
            .Int(ColourByte(c, &wxColour::Red))
            .Char(',')
            .Int(ColourByte(c, &wxColour::Green))
            .Char(',')
            .Int(ColourByte(c, &wxColour::Blue))
            .End();
    }
    lines.Add({});
}

void TakeConfirmedConfiguration(const wxString& pluginFolder)
{
    // Calling front() on an empty list is undefined, so with no folders the current one stays.
    if (!g_collectionFolders.empty()) g_currentCollectionFolder = g_collectionFolders.front();
    g_pluginFolder = pluginFolder;
}

// ---- Location ------------------------------------------------------------

wxString ProgramFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

bool IsFolderWritable(const wxString& folder)
{
    if (folder.empty() || !wxFileName::DirExists(folder)) return false;
    // Creating a file in a folder takes both write and search permission. access returns 0 when
    // the real user has them.
    return ::access(folder.fn_str(), W_OK | X_OK) == 0;
}

wxString UserConfigurationFolder(const wxString& xdgConfigHome, const wxString& home)
{
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    if (!xdgConfigHome.empty() && xdgConfigHome[0] == '/') return JoinPath(xdgConfigHome, "lanterra");
    return JoinPath(JoinPath(home, ".config"), "lanterra");
}

wxString ChooseConfigurationFolder(const wxString& programFolder, const wxString& xdgConfigHome,
                                   const wxString& home,
                                   const std::function<bool(const wxString&)>& writable)
{
    // The program folder comes first, so an installation the user can write to keeps its own file.
    // The test is passed in, so the choice itself does not touch the disk.
    if (writable(programFolder)) return programFolder;
    return UserConfigurationFolder(xdgConfigHome, home);
}

wxString ConfigurationFilePath(const wxString& programFolder)
{
    wxString xdg;
    // xdg stays empty when the variable is not set, which leads UserConfigurationFolder to the
    // home folder.
    wxGetEnv("XDG_CONFIG_HOME", &xdg);
    const wxString folder = ChooseConfigurationFolder(programFolder, xdg, wxGetHomeDir(), IsFolderWritable);
    return JoinPath(folder, kConfigFileName);
}

// ---- Files ---------------------------------------------------------------

bool ReadConfigurationFile(const wxString& path, ConfigReadResult& result)
{
    // Reset before the test, so a missing file hands back no earlier result. That case also
    // returns before ApplyConfigurationText, so the globals and the folder list stay as they were.
    result = ConfigReadResult();
    if (!wxFileName::FileExists(path)) return false;
    TextLines lines;
    ReadTextFile(path, lines); // an unreadable file reads as empty
    result = ApplyConfigurationText(lines);
    return true;
}

bool WriteConfigurationFile(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    // wxPATH_MKDIR_FULL also makes missing parents, and 0700 keeps new folders to their owner. A
    // path without a folder part skips this.
    if (!folder.empty() && !wxFileName::DirExists(folder) &&
        !wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
        return false;
    return WriteTextFile(path, ConfigurationText());
}
