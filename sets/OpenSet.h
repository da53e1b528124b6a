// The records of the open set (header and the three maps), the projection
// codes and the editor pages, with the values of an empty set.
#pragma once
#include "imaging/MapStats.h"

#include <wx/string.h>

#include <array>

// The editor's page, and the map kind handed to the image routines. A map's
// index in the map records is its page value minus 1.
enum EditorTab {
    TAB_ICON = 0,
    TAB_BACKGROUND = 1,
    TAB_ENVIRONMENT = 2,
    TAB_REFLECTION = 3,
    TAB_PLATES = 4
};

enum MapIndex { MAP_INDEX_BACKGROUND = 0, MAP_INDEX_ENVIRONMENT = 1, MAP_INDEX_REFLECTION = 2 };

inline int MapIndexOfTab(EditorTab tab) { return static_cast<int>(tab) - 1; }

// Projection code of a map. Codes below 1 count as spherical.
enum MapProjection {
    PROJ_SPHERICAL = 1,
    PROJ_CYLINDRICAL = 2,
    PROJ_ANGULAR_MAP = 3,
    PROJ_RECTANGULAR = 4,
    PROJ_CUBIC_STRIP = 5,
    PROJ_CUBIC_HORIZONTAL_CROSS = 6,
    PROJ_CUBIC_VERTICAL_CROSS = 7
};

// "spherical" ... "cubic vertical cross"; nullptr for a code above 7.
const char* MapProjectionLabel(int code);

// Header of the open set. The mixed-case names are the set-file keys.
struct SetHeader
{
    int iconWidth = 0;   // size of the icon as last loaded; kept by a reset
    int iconHeight = 0;
    wxString ICOfile;
    wxString Name;
    wxString PREVIEWfile;
    wxString Author;
    wxString Location;
    wxString Comment;
    wxString Link;
    double GEOlat = 0.0;
    double GEOlong = 0.0;
    int day = 0, month = 0, year = 0;       // all 0: no date
    int hour = 0, minute = 0, second = 0;   // all 0: no time
    double Height = 0.0;
    double North = 0.0;  // degrees; the file stores a fraction of a turn
    int iconLoaded = 0;
    int previewLoaded = 0;
};

// One map of the open set (background, environment or reflection).
struct MapRecord
{
    MapStats stats;      // kept by a reset
    wxString file;       // relative to the set folder
    wxString comment;
    int map = PROJ_SPHERICAL;
    int imageWidth = 0;
    int imageHeight = 0;
    float u = 0.0f;
    float v = 0.0f;
    int height = 0;
    float multi = 1.0f;
    float gamma = 1.0f;  // 2.2 for the background after a reset
    int loaded = 0;
    float ground = 0.0f;
    wxString object;
};

using MapRecords = std::array<MapRecord, 3>;

// Sun state of an empty set.
constexpr float kResetSunMax = 1.4f;
constexpr float kResetBackgroundGamma = 2.2f;

// Empty-set values of the header. The icon size is kept.
void ResetSetHeader(SetHeader& header);
// Empty-set values of one map (index 0 background, 1 environment, 2
// reflection). The statistics are kept.
void ResetMapRecord(MapRecord& record, int mapIndex);
// Both of the above for the whole set.
void ResetSetRecords(SetHeader& header, MapRecords& maps);
// A header and maps as an empty set has them, from freshly built records.
SetHeader EmptySetHeader();
MapRecords EmptyMapRecords();
