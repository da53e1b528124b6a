// The input long work drops, with real X input: what was made up to the
// work's end is dropped, what comes after it arrives once the work is over,
// also while the end's repaint still runs.
#include "tests/support/TestSupport.h"
#include "widgets/LongWork.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <vector>

using namespace testsupport;

TEST(LongWorkDesktop, DropsTheInputMadeUntilItsEndAndLetsTheLaterInputArriveAfterIt)
{
    ServerInput server;
    ASSERT_TRUE(server.Ok());
    TestFrame frame(wxSize(400, 300));
    auto* target = new wxWindow(frame.get(), wxID_ANY, wxPoint(10, 10), wxSize(200, 100));
    // Stands for the progress bar, whose repaint comes with the work's end
    // and takes its time.
    auto* bar = new wxWindow(frame.get(), wxID_ANY, wxPoint(10, 150), wxSize(200, 20));
    int downs = 0, ups = 0, duringWork = 0;
    // A press soon after the one before arrives as a double click.
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK})
        target->Bind(type, [&](wxMouseEvent&) {
            ++downs;
            duringWork += LongWork::Runs();
        });
    target->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent&) {
        ++ups;
        duringWork += LongWork::Runs();
    });
    std::vector<bool> afterEnd;  // made in the end's repaint: press or release
    bool paintedAtTheEnd = false;
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        wxPaintDC dc(bar);
        if (afterEnd.empty()) return;
        paintedAtTheEnd = LongWork::Runs();
        // 5 ms after the work's end, while the repaint still runs.
        for (bool press : afterEnd) server.LeftButton(press, press ? 5 : 0);
        afterEnd.clear();
        wxMilliSleep(40);
    });
    Pump(100);
    Input().MoveTo(target, 50, 50);

    struct Case
    {
        const char* what;
        std::vector<bool> duringWork, afterEnd;
        int downs, ups;
    };
    const Case cases[] = {
        {"a click during the work", {true, false}, {}, 0, 0},
        {"a click 5 ms after its end", {}, {true, false}, 1, 1},
        {"a press during the work, its release after the end", {true}, {false}, 0, 0},
    };
    for (const Case& c : cases) {
        downs = ups = duringWork = 0;
        paintedAtTheEnd = false;
        {
            LongWork work;
            for (bool press : c.duringWork) server.LeftButton(press);
            wxMilliSleep(20);
            afterEnd = c.afterEnd;
            bar->Refresh();
        }
        Pump(200);
        if (!c.afterEnd.empty()) {
            EXPECT_TRUE(paintedAtTheEnd) << c.what << ": no repaint at the work's end";
        }
        EXPECT_EQ(downs, c.downs) << c.what;
        EXPECT_EQ(ups, c.ups) << c.what;
        EXPECT_EQ(duringWork, 0) << c.what << ": input reached a handler inside the work";
    }
}

// The menu bar is the toolkit's own: it takes a press before any handler of
// ours sees it. A click on it during the work opens no menu afterwards; one
// after the work does.
TEST(LongWorkDesktop, DropsAClickOnTheMenuBar)
{
    ServerInput server;
    ASSERT_TRUE(server.Ok());
    TestFrame frame(wxSize(400, 300));
    auto* menu = new wxMenu;
    menu->Append(wxID_OPEN, "Open");
    auto* bar = new wxMenuBar;
    bar->Append(menu, "File");
    frame->SetMenuBar(bar);
    int opened = 0;
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        event.Skip();
        ++opened;
    });
    Pump(200);
    Input().MoveTo(bar, 15, bar->GetSize().y / 2);
    {
        LongWork work;
        server.LeftButton(true);
        server.LeftButton(false);
        wxMilliSleep(20);
    }
    Pump(300);
    EXPECT_EQ(opened, 0) << "the click during the work opened the menu";

    server.LeftButton(true);
    server.LeftButton(false);
    Pump(300);
    EXPECT_EQ(opened, 1) << "a click after the work opened nothing";
    server.Key(0xff1b, true); // Escape closes the menu
    server.Key(0xff1b, false);
    Pump(100);
}
