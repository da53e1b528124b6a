// One light and one back plate of a set, as the set file carries them and as
// callers hand them to the light and plate lists (which keep them as parallel
// arrays, one array per field).
#pragma once
#include <wx/string.h>

struct LightRecord
{
    wxString name;
    int red = 0;            // 0..255 in normal use; never clamped
    int green = 0;
    int blue = 0;
    double multiplier = 0.0;
    double u = 0.0;         // fraction of the panorama's width, 0 at the left
    double v = 0.0;         // fraction of its height, 0 at the top
    wxString comment;
};

// The plate list takes the fields up to the comment from a new plate and
// gives the rest its own values; the set file carries them all. Numbers a
// set file does not give keep the values the plate list gives a new plate.
struct PlateRecord
{
    wxString file;          // image file name, relative to the set folder
    wxString thumbnail;
    wxString preview;
    double roll = 0.0;      // degrees
    double u = 0.0;
    double v = 0.0;
    double hFov = 0.0;      // horizontal field of view, degrees
    double distance = 0.0;
    wxString comment;
    double realHFov = 0.0;
    double multiply = 1.0;
    double gamma = 1.0;
    int width = 1;
    int height = 0;
};

// The height / width ratio the plate view draws a plate with: 0.5 for a
// width of 0 or less (a plate whose size is not known yet).
inline double PlateAspect(int width, int height)
{
    return width > 0 ? double(height) / double(width) : 0.5;
}
