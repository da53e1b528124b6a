// Value parsers of key = value lines.
#include "sets/ValueParsers.h"

#include <wx/strconv.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Index just past the first "=", or 0 when the line has none.
size_t AfterEqualsIndex(std::wstring_view line)
{
    const size_t eq = line.find(L'=');
    return eq == std::wstring_view::npos ? 0 : eq + 1;
}

bool IsAsciiDigit(wchar_t c) { return static_cast<uint32_t>(c - L'0') < 10u; }

// Blank, tab, and LF to CR.
bool IsWhite(wchar_t c) { return c <= L' ' && (c == L' ' || static_cast<uint32_t>(c - L'\t') < 5u); }

// The longest leading number of c[i, n) from its digits or "." (after a
// sign, `negative` when "-"), of the form digits [. digits] [e [+-] digits];
// `end` is the index past it. The characters are narrowed as plain ASCII, so
// from_chars converts them without any locale; a number too long for the
// stack buffer goes through a string.
bool ScanDecimalCharByChar(const wchar_t* c, size_t i, size_t n, bool negative, double& value, size_t& end)
{
    const size_t digitsBegin = i;
    size_t digits = 0;
    while (i < n && IsAsciiDigit(c[i])) ++i, ++digits;
    if (i < n && c[i] == L'.') {
        ++i;
        while (i < n && IsAsciiDigit(c[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (c[i] == L'e' || c[i] == L'E')) {
        size_t j = i + 1;
        if (j < n && (c[j] == L'+' || c[j] == L'-')) ++j;
        if (j < n && IsAsciiDigit(c[j])) {
            while (j < n && IsAsciiDigit(c[j])) ++j;
            i = j;
        }
    }
    end = i;

    char small[128];
    std::string large;
    const size_t length = (negative ? 1 : 0) + (i - digitsBegin);
    char* text = small;
    if (length > sizeof small) {
        large.resize(length);
        text = &large[0];
    }
    size_t k = 0;
    if (negative) text[k++] = '-';
    // Digits, ".", "e" and signs only: ASCII, narrowed one to one.
    const size_t digitsLength = i - digitsBegin;
    if (Latin1Converter().FromWChar(text + k, digitsLength, c + digitsBegin, digitsLength) != digitsLength) return false;
    k += digitsLength;

    double parsed = 0.0;
    const auto result = std::from_chars(text, text + k, parsed);
    // Out of range: an underflow is 0 anyway, an overflow has no value.
    if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool ScanDecimal(const wchar_t* c, size_t i, size_t n, double& value, size_t& end)
{
    value = 0.0;
    while (i < n && IsWhite(c[i])) ++i;
    bool negative = false;
    if (i < n && (c[i] == L'+' || c[i] == L'-')) {
        negative = c[i] == L'-';
        ++i;
    }
    if (i >= n || (!IsAsciiDigit(c[i]) && c[i] != L'.')) return false;
    // From a digit or ".", from_chars reads the same numbers as the form
    // above and stops where it does (it takes no sign, infinity or NaN from
    // there, and no hexadecimal in its general format). It reads the rest of
    // the text narrowed in one call, a byte per character; a longer rest, or
    // one with characters above U+00FF, is read character by character.
    constexpr size_t kMostNarrowed = 128;
    const size_t count = n - i;
    char narrow[kMostNarrowed];
    if (count > kMostNarrowed || Latin1Converter().FromWChar(narrow, count, c + i, count) != count)
        return ScanDecimalCharByChar(c, i, n, negative, value, end);
    double parsed = 0.0;
    const auto result = std::from_chars(narrow, narrow + count, parsed);
    if (result.ptr == narrow) return false;
    end = i + size_t(result.ptr - narrow);
    // Out of range: an underflow is 0 anyway, an overflow has no value.
    if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
    value = negative ? -parsed : parsed;
    return true;
}

double DecimalAt(std::wstring_view text, size_t from)
{
    double value = 0.0;
    size_t end = 0;
    ScanDecimal(text.data(), from, text.size(), value, end);
    return value;
}

} // namespace

const wxMBConv& Latin1Converter()
{
    static const wxCSConv latin1(wxFONTENCODING_ISO8859_1);
    return latin1;
}

wxString ParseTextValue(const wxString& line) { return ParseTextValue(WideView(line)); }

wxString ParseTextValue(std::wstring_view line)
{
    constexpr size_t npos = std::wstring_view::npos;
    if (line.size() > 1 && line.find(L'"', 1) != npos) {
        // To the line's last quote: a text an older writer stored with quotes
        // inside reads whole.
        const size_t open = line.find(L'"');
        size_t close = line.rfind(L'"');
        if (close == open) close = npos;
        return FromWideView(close == npos ? line.substr(open + 1) : line.substr(open + 1, close - open - 1));
    }
    size_t start = AfterEqualsIndex(line);
    while (start < line.size() && (line[start] == L' ' || line[start] == L'\t')) ++start;
    return FromWideView(line.substr(start));
}

bool HoldsUnkeepableSetText(const wxString& text)
{
    return WideView(text).find_first_of(L"\"\r\n") != std::wstring_view::npos;
}

namespace {

// `paired`: a quote with none open before it opens (the text as typed, where
// what follows the quote is not typed yet), except as an inch mark after a
// digit; otherwise only one at the start of a word opens.
wxString KeepableText(const wxString& text, bool paired)
{
    const std::wstring_view v = WideView(text);
    if (v.find_first_of(L"\"\r\n") == std::wstring_view::npos) return text;
    std::wstring out;
    out.reserve(v.size());
    int open = 0;  // quotes opened and not closed before i
    for (size_t i = 0; i < v.size(); ++i) {
        const wchar_t c = v[i];
        if (c == L'\u201C') ++open;
        if (c == L'\u201D' && open > 0) --open;
        if (c == L'"') {
            const bool wordStart = i == 0 || v[i - 1] == L' ' || v[i - 1] == L'\t' || v[i - 1] == L'(' ||
                                   v[i - 1] == L'[' || v[i - 1] == L'\u201C' || v[i - 1] == L'\r' || v[i - 1] == L'\n';
            const bool opens = wordStart || (paired && open == 0 && !(v[i - 1] >= L'0' && v[i - 1] <= L'9'));
            out += opens ? L'\u201C' : L'\u201D';
            open += opens ? 1 : (open > 0 ? -1 : 0);
        } else if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < v.size() && v[i + 1] == L'\n') continue;  // CR LF is one break
            out += L' ';
        } else {
            out += c;
        }
    }
    return wxString(out.data(), out.size());
}

} // namespace

wxString KeepableSetText(const wxString& text) { return KeepableText(text, false); }

wxString KeepableTypedText(const wxString& text) { return KeepableText(text, true); }

FieldReading ReadFieldNumber(const wxString& text, double limit) { return ReadFieldNumber(text, FieldRange{-limit, limit}); }

FieldReading ReadFieldNumber(const wxString& text, FieldRange range)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    FieldReading read;
    double value = 0.0;
    if (!ReadWholeDecimal(trimmed, value)) {
        read.fault = FieldNumberFault::Unreadable;
        return read;
    }
    if (value < range.low || value > range.high) {
        read.fault = FieldNumberFault::OutOfRange;
        value = value < range.low ? range.low : range.high;
    }
    read.value = value + 0.0;
    return read;
}

