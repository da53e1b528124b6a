// Fuzzes the KML placemark reader on raw file bytes: a refused document says
// why, and every placemark read (from a refused one those before the fault)
// has a finite place in range and a UTF-8 name.
#include "fuzz/FuzzSupport.h"
#include "lights/KmlPlacemarks.h"

#include <cmath>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    std::vector<Placemark> placemarks(1, Placemark{"kept", 1.0, 2.0});
    std::string error;
    if (!ParseKmlPlacemarks(bytes, size, placemarks, error))
        fuzz::Require(!error.empty(), "a refused document says why");
    fuzz::Require(!placemarks.empty() && placemarks[0].name == "kept", "the list before stays first");
    for (const Placemark& p : placemarks) {
        fuzz::Require(std::isfinite(p.latitude) && p.latitude >= -90.0 && p.latitude <= 90.0,
                      "latitudes are finite and within -90 .. 90", wxString::FromUTF8(p.name));
        fuzz::Require(std::isfinite(p.longitude) && p.longitude >= -180.0 && p.longitude <= 180.0,
                      "longitudes are finite and within -180 .. 180", wxString::FromUTF8(p.name));
        const wxString name = wxString::FromUTF8(p.name.data(), p.name.size());
        fuzz::Require(p.name.empty() || !name.empty(), "names are UTF-8");
    }
    return 0;
}
