// The main window's child controls, created once in a fixed order at fixed
// places in the client area; the editor refresh shows and hides them per page.
#include "editor/MainFrame.h"

#include "editor/EditFieldRules.h"
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "settings/ConfigValues.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/ProgressBar.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/Slider.h"

#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The light controls of the right-hand column stand at this offset plus 620
// and more; with it the sun-maximum field starts where the size handler puts
// it at the initial width (w - 110 = 690).
constexpr int kLightColumnX = 70;

// wxTE_PROCESS_ENTER is what makes a text control send wxEVT_TEXT_ENTER; without it the Return
// handler bound in AddField would not run.
constexpr long kFieldStyle = wxBORDER_NONE | wxTE_PROCESS_ENTER;

// Returns a fresh 12 point font on each call, so FitNameField starts from the full size and not
// from one it has already reduced.
wxFont TitleFont() { return wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD); }

} // namespace

// The frame is the parent and so destroys the label; callers only keep the pointer. The scheme
// colours are taken at creation. AddTitle builds on this method and changes just the font and
// size.
wxStaticText* MyFrame::AddLabel(const wxString& text, const wxPoint& pos)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(8));
    label->SetForegroundColour(g_colourScheme.Cfg);
    label->SetBackgroundColour(g_colourScheme.Cbg);
    return label;
}

wxStaticText* MyFrame::AddTitle(const wxString& text, const wxPoint& pos)
{
    wxStaticText* title = AddLabel(text, pos);
    title->SetFont(TitleFont());
    // Sized for the default font at creation; fit it to the title font.
    title->SetSize(title->GetTextExtent(text));
    return title;
}

// Chooses the largest title font, from 12 points down to 6, in which the current text is at most
// 29 pixels high, then sets the field's height to match. The result depends on the text in the
// field, so it holds only until that text changes.
void MyFrame::FitNameField()
{
    const int least = 19, most = 29;  // from y 10 up to the big view at 40
    // The underscore stands lowest of the characters a name may end with.
    const wxString text = m_nameText->GetValue() + "_";
    wxFont font = TitleFont();
    int height = 0;
    // The search begins at the title size on each call, so a name that needs less height gets its
    // larger font back. If 12 points measure 33 pixels, 11 measure 30 and 10 measure 27, it stops
    // at 10. At 6 points it stops even when the text is still too high, which also guarantees an
    // end.
    for (int points = font.GetPointSize();; --points) {
        font.SetPointSize(points);
        // The trial font is passed in, so measuring does not touch the control; its font is
        // changed once at most, after the loop.
        m_nameText->GetTextExtent(text, nullptr, &height, nullptr, nullptr, &font);
        if (height <= most || points <= 6) break;
    }
    // Font and size are set only when they differ, so a call that finds nothing to change leaves
    // the control alone.
    if (font != m_nameText->GetFont()) m_nameText->SetFont(font);
    // The width is kept and the height is held between the two limits: a measured 16 becomes 19,
    // 24 stays 24, and 35, possible only at the smallest font, becomes 29.
    const wxSize size(m_nameText->GetSize().x, std::max(least, std::min(height, most)));
    if (size != m_nameText->GetSize()) m_nameText->SetSize(size);
}

// Creates a field in the input colours and routes both ways of finishing an edit to EndFieldEdit.
// Return and a later loss of focus each call it, so it must cope with a second call for the same
// field when nothing has changed in between.
wxTextCtrl* MyFrame::AddField(wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& text,
                              long extraStyle)
{
    auto* field = new wxTextCtrl(this, id, text, pos, size, kFieldStyle | extraStyle, wxDefaultValidator, "text");
    field->SetFont(SkinFont(8));
    field->SetForegroundColour(g_colourScheme.Cinputfg);
    field->SetBackgroundColour(g_colourScheme.Cinputbg);
    // Tab, a click elsewhere and Return end an edit.
    field->Bind(wxEVT_KILL_FOCUS, [this, field, alive = m_alive](wxFocusEvent& event) {
        // Skipping lets the native control do its own focus handling, which wxWidgets requires for
        // focus events.
        event.Skip();
        // The handler holds its own copy of the alive handle and tests it before using the frame,
        // because a focus event can still arrive while the window is being taken down.
        if (*alive) EndFieldEdit(field);
    });
    field->Bind(wxEVT_TEXT_ENTER, [this, field, alive = m_alive](wxCommandEvent& event) {
        event.Skip();
        if (*alive) EndFieldEdit(field);
    });
    return field;
}

