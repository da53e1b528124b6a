// The set description file (.ibl, .sdr) as plain data: the format's keys and
// section markers, the parser every reader of set files goes through, the
// writer of its lines, the set's values parsed and turned back into lines,
// and the text-file reading and atomic writing beneath. No window is involved.
#pragma once
#include "sets/LightRecords.h"
#include "sets/OpenSet.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <wx/string.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Everything a set file says. Header and maps start from an empty set; the
// loaded flags stay 0 (they belong to the image loading).
struct SetFileData
{
    SetHeader header;
    MapRecords maps = EmptyMapRecords();
    bool hasSun = false;        // a SUNcolor key was met for a light
    bool isSetFile = false;     // a section marker or a key of the format was met
    bool keptQuotes = false;    // a text held double quotes, kept as typographic ones
    ColourTriple sunColour;     // from SUNcolor only, never from a light
    std::vector<LightRecord> lights;  // in file order; the first is named "Sun" unless named otherwise
    std::vector<PlateRecord> plates;
};

// The sections of a set file, each started by its marker line ("[Header]",
// "[Background]", "[Enviroment]", "[Reflection]", "[Sun]", "[Light<n>]",
// "[Plate<n>]"); None before the first marker.
enum class SetFileSection { None, Header, Background, Environment, Reflection, Sun, Light, Plate };

// The keys of a set file. The map keys are one key per map: their spelling
// takes the map's prefix (BG, EV, REF), given as a map index beside the key.
enum class SetFileKey {
    PreviewFile, IconFile, Name, Author, Location, Comment, Link, Date, Time, GeoLat, GeoLong, Height, North,
    MapFile, MapObject, MapCode, MapU, MapV, MapHeight, MapGround, MapMulti, MapGamma,
    SunName, SunColour, SunMulti, SunU, SunV,
    LightName, LightColour, LightMulti, LightU, LightV,
    PlateFile, PlateThumb, PlatePreview, PlateU, PlateV, PlateRoll, PlateHFov, PlateRealHFov, PlateMulti,
    PlateGamma, PlateWidth, PlateDistance, PlateHeight
};

// True for the keys that name a file of the set (the header's icon and
// preview, each map's file and object, each plate's file, thumbnail and preview).
bool IsSetFileNameKey(SetFileKey key);

// One line of a set file as the parser meets it: a section marker, a comment
// line or a line with a key of the format. Lines that are none of these
// (blank ones, unknown keys) give no record.
struct SetFileRecord
{
    enum Kind { Marker, Comment, Key };
    Kind kind = Key;
    SetFileSection section = SetFileSection::None; // the section the line stands in; a marker's own
    SetFileKey key = SetFileKey::Name;             // a Key record's key
    int map = -1;                                  // its map index for a map key, otherwise -1
    size_t lineIndex = 0;                          // the line's place in the file, from 0
    std::wstring_view line;                        // the line from its first character that is no blank
};

// Visits the records of the lines in file order. Every line counts, the first
// included. A key counts only as a line's own key (at its start, before its
// "="); section markers and comment markers (";", "#", "--") only at a
// line's start.
void ReadSetFileRecords(const TextLines& lines, const std::function<void(const SetFileRecord&)>& visit);

// The text of a comment record's line: without its marker, and for ";" and
// "#" without one blank after it.
wxString SetFileCommentText(const SetFileRecord& comment);

// Writes set-file lines in the format's spelling at the end of a list.
class SetFileWriter
{
public:
    explicit SetFileWriter(TextLines& out) : m_out(out) {}

    void Marker(SetFileSection section, int number = 0); // "[Light3]"; the number left out below 1
    void Comment(const wxString& text);                 // "; text", nothing for an empty text
    void EndSection();                                  // the empty line after a section
    // `map` chooses the map of a map key and is ignored for the others.
    void Text(SetFileKey key, const wxString& value, int map = -1);   // key = "value"
    void Number(SetFileKey key, double value, int decimals = 6, int map = -1);
    void Int(SetFileKey key, int value, int map = -1);
    // The same with two blanks before "=", as the format has it for some keys.
    void WideNumber(SetFileKey key, double value, int map = -1);
    void WideInt(SetFileKey key, int value);
    // Starts a key line of another form: "<key> = " on `line`.
    TextLine& Key(TextLine& line, SetFileKey key, int map = -1);

    TextLines& Lines() { return m_out; }

private:
    TextLines& m_out;
};

// Parses the lines of a set file. Every line counts, the first included. A
// key counts only as a line's own key (at its start, before its "="); section
// markers and comment markers only at a line's start. Light and plate keys
// before any light or plate section are ignored. Comment lines belong to the
// map, light or plate section they stand in; in the header, whose comment is
// its Comment key, and before any section they are dropped.
SetFileData ParseSetFileText(const TextLines& lines);
SetFileData ParseSetFileLines(const std::vector<wxString>& lines);

// Copies what a file carries into the open set's records, keeping what a
// reset keeps (the icon size, the maps' statistics) and the loaded flags.
void TakeReadRecords(const SetFileData& data, SetHeader& header, MapRecords& maps);

// The lines of the set file for a set, in the writer's order and formats
// (no line ends). A map is written when its image loaded or it names a file;
// the icon name likewise; a written map's projection code 0 becomes 1 in
// `maps`. Light 0 is written as "[Sun]" when `firstLightIsSun` is not 0.
std::vector<wxString> BuildSetFileLines(const SetHeader& header, MapRecords& maps,
                                        const std::vector<LightRecord>& lights,
                                        const std::vector<PlateRecord>& plates, int firstLightIsSun);
std::vector<wxString> BuildSetFileLines(SetFileData& set, int firstLightIsSun);
// The same lines in one buffer; the last form writes them into `out`,
// reusing its room.
TextLines BuildSetFileText(const SetHeader& header, MapRecords& maps, const std::vector<LightRecord>& lights,
                           const std::vector<PlateRecord>& plates, int firstLightIsSun);
TextLines BuildSetFileText(SetFileData& set, int firstLightIsSun);
void BuildSetFileText(SetFileData& set, int firstLightIsSun, TextLines& out);

// The turn fraction written for North (degrees): in [0, 1), never "-0".
double NorthTurnFraction(double northDegrees);

// Why a file gives no set.
enum SetFileProblem {
    SET_FILE_READ,        // none: the set was read
    SET_FILE_UNREADABLE,  // it cannot be opened, read or decoded
    SET_FILE_NOT_A_SET    // it holds text, but no section marker or key of the format
};

// ReadTextFile then ParseSetFileText. False (with `data` an empty set,
// and the reason in `problem`) when the file cannot be read or is no set file:
// the set must then not be tied to that file. An empty file reads as an empty set.
bool LoadSetFile(const wxString& path, SetFileData& data, SetFileProblem* problem = nullptr);
