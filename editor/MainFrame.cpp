// The main window's frame: construction order, the static event table, the
// page strip it paints and the size handler that keeps the right-hand column
// and the lists at the window's edge.
#include "editor/MainFrame.h"

#include "config/ConfigFile.h"
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "widgets/ImageFrames.h"
#include "widgets/LongWork.h"
#include "widgets/PushButtons.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

wxString MyFrame::s_iconFolder;

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    // Menus.
    EVT_MENU(ID_NEW_SET_FROM_HDR, MyFrame::OnNewSetFromHdr)
    EVT_MENU(ID_BROWSE_SETS, MyFrame::OnBrowseSets)
    EVT_MENU(ID_OPEN_SET, MyFrame::OnOpenSet)
    EVT_MENU(ID_SAVE_SET, MyFrame::OnSaveSet)
    EVT_MENU(ID_SAVE_SET_AS, MyFrame::OnSaveSetAs)
    EVT_MENU(wxID_EXIT, MyFrame::OnExit)
    EVT_MENU(ID_CONFIG, MyFrame::OnConfig)
    EVT_MENU(ID_EXPORT_AREA_LIGHTS, MyFrame::OnExportAreaLights)
    EVT_MENU(ID_ADD_MULTIPLE_LIGHTS, MyFrame::OnAddMultipleLights)
    EVT_MENU(wxID_ABOUT, MyFrame::OnAbout)
    EVT_MENU(ID_VISIT_UPDATES, MyFrame::OnVisitUpdates)
    EVT_MENU(ID_VISIT_FORUM, MyFrame::OnVisitForum)
    EVT_MENU(ID_VISIT_MAIN_SITE, MyFrame::OnVisitMainSite)

    // Popups.
    EVT_COMBOBOX(ID_PROJECTION_POPUP, MyFrame::OnProjectionChosen)
    EVT_COMBOBOX(ID_COLLECTION_POPUP, MyFrame::OnCollectionChosen)

    // Page buttons.
    EVT_BUTTON(ID_TAB_ICON, MyFrame::OnTab)
    EVT_BUTTON(ID_TAB_PLATES, MyFrame::OnTab)
    EVT_BUTTON(ID_TAB_BACKGROUND, MyFrame::OnTab)
    EVT_BUTTON(ID_TAB_ENVIRONMENT, MyFrame::OnTab)
    EVT_BUTTON(ID_TAB_REFLECTION, MyFrame::OnTab)

    // Buttons and switches.
    EVT_BUTTON(ID_SUN_COLOUR, MyFrame::OnChooseSunColour)
    EVT_BUTTON(ID_LOAD_MAP_IMAGE, MyFrame::OnLoadMapImage)
    EVT_BUTTON(ID_LOAD_PREVIEW_IMAGE, MyFrame::OnLoadPreviewImage)
    EVT_BUTTON(ID_PICK_POSITION, MyFrame::OnPickPosition)
    EVT_BUTTON(ID_DETECT_LIGHTS, MyFrame::OnDetectLights)
    EVT_BUTTON(ID_SUN_SWITCH, MyFrame::OnToggleSun)
    EVT_BUTTON(ID_SLIDER_SHIFT_U, MyFrame::OnSlider)
    EVT_BUTTON(ID_SLIDER_SHIFT_V, MyFrame::OnSlider)
    EVT_BUTTON(ID_SLIDER_MULTIPLY, MyFrame::OnSlider)
    EVT_BUTTON(ID_SLIDER_GAMMA, MyFrame::OnSlider)
    EVT_BUTTON(ID_SLIDER_LAT, MyFrame::OnSlider)
    EVT_BUTTON(ID_SLIDER_LON, MyFrame::OnSlider)
    EVT_BUTTON(ID_SLIDER_NORTH, MyFrame::OnSlider)
    EVT_BUTTON(ID_SLIDER_HEIGHT, MyFrame::OnSlider)
    EVT_BUTTON(ID_OPEN_SET_FOLDER, MyFrame::OnOpenSetFolder)
    EVT_BUTTON(ID_APPLY_TO_ALL_MAPS, MyFrame::OnApplyToAllMaps)
    EVT_BUTTON(ID_APPLY_TO_LIGHT, MyFrame::OnApplyShiftToLights)
    EVT_BUTTON(ID_HISTOGRAM_SWITCH, MyFrame::OnHistogramSwitch)
    EVT_BUTTON(ID_DATE_TIME_NOW, MyFrame::OnDateTimeNow)
    EVT_BUTTON(ID_MAKE_PREVIEW, MyFrame::OnMakePreview)
    EVT_BUTTON(ID_LOAD_OBJECT, MyFrame::OnLoadObject)
    EVT_BUTTON(ID_OBJECT_MAP, MyFrame::OnObjectMap)
    EVT_BUTTON(ID_WORLD_MAP, MyFrame::OnWorldMap)
    EVT_BUTTON(ID_COORDINATES, MyFrame::OnEditCoordinates)

    // Notifications that the lists and the plate view post up.
    EVT_BUTTON(ID_LIST_CHANGED, MyFrame::OnListChanged)
    EVT_BUTTON(ID_PLATES_CHANGED, MyFrame::OnPlatesChanged)
    EVT_BUTTON(ID_PLATE_DRAGGED, MyFrame::OnPlateDragged)
    EVT_BUTTON(ID_PLATE_RELOAD, MyFrame::OnPlateReload)
    EVT_BUTTON(ID_PLATE_IMPORT, MyFrame::OnImportPlate)
    EVT_BUTTON(ID_PLATE_MATCH_MAPS, MyFrame::OnMatchMapsToPlate)
    EVT_BUTTON(ID_PLATE_MATCH_PLATE, MyFrame::OnMatchPlateToMaps)
    EVT_BUTTON(ID_PLATE_ADDED, MyFrame::OnPlateAdded)
    EVT_BUTTON(ID_PLATE_ROW_CLICKED, MyFrame::OnPlateRowClicked)

    EVT_PAINT(MyFrame::OnPaint)
    EVT_SIZE(MyFrame::OnSize)

    // Text fields; the preview field has no handler.
    EVT_TEXT(ID_TEXT_NAME, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_GAMMA, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_MAP_HEIGHT, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_MULTIPLY, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_SHIFT_V, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_SHIFT_U, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_YEAR, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_MONTH, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_DAY, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_HOUR, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_MINUTE, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_SECOND, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_NORTH, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_HEIGHT, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_LAT, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_LON, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_LOCATION, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_AUTHOR, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_COMMENT, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_FILE, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_LINK, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_SUN_COLOUR, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_PICK_V, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_PICK_U, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_SUN_MAX, MyFrame::OnTextEdited)
    EVT_TEXT(ID_TEXT_OBJECT, MyFrame::OnTextEdited)

    EVT_CLOSE(MyFrame::OnClose)
    EVT_MOUSE_EVENTS(MyFrame::OnMouse)
