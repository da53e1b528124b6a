// Entry point: hands control to the toolkit, which creates MyApp.
#include "editor/App.h"

wxIMPLEMENT_APP(MyApp);
