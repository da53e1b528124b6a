// Start-up of the program.
#include "editor/App.h"

bool MyApp::OnInit()
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Lanterra");
    frame->Show();
    return true;
}
