// The configuration dialog: general settings and colours on one page, the
// generation defaults of a new set's images on the other. It edits copies of
// the configuration values and writes them back on OK.
#pragma once
#include "settings/ConfigValues.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

class ApplyButton;
class ApplySwitchButton;
class MyCheckbox;
class MyColorButton;
class MyPopup;
class MyTxtCanvas;

enum ConfigDialogId
{
    ID_CFG_PLUGIN_FOLDER = 301,
    ID_CFG_CHOOSE_PLUGIN_FOLDER = 302,
    ID_CFG_OK = 304,
    ID_CFG_CANCEL = 305,
    ID_CFG_BROWSER_AT_START = 306,
    ID_CFG_THUMB_FORMAT = 307,
    ID_CFG_BG_FORMAT = 308,
    ID_CFG_ENV_FORMAT = 309,
    ID_CFG_REFL_FORMAT = 310,
    ID_CFG_THUMB_SIZE = 312,
    ID_CFG_BG_SIZE = 313,
    ID_CFG_BG_WIDTH = 314,
    ID_CFG_BG_HEIGHT = 315,
    ID_CFG_ENV_SIZE = 316,
    ID_CFG_ENV_WIDTH = 317,
    ID_CFG_ENV_HEIGHT = 318,
    ID_CFG_REFL_SIZE = 319,
    ID_CFG_REFL_WIDTH = 320,
    ID_CFG_REFL_HEIGHT = 321,
    ID_CFG_BG_PROJ_FROM = 324,
    ID_CFG_BG_PROJ_TO = 325,
    ID_CFG_ENV_PROJ_FROM = 326,
    ID_CFG_ENV_PROJ_TO = 327,
    ID_CFG_REFL_PROJ_FROM = 328,
    ID_CFG_REFL_PROJ_TO = 329,
    ID_CFG_ENV_BLUR = 332,
    ID_CFG_BG_TONE_OPERATOR = 334,
    ID_CFG_BG_TONE1 = 335,
    ID_CFG_BG_TONE2 = 336,
    ID_CFG_FIRST_SWATCH = 337, // 337 .. 347, one per colour
    ID_CFG_SCHEME = 348,
    ID_CFG_GENERAL_PAGE = 349,
    ID_CFG_MAP_PAGE = 350,
    ID_CFG_LIGHTS_MAX = 351,
    ID_CFG_FIRST_LIGHT_SUN = 352,
    ID_CFG_BG_TONE_GAMMA = 353,
    ID_CFG_GAMMA = 354,
};

// Colour of swatch ID_CFG_FIRST_SWATCH + i.
extern wxColour ColourScheme::* const kSwatchColours[11];