// An ordinary field with an input rule chosen by its id, so the id decides more than event
// routing. The validator is attached after creation, when the initial text is already in place;
// wxWidgets keeps its own clone, so passing a temporary is fine.
wxTextCtrl* MyFrame::AddNumberField(wxWindowID id, const wxPoint& pos, const wxSize& size, const wxString& text,
                                    long extraStyle)
{
    wxTextCtrl* field = AddField(id, pos, size, text, extraStyle);
    field->SetValidator(NumberFieldValidatorFor(id));
    return field;
}

// The field passed as label is stored in the slider, so it must be created first; CreateTextFields
// makes all its fields before its sliders for this reason.
MySlider* MyFrame::AddSlider(wxWindowID id, const wxPoint& pos, wxTextCtrl* label, double offset, double scale,
                             int style)
{
    // At x 242 a width of 138 ends at 380, the same right edge as the 200 pixel fields that start
    // at 180.
    auto* slider = new MySlider(this, id, m_placeholderBitmap, pos, wxSize(138, 15), wxBORDER_NONE,
                                wxDefaultValidator, "button");
    slider->SetBackgroundColour(g_colourScheme.Cinputbg);
    slider->barColour = {60, 110, 60};
    slider->label = label;
    // Offset and scale turn the position into the number in the field. With -90 and 180, as for
    // the latitude, position 0 gives -90, 0.75 gives 45 and 1 gives 90.
    slider->offset = offset;
    slider->scale = scale;
    slider->style = style;
    return slider;
}

// The colours come from the caller because buttons stand on different grounds: some on the input
// background, some on the window's. The two picture names are looked up in the skin, the second
// being the one for the mouse-over state.
ApplyButton* MyFrame::AddButton(wxWindowID id, const char* picture, const char* mouseOverPicture, const wxPoint& pos,
                                const wxSize& size, const wxColour& fg, const wxColour& bg)
{
    auto* button = new ApplyButton(this, id, SkinBitmaps::Get(picture), SkinBitmaps::Get(mouseOverPicture), 0, pos,
                                   size, wxBORDER_NONE, wxDefaultValidator, wxEmptyString);
    button->SetForegroundColour(fg);
    button->SetBackgroundColour(bg);
    return button;
}

// Built like AddButton, but as a switch whose second picture stands for the lit state.
ApplySwitchButton* MyFrame::AddSwitch(wxWindowID id, const char* picture, const char* litPicture, const wxPoint& pos,
                                      const wxSize& size, const wxColour& fg, const wxColour& bg)
{
    auto* button = new ApplySwitchButton(this, id, SkinBitmaps::Get(picture), SkinBitmaps::Get(litPicture), 0, pos,
                                         size, wxBORDER_NONE, wxDefaultValidator, wxEmptyString);
    button->SetForegroundColour(fg);
    button->SetBackgroundColour(bg);
    return button;
}

PageButton* MyFrame::AddPageButton(wxWindowID id, const wxBitmap& picture, const wxPoint& pos)
{
    return NewPageButton(this, id, picture, pos);
}

