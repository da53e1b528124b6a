// Whole text files as lines, and atomic file replacement.
#include "sets/TextFiles.h"

#include "imaging/AtomicFile.h"
#include "imaging/RegularFiles.h"
#include "sets/ValueParsers.h"

#include <wx/convauto.h>

#include <algorithm>
#include <cassert>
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

// 1 when `c` is no Unicode character (above U+10FFFF or a surrogate), else
// 0, worked out without a branch.
uint32_t NoCharacter(uint32_t c)
{
    const uint32_t above = ((c >> 16) + 0xFFEFu) >> 16;          // c >> 16 is 17 or more
    const uint32_t surrogate = (((c >> 11) ^ 0x1Bu) - 1u) >> 31;  // c >> 11 is 0xD800 >> 11
    return above | surrogate;
}

// Whether every one of the n wide characters is a Unicode character; four
// are looked at per step.
bool AllCharacters(const wchar_t* c, size_t n)
{
    uint32_t bad = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        bad |= NoCharacter(uint32_t(c[i])) | NoCharacter(uint32_t(c[i + 1])) | NoCharacter(uint32_t(c[i + 2])) |
               NoCharacter(uint32_t(c[i + 3]));
    for (; i < n; ++i) bad |= NoCharacter(uint32_t(c[i]));
    return bad == 0;
}

// Whether UTF-8 bytes can decode to what is no character: only a sequence
// led by 0xED (a surrogate) or by 0xF0 or above (a long form of one, or a
// value above U+10FFFF) can.
bool MayDecodeToNoCharacter(const unsigned char* b, size_t n)
{
    if (std::memchr(b, 0xED, n)) return true;
    // A byte is 0xF0 or above when its four high bits are set.
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, b + i, 8);
        high |= w & (w << 1) & (w << 2) & (w << 3);
    }
    for (; i < n; ++i) high |= b[i] & (b[i] << 1) & (b[i] << 2) & (b[i] << 3);
    return (high & 0x8080808080808080ull) != 0;
}

// Index of the first `what` in c[from, n), or n.
size_t NextOf(const wchar_t* c, size_t n, size_t from, wchar_t what)
{
    const wchar_t* at = from < n ? std::wmemchr(c + from, what, n - from) : nullptr;
    return at ? size_t(at - c) : n;
}

