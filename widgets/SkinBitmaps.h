// The skin pictures every skinned control draws from, loaded once at start-up
// from the img folder and kept for the whole run.
#pragma once
#include <wx/bitmap.h>
#include <wx/string.h>

#include <vector>

namespace SkinBitmaps {

constexpr int kLoadCount = 84;

// File name (without folder and ".png") of load `index`, 0 .. kLoadCount - 1.
const char* NameAt(int index);

// The handle of load `index`.
const wxBitmap& At(int index);

// The first handle loaded from file `name` ("popupbutton"); an invalid bitmap
// when no load has that name.
const wxBitmap& Get(const wxString& name);

// Path of load `index` inside `skinFolder` (which ends with a separator).
wxString PathAt(const wxString& skinFolder, int index);

// Performs the 84 loads from `skinFolder` as PNG. Files that are missing or
// cannot be decoded leave an invalid bitmap; their names are returned (each
// once, in load order) and reported in one collected error message.
std::vector<wxString> Load(const wxString& skinFolder);

// Tests only: puts `bitmap` into every load of file `name`.
void SetForTest(const wxString& name, const wxBitmap& bitmap);

} // namespace SkinBitmaps