// The count must equal the number of strings in items, since a bare pointer carries no length. The
// popup has colour members of its own, set here to the same values as its window colours.
MyPopup* MyFrame::AddPopup(wxWindowID id, const wxPoint& pos, const wxSize& size, int count, const wxString* items)
{
    const ColourScheme& c = g_colourScheme;
    auto* popup = new MyPopup(this, id, m_placeholderBitmap, 8, count, items, pos, size, wxBORDER_NONE | wxBU_LEFT,
                              wxDefaultValidator, wxEmptyString);
    popup->SetForegroundColour(c.Cinputfg);
    popup->SetBackgroundColour(c.Cinputbg);
    popup->textColour = c.Cinputfg;
    popup->backColour = c.Cinputbg;
    // A starting value independent of the scheme; ApplyColourScheme replaces it for the projection
    // popup only.
    popup->highlightColour = wxColour(240, 150, 20);
    popup->SetWindowStyle(wxBU_LEFT);
    return popup;
}

// Creates the box with state 0 and the caller's kind. Its own text, back and highlight colour
// members are not set here but in ApplyColourScheme.
MyCheckbox* MyFrame::AddCheckbox(wxWindowID id, const wxString& text, const wxPoint& pos, int kind)
{
    auto* box = new MyCheckbox(this, id, m_placeholderBitmap, text, pos, wxSize(100, 15), wxBORDER_NONE | wxBU_LEFT,
                               wxDefaultValidator, "button");
    box->SetForegroundColour(g_colourScheme.Cinputfg);
    box->SetBackgroundColour(g_colourScheme.Cinputbg);
    box->state = 0;
    box->kind = kind;
    return box;
}

// The order of these calls matters. Later steps use controls made by earlier ones, and wxWidgets
// takes the Tab order of sibling controls from their order of creation, so moving a call also
// changes how the keyboard walks the window. The placeholder bitmap and the page thumbnails must
// be ready beforehand. The sun colour field is not among these steps; CreateSunColourField adds it
// separately.
void MyFrame::CreateControls()
{
    CreateFieldLabels();
    CreateTextFields();
    CreateHistogramAndSideButtons();
    CreatePageButtons();
    CreateViews();
    CreateCollectionPopup();
    CreateFileAndLightButtons();
    CreateTitles();
    CreateStatistics();
}

// Several labels share one place because they belong to different pages: Location and Projection
// both stand at (120, 418). Before placing another label, check which pages show the ones already
// there. The rows are 17 pixels apart, starting at y 350.
void MyFrame::CreateFieldLabels()
{
    // Projection popup; the window icon comes right after it.
    const wxString projections[] = {"spherical", "cylindrical", "angular map", "rectangular", "object"};
    // The 5 is the length of the projections array and has to change with it.
    m_projectionPopup = AddPopup(ID_PROJECTION_POPUP, wxPoint(180, 418), wxSize(200, 15), 5, projections);
    // The popup's label is a separate window, so the first entry is written into it by hand.
    m_projectionPopup->label->SetLabel("spherical");
    SetWindowIcons();

    // Statistic labels of the right-hand column and the field labels.
    m_sizeXLabel = AddLabel("Size X", wxPoint(610, 40));
    // The statistic rows also step by 17 pixels, from 40 to 125. CreateStatistics puts the values
    // at x 690 on the same heights, so a moved row must be moved in both places.
    m_sizeYLabel = AddLabel("Size Y", wxPoint(610, 57));
    m_highLabel = AddLabel("High", wxPoint(610, 74));
    m_lowLabel = AddLabel("Low", wxPoint(610, 91));
    m_midLabel = AddLabel("Mid", wxPoint(610, 108));
    m_colourLabel = AddLabel("Color %", wxPoint(610, 125));
    m_fileLabel = AddLabel("FileName", wxPoint(120, 350));
    m_commentLabel = AddLabel("Comment", wxPoint(120, 367));
    m_shiftULabel = AddLabel("Shift U", wxPoint(130, 384));
    m_authorLabel = AddLabel("Author", wxPoint(120, 384));
    m_shiftVLabel = AddLabel("Shift V", wxPoint(130, 401));
    m_locationLabel = AddLabel("Location", wxPoint(120, 418));
    m_projectionLabel = AddLabel("Projection", wxPoint(120, 418));
    // This label goes with m_mapHeightText on row 435. The similarly named m_heightText stands on
    // row 469, beside the Ground label.
    m_heightLabel = AddLabel("Height", wxPoint(120, 435));
    m_multiplyLabel = AddLabel("Multiply", wxPoint(120, 452));
    m_gammaLabel = AddLabel("Gamma", wxPoint(120, 469));
    m_latLabel = AddLabel("Lat", wxPoint(130, 435));
    m_lonLabel = AddLabel("Lon", wxPoint(130, 452));
    m_northLabel = AddLabel("North", wxPoint(130, 520));
    m_previewLabel = AddLabel("Preview", wxPoint(120, 401));
    m_groundLabel = AddLabel("Ground", wxPoint(130, 469));
    m_dateLabel = AddLabel("Date (YMD)", wxPoint(120, 486));
    // The label starts at 120 and the year field at 180, which leaves it 60 pixels.
    FitLabelInto(m_dateLabel, 60);  // up to the year field
    m_timeLabel = AddLabel("Time (HMS)", wxPoint(260, 486));
    m_linkLabel = AddLabel("Link", wxPoint(120, 503));
    m_objectLabel = AddLabel("Object", wxPoint(120, 503));
    // The controls for the object file start hidden: this label, its field and the two buttons
    // beside it.
    m_objectLabel->Hide();
}