// Appends a line's UTF-8 and CR LF to `bytes`; false when it cannot be
// encoded.
bool AppendEncoded(std::wstring_view line, std::string& bytes)
{
    if (!line.empty()) {
        // Four bytes per character always suffice; one call converts.
        const size_t at = bytes.size();
        bytes.resize(at + 4 * line.size());
        const size_t length = wxConvUTF8.FromWChar(&bytes[at], 4 * line.size(), line.data(), line.size());
        if (length == wxCONV_FAILED || length == 0) {
            bytes.resize(at);
            return false;
        }
        bytes.resize(at + length);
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
    for (const std::wstring_view line : *this) strings.push_back(FromWideView(line));
    return strings;
}

bool TextLines::operator==(const TextLines& other) const
{
    if (size() != other.size()) return false;
    Iterator theirs = other.begin();
    for (const std::wstring_view line : *this) {
        if (line != *theirs) return false;
        ++theirs;
    }
    return true;
}

// CR LF, LF and CR each end a line; the last line needs no end.
void TextLines::SplitChars()
{
    const wchar_t* c = m_chars.data();
    const size_t n = m_chars.size();
    m_lines.clear();
    m_lines.reserve(n / 16 + 1);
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

TextLine::TextLine(TextLines& lines)
    : m_lines(lines), m_begin(lines.m_chars.size()), m_count(lines.m_lines.size())
{
}

char* TextLine::Room(size_t n)
{
    if (m_asciiLength + n > sizeof m_ascii) Widen();
    return m_ascii + m_asciiLength;
}

void TextLine::Widen()
{
    if (m_asciiLength == 0) return;
    // ASCII is UTF-8: the library's converter widens it in one pass.
    std::wstring& chars = m_lines.m_chars;
    const size_t at = chars.size();
    chars.resize(at + m_asciiLength);
    if (wxConvUTF8.ToWChar(&chars[at], m_asciiLength, m_ascii, m_asciiLength) != m_asciiLength) chars.resize(at);
    m_asciiLength = 0;
}

TextLine& TextLine::Ascii(const char* text)
{
    size_t n = std::char_traits<char>::length(text);
    if (m_asciiLength + n <= sizeof m_ascii) {
        std::memcpy(m_ascii + m_asciiLength, text, n);
        m_asciiLength += n;
        return *this;
    }
    while (n > 0) {
        const size_t part = std::min(n, sizeof m_ascii);
        std::memcpy(Room(part), text, part);
        m_asciiLength += part;
        text += part;
        n -= part;
    }
    return *this;
}

TextLine& TextLine::Char(char c)
{
    *Room(1) = c;
    ++m_asciiLength;
    return *this;
}

TextLine& TextLine::Key(const char* prefix, const char* name) { return Ascii(prefix).Ascii(name).Ascii(" = "); }

TextLine& TextLine::Text(const wxString& text)
{
    Widen();
    m_lines.m_chars.append(WideChars(text), text.length());
    return *this;
}

TextLine& TextLine::Int(int value, int minDigits)
{
    constexpr size_t room = 24;
    m_asciiLength += FormatInt(Room(room), room, value, minDigits);
    return *this;
}

TextLine& TextLine::Fixed(double value, int decimals)
{
    m_asciiLength += FormatFixed(Room(kMaxFixedText), kMaxFixedText, value, decimals);
    return *this;
}

void TextLine::End()
{
    Widen();
    assert(m_lines.m_lines.size() == m_count && "no other line is added while one is built");
    m_lines.m_lines.push_back({m_begin, m_lines.m_chars.size() - m_begin});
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
    // A byte per character, as Latin-1 reads it.
    std::wstring& wide = lines.m_chars;
    auto widenBytes = [&] {
        wide.resize(size);
        if (Latin1Converter().ToWChar(&wide[0], size, bytes, size) != size) {
            wide.clear();
            return false;
        }
        lines.SplitChars();
        return true;
    };
    // Plain ASCII (no byte-order mark can be) reads the same in every
    // encoding the converter would pick.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (PlainAscii(b, size)) return widenBytes();

    // A byte-order mark starts with one of these bytes; only then, and for
    // a text too short to tell (the converter finds no text in a lone
    // partial UTF-8 sequence), is the converter that looks for one needed.
    // Otherwise the text is UTF-8 when it is valid UTF-8 and Latin-1 (every
    // byte one character) when not, as that converter reads it.
    const bool marked = size <= 4 || b[0] == 0x00 || b[0] == 0xEF || b[0] == 0xFE || b[0] == 0xFF;
    wxConvAuto automatic(wxFONTENCODING_ISO8859_1);  // does nothing until used
    const wxMBConv* conv = marked ? static_cast<const wxMBConv*>(&automatic) : &wxConvUTF8;
    const size_t length = conv->ToWChar(nullptr, 0, bytes, size);
    if (length == wxCONV_FAILED) return !marked && widenBytes();
    wide.resize(length);
    if (length > 0 && conv->ToWChar(&wide[0], length, bytes, size) == wxCONV_FAILED) {
        wide.clear();
        return false;
    }
    // The UTF-8, UTF-16 and UTF-32 converters let through what is no
    // character (a surrogate, a value above U+10FFFF); such text could be
    // neither shown nor saved, so the file counts as undecodable.
    if ((marked || MayDecodeToNoCharacter(b, size)) && !AllCharacters(wide.data(), length)) {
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
    const FilePtr file = OpenRegularFile(std::string(path.fn_str()));
    if (!file) return false;
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
    if (std::ferror(file.get()) != 0) return false;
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
    // Room for ASCII text, and for the widest a line's conversion can ask.
    size_t total = 0, longest = 0;
    for (const std::wstring_view line : lines) {
        total += line.size() + 2;
        longest = std::max(longest, line.size());
    }
    bytes.reserve(total + 3 * longest);
    for (const std::wstring_view line : lines)
        if (!AppendEncoded(line, bytes)) return false;
    return true;
}

bool EncodeTextLines(const std::vector<wxString>& lines, std::string& bytes)
{
    return EncodeText(TextLines(lines), bytes);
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
    return WriteTextFile(path, TextLines(lines));
}

bool WriteTextFile(FileBatch& batch, const wxString& path, const TextLines& lines)
{
    std::string bytes;
    const std::string target(static_cast<const char*>(path.fn_str()));
    if (!EncodeText(lines, bytes)) return batch.Write(target, [](std::FILE*) { return false; });
    return batch.WriteBytes(target, bytes);
}