wxEND_EVENT_TABLE()

wxIconBundle LoadWindowIcons(const wxString& folder)
{
    wxIconBundle bundle;
    for (int size : {16, 32, 48, 64}) {
        const wxString path = JoinPath(folder, wxString::Format("lanterra%d.png", size));
        if (!wxFileName::FileExists(path)) continue;
        wxLogNull quiet;  // a damaged icon leaves the toolkit's default, unreported
        wxImage image;
        if (!image.LoadFile(path, wxBITMAP_TYPE_PNG)) continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        if (icon.IsOk()) bundle.AddIcon(icon);
    }
    return bundle;
}

void MyFrame::SetIconFolder(const wxString& folder) { s_iconFolder = folder; }

MyFrame::MyFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), wxSize(800, 600), wxDEFAULT_FRAME_STYLE, "frame")
{
    // The controls that draw themselves take m_placeholderBitmap as their
    // base picture and never show it; it stays the null bitmap, which they
    // count as 0 pixels wide (a 0-pixel-wide bitmap is invalid on GTK).
    CreateControls();
    CreateMenus();
    CreateSunColourField();
    SetMinSize(wxSize(kMinFrameWidth, kMinFrameHeight));
    // The close box pressed while the browser or another dialog runs is held
    // and asked once the dialog has ended (OnClose).
    CatchClosesDuringModalDialogs(this);
    m_built = true;
}

