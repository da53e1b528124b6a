// The browse list: one 70-pixel row per listed set (thumbnail, name, author,
// comment), the filter that decides which sets are listed, the selected row,
// and the click position the browser reads to tell which set was meant.
#pragma once
#include "browser/SetSummary.h"
#include "widgets/ListCanvas.h"

#include <wx/bitmap.h>

#include <utility>
#include <vector>

constexpr int kBrowseRowHeight = 70;

// Whether a set is listed: never when both its name and its comment are
// empty or blank; otherwise when a switched-on field starts with the filter text,
// compared after lower-casing, blanks and "%" like any other character.
bool IsSetListed(const wxString& name, const wxString& comment, const wxString& filterText, int nameFilter,
                 int commentFilter);

// The record in the row under an unscrolled click, from the listed flags of
// the records in record order; -1 for a click at or left of / above the first
// pixel, or below the last listed row.
int ListedRecordAt(const std::vector<bool>& listed, int clickX, int clickY);

// A text longer than `keep` characters as its first `keep` characters and the
// rest; otherwise the text and an empty rest.
std::pair<wxString, wxString> SplitLongText(const wxString& text, size_t keep);

class MyBrowseCanvas : public ListCanvas
{
public:
    MyBrowseCanvas(); // an empty list, for creation by class name
    MyBrowseCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // Replaces the records and their thumbnails (one per record, or none),
    // clearing the selection and the recorded click, which belonged to the
    // records before.
    void SetRecords(std::vector<SetSummary> newRecords, std::vector<wxBitmap> newThumbnails);
    // Lets the thumbnails go; the records stay.
    void ReleaseThumbnails();

    int IsRowListed(int record) const;
    // The listed flag of every record, in record order.
    std::vector<bool> ListedFlags() const;
    // The record of each listed row, in row order.
    std::vector<int> ListedRecords() const;
    // The scrolled height is that of the rows listed: called whenever the
    // records or the filter change, so the view never lies below them.
    void FollowListedRows();
    // The record under the last recorded click, or -1.
    int RecordAtClick() const { return ListedRecordAt(ListedFlags(), clickX, clickY); }

    std::vector<SetSummary> records;
    std::vector<wxBitmap> thumbnails;
    int setCount = 0;
    wxString filterText;
    int nameFilter = 1;
    int commentFilter = 1;
    int selectedRecord = -1;
    int clickX = 0; // unscrolled position of the last left press or double click
    int clickY = 0;
    // Drawn in place of rows when no set is listed at all, to say why.
    wxString emptyText;

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(MyBrowseCanvas);
    wxDECLARE_EVENT_TABLE();
};