void MyFrame::CreateTextFields()
{
    // Text fields.
    m_nameText = AddField(ID_TEXT_NAME, wxPoint(250, 10), wxSize(300, 19));
    // Replaces the 8 point font from AddField. The height of 19 given at creation is the least
    // that FitNameField uses.
    m_nameText->SetFont(TitleFont());
    // A width of 184 ends at 364 and leaves room for a 15 pixel file button at 365, so field and
    // button together end at 380 like the 200 pixel fields. The preview and object fields are cut
    // the same way.
    m_fileText = AddField(ID_TEXT_FILE, wxPoint(180, 350), wxSize(184, 15));
    m_commentText = AddField(ID_TEXT_COMMENT, wxPoint(180, 367), wxSize(200, 15));
    m_authorText = AddField(ID_TEXT_AUTHOR, wxPoint(180, 384), wxSize(200, 15));
    m_previewText = AddField(ID_TEXT_PREVIEW, wxPoint(180, 401), wxSize(184, 15));
    m_locationText = AddField(ID_TEXT_LOCATION, wxPoint(180, 418), wxSize(200, 15));
    // A 60 pixel field ends at 240, two pixels before its slider at 242. This field shares its row
    // with the author field, and the next one with the preview field.
    m_shiftUText = AddField(ID_TEXT_SHIFT_U, wxPoint(180, 384), wxSize(60, 15));
    m_shiftVText = AddField(ID_TEXT_SHIFT_V, wxPoint(180, 401), wxSize(60, 15));
    m_latText = AddField(ID_TEXT_LAT, wxPoint(180, 435), wxSize(60, 15));
    m_lonText = AddField(ID_TEXT_LON, wxPoint(180, 452), wxSize(60, 15));
    m_northText = AddNumberField(ID_TEXT_NORTH, wxPoint(180, 452), wxSize(60, 15), wxEmptyString);
    m_heightText = AddNumberField(ID_TEXT_HEIGHT, wxPoint(180, 469), wxSize(60, 15), wxEmptyString);
    // The date boxes stand two pixels apart: 180 to 210, 212 to 227 and 229 to 244. The time boxes
    // follow the same pattern and end at 380.
    m_yearText = AddNumberField(ID_TEXT_YEAR, wxPoint(180, 486), wxSize(30, 15), "0000", wxTE_CENTRE);
    m_monthText = AddNumberField(ID_TEXT_MONTH, wxPoint(212, 486), wxSize(15, 15), "00", wxTE_CENTRE);
    m_dayText = AddNumberField(ID_TEXT_DAY, wxPoint(229, 486), wxSize(15, 15), "00", wxTE_CENTRE);
    m_dayText->SetMaxLength(2);
    m_hourText = AddNumberField(ID_TEXT_HOUR, wxPoint(331, 486), wxSize(15, 15), "00", wxTE_CENTRE);
    m_minuteText = AddNumberField(ID_TEXT_MINUTE, wxPoint(348, 486), wxSize(15, 15), "00", wxTE_CENTRE);
    m_secondText = AddNumberField(ID_TEXT_SECOND, wxPoint(365, 486), wxSize(15, 15), "00", wxTE_CENTRE);
    m_secondText->SetMaxLength(2);
    m_linkText = AddField(ID_TEXT_LINK, wxPoint(180, 503), wxSize(200, 15));
    m_objectText = AddField(ID_TEXT_OBJECT, wxPoint(180, 503), wxSize(184, 15));
    m_objectText->Hide();
    m_mapHeightText = AddField(ID_TEXT_MAP_HEIGHT, wxPoint(180, 435), wxSize(60, 15));
    m_multiplyText = AddField(ID_TEXT_MULTIPLY, wxPoint(180, 452), wxSize(60, 15));
    m_gammaText = AddField(ID_TEXT_GAMMA, wxPoint(180, 469), wxSize(60, 15));

    // Sliders: value = offset + scale * position, shown in the field beside.
    m_shiftUSlider = AddSlider(ID_SLIDER_SHIFT_U, wxPoint(242, 384), m_shiftUText, -1.0, 2.0, 1);
    m_shiftVSlider = AddSlider(ID_SLIDER_SHIFT_V, wxPoint(242, 401), m_shiftVText, -1.0, 2.0, 1);
    // Multiply and gamma run from 0 to 4, so the neutral factor 1.0 lies at position 0.25, not in
    // the middle.
    m_multiplySlider = AddSlider(ID_SLIDER_MULTIPLY, wxPoint(242, 452), m_multiplyText, 0.0, 4.0, 0);
    m_gammaSlider = AddSlider(ID_SLIDER_GAMMA, wxPoint(242, 469), m_gammaText, 0.0, 4.0, 0);
    m_latSlider = AddSlider(ID_SLIDER_LAT, wxPoint(242, 435), m_latText, -90.0, 180.0, 1);
    m_lonSlider = AddSlider(ID_SLIDER_LON, wxPoint(242, 452), m_lonText, -180.0, 360.0, 1);
    // The range covers a full turn either way, from -360 to 360, with 0 at position 0.5.
    m_northSlider = AddSlider(ID_SLIDER_NORTH, wxPoint(242, 452), m_northText, -360.0, 720.0, 1);
    m_heightSlider = AddSlider(ID_SLIDER_HEIGHT, wxPoint(242, 469), m_heightText, 0.0, 100.0, 1);

    // Sun-maximum and pick fields of the right-hand column, never shown but
    // the sun maximum.
    m_sunMaxText = AddField(ID_TEXT_SUN_MAX, wxPoint(kLightColumnX + 620, 172), wxSize(60, 15), "1.0");
    m_sunMaxText->Hide();
    m_pickUText = AddField(ID_TEXT_PICK_U, wxPoint(kLightColumnX + 620, 384), wxSize(60, 15), "0");
    m_pickUText->Hide();
    m_pickVText = AddField(ID_TEXT_PICK_V, wxPoint(kLightColumnX + 620, 401), wxSize(60, 15), "0");
    m_pickVText->Hide();
}

