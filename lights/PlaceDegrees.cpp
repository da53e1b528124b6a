// Decimal degrees, their split and their limits.
#include "lights/PlaceDegrees.h"

#include "sets/ValueParsers.h"

// Converts angles between decimal degrees and degrees, minutes and seconds, keeps latitude and
// longitude within their limits and pads the text of a position label; the functions are
// independent and share no state.
double DmsToDecimal(const DmsAngle& angle)
{
    const double parts = angle.minutes / 60.0 + angle.seconds / 3600.0;
    return DegreesCountNegative(angle.degrees) ? angle.degrees - parts : angle.degrees + parts;
}

DmsAngle DecimalToDms(double decimal)
{
    const float value = ToFloat(decimal);
    const float degrees = std::trunc(value);
    const float fraction = value - degrees;
    const float minutes60 = std::fabs(fraction * 60.0f);
    const float minutes = std::trunc(minutes60);
    DmsAngle angle;
    angle.degrees = degrees;
    angle.minutes = minutes;
    angle.seconds = (minutes60 - minutes) * 60.0f;
    return angle;
}

double LimitLatitude(double latitude)
{
    if (latitude > 90.0) return 90.0;
    if (latitude < -90.0) return -90.0;
    return latitude;
}

double WrapLongitude(double longitude)
{
    if (longitude >= -180.0 && longitude <= 180.0) return longitude;
    // 190 gives fmod(370, 360) = 10 and so -170; -190 gives fmod(-10, 360) = -10, which the added
    // turn makes 350 and so 170.
    double turn = std::fmod(longitude + 180.0, 360.0);
    if (turn < 0.0) turn += 360.0;
    return turn - 180.0;
}

wxString PlaceLabel(const char* prefix, double value)
{
    wxString number = DecimalText(value);
    if (number.length() < 10) number.Pad(10 - number.length(), ' ', false);
    return wxString(prefix) + " " + number;
}
