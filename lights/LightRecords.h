// One light and one back plate as callers hand them to the light and plate
// lists; the lists keep them as parallel arrays, one array per field.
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

// The fields the plate list takes from a plate; the list adds the rest
// (real field of view, aspect, multiplier, gamma, camera height, size).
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
};
