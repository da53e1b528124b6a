// The set browser dialog: construction, selection, filter, collection
// switch, closing and the runner the main window calls.
#include "browser/BrowserDialog.h"

#include "browser/BrowserControls.h"
#include "browser/BrowserModal.h"
#include "imaging/ImageFiles.h"
#include "imaging/Thumbnails.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "widgets/Checkbox.h"
#include "widgets/DialogKeys.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/IconButton.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/UiServices.h"
#include "widgets/WindowPlacement.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <set>

namespace {

// A detail longer than 40 characters goes on two lines.
void ShowDetail(wxStaticText* text, const wxString& value)
{
    // An empty second part means one line. Adding the line break regardless would make the label a
    // line too tall, since SetLiteralText measures all lines.
    const auto parts = SplitLongText(value, 40);
    SetLiteralText(text, parts.second.empty() ? parts.first : parts.first + "\n" + parts.second);
}

// The icons already reported as unreadable: a rebuilt browser tells only
// what is new.
std::set<wxString>& ReportedIcons()
{
    // Built at the first call and kept until the program ends, so the record outlasts the dialogs
    // that add to it.
    static std::set<wxString> reported;
    return reported;
}

} // namespace

// ---- thumbnails ----------------------------------------------------------------------------

wxImage IconThumbnailImage(const wxString& path, int side)
{
    // A set without an icon ends here with an invalid image, before any file access.
    if (path.empty()) return wxImage();
    const ImagePtr image = LoadImageFile(std::string(path.fn_str()));
    const ImagePtr square = MakeCornerThumbnail(image.get(), side);
    return ToWxImage(square.get());
}

wxBitmap MyBD::LoadIconThumbnail(const wxString& path, int side)
{
    const wxImage image = IconThumbnailImage(path, side);
    // A bitmap is made from a valid image only, since wxWidgets asserts on an invalid one. Callers
    // test IsOk() on the result.
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// ---- the dialog ------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyBD, wxDialog)
    EVT_BUTTON(ID_BROWSER_OK, MyBD::OnEdit)
    EVT_BUTTON(ID_BROWSER_EDIT, MyBD::OnEdit)
    EVT_BUTTON(ID_BROWSER_CANCEL, MyBD::OnCancel)
    EVT_BUTTON(ID_BROWSER_NEW, MyBD::OnNew)
    EVT_TEXT(ID_BROWSER_FILTER_TEXT, MyBD::OnFilterText)
    EVT_BUTTON(ID_BROWSER_FILTER_NAME, MyBD::OnNameFilter)
    EVT_BUTTON(ID_BROWSER_FILTER_COMMENT, MyBD::OnCommentFilter)
    EVT_COMBOBOX(ID_BROWSER_COLLECTION, MyBD::OnCollectionPicked)
    EVT_MOUSE_EVENTS(MyBD::OnMouse)
    EVT_PAINT(MyBD::OnPaint)
    EVT_CLOSE(MyBD::OnClose)
    EVT_BUTTON(ID_BROWSER_ICON, MyBD::OnShowIcon)
    EVT_BUTTON(ID_BROWSER_PREVIEW, MyBD::OnShowPreview)
    EVT_BUTTON(ID_BROWSER_BACKGROUND, MyBD::OnShowBackground)
    EVT_BUTTON(ID_BROWSER_ENVIRONMENT, MyBD::OnShowEnvironment)
    EVT_BUTTON(ID_BROWSER_REFLECTION, MyBD::OnShowReflection)
    EVT_BUTTON(ID_BROWSER_LOCATION, MyBD::OnShowLocation)
    EVT_BUTTON(ID_BROWSER_VIEW_FLAT, MyBD::OnViewFlat)
    EVT_BUTTON(ID_BROWSER_VIEW_3D, MyBD::OnView3D)
    EVT_BUTTON(ID_BROWSER_OPEN_MAP, MyBD::OnOpenMap)
    EVT_BUTTON(ID_BROWSER_DUPLICATE, MyBD::OnDuplicate)
    EVT_BUTTON(ID_BROWSER_DELETE, MyBD::OnDelete)
    EVT_BUTTON(ID_BROWSER_CONTENT_SHEET, MyBD::OnContentSheet)
    EVT_BUTTON(ID_BROWSER_CONTACT_SHEET, MyBD::OnContactSheet)
wxEND_EVENT_TABLE()

MyBD::MyBD(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
           long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The order matters: CreateControls fills the popup and selects by the index settled here, and
    // the scan writes into the list and detail texts that CreateControls makes.
    AgreeOnCollection();
    CreateControls();
    ScanCollection();
}

void MyBD::AgreeOnCollection()
{
    const int count = int(g_collectionFolders.size());
    // Without any collection both globals stay as they are, and the scan works on whatever folder
    // is current.
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        if (g_collectionFolders[size_t(i)] == g_currentCollectionFolder) {
            // The folder decides over the index: with folders A, B, C, current folder C and index
            // 0, the index becomes 2. Of equal entries the first one wins.
            g_collectionIndex = i;
            return;
        }
    }
    // The listed folder is not in the list: the entry the index names is
    // listed (the first one for an index outside the list).
    if (g_collectionIndex < 0 || g_collectionIndex >= count) g_collectionIndex = 0;
    // With folders A, B, C and an unlisted current folder, index 1 makes B current, while index 7
    // has just become 0 and makes A current.
    g_currentCollectionFolder = g_collectionFolders[size_t(g_collectionIndex)];
}

