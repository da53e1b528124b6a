// The configuration dialog's window-free rules: number fields, the size
// rule, popup entry guards and the folder list's press rules.
#include "config/ConfigDialogRules.h"
#include "config/FolderList.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ConfigDialogRules, NumberFieldsReadTheLeadingDecimalOrKeepTheValue)
{
    struct Case
    {
        const char* text;
        bool read;
        double value;
    };
    const Case cases[] = {
        {"2.2x", true, 2.2},  {"", false, 7.0},     {"-", false, 7.0},   {".", false, 7.0},
        {"abc", false, 7.0},  {".5", true, 0.5},    {"1e3", true, 1000}, {"3", true, 3.0},
        {"  +4.5", true, 4.5}, {"-0.25", true, -0.25}, {"inf", false, 7.0}, {"nan", false, 7.0},
        {"0x10", true, 0.0},  {"1e999", false, 7.0}, {"2,5", true, 2.0},  {"1e", true, 1.0},
    };
    for (const Case& c : cases) {
        double value = 7.0;
        EXPECT_EQ(ParseFieldNumber(c.text, value), c.read) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    int size = 5;
    EXPECT_TRUE(ParseFieldInteger("12.7", size));
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(ParseFieldInteger("-3.9", size));
    EXPECT_EQ(size, -3);
    EXPECT_FALSE(ParseFieldInteger("x", size));
    EXPECT_EQ(size, -3);
}

TEST(ConfigDialogRules, SizeRuleAndPopupEntries)
{
    EXPECT_EQ(kSizeEntries[SizeDisplayFor(0).entry], std::string("full"));
    EXPECT_FALSE(SizeDisplayFor(0).fieldsShown);
    EXPECT_EQ(kSizeEntries[SizeDisplayFor(-9).entry], std::string("360x180"));
    EXPECT_EQ(kSizeEntries[SizeDisplayFor(-10).entry], std::string("256x128"));
    EXPECT_EQ(SizeDisplayFor(-11).entry, 0);
    EXPECT_FALSE(SizeDisplayFor(-11).fieldsShown);
    EXPECT_EQ(SizeDisplayFor(INT_MIN).entry, 0);
    EXPECT_TRUE(SizeDisplayFor(512).fieldsShown);
    EXPECT_EQ(SizeDisplayFor(512).entry, 0);

    int sizX = 512;
    EXPECT_TRUE(SizeCodeForEntry(3, sizX)); // "1/4"
    EXPECT_EQ(sizX, -2);
    EXPECT_FALSE(SizeCodeForEntry(0, sizX)); // the blank entry stores nothing
    EXPECT_EQ(sizX, -2);

    EXPECT_EQ(kLayoutEntries[LayoutEntryFor(2)], std::string("MirrorBall"));
    EXPECT_EQ(LayoutEntryFor(-1), 0);
    EXPECT_EQ(LayoutEntryFor(3), 4); // "C_VCross", the last one offered
    EXPECT_EQ(LayoutEntryFor(4), 0);
    EXPECT_EQ(LayoutEntryFor(-2), 0);
    EXPECT_EQ(LayoutEntryFor(INT_MAX), 0);
    EXPECT_EQ(LayoutKindForEntry(0), -1);
    EXPECT_EQ(PopupEntryFor(3, 2), 0);
    EXPECT_EQ(PopupEntryFor(1, 2), 1);
}

namespace {
using Action = FolderListModel::Action;
constexpr int kWidth = 240;
int RowY(int row) { return row * FolderListModel::kRowHeight + 8; }

FolderListModel Three()
{
    FolderListModel list;
    list.folders = {"/a", "/b", "/c"};
    return list;
}
} // namespace

TEST(FolderListRules, NothingIsSelectedBeforeTheFirstClick)
{
    FolderListModel list = Three();
    EXPECT_EQ(list.selected, -1);
    // A first click on a remove icon only selects, the second removes.
    EXPECT_EQ(list.Press(10, RowY(0), kWidth, false), Action::Select);
    EXPECT_EQ(list.folders.size(), 3u);
    EXPECT_EQ(list.editRow, 0);
    EXPECT_EQ(list.Press(10, RowY(0), kWidth, false), Action::Remove);
    EXPECT_EQ(list.folders, (std::vector<wxString>{"/b", "/c"}));
}

TEST(FolderListRules, PlusIconOnAnEmptyListAppendsSelectsAndEdits)
{
    FolderListModel list;
    EXPECT_EQ(list.Press(10, RowY(0), kWidth, false), Action::Append);
    ASSERT_EQ(list.folders.size(), 1u);
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.editRow, 0);
    list.EditText("/new");
    EXPECT_EQ(list.folders[0], "/new");
    // Beside the icon the plus row only selects.
    EXPECT_EQ(list.Press(30, RowY(1), kWidth, false), Action::Select);
    EXPECT_EQ(list.folders.size(), 1u);
    EXPECT_EQ(list.editRow, -1);
}

