// Escape and Return in the program's dialogs, whose skinned OK and Cancel are
// no native buttons the toolkit's dialog would find.
#pragma once

class wxDialog;
class wxWindow;

// From now on, in `dialog`:
//  * with a popup list of the dialog open, its keys are the list's (arrows
//    move, Return or Space picks, Escape closes the list alone);
//  * Escape does what a click on `cancel` does, or what the close box does
//    when `cancel` is null;
//  * Return does what a click on `ok` does, whatever control has the focus,
//    except in a field marked with CommitsOnReturn, which takes its own
//    Return; with `ok` null Return does nothing.
// A button that is hidden or disabled is not clicked. Tab follows the places
// of the dialog's controls (OrderTabByPlace) from each showing and size on.
void InstallDialogKeys(wxDialog* dialog, wxWindow* ok, wxWindow* cancel);

// Return in `field` commits its value (its text-enter handler runs) and does
// not do the dialog's OK.
void CommitsOnReturn(wxWindow* field);
bool IsCommittedOnReturn(const wxWindow* field);
