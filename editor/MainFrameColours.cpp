// The configured colour scheme applied to the main window's controls. Controls
// outside the list keep the colours they were built with.
#include "editor/MainFrame.h"

#include "lights/LightList.h"
#include "settings/ConfigValues.h"
#include "widgets/Checkbox.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>

namespace {

// Gives every window in the list the same text and background colour. The list holds plain
// wxWindow pointers, so controls of different classes can share one call. Each pointer is used
// unchecked, so the controls must already exist.
void Colour(std::initializer_list<wxWindow*> windows, const wxColour& text, const wxColour& background)
{
    for (wxWindow* w : windows) {
        w->SetForegroundColour(text);
        w->SetBackgroundColour(background);
    }
}

// For controls whose text colour stays as it was built and only the background follows the scheme.
void Background(std::initializer_list<wxWindow*> windows, const wxColour& background)
{
    for (wxWindow* w : windows) w->SetBackgroundColour(background);
}

} // namespace

// Run this after CreateControls and CreateSunColourField: the first list names m_sunColourText,
// which only the latter creates. The scheme is read at the time of the call, so a later change to
// it needs another call.
void MyFrame::ApplyColourScheme()
{
    const ColourScheme& c = g_colourScheme;

    Colour({m_nameText,   m_fileText,    m_commentText,  m_authorText,   m_locationText,  m_shiftUText,
            m_shiftVText, m_mapHeightText, m_multiplyText, m_gammaText,  m_latText,       m_lonText,
            m_northText,  m_heightText,  m_yearText,     m_monthText,    m_dayText,       m_hourText,
            m_minuteText, m_secondText,  m_linkText,     m_sunMaxText,   m_pickUText,     m_pickVText,
            m_sunColourText},
           c.Cinputfg, c.Cinputbg);
    // These six edit boxes are members of the light canvas, not of the frame, so they are reached
    // through it.
    const MyLightCanvas& lights = *m_lightCanvas;
    Colour({lights.nameEdit, lights.colourEdit, lights.multiplyEdit, lights.uEdit, lights.vEdit, lights.commentEdit},
           c.Cinputfg, c.Cinputbg);
    Colour({m_loadMapImageButton, m_histogramSwitch}, c.Cinputfg, c.Cinputbg);

    // A check box keeps three colour members beside its window colours and has a separate label
    // window. AddCheckbox leaves those three members unset, so they are filled here.
    for (MyCheckbox* box : {m_applyToAllMapsCheck, m_applyToLightCheck}) {
        Colour({box, box->label}, c.Cinputfg, c.Cinputbg);
        box->textColour = c.Cinputfg;
        box->backColour = c.Cinputbg;
        box->highlightColour = c.Cinputsel;
    }
    Colour({m_projectionPopup, m_projectionPopup->label}, c.Cinputfg, c.Cinputbg);
    // AddPopup gave the highlight a fixed orange; for this popup the scheme's selection colour
    // replaces it.
    m_projectionPopup->textColour = c.Cinputfg;
    m_projectionPopup->backColour = c.Cinputbg;
    m_projectionPopup->highlightColour = c.Cinputsel;

    Colour({m_fileLabel,   m_commentLabel, m_authorLabel,  m_locationLabel, m_projectionLabel, m_shiftULabel,
            m_shiftVLabel, m_heightLabel,  m_multiplyLabel, m_gammaLabel,   m_latLabel,        m_lonLabel,
            m_northLabel,  m_groundLabel,  m_dateLabel,    m_timeLabel,     m_linkLabel,       m_sizeXLabel,
            m_sizeYLabel,  m_highLabel,    m_lowLabel,     m_midLabel,      m_colourLabel},
           c.Cfg, c.Cbg);
    Colour({m_sizeXValue, m_sizeYValue, m_highValue, m_lowValue, m_midValue}, c.Cfg, c.Cbg);
    Colour({m_pageTitle, m_lightTitle, m_infoTitle, m_setTitle}, c.Cfg, c.Cbg);
    Colour({m_pickSwitch, m_detectLightsButton, m_sunSwitch}, c.Cfg, c.Cbg);
    Colour({m_lightCanvas}, c.Cfg, c.Cbg);
    Colour({m_imageTitle}, c.CE1fg, c.CE1bg);
    Colour({m_worldMapButton, m_coordinatesButton}, c.Cinputfg, c.Cbg);
    Background({m_iconTab, m_backgroundTab, m_environmentTab, m_reflectionTab}, c.Cbut);
    Background({m_dateTimeNowButton, m_openSetFolderButton}, c.Cbg);
    // The bar colour is fixed in AddSlider, so only the ground behind it follows the scheme.
    Background({m_shiftUSlider, m_shiftVSlider, m_multiplySlider, m_gammaSlider, m_latSlider, m_lonSlider,
                m_northSlider, m_heightSlider},
               c.Cinputbg);

    SetBackgroundColour(c.Cbg);
    SetForegroundColour(c.Cfg);
}