TEST(FolderListRules, RemovingARowClosesTheFieldSoTypingChangesNoOtherFolder)
{
    FolderListModel list = Three();
    list.Press(10, RowY(1), kWidth, false);
    EXPECT_EQ(list.Press(10, RowY(1), kWidth, false), Action::Remove);
    EXPECT_EQ(list.editRow, -1);
    list.EditText("/bX");
    EXPECT_EQ(list.folders, (std::vector<wxString>{"/a", "/c"}));

    // The last of three: the selection moves onto the plus row.
    FolderListModel last = Three();
    last.Press(10, RowY(2), kWidth, false);
    last.Press(10, RowY(2), kWidth, false);
    EXPECT_EQ(last.selected, 2);
    EXPECT_EQ(last.selected, last.Count());
    last.EditText("x");
    EXPECT_EQ(last.folders, (std::vector<wxString>{"/a", "/b"}));
}

TEST(FolderListRules, ADoubleClickRemovesOneFolder)
{
    // GTK: down, up, double click, up. On the selected row the down removes
    // and the double click must not remove the folder that moved up.
    FolderListModel list = Three();
    list.Press(10, RowY(0), kWidth, false);
    EXPECT_EQ(list.Press(10, RowY(0), kWidth, false), Action::Remove);
    EXPECT_EQ(list.Press(10, RowY(0), kWidth, true), Action::None);
    EXPECT_EQ(list.folders, (std::vector<wxString>{"/b", "/c"}));

    // On a row that was not selected the down selects, the double click removes.
    FolderListModel other = Three();
    EXPECT_EQ(other.Press(10, RowY(2), kWidth, false), Action::Select);
    EXPECT_EQ(other.Press(10, RowY(2), kWidth, true), Action::Remove);
    EXPECT_EQ(other.folders, (std::vector<wxString>{"/a", "/b"}));

    // A double click on the plus icon appends one folder and keeps it.
    FolderListModel plus;
    EXPECT_EQ(plus.Press(10, RowY(0), kWidth, false), Action::Append);
    EXPECT_EQ(plus.Press(10, RowY(0), kWidth, true), Action::None);
    EXPECT_EQ(plus.folders.size(), 1u);
}

TEST(FolderListRules, IconZonesAndClicksOutsideTheRows)
{
    FolderListModel list = Three();
    list.Press(100, RowY(1), kWidth, false);
    EXPECT_EQ(list.Press(kWidth - 10, RowY(1), kWidth, false), Action::ChooseFolder);
    EXPECT_EQ(list.Press(kWidth - 22, RowY(1), kWidth, false), Action::Select); // zone excludes width - 22
    EXPECT_EQ(list.Press(kWidth, RowY(1), kWidth, false), Action::Select);      // and the width itself
    EXPECT_EQ(list.Press(20, RowY(1), kWidth, false), Action::Select);          // remove zone ends at 19
    EXPECT_EQ(list.Press(2, RowY(1), kWidth, false), Action::Remove);           // and starts at 2
    // Far below the plus row: nothing selected, no field.
    EXPECT_EQ(list.Press(10, RowY(9), kWidth, false), Action::Select);
    EXPECT_EQ(list.editRow, -1);
    EXPECT_EQ(list.Press(10, RowY(9), kWidth, false), Action::Select);
    EXPECT_EQ(list.folders.size(), 2u);
}