class MyConfigDialog : public wxDialog
{
public:
    // Callers pass the main window, -1, "Lanterra Config", the default
    // position, 320 x 580, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX |
    // wxBORDER_NONE and "ConfigDialog".
    MyConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name);
    ~MyConfigDialog() override;

    wxString pluginFolder;
    int confirmed = 0; // 1 after OK, 0 after Cancel or the close box
    bool browserAtStart = false;
    int firstLightIsSun = 0;
    double gamma = 0.0;
    MapSettings mapSettings[4];
    bool ready = false;
    MyTxtCanvas* folderList = nullptr;

    void ShowGeneralPage();
    void ShowMapPage();

    // General page.
    void OnChoosePluginFolder(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnBrowserAtStartToggle(wxCommandEvent& event);
    void OnFirstLightIsSunToggle(wxCommandEvent& event);
    void OnGeneralPageButton(wxCommandEvent& event);
    void OnMapPageButton(wxCommandEvent& event);
    void OnColourScheme(wxCommandEvent& event);
    void OnGammaText(wxCommandEvent& event);
    void OnLightsMaxText(wxCommandEvent& event);

    // Map-defaults page.
    void OnThumbnailFormatChosen(wxCommandEvent& event);
    void OnBackgroundFormatChosen(wxCommandEvent& event);
    void OnEnvironmentFormatChosen(wxCommandEvent& event);
    void OnReflectionFormatChosen(wxCommandEvent& event);
    void OnToneOperatorChosen(wxCommandEvent& event);
    void OnBackgroundSizeChosen(wxCommandEvent& event);
    void OnEnvironmentSizeChosen(wxCommandEvent& event);
    void OnReflectionSizeChosen(wxCommandEvent& event);
    void OnLayoutChosen(wxCommandEvent& event);
    void OnThumbnailSizeText(wxCommandEvent& event);
    void OnBackgroundWidthText(wxCommandEvent& event);
    void OnBackgroundHeightText(wxCommandEvent& event);
    void OnEnvironmentWidthText(wxCommandEvent& event);
    void OnEnvironmentHeightText(wxCommandEvent& event);
    void OnReflectionWidthText(wxCommandEvent& event);
    void OnReflectionHeightText(wxCommandEvent& event);
    void OnTone1Text(wxCommandEvent& event);
    void OnTone2Text(wxCommandEvent& event);
    void OnToneGammaText(wxCommandEvent& event);
    void OnBlurText(wxCommandEvent& event);

    // General page controls.
    wxTextCtrl* pluginField = nullptr;
    ApplyButton* pluginChooser = nullptr;
    MyCheckbox* browserAtStartBox = nullptr;
    MyCheckbox* firstLightIsSunBox = nullptr;
    wxTextCtrl* gammaField = nullptr;
    wxTextCtrl* lightsMaxField = nullptr;
    MyColorButton* swatches[11] = {};
    MyPopup* schemePopup = nullptr;
    ApplySwitchButton* generalPageButton = nullptr;
    ApplySwitchButton* mapPageButton = nullptr;
    ApplyButton* okButton = nullptr;
    ApplyButton* cancelButton = nullptr;

    // Map-defaults page controls, per record (icon, background, environment,
    // reflection); the icon has no size popup and no layout popups.
    MyPopup* formatPopup[4] = {};
    wxTextCtrl* widthField[4] = {};
    wxTextCtrl* heightField[4] = {};
    MyPopup* sizePopup[4] = {};
    MyPopup* projFromPopup[4] = {};
    MyPopup* projToPopup[4] = {};
    MyPopup* tonePopup = nullptr;
    wxTextCtrl* tone1Field = nullptr;
    wxTextCtrl* tone2Field = nullptr;
    wxTextCtrl* toneGammaField = nullptr;
    wxTextCtrl* blurField = nullptr;

private:
    wxStaticText* AddLabel(const wxString& text, const wxPoint& pos, std::vector<wxWindow*>& page);
    wxTextCtrl* AddField(wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                         std::vector<wxWindow*>& page);
    MyPopup* AddPopup(wxWindowID id, const std::vector<wxString>& items, const wxPoint& pos, const wxSize& size,
                      const wxColour& highlight, std::vector<wxWindow*>& page);
    // The end of an edit of a number field: it shows what the dialog keeps,
    // telling what it could not keep; StoredFieldText is that text, or
    // nothing for a field that is no number field.
    void EndFieldEdit(wxTextCtrl* field);
    // Cleared by the destructor: the fields' edit ends then reach nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool StoredFieldText(const wxTextCtrl* field, wxString& text) const;
    void BuildGeneralPage();
    void BuildMapLists();
    void BuildMapPage();
    void OnPaint(wxPaintEvent& event);

    // A size popup pick of record r; a width or height typed for record r.
    void SizeChosen(int r);
    void WidthTyped(int r);
    void HeightTyped(int r);

    wxBitmap m_swatchPlaceholder; // 15 x 15; the widgets never draw it
    wxBitmap m_emptyPlaceholder;  // counts as width 0
    std::vector<wxWindow*> m_generalPage;
    std::vector<wxWindow*> m_mapPage;
    std::vector<wxString> m_schemeList, m_sizeList, m_layoutList, m_toneList;
    std::vector<wxString> m_thumbFormatList, m_bgFormatList, m_hdrFormatList;
    // Per record: the height follows the typed width until a height is typed,
    // so that a record whose height was 0 keeps the size the file will store.
    bool m_heightFollowsWidth[4] = {};

    wxDECLARE_EVENT_TABLE();
};