void MyFrame::CreateHistogramAndSideButtons()
{
    const ColourScheme& c = g_colourScheme;

    // Histogram and the buttons beside the fields.
    m_histogram = new MyHistoFrame(this, wxID_ANY, m_placeholderBitmap, wxPoint(401, 418), wxSize(351, 110),
                                   wxBORDER_NONE, wxDefaultValidator, "button");
    // Hidden before the show handler is bound, so this first change does not reach the handler.
    m_histogram->Hide();
    // The histogram reaches into the light column: the list makes room for it.
    m_histogram->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        // The handler is bound before CreateViews makes the light canvas, hence the test.
        // wxWidgets sends this event for hiding as well as showing, so the list is placed anew
        // both when it must give up room and when it gets it back.
        if (m_lightCanvas) PlaceLightList();
        event.Skip();
    });
    m_histogramSwitch =
        AddSwitch(ID_HISTOGRAM_SWITCH, "histooff", "histoon", wxPoint(385, 418), wxSize(15, 15), c.Cinputfg, c.Cinputbg);
    m_worldMapButton =
        AddButton(ID_WORLD_MAP, "bearth", "bearth_mo", wxPoint(385, 435), wxSize(15, 15), c.Cinputfg, c.Cbg);
    // This picture is only 8 pixels high; y 456 centres it on the 15 pixel row that starts at 452.
    m_coordinatesButton =
        AddButton(ID_COORDINATES, "butdegree", "butdegree_mo", wxPoint(385, 456), wxSize(21, 8), c.Cinputfg, c.Cbg);
    m_dateTimeNowButton =
        AddButton(ID_DATE_TIME_NOW, "buttime", "buttime_mo", wxPoint(385, 486), wxSize(15, 15), c.Cinputfg, c.Cbg);
}

