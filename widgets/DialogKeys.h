// Escape and Return in the program's dialogs, whose skinned OK and Cancel are
// no native buttons the toolkit's dialog would find.
#pragma once

class wxDialog;
class wxWindow;

// From now on Escape in `dialog` does what a click on `cancel` does, or what
// its close box does when `cancel` is null; Return does what a click on `ok`
// does, unless the focus is on a button of the dialog, which takes its own
// Return, or `ok` is null. A button that is hidden or disabled is not clicked.
void InstallDialogKeys(wxDialog* dialog, wxWindow* ok, wxWindow* cancel);