void MyBD::CreateControls()
{
    const ColourScheme& cs = g_colourScheme;
    const auto skin = [](const char* name) -> const wxBitmap& { return SkinBitmaps::Get(name); };
    // A bitmap that is not valid counts as 0 x 0, because GetSize() may not be called on one.
    const auto skinSize = [](const char* name) {
        const wxBitmap& b = SkinBitmaps::Get(name);
        return b.IsOk() ? b.GetSize() : wxSize(0, 0);
    };

    // Construction order is the tab and stacking order.
    previewFrame = new BrowserPicture(this, ID_BROWSER_PREVIEW_FRAME, wxNullBitmap, wxPoint(356, 395), wxSize(256, 128));
    previewFrame->SetBackgroundColour(cs.CE1bg);

    // On the panel in the bottom-right corner, placed from the client area
    // whenever the window manager gives the window its frame.
    okButton = new ApplyButton(this, ID_BROWSER_OK, skin("butok"), skin("butok_mo"), 0, wxPoint(0, 0),
                               skinSize("butok"));
    okButton->SetBackgroundColour(cs.COk);
    cancelButton = new ApplyButton(this, ID_BROWSER_CANCEL, skin("butcancel"), skin("butcancel_mo"), 0,
                                   wxPoint(0, 0), skinSize("butcancel"));
    cancelButton->SetBackgroundColour(cs.COk);
    InstallDialogKeys(this, okButton, cancelButton);
    // Both buttons hang on the bottom-right corner, as does the panel that OnPaint draws. A client
    // area of 640 x 570 puts OK at (605, 542) and Cancel at (580, 542), on a panel starting at
    // (550, 540). The refresh redraws that panel at its new place, so the offsets here and there
    // have to change together.
    LayOutOnEverySize(this, [this] {
        const wxSize client = GetClientSize();
        okButton->Move(client.x - 35, client.y - 28);
        cancelButton->Move(client.x - 60, client.y - 28);
        Refresh();
    });

    // `sizeOf` names the bitmap that gives the button its size, which need not be the one it
    // draws: the preview button borrows the size of "thmbg", the location button that of "refbg".
    // mapIcon is only a starting value here; SelectRecord sets it for the buttons other than the
    // location one.
    const auto mapButton = [&](int id, const char* normal, const char* over, int x, const char* sizeOf, int kind) {
        auto* b = new ApplyButton(this, id, skin(normal), skin(over), kind, wxPoint(x, 355), skinSize(sizeOf));
        b->SetBackgroundColour(cs.Cbg);
        b->mapIcon = 0;
        return b;
    };
    iconButton = mapButton(ID_BROWSER_ICON, "thmbg", "thmbg_mo", 356, "thmbg", 3);
    previewButton = mapButton(ID_BROWSER_PREVIEW, "prvbg", "prvbg_mo", 386, "thmbg", 3);
    backgroundButton = mapButton(ID_BROWSER_BACKGROUND, "bgbg", "bgbg_mo", 416, "bgbg", 3);
    environmentButton = mapButton(ID_BROWSER_ENVIRONMENT, "envbg", "envbg_mo", 446, "envbg", 3);
    reflectionButton = mapButton(ID_BROWSER_REFLECTION, "refbg", "refbg_mo", 476, "refbg", 3);
    locationButton = mapButton(ID_BROWSER_LOCATION, "geobg", "geobg_mo", 506, "refbg", 0);

    const auto icns = [&](int id, const char* icon, const char* label, int x, int extra) {
        auto* b = new MyIcns(this, id, skin(icon), label, wxPoint(x, 535),
                             wxSize(skinSize(icon).x + extra, 17));
        b->SetBackgroundColour(cs.Cinputbg);
        return b;
    };
    newButton = icns(ID_BROWSER_NEW, "bnew", "New", 5, 50);
    editButton = icns(ID_BROWSER_EDIT, "bedit", "Edit", 80, 50);
    duplicateButton = icns(ID_BROWSER_DUPLICATE, "bdub", "Duplicate", 155, 70);
    deleteButton = icns(ID_BROWSER_DELETE, "bdel", "Delete", 250, 50);
    contentSheetButton = icns(ID_BROWSER_CONTENT_SHEET, "bhtml", "Content Sheet", 325, 150);
    contactSheetButton = icns(ID_BROWSER_CONTACT_SHEET, "bhtml", "Contact Sheet", 425, 150);
    // Each label keeps the dialog's font, each button as wide as its label:
    // they stand side by side, a small gap apart.
    int x = newButton->GetPosition().x;
    // The x positions given above are provisional except for the first button. GetRight() is the
    // last pixel inside: a button at 5 with a width of 60 ends at 64, so the next starts at 73,
    // leaving 8 free pixels.
    for (MyIcns* b : {newButton, editButton, duplicateButton, deleteButton, contentSheetButton, contactSheetButton}) {
        b->Move(x, b->GetPosition().y);
        x = b->GetRect().GetRight() + 9;
    }
    // These four act on a selected set, so they stay hidden until SelectRecord shows them. New and
    // Contact Sheet remain visible without a selection. Hiding comes after the layout, so the row
    // has room for all six.
    contentSheetButton->Hide();
    deleteButton->Hide();
    duplicateButton->Hide();
    editButton->Hide();

    filterField = new wxTextCtrl(this, ID_BROWSER_FILTER_TEXT, wxEmptyString, wxPoint(10, 20), wxSize(200, 15),
                                 wxBORDER_NONE);
    filterField->SetFont(BrowserFont(8));
    filterField->SetForegroundColour(cs.Cinputfg);
    filterField->SetBackgroundColour(cs.Cinputbg);

    openMapButton = new MyIcns(this, ID_BROWSER_OPEN_MAP, skin("bearth"), "Open Map", wxPoint(450, 20),
                               wxSize(skinSize("bearth").x + 150, 20));
    openMapButton->SetBackgroundColour(cs.Cinputbg);
    openMapButton->Hide();

    const auto filterBox = [&](int id, const char* label, int x) {
        auto* box = new MyCheckbox(this, id, wxNullBitmap, label, wxPoint(x, 20), wxSize(80, 15));
        box->SetForegroundColour(cs.Cinputfg);
        box->SetBackgroundColour(cs.Cinputbg);
        // The box and the list each hold their own copy of the switch. This 1 matches the list's
        // nameFilter and commentFilter set below, and the click handlers update both copies.
        box->state = 1;
        return box;
    };
    nameFilterBox = filterBox(ID_BROWSER_FILTER_NAME, "Name", 220);
    commentFilterBox = filterBox(ID_BROWSER_FILTER_COMMENT, "Comment", 280);

    const std::vector<wxString>& folders = g_collectionFolders;
    // With no folders the popup gets a count of 0 and a null pointer, so it has no entry to read.
    collectionPopup = new MyPopup(this, ID_BROWSER_COLLECTION, wxNullBitmap, 8, int(folders.size()),
                                  folders.empty() ? nullptr : folders.data(), wxPoint(400, 20), wxSize(200, 15));
    collectionPopup->SetForegroundColour(cs.Cinputfg);
    collectionPopup->SetBackgroundColour(cs.Cinputbg);
    collectionPopup->highlightColour = wxColour(240, 150, 20);
    collectionPopup->SetSelection(g_collectionIndex);

    for (ApplyButton* b : {iconButton, previewButton, backgroundButton, environmentButton, reflectionButton,
                           locationButton})
        b->Hide();

    const auto text = [&](const wxString& label, int x, int y, int points, wxFontWeight weight) {
        return MakeBrowserText(this, label, wxPoint(x, y), points, weight);
    };
    // The heading needs no member because its text does not change; as a child window it is
    // deleted with the dialog.
    text("Browse Qavel-collection", 10, 2, 12, wxFONTWEIGHT_BOLD);
    nameText = text(wxEmptyString, 350, 40, 12, wxFONTWEIGHT_BOLD);
    authorCaption = text("Author", 350, 220, 8, wxFONTWEIGHT_NORMAL);
    locationCaption = text("Location", 350, 260, 8, wxFONTWEIGHT_NORMAL);
    commentCaption = text("Comment", 350, 300, 8, wxFONTWEIGHT_NORMAL);
    authorText = text(wxEmptyString, 380, 235, 8, wxFONTWEIGHT_NORMAL);
    locationText = text(wxEmptyString, 380, 275, 8, wxFONTWEIGHT_NORMAL);
    commentText = text(wxEmptyString, 380, 315, 8, wxFONTWEIGHT_NORMAL);

    view3DButton = new ApplyButton(this, ID_BROWSER_VIEW_3D, skin("map_sphere"), skin("map_sphere_mo"), 0,
                                   wxPoint(593, 368), skinSize("map_sphere"));
    view3DButton->SetBackgroundColour(cs.Cbg);
    view3DButton->Hide();
    viewFlatButton = new ApplyButton(this, ID_BROWSER_VIEW_FLAT, skin("map_rect"), skin("map_rect_mo"), 0,
                                     wxPoint(568, 368), skinSize("map_rect"));
    viewFlatButton->SetBackgroundColour(cs.Cbg);
    viewFlatButton->Hide();

    thumbnailFrame = new BrowserPicture(this, wxID_ANY, wxNullBitmap, wxPoint(380, 66), wxSize(128, 128));
    thumbnailFrame->SetBackgroundColour(cs.CE1bg);

    list = new MyBrowseCanvas(this, wxID_ANY, wxPoint(0, 40), wxSize(335, 483));
    list->nameFilter = 1;
    list->commentFilter = 1;
    // -1 stands for no selection, here and in m_selectedRecord.
    list->selectedRecord = -1;
    // There is no horizontal scrolling. One vertical unit is 20 pixels, which makes the wheel step
    // of 4 units in OnMouse 80 pixels.
    list->SetScrollRate(0, 20);
    list->SetForegroundColour(cs.Cfg);
    list->SetBackgroundColour(cs.Cbg);
    // Comes last because it binds a handler to the children that exist at that moment; a control
    // created afterwards would not pass typed characters to the filter.
    BindBrowserKeys();
}

