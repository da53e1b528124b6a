// The main window: a fixed-layout frame that owns the open set, the images
// loaded for it and every editor control, shown and hidden per editor page.
#pragma once
#include "editor/FrameIds.h"
#include "imaging/ImageHandle.h"
#include "imaging/MapFileImages.h"
#include "sets/BrowseResult.h"
#include "sets/OpenSet.h"
#include "widgets/SkinnedControl.h"

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include <functional>
#include <memory>
#include <vector>

class wxBitmapButton;
class wxStaticText;
class wxTextCtrl;
class ApplyButton;
class ApplySwitchButton;
class GLCanvasPlate;
class MyBigFrame;
class MyCheckbox;
class MyHistoFrame;
class MyLightCanvas;
class MyPlateCanvas;
class MyPopup;
class MySlider;
class PageButton;
class WaitButton;

// Smallest outer size of the main window.
constexpr int kMinFrameWidth = 790;
constexpr int kMinFrameHeight = 580;

// The light list's place in a main window of outer size `frameWidth` x
// `frameHeight`, as its layout counts: the right-hand column from y 200, ending above `histogram` (empty while the
// histogram is hidden) where that reaches into the column, so that neither
// covers the other.
wxRect LightListPlace(int frameWidth, int frameHeight, const wxRect& histogram);

// The window icon at 16, 32, 48 and 64 pixels from "lanterra<size>.png" in
// `folder`; sizes whose file is missing are left out, silently.
wxIconBundle LoadWindowIcons(const wxString& folder);

// Shows `picture` on a page button, or leaves the button bare when there is
// none: handed an empty bitmap the toolkit keeps showing the old picture.
void ShowPagePicture(PageButton* page, const wxBitmap& picture);

class MyFrame : public wxFrame
{
public:
    // The title is the only argument; the frame is created hidden.
    explicit MyFrame(const wxString& title);
    ~MyFrame() override;

    // Folder of the window icon files and the world map; the program's img
    // folder unless set before the frame is built.
    static void SetIconFolder(const wxString& folder);
    static wxString PictureFolder();

    // Reads the configuration file; a missing file opens the configuration dialog.
    void LoadConfiguration();
    // The same for the configuration file that belongs to `programFolder`.
    void LoadConfigurationFrom(const wxString& programFolder);
    // Runs the configuration dialog; on OK takes its values, writes them to
    // `configPath` and recolours the window. True when confirmed.
    bool RunConfigurationDialog(const wxString& configPath);
    // Recolours the window's controls from g_colourScheme.
    void ApplyColourScheme();
    // Copies the open set into the controls of the current page and shows
    // that page's controls.
    void RefreshEditor();
    // Copies the lights into the big view's markers.
    void UpdateLightMarkers();
    // Replaces the open set with the set file at `path` inside `folder`, and
    // ties the window to that file when it could be read; every way of
    // opening a set comes through here.
    void ReadSetFile(const wxString& path, const wxString& folder);
    // Empties the open set, its lights and plates and the images made for it.
    void ResetSet();
    // Reads the "r,g,b" value of a set-file line into m_sunColour.
    void ParseSunColour(const wxString& line);
    // Writes the open set to `path`; the old file is replaced only by a
    // complete write, and a failure is told to the user. True when written.
    bool WriteSetFile(const wxString& path);
    // Runs the HDR import on the panorama at `path`; opens the set it writes.
    void ImportHdr(const wxString& path);
    // Runs the set browser modally and acts on its outcome.
    BrowseResult RunBrowser();
    // The empty set of start-up: what a reset gives, except that the sun
    // maximum is the configured one and the icon page is selected.
    void StartEmptySet();
    // Loads the current plate's image into the 3-D plate view.
    void LoadPlateTexture();
    // Image loaders of the pages and the set reader. Each leaves its picture in
    // m_previewImage for the caller to turn into a bitmap.
    // A 50 x 50 tab thumbnail; true only when a picture was made.
    bool LoadThumbnail(const wxString& path);
    // Preview (fitted into 500 x 250), size and statistics of the image at
    // `path`; kind 0 icon or set preview, 1 background, 2 environment,
    // 3 reflection (1..3 also replace that map's float copy).
    bool LoadPreview(const wxString& path, int kind);
    // The same two from an image already decoded, so that a picked file is
    // read once.
    bool LoadThumbnail(FIBITMAP* image);
    bool LoadPreview(FIBITMAP* image, int kind);
    // The same two from the parts one decode made of a file that the set
    // names for several pages (ReadSetImages).
    bool TakeThumbnail(const MapFileImages& images, const wxString& path);
    bool TakePreview(const MapFileImages& images, const wxString& path, int kind);
    // Decodes every named file once, in order, on a worker thread while the
    // window shows which file it reads and a bar; result i belongs to
    // paths[i] (null for an empty path) and is shared by the paths of one
    // file. partsOf[i] is what paths[i] needs (MapFileParts); pageNames[i]
    // names it in the label.
    std::vector<std::shared_ptr<const MapFileImages>> ReadSetImages(const std::vector<wxString>& paths,
                                                                    const std::vector<int>& partsOf,
                                                                    const std::vector<wxString>& pageNames);
    // Tests look at the window from here after each step of ReadSetImages
    // draws: the label's text and the bar's percent.
    std::function<void(const wxString& label, double percent)> readProgressObserver;
    // The environment (kind 2) or reflection (kind 3) preview retoned from
    // its float copy with the map's gamma and multiply.
    void RetonePreview(float gamma, float gain, int kind);
    // Fills the histogram from the current page's map and repaints it.
    void ComputeHistogram();
    // Recomputes every light from `image` (float RGB) by median cut and
    // normalises the multipliers by `mode` (LightIntensityMode) to `target`;
    // `kind` 2 or 3 takes the environment's or reflection's gamma.
    void DetectLights(FIBITMAP* image, double target, int mode, int kind);
    // Asks for the OBJ file, recomputes the lights as detection does (no
    // normalisation) and writes the area lights cut from `image`.
    void ExportAreaLights(FIBITMAP* image, double target, int mode, int kind);

