// Reading and writing the set description file as plain lines.
#include "sets/SetFileFormat.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <unordered_map>

namespace {

// ---------------------------------------------------------------- the format

using Section = SetFileSection;
using Key = SetFileKey;

// Ties a spelling to a key and, for the map keys, to the map it belongs to. "BGu", "EVu" and
// "REFu" share Key::MapU and differ in `map` alone, so one case in ApplyKey serves all three.
struct KeyEntry
{
    const char* name;
    Key key;
    int map;  // map index for the map keys, -1 otherwise
};

// The one spelling of every key, for the parser and the writer.
const KeyEntry kKeys[] = {
    {"PREVIEWfile", Key::PreviewFile, -1}, {"ICOfile", Key::IconFile, -1}, {"Name", Key::Name, -1},
    {"Author", Key::Author, -1}, {"Location", Key::Location, -1}, {"Comment", Key::Comment, -1},
    {"Link", Key::Link, -1}, {"Date", Key::Date, -1}, {"Time", Key::Time, -1},
    {"GEOlat", Key::GeoLat, -1}, {"GEOlong", Key::GeoLong, -1}, {"Height", Key::Height, -1},
    {"North", Key::North, -1},
    {"BGfile", Key::MapFile, 0}, {"BGobject", Key::MapObject, 0}, {"BGmap", Key::MapCode, 0},
    {"BGu", Key::MapU, 0}, {"BGv", Key::MapV, 0}, {"BGheight", Key::MapHeight, 0},
    {"BGground", Key::MapGround, 0},
    {"EVfile", Key::MapFile, 1}, {"EVobject", Key::MapObject, 1}, {"EVmap", Key::MapCode, 1},
    {"EVu", Key::MapU, 1}, {"EVv", Key::MapV, 1}, {"EVheight", Key::MapHeight, 1},
    {"EVmulti", Key::MapMulti, 1}, {"EVgamma", Key::MapGamma, 1}, {"EVground", Key::MapGround, 1},
    {"REFfile", Key::MapFile, 2}, {"REFobject", Key::MapObject, 2}, {"REFmap", Key::MapCode, 2},
    {"REFu", Key::MapU, 2}, {"REFv", Key::MapV, 2}, {"REFheight", Key::MapHeight, 2},
    {"REFmulti", Key::MapMulti, 2}, {"REFgamma", Key::MapGamma, 2}, {"REFground", Key::MapGround, 2},
    {"SUNname", Key::SunName, -1}, {"SUNcolor", Key::SunColour, -1}, {"SUNmulti", Key::SunMulti, -1},
    {"SUNu", Key::SunU, -1}, {"SUNv", Key::SunV, -1},
    {"LIGHTname", Key::LightName, -1}, {"LIGHTcolor", Key::LightColour, -1},
    {"LIGHTmulti", Key::LightMulti, -1}, {"LIGHTu", Key::LightU, -1}, {"LIGHTv", Key::LightV, -1},
    {"PLATEfile", Key::PlateFile, -1}, {"PLATEthumb", Key::PlateThumb, -1},
    {"PLATEpreview", Key::PlatePreview, -1}, {"PLATEu", Key::PlateU, -1}, {"PLATEv", Key::PlateV, -1},
    {"PLATEroll", Key::PlateRoll, -1}, {"PLATEhfov", Key::PlateHFov, -1},
    {"PLATErealhfov", Key::PlateRealHFov, -1}, {"PLATEmulti", Key::PlateMulti, -1},
    {"PLATEgamma", Key::PlateGamma, -1}, {"PLATEwidth", Key::PlateWidth, -1},
    {"PLATEdistance", Key::PlateDistance, -1}, {"PLATEheight", Key::PlateHeight, -1},
};

// Sizes the table in KeyName, which is indexed by key value, so PlateHeight has to stay the last
// enumerator.
constexpr size_t kKeyCount = size_t(Key::PlateHeight) + 1;

// The name of a key of a map (or of a key of no map with `map` -1).
const char* KeyName(Key key, int map)
{
    // One row for each key and four columns: column 0 for keys of no map, 1 to 3 for the maps.
    // "EVu" has map 1 and so stands in row MapU, column 2. The table is built once, at the first
    // call.
    static const auto names = [] {
        std::array<std::array<const char*, 4>, kKeyCount> n{};
        for (const KeyEntry& entry : kKeys) n[size_t(entry.key)][size_t(entry.map + 1)] = entry.name;
        return n;
    }();
    const auto& spellings = names[size_t(key)];
    const char* name = spellings[0];
    // A gap in the table falls back to column 0. The background has no multiply or gamma key, so
    // asking for one finds nothing in either column and trips the assertion below.
    if (map >= 0 && map < 3 && spellings[size_t(map + 1)]) name = spellings[size_t(map + 1)];
    assert(name && "a map key is written for a map, another key for none");
    return name ? name : "";
}

// The section markers: "[<name>]"; the light and plate markers carry a
// number and are known by "[<name>" alone.
struct MarkerEntry
{
    const char* name;
    Section section;
    // Decides how strictly MarkerAt matches: a numbered marker is known by its beginning, the
    // others need the closing bracket right after the name.
    bool numbered;
};

// Reader and writer share these names. "Enviroment" is the spelling the format uses; with another
// one, existing files would lose their environment section on reading.
const MarkerEntry kMarkers[] = {
    {"Header", Section::Header, false},         {"Background", Section::Background, false},
    {"Enviroment", Section::Environment, false}, {"Reflection", Section::Reflection, false},
    {"Sun", Section::Sun, false},               {"Light", Section::Light, true},
    {"Plate", Section::Plate, true},
};

// Section::None has no entry and gives an empty name.
const char* MarkerName(Section section)
{
    for (const MarkerEntry& marker : kMarkers)
        if (marker.section == section) return marker.name;
    return "";
}

// ---------------------------------------------------------------- reading

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Index of the first character that is no blank.
size_t FirstNonBlank(std::wstring_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    // Equals the line's length when the line is blank or empty, which the callers test for before
    // they look at a character.
    return i;
}

// The key of a line from `begin` (its first character that is no blank): the
// text before the first "=" less its trailing blanks, as a range of the line.
// False for a comment line or a line without "=".
bool KeyRange(const wchar_t* c, size_t n, size_t begin, size_t& end)
{
    // These are the same comment marks as in IsCommentAt. A single "-" does not make a comment; it
    // takes two.
    if (begin >= n || c[begin] == L';' || c[begin] == L'#' ||
        (c[begin] == L'-' && begin + 1 < n && c[begin + 1] == L'-'))
        return false;
    const wchar_t* at = std::wmemchr(c + begin, L'=', n - begin);
    if (!at) return false;
    const size_t eq = size_t(at - c);
    // "PLATEhfov  = 45" gives the range of "PLATEhfov", so the two blanks the writer puts into
    // some keys do not matter. For "= 5" the range is empty, and FindKey then finds no entry.
    end = eq;
    while (end > begin && IsBlank(c[end - 1])) --end;
    return true;
}

// Whether the characters from `at` start with `prefix`.
bool HasTextAt(const wchar_t* c, size_t n, size_t at, std::wstring_view prefix)
{
    // `at <= n` has to come first: the subtraction is unsigned and would wrap round to a huge
    // length otherwise.
    return at <= n && n - at >= prefix.size() && std::wmemcmp(c + at, prefix.data(), prefix.size()) == 0;
}

// Splits at the first ":", which must stand after the first character.
bool SplitAtColon(std::wstring_view text, std::wstring_view& first, std::wstring_view& rest)
{
    // On false neither output has been changed. The second part keeps any further colons, which
    // lets ReadTriple split twice.
    const size_t colon = text.find(L':');
    if (colon == std::wstring_view::npos || colon == 0) return false;
    first = text.substr(0, colon);
    rest = text.substr(colon + 1);
    return true;
}

// "2017:05:12" into 2017, 5, 12; a text without ":" changes nothing, one with
// a single ":" only the first part.
void ReadTriple(const wxString& value, int& a, int& b, int& c)
{
    std::wstring_view first, rest;
    if (!SplitAtColon(WideView(value), first, rest)) return;
    // Stored before the second split is tried, so "12:30" sets the hour to 12 and leaves minute
    // and second alone.
    a = LeadingInt(first);
    std::wstring_view second, third;
    if (!SplitAtColon(rest, second, third)) return;
    b = LeadingInt(second);
    c = LeadingInt(third);
}

// Text of a comment line from `begin`: without the marker, and for ";" and
// "#" without one blank after it.
wxString CommentText(std::wstring_view line, size_t begin)
{
    const size_t n = line.size();
    // The "--" mark is two characters long, the others one. "; Sky" gives "Sky", while "-- Sky"
    // keeps its blank and gives " Sky".
    size_t from = begin + (line[begin] == L'-' ? 2 : 1);
    if (line[begin] != L'-' && from < n && line[from] == L' ') ++from;
    return from < n ? FromWideView(line.substr(from)) : wxString();
}

// Stores a string that is not needed any more without copying it.
// Texts are kept as the writer keeps them, so the open set holds what Save
// writes.
void Take(SetFileData& data, wxString& target, wxString value)
{
    // A text the format cannot hold is changed here, at reading, and keptQuotes tells the caller
    // that this happened.
    if (HoldsUnkeepableSetText(value)) {
        value = KeepableSetText(value);
        data.keptQuotes = true;
    }
    target.swap(value);
}

// Stores one value in the record its key belongs to. `line` is the whole line including key and
// "="; the value parsers take it from there. Keys may stand in any order within a section, and a
// key that occurs twice leaves its last value.
void ApplyKey(Key key, int mapIndex, std::wstring_view line, SetFileData& data)
{
    SetHeader& h = data.header;
    // Fetched anew for each key, because adding a light or plate can move the vector's contents
    // and leave an older pointer dangling.
    LightRecord* light = data.lights.empty() ? nullptr : &data.lights.back();
    PlateRecord* plate = data.plates.empty() ? nullptr : &data.plates.back();
    // The map cases below use this pointer without a test. That holds because kKeys gives all the
    // map keys an index from 0 to 2.
    MapRecord* map = mapIndex >= 0 ? &data.maps[mapIndex] : nullptr;

    switch (key) {
    case Key::PreviewFile: Take(data, h.PREVIEWfile, ParseTextValue(line)); break;
    case Key::IconFile: Take(data, h.ICOfile, ParseTextValue(line)); break;
    case Key::Name: Take(data, h.Name, ParseTextValue(line)); break;
    case Key::Author: Take(data, h.Author, ParseTextValue(line)); break;
    case Key::Location: Take(data, h.Location, ParseTextValue(line)); break;
    case Key::Comment: Take(data, h.Comment, ParseTextValue(line)); break;
    case Key::Link: Take(data, h.Link, ParseTextValue(line)); break;
    // The date is stored as year, month, day, which is not the order in which SetHeader declares
    // the fields.
    case Key::Date: ReadTriple(ParseTextValue(line), h.year, h.month, h.day); break;
    case Key::Time: ReadTriple(ParseTextValue(line), h.hour, h.minute, h.second); break;
    case Key::GeoLat: h.GEOlat = ParseDecimalValue(line); break;
    case Key::GeoLong: h.GEOlong = ParseDecimalValue(line); break;
    case Key::Height: h.Height = ToFloat(ParseDecimalValue(line)); break;
    // The file holds a fraction of a turn: 0.25 becomes 90 degrees. NorthTurnFraction is the way
    // back when writing.
    case Key::North: h.North = ToFloat(ParseDecimalValue(line)) * 360.0; break;

    case Key::MapFile: Take(data, map->file, ParseTextValue(line)); break;
    case Key::MapObject: Take(data, map->object, ParseTextValue(line)); break;
    // Parsed as a decimal and then cut to a whole number, so a code written as "3.000000" still
    // gives 3.
    case Key::MapCode: map->map = TruncateToInt(ParseDecimalValue(line)); break;
    case Key::MapU: map->u = ToFloat(ParseDecimalValue(line)); break;
    case Key::MapV: map->v = ToFloat(ParseDecimalValue(line)); break;
    case Key::MapHeight: map->height = TruncateToInt(ParseDecimalValue(line)); break;
    case Key::MapGround: map->ground = ToFloat(ParseDecimalValue(line)); break;
    case Key::MapMulti: map->multi = ToFloat(ParseDecimalValue(line)); break;
    case Key::MapGamma: map->gamma = ToFloat(ParseDecimalValue(line)); break;

    // Light and plate keys change the light or plate added last; before the
    // first one there is nothing for them to change.
    case Key::SunName:
    // Sun keys and light keys do the same work on the last light; the section they stand in is not
    // checked.
    case Key::LightName:
        if (light) Take(data, light->name, ParseTextValue(line));
        break;
    case Key::SunColour:
    case Key::LightColour:
        if (light) {
            const ColourTriple c = ParseSunColourValue(line);
            light->red = c.red;
            light->green = c.green;
            light->blue = c.blue;
            // The sun's colour is stored a second time for the whole set. It is the colour key
            // that sets hasSun, not the "[Sun]" marker.
            if (key == Key::SunColour) {
                data.sunColour = c;
                data.hasSun = true;
            }
        }
        break;
    case Key::SunMulti:
    case Key::LightMulti:
        if (light) light->multiplier = ParseDecimalValue(line);
        break;
    case Key::SunU:
    case Key::LightU:
        if (light) light->u = ParseDecimalValue(line);
        break;
    case Key::SunV:
    case Key::LightV:
        if (light) light->v = ParseDecimalValue(line);
        break;

    // Handles the plate keys behind one test for a plate, instead of repeating that test in each
    // case.
    default:
        if (!plate) break;
        switch (key) {
        case Key::PlateFile: Take(data, plate->file, ParseTextValue(line)); break;
        case Key::PlateThumb: Take(data, plate->thumbnail, ParseTextValue(line)); break;
        case Key::PlatePreview: Take(data, plate->preview, ParseTextValue(line)); break;
        case Key::PlateU: plate->u = ParseDecimalValue(line); break;
        case Key::PlateV: plate->v = ParseDecimalValue(line); break;
        case Key::PlateRoll: plate->roll = ParseDecimalValue(line); break;
        case Key::PlateHFov: plate->hFov = ParseDecimalValue(line); break;
        case Key::PlateRealHFov: plate->realHFov = ParseDecimalValue(line); break;
        case Key::PlateMulti: plate->multiply = ParseDecimalValue(line); break;
        case Key::PlateGamma: plate->gamma = ParseDecimalValue(line); break;
        // Pixel sizes are whole numbers in the record, so any fraction in the file is dropped.
        case Key::PlateWidth: plate->width = TruncateToInt(ParseDecimalValue(line)); break;
        case Key::PlateDistance: plate->distance = ParseDecimalValue(line); break;
        case Key::PlateHeight: plate->height = TruncateToInt(ParseDecimalValue(line)); break;
        default: break;
        }
        break;
    }
}

// The section decides which record gets the text. Take replaces what was there, so of several
// comment lines in one section the last one stays.
void ApplyComment(wxString text, Section section, SetFileData& data)
{
    switch (section) {
    // The header's comment is its Comment key; no file the writer makes has
    // comment lines there, and a hand-written one must not replace it.
    case Section::Header: break;
    case Section::Background: Take(data, data.maps[MAP_INDEX_BACKGROUND].comment, text); break;
    case Section::Environment: Take(data, data.maps[MAP_INDEX_ENVIRONMENT].comment, text); break;
    case Section::Reflection: Take(data, data.maps[MAP_INDEX_REFLECTION].comment, text); break;
    case Section::Sun:
    case Section::Light:
        // A sun or light marker adds its light before its comment lines arrive, so the last light
        // is the one being described.
        if (!data.lights.empty()) Take(data, data.lights.back().comment, text);
        break;
    case Section::Plate:
        if (!data.plates.empty()) Take(data, data.plates.back().comment, text);
        break;
    // Comment lines ahead of the first marker belong to no record and are dropped.
    case Section::None: break;
    }
}

// The section a marker at `begin` starts; false when the line is no marker.
bool MarkerAt(std::wstring_view line, size_t begin, Section& section)
{
    // `section` is written on a match alone. ReadSetFileRecords counts on this: it passes the
    // running section in for lines of all kinds, and a line that is no marker must leave it as it
    // was.
    if (begin + 1 >= line.size() || line[begin] != L'[') return false;
    const std::wstring_view rest = line.substr(begin + 1);
    for (const MarkerEntry& marker : kMarkers) {
        const size_t length = std::strlen(marker.name);
        if (rest.size() < length || !std::equal(marker.name, marker.name + length, rest.begin())) continue;
        // "[Sun]" matches but "[Sunset]" does not, whereas "[Light12]" is accepted by its first
        // six characters. The number itself is not read: lights and plates are numbered by their
        // order in the file.
        if (!marker.numbered && (rest.size() == length || rest[length] != L']')) continue;
        section = marker.section;
        return true;
    }
    return false;
}

// `begin` must lie inside the line, as the first character is read without a test; blank lines
// have to be skipped before.
bool IsCommentAt(std::wstring_view line, size_t begin)
{
    return line[begin] == L';' || line[begin] == L'#' || HasTextAt(line.data(), line.size(), begin, L"--");
}

// The table entry of the key in c[begin, end), or nullptr.
const KeyEntry* FindKey(const wchar_t* c, size_t begin, size_t end)
{
    struct Table
    {
        // The map's keys are views into these strings, so the strings must stay where they are for
        // as long as the table lives.
        std::vector<std::wstring> names;  // the keys as wide text
        std::unordered_map<std::wstring_view, const KeyEntry*> entries;
    };
    static const Table table = [] {
        Table t;
        // Short strings keep their characters inside the object, so a vector that grew would move
        // them. The room is reserved first and views are taken after the last name is in.
        // Returning the table moves the vector as a whole, which leaves its elements in place.
        t.names.reserve(std::size(kKeys));
        for (const KeyEntry& entry : kKeys) t.names.emplace_back(entry.name, entry.name + std::strlen(entry.name));
        for (size_t i = 0; i < t.names.size(); ++i) t.entries.emplace(t.names[i], &kKeys[i]);
        return t;
    }();
    // The match is exact and respects case: "bgfile" is not "BGfile".
    const auto found = table.entries.find(std::wstring_view(c + begin, end - begin));
    return found == table.entries.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- writing

void AddMap(SetFileWriter& out, MapRecord& map, int index, bool withMultiGamma)
{
    // Turns a map index into its section, in the order of MapIndex.
    static const Section sections[3] = {Section::Background, Section::Environment, Section::Reflection};
    // Code 0 also means spherical but is written as 1. This changes the caller's record, which is
    // why the maps are passed through the writing functions without const.
    if (map.map == 0) map.map = 1;
    out.Marker(sections[index]);
    out.Comment(map.comment);
    out.Text(Key::MapFile, map.file, index);
    out.Int(Key::MapCode, map.map, index);
    out.Number(Key::MapU, map.u, 6, index);
    out.Number(Key::MapV, map.v, 6, index);
    out.Int(Key::MapHeight, map.height, index);
    // False for the background, which has no such keys in the table.
    if (withMultiGamma) {
        out.Number(Key::MapMulti, map.multi, 6, index);
        out.Number(Key::MapGamma, map.gamma, 6, index);
    }
    // Ground and object are written when they hold something. Their absence reads back as 0 and an
    // empty name, which is what a fresh record has.
    if (map.ground != 0.0f) out.Number(Key::MapGround, map.ground, 6, index);
    if (!map.object.empty()) out.Text(Key::MapObject, map.object, index);
    out.EndSection();
}

} // namespace

// `text`, or in `scratch` the text as every reader keeps it whole.
static const wxString& Keepable(const wxString& text, wxString& scratch)
{
    // In the common case the text itself is returned and nothing is copied. Otherwise the result
    // refers to `scratch`, so it is good until that string is changed or destroyed.
    if (!HoldsUnkeepableSetText(text)) return text;
    scratch = KeepableSetText(text);
    return scratch;
}

// A number of 0 or less gives the bare form, as in "[Header]"; 3 with the light section gives
// "[Light3]".
void SetFileWriter::Marker(SetFileSection section, int number)
{
    TextLine line(m_out);
    line.Char('[').Ascii(MarkerName(section));
    if (number > 0) line.Int(number);
    line.Char(']').End();
}

void SetFileWriter::Comment(const wxString& text)
{
    wxString scratch;
    // An empty text writes no line at all. The "; " put in front is what CommentText takes off
    // again.
    if (!text.empty()) TextLine(m_out).Ascii("; ").Text(Keepable(text, scratch)).End();
}

// Sections are set apart by an empty line, which the reader skips.
void SetFileWriter::EndSection() { m_out.Add({}); }

TextLine& SetFileWriter::Key(TextLine& line, SetFileKey key, int map) { return line.Key("", KeyName(key, map)); }

void SetFileWriter::Text(SetFileKey key, const wxString& value, int map)
{
    TextLine line(m_out);
    wxString scratch;
    // The value stands between double quotes, so it first goes through Keepable, which leaves no
    // double quote inside to end it early.
    Key(line, key, map).Char('"').Text(Keepable(value, scratch)).Char('"').End();
}

void SetFileWriter::Number(SetFileKey key, double value, int decimals, int map)
{
    TextLine line(m_out);
    Key(line, key, map).Fixed(value + 0.0, decimals).End(); // + 0.0: a zero is written unsigned
}

void SetFileWriter::Int(SetFileKey key, int value, int map)
{
    TextLine line(m_out);
    Key(line, key, map).Int(value).End();
}

void SetFileWriter::WideNumber(SetFileKey key, double value, int map)
{
    // The blank handed over after the name is the additional one before "="; KeyRange trims it
    // when the file is read.
    TextLine(m_out).Key(KeyName(key, map), " ").Fixed(value, 6).End();
}

void SetFileWriter::WideInt(SetFileKey key, int value) { TextLine(m_out).Key(KeyName(key, -1), " ").Int(value).End(); }

// For callers that hold separate strings; the parsing itself works on TextLines.
SetFileData ParseSetFileLines(const std::vector<wxString>& lines) { return ParseSetFileText(TextLines(lines)); }

// Visits markers, comments and known keys in file order and passes over blank lines, lines without
// "=" and unknown keys. The visitor gets the same record each time, with a view into `lines`, so
// it must copy what it wants to keep.
void ReadSetFileRecords(const TextLines& lines, const std::function<void(const SetFileRecord&)>& visit)
{
    // Declared outside the loop so that the section of the last marker carries on to the lines
    // below it. `key` also keeps its earlier value, so it means something for records of kind Key
    // alone.
    SetFileRecord record;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring_view line = lines[i];
        const size_t begin = FirstNonBlank(line);
        if (begin == line.size()) continue;
        record.lineIndex = i;
        record.line = line.substr(begin);
        record.map = -1;
        // The order of the tests matters: comments are sorted out before keys are looked for, so
        // "; BGu = 0.5" stays a comment.
        if (MarkerAt(line, begin, record.section)) {
            record.kind = SetFileRecord::Marker;
        } else if (IsCommentAt(line, begin)) {
            record.kind = SetFileRecord::Comment;
        } else {
            size_t end = 0;
            if (!KeyRange(line.data(), line.size(), begin, end)) continue;
            const KeyEntry* entry = FindKey(line.data(), begin, end);
            if (!entry) continue;
            record.kind = SetFileRecord::Key;
            record.key = entry->key;
            record.map = entry->map;
        }
        visit(record);
    }
}

