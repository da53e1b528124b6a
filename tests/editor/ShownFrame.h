// The main window of the editor tests, built and shown as start-up leaves it.
#pragma once
#include "editor/MainFrame.h"

#include <wx/weakref.h>

namespace testsupport {

// A main window with an empty set as start-up leaves it: default colours,
// background Cbg, icon page refreshed, shown, first size event handled;
// destroyed with the object unless it went before (get() is then null). Its
// tests load the built skins first (SkinnedTest).
class ShownFrame
{
public:
    ShownFrame();
    ~ShownFrame();
    ShownFrame(const ShownFrame&) = delete;
    ShownFrame& operator=(const ShownFrame&) = delete;
    MyFrame* operator->() const { return m_frame; }
    MyFrame* get() const { return m_frame; }

private:
    wxWeakRef<MyFrame> m_frame;
};

// Presses page button `id` as a click would.
void PressPage(MyFrame* frame, int id);

} // namespace testsupport