    // ---- handlers of the event table, by the file that holds them ----------

    // Configuration and about box (FrameConfiguration.cpp).
    void OnConfig(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // The frame itself (MainFrame.cpp).
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // Moves the light list to LightListPlace for the histogram as it is now.
    void PlaceLightList();
    // Pages (MainFrameRefresh.cpp): one handler for the five page buttons.
    void OnTab(wxCommandEvent& event);
    // Fields, sliders and small buttons (MainFrameFields.cpp).
    void OnTextEdited(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnProjectionChosen(wxCommandEvent& event);
    void OnApplyToAllMaps(wxCommandEvent& event);
    void OnDateTimeNow(wxCommandEvent& event);
    // The end of an edit in `field` (focus gone, Return): a number field
    // shows what its rule stored, and what the rule could not read is told.
    void EndFieldEdit(wxTextCtrl* field);
    // The light pick (MainFrameLightPick.cpp): mouse events over the frame and
    // those its children pass up, the pick and sun switches, list changes.
    void OnMouse(wxMouseEvent& event);
    void OnPickPosition(wxCommandEvent& event);
    void OnToggleSun(wxCommandEvent& event);
    void OnListChanged(wxCommandEvent& event);
    // Map images (MainFrameImages.cpp).
    void OnLoadMapImage(wxCommandEvent& event);
    void OnLoadPreviewImage(wxCommandEvent& event);
    void OnMakePreview(wxCommandEvent& event);
    void OnHistogramSwitch(wxCommandEvent& event);
    // Set file (MainFrameSetFile.cpp).
    void OnSaveSet(wxCommandEvent& event);
    void OnSaveSetAs(wxCommandEvent& event);
    // Set commands and closing (MainFrameCommands.cpp).
    void OnNewSetFromHdr(wxCommandEvent& event);
    void OnBrowseSets(wxCommandEvent& event);
    void OnOpenSet(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // "Really Quit ?" with the 3-D view hidden meanwhile.
    void AskToQuit(bool& quit);
    void OnOpenSetFolder(wxCommandEvent& event);
    void OnVisitUpdates(wxCommandEvent& event);
    void OnVisitForum(wxCommandEvent& event);
    void OnVisitMainSite(wxCommandEvent& event);
    void OnCollectionChosen(wxCommandEvent& event);
    // Lights and location (MainFrameLights.cpp).
    void OnEditCoordinates(wxCommandEvent& event);
    void OnAddMultipleLights(wxCommandEvent& event);
    void OnWorldMap(wxCommandEvent& event);
    void OnChooseSunColour(wxCommandEvent& event);
    void OnApplyShiftToLights(wxCommandEvent& event);
    void OnExportAreaLights(wxCommandEvent& event);
    void OnDetectLights(wxCommandEvent& event);
    // Plates (MainFramePlates.cpp).
    void OnPlateRowClicked(wxCommandEvent& event);
    void OnPlateAdded(wxCommandEvent& event);
    void OnPlateDragged(wxCommandEvent& event);
    void OnPlatesChanged(wxCommandEvent& event);
    void OnMatchMapsToPlate(wxCommandEvent& event);
    void OnMatchPlateToMaps(wxCommandEvent& event);
    void OnImportPlate(wxCommandEvent& event);
    void OnPlateReload(wxCommandEvent& event);
    // Map objects (MainFrameObjects.cpp).
    void OnLoadObject(wxCommandEvent& event);
    void OnObjectMap(wxCommandEvent& event);

    // ---- the open set ----------------------------------------------------------
    SetHeader m_header;
    MapRecords m_maps;  // background, environment, reflection
    ColourTriple m_sunColour;
    int m_hasSun = 0;
    float m_sunMax = kResetSunMax;
    wxString m_commentScratch;  // comment of the set-file section being read

    // ---- file and folder state -------------------------------------------------
    wxString m_appFolder;    // program folder, fetched afresh by the configuration routines
    int m_hasSetPath = 0;    // Save writes to m_setPath without asking
    wxString m_setPath;      // file the open set was read from; empty for a new set
    wxString m_setFolder;    // folder of that file
    wxString m_imageFolder;  // folder the set's image files are relative to
    wxString m_plateImportFolder;  // where the last plate import chose its photo

    // ---- editor state ----------------------------------------------------------
    EditorTab m_currentTab = TAB_ICON;
    int m_showSetPreview = 0;  // the icon page shows the set preview instead of the icon
    int m_histogramOn = 0;
    int m_pickMode = 0;        // position pick on the big view in progress
    float m_pickU = 0.0f, m_pickV = 0.0f;
    int m_startupDone = 0;     // 1 once closing the window may end the program (after asking)
    // "Really Quit ?" is open: a close asked meanwhile is the same request.
    bool m_askingToClose = false;
    // A set read runs outside any modal dialog: a close is asked during the
    // read (AskCloseDuringRead), not held until its end.
    bool m_readingSet = false;
    bool m_closeDuringRead = false;  // such a close is waiting for its question
    // Asks "Really Quit ?" for a close made during the set read, when no
    // modal dialog runs; Yes calls endProgram. ReadSetImages calls it at each
    // step it draws.
    void AskCloseDuringRead();
    // Ends the program at once: the read's threads may be inside a file that
    // never ends, and a read writes nothing. Tests put a function of theirs.
    std::function<void()> endProgram;

    // ---- images ----------------------------------------------------------------
    // Float RGB maps at preview size; meaningful while their flag is 1.
    ImagePtr m_envImage, m_reflImage, m_bgImage;
    int m_envImageLoaded = 0, m_reflImageLoaded = 0, m_bgImageLoaded = 0;
    wxImage m_previewImage;      // the current page's picture, at most 500 x 250
    int m_loadWidth = 0, m_loadHeight = 0;  // full size of the image last loaded
    MapStats m_loadStats;                   // and its statistics
    wxBitmap m_previewBitmaps[5];  // icon, set preview, background, environment, reflection
    wxBitmap m_tabThumbnails[5];   // icon, background, environment, reflection, plates
    wxBitmap m_sunSwatch;
    wxBitmap m_viewBitmap;         // blank picture of the big view
    wxBitmap m_placeholderBitmap;  // base picture of the controls that draw themselves
    wxBitmap m_colourBarBitmap;

    // ---- child windows -----------------------------------------------------------
    MyLightCanvas* m_lightCanvas = nullptr;
    MyPlateCanvas* m_plateCanvas = nullptr;
    GLCanvasPlate* m_plateView = nullptr;
    MyBigFrame* m_bigView = nullptr;
    MyHistoFrame* m_histogram = nullptr;
    // What ReadSetImages is reading, shown only meanwhile.
    wxStaticText* m_readLabel = nullptr;
    WaitButton* m_readBar = nullptr;

    MyPopup* m_projectionPopup = nullptr;
    MyPopup* m_collectionPopup = nullptr;

    // Labels of the statistics and the fields.
    wxStaticText* m_sizeXLabel = nullptr;
    wxStaticText* m_sizeYLabel = nullptr;
    wxStaticText* m_highLabel = nullptr;
    wxStaticText* m_lowLabel = nullptr;
    wxStaticText* m_midLabel = nullptr;
    wxStaticText* m_colourLabel = nullptr;
    wxStaticText* m_fileLabel = nullptr;
    wxStaticText* m_commentLabel = nullptr;
    wxStaticText* m_shiftULabel = nullptr;
    wxStaticText* m_authorLabel = nullptr;
    wxStaticText* m_shiftVLabel = nullptr;
    wxStaticText* m_locationLabel = nullptr;
    wxStaticText* m_projectionLabel = nullptr;
    wxStaticText* m_heightLabel = nullptr;
    wxStaticText* m_multiplyLabel = nullptr;
    wxStaticText* m_gammaLabel = nullptr;
    wxStaticText* m_latLabel = nullptr;
    wxStaticText* m_lonLabel = nullptr;
    wxStaticText* m_northLabel = nullptr;
    wxStaticText* m_previewLabel = nullptr;
    wxStaticText* m_groundLabel = nullptr;
    wxStaticText* m_dateLabel = nullptr;
    wxStaticText* m_timeLabel = nullptr;
    wxStaticText* m_linkLabel = nullptr;
    wxStaticText* m_objectLabel = nullptr;

    // Text fields.
    wxTextCtrl* m_nameText = nullptr;
    wxTextCtrl* m_fileText = nullptr;
    wxTextCtrl* m_commentText = nullptr;
    wxTextCtrl* m_authorText = nullptr;
    wxTextCtrl* m_previewText = nullptr;
    wxTextCtrl* m_locationText = nullptr;
    wxTextCtrl* m_shiftUText = nullptr;
    wxTextCtrl* m_shiftVText = nullptr;
    wxTextCtrl* m_latText = nullptr;
    wxTextCtrl* m_lonText = nullptr;
    wxTextCtrl* m_northText = nullptr;
    wxTextCtrl* m_heightText = nullptr;
    wxTextCtrl* m_yearText = nullptr;
    wxTextCtrl* m_monthText = nullptr;
    wxTextCtrl* m_dayText = nullptr;
    wxTextCtrl* m_hourText = nullptr;
    wxTextCtrl* m_minuteText = nullptr;
    wxTextCtrl* m_secondText = nullptr;
    wxTextCtrl* m_linkText = nullptr;
    wxTextCtrl* m_objectText = nullptr;
    wxTextCtrl* m_mapHeightText = nullptr;
    wxTextCtrl* m_multiplyText = nullptr;
    wxTextCtrl* m_gammaText = nullptr;
    wxTextCtrl* m_sunMaxText = nullptr;
    wxTextCtrl* m_pickUText = nullptr;
    wxTextCtrl* m_pickVText = nullptr;
    wxTextCtrl* m_sunColourText = nullptr;

    // Sliders.
    MySlider* m_shiftUSlider = nullptr;
    MySlider* m_shiftVSlider = nullptr;
    MySlider* m_multiplySlider = nullptr;
    MySlider* m_gammaSlider = nullptr;
    MySlider* m_latSlider = nullptr;
    MySlider* m_lonSlider = nullptr;
    MySlider* m_northSlider = nullptr;
    MySlider* m_heightSlider = nullptr;

    // Buttons and switches.
    ApplySwitchButton* m_histogramSwitch = nullptr;
    ApplyButton* m_worldMapButton = nullptr;
    ApplyButton* m_coordinatesButton = nullptr;
    ApplyButton* m_dateTimeNowButton = nullptr;
    ApplyButton* m_loadMapImageButton = nullptr;
    ApplyButton* m_loadPreviewButton = nullptr;
    ApplyButton* m_makePreviewButton = nullptr;
    ApplyButton* m_loadObjectButton = nullptr;
    ApplyButton* m_objectMapButton = nullptr;
    ApplySwitchButton* m_sunSwitch = nullptr;
    ApplyButton* m_detectLightsButton = nullptr;
    ApplySwitchButton* m_pickSwitch = nullptr;
    ApplyButton* m_openSetFolderButton = nullptr;
    MyCheckbox* m_applyToAllMapsCheck = nullptr;
    MyCheckbox* m_applyToLightCheck = nullptr;

    // Page buttons.
    PageButton* m_iconTab = nullptr;
    PageButton* m_backgroundTab = nullptr;
    PageButton* m_environmentTab = nullptr;
    PageButton* m_reflectionTab = nullptr;
    PageButton* m_platesTab = nullptr;

    // Titles, statistic values and the colour bar.
    wxStaticText* m_pageTitle = nullptr;
    wxStaticText* m_lightTitle = nullptr;
    wxStaticText* m_infoTitle = nullptr;
    wxStaticText* m_setTitle = nullptr;
    wxStaticText* m_imageTitle = nullptr;
    wxStaticText* m_sizeXValue = nullptr;
    wxStaticText* m_sizeYValue = nullptr;
    wxStaticText* m_highValue = nullptr;
    wxStaticText* m_lowValue = nullptr;
    wxStaticText* m_midValue = nullptr;
    wxBitmapButton* m_colourBar = nullptr;

private:
    // The sun and pick switches as the sun and a running pick leave them.
    void RefreshPickSwitches();
    // Ends the plate list's move and with it the pick it runs on.
    void EndPlateMove();
    // Save writes to `path` from now on; `folder` is the set's folder.
    void TieToSetFile(const wxString& path, const wxString& folder);

    void CreateControls();
    // The steps of CreateControls, in creation order.
    void CreateFieldLabels();
    void CreateTextFields();
    void CreateHistogramAndSideButtons();
    void CreatePageButtons();
    void CreateViews();
    void CreateCollectionPopup();
    void CreateFileAndLightButtons();
    void CreateTitles();
    void CreateStatistics();
    void CreateMenus();
    void CreateSunColourField();
    void SetWindowIcons();

    // Control factories with the window's common settings.
    wxStaticText* AddLabel(const wxString& text, const wxPoint& pos);
    wxStaticText* AddTitle(const wxString& text, const wxPoint& pos);
    // The name field as tall as its text needs at the title font (a name in
    // a taller fallback font), within the room above the big view; a smaller
    // font where even that is too little.
    void FitNameField();
    wxTextCtrl* AddField(wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& text = wxString(),
                         long extraStyle = 0);
    wxTextCtrl* AddNumberField(wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& text,
                               long extraStyle = 0);
    MySlider* AddSlider(wxWindowID id, const wxPoint& pos, wxTextCtrl* label, double offset, double scale,
                        int style);
    ApplyButton* AddButton(wxWindowID id, const char* picture, const char* mouseOverPicture, const wxPoint& pos,
                           const wxSize& size, const wxColour& fg, const wxColour& bg);
    ApplySwitchButton* AddSwitch(wxWindowID id, const char* picture, const char* litPicture, const wxPoint& pos,
                                 const wxSize& size, const wxColour& fg, const wxColour& bg);
    PageButton* AddPageButton(wxWindowID id, const wxBitmap& picture, const wxPoint& pos);
    MyPopup* AddPopup(wxWindowID id, const wxPoint& pos, const wxSize& size, int count, const wxString* items);
    MyCheckbox* AddCheckbox(wxWindowID id, const wxString& text, const wxPoint& pos, int kind);

    bool m_built = false;  // every control exists; size events before that are the toolkit's alone
    wxSize m_laidOutSize;  // the size the last size event laid the window out for
    // False once the destructor has begun: the toolkit still sends the fields
    // focus events while it takes the window down, after this class is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    static wxString s_iconFolder;

    wxDECLARE_EVENT_TABLE();
};