void MyBD::BindBrowserKeys()
{
    // Typing goes to the filter, which has the focus when the browser opens;
    // the list keys select from the list as well from there.
    filterField->SetFocus();
    const auto listKeys = [this](wxKeyEvent& event) {
        // Keys with a modifier, and keys the list does not use, go on to the control. Skipping is
        // essential for letters: a key-down event that is swallowed produces no character event,
        // and typing would stop working.
        if (event.GetModifiers() != wxMOD_NONE || !MoveSelectionByKey(event.GetKeyCode())) event.Skip();
    };
    list->Bind(wxEVT_KEY_DOWN, listKeys);
    filterField->Bind(wxEVT_KEY_DOWN, [this, listKeys](wxKeyEvent& event) {
        // Home and End stay the field's.
        const int key = event.GetKeyCode();
        if (key == WXK_HOME || key == WXK_END || key == WXK_NUMPAD_HOME || key == WXK_NUMPAD_END)
            event.Skip();
        else
            listKeys(event);
    });
    // BackSpace and Delete edit the filter too, at the end of its text;
    // Space stays the focused control's (a blank would match no set).
    const auto typeIntoFilter = [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const wxChar c = event.GetUnicodeKey();
        const bool erase = key == WXK_BACK || key == WXK_DELETE || key == WXK_NUMPAD_DELETE;
        // A key without a character has code 0 and is passed on, as are Tab (9), Return (13),
        // Escape (27) and Space (32), so they keep their usual work in the focused control. The
        // letter "a" (97) goes to the filter.
        if (event.ControlDown() || event.AltDown() || (!erase && (c <= 32 || c == 127))) {
            event.Skip();
            return;
        }
        filterField->SetFocus();
        // Moving the insertion point to the end also drops a selection, so the character is
        // appended instead of replacing the text.
        filterField->SetInsertionPointEnd();
        const long end = filterField->GetLastPosition();
        // Either edit raises the field's text event, and OnFilterText then applies the new filter.
        // BackSpace turns "abc" into "ab" by removing the range 2 to 3. Delete only moves the
        // focus, since nothing follows the end of the text.
        if (!erase)
            filterField->WriteText(wxString(c));
        else if (key == WXK_BACK && end > 0)
            filterField->Remove(end - 1, end);
    };
    for (wxWindow* child : GetChildren())
        if (child != filterField) child->Bind(wxEVT_CHAR, typeIntoFilter);
}