MyFrame::~MyFrame() { *m_alive = false; }

wxString MyFrame::PictureFolder()
{
    return s_iconFolder.empty() ? JoinPath(ProgramFolder(), "img") : s_iconFolder;
}

void MyFrame::SetWindowIcons()
{
    const wxIconBundle icons = LoadWindowIcons(PictureFolder());
    if (!icons.IsEmpty()) SetIcons(icons);
}

void MyFrame::OnPaint(wxPaintEvent&)
{
    const ColourScheme& c = g_colourScheme;
    wxPaintDC dc(this);
    const wxSize size = dc.GetSize();
    dc.SetTextForeground(c.CE1fg);
    dc.SetTextBackground(c.CE1bg);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();

    // The page strip along the left edge; only its right outline shows.
    dc.SetPen(*wxMEDIUM_GREY_PEN);
    dc.SetBrush(wxBrush(c.CE1bg));
    dc.DrawRectangle(-1, -1, 80, size.y + 2);
    // Separator between the image area and the fields.
    dc.DrawLine(100, 300, size.x - 200, 300);

    dc.SetFont(SkinFont(8));
    static const struct
    {
        const char* text;
        int y;
    } pageLabels[] = {{"Icon", 55}, {"Background", 135}, {"Enviroment", 215}, {"Reflection", 295}, {"Plates", 375}};
    for (const auto& label : pageLabels) dc.DrawText(label.text, 10, label.y);

    // The name field follows the header; its text handler stores the same
    // text back, so typing and painting stay in step.
    m_nameText->SetValue(m_header.Name);
}

wxRect LightListPlace(int frameWidth, int frameHeight, const wxRect& histogram)
{
    wxRect place(frameWidth - 190, 200, 180, frameHeight - 250);
    if (!histogram.IsEmpty() && histogram.Intersects(place))
        place.height = std::max(0, histogram.y - place.y);
    return place;
}

void MyFrame::PlaceLightList()
{
    const wxSize size = GetSize();
    const wxRect histogram = m_histogram->IsShown() ? m_histogram->GetRect() : wxRect();
    const wxRect place = LightListPlace(size.x, size.y, histogram);
    if (m_lightCanvas->GetRect() == place) return;
    m_lightCanvas->relayout = 1;
    m_lightCanvas->SetSize(place);
    m_lightCanvas->Refresh();
}

void MyFrame::OnSize(wxSizeEvent& event)
{
    if (!m_built) {
        event.Skip();
        return;
    }
    // The toolkit repeats the size event when it lays out children shown for
    // the first time (a plate row's editors): the layout is the same, and the
    // refresh would close the row just opened.
    if (event.GetSize() == m_laidOutSize) return;
    int w = event.GetSize().x;
    int h = event.GetSize().y;
    bool raised = false;
    if (w < kMinFrameWidth) {
        w = kMinFrameWidth;
        raised = true;
    }
    if (h < kMinFrameHeight) {
        h = kMinFrameHeight;
        raised = true;
    }
    if (raised) SetSize(wxSize(w, h));
    m_laidOutSize = wxSize(w, h);

    const int d = w - 190;
    const int c = w - 110;
    m_infoTitle->Move(d, 10);
    m_lightTitle->Move(d, 170);
    m_detectLightsButton->Move(w - 140, 170);
    m_sunMaxText->Move(c, 172);
    wxStaticText* const statLabels[] = {m_sizeXLabel, m_sizeYLabel, m_highLabel,
                                        m_lowLabel,   m_midLabel,   m_colourLabel};
    for (int i = 0; i < 6; ++i) statLabels[i]->Move(d, 40 + 17 * i);
    wxStaticText* const statValues[] = {m_sizeXValue, m_sizeYValue, m_highValue, m_lowValue, m_midValue};
    for (int i = 0; i < 5; ++i) statValues[i]->Move(c, 40 + 17 * i);
    m_colourBar->Move(d, 145);

    PlaceLightList();
    m_lightCanvas->Refresh(true);

    m_plateCanvas->relayout = 1;
    m_plateCanvas->SetSize(120, 350, 450, h - 400);
    m_plateCanvas->Refresh(true);

    RefreshEditor();
    Refresh(true);
}
