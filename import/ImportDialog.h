// The HDR import dialog "HDR to Qavel": loads one panorama, generates the
// icon, background, environment and reflection of a new set, lets the user
// rework each on its own tab and writes the new set into the collection.
#pragma once
#include "imaging/ImageHandle.h"
#include "import/ImportLayout.h"
#include "import/ImportTargets.h"
#include "widgets/LongWork.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/utils.h>

#include <memory>
#include <vector>

class wxBitmapButton;
class wxStaticText;
class wxTextCtrl;
class ApplyButton;
class MyCheckbox;
class MyPopup;
class MySlider;
class MyThumbFrame;
class PageButton;
class WaitButton;

// Ids of the dialog's controls; each is bound in the event table.
enum ImportDialogId
{
    ID_IMPORT_TAB_SOURCE = 241,
    ID_IMPORT_TAB_ICON = 242,
    ID_IMPORT_TAB_BACKGROUND = 243,
    ID_IMPORT_TAB_ENVIRONMENT = 244,
    ID_IMPORT_TAB_REFLECTION = 245,
    ID_IMPORT_ICON_VIEW = 246,
    ID_IMPORT_THUMB_FRAME = 247,
    ID_IMPORT_FILE_NAME = 248,
    ID_IMPORT_TONE_POPUP = 249,
    ID_IMPORT_BACKGROUND_FORMAT = 250,
    ID_IMPORT_PLUGIN_POPUP = 251,
    ID_IMPORT_SIZE_POPUP = 252,
    ID_IMPORT_SCALE = 253,
    ID_IMPORT_TONE = 254,
    ID_IMPORT_PLUGIN = 255,
    ID_IMPORT_SOURCE_BUTTON = 256,
    ID_IMPORT_OK = 257,
    ID_IMPORT_CLOSE = 258,
    ID_IMPORT_REPROJECT = 259,
    ID_IMPORT_PROJECTION_FROM = 260,
    ID_IMPORT_PROJECTION_TO = 261,
    ID_IMPORT_BLUR_RADIUS = 262,
    ID_IMPORT_BLUR_SLIDER = 263,
    ID_IMPORT_BLUR = 264,
    ID_IMPORT_BLOOM = 265,
    ID_IMPORT_EXPORT_CHECK = 266,
    ID_IMPORT_APPLY_SIZE = 267,
    ID_IMPORT_DISCARD_BLUR = 268,
    ID_IMPORT_DISCARD_TONE = 269,
    ID_IMPORT_DISCARD_PLUGIN = 270,
    ID_IMPORT_DISCARD_REPROJECT = 271,
    ID_IMPORT_DISCARD_SCALE = 272,
    ID_IMPORT_SET_NAME = 273,
    ID_IMPORT_FORMAT = 274, // the icon and the HDR format popups
    ID_IMPORT_EXPORT_SINGLE = 275,
    ID_IMPORT_LOAD_SINGLE = 276,
    ID_IMPORT_SATURATION = 277,
    ID_IMPORT_HUE = 278,
    ID_IMPORT_TRANSFER = 279,
    ID_IMPORT_GAMMA = 280,
};

// Lets the window system's paint, size and show events through while a long
// step keeps the event loop from running; user input waits and is dropped
// when the step ends (LongWork).
void PaintPendingWindows();

// The display bitmap of a target's image (TargetDisplayImage) in *out; false
// and *out unchanged when none can be made.
bool MakeTargetDisplay(FIBITMAP* image, wxBitmap* out, int width, int height);

// The view (fitted into 500 x 250) and the 50 x 50 tab picture of a target's
// image, as MakeTargetDisplay makes them, from one reading of a large image.
void MakeTargetDisplays(FIBITMAP* image, wxBitmap* view, wxBitmap* thumb);
// The same from the view and tab picture made already.
void ShowTargetDisplays(const std::vector<ImagePtr>& pictures, wxBitmap* view, wxBitmap* thumb);

// Runs a long step under the busy cursor as long work; messages about its
// result come after.
template <typename Step>
auto WhileBusy(Step step)
{
    wxBusyCursor busy;
    LongWork working;
    return step();
}