bool MyBD::MoveSelectionByKey(int key)
{
    // A row is a position among the listed sets, a record an index into all of them. If records 1,
    // 3 and 4 are listed and 3 is selected, the current row is 1; a move to row 2 selects record
    // 4.
    std::vector<int> rows; // record of each listed row
    for (int r = 0; r < list->setCount; ++r)
        if (list->IsRowListed(r) == 1) rows.push_back(r);
    const auto at = std::find(rows.begin(), rows.end(), list->selectedRecord);
    // A selected set that is not listed, or no selection at all, gives row -1.
    const int current = at == rows.end() ? -1 : int(at - rows.begin());
    // A page is the number of whole rows that fit, but at least 1, so that the page keys still
    // move in a very low list.
    const int page = std::max(1, list->GetClientSize().y / kBrowseRowHeight);
    const int next = RowAfterKey(key, current, int(rows.size()), page);
    if (next < 0) return false;
    // Selecting the same record again would only reload its icon from disk. The scrolling below
    // still happens, so a selection scrolled out of sight comes back.
    if (next != current) SelectRecord(rows[size_t(next)]);
    list->ScrollIntoView(next * kBrowseRowHeight, (next + 1) * kBrowseRowHeight);
    return true;
}

void MyBD::ScanCollection()
{
    const wxString& folder = g_currentCollectionFolder;
    std::vector<SetSummary> records = ScanCollectionFolder(folder);
    std::vector<wxBitmap> thumbnails;
    thumbnails.reserve(records.size());
    wxArrayString unreadable;
    for (const SetSummary& s : records) {
        // One bitmap is added per record, an empty one if need be, so that both vectors keep the
        // same indices. A set that names no icon is not counted as unreadable.
        thumbnails.push_back(LoadIconThumbnail(s.iconFile, 50));
        if (!s.iconFile.empty() && !thumbnails.back().IsOk()) unreadable.Add(s.iconFile);
    }
    // One report for the whole scan, however many icons are missing, shown
    // above the browser once it is up.
    wxArrayString fresh;
    for (const wxString& path : unreadable)
        if (ReportedIcons().insert(path).second) fresh.Add(path);
    if (!fresh.empty()) {
        const wxString report =
            wxString::Format("%d icons could not be read:\n%s", int(fresh.size()), wxJoin(fresh, '\n', '\0'));
        // The text is captured by value because the local string is gone when the queued call
        // runs.
        CallAfter([this, report] { ShowInformation(this, report, "Browse"); });
    }

    if (folder.empty())
        list->emptyText = "No collection folder: add one in the configuration.";
    else if (!wxDirExists(folder))
        list->emptyText = wxString::Format("The collection folder %s does not exist.", folder);
    else
        list->emptyText = wxString::Format("No sets in %s.", folder);
    // The selection goes before the records are replaced: its number refers to the old ones and
    // would point to a different set, or past the end, in the new ones.
    ClearSelection();
    // Both vectors are moved into the call, so they must not be used after this line.
    list->SetRecords(std::move(records), std::move(thumbnails));
    list->Scroll(0, 0);
}