// The record's line already starts at its first character that is no blank, hence the 0.
wxString SetFileCommentText(const SetFileRecord& comment) { return CommentText(comment.line, 0); }

// Tells apart the keys whose value is a file name, such as maps, objects and plate pictures, from
// those that hold plain text or numbers.
bool IsSetFileNameKey(SetFileKey key)
{
    switch (key) {
    case Key::PreviewFile:
    case Key::IconFile:
    case Key::MapFile:
    case Key::MapObject:
    case Key::PlateFile:
    case Key::PlateThumb:
    case Key::PlatePreview: return true;
    default: return false;
    }
}

// Markers add lights and plates, and the keys and comments after them fill the one added last.
// That makes the order of lines significant: a light key ahead of the first light marker has no
// effect.
SetFileData ParseSetFileText(const TextLines& lines)
{
    SetFileData data;
    ReadSetFileRecords(lines, [&data](const SetFileRecord& r) {
        switch (r.kind) {
        case SetFileRecord::Marker:
            // A marker or a known key makes the text count as a set file; comment lines do not,
            // since other kinds of file have them too.
            data.isSetFile = true;
            if (r.section == Section::Sun || r.section == Section::Light) {
                // The light list names the first light of an empty list "Sun".
                const bool sun = data.lights.empty() || r.section == Section::Sun;
                // A starting name, which a name key further down replaces. The writer puts no name
                // key in the sun's section, so a sun read back is called "Sun".
                data.lights.emplace_back().name = sun ? wxS("Sun") : wxS("Light");
            } else if (r.section == Section::Plate) {
                // The new plate starts with the record's defaults, such as multiply and gamma 1.0,
                // and keeps them for keys the file leaves out.
                data.plates.emplace_back();
            }
            break;
        case SetFileRecord::Comment: ApplyComment(SetFileCommentText(r), r.section, data); break;
        case SetFileRecord::Key:
            data.isSetFile = true;
            ApplyKey(r.key, r.map, r.line, data);
            break;
        }
    });
    return data;
}

