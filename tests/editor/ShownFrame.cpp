// The main window of the editor tests.
#include "tests/editor/ShownFrame.h"

#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

namespace testsupport {

// Builds and shows the main window that editor tests work on and destroys it with the object,
// running pending events after each change so that tests see a settled window.
ShownFrame::ShownFrame()
{
    SetDefaultColours();
    MyFrame::SetIconFolder(BuiltSkinFolder());
    m_frame = new MyFrame("Lanterra");
    m_frame->m_startupDone = 1;
    m_frame->SetBackgroundColour(g_colourScheme.Cbg);
    m_frame->SetForegroundColour(g_colourScheme.Cfg);
    m_frame->StartEmptySet();
    m_frame->RefreshEditor();
    m_frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_frame->Show();
    Pump(200);
}

ShownFrame::~ShownFrame()
{
    // The weak reference is null if the window went earlier, so it is not destroyed twice.
    if (m_frame) m_frame->Destroy();
    Pump(20);
}

void PressPage(MyFrame* frame, int id)
{
    Press(frame, id);
    Pump(30);
}

} // namespace testsupport
