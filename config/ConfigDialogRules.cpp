// The configuration dialog's field and popup rules.
#include "config/ConfigDialogRules.h"

#include "sets/ValueParsers.h"

#include <cmath>

// Turns field text into numbers, and stored settings into popup entries and back, with no window
// or shared state. Out-parameters are written only on success, so callers can pass a live setting
// directly.
const char* const kSizeEntries[kSizeEntryCount] = {
    "", "full", "1/2", "1/4", "1/8", "1/16", "4096x2048", "2048x1024", "1024x512", "512x256", "360x180", "256x128"};

const char* const kLayoutEntries[kLayoutEntryCount] = {
    "none", "Long/Lat", "Angular", "MirrorBall", "C_VCross", "C_HCross", "C_SlicedMap1", "C_SlicedMap2(xsi)"};

bool ParseFieldNumber(const wxString& text, double& value)
{
    double parsed = 0.0;
    if (!ReadLeadingDecimal(text, parsed) || std::fabs(parsed) > kFieldNumberLimit) return false;
    value = parsed + 0.0;  // -0 is kept as 0
    return true;
}

bool ParseFieldInteger(const wxString& text, int& value)
{
    double parsed = 0.0;
    if (!ParseFieldNumber(text, parsed)) return false;
    value = TruncateToInt(parsed);
    return true;
}

int PopupEntryFor(int entry, int count) { return (entry >= 0 && entry < count) ? entry : 0; }

SizeDisplay SizeDisplayFor(int sizX)
{
    if (sizX > 0) return {true, 0};
    // -10 gives entry 11, "256x128"; -11 gives 12, past the table, and shows the blank entry.
    const long long entry = 1LL - sizX; // no overflow for the most negative int
    return {false, entry < kSizeEntryCount ? static_cast<int>(entry) : 0};
}

bool SizeCodeForEntry(int entry, int& sizX)
{
    if (entry <= 0 || entry >= kSizeEntryCount) return false;
    sizX = 1 - entry;
    return true;
}

int LayoutEntryFor(int kind)
{
    // Kind 3 shows entry 4, "C_VCross"; kind 4 has a name but no popup entry, so it shows "none".
    return (kind >= -1 && kind < kLayoutPopupCount - 1) ? kind + 1 : 0;
}

int LayoutKindForEntry(int entry) { return entry - 1; }
