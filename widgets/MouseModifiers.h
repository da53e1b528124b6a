// The modifier that varies what a click or drag does ("Alt or Shift"), read
// in one place for every control and view.
#pragma once

class wxKeyboardState;

// Alt or Shift held in a mouse event. Most Linux window managers keep Alt
// with a mouse button for moving windows, so the program never sees such a
// click; Shift counts the same wherever Alt does.
bool AltOrShiftDown(const wxKeyboardState& state);
