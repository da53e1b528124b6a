// Value parsers of key = value lines.
#include "sets/ValueParsers.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// The text after the first "=", or the whole line when it has none.
wxString AfterEquals(const wxString& line)
{
    const size_t eq = line.find('=');
    return eq == wxString::npos ? line : line.substr(eq + 1);
}

bool IsAsciiDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

bool IsWhite(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

wxString ParseTextValue(const wxString& line)
{
    if (line.length() > 1 && line.find('"', 1) != wxString::npos) {
        const size_t open = line.find('"');
        const size_t close = line.find('"', open + 1);
        return close == wxString::npos ? line.substr(open + 1) : line.substr(open + 1, close - open - 1);
    }
    const wxString rest = AfterEquals(line);
    size_t start = 0;
    while (start < rest.length() && (rest[start] == ' ' || rest[start] == '\t')) ++start;
    return rest.substr(start);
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
    value = 0.0;
    const size_t n = text.length();
    size_t i = 0;
    while (i < n && IsWhite(text[i])) ++i;

    // Collect the longest prefix of the form [+-] digits [. digits] [e [+-] digits]
    // as plain ASCII; from_chars then converts it without any locale.
    std::string number;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    size_t digits = 0;
    while (i < n && IsAsciiDigit(text[i])) {
        number += static_cast<char>(text[i].GetValue());
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        number += '.';
        ++i;
        while (i < n && IsAsciiDigit(text[i])) {
            number += static_cast<char>(text[i].GetValue());
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            exponent += static_cast<char>(text[j].GetValue());
            ++j;
        }
        if (j < n && IsAsciiDigit(text[j])) {
            while (j < n && IsAsciiDigit(text[j])) {
                exponent += static_cast<char>(text[j].GetValue());
                ++j;
            }
            number += exponent;
            i = j;
        }
    }
    end = i;

    double parsed = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (result.ec != std::errc() || !std::isfinite(parsed)) {
        // Out of range: an underflow is 0 anyway, an overflow has no value.
        return false;
    }
    value = parsed;
    return true;
}

double LeadingDecimal(const wxString& text)
{
    double value = 0.0;
    ReadLeadingDecimal(text, value);
    return value;
}

int LeadingInt(const wxString& text) { return TruncateToInt(LeadingDecimal(text)); }

double ParseDecimalValue(const wxString& line) { return LeadingDecimal(AfterEquals(line)); }

wxString DecimalText(double value) { return wxString::FromCDouble(value, 6); }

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

void SplitColourParts(const wxString& text, wxString& red, wxString& green, wxString& blue)
{
    auto split = [](const wxString& whole, wxString& before, wxString& after) {
        const size_t comma = whole.find(',');
        if (comma == wxString::npos) {
            before = after = whole;
        } else {
            before = whole.substr(0, comma);
            after = whole.substr(comma + 1);
        }
    };
    wxString rest;
    split(text, red, rest);
    split(rest, green, blue);
}

ColourTriple ParseSunColourValue(const wxString& line)
{
    wxString red, green, blue;
    SplitColourParts(AfterEquals(line), red, green, blue);
    ColourTriple colour;
    colour.red = LeadingInt(red);
    colour.green = LeadingInt(green);
    colour.blue = LeadingInt(blue);
    return colour;
}
