// Joining paths, checking the names that become paths and naming the set's files.
#include "sets/Paths.h"

#include "imaging/AtomicFile.h"
#include "sets/ValueParsers.h"

#include <string_view>

#include <sys/stat.h>

// A variable rather than a constant, so the name check below tests for it as well as for "/".
wxString g_pathSeparator = "/";

// A separator is added just when the folder lacks one: "sets" and "sets/" with "a.ibl" both give
// "sets/a.ibl".
wxString JoinPath(const wxString& folder, const wxString& name)
{
    // One string, returned as it is: the toolkit's strings are copied, not moved.
    const bool separated = folder.empty() || folder.EndsWith(g_pathSeparator);
    wxString path;
    path.reserve(folder.length() + (separated ? 0 : g_pathSeparator.length()) + name.length());
    path << folder;
    if (!separated) path << g_pathSeparator;
    path << name;
    return path;
}

bool IsSinglePathComponent(const wxString& name)
{
    const std::wstring_view n = WideView(name);
    if (n.empty() || n == L"." || n == L"..") return false;
    if (n.find(L'/') != std::wstring_view::npos) return false;
    if (!g_pathSeparator.empty() && name.find(g_pathSeparator) != wxString::npos) return false;
    // A C string ends at a NUL, so a name holding one would open a different, shorter path.
    return n.find(L'\0') == std::wstring_view::npos;
}

bool HoldsBlankOrQuote(const wxString& name)
{
    for (const wchar_t c : WideView(name))
        if (c == L'"' || c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x85 || c == 0xA0 || c == 0x2007 ||
            c == 0x202F || c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029)
            return true;
    return false;
}

wxString SetFileKeptName(const wxString& name) { return KeepableSetText(name); }

bool SetFileKeepsName(const wxString& name) { return !HoldsUnkeepableSetText(name); }

// Checks the parts between slashes one by one. "maps/a.hdr" passes; "/a.hdr", "maps//a.hdr" and
// "maps/" fail on an empty part, "../a.hdr" on its first.
bool IsInnerRelativePath(const wxString& name)
{
    if (name.empty()) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = name.find('/', start);
        if (!IsSinglePathComponent(name.substr(start, slash == wxString::npos ? wxString::npos : slash - start)))
            return false;
        if (slash == wxString::npos) return true;
        start = slash + 1;
    }
}

wxString SetFileImagePath(const wxString& folder, const wxString& name)
{
    return IsSinglePathComponent(name) ? JoinPath(folder, name) : wxString();
}

std::string NarrowPath(const wxString& path)
{
    // The conversion gives a null pointer or empty text when it fails, and std::string must not be
    // built from null.
    const wxCharBuffer name = path.fn_str();
    return name.data() ? std::string(name.data()) : std::string();
}

// stat follows links, so a link and its target count as the same file. If either path cannot be
// examined the answer is false.
bool IsSameFile(const wxString& a, const wxString& b)
{
    struct stat sa, sb;
    if (::stat(NarrowPath(a).c_str(), &sa) != 0 || ::stat(NarrowPath(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CopyFileOver(const wxString& source, const wxString& target)
{
    const std::string from = NarrowPath(source);
    const std::string to = NarrowPath(target);
    return !from.empty() && !to.empty() && CopyFileAtomically(from, to);
}

bool HasSetFileExtension(const wxString& path)
{
    const wxString lower = path.Lower();
    return lower.EndsWith(".ibl") || lower.EndsWith(".sdr");
}

// "Room_Bg.hdr" and "Room.hdr" both give "Room_Prev.jpg". "_Bg.hdr" has the mark at 0, so it loses
// its last four characters instead and gives "_Bg_Prev.jpg".
wxString PreviewNameFromBackground(const wxString& backgroundFile)
{
    const int marker = backgroundFile.Find("_Bg");
    if (marker >= 1) return backgroundFile.Left(static_cast<size_t>(marker)) + "_Prev.jpg";
    if (backgroundFile.length() < 5) return "_Prev.jpg";
    return backgroundFile.Left(backgroundFile.length() - 4) + "_Prev.jpg";
}
