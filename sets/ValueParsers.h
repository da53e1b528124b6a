// Value parsers of key = value lines, shared by the set reader, the collection
// scan and the HTML sheets. Numbers use "." whatever the locale.
#pragma once
#include "sets/ColourTriple.h"

#include <wx/string.h>

#include <string_view>

class wxMBConv;

// The characters of a string in place, without a copy: the toolkit keeps
// strings as wide characters here, so index i is the string's character i.
inline const wchar_t* WideChars(const wxString& s)
{
    static_assert(wxUSE_UNICODE_WCHAR, "strings are read as their wide characters");
    return s.wc_str();
}

// The characters of a string as a view, without a copy, and back.
inline std::wstring_view WideView(const wxString& s) { return std::wstring_view(WideChars(s), s.length()); }
inline wxString FromWideView(std::wstring_view text) { return wxString(text.data(), text.size()); }

// Latin-1, one byte per character: it widens any bytes and narrows
// characters up to U+00FF, refusing others without a fuss.
const wxMBConv& Latin1Converter();

// Each reader below also reads a line in place, as a view of its characters.

// Text value: when a double quote stands after the first character, the text
// after the first quote up to the line's last one (or to the end); otherwise
// the text after the first "=" (the whole line without one) less its leading
// blanks.
wxString ParseTextValue(const wxString& line);
wxString ParseTextValue(std::wstring_view line);

// A text as a set file keeps it whole for every reader: readers cut a quoted
// text at its next double quote and a line ends at a line break, so each
// double quote becomes a typographic one (an opening one at the start of a
// word, a closing one elsewhere) and each line break a blank. Texts without
// either come back as they are.
wxString KeepableSetText(const wxString& text);
// The same for a text a field holds as it is typed, where what follows a
// quote is not typed yet: quotes pair in order (a"b"c keeps as a“b”c), one
// after a digit stays an inch mark (”).
wxString KeepableTypedText(const wxString& text);
// True when KeepableSetText would change the text.
bool HoldsUnkeepableSetText(const wxString& text);

// The largest magnitude a number field stores: a set or configuration file
// writes it in plain digits, so 1e30 would be 31 of them.
constexpr double kFieldNumberLimit = 1e9;

// What a number field makes of its whole text (blanks around it allowed).
enum class FieldNumberFault { None, Unreadable, OutOfRange };
struct FieldReading
{
    FieldNumberFault fault = FieldNumberFault::None;
    double value = 0.0;  // the number, -0 as 0; out of range: brought to +-limit
};
// The numbers a field keeps, its ends included.
struct FieldRange
{
    double low = -kFieldNumberLimit;
    double high = kFieldNumberLimit;
};
FieldReading ReadFieldNumber(const wxString& text, double limit = kFieldNumberLimit);
FieldReading ReadFieldNumber(const wxString& text, FieldRange range);
// What the user is told after a commit of `typed` that the field could not
// keep as typed: the range the field keeps and `stored`, what the field holds
// and shows, written as the field shows it. Empty for none.
wxString FieldNumberMessage(const wxString& typed, const FieldReading& read, double limit, const wxString& stored);
wxString FieldNumberMessage(const wxString& typed, const FieldReading& read, FieldRange range, const wxString& stored);
// A range's end as a message writes it: its digits without trailing zeros.
wxString RangeEndText(double value);

// Number value: the text after the first "=" (the whole line without one),
// leading white space skipped, the longest leading decimal number taken.
// No number, or one outside the range of a double, gives 0; the result is
// always finite.
double ParseDecimalValue(const wxString& line);
double ParseDecimalValue(std::wstring_view line);

// The collection scan's and HTML sheets' number reader: the same rules.
double ParseNumberValue(const wxString& line);

// Reads a decimal number at the start of `text` (after white space) without
// looking for "=". Returns false, and 0 in `value`, when none can be read.
bool ReadLeadingDecimal(const wxString& text, double& value);
// The same reading from index `from` of the text.
bool ReadDecimalAt(const wxString& text, size_t from, double& value);
bool ReadDecimalAt(std::wstring_view text, size_t from, double& value);
// The same reading, also giving the index just past the number.
bool ScanLeadingDecimal(const wxString& text, double& value, size_t& end);
// True when the whole text (after leading white space) is one decimal number;
// `value` is left unchanged otherwise.
bool ReadWholeDecimal(const wxString& text, double& value);

// The number ReadLeadingDecimal reads at the start of `text`; 0 without one.
double LeadingDecimal(const wxString& text);
// That number truncated toward zero (TruncateToInt); 0 without one.
int LeadingInt(const wxString& text);
int LeadingInt(std::wstring_view text);

// `decimals` decimals with "." whatever the locale (printf's "%.*f"), as
// text, or as ASCII characters written into `buffer` (their number is
// returned; kMaxFixedText characters always suffice).
wxString FixedText(double value, int decimals);
constexpr size_t kMaxFixedText = 400;
size_t FormatFixed(char* buffer, size_t size, double value, int decimals);
// An integer with at least `minDigits` digits (printf's "%.*d") written into
// `buffer`; 24 characters always suffice.
size_t FormatInt(char* buffer, size_t size, int value, int minDigits = 1);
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
ColourTriple ParseSunColourValue(std::wstring_view line);

// Where the parts of "r,g,b" start in `text` from `begin`: after its first
// two commas; where a comma is missing, the part after it starts where the
// part before it does, so "255" gives 255,255,255 and "1,2" 1,2,2. A part's
// number ends at the comma after it.
void ColourPartStarts(const wxString& text, size_t begin, size_t starts[3]);
void ColourPartStarts(std::wstring_view text, size_t begin, size_t starts[3]);
