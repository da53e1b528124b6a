// Placemarks of a KML file, read with an XML parser: each Placemark's name
// and position, wherever Documents and Folders nest it and however its lines
// are laid out.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct Placemark
{
    std::string name; // UTF-8
    double latitude = 0.0, longitude = 0.0;
};

// The number in a KML value: the text without surrounding white space, a ","
// taken as the decimal point, read whole. False for anything else, NaN and
// infinity included.
bool KmlNumberValue(const std::string& text, double& value);
// A text value without surrounding white space.
std::string KmlTextValue(const std::string& text);

// Parses a KML document and appends its placemarks in file order. A
// placemark's position is its Point's first "lon,lat[,alt]" coordinates, or
// else its LookAt's longitude and latitude; one with neither is left out.
// Latitudes are held to -90 .. 90 and longitudes brought into -180 .. 180. A
// placemark without a name takes the name of the one before it. The encoding
// follows the document (UTF-8, UTF-16, Latin-1). On a document that is not
// well-formed XML, false with `error` saying what and where; the placemarks
// that ended before the fault are appended all the same.
bool ParseKmlPlacemarks(const char* bytes, size_t size, std::vector<Placemark>& placemarks, std::string& error);

// The same for the file at `path` (file-system encoding), read in pieces.
bool ReadKmlFile(const std::string& path, std::vector<Placemark>& placemarks, std::string& error);
