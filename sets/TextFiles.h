// Whole text files as lines: decoding any encoding the program meets on
// reading, UTF-8 with CR LF on writing, and atomic replacement of a file.
#pragma once
#include <wx/string.h>

#include <string>
#include <vector>

// Decodes a text file's bytes into lines: a byte-order mark selects its
// Unicode encoding, otherwise UTF-8, falling back to Latin-1 when the bytes are
// not valid UTF-8. CR LF, LF and CR each end a line. False when the bytes
// cannot be decoded; `lines` is then empty.
bool DecodeTextLines(const char* bytes, size_t size, std::vector<wxString>& lines);
// Reads a text file into lines. False when it cannot be opened, read or
// decoded. Logs nothing.
bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines);

// UTF-8 without byte-order mark, each line followed by CR LF. False when a
// line cannot be encoded.
bool EncodeTextLines(const std::vector<wxString>& lines, std::string& bytes);
// Replaces `path` with the bytes through the atomic writer (WriteBytesAtomically):
// on failure the old file is left as it was and false is returned. An
// existing file's permissions are kept. Logs nothing.
bool WriteFileAtomic(const wxString& path, const std::string& bytes);
// EncodeTextLines then WriteFileAtomic.
bool WriteTextFileLines(const wxString& path, const std::vector<wxString>& lines);