// Each button takes the thumbnail with its own index, 0 to 4 from top to bottom, so the order of
// m_tabThumbnails must match the order of the pages here.
void MyFrame::CreatePageButtons()
{
    // Page buttons, every 80 pixels from y 70.
    m_iconTab = AddPageButton(ID_TAB_ICON, m_tabThumbnails[0], wxPoint(10, 70));
    m_backgroundTab = AddPageButton(ID_TAB_BACKGROUND, m_tabThumbnails[1], wxPoint(10, 150));
    m_environmentTab = AddPageButton(ID_TAB_ENVIRONMENT, m_tabThumbnails[2], wxPoint(10, 230));
    m_reflectionTab = AddPageButton(ID_TAB_REFLECTION, m_tabThumbnails[3], wxPoint(10, 310));
    m_platesTab = AddPageButton(ID_TAB_PLATES, m_tabThumbnails[4], wxPoint(10, 390));
}

// The big view comes before the light canvas, which receives a pointer to it. The plate canvas
// comes before the plate view and so gets its pointer at the very end.
void MyFrame::CreateViews()
{
    const ColourScheme& c = g_colourScheme;

    // Image views and lists.
    m_bigView = new MyBigFrame(this, ID_BIG_VIEW, m_tabThumbnails[3], wxPoint(80, 40), wxSize(500, 250),
                               wxBORDER_NONE, wxDefaultValidator, "button");
    // These starting values are written before the light canvas is given the view, so it cannot
    // meet them unset.
    m_bigView->pointerU = -1.0;
    m_bigView->pointerY = -1.0;
    m_bigView->markersHidden = 1;
    m_bigView->dragState = 0.0;
    m_bigView->moveMode = 0;
    m_bigView->Hide();

    m_lightCanvas = new MyLightCanvas(this, wxID_ANY, wxPoint(610, 200), wxSize(180, 200), wxBORDER_NONE);
    m_lightCanvas->SetForegroundColour(c.Cfg);
    m_lightCanvas->SetBackgroundColour(c.Cbg);
    // A link, not ownership: the frame is the parent of both windows and destroys them both.
    m_lightCanvas->bigView = m_bigView;

    m_plateCanvas = new MyPlateCanvas(this, wxID_ANY, wxPoint(120, 350), wxSize(450, 200), wxBORDER_NONE);
    m_plateCanvas->SetForegroundColour(c.Cfg);
    m_plateCanvas->SetBackgroundColour(c.Cbg);
    m_plateCanvas->Hide();

    // Beside the set title, before the folder button, where no page has a
    // control: what a set read is reading and how far it has got.
    m_readLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(180, 312), wxSize(260, 14),
                                   wxBORDER_NONE | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE, "staticText");
    // The label is built without AddLabel, which takes no size or style. It reaches from 180 to
    // 440, ten pixels short of the folder button, and keeps that width; longer text loses its
    // middle, so the beginning and end stay readable.
    m_readLabel->SetFont(SkinFont(8));
    // Always shown, empty between reads: a label shown inside the read would
    // get its place only once the event loop turns, after the first steps.
    m_readBar = new WaitButton(this, wxID_ANY, m_placeholderBitmap, wxPoint(180, 330), wxSize(0, 0), wxBORDER_NONE);
    // The bar was created with no extent, so it needs a size as well as a Show before it can be
    // seen.
    m_readBar->Hide();

    m_plateView = new GLCanvasPlate(this, wxID_ANY, 0, wxPoint(90, 40), wxSize(500, 250), 0, "3DView");
    m_plateView->SetForegroundColour(c.Cfg);
    m_plateView->SetBackgroundColour(c.Cbg);
    m_plateCanvas->plateView = m_plateView;
}

