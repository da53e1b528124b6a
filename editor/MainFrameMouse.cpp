// Mouse events over the main window and those its children pass up: the end
// of a position pick and the colour pick on the big view.
#include "editor/MainFrame.h"

void MyFrame::OnMouse(wxMouseEvent& event) { event.Skip(); }