void MyBD::ShowPreviewButtons(const SetSummary* r)
{
    // A null record hides all six buttons; the test of `r` comes first so that no field is read
    // through it.
    iconButton->Show(r && r->hasIcon == 1);
    previewButton->Show(r && r->hasPreview == 1);
    backgroundButton->Show(r && r->hasBackground == 1);
    environmentButton->Show(r && r->hasEnvironment == 1);
    reflectionButton->Show(r && r->hasReflection == 1);
    // Coordinates of exactly 0, 0 count as no location. One nonzero value is enough: latitude 0
    // with longitude 10 shows the button.
    locationButton->Show(r && (r->latitude != 0.0 || r->longitude != 0.0));
    for (ApplyButton* b : {iconButton, previewButton, backgroundButton, environmentButton, reflectionButton,
                           locationButton})
        b->Refresh();
}

void MyBD::SelectRecord(int record)
{
    // The index is not checked, so callers must pass a valid record; -1 would become a huge index.
    // `r` refers into the list's own records, which therefore must not be replaced while this
    // method runs.
    const SetSummary& r = list->records[size_t(record)];
    // The preview still belongs to the set selected before, so it is emptied and hidden.
    previewFrame->SetPicture(wxBitmap());
    previewFrame->Hide();
    // The list holds thumbnails of side 50 only, so the icon is read from its file again at 128.
    // An unreadable icon leaves the frame empty, without a report.
    thumbnailFrame->SetPicture(LoadIconThumbnail(r.iconFile, 128));

    if (r.setName.empty()) {
        nameText->Hide();
    } else {
        ShowDetail(nameText, r.setName);
        nameText->Show();
    }
    authorCaption->Show(!r.setAuthor.empty());
    ShowDetail(authorText, r.setAuthor);
    ShowDetail(locationText, r.setLocation);
    locationText->Show(!r.setLocation.empty());
    commentCaption->Show(!r.setComment.empty());
    ShowDetail(commentText, r.setComment);

    iconButton->mapIcon = 3;
    // The preview button takes the background's map kind, while the icon button has a fixed value.
    previewButton->mapIcon = r.backgroundMap;
    backgroundButton->mapIcon = r.backgroundMap;
    environmentButton->mapIcon = r.environmentMap;
    reflectionButton->mapIcon = r.reflectionMap;

    // The selection is kept twice: MoveSelectionByKey starts from the list's copy, FollowFilter
    // from the dialog's. They must change together, as here and in ClearSelection.
    list->selectedRecord = record;
    m_selectedRecord = record;
    // This path is what OnEdit tests before closing and what the runner hands back to its caller.
    m_chosenPath = r.setFile;
    m_chosenFolder = r.setFolder;

    contentSheetButton->Show();
    deleteButton->Show();
    duplicateButton->Show();
    editButton->Show();
    viewFlatButton->Hide();
    view3DButton->Hide();
    ShowPreviewButtons(&r);
    list->Refresh();
}

