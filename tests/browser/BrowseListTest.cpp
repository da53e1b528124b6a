// The browse list: which sets are listed, which record a click names, the
// split of long texts, and the rows as they are painted.
#include "browser/BrowseList.h"
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>

// Checks the browse list's free functions on tables of cases, then a real MyBrowseCanvas by the
// pixels it paints. The tables feed IsSetListed, ListedRecordAt and SplitLongText directly, with
// no window. The paint test loads the default colours first, because its expected pixels come from
// g_colourScheme, then shows a filled list in a frame and samples points in rows 70 pixels high.
TEST(BrowseFilter, PrefixOfNameOrCommentAfterLowerCasing)
{
    // A filter matches only at the start: "Sky" does not find "Blue Sky", and "%" is plain text. A
    // trailing blank in the filter counts. A record whose name and comment are both blank is not
    // listed even with an empty filter.
    const struct {
        const char* name;
        const char* comment;
        const char* filter;
        int nameOn, commentOn;
        bool listed;
    } cases[] = {
        {"Skyline", " ", "", 1, 1, true},
        {"Skyline", " ", "Sky", 1, 1, true},
        {"SKY 2", " ", "sky", 1, 0, true},
        {"Blue Sky", "sky at dusk", "Sky", 1, 0, false},
        {"Blue Sky", "sky at dusk", "Sky", 0, 1, true},
        {"Blue Sky", "Skies", "sky ", 1, 1, false},
        {"Skyline", " ", "", 0, 0, false},
        {" ", " ", "", 1, 1, false},
        {" ", " ", " ", 1, 1, false},
        {"", "  ", "", 1, 1, false},
        {" ", "x", "", 1, 1, true},
        {"", "", "", 1, 1, false},
        {"", "sky", "", 1, 1, true},
        {"100% sky", " ", "100%", 1, 0, true},
        {"100% sky", " ", "%", 1, 0, false},
        {"Ämter", " ", "äm", 1, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSetListed(wxString::FromUTF8(c.name), wxString::FromUTF8(c.comment),
                              wxString::FromUTF8(c.filter), c.nameOn, c.commentOn),
                  c.listed)
            << c.name << " / " << c.comment << " / '" << c.filter << "'";
}

TEST(BrowseClick, RowOfTheUnscrolledClickAmongListedRecords)
{
    // Ten records of which 2, 5 and 9 are listed.
    std::vector<bool> listed(10, false);
    listed[2] = listed[5] = listed[9] = true;
    // Rows are 70 pixels high and count listed records only: y 69 is row 0, record 2; y 70 is row
    // 1, record 5; y 210 would be row 3, which does not exist. Zero or negative coordinates name
    // no record, while an x of 400 still does.
    const struct { int x, y, record; } cases[] = {
        {5, 1, 2}, {5, 69, 2}, {5, 70, 5}, {5, 150, 9}, {5, 209, 9}, {5, 210, -1},
        {0, 150, -1}, {5, 0, -1}, {-3, 10, -1}, {400, 10, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ListedRecordAt(listed, c.x, c.y), c.record) << c.x << "," << c.y;
    EXPECT_EQ(ListedRecordAt(std::vector<bool>(10, false), 5, 5), -1);
}

TEST(BrowseText, LongTextsSplitOnceAfterTheKeptCharacters)
{
    const wxString c45(45, 'c');
    // The rest is not split again: 92 characters with 45 kept leave 47 in the second part. A text
    // of exactly the kept length has an empty rest.
    const struct { wxString text; size_t keep; wxString first, rest; } cases[] = {
        {c45, 45, c45, ""},
        {c45 + "d", 45, c45, "d"},
        {c45 + "dd" + c45, 45, c45, "dd" + c45},
        {wxString(40, 'n'), 40, wxString(40, 'n'), ""},
        {wxString(41, 'n'), 40, wxString(40, 'n'), "n"},
        {"", 40, "", ""},
    };
    for (const auto& c : cases) {
        const auto parts = SplitLongText(c.text, c.keep);
        EXPECT_EQ(parts.first, c.first) << c.text;
        EXPECT_EQ(parts.second, c.rest) << c.text;
    }
}

TEST(BrowseListPaint, RowsAlternateOverListedRecordsAndTheSelectionStillCounts)
{
    SetDefaultColours();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(30, 30), wxSize(400, 400));
    (new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(1, 1)))->Hide();
    // A wxFrame stretches a single child over its client area; the hidden sibling prevents that,
    // so the list keeps its 335 x 300.
    auto* list = new MyBrowseCanvas(frame, wxID_ANY, wxPoint(0, 0), wxSize(335, 300));
    list->SetScrollRate(0, 20);
    list->SetBackgroundColour(g_colourScheme.Cbg);
    // Records 1 and 4 have neither name nor comment, so they are never listed.
    std::vector<SetSummary> records(6);
    const char* names[] = {"a", "", "b", "c", "", "d"};
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].setName = names[i];
        records[i].setComment = "";
    }
    list->SetRecords(records, {});
    // This is a record index, not a row: records 0, 2, 3 and 5 are listed, so record 3 is row 2.
    list->selectedRecord = 3; // the third listed row
    frame->Show();
    testsupport::Pump(150);

    const wxImage shot = testsupport::Grab(list);
    const ColourScheme& cs = g_colourScheme;
    const wxColour expected[] = {cs.CE1bg, cs.CE2bg, cs.Cinputsel, cs.CE2bg};
    // Samples lie 5 pixels above each row's lower edge, at y 65, 135, 205 and 275, all inside the
    // 300 pixel window.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(testsupport::PixelAt(shot, 300, 70 * k + 65), expected[k]) << "row " << k;
    EXPECT_EQ(testsupport::PixelAt(shot, 30, 70 + 30), cs.CE1bg) << "the empty thumbnail frame";
    EXPECT_EQ(testsupport::PixelAt(shot, 300, 4 * 70 + 5), cs.Cbg) << "below the last listed row";
    // The scrolled height is that of the listed rows (the window's own when they fit).
    EXPECT_EQ(list->GetVirtualSize().y, std::max(4 * 70, list->GetClientSize().y));
    // Destroy only queues a top-level window for deletion; pumping events lets it go before the
    // next part.
    frame->Destroy();
    testsupport::Pump(20);

    // The list can also be made by its class name, empty.
    wxObject* made = wxCreateDynamicObject("MyBrowseCanvas");
    ASSERT_NE(dynamic_cast<MyBrowseCanvas*>(made), nullptr);
    EXPECT_EQ(static_cast<MyBrowseCanvas*>(made)->setCount, 0);
    delete made;
}
