// Tab and Shift-Tab in the order a window shows its controls: top to bottom,
// left to right within a line, whatever order they were made in.
#pragma once
#include <wx/gdicmn.h>

#include <cstddef>
#include <vector>

class wxWindow;

// The indices of `places` in the order they are shown: by their middles top
// to bottom; a place whose middle lies within half the lower height of the
// middle of a line's first place stands on that line; each line left to right.
std::vector<size_t> ShownOrder(const std::vector<wxRect>& places);

// Puts the child windows of `parent` (top-level windows aside) in the Tab
// order of ShownOrder of their places now; does nothing when they are in it.
// Called again wherever a window moves, shows or hides its controls.
void OrderTabByPlace(wxWindow* parent);

// The toolkit builds its Tab chain from the controls that take the focus
// from the keyboard when the order last changed: a control whose answer
// changes (a list that was empty) has the chain built again, its place kept.
void RenewTabChainOf(wxWindow* control);