void MyFrame::CreateCollectionPopup()
{
    // Collection popup, with the id its handler is bound to. At construction
    // the configuration is not read yet, so the list is normally empty.
    const wxString noCollection;
    // AddPopup wants an array and a count, so one empty string is passed and then cleared from the
    // list, and no blank entry remains.
    m_collectionPopup = AddPopup(ID_COLLECTION_POPUP, wxPoint(570, 2), wxSize(200, 15), 1, &noCollection);
    m_collectionPopup->list->items.Clear();
    if (!g_collectionFolders.empty()) {
        for (const wxString& folder : g_collectionFolders) m_collectionPopup->list->items.Add(folder);
        // The count is a separate member beside the list's items; whoever changes the items must
        // update it too.
        m_collectionPopup->count = int(g_collectionFolders.size());
        // The saved index may not fit the folders: with three folders, 0 to 2 pass, while 3 or -1
        // leave the label untouched.
        if (g_collectionIndex >= 0 && g_collectionIndex < m_collectionPopup->count)
            m_collectionPopup->label->SetLabel(g_collectionFolders[size_t(g_collectionIndex)]);
    } else {
        m_collectionPopup->count = 0;
        m_collectionPopup->label->SetLabel(wxEmptyString);
    }
    m_collectionPopup->Hide();
}

// The small buttons continue the field rows: file buttons at 365 and a second button at 382, two
// pixels after the first one ends.
void MyFrame::CreateFileAndLightButtons()
{
    const ColourScheme& c = g_colourScheme;

    // Buttons of the map and preview fields.
    const wxSize small(15, 15);
    m_loadMapImageButton =
        AddButton(ID_LOAD_MAP_IMAGE, "filebutton", "filebutton_mo", wxPoint(365, 350), small, c.Cinputfg, c.Cinputbg);
    m_loadPreviewButton = AddButton(ID_LOAD_PREVIEW_IMAGE, "filebutton", "filebutton_mo", wxPoint(365, 401), small,
                                    c.Cinputfg, c.Cinputbg);
    m_makePreviewButton =
        AddButton(ID_MAKE_PREVIEW, "prevmakebutton", "prevmakebutton_mo", wxPoint(382, 401), small, c.Cfg, c.Cbg);
    m_loadObjectButton =
        AddButton(ID_LOAD_OBJECT, "filebutton", "filebutton_mo", wxPoint(365, 503), small, c.Cinputfg, c.Cinputbg);
    m_loadObjectButton->Hide();
    m_objectMapButton = AddButton(ID_OBJECT_MAP, "but_addobject", "but_addobject_mo", wxPoint(382, 503), small,
                                  c.Cinputfg, c.Cinputbg);
    m_objectMapButton->Hide();

    // Light switches and the detection button. The pick switch's lit
    // picture is the one the light list shows while a pick runs.
    const wxSize lightButton(22, 22);
    m_sunSwitch = AddSwitch(ID_SUN_SWITCH, "llbuttonoff", "llbuttonon", wxPoint(kLightColumnX + 620, 326),
                            lightButton, c.Cfg, c.Cbg);
    m_sunSwitch->Hide();
    m_detectLightsButton =
        AddButton(ID_DETECT_LIGHTS, "lbuttonauto", "llbuttonauto", wxPoint(720, 170), lightButton, c.Cfg, c.Cbg);
    m_detectLightsButton->Hide();
    // The offset puts this switch at x 738, on the same row as the sun switch at 690; being 22
    // pixels wide, it ends at 760.
    m_pickSwitch = AddSwitch(ID_PICK_POSITION, "llbuttonmouseon", "llbuttonmouseoff",
                             wxPoint(kLightColumnX + 668, 326), lightButton, c.Cfg, c.Cbg);
}

