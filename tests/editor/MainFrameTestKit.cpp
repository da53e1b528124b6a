// Shared set-up of the main-window tests.
#include "tests/editor/MainFrameTestKit.h"

#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "widgets/SkinBitmaps.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

namespace frametest {

// Builds a main window on the generated skins, presses its page buttons and reads its pixels,
// pumping events after showing, pressing and destroying.
wxString SkinFolder() { return wxString(LANTERRA_BUILD_DIR) + "/img"; }

bool LoadSkins()
{
    // The static keeps the first result, so a failed load is not retried later in the same run.
    static const bool loaded = [] {
        if (!wxFileName::FileExists(SkinFolder() + "/popupbutton.png")) return false;
        return SkinBitmaps::Load(SkinFolder() + "/").empty();
    }();
    return loaded;
}

ShownFrame::ShownFrame()
{
    SetDefaultColours();
    MyFrame::SetIconFolder(SkinFolder());
    m_frame = new MyFrame("Lanterra");
    m_frame->m_startupDone = 1;
    m_frame->SetBackgroundColour(g_colourScheme.Cbg);
    m_frame->SetForegroundColour(g_colourScheme.Cfg);
    m_frame->StartEmptySet();
    m_frame->RefreshEditor();
    m_frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_frame->Show();
    testsupport::Pump(200);
}

ShownFrame::~ShownFrame()
{
    // Destroy() defers deleting a top-level window to idle time, so the pump below lets that
    // happen before the next test.
    m_frame->Destroy();
    testsupport::Pump(20);
}

void PressPage(MyFrame* frame, int id)
{
    wxWindow* button = frame->FindWindow(id);
    // Sent straight to the button's handler, without pointer input; as a command event it can
    // propagate to parents. `id` must name an existing child.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    testsupport::Pump(60);
}

wxImage Grab(wxWindow* window)
{
    // Repaints invalidated areas at once, so the grab doesn't read stale pixels.
    window->Update();
    return testsupport::Grab(window);
}

wxPoint PositionOf(wxWindow* w) { return w->GetPosition(); }

} // namespace frametest