// Puts the file's values into the open set but keeps what describes the images in memory: sizes,
// loaded flags and statistics. The file holds none of these, and the parsed records carry just
// their defaults.
void TakeReadRecords(const SetFileData& data, SetHeader& header, MapRecords& maps)
{
    const int iconWidth = header.iconWidth, iconHeight = header.iconHeight;
    const int iconLoaded = header.iconLoaded, previewLoaded = header.previewLoaded;
    header = data.header;
    header.iconWidth = iconWidth;
    header.iconHeight = iconHeight;
    header.iconLoaded = iconLoaded;
    header.previewLoaded = previewLoaded;
    for (int i = 0; i < 3; ++i) {
        MapRecord& m = maps[i];
        const MapStats stats = m.stats;
        const int width = m.imageWidth, height = m.imageHeight, loaded = m.loaded;
        const float multi = m.multi, gamma = m.gamma;
        // The whole record is replaced and the saved fields are put back after it. A new field
        // that describes the loaded image has to be saved above and restored below, or reading a
        // file resets it.
        m = data.maps[i];
        m.stats = stats;
        m.imageWidth = width;
        m.imageHeight = height;
        m.loaded = loaded;
        // The background's multiply and gamma have no keys: they stay.
        if (i == MAP_INDEX_BACKGROUND) {
            m.multi = multi;
            m.gamma = gamma;
        }
    }
}

