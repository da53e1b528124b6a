// Geographic positions: decimal degrees and their split into degrees, minutes
// and seconds, the limits of latitude and longitude, and the labels that show
// a position. North and east are positive.
#pragma once
#include <wx/string.h>

#include <cmath>

// One angle as degrees, minutes and seconds. The sign sits on the degrees
// alone: their sign bit, so a negative zero counts as negative.
struct DmsAngle
{
    double degrees = 0.0, minutes = 0.0, seconds = 0.0;
};

inline bool DegreesCountNegative(double degrees) { return std::signbit(degrees); }

// d + m / 60 + s / 3600 for degrees that count as positive, d - m / 60 - s / 3600
// for the others.
double DmsToDecimal(const DmsAngle& angle);

// The split the coordinates dialog shows, worked in single precision: degrees
// the integral part (toward zero, -0.5 giving -0), minutes the integral part
// of |fraction x 60|, seconds the rest of that x 60.
DmsAngle DecimalToDms(double decimal);

// Latitude held to -90 .. 90; longitude brought into -180 .. 180 by whole
// turns. Both need a finite value: callers refuse NaN and infinity first.
double LimitLatitude(double latitude);
double WrapLongitude(double longitude);

// `prefix` and the value with six decimals, right-aligned in ten places, "."
// whatever the locale ("la  48.500000").
wxString PlaceLabel(const char* prefix, double value);