void MyBD::ClearSelection()
{
    list->selectedRecord = -1;
    m_selectedRecord = -1;
    // With an empty path OnEdit keeps the browser open, and a double click beside the rows has
    // nothing to open.
    m_chosenPath.clear();
    m_chosenFolder.clear();
    m_viewKind = 0;
    previewFrame->SetPicture(wxBitmap()); // shown empty, as at the start
    previewFrame->Show();
    thumbnailFrame->SetPicture(wxBitmap());
    for (wxStaticText* text : {nameText, authorText, locationText, commentText}) SetLiteralText(text, wxEmptyString);
    for (wxWindow* w : std::initializer_list<wxWindow*>{contentSheetButton, deleteButton, duplicateButton, editButton,
                                                        viewFlatButton, view3DButton})
        w->Hide();
    ShowPreviewButtons(nullptr);
    list->Refresh();
}

void MyBD::FollowFilter()
{
    const std::vector<int> rows = list->ListedRecords();
    // With records 2, 5 and 9 listed, a selected 5 stays selected, while a selected 4 gives way to
    // record 2.
    const auto at = std::find(rows.begin(), rows.end(), m_selectedRecord);
    if (at == rows.end()) {
        if (rows.empty())
            ClearSelection();
        else
            SelectRecord(rows.front());
    }
    list->FollowListedRows();
    list->Scroll(0, 0);
    // Searched again because the selection may have changed above. When nothing is listed it is
    // -1, which is not found, and the list stays at the top.
    const auto shown = std::find(rows.begin(), rows.end(), m_selectedRecord);
    if (shown != rows.end()) {
        const int row = int(shown - rows.begin());
        // The filter may have removed rows above the selected set, so its place is worked out from
        // its new row: row 3 spans 3 to 4 row heights.
        list->ScrollIntoView(row * kBrowseRowHeight, (row + 1) * kBrowseRowHeight);
    }
    list->Refresh();
}