// Brings an angle into the range from 0 up to but not including 1: 450 degrees is 1.25 turns and
// gives 0.25.
double NorthTurnFraction(double northDegrees)
{
    double whole = 0.0;
    double fraction = std::modf(northDegrees / 360.0, &whole);
    // modf keeps the sign, so -90 degrees gives -0.25 and becomes 0.75.
    if (fraction < 0.0) fraction += 1.0;
    // A tiny negative fraction plus 1.0 can round to exactly 1.0, which is the same direction as
    // 0.
    if (fraction >= 1.0) fraction = 0.0;
    return fraction + 0.0;  // turns -0 into 0
}

std::vector<wxString> BuildSetFileLines(const SetHeader& header, MapRecords& maps,
                                        const std::vector<LightRecord>& lights,
                                        const std::vector<PlateRecord>& plates, int firstLightIsSun)
{
    return BuildSetFileText(header, maps, lights, plates, firstLightIsSun).Strings();
}

namespace {

// The one place that lays out a set file; the public functions differ in how they take the set and
// return the text. The section order is header, maps, lights, plates.
void WriteSetFileText(const SetHeader& header, MapRecords& maps, const std::vector<LightRecord>& lights,
                      const std::vector<PlateRecord>& plates, int firstLightIsSun, TextLines& lines)
{
    lines.Clear();
    // A generous guess at the number of lines, with 24 characters for each. It just saves
    // reallocations, so it need not be exact when keys are added.
    const size_t count = 16 + 3 * 12 + lights.size() * 8 + plates.size() * 16;
    lines.Reserve(count, count * 24);
    SetFileWriter out(lines);
    const SetHeader& h = header;
    out.Marker(Section::Header);
    // The icon line is left out when there is neither a name nor a loaded icon, while name,
    // author, location, comment and preview are written even when empty.
    if (h.iconLoaded == 1 || !h.ICOfile.empty()) out.Text(Key::IconFile, h.ICOfile);
    out.Text(Key::Name, h.Name);
    out.Text(Key::Author, h.Author);
    out.Text(Key::Location, h.Location);
    out.Text(Key::Comment, h.Comment);
    out.Text(Key::PreviewFile, h.PREVIEWfile);
    // Sixteen decimals, so that a place on the map comes back practically unchanged. A coordinate
    // of 0 is left out and reads back as 0.
    if (h.GEOlat != 0.0) out.Number(Key::GeoLat, h.GEOlat, 16);
    if (h.GEOlong != 0.0) out.Number(Key::GeoLong, h.GEOlong, 16);
    if (!h.Link.empty()) out.Text(Key::Link, h.Link);
    // Writes the form ReadTriple takes apart, padded with zeros: 2017, 5, 12 with four first
    // digits gives "2017:05:12".
    auto addTriple = [&out](Key key, int a, int b, int c, int firstDigits) {
        TextLine line(out.Lines());
        out.Key(line, key).Char('"').Int(a, firstDigits).Char(':').Int(b, 2).Char(':').Int(c, 2).Char('"').End();
    };
    // One part that is not zero is enough for the line to be written; all zeros stand for no date.
    if (h.year != 0 || h.month != 0 || h.day != 0) addTriple(Key::Date, h.year, h.month, h.day, 4);
    if (h.hour != 0 || h.minute != 0 || h.second != 0) addTriple(Key::Time, h.hour, h.minute, h.second, 2);
    // The test is on the degrees, before they are wrapped: 360 is not 0, so the line is written
    // and holds 0.
    if (h.North != 0.0) out.Number(Key::North, NorthTurnFraction(h.North));
    if (h.Height != 0.0) out.Number(Key::Height, h.Height);
    out.EndSection();

    // A map whose image did not load is still part of the set.
    auto written = [](const MapRecord& m) { return m.loaded == 1 || !m.file.empty(); };
    for (int m = 0; m < 3; ++m)
        if (written(maps[m])) AddMap(out, maps[m], m, m != MAP_INDEX_BACKGROUND);

    const bool sunFirst = firstLightIsSun != 0;
    wxString scratch;
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightRecord& l = lights[i];
        // Just the first light can be the sun, and only when the caller says so.
        const bool sun = i == 0 && sunFirst;
        if (sun) {
            out.Marker(Section::Sun);
            out.Comment(l.comment);
        } else {
            // Numbers start at 1 either way. With the sun at index 0, the light at index 1 is
            // "[Light1]"; without a sun, index 0 is.
            out.Marker(Section::Light, static_cast<int>(sunFirst ? i : i + 1));
            out.Comment(l.comment);
            TextLine name(lines);
            out.Key(name, Key::LightName).Char('"');
            // An unnamed light is given its list index as a name, so after a save and a reload it
            // is no longer unnamed.
            if (l.name.empty())
                name.Ascii("Light ").Int(static_cast<int>(i));
            else
                name.Text(Keepable(l.name, scratch));
            name.Char('"').End();
        }
        // The same three numbers go under the sun's or the light's key, separated by commas
        // without blanks, as in "255,240,220".
        TextLine colour(lines);
        out.Key(colour, sun ? Key::SunColour : Key::LightColour)
            .Int(l.red).Char(',').Int(l.green).Char(',').Int(l.blue).End();
        out.Number(sun ? Key::SunMulti : Key::LightMulti, l.multiplier);
        out.Number(sun ? Key::SunU : Key::LightU, l.u);
        out.Number(sun ? Key::SunV : Key::LightV, l.v);
        out.EndSection();
    }

