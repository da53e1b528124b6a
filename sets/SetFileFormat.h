// The set description file (.ibl, .sdr) as plain data: its lines parsed into
// the set's values, the set turned back into lines, and the text-file reading
// and atomic writing beneath both. No window is involved.
#pragma once
#include "sets/LightRecords.h"
#include "sets/OpenSet.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <wx/string.h>

#include <string>
#include <vector>

// Everything a set file says. Header and maps start from an empty set; the
// loaded flags stay 0 (they belong to the image loading).
struct SetFileData
{
    SetHeader header;
    MapRecords maps = EmptyMapRecords();
    bool hasSun = false;        // a SUNcolor key was met for a light
    bool isSetFile = false;     // a section marker or a key of the format was met
    ColourTriple sunColour;     // from SUNcolor only, never from a light
    std::vector<LightRecord> lights;  // in file order; the first is named "Sun" unless named otherwise
    std::vector<PlateRecord> plates;
};

// The key of a set-file line: the text before its first "=" without the blanks
// around it. Empty for a line without "=" and for a comment line (";", "#" or
// "--" after leading blanks), so a key mentioned in a comment or in a value
// is never the line's key.
wxString SetFileLineKey(const wxString& line);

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
