// Whole text files as lines, and atomic file replacement.
#include "sets/TextFiles.h"

#include "imaging/AtomicFile.h"

#include <wx/convauto.h>

#include <cstdio>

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

    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = wide[i];
        if (c != L'\r' && c != L'\n') continue;
        lines.emplace_back(wide.data() + start, i - start);
        if (c == L'\r' && i + 1 < length && wide[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    if (start < length) lines.emplace_back(wide.data() + start, length - start);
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
    for (const wxString& line : lines) {
        if (!line.empty()) {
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

