// The configured colour scheme applied to the main window's controls.
#include "editor/MainFrame.h"

void MyFrame::ApplyColourScheme() {}