void MyBD::SwitchFiltersOn()
{
    // Only the switches change here. The listed rows and the selection are brought up to date by
    // the caller, through FollowFilter or a new scan.
    for (MyCheckbox* box : {nameFilterBox, commentFilterBox}) {
        box->state = 1;
        box->Refresh();
    }
    list->nameFilter = 1;
    list->commentFilter = 1;
}

bool MyBD::SelectSetFile(const wxString& setFile)
{
    for (int r = 0; r < list->setCount; ++r) {
        if (!IsSameFile(list->records[size_t(r)].setFile, setFile)) continue;
        if (list->IsRowListed(r) != 1) {
            // ChangeValue raises no text event, unlike SetValue. Otherwise OnFilterText would run
            // FollowFilter at once, which could select a different set first. The list's copy of
            // the text must therefore be emptied by hand.
            filterField->ChangeValue(wxEmptyString);
            list->filterText.clear();
            SwitchFiltersOn();
        }
        if (list->IsRowListed(r) != 1) return false; // neither name nor comment: never listed
        // Selected first, so that FollowFilter finds this set among the listed ones, keeps it and
        // scrolls to it.
        SelectRecord(r);
        FollowFilter();
        return true;
    }
    return false;
}

void MyBD::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        // One step of 4 units per event, whatever its size.
        const int rotation = event.GetWheelRotation();
        if (rotation != 0) {
            // The position counts scroll units, not pixels. Turning up from unit 2 gives -2, which
            // is raised to 0 below; the -1 passed to Scroll leaves the horizontal position alone.
            const int y = list->GetViewStart().y + (rotation < 0 ? 4 : -4);
            list->Scroll(-1, std::max(0, y));
            list->Refresh();
        }
        return;
    }
    if (event.LeftDown()) {
        // A negative record means that the click hit no set, and the selection then stays.
        const int record = list->RecordAtClick();
        if (record >= 0) SelectRecord(record);
        return;
    }
    // Without an argument ButtonDClick() accepts a double click of any mouse button.
    if (event.ButtonDClick()) {
        const int record = list->RecordAtClick();
        if (record >= 0) {
            // Only the path and folder are taken, since the dialog closes right away and loading
            // the details would be wasted. A double click beside the rows keeps the earlier choice
            // and opens that set.
            m_chosenPath = list->records[size_t(record)].setFile;
            m_chosenFolder = list->records[size_t(record)].setFolder;
        }
        // Before any set was chosen a double click beside the rows does nothing.
        if (!m_chosenPath.empty()) CloseWith(BROWSE_OPEN);
    }
}

void MyBD::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const ColourScheme& cs = g_colourScheme;
    dc.SetPen(wxPen(cs.COk));
    dc.SetBrush(wxBrush(cs.COk));
    // The panel runs past the right and bottom edges on purpose of its size, 120 x 60 starting 90
    // and 30 from the corner, so only its top-left rounding is visible.
    dc.DrawRoundedRectangle(size.x - 90, size.y - 30, 120, 60, 10);
    dc.SetPen(wxPen(cs.CE2bg));
    dc.SetBrush(wxBrush(cs.CE2bg));
    dc.DrawRectangle(330, 60, 400, 140);
    // The two lines enclose the list, which covers the pixel rows 40 to 522. The second one has to
    // move if the list's height changes.
    dc.DrawLine(0, 39, size.x, 39);
    dc.DrawLine(0, 523, size.x, 523);
}