void MyFrame::CreateTitles()
{
    const ColourScheme& c = g_colourScheme;

    // Titles.
    m_pageTitle = AddTitle("Icon", wxPoint(100, 10));
    m_lightTitle = AddTitle("Light", wxPoint(610, 170));
    m_infoTitle = AddTitle("Info", wxPoint(610, 10));
    m_setTitle = AddTitle("Qavel", wxPoint(120, 310));
    m_imageTitle = AddTitle("Image", wxPoint(5, 10));
    // AddTitle has already applied the general colours; this title has a pair of its own, the same
    // one ApplyColourScheme gives it.
    m_imageTitle->SetForegroundColour(c.CE1fg);
    m_imageTitle->SetBackgroundColour(c.CE1bg);

    // Folder button and the check boxes, equally wide.
    m_openSetFolderButton =
        AddButton(ID_OPEN_SET_FOLDER, "openexp", "openexp_mo", wxPoint(450, 310), wxDefaultSize, c.Cinputfg, c.Cinputbg);
    m_applyToAllMapsCheck = AddCheckbox(ID_APPLY_TO_ALL_MAPS, "Apply to All Maps", wxPoint(385, 384), 0);
    m_applyToAllMapsCheck->Hide();
    m_applyToLightCheck = AddCheckbox(ID_APPLY_TO_LIGHT, "Apply to Light", wxPoint(385, 401), 2);
    // The size is read from the first check box and not repeated as numbers, so that box must
    // exist by now and the two stay equal even if its size is changed.
    m_applyToLightCheck->SetSize(m_applyToAllMapsCheck->GetSize());
    m_applyToLightCheck->Hide();
}

// The values are ordinary labels holding zeros until real figures are written into them. The
// colour row has no value label; its bar stands below, at y 145.
void MyFrame::CreateStatistics()
{
    // Statistic values.
    m_sizeXValue = AddLabel("0", wxPoint(690, 40));
    m_sizeYValue = AddLabel("0", wxPoint(690, 57));
    m_highValue = AddLabel("0.0", wxPoint(690, 74));
    m_lowValue = AddLabel("0.0", wxPoint(690, 91));
    m_midValue = AddLabel("0.0", wxPoint(690, 108));

    // Colour bar; the editor refresh draws the current map's colour shares into it.
    m_colourBarBitmap = wxBitmap(150, 10, 32);
    // The button has exactly the size of the bitmap, 150 by 10, so the two must be changed
    // together.
    m_colourBar = new wxBitmapButton(this, wxID_ANY, m_colourBarBitmap, wxPoint(610, 145), wxSize(150, 10),
                                     wxBORDER_NONE, wxDefaultValidator, "button");
    // A picture, no button: Tab passes over it.
    m_colourBar->DisableFocusFromKeyboard();
}

// Must run before ApplyColourScheme, which uses the field unchecked. It stands at x 707 and its 83
// pixels end at 790, level with the right edge of the light canvas. Like the sun maximum, it
// starts hidden.
void MyFrame::CreateSunColourField()
{
    m_sunColourText = AddField(ID_TEXT_SUN_COLOUR, wxPoint(kLightColumnX + 637, 350), wxSize(83, 15), "0 0 0");
    m_sunColourText->Hide();
}
