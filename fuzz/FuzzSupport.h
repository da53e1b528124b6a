// Shared helpers of the fuzz targets: turning the fuzzer's bytes into the text
// a reader is handed, and stopping with a message when a property fails.
#pragma once
#include <wx/string.h>
#include <wx/strconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <type_traits>

namespace fuzz {

// One line of text as the file readers produce it: UTF-8 when the bytes are
// valid UTF-8, Latin-1 otherwise (every byte a character, NUL included).
inline wxString LineFromBytes(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    wxString text = wxString::FromUTF8(bytes, size);
    if (text.empty() && size > 0) text = wxString(bytes, wxConvISO8859_1, size);
    return text;
}

// A property that must hold: reports it and aborts, which libFuzzer records as
// a crash with the input that caused it.
inline void Require(bool holds, const char* what, const wxString& detail = wxString())
{
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n%s\n", what, static_cast<const char*>(detail.utf8_str()));
    std::abort();
}

// The same with a detail that is only worked out when the property fails,
// so that passing runs do not pay for building it.
template <class MakeDetail, class = std::enable_if_t<std::is_invocable_r_v<wxString, MakeDetail&>>>
inline void Require(bool holds, const char* what, MakeDetail&& detail)
{
    if (!holds) Require(false, what, detail());
}

// A path made from a name in a set file: inside `folder` and one entry of it.
inline void RequireEntryOf(const wxString& folder, const wxString& path, const wxString& detail)
{
    const std::wstring_view f(folder.wc_str(), folder.length());
    const std::wstring_view p(path.wc_str(), path.length());
    Require(p.size() > f.size() && p.substr(0, f.size()) == f && p[f.size()] == L'/',
            "a path from the set file starts in the set folder", detail);
    const std::wstring_view rest = p.substr(f.size() + 1);
    Require(!rest.empty() && rest != L"." && rest != L".." && rest.find(L'/') == std::wstring_view::npos &&
                rest.find(L'\0') == std::wstring_view::npos,
            "a path from the set file names one entry of the set folder", detail);
}

} // namespace fuzz
