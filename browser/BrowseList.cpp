// The browse list: filter, rows and the recorded click.
#include "browser/BrowseList.h"

#include "settings/ConfigValues.h"
#include "widgets/EventPassing.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <locale>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRowWidth = 350; // wider than the list: rows run past its right edge

wxFont RowFont(int points, wxFontWeight weight)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight);
}

// Lower case by Unicode's rules: the program runs in the "C" locale, whose
// lower-casing leaves every letter outside ASCII as it is.
wxString LowerCased(const wxString& text)
{
    static const std::locale* unicode = [] () -> const std::locale* {
        try {
            return new std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }();
    if (!unicode) return text.Lower();
    std::wstring wide = text.ToStdWstring();
    std::use_facet<std::ctype<wchar_t>>(*unicode).tolower(&wide[0], &wide[0] + wide.size());
    return wxString(wide);
}

} // namespace

bool IsSetListed(const wxString& name, const wxString& comment, const wxString& filterText, int nameFilter,
                 int commentFilter)
{
    // A record with neither name nor comment (a file without those lines
    // reads them as one blank) would be a row of nothing.
    if (name.Strip(wxString::both).empty() && comment.Strip(wxString::both).empty()) return false;
    const wxString filter = LowerCased(filterText);
    return (nameFilter == 1 && LowerCased(name).StartsWith(filter)) ||
           (commentFilter == 1 && LowerCased(comment).StartsWith(filter));
}

int ListedRecordAt(const std::vector<bool>& listed, int clickX, int clickY)
{
    if (clickX <= 0 || clickY <= 0) return -1;
    int row = clickY / kBrowseRowHeight;
    for (size_t r = 0; r < listed.size(); ++r) {
        if (!listed[r]) continue;
        if (row == 0) return int(r);
        --row;
    }
    return -1;
}

std::pair<wxString, wxString> SplitLongText(const wxString& text, size_t keep)
{
    if (text.length() <= keep) return {text, wxString()};
    return {text.Left(keep), text.Mid(keep)};
}

wxIMPLEMENT_DYNAMIC_CLASS(MyBrowseCanvas, ListCanvas);

wxBEGIN_EVENT_TABLE(MyBrowseCanvas, ListCanvas)
    EVT_PAINT(MyBrowseCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyBrowseCanvas::OnMouse)
wxEND_EVENT_TABLE()

MyBrowseCanvas::MyBrowseCanvas() = default;

MyBrowseCanvas::MyBrowseCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : ListCanvas(parent, id, pos, size, wxTAB_TRAVERSAL)
{
    SetVirtualSize(300, 2000);
}

void MyBrowseCanvas::SetRecords(std::vector<SetSummary> newRecords, std::vector<wxBitmap> newThumbnails)
{
    records = std::move(newRecords);
    thumbnails = std::move(newThumbnails);
    setCount = int(records.size());
    selectedRecord = -1;
    clickX = 0;
    clickY = 0;
    FollowListedRows();
    Refresh();
}

void MyBrowseCanvas::ReleaseThumbnails() { thumbnails.clear(); }

int MyBrowseCanvas::IsRowListed(int record) const
{
    if (record < 0 || record >= setCount) return 0;
    const SetSummary& s = records[size_t(record)];
    return IsSetListed(s.setName, s.setComment, filterText, nameFilter, commentFilter) ? 1 : 0;
}

std::vector<bool> MyBrowseCanvas::ListedFlags() const
{
    std::vector<bool> listed(static_cast<size_t>(setCount));
    for (int r = 0; r < setCount; ++r) listed[size_t(r)] = IsRowListed(r) == 1;
    return listed;
}

std::vector<int> MyBrowseCanvas::ListedRecords() const
{
    std::vector<int> rows;
    for (int r = 0; r < setCount; ++r)
        if (IsRowListed(r) == 1) rows.push_back(r);
    return rows;
}

void MyBrowseCanvas::FollowListedRows()
{
    UpdateVirtualSize(wxSize(300, int(ListedRecords().size()) * kBrowseRowHeight));
}

void MyBrowseCanvas::OnPaint(wxPaintEvent&)
{
    // Sized before the DC is prepared, so a shorter list paints from its new top.
    FollowListedRows();
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    const ColourScheme& cs = g_colourScheme;

    if (setCount == 0) {
        dc.SetFont(RowFont(8, wxFONTWEIGHT_NORMAL));
        dc.SetTextForeground(cs.Cfg);
        dc.DrawText(emptyText, 10, 10);
        PaintFocusMark(dc);
        return;
    }

    // Only the rows inside the part to repaint are drawn: a collection of
    // hundreds of sets repaints a screenful, not all of them.
    const wxRect box = GetUpdateRegion().GetBox();
    const int top = CalcUnscrolledPosition(box.GetTopLeft()).y;
    const int bottom = CalcUnscrolledPosition(box.GetBottomLeft()).y;
    const std::vector<int> rows = ListedRecords();
    const int first = std::max(0, top / kBrowseRowHeight);
    const int last = std::min(int(rows.size()) - 1, bottom / kBrowseRowHeight);

    for (int k = first; k <= last; ++k) {
        const int r = rows[size_t(k)];
        const int y = k * kBrowseRowHeight;
        // The selected row still counts as one step of the alternation.
        const wxColour& back = r == selectedRecord ? cs.Cinputsel : (k % 2 == 0 ? cs.CE1bg : cs.CE2bg);
        dc.SetPen(wxPen(back));
        dc.SetBrush(wxBrush(back));
        dc.DrawRectangle(0, y, kRowWidth, kBrowseRowHeight);
        dc.SetPen(wxPen(cs.CE1bg));
        dc.SetBrush(wxBrush(cs.CE1bg));
        dc.DrawRectangle(10, y + 10, 50, 50);
        if (size_t(r) < thumbnails.size() && thumbnails[size_t(r)].IsOk())
            dc.DrawBitmap(thumbnails[size_t(r)], 10, y + 10, false);
    }

    dc.SetTextForeground(cs.Cinputfg);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(RowFont(10, wxFONTWEIGHT_BOLD));
    for (int k = first; k <= last; ++k) dc.DrawText(records[size_t(rows[size_t(k)])].setName, 80, k * kBrowseRowHeight + 2);
    dc.SetFont(RowFont(8, wxFONTWEIGHT_BOLD));
    for (int k = first; k <= last; ++k)
        dc.DrawText(records[size_t(rows[size_t(k)])].setAuthor, 90, k * kBrowseRowHeight + 20);
    dc.SetFont(RowFont(8, wxFONTWEIGHT_NORMAL));
    for (int k = first; k <= last; ++k) {
        const auto comment = SplitLongText(records[size_t(rows[size_t(k)])].setComment, 45);
        dc.DrawText(comment.first, 80, k * kBrowseRowHeight + 36);
        if (!comment.second.empty()) dc.DrawText(comment.second, 80, k * kBrowseRowHeight + 50);
    }
    PaintFocusMark(dc);
}

void MyBrowseCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.LeftDown() || event.ButtonDClick()) {
        const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
        clickX = at.x;
        clickY = at.y;
        // The list keys follow the click.
        if (!HasFocus()) SetFocus();
        // The browser's mouse handler acts on it.
        PropagateToParent(event);
        return;
    }
    // The wheel goes on to the toolkit's own scrolling; the rest ends here.
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) event.Skip();
}
