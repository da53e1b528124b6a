// The place an image file was taken at: the GPS latitude and longitude of its
// EXIF metadata, read as numbers.
#pragma once
#include <string>

// One GPS angle as the file stores it: degrees, minutes and seconds (each not
// negative in a well-formed file), present only when the file has the tag.
struct GpsAngle
{
    bool present = false;
    double degrees = 0.0, minutes = 0.0, seconds = 0.0;
};

// The GPS tags of an image. The references are the first letter of the
// reference tags ('N' / 'S', 'E' / 'W'), 0 when the tag is missing.
struct GpsPosition
{
    GpsAngle latitude, longitude;
    char latitudeRef = 0, longitudeRef = 0;

    bool South() const { return latitudeRef == 'S' || latitudeRef == 's'; }
    bool West() const { return longitudeRef == 'W' || longitudeRef == 'w'; }
};

enum class GpsReadStatus
{
    Read,       // at least one of latitude and longitude was found
    NoGps,      // a recognised image without a usable GPS position
    Unreadable, // missing, unreadable or not an image FreeImage recognises
};

// Reads the GPS position of the image at `path` (file-system encoding). The
// format is recognised by content through g_imageFileIO and only the header is
// loaded, so a large or damaged picture costs nothing; the file is closed on
// every path. GPSLatitude and GPSLongitude are read as their three rationals
// through FreeImage's EXIF GPS metadata; a minutes or seconds part of 0/0
// counts as 0, an angle with any other zero denominator is left out. A
// latitude outside 0 .. 90 degrees or a longitude outside 0 .. 180 makes the
// whole position NoGps. A TIFF file's GPS directory, which FreeImage does not
// read, is read here from the file's directories.
GpsReadStatus ReadGpsPosition(const std::string& path, GpsPosition& position);
