// The "Alt or Shift" reading of mouse events.
#include "widgets/MouseModifiers.h"

#include <wx/kbdstate.h>

bool AltOrShiftDown(const wxKeyboardState& state) { return state.AltDown() || state.ShiftDown(); }
