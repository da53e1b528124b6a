// Whole text files as lines: decoding any encoding the program meets on
// reading, UTF-8 with CR LF on writing, and atomic replacement of a file.
#pragma once
#include "imaging/AtomicFile.h"

#include <wx/string.h>

#include <string>
#include <string_view>
#include <vector>

// Lines of text in one buffer, without their line ends: what a text file
// decodes to and what the file writers build. Line i is a view into the
// buffer, valid until the next line is added.
class TextLines
{
    struct Span
    {
        size_t begin, length;
    };

public:
    // The lines in order: for (std::wstring_view line : lines)
    class Iterator
    {
    public:
        Iterator(const wchar_t* chars, const Span* span) : m_chars(chars), m_span(span) {}
        std::wstring_view operator*() const { return std::wstring_view(m_chars + m_span->begin, m_span->length); }
        Iterator& operator++()
        {
            ++m_span;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_span != other.m_span; }

    private:
        const wchar_t* m_chars;
        const Span* m_span;
    };

    TextLines() = default;
    explicit TextLines(const std::vector<wxString>& lines);

    size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    std::wstring_view operator[](size_t i) const
    {
        return std::wstring_view(m_chars.data() + m_lines[i].begin, m_lines[i].length);
    }

    Iterator begin() const { return Iterator(m_chars.data(), m_lines.data()); }
    Iterator end() const { return Iterator(m_chars.data(), m_lines.data() + m_lines.size()); }

    void Add(std::wstring_view line);
    void Reserve(size_t lines, size_t chars);
    void Clear();
    // Each line as a string of its own.
    std::vector<wxString> Strings() const;

    bool operator==(const TextLines& other) const;
    bool operator!=(const TextLines& other) const { return !(*this == other); }

private:
    friend bool DecodeText(const char* bytes, size_t size, TextLines& lines);
    friend class TextLine;
    void SplitChars();  // m_chars as they were decoded, line ends included

    std::wstring m_chars;
    std::vector<Span> m_lines;
};

// Decodes a text file's bytes into lines: a byte-order mark selects its
// Unicode encoding, otherwise UTF-8, falling back to Latin-1 when the bytes are
// not valid UTF-8. CR LF, LF and CR each end a line. False when the bytes
// cannot be decoded; `lines` is then empty.
bool DecodeText(const char* bytes, size_t size, TextLines& lines);

// The same into a string per line.
bool DecodeTextLines(const char* bytes, size_t size, std::vector<wxString>& lines);

// One line of text put together from pieces at the end of a list of lines.
// ASCII pieces gather in a small buffer of their own and are widened
// together; no other line may be added to the list before End().
//
//     TextLine(lines).Key("BG", "u").Fixed(u, 6).End();   // adds "BGu = 0.500000"
class TextLine
{
public:
    explicit TextLine(TextLines& lines);
    TextLine& Key(const char* prefix, const char* name);  // "<prefix><name> = "
    TextLine& Ascii(const char* text);
    TextLine& Text(const wxString& text);
    TextLine& Char(char c);                         // an ASCII character
    TextLine& Int(int value, int minDigits = 1);    // printf's "%.*d"
    TextLine& Fixed(double value, int decimals);    // printf's "%.*f", "." always
    void End();

private:
    char* Room(size_t n);  // room for n ASCII characters
    void Widen();          // the gathered ASCII onto the line
    TextLines& m_lines;
    size_t m_begin;        // where the line starts in the list's characters
    size_t m_count;        // lines in the list when this one started
    char m_ascii[512];
    size_t m_asciiLength = 0;
};

// Reads a text file into lines. False when it cannot be opened, read or
// decoded. Logs nothing.
bool ReadTextFile(const wxString& path, TextLines& lines);
bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines);

// UTF-8 without byte-order mark, each line followed by CR LF. False when a
// line cannot be encoded.
bool EncodeText(const TextLines& lines, std::string& bytes);
bool EncodeTextLines(const std::vector<wxString>& lines, std::string& bytes);
// Replaces `path` with the bytes through the atomic writer (WriteBytesAtomically):
// on failure the old file is left as it was and false is returned. An
// existing file's permissions are kept. Logs nothing.
bool WriteFileAtomic(const wxString& path, const std::string& bytes);
// EncodeText then WriteFileAtomic.
bool WriteTextFile(const wxString& path, const TextLines& lines);
bool WriteTextFileLines(const wxString& path, const std::vector<wxString>& lines);
// EncodeText, then `path` as one file of `batch`; a line that cannot be
// encoded fails the batch.
bool WriteTextFile(FileBatch& batch, const wxString& path, const TextLines& lines);