void MyBD::CloseWith(BrowseResult result)
{
    // Stored before closing, because the runner reads it once the modal loop has ended.
    m_result = result;
    // The close steps run in OnClose, for the close box too. Closing ends the
    // modal loop; the list and frames go with the dialog, never from inside
    // the event that one of them is still dispatching.
    Close(true);
}

void MyBD::OnClose(wxCloseEvent& event)
{
    // Only pictures are released here. The result and the chosen path and folder must survive,
    // since the runner reads them after this handler.
    list->ReleaseThumbnails();
    thumbnailFrame->SetPicture(wxBitmap());
    previewFrame->SetPicture(wxBitmap());
    m_workImage.Destroy();
    event.Skip(); // the toolkit's close ends the modal loop
}

void MyBD::OnEdit(wxCommandEvent&)
{
    // Without a set to open the browser stays: Return must not close it on
    // an empty set.
    if (!m_chosenPath.empty()) CloseWith(BROWSE_OPEN);
}

// Passes the result on unchanged: BROWSE_CANCEL from the start, or BROWSE_REOPEN once another
// collection was picked, so the caller still learns of the switch.
void MyBD::OnCancel(wxCommandEvent&) { CloseWith(m_result); }

void MyBD::OnNew(wxCommandEvent&) { CloseWith(BROWSE_NEW); }

void MyBD::OnFilterText(wxCommandEvent&)
{
    list->filterText = filterField->GetValue();
    FollowFilter();
}

void MyBD::OnNameFilter(wxCommandEvent&)
{
    // Any state other than 1 turns into 1. The new state is copied to the list before FollowFilter
    // asks which rows are listed.
    nameFilterBox->state = nameFilterBox->state == 1 ? 0 : 1;
    nameFilterBox->Refresh();
    list->nameFilter = nameFilterBox->state;
    FollowFilter();
}

void MyBD::OnCommentFilter(wxCommandEvent&)
{
    commentFilterBox->state = commentFilterBox->state == 1 ? 0 : 1;
    commentFilterBox->Refresh();
    list->commentFilter = commentFilterBox->state;
    FollowFilter();
}

void MyBD::OnCollectionPicked(wxCommandEvent&)
{
    const int i = collectionPopup->selection;
    if (i < 0 || size_t(i) >= g_collectionFolders.size()) return;
    // Picking the collection already shown ends here, which keeps the selection and avoids reading
    // all icons again.
    if (g_collectionFolders[size_t(i)] == g_currentCollectionFolder) return;
    // Folder and index change together, which keeps the agreement that AgreeOnCollection set up.
    g_currentCollectionFolder = g_collectionFolders[size_t(i)];
    g_collectionIndex = i;

    // The old thumbnails go before the scan loads new ones. The text in the filter field is left
    // as it stands; only the two switches are reset.
    list->ReleaseThumbnails();
    SwitchFiltersOn();
    m_result = BROWSE_REOPEN;
    ScanCollection(); // clears the selection, every command's target and the recorded click
    list->Refresh();
}


// ---- the runner ---------------------------------------------------------------------------

SetBrowserOutcome RunSetBrowserDialog(wxWindow* parent)
{
    auto* dialog = new MyBD(parent, wxID_ANY, "Browse", wxDefaultPosition, wxSize(640, 600),
                            wxDEFAULT_DIALOG_STYLE, "dialogBox");
    dialog->SetBackgroundColour(g_colourScheme.Cbg);
    dialog->SetForegroundColour(g_colourScheme.Cfg);
    // A missing or hidden parent gives no useful place to centre on, so the screen is used.
    if (parent && parent->IsShown())
        dialog->CentreOnParent();
    else
        dialog->CentreOnScreen();
    // Follows the centring, which can push the dialog past the screen's edge when the parent is
    // near it.
    KeepInsideWorkArea(dialog);
    SetBrowserOutcome outcome;
    // Returns only after the dialog has closed. The fields below are copied into the outcome while
    // the dialog object still exists, so the caller holds nothing that belongs to it.
    outcome.modalCode = RunBrowserModal(*dialog);
    outcome.result = dialog->m_result;
    outcome.chosenPath = dialog->m_chosenPath;
    outcome.chosenFolder = dialog->m_chosenFolder;
    // Deferred: events queued to the dialog or its list still find it.
    dialog->Destroy();
    return outcome;
}
