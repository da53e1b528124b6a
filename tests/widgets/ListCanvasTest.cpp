// The list-canvas base: the click-pair rule, row arithmetic, notices posted
// to the list that reach its owner later, the per-item arrays and the "Add"
// bar on screen.
#include "widgets/ListCanvas.h"

#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>

#include <vector>

using namespace testsupport;

namespace {

// A list of plain rows that shows what the base offers derived lists.
class RowList : public ListCanvas
{
public:
    enum { ID_TO_OWNER = 7401, ID_REPAINTED = 7402 };

    RowList(wxWindow* parent, const wxSize& size) : ListCanvas(parent, wxID_ANY, wxPoint(10, 10), size, 0) {}

    using ListCanvas::ClearAll;
    using ListCanvas::EraseAt;
    using ListCanvas::Post;
    using ListCanvas::StoreAt;
    using ListCanvas::UpdateVirtualSize;

    wxBitmap icon;
    int paints = 0;

private:
    void OnPaint(wxPaintEvent&)
    {
        ++paints;
        wxPaintDC dc(this);
        DoPrepareDC(dc);
        PaintAddRow(dc, 30, 120, icon, "Add", 60);
    }

    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(RowList, ListCanvas)
    EVT_PAINT(RowList::OnPaint)
    EVT_BUTTON(RowList::ID_TO_OWNER, RowList::OnPropagate)
    EVT_BUTTON(RowList::ID_REPAINTED, RowList::OnRefreshAndPropagate)
wxEND_EVENT_TABLE()

} // namespace

TEST(ClickPair, ADoubleClickActsOnlyWhenItsPressDidNot)
{
    const struct
    {
        const char* what;
        bool pressActs;   // the press is let through and acts
        bool doubleMayAct;
    } rows[] = {
        {"the press acted: its double click is the same click", true, false},
        {"the press only selected: the double click may act", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ClickPair clicks;
        EXPECT_TRUE(clicks.MayAct(false));
        if (row.pressActs) clicks.Acted();
        EXPECT_EQ(clicks.MayAct(true), row.doubleMayAct);
        // The next press starts a pair of its own.
        EXPECT_TRUE(clicks.MayAct(false));
        EXPECT_TRUE(clicks.MayAct(true));
    }
    // A double click that acted does not hold back the next pair's press.
    ClickPair clicks;
    EXPECT_TRUE(clicks.MayAct(true));
    clicks.Acted();
    EXPECT_TRUE(clicks.MayAct(false));
}

TEST(RowArithmetic, RowsAndOffsetsInContentCoordinates)
{
    const struct
    {
        int x, y, rowHeight;
        bool inside;
        int row, dy;
    } rows[] = {
        {0, 0, 130, true, 0, 0},      {10, 129, 130, true, 0, 129}, {10, 130, 130, true, 1, 0},
        {10, 300, 17, true, 17, 11},  {-1, 50, 130, false, -1, 0},  {10, -1, 130, false, -1, 0},
    };
    for (const auto& r : rows) {
        RowHit hit;
        EXPECT_EQ(HitRow(wxPoint(r.x, r.y), r.rowHeight, hit), r.inside) << r.x << "," << r.y;
        if (!r.inside) continue;
        EXPECT_EQ(hit.row, r.row) << r.y;
        EXPECT_EQ(hit.dy, r.dy) << r.y;
    }
}

TEST(ListCanvas, PerItemArraysChangeOnlyAtAnIndexTheyHold)
{
    std::vector<int> numbers{1, 2, 3};
    std::vector<wxString> names{"a", "b", "c"};
    EXPECT_TRUE(RowList::StoreAt(numbers, 2, 30));
    EXPECT_FALSE(RowList::StoreAt(numbers, 3, 40));
    EXPECT_FALSE(RowList::StoreAt(names, -1, "x"));
    RowList::EraseAt(1, numbers, names);
    EXPECT_EQ(numbers, (std::vector<int>{1, 30}));
    EXPECT_EQ(names, (std::vector<wxString>{"a", "c"}));
    RowList::EraseAt(5, numbers, names);
    EXPECT_EQ(numbers.size(), 2u);
    RowList::ClearAll(numbers, names);
    EXPECT_TRUE(numbers.empty() && names.empty());
}

TEST(ListCanvas, NoticesReachTheOwnerAfterTheRunningHandler)
{
    TestFrame frame;
    auto* list = new RowList(frame.get(), wxSize(200, 100));
    std::vector<int> arrived;
    std::vector<wxObject*> senders;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        arrived.push_back(e.GetId());
        senders.push_back(e.GetEventObject());
    });
    Pump(50);
    EXPECT_EQ(list->GetName(), "test canvas");

    const int paintsBefore = list->paints;
    list->Post(RowList::ID_TO_OWNER);
    list->Post(RowList::ID_REPAINTED);
    EXPECT_TRUE(arrived.empty());  // queued, not sent
    Pump(80);
    EXPECT_EQ(arrived, (std::vector<int>{RowList::ID_TO_OWNER, RowList::ID_REPAINTED}));
    EXPECT_EQ(senders, (std::vector<wxObject*>{list, list}));
    EXPECT_GT(list->paints, paintsBefore);  // the second notice repainted the list
}

TEST(ListCanvas, TheAddBarAndTheVirtualSize)
{
    SetDefaultColours();
    TestFrame frame;
    auto* list = new RowList(frame.get(), wxSize(200, 100));
    list->SetBackgroundColour(wxColour(255, 255, 255));
    list->icon = SolidBitmap(20, 20, wxColour(20, 40, 200));
    list->UpdateVirtualSize(wxSize(180, 400));
    EXPECT_EQ(list->GetVirtualSize().y, 400);
    list->Refresh();
    Pump(100);

    const wxImage shown = Grab(list);
    EXPECT_EQ(PixelAt(shown, 15, 35), wxColour(20, 40, 200));        // the icon at the bar's left
    EXPECT_EQ(PixelAt(shown, 110, 34), g_colourScheme.CE1bg);        // the bar
    EXPECT_EQ(PixelAt(shown, 110, 60), wxColour(255, 255, 255));     // below it
    EXPECT_EQ(PixelAt(shown, 150, 40), wxColour(255, 255, 255));     // right of its 120 pixels
}
