// The configuration dialog's rules that need no window: reading number fields
// and the mapping between stored settings and popup entries.
#pragma once
#include <wx/string.h>

// Reads the leading decimal number of a field's text ("." as the decimal
// point, blanks skipped, optional sign, fraction and exponent; "2.2x" gives
// 2.2). A text that does not start with a number, or one beyond
// kFieldNumberLimit, leaves
// `value` unchanged and returns false. "inf", "nan" and hex are not numbers.
bool ParseFieldNumber(const wxString& text, double& value);
// The same, truncated toward zero into an int (12.7 gives 12, -3.9 gives -3).
bool ParseFieldInteger(const wxString& text, int& value);

// Size popup: entry i stands for the SizeCode 1 - i; entry 0 is blank and
// stands for an explicit width and height typed into the fields.
constexpr int kSizeEntryCount = 12;
extern const char* const kSizeEntries[kSizeEntryCount];
constexpr int kLayoutEntryCount = 8; // "none" then the seven layouts
constexpr int kLayoutPopupCount = 5; // the layout popups offer "none" to "C_VCross"
extern const char* const kLayoutEntries[kLayoutEntryCount];

// Entry a popup of `count` entries shows for `entry`: itself when it names
// one, otherwise 0.
int PopupEntryFor(int entry, int count);

// What the size fields and popup of a record show for a stored SizX.
struct SizeDisplay
{
    bool fieldsShown; // the fields hold SizX and SizY; otherwise both are empty
    int entry;        // the size popup's entry
};
SizeDisplay SizeDisplayFor(int sizX);

// SizeCode a pick of size entry `entry` stores, or false for the blank entry,
// which stands for the typed size and stores nothing.
bool SizeCodeForEntry(int entry, int& sizX);

// Layout popups: entry i stands for the ReprojectionKind i - 1 ("none" is -1).
int LayoutEntryFor(int kind);
int LayoutKindForEntry(int entry);