wxString RangeEndText(double value)
{
    wxString text = FixedText(value, 6);
    if (text.find('.') == wxString::npos) return text;
    while (text.EndsWith("0")) text.RemoveLast();
    if (text.EndsWith(".")) text.RemoveLast();
    return text == "-0" ? wxString("0") : text;
}

wxString FieldNumberMessage(const wxString& typed, const FieldReading& read, double limit, const wxString& stored)
{
    return FieldNumberMessage(typed, read, FieldRange{-limit, limit}, stored);
}

wxString FieldNumberMessage(const wxString& typed, const FieldReading& read, FieldRange range, const wxString& stored)
{
    wxString text = typed;
    text.Trim(true).Trim(false);
    if (text.empty()) return wxString();
    if (read.fault == FieldNumberFault::Unreadable)
        return wxString::Format("\"%s\" is not a number the field can hold.\nIt holds %s.", text, stored);
    if (read.fault == FieldNumberFault::OutOfRange)
        return wxString::Format("\"%s\" is beyond what the field can hold (%s to %s).\nIt holds %s.", text,
                                RangeEndText(range.low), RangeEndText(range.high), stored);
    return wxString();
}

bool ReadLeadingDecimal(const wxString& text, double& value)
{
    size_t end = 0;
    return ScanLeadingDecimal(text, value, end);
}

