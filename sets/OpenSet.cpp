// Values of an empty set and the projection labels.
#include "sets/OpenSet.h"

// Zero and negative codes end in the default branch as "spherical"; 8 and above give nullptr,
// which a caller must test before using the text.
const char* MapProjectionLabel(int code)
{
    switch (code) {
    case 2: return "cylindrical";
    case 3: return "angular map";
    case 4: return "rectangular";
    case 5: return "cubic strip";
    case 6: return "cubic horizontal cross";
    case 7: return "cubic vertical cross";
    default: return code <= 1 ? "spherical" : nullptr;
    }
}

// Assigning a fresh record resets fields added later too; just the icon size is carried across.
void ResetSetHeader(SetHeader& header)
{
    const int iconWidth = header.iconWidth;
    const int iconHeight = header.iconHeight;
    header = SetHeader();
    header.iconWidth = iconWidth;
    header.iconHeight = iconHeight;
}

void ResetMapRecord(MapRecord& record, int mapIndex)
{
    const MapStats stats = record.stats;
    record = MapRecord();
    record.stats = stats;
    record.gamma = mapIndex == MAP_INDEX_BACKGROUND ? kResetBackgroundGamma : 1.0f;
}

void ResetSetRecords(SetHeader& header, MapRecords& maps)
{
    ResetSetHeader(header);
    for (int i = 0; i < 3; ++i) ResetMapRecord(maps[i], i);
}

SetHeader EmptySetHeader() { return SetHeader(); }

// Default construction alone would leave the background's gamma at 1.0; the reset makes it 2.2.
MapRecords EmptyMapRecords()
{
    MapRecords maps;
    for (int i = 0; i < 3; ++i) ResetMapRecord(maps[i], i);
    return maps;
}
