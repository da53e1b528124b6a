// Value parsers of key = value lines, shared by the set reader, the collection
// scan and the HTML sheets. Numbers use "." whatever the locale.
#pragma once
#include "sets/ColourTriple.h"

#include <wx/string.h>

// Text value: when a double quote stands after the first character, the text
// after the first quote up to the next one (or to the end); otherwise the text
// after the first "=" (the whole line without one) less its leading blanks.
wxString ParseTextValue(const wxString& line);

// Number value: the text after the first "=" (the whole line without one),
// leading white space skipped, the longest leading decimal number taken.
// No number, or one outside the range of a double, gives 0; the result is
// always finite.
double ParseDecimalValue(const wxString& line);

// The collection scan's and HTML sheets' number reader: the same rules.
double ParseNumberValue(const wxString& line);

// Reads a decimal number at the start of `text` (after white space) without
// looking for "=". Returns false, and 0 in `value`, when none can be read.
bool ReadLeadingDecimal(const wxString& text, double& value);
// The same reading, also giving the index just past the number.
bool ScanLeadingDecimal(const wxString& text, double& value, size_t& end);
// True when the whole text (after leading white space) is one decimal number;
// `value` is left unchanged otherwise.
bool ReadWholeDecimal(const wxString& text, double& value);

// The number ReadLeadingDecimal reads at the start of `text`; 0 without one.
double LeadingDecimal(const wxString& text);
// That number truncated toward zero (TruncateToInt); 0 without one.
int LeadingInt(const wxString& text);

// Six decimals with "." whatever the locale, as fields and files show numbers.
wxString DecimalText(double value);
// The same of the value as single precision stores it (ToFloat first).
wxString FloatDecimalText(double value);

// Truncates toward zero into an int, clamped to the int range.
int TruncateToInt(double value);

// A double brought into single precision; values beyond the float range
// become the largest float of their sign instead of an infinity.
float ToFloat(double value);

// Colour value "r,g,b" after the first "=": each part read as a decimal
// number and truncated toward zero. Where a comma is missing, both sides of
// the split are the whole text, so "255" gives 255,255,255 and "1,2" 1,2,2.
ColourTriple ParseSunColourValue(const wxString& line);

// Splits "r,g,b" at its first two commas; where a comma is missing, both sides
// of that split are the whole remaining text.
void SplitColourParts(const wxString& text, wxString& red, wxString& green, wxString& blue);
