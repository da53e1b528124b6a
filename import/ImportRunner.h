// The HDR import run that the program puts behind the interface services'
// import runner: the dialog over the main window, run modally, its outcome read.
#pragma once
#include "widgets/UiServices.h"

// Builds the import dialog as the main window's command does (its panorama
// chosen in the dialog when `panoramaPath` is empty), runs it modally and
// returns its done flag and the set it wrote. A panorama that cannot be read
// has been told to the user already and gives a cancelled outcome.
HdrImportOutcome RunImportDialog(wxWindow* parent, const wxString& panoramaPath);