    for (size_t i = 0; i < plates.size(); ++i) {
        const PlateRecord& p = plates[i];
        // Plates count from 1 in list order, and the reader relies on that order rather than on
        // the number.
        out.Marker(Section::Plate, static_cast<int>(i + 1));
        out.Comment(p.comment);
        out.Text(Key::PlateFile, p.file);
        out.Text(Key::PlateThumb, p.thumbnail);
        out.Text(Key::PlatePreview, p.preview);
        out.Number(Key::PlateU, p.u);
        out.Number(Key::PlateV, p.v);
        out.Number(Key::PlateRoll, p.roll);
        // Two blanks before "=" in these keys, as the format has always had them.
        out.WideNumber(Key::PlateHFov, p.hFov);
        out.WideNumber(Key::PlateRealHFov, p.realHFov);
        out.WideNumber(Key::PlateMulti, p.multiply);
        out.WideNumber(Key::PlateGamma, p.gamma);
        // The width has the usual single blank before "=", unlike the height below it.
        out.Int(Key::PlateWidth, p.width);
        out.WideInt(Key::PlateHeight, p.height);
        out.WideNumber(Key::PlateDistance, p.distance);
        out.EndSection();
    }
}

} // namespace

// Takes the parts of a set separately, for callers that do not hold a SetFileData.
TextLines BuildSetFileText(const SetHeader& header, MapRecords& maps, const std::vector<LightRecord>& lights,
                           const std::vector<PlateRecord>& plates, int firstLightIsSun)
{
    TextLines out;
    WriteSetFileText(header, maps, lights, plates, firstLightIsSun, out);
    return out;
}