bool ReadWholeDecimal(const wxString& text, double& value)
{
    size_t end = 0;
    double parsed = 0.0;
    if (!ScanLeadingDecimal(text, parsed, end) || end != text.length()) return false;
    value = parsed;
    return true;
}

bool ScanLeadingDecimal(const wxString& text, double& value, size_t& end)
{
    return ScanDecimal(WideChars(text), 0, text.length(), value, end);
}

double LeadingDecimal(const wxString& text) { return DecimalAt(WideView(text), 0); }

int LeadingInt(const wxString& text) { return LeadingInt(WideView(text)); }

int LeadingInt(std::wstring_view text) { return TruncateToInt(DecimalAt(text, 0)); }

double ParseDecimalValue(const wxString& line) { return ParseDecimalValue(WideView(line)); }

double ParseDecimalValue(std::wstring_view line) { return DecimalAt(line, AfterEqualsIndex(line)); }

size_t FormatFixed(char* buffer, size_t size, double value, int decimals)
{
    const auto r = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, std::clamp(decimals, 0, 60));
    return r.ec == std::errc() ? size_t(r.ptr - buffer) : 0;
}

size_t FormatInt(char* buffer, size_t size, int value, int minDigits)
{
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    const size_t sign = value < 0 ? 1 : 0;
    const size_t n = size_t(r.ptr - digits) - sign;
    const size_t zeros = size_t(std::clamp(minDigits, 0, 12)) > n ? size_t(std::clamp(minDigits, 0, 12)) - n : 0;
    if (sign + zeros + n > size) return 0;
    size_t k = 0;
    if (sign) buffer[k++] = '-';
    std::memset(buffer + k, '0', zeros);
    k += zeros;
    std::memcpy(buffer + k, digits + sign, n);
    return k + n;
}

wxString FixedText(double value, int decimals)
{
    char buffer[kMaxFixedText];
    return wxString::FromAscii(buffer, FormatFixed(buffer, sizeof buffer, value, decimals));
}

wxString DecimalText(double value) { return FixedText(value, 6); }

wxString FloatDecimalText(double value) { return DecimalText(double(ToFloat(value))); }

double ParseNumberValue(const wxString& line) { return ParseDecimalValue(line); }

int TruncateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

float ToFloat(double value)
{
    if (std::isnan(value)) return static_cast<float>(value);
    return static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

void ColourPartStarts(const wxString& text, size_t begin, size_t starts[3])
{
    ColourPartStarts(WideView(text), begin, starts);
}

void ColourPartStarts(std::wstring_view text, size_t begin, size_t starts[3])
{
    constexpr size_t npos = std::wstring_view::npos;
    const size_t first = text.find(L',', begin);
    starts[0] = begin;
    starts[1] = first == npos ? begin : first + 1;
    const size_t second = text.find(L',', starts[1]);
    starts[2] = second == npos ? starts[1] : second + 1;
}

bool ReadDecimalAt(const wxString& text, size_t from, double& value)
{
    return ReadDecimalAt(WideView(text), from, value);
}

bool ReadDecimalAt(std::wstring_view text, size_t from, double& value)
{
    size_t end = 0;
    return ScanDecimal(text.data(), from, text.size(), value, end);
}

ColourTriple ParseSunColourValue(const wxString& line) { return ParseSunColourValue(WideView(line)); }

ColourTriple ParseSunColourValue(std::wstring_view line)
{
    size_t at[3];
    ColourPartStarts(line, AfterEqualsIndex(line), at);
    ColourTriple colour;
    colour.red = TruncateToInt(DecimalAt(line, at[0]));
    colour.green = TruncateToInt(DecimalAt(line, at[1]));
    colour.blue = TruncateToInt(DecimalAt(line, at[2]));
    return colour;
}
