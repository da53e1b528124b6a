// Whole text files as lines, and atomic file replacement.
#include "sets/TextFiles.h"

#include "imaging/AtomicFile.h"
#include "sets/ValueParsers.h"

#include <wx/convauto.h>

#include <algorithm>
#include <cstdio>

namespace {

// CR LF, LF and CR each end a line; the last line needs no end. The text is
// ASCII bytes or wide characters.
template <class Char>
void SplitLines(const Char* text, size_t length, std::vector<wxString>& lines)
{
    // The toolkit's strings cannot be moved: the vector must never grow.
    size_t ends = 0;
    for (size_t i = 0; i < length; ++i) ends += text[i] == '\n' || text[i] == '\r';
    lines.reserve(ends + 1);
    wchar_t small[256];
    std::vector<wchar_t> large;
    auto add = [&](size_t start, size_t n) {
        wchar_t* wide = small;
        if (n > sizeof small / sizeof small[0]) {
            large.resize(n);
            wide = large.data();
        }
        std::copy(text + start, text + start + n, wide);
        lines.emplace_back(wide, n);
    };
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        const Char c = text[i];
        if (c != '\r' && c != '\n') continue;
        add(start, i - start);
        if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < length) add(start, length - start);
}

} // namespace

TextLine& TextLine::Put(const wchar_t* chars, size_t n)
{
    if (m_large.empty() && m_length + n <= sizeof m_small / sizeof m_small[0]) {
        std::copy(chars, chars + n, m_small + m_length);
    } else {
        if (m_large.empty()) m_large.assign(m_small, m_length);
        m_large.append(chars, n);
    }
    m_length += n;
    return *this;
}

TextLine& TextLine::PutAscii(const char* chars, size_t n)
{
    wchar_t wide[64];
    while (n > 0) {
        const size_t part = std::min(n, sizeof wide / sizeof wide[0]);
        for (size_t i = 0; i < part; ++i) wide[i] = static_cast<unsigned char>(chars[i]);
        Put(wide, part);
        chars += part;
        n -= part;
    }
    return *this;
}

TextLine& TextLine::Ascii(const char* text) { return PutAscii(text, std::char_traits<char>::length(text)); }

TextLine& TextLine::Key(const char* prefix, const char* name) { return Ascii(prefix).Ascii(name).Ascii(" = "); }

TextLine& TextLine::Text(const wxString& text) { return Put(WideChars(text), text.length()); }

TextLine& TextLine::Int(int value, int minDigits)
{
    char buffer[24];
    return PutAscii(buffer, FormatInt(buffer, sizeof buffer, value, minDigits));
}

TextLine& TextLine::Fixed(double value, int decimals)
{
    char buffer[kMaxFixedText];
    return PutAscii(buffer, FormatFixed(buffer, sizeof buffer, value, decimals));
}

void TextLine::AddTo(std::vector<wxString>& lines) const
{
    lines.emplace_back(m_large.empty() ? m_small : m_large.data(), m_length);
}

bool DecodeTextLines(const char* bytes, size_t size, std::vector<wxString>& lines)
{
    lines.clear();
    if (size == 0) return true;
    // The converter reports a file of nothing but a byte-order mark as broken.
    if (size <= 4) {
        const std::string only(bytes, size);
        if (only == "\xEF\xBB\xBF" || only == "\xFF\xFE" || only == "\xFE\xFF" ||
            only == std::string("\xFF\xFE\0\0", 4) || only == std::string("\0\0\xFE\xFF", 4))
            return true;
    }
    // Plain ASCII (no byte-order mark can be) reads the same in every
    // encoding the converter would pick: widen it as it stands.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (std::all_of(b, b + size, [](unsigned char c) { return c != 0 && c < 0x80; })) {
        SplitLines(b, size, lines);
        return true;
    }

    wxConvAuto conv(wxFONTENCODING_ISO8859_1);
    const size_t length = conv.ToWChar(nullptr, 0, bytes, size);
    if (length == wxCONV_FAILED) return false;
    std::vector<wchar_t> wide(length + 1, L'\0');
    if (length > 0 && conv.ToWChar(wide.data(), length, bytes, size) == wxCONV_FAILED) return false;
    // The UTF-16 and UTF-32 converters let through what is no character (a
    // pair of low surrogates, a value above U+10FFFF); such text could be
    // neither shown nor saved, so the file counts as undecodable.
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned long>(wide[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    }

    SplitLines(wide.data(), length, lines);
    return true;
}

bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines)
{
    lines.clear();
    std::FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file) return false;
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    return DecodeTextLines(bytes.data(), bytes.size(), lines);
}

bool EncodeTextLines(const std::vector<wxString>& lines, std::string& bytes)
{
    bytes.clear();
    size_t total = 0;
    for (const wxString& line : lines) total += line.length() + 2;
    bytes.reserve(total);
    for (const wxString& line : lines) {
        const wchar_t* c = WideChars(line);
        const size_t n = line.length();
        if (std::all_of(c, c + n, [](wchar_t w) { return w >= 0 && w < 0x80; })) {
            bytes.append(c, c + n);  // ASCII is its own UTF-8
        } else {
            const wxScopedCharBuffer utf8 = line.utf8_str();
            if (utf8.length() == 0) return false;
            bytes.append(utf8.data(), utf8.length());
        }
        bytes += "\r\n";
    }
    return true;
}

bool WriteFileAtomic(const wxString& path, const std::string& bytes)
{
    const std::string target(static_cast<const char*>(path.fn_str()));
    return !target.empty() && WriteBytesAtomically(target, bytes);
}

bool WriteTextFileLines(const wxString& path, const std::vector<wxString>& lines)
{
    std::string bytes;
    return EncodeTextLines(lines, bytes) && WriteFileAtomic(path, bytes);
}

