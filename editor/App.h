// The application object: start-up of the program.
#pragma once
#include <wx/wx.h>

class MyApp : public wxApp
{
public:
    bool OnInit() override;
};
