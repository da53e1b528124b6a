// The set browser: the list of the current collection's sets with a filter,
// the collection popup, the selected set's details and previews, and the
// buttons that open, start, duplicate or delete a set or write HTML sheets.
#pragma once
#include "browser/BrowseList.h"
#include "browser/BrowserControls.h"
#include "imaging/ImageHandle.h"
#include "sets/BrowseResult.h"
#include "widgets/SkinnedControl.h"
#include "widgets/UiServices.h"

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct SheetThumbnails;
class ApplyButton;
class MyCheckbox;
class MyIcns;
class MyPopup;
class MyWorldDialog;

enum BrowserId
{
    ID_BROWSER_OK = 401,
    ID_BROWSER_CANCEL = 402,
    ID_BROWSER_ICON = 403,
    ID_BROWSER_BACKGROUND = 404,
    ID_BROWSER_ENVIRONMENT = 405,
    ID_BROWSER_REFLECTION = 406,
    ID_BROWSER_PREVIEW_FRAME = 407,
    ID_BROWSER_NEW = 408,
    ID_BROWSER_EDIT = 409,
    ID_BROWSER_DUPLICATE = 410,
    ID_BROWSER_CONTENT_SHEET = 411,
    ID_BROWSER_DELETE = 412,
    ID_BROWSER_VIEW_3D = 413,
    ID_BROWSER_VIEW_FLAT = 414,
    ID_BROWSER_LOCATION = 415,
    ID_BROWSER_OPEN_MAP = 416,
    ID_BROWSER_FILTER_TEXT = 417,
    ID_BROWSER_FILTER_NAME = 418,
    ID_BROWSER_FILTER_COMMENT = 419,
    ID_BROWSER_CONTACT_SHEET = 420,
    ID_BROWSER_COLLECTION = 422,
    ID_BROWSER_PREVIEW = 423,
};

// The icon of an image file reduced to fit side x side, upright, in the
// top-left corner of a black square; an invalid image when the file cannot be
// read as an image.
wxImage IconThumbnailImage(const wxString& path, int side);

class MyBD : public wxDialog
{
public:
    MyBD(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
         long style, const wxString& name);

    // The folder of earthmap.jpg; empty (the default) means the program's img folder.
    static void SetImageFolder(const wxString& folder);

    // Lists g_currentCollectionFolder into the list, thumbnails included.
    void ScanCollection();
    // IconThumbnailImage as a bitmap; an empty bitmap (0 x 0) when unreadable.
    static wxBitmap LoadIconThumbnail(const wxString& path, int side);
    // The preview frame's picture of an image file (kept as the work image,
    // its path in g_lastImagePath); an empty bitmap when unreadable.
    wxBitmap LoadPreviewImage(const wxString& path);
    // The earth map's window around a place; an empty bitmap without a map.
    wxBitmap MakeLocationPreview(float latitude, float longitude);

    BrowseResult m_result = BROWSE_CANCEL;
    wxString m_chosenPath;
    wxString m_chosenFolder;
    int m_selectedRecord = -1;
    int m_viewKind = 0;
    wxImage m_workImage; // the picture the preview frame shows last
    MyWorldDialog* m_worldDialog = nullptr; // the located sets' map, made at the first Open Map

