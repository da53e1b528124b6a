// Reading and writing the set description file as plain lines.
#include "sets/SetFileFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// ---------------------------------------------------------------- reading

enum class Section { None, Header, Background, Environment, Reflection, Light, Plate };

enum class Key {
    PreviewFile, IconFile, Name, Author, Location, Comment, Link, Date, Time, GeoLat, GeoLong, Height,
    North,
    MapFile, MapObject, MapCode, MapU, MapV, MapHeight, MapGround, MapMulti, MapGamma,
    SunName, SunColour, SunMulti, SunU, SunV,
    LightName, LightColour, LightMulti, LightU, LightV,
    PlateFile, PlateThumb, PlatePreview, PlateU, PlateV, PlateRoll, PlateHFov, PlateRealHFov, PlateMulti,
    PlateGamma, PlateWidth, PlateDistance, PlateHeight
};

struct KeyEntry
{
    const char* name;
    Key key;
    int map;  // map index for the map keys, -1 otherwise
};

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

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t'; }

wxString TrimLeft(const wxString& s)
{
    size_t i = 0;
    while (i < s.length() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

wxString TrimRight(const wxString& s)
{
    size_t n = s.length();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// Splits at the first ":", which must stand after the first character.
bool SplitAtColon(const wxString& text, wxString& first, wxString& rest)
{
    const size_t colon = text.find(':');
    if (colon == wxString::npos || colon == 0) return false;
    first = text.substr(0, colon);
    rest = text.substr(colon + 1);
    return true;
}

// "2017:05:12" into 2017, 5, 12; a text without ":" changes nothing, one with
// a single ":" only the first part.
void ReadTriple(const wxString& text, int& a, int& b, int& c)
{
    wxString first, rest;
    if (!SplitAtColon(text, first, rest)) return;
    a = LeadingInt(first);
    wxString second, third;
    if (!SplitAtColon(rest, second, third)) return;
    b = LeadingInt(second);
    c = LeadingInt(third);
}

// Text of a comment line: the marker, and for ";" and "#" one blank after it.
wxString CommentText(const wxString& line)
{
    if (line.StartsWith("--")) return line.length() > 2 ? line.substr(2) : wxString();
    if (line.length() <= 1) return wxString();
    wxString text = line.substr(1);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return text;
}

void ApplyKey(const KeyEntry& entry, const wxString& line, SetFileData& data)
{
    SetHeader& h = data.header;
    LightRecord* light = data.lights.empty() ? nullptr : &data.lights.back();
    PlateRecord* plate = data.plates.empty() ? nullptr : &data.plates.back();
    MapRecord* map = entry.map >= 0 ? &data.maps[entry.map] : nullptr;

    switch (entry.key) {
    case Key::PreviewFile: h.PREVIEWfile = ParseTextValue(line); break;
    case Key::IconFile: h.ICOfile = ParseTextValue(line); break;
    case Key::Name: h.Name = ParseTextValue(line); break;
    case Key::Author: h.Author = ParseTextValue(line); break;
    case Key::Location: h.Location = ParseTextValue(line); break;
    case Key::Comment: h.Comment = ParseTextValue(line); break;
    case Key::Link: h.Link = ParseTextValue(line); break;
    case Key::Date: ReadTriple(ParseTextValue(line), h.year, h.month, h.day); break;
    case Key::Time: ReadTriple(ParseTextValue(line), h.hour, h.minute, h.second); break;
    case Key::GeoLat: h.GEOlat = ParseDecimalValue(line); break;
    case Key::GeoLong: h.GEOlong = ParseDecimalValue(line); break;
    case Key::Height: h.Height = ToFloat(ParseDecimalValue(line)); break;
    case Key::North: h.North = ToFloat(ParseDecimalValue(line)) * 360.0; break;

    case Key::MapFile: map->file = ParseTextValue(line); break;
    case Key::MapObject: map->object = ParseTextValue(line); break;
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
    case Key::LightName:
        if (light) light->name = ParseTextValue(line);
        break;
    case Key::SunColour:
    case Key::LightColour:
        if (light) {
            const ColourTriple c = ParseSunColourValue(line);
            light->red = c.red;
            light->green = c.green;
            light->blue = c.blue;
            if (entry.key == Key::SunColour) {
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

    default:
        if (!plate) break;
        switch (entry.key) {
        case Key::PlateFile: plate->file = ParseTextValue(line); break;
        case Key::PlateThumb: plate->thumbnail = ParseTextValue(line); break;
        case Key::PlatePreview: plate->preview = ParseTextValue(line); break;
        case Key::PlateU: plate->u = ParseDecimalValue(line); break;
        case Key::PlateV: plate->v = ParseDecimalValue(line); break;
        case Key::PlateRoll: plate->roll = ParseDecimalValue(line); break;
        case Key::PlateHFov: plate->hFov = ParseDecimalValue(line); break;
        case Key::PlateRealHFov: plate->realHFov = ParseDecimalValue(line); break;
        case Key::PlateMulti: plate->multiply = ParseDecimalValue(line); break;
        case Key::PlateGamma: plate->gamma = ParseDecimalValue(line); break;
        case Key::PlateWidth: plate->width = TruncateToInt(ParseDecimalValue(line)); break;
        case Key::PlateDistance: plate->distance = ParseDecimalValue(line); break;
        case Key::PlateHeight: plate->height = TruncateToInt(ParseDecimalValue(line)); break;
        default: break;
        }
        break;
    }
}

void ApplyComment(const wxString& text, Section section, SetFileData& data)
{
    switch (section) {
    case Section::Header: data.header.Comment = text; break;
    case Section::Background: data.maps[MAP_INDEX_BACKGROUND].comment = text; break;
    case Section::Environment: data.maps[MAP_INDEX_ENVIRONMENT].comment = text; break;
    case Section::Reflection: data.maps[MAP_INDEX_REFLECTION].comment = text; break;
    case Section::Light:
        if (!data.lights.empty()) data.lights.back().comment = text;
        break;
    case Section::Plate:
        if (!data.plates.empty()) data.plates.back().comment = text;
        break;
    case Section::None: break;
    }
}

// Returns true when the line is a section marker (and handles it).
bool ApplyMarker(const wxString& line, Section& section, SetFileData& data)
{
    if (!line.StartsWith("[")) return false;
    if (line.StartsWith("[Header]")) {
        section = Section::Header;
    } else if (line.StartsWith("[Background]")) {
        section = Section::Background;
    } else if (line.StartsWith("[Enviroment]")) {
        section = Section::Environment;
    } else if (line.StartsWith("[Reflection]")) {
        section = Section::Reflection;
    } else if (line.StartsWith("[Sun]") || line.StartsWith("[Light")) {
        section = Section::Light;
        LightRecord light;
        // The light list names the first light of an empty list "Sun".
        light.name = data.lights.empty() || line.StartsWith("[Sun]") ? "Sun" : "Light";
        data.lights.push_back(light);
    } else if (line.StartsWith("[Plate")) {
        section = Section::Plate;
        data.plates.emplace_back();
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

wxString Fixed(double value, int decimals)
{
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return wxString::FromAscii(buf, r.ptr - buf);
}

wxString Int(int value, int minDigits = 1)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*d", minDigits, value);
    return wxString::FromAscii(buf);
}

wxString Quoted(const char* key, const wxString& text) { return wxString(key) + " = \"" + text + "\""; }

void AddMap(std::vector<wxString>& out, MapRecord& map, const char* marker, const wxString& prefix, bool withMultiGamma)
{
    if (map.map == 0) map.map = 1;
    out.push_back(marker);
    if (!map.comment.empty()) out.push_back("; " + map.comment);
    out.push_back(prefix + "file = \"" + map.file + "\"");
    out.push_back(prefix + "map = " + Int(map.map));
    out.push_back(prefix + "u = " + Fixed(map.u, 6));
    out.push_back(prefix + "v = " + Fixed(map.v, 6));
    out.push_back(prefix + "height = " + Int(map.height));
    if (withMultiGamma) {
        out.push_back(prefix + "multi = " + Fixed(map.multi, 6));
        out.push_back(prefix + "gamma = " + Fixed(map.gamma, 6));
    }
    if (map.ground != 0.0f) out.push_back(prefix + "ground = " + Fixed(map.ground, 6));
    if (!map.object.empty()) out.push_back(prefix + "object = \"" + map.object + "\"");
    out.push_back(wxString());
}

} // namespace

wxString SetFileLineKey(const wxString& raw)
{
    const wxString line = TrimLeft(raw);
    if (line.StartsWith(";") || line.StartsWith("#") || line.StartsWith("--")) return wxString();
    const size_t eq = line.find('=');
    if (eq == wxString::npos) return wxString();
    return TrimRight(line.substr(0, eq));
}

SetFileData ParseSetFileLines(const std::vector<wxString>& lines)
{
    SetFileData data;
    Section section = Section::None;
    for (const wxString& raw : lines) {
        const wxString line = TrimLeft(raw);
        if (line.empty()) continue;
        if (ApplyMarker(line, section, data)) continue;
        if (line[0] == ';' || line[0] == '#' || line.StartsWith("--")) {
            ApplyComment(CommentText(line), section, data);
            continue;
        }
        const wxString key = SetFileLineKey(line);
        if (key.empty()) continue;
        for (const KeyEntry& entry : kKeys) {
            if (key == entry.name) {
                ApplyKey(entry, line, data);
                break;
            }
        }
    }
    return data;
}

void TakeReadRecords(const SetFileData& data, SetHeader& header, MapRecords& maps)
{
    SetHeader h = data.header;
    h.iconWidth = header.iconWidth;
    h.iconHeight = header.iconHeight;
    h.iconLoaded = header.iconLoaded;
    h.previewLoaded = header.previewLoaded;
    header = h;
    for (int i = 0; i < 3; ++i) {
        MapRecord m = data.maps[i];
        m.stats = maps[i].stats;
        m.imageWidth = maps[i].imageWidth;
        m.imageHeight = maps[i].imageHeight;
        m.loaded = maps[i].loaded;
        // The background's multiply and gamma have no keys: they stay.
        if (i == MAP_INDEX_BACKGROUND) {
            m.multi = maps[i].multi;
            m.gamma = maps[i].gamma;
        }
        maps[i] = m;
    }
}

double NorthTurnFraction(double northDegrees)
{
    double whole = 0.0;
    double fraction = std::modf(northDegrees / 360.0, &whole);
    if (fraction < 0.0) fraction += 1.0;
    if (fraction >= 1.0) fraction = 0.0;
    return fraction + 0.0;  // turns -0 into 0
}

std::vector<wxString> BuildSetFileLines(const SetHeader& header, MapRecords& maps,
                                        const std::vector<LightRecord>& lights,
                                        const std::vector<PlateRecord>& plates, int firstLightIsSun)
{
    std::vector<wxString> out;
    const SetHeader& h = header;
    out.push_back("[Header]");
    if (h.iconLoaded == 1 || !h.ICOfile.empty()) out.push_back(Quoted("ICOfile", h.ICOfile));
    out.push_back(Quoted("Name", h.Name));
    out.push_back(Quoted("Author", h.Author));
    out.push_back(Quoted("Location", h.Location));
    out.push_back(Quoted("Comment", h.Comment));
    out.push_back(Quoted("PREVIEWfile", h.PREVIEWfile));
    if (h.GEOlat != 0.0) out.push_back("GEOlat = " + Fixed(h.GEOlat, 16));
    if (h.GEOlong != 0.0) out.push_back("GEOlong = " + Fixed(h.GEOlong, 16));
    if (!h.Link.empty()) out.push_back(Quoted("Link", h.Link));
    if (h.year != 0 || h.month != 0 || h.day != 0)
        out.push_back(Quoted("Date", Int(h.year, 4) + ":" + Int(h.month, 2) + ":" + Int(h.day, 2)));
    if (h.hour != 0 || h.minute != 0 || h.second != 0)
        out.push_back(Quoted("Time", Int(h.hour, 2) + ":" + Int(h.minute, 2) + ":" + Int(h.second, 2)));
    if (h.North != 0.0) out.push_back("North = " + Fixed(NorthTurnFraction(h.North), 6));
    if (h.Height != 0.0) out.push_back("Height = " + Fixed(h.Height, 6));
    out.push_back(wxString());

    // A map whose image did not load is still part of the set.
    auto written = [](const MapRecord& m) { return m.loaded == 1 || !m.file.empty(); };
    if (written(maps[MAP_INDEX_BACKGROUND])) AddMap(out, maps[MAP_INDEX_BACKGROUND], "[Background]", "BG", false);
    if (written(maps[MAP_INDEX_ENVIRONMENT])) AddMap(out, maps[MAP_INDEX_ENVIRONMENT], "[Enviroment]", "EV", true);
    if (written(maps[MAP_INDEX_REFLECTION])) AddMap(out, maps[MAP_INDEX_REFLECTION], "[Reflection]", "REF", true);

    const bool sunFirst = firstLightIsSun != 0;
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightRecord& l = lights[i];
        const wxString colour = Int(l.red) + "," + Int(l.green) + "," + Int(l.blue);
        if (i == 0 && sunFirst) {
            out.push_back("[Sun]");
            if (!l.comment.empty()) out.push_back("; " + l.comment);
            out.push_back("SUNcolor = " + colour);
            out.push_back("SUNmulti = " + Fixed(l.multiplier, 6));
            out.push_back("SUNu = " + Fixed(l.u, 6));
            out.push_back("SUNv = " + Fixed(l.v, 6));
        } else {
            const int section = static_cast<int>(sunFirst ? i : i + 1);
            out.push_back("[Light" + Int(section) + "]");
            if (!l.comment.empty()) out.push_back("; " + l.comment);
            out.push_back(Quoted("LIGHTname", l.name.empty() ? "Light " + Int(static_cast<int>(i)) : l.name));
            out.push_back("LIGHTcolor = " + colour);
            out.push_back("LIGHTmulti = " + Fixed(l.multiplier, 6));
            out.push_back("LIGHTu = " + Fixed(l.u, 6));
            out.push_back("LIGHTv = " + Fixed(l.v, 6));
        }
        out.push_back(wxString());
    }

    for (size_t i = 0; i < plates.size(); ++i) {
        const PlateRecord& p = plates[i];
        out.push_back("[Plate" + Int(static_cast<int>(i + 1)) + "]");
        if (!p.comment.empty()) out.push_back("; " + p.comment);
        out.push_back(Quoted("PLATEfile", p.file));
        out.push_back(Quoted("PLATEthumb", p.thumbnail));
        out.push_back(Quoted("PLATEpreview", p.preview));
        out.push_back("PLATEu = " + Fixed(p.u, 6));
        out.push_back("PLATEv = " + Fixed(p.v, 6));
        out.push_back("PLATEroll = " + Fixed(p.roll, 6));
        out.push_back("PLATEhfov  = " + Fixed(p.hFov, 6));
        out.push_back("PLATErealhfov  = " + Fixed(p.realHFov, 6));
        out.push_back("PLATEmulti  = " + Fixed(p.multiply, 6));
        out.push_back("PLATEgamma  = " + Fixed(p.gamma, 6));
        out.push_back("PLATEwidth = " + Int(p.width));
        out.push_back("PLATEheight  = " + Int(p.height));
        out.push_back("PLATEdistance  = " + Fixed(p.distance, 6));
        out.push_back(wxString());
    }
    return out;
}

std::vector<wxString> BuildSetFileLines(SetFileData& set, int firstLightIsSun)
{
    return BuildSetFileLines(set.header, set.maps, set.lights, set.plates, firstLightIsSun);
}

bool LoadSetFile(const wxString& path, SetFileData& data)
{
    std::vector<wxString> lines;
    if (!ReadTextFileLines(path, lines)) {
        data = SetFileData();
        return false;
    }
    data = ParseSetFileLines(lines);
    return true;
}
