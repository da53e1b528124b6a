// Paths of the set's files: the one join of folder and name, the checks that
// a name read from a file or typed by the user stays one path component, and
// the names the program gives the set's files.
#pragma once
#include <wx/string.h>

#include <string>

extern wxString g_pathSeparator;   // "/" between folder and name in every path

// Folder + separator + name. An empty folder means the current directory, so
// the bare name is returned rather than a path at the file-system root.
wxString JoinPath(const wxString& folder, const wxString& name);

// A name read from a set file that is to become a path: not empty, no
// separator, no NUL, not "." or "..".
bool IsSinglePathComponent(const wxString& name);
// True when a name holds a blank (white space) or a double quote: the lines of
// an OBJ or MTL file that name another file end at a blank, and a set file
// keeps no double quote in a text, so such a name cannot be a file the set's
// objects point at.
bool HoldsBlankOrQuote(const wxString& name);
// The name a set file holds for a file or folder named `name` (its text
// rule: each double quote typographic, each line break a blank). A file the
// program writes or copies for a set is written under this name, so the set
// names the file on disk.
wxString SetFileKeptName(const wxString& name);
// True when a set file holds `name` as it is.
bool SetFileKeepsName(const wxString& name);
// A name from a set file that may lead into sub-folders of the set folder:
// "/"-separated parts that are each one path component, not absolute.
bool IsInnerRelativePath(const wxString& name);

// Folder joined with an image name from the set file; empty (nothing to
// load) when the name is not a single path component.
wxString SetFileImagePath(const wxString& folder, const wxString& name);

// The path in the file-system encoding, as FreeImage and the C library take
// it; empty when it cannot be encoded.
std::string NarrowPath(const wxString& path);

// True when both paths name one existing file (one device and inode), however
// they are spelt.
bool IsSameFile(const wxString& a, const wxString& b);

// Copies `source` over `target` through the atomic writer, so a failed copy
// leaves an existing target as it was. False when nothing was copied.
bool CopyFileOver(const wxString& source, const wxString& target);

// True for names ending in ".ibl" or ".sdr", in any case.
bool HasSetFileExtension(const wxString& path);

// Name of the preview made from the background file: the part before "_Bg"
// when it occurs past the first character, else the name less its last four
// characters (nothing when shorter than 5), followed by "_Prev.jpg".
wxString PreviewNameFromBackground(const wxString& backgroundFile);