std::vector<wxString> BuildSetFileLines(SetFileData& set, int firstLightIsSun)
{
    return BuildSetFileText(set, firstLightIsSun).Strings();
}

// `set` is not const because writing turns a projection code of 0 into 1 in its maps.
TextLines BuildSetFileText(SetFileData& set, int firstLightIsSun)
{
    return BuildSetFileText(set.header, set.maps, set.lights, set.plates, firstLightIsSun);
}

// Fills lines the caller already has; what they held before is cleared first.
void BuildSetFileText(SetFileData& set, int firstLightIsSun, TextLines& out)
{
    WriteSetFileText(set.header, set.maps, set.lights, set.plates, firstLightIsSun, out);
}

// On success `data` is replaced by what was read. On failure it is emptied, so a caller that wants
// to keep its open set must load into a separate object.
bool LoadSetFile(const wxString& path, SetFileData& data, SetFileProblem* problem)
{
    TextLines lines;
    // Stays at this value unless one of the checks below fails, and the return value is derived
    // from it.
    SetFileProblem found = SET_FILE_READ;
    if (!ReadTextFile(path, lines)) {
        found = SET_FILE_UNREADABLE;
    } else {
        data = ParseSetFileText(lines);
        // Text that names nothing of the format is some other file; an empty
        // one holds nothing that a save could lose.
        bool holdsText = false;
        for (const std::wstring_view line : lines) holdsText = holdsText || FirstNonBlank(line) < line.size();
        // A file of blank lines alone is accepted as an empty set, while text without a marker or
        // known key is refused.
        if (!data.isSetFile && holdsText) found = SET_FILE_NOT_A_SET;
    }
    if (found != SET_FILE_READ) data = SetFileData();
    if (problem) *problem = found;
    return found == SET_FILE_READ;
}