// An operation button pressed with Alt or Shift held: its result is only shown.
bool AltHeld(const ApplyButton* button);

// The twelve size items: item i means the size code 1 - i.
constexpr int kImportSizeLabelCount = 12;
extern const char* const kImportSizeLabels[kImportSizeLabelCount];

class ImportDialog : public wxDialog
{
public:
    // The opener passes the main window, -1, the panorama (empty: the dialog
    // asks for one), "HDR to Qavel", the default position, 540 x 600, the
    // default dialog style and "MAKE Qavel". The whole first generation runs
    // here; the dialog is ready to be shown modally afterwards.
    ImportDialog(wxWindow* parent, wxWindowID id, const wxString& sourcePath, const wxString& title,
                 const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~ImportDialog() override;

    // The "Load Image" file dialog; the chosen path, empty when cancelled.
    wxString AskSourcePath();

    // A panorama was given or chosen but could not be read or generated
    // from; the user has been told once and the dialog has nothing to show.
    bool LoadFailed() const { return m_loadFailed; }

    // ---- handlers of the event table ----------------------------------------
    void OnFileNameText(wxCommandEvent& event);
    void OnImportGammaText(wxCommandEvent& event);
    void OnTab(wxCommandEvent& event);
    void OnPickIconCentre(wxCommandEvent& event);
    void OnFormatChoice(wxCommandEvent& event);
    void OnPluginChoice(wxCommandEvent& event);
    void OnSizeChoice(wxCommandEvent& event);
    void OnToneChoice(wxCommandEvent& event);
    void OnResetFromSource(wxCommandEvent& event);
    void OnApplySize(wxCommandEvent& event);
    void OnScale(wxCommandEvent& event);
    void OnToneMap(wxCommandEvent& event);
    void OnApplyPlugin(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    // A close asked during a plug-in run, long work or a dialog over this
    // one waits for their end (CloseWaitsHere) and is done once at idle time.
    void OnCloseWindow(wxCloseEvent& event);
    void OnIdleClose(wxIdleEvent& event);
    bool CloseWaitsHere() const;
    void OnReproject(wxCommandEvent& event);
    void OnBlurSlider(wxCommandEvent& event);
    void OnBlur(wxCommandEvent& event);
    void OnTransferColour(wxCommandEvent& event);
    void OnBloom(wxCommandEvent& event);
    void OnHueSwitch(wxCommandEvent& event);
    void OnSaturationSwitch(wxCommandEvent& event);
    void OnExportSingleImage(wxCommandEvent& event);
    void OnLoadSingleImage(wxCommandEvent& event);
    void OnBlurRadiusText(wxCommandEvent& event);
    void OnExportCheck(wxCommandEvent& event);
    void OnDiscardButton(wxCommandEvent& event);
    void OnIgnore(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    // Entering tab `tab` (ImportTab), as its tab button does.
    void EnterTab(int tab);
    // Shows and hides the controls for the current tab.
    void ShowTabControls();
    // Shows the current tab's image afresh after an operation changed it.
    void RefreshTarget();
    // The same for the icon, background, environment and reflection at once.
    void RefreshAllTargets();
    // Puts the kept image back in place of a preview on screen.
    void DiscardPreview();
    // Environment tab's tone button: the hot-spot filter.
    void OnAntiSpot(wxCommandEvent& event);

    // The record and the image of tab `tab`.
    ImportTarget& TargetOf(int tab);
    ImagePtr& ImageOf(int tab);
    // The tab's image as a file or an operation that keeps its depth takes
    // it: the background kept at 24 bits for a 32-bit operator's result is
    // that result again (alpha 255, held in `widened`). Null when there is
    // no image or no memory for it.
    FIBITMAP* ImageAsMade(int tab, ImagePtr& widened);
    // The controls of one row of the visibility table.
    std::vector<wxWindow*> RowControls(ImportRow row) const;

    // ---- data, in the order of the dialog's record ------------------------------
    double m_blurRadius = 0.0;
    double m_gamma = 0.0;
    double m_lastToneGamma = 0.0;
    wxString m_backgroundFormatLabels[20];
    wxString m_iconFormatLabels[20];
    wxString m_hdrFormatLabels[20];
    wxString m_pluginNames[100];
    wxString m_previewName;
    int m_pluginCount = 0;
    bool m_pluginRunning = false;
    bool m_closeHeld = false;
    bool m_closesCaught = false;
    wxString m_sizeLabels[kImportSizeLabelCount];
    wxString m_setName;
    ImportTarget m_sourceTarget;
    ImportTarget m_iconTarget;
    ImportTarget m_environmentTarget;
    ImportTarget m_reflectionTarget;
    ImportTarget m_backgroundTarget;
    int m_done = 0;
    int m_previewShown = 0;
    wxString m_resultPath;
    wxString m_resultFolder;
    wxString m_sourcePath;

    wxStaticText* m_titleLabel = nullptr;
    wxStaticText* m_fileNameLabel = nullptr;
    wxStaticText* m_formatLabel = nullptr;
    wxStaticText* m_sizeLabel = nullptr;
    wxStaticText* m_filterLabel = nullptr;
    wxStaticText* m_gammaLabel = nullptr;
    wxStaticText* m_blurLabel = nullptr;
    wxStaticText* m_toneHdrLabel = nullptr;
    wxStaticText* m_tabLabelSource = nullptr;
    wxStaticText* m_tabLabelIcon = nullptr;
    wxStaticText* m_tabLabelBackground = nullptr;
    wxStaticText* m_tabLabelEnvironment = nullptr;
    wxStaticText* m_tabLabelReflection = nullptr;
    wxStaticText* m_sourceFormatLabel = nullptr;
    wxStaticText* m_reprojectLabel = nullptr;
    wxStaticText* m_reprojectToLabel = nullptr;
    wxStaticText* m_toneMappingLabel = nullptr;
    wxStaticText* m_antiSpotLabel = nullptr;

    MyThumbFrame* m_thumbFrame = nullptr;
    int m_iconCropSide = 128;
    WaitButton* m_progressBar = nullptr;

    PageButton* m_tabButtonSource = nullptr;
    PageButton* m_tabButtonIcon = nullptr;
    PageButton* m_tabButtonBackground = nullptr;
    PageButton* m_tabButtonEnvironment = nullptr;
    PageButton* m_tabButtonReflection = nullptr;
    wxBitmapButton* m_iconView = nullptr;
    ApplyButton* m_exportSingleButton = nullptr;
    ApplyButton* m_loadSingleButton = nullptr;
    MyCheckbox* m_exportCheck = nullptr;
    MyCheckbox* m_bloomCheck = nullptr;
    MyCheckbox* m_hueCheck = nullptr;
    MyCheckbox* m_saturationCheck = nullptr;

    int m_blurMode = 0;
    int m_saturationOn = 1;
    int m_hueOn = 1;

    ApplyButton* m_okButton = nullptr;
    ApplyButton* m_closeButton = nullptr;
    ApplyButton* m_applySizeButton = nullptr;
    ApplyButton* m_iconCropButton = nullptr;
    ApplyButton* m_scaleButton = nullptr;
    ApplyButton* m_toneButton = nullptr;
    ApplyButton* m_pluginButton = nullptr;
    ApplyButton* m_blurButton = nullptr;
    ApplyButton* m_transferButton = nullptr;
    ApplyButton* m_discardBlurButton = nullptr;
    ApplyButton* m_discardToneButton = nullptr;
    ApplyButton* m_discardPluginButton = nullptr;
    ApplyButton* m_discardReprojectButton = nullptr;
    ApplyButton* m_discardScaleButton = nullptr;
    ApplyButton* m_reprojectButton = nullptr;

    wxBitmap m_thumbSource, m_thumbBackground, m_thumbEnvironment, m_thumbReflection, m_thumbIcon;
    wxBitmap m_viewSource, m_viewBackground, m_viewEnvironment, m_viewReflection;
    wxBitmap m_viewIcon;
    MySlider* m_blurSlider = nullptr;

    ImagePtr m_sourceImage;      // float RGB
    ImagePtr m_iconImage;
    ImagePtr m_backgroundImage;
    bool m_backgroundWithAlpha = false; // see ImageAsMade
    ImagePtr m_environmentImage;
    ImagePtr m_reflectionImage;
    // The source's first view and tab picture, made with the environment,
    // until the displays take them.
    std::vector<ImagePtr> m_firstSourcePictures;
    int m_currentTab = IMPORT_TAB_SOURCE;

    wxTextCtrl* m_fileNameText = nullptr;
    wxTextCtrl* m_setNameText = nullptr;
    wxTextCtrl* m_gammaText = nullptr;
    wxTextCtrl* m_widthText = nullptr;
    wxTextCtrl* m_heightText = nullptr;
    wxTextCtrl* m_tone1Text = nullptr;
    wxTextCtrl* m_tone2Text = nullptr;
    wxTextCtrl* m_toneGammaText = nullptr;
    wxTextCtrl* m_blurRadiusText = nullptr;
    MyPopup* m_backgroundFormatPopup = nullptr;
    MyPopup* m_iconFormatPopup = nullptr;
    MyPopup* m_hdrFormatPopup = nullptr;
    MyPopup* m_sizePopup = nullptr;
    MyPopup* m_pluginPopup = nullptr;
    MyPopup* m_tonePopup = nullptr;
    MyPopup* m_projectionFromPopup = nullptr;
    MyPopup* m_projectionToPopup = nullptr;

private:
    // First generation (ImportDialogBuild.cpp).
    void BuildLists();
    bool LoadAndGenerate(wxString& failure);
    void BuildControls();
    // The steps of BuildControls, in creation order.
    void BuildProgressBarAndPopups();
    void BuildLabelsAndChecks();
    void BuildButtons();
    void BuildFields();
    void BuildViews();
    // The rows placed from the client area: OK, close, the set name, the discard buttons.
    void LayOutToClientArea();
    void MakeDisplays();

    wxStaticText* AddLabel(const wxString& text, const wxPoint& pos, int points, const wxColour& fg,
                           const wxColour& bg, bool bold = false);
    wxTextCtrl* AddField(wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size, int points,
                         const wxColour& fg, const wxColour& bg, bool bold = false);
    // The end of an edit of a field: a number field shows the number the
    // dialog reads from it, telling what it could not read; every field
    // then shows the beginning of its text.
    void EndFieldEdit(wxTextCtrl* field);
    // Cleared by the destructor: the fields' edit ends then reach nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    MyPopup* AddPopup(wxWindowID id, const wxString* items, int count, const wxPoint& pos, const wxSize& size,
                      int fontSize, bool windowFont);
    MyCheckbox* AddCheckbox(wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size, int kind,
                            int state);
    ApplyButton* AddApplyButton(wxWindowID id, const char* picture, int kind, const wxPoint& pos,
                                const wxColour& bg);

    // Tab displays (ImportDialogTabs.cpp).
    wxBitmap& ThumbOf(int tab);
    wxBitmap& ViewOf(int tab);
    PageButton* TabButtonOf(int tab) const;
    wxStaticText* TabLabelOf(int tab) const;
    MyPopup* FormatPopupOf(int tab) const;
    void RemakeTabButton(int tab);
    void ShowInLargeView(const wxBitmap& view, bool unlocked);
    void ShowIconView();
    void ShowExportState();
    void ShowSingleImageButtons();
    void ShowToneHdrRow();
    void HideDiscardButtons();
    bool ColoursPair() const;
    void WriteSizeFields(int w, int h);

    // Operations (ImportDialogRework.cpp, ImportDialogFiles.cpp).
    // Stores a result as the current tab's image and refreshes the tab; a
    // missing result keeps the image and is told once.
    bool StoreResult(ImagePtr result, const wxString& operation);
    // Shows a result on screen without keeping it.
    void ShowPreview(FIBITMAP* result, ApplyButton* discard);
    bool CropIconAtPick();
    void Fail(const wxString& text);
    ProgressSink* Progress() const;
    int ToneOperatorFromPopup() const;
    int FormatFromPopup() const;

    bool m_loadFailed = false;
    int m_captionHeight = 0;
    ImportColumns m_columns{0, 0, 0};

    wxDECLARE_EVENT_TABLE();
};