    MyBrowseCanvas* list = nullptr;
    MyPopup* collectionPopup = nullptr;
    wxTextCtrl* filterField = nullptr;
    MyCheckbox* nameFilterBox = nullptr;
    MyCheckbox* commentFilterBox = nullptr;
    BrowserPicture* previewFrame = nullptr;
    BrowserPicture* thumbnailFrame = nullptr;
    ApplyButton* okButton = nullptr;
    ApplyButton* cancelButton = nullptr;
    ApplyButton* iconButton = nullptr;
    ApplyButton* previewButton = nullptr;
    ApplyButton* backgroundButton = nullptr;
    ApplyButton* environmentButton = nullptr;
    ApplyButton* reflectionButton = nullptr;
    ApplyButton* locationButton = nullptr;
    ApplyButton* view3DButton = nullptr;
    ApplyButton* viewFlatButton = nullptr;
    MyIcns* newButton = nullptr;
    MyIcns* editButton = nullptr;
    MyIcns* duplicateButton = nullptr;
    MyIcns* deleteButton = nullptr;
    MyIcns* contentSheetButton = nullptr;
    MyIcns* contactSheetButton = nullptr;
    MyIcns* openMapButton = nullptr;
    wxStaticText* nameText = nullptr;
    wxStaticText* authorCaption = nullptr;
    wxStaticText* locationCaption = nullptr;
    wxStaticText* commentCaption = nullptr;
    wxStaticText* authorText = nullptr;
    wxStaticText* locationText = nullptr;
    wxStaticText* commentText = nullptr;

    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnFilterText(wxCommandEvent& event);
    void OnNameFilter(wxCommandEvent& event);
    void OnCommentFilter(wxCommandEvent& event);
    void OnCollectionPicked(wxCommandEvent& event);
    void OnShowIcon(wxCommandEvent& event);
    void OnShowPreview(wxCommandEvent& event);
    void OnShowBackground(wxCommandEvent& event);
    void OnShowEnvironment(wxCommandEvent& event);
    void OnShowReflection(wxCommandEvent& event);
    void OnShowLocation(wxCommandEvent& event);
    void OnViewFlat(wxCommandEvent& event);
    void OnView3D(wxCommandEvent& event);
    void OnOpenMap(wxCommandEvent& event);
    void OnDuplicate(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnContentSheet(wxCommandEvent& event);
    void OnContactSheet(wxCommandEvent& event);

private:
    void CreateControls();
    // Makes the collection index name an entry of the folder list that is the
    // listed folder, so popup, index and scan agree.
    void AgreeOnCollection();
    void SelectRecord(int record);
    // No set selected: the list, every command's target, the details and
    // previews, and the commands that need a set, hidden.
    void ClearSelection();
    // After the filter changed: the selected set stays while it is listed,
    // else the first listed set is selected (none when nothing is listed);
    // the list shows its rows from the top.
    void FollowFilter();
    // Both filter switches on, in the list and the check boxes.
    void SwitchFiltersOn();
    // Selects the record of `setFile`, brought into view (the filter emptied
    // and both switches on when it hides it); false when the list has no such set.
    bool SelectSetFile(const wxString& setFile);
    // The list keys (arrows, Page Up and Down, Home, End) select another
    // listed set and bring it into view; false for another key.
    bool MoveSelectionByKey(int key);
    // The keys of the browser beside the dialog's Return and Escape.
    void BindBrowserKeys();
    void ShowPreviewButtons(const SetSummary* record);
    // Result set: thumbnails go and the dialog closes, ending its modal loop.
    void CloseWith(BrowseResult result);
    // The selected record, or null.
    const SetSummary* SelectedRecord() const;
    // Asks for the page file of a sheet, starting at `defaultName` in the
    // collection; a folder (or a name with no base) gives its "index.html".
    // Empty when cancelled.
    wxString ChooseSheetFile(const wxString& message, const wxString& defaultName);
    // The preview frame shows `bitmap` (hidden when empty); View Flat and
    // View 3D follow `views`.
    void ShowInPreview(const wxBitmap& bitmap, bool views);
    // The map file that m_viewKind names for the views; empty for none.
    wxString ViewedMapFile() const;
    // Writes a sheet's page and shows it in the default web browser; a page
    // that cannot be written is told once.
    void PublishSheet(const wxString& path, const std::vector<wxString>& lines, SheetThumbnails& made);

    ImagePtr m_earthMap; // decoded at the first location preview
    bool m_earthMapRead = false;

    wxDECLARE_EVENT_TABLE();
};

// The browser run for the main window (the set-browser runner of the interface
// services): built, shown modally, read and destroyed.
SetBrowserOutcome RunSetBrowserDialog(wxWindow* parent);
