// The "Import Plate" dialog: a back-plate photograph shown fitted into
// 500 x 250, its field of view from the EXIF focal length, and on OK its
// thumbnail, its 600 x 300 preview and a copy of the plate in the set folder.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/ImageProblem.h"

#include <wx/bitmap.h>
#include <wx/bmpbuttn.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class ApplyButton;
class MyCheckbox;
class MyPopup;
class MySlider;
class MyThumbFrame;

// Window ids must stay below 32767 here; each control has one of its own, so
// FindWindow never has to choose between Cancel and a field.
enum PlateImportId
{
    ID_PLATE_IMPORT_MAKE_THUMB = 25291,
    ID_PLATE_IMPORT_SIZE = 25292,
    ID_PLATE_IMPORT_CANCEL = 25293,
    ID_PLATE_IMPORT_THUMB_NAME = 25294,
    ID_PLATE_IMPORT_VIEW = 25295,
    ID_PLATE_IMPORT_THUMB_FORMAT = 25296,
    ID_PLATE_IMPORT_FOV = 25297,
    ID_PLATE_IMPORT_FOV_SLIDER = 25298,
    ID_PLATE_IMPORT_DISTANCE = 25299,
    ID_PLATE_IMPORT_MAKE_PREVIEW = 25300,
    ID_PLATE_IMPORT_PREVIEW_FORMAT = 25301,
    ID_PLATE_IMPORT_PREVIEW_NAME = 25302,
};

// The opener passes the main window, -1, "Import Plate", the default
// position, 520 x 600, the default dialog style and the name "Import Plate";
// it sets m_setFolder and m_plateFile, calls LoadPlate, runs the dialog
// modally and then reads the result members.
class MyPlateImportDialog : public wxDialog
{
public:
    MyPlateImportDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style, const wxString& name);
    ~MyPlateImportDialog() override;

    // Reads the plate: 1 when loaded, -1 when it cannot be read (the names
    // stay empty and OK writes nothing; m_readProblem tells why).
    int LoadPlate();
    ImageProblem m_readProblem = ImageProblem::kNone;
    // The thumbnail of the whole plate, and the crop box at the last press on
    // the image view (its centre before any press).
    void MakeThumb();

    wxString m_formatLabels[20];  // the four picture formats, index = LdrFormat
    int m_loaded = 0;             // 0 before loading, 1 loaded, -1 unreadable
    int m_makeThumb = 1;
    int m_makePreview = 1;
    int m_thumbSize = 128;
    wxString m_thumbName;         // file names without folder, the extension
    wxString m_previewName;       // added once OK has written them
    int m_plateWidth = 0, m_plateHeight = 0;
    int m_confirmed = 0;          // 1 after OK, 0 after Cancel or the close box
    double m_fov = 18.0;
    double m_distance = 0.0;
    wxString m_setFolder;         // where every file the dialog writes goes
    ImagePtr m_plateImage;        // the plate as float RGB
    ImagePtr m_thumbImage;        // the 128 x 128 thumbnail OK saves
    wxImage m_viewImage;          // the plate fitted into 500 x 250
    wxBitmap m_viewBitmap;
    wxFileName m_plateFile;
    int m_thumbFormat = 0;        // LdrFormat of the thumbnail and the preview
    int m_previewFormat = 0;

    ApplyButton* m_okButton = nullptr;
    ApplyButton* m_cancelButton = nullptr;
    MyThumbFrame* m_imageView = nullptr;
    wxBitmapButton* m_thumbView = nullptr;
    MyCheckbox* m_makeThumbBox = nullptr;
    wxTextCtrl* m_thumbNameEdit = nullptr;
    MyPopup* m_thumbFormatPopup = nullptr;
    wxTextCtrl* m_sizeEdit = nullptr;
    MyCheckbox* m_makePreviewBox = nullptr;
    wxTextCtrl* m_previewNameEdit = nullptr;
    MyPopup* m_previewFormatPopup = nullptr;
    wxTextCtrl* m_fovEdit = nullptr;
    MySlider* m_fovSlider = nullptr;
    wxTextCtrl* m_distanceEdit = nullptr;

private:
    wxStaticText* AddText(const wxString& text, const wxPoint& pos, const wxSize& size = wxDefaultSize);
    wxTextCtrl* AddField(wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size, long style);
    MyPopup* AddFormatPopup(wxWindowID id, const wxPoint& pos, int selection);
    int ReadPlate();
    // Checks the names and the files OK would replace, asking where one
    // exists; then writes the preview, the thumbnail and the plate copy.
    // False (the dialog stays open) when the user declines or a write fails.
    bool WriteFiles();
    void EndDialog(int confirmed);

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnMakeThumbBox(wxCommandEvent& event);
    void OnMakePreviewBox(wxCommandEvent& event);
    void OnViewClicked(wxCommandEvent& event);
    void OnFovSlider(wxCommandEvent& event);
    void OnSizeText(wxCommandEvent& event);
    void OnFovText(wxCommandEvent& event);
    void OnDistanceText(wxCommandEvent& event);
    void OnThumbNameText(wxCommandEvent& event);
    void OnPreviewNameText(wxCommandEvent& event);
    void OnThumbFormat(wxCommandEvent& event);
    void OnPreviewFormat(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
