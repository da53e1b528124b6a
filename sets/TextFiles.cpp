// Whole text files as lines, and atomic file replacement.
#include "sets/TextFiles.h"

#include "imaging/AtomicFile.h"
#include "sets/ValueParsers.h"

#include <wx/convauto.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

// Whether the bytes are plain ASCII without NUL, looked at eight at a time.
bool PlainAscii(const unsigned char* b, size_t n)
{
    if (std::memchr(b, 0, n)) return false;
    uint64_t bits = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, b + i, 8);
        bits |= word;
    }
    for (; i < n; ++i) bits |= b[i];
    return (bits & 0x8080808080808080ull) == 0;
}

// Index of the first `what` in c[from, n), or n.
size_t NextOf(const wchar_t* c, size_t n, size_t from, wchar_t what)
{
    const wchar_t* at = from < n ? std::wmemchr(c + from, what, n - from) : nullptr;
    return at ? size_t(at - c) : n;
}

size_t CountOf(const wchar_t* c, size_t n, wchar_t what)
{
    size_t count = 0;
    for (size_t at = NextOf(c, n, 0, what); at < n; at = NextOf(c, n, at + 1, what)) ++count;
    return count;
}

// Appends a line's UTF-8 and CR LF to `bytes`; false when it cannot be
// encoded.
bool AppendEncoded(std::wstring_view line, std::string& bytes)
{
    if (!line.empty()) {
        const size_t length = wxConvUTF8.FromWChar(nullptr, 0, line.data(), line.size());
        if (length == wxCONV_FAILED || length == 0) return false;
        const size_t at = bytes.size();
        bytes.resize(at + length);
        if (wxConvUTF8.FromWChar(&bytes[at], length, line.data(), line.size()) != length) return false;
    }
    bytes += "\r\n";
    return true;
}

} // namespace

TextLines::TextLines(const std::vector<wxString>& lines)
{
    size_t chars = 0;
    for (const wxString& line : lines) chars += line.length();
    Reserve(lines.size(), chars);
    for (const wxString& line : lines) Add(std::wstring_view(WideChars(line), line.length()));
}

void TextLines::Add(std::wstring_view line)
{
    m_lines.push_back({m_chars.size(), line.size()});
    m_chars.append(line.data(), line.size());
}

void TextLines::Reserve(size_t lines, size_t chars)
{
    m_lines.reserve(lines);
    m_chars.reserve(chars);
}

void TextLines::Clear()
{
    m_chars.clear();
    m_lines.clear();
}

std::vector<wxString> TextLines::Strings() const
{
    std::vector<wxString> strings;
    strings.reserve(size());
    for (size_t i = 0; i < size(); ++i) strings.emplace_back((*this)[i].data(), (*this)[i].size());
    return strings;
}

bool TextLines::operator==(const TextLines& other) const
{
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != other[i]) return false;
    return true;
}

// CR LF, LF and CR each end a line; the last line needs no end.
void TextLines::SplitChars()
{
    const wchar_t* c = m_chars.data();
    const size_t n = m_chars.size();
    m_lines.clear();
    m_lines.reserve(CountOf(c, n, L'\n') + CountOf(c, n, L'\r') + 1);
    size_t lf = NextOf(c, n, 0, L'\n');
    size_t cr = NextOf(c, n, 0, L'\r');
    size_t start = 0;
    while (start < n) {
        const size_t end = std::min(lf, cr);
        m_lines.push_back({start, end - start});
        if (end == n) break;
        size_t next = end + 1;
        if (c[end] == L'\r' && next < n && c[next] == L'\n') ++next;
        if (lf < next) lf = NextOf(c, n, next, L'\n');
        if (cr < next) cr = NextOf(c, n, next, L'\r');
        start = next;
    }
}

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

void TextLine::AddTo(TextLines& lines) const
{
    lines.Add(std::wstring_view(m_large.empty() ? m_small : m_large.data(), m_length));
}

bool DecodeText(const char* bytes, size_t size, TextLines& lines)
{
    lines.Clear();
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
    std::wstring& wide = lines.m_chars;
    if (PlainAscii(b, size)) {
        wide.resize(size);
        if (wxConvUTF8.ToWChar(&wide[0], size, bytes, size) != size) {
            wide.clear();
            return false;
        }
        lines.SplitChars();
        return true;
    }

    wxConvAuto conv(wxFONTENCODING_ISO8859_1);
    const size_t length = conv.ToWChar(nullptr, 0, bytes, size);
    if (length == wxCONV_FAILED) return false;
    wide.assign(length + 1, L'\0');
    if (length > 0 && conv.ToWChar(&wide[0], length, bytes, size) == wxCONV_FAILED) {
        wide.clear();
        return false;
    }
    wide.resize(length);
    // The UTF-16 and UTF-32 converters let through what is no character (a
    // pair of low surrogates, a value above U+10FFFF); such text could be
    // neither shown nor saved, so the file counts as undecodable.
    bool noCharacter = false;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<uint32_t>(wide[i]);
        noCharacter |= c > 0x10FFFF || (c - 0xD800) < 0x800;
    }
    if (noCharacter) {
        wide.clear();
        return false;
    }
    lines.SplitChars();
    return true;
}

bool DecodeTextLines(const char* bytes, size_t size, std::vector<wxString>& lines)
{
    TextLines text;
    const bool decoded = DecodeText(bytes, size, text);
    lines = text.Strings();
    return decoded;
}

bool ReadTextFile(const wxString& path, TextLines& lines)
{
    lines.Clear();
    std::FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file) return false;
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    return DecodeText(bytes.data(), bytes.size(), lines);
}

bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines)
{
    TextLines text;
    const bool read = ReadTextFile(path, text);
    lines = text.Strings();
    return read;
}

bool EncodeText(const TextLines& lines, std::string& bytes)
{
    bytes.clear();
    size_t total = 0;
    for (size_t i = 0; i < lines.size(); ++i) total += lines[i].size() + 2;
    bytes.reserve(total);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!AppendEncoded(lines[i], bytes)) return false;
    return true;
}

bool EncodeTextLines(const std::vector<wxString>& lines, std::string& bytes)
{
    bytes.clear();
    size_t total = 0;
    for (const wxString& line : lines) total += line.length() + 2;
    bytes.reserve(total);
    for (const wxString& line : lines)
        if (!AppendEncoded(WideView(line), bytes)) return false;
    return true;
}

bool WriteFileAtomic(const wxString& path, const std::string& bytes)
{
    const std::string target(static_cast<const char*>(path.fn_str()));
    return !target.empty() && WriteBytesAtomically(target, bytes);
}

bool WriteTextFile(const wxString& path, const TextLines& lines)
{
    std::string bytes;
    return EncodeText(lines, bytes) && WriteFileAtomic(path, bytes);
}

bool WriteTextFileLines(const wxString& path, const std::vector<wxString>& lines)
{
    std::string bytes;
    return EncodeTextLines(lines, bytes) && WriteFileAtomic(path, bytes);
}

