// The colour scheme on the main window: the listed controls take the scheme's
// colours, the others keep theirs, and a second application changes nothing.
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <map>

using namespace testsupport;

namespace {

// Applies a built-in colour scheme to the shown main window, then compares its windows' colours
// with the scheme's entries or with a record taken earlier. The first test records the controls
// that should keep their colours, sets the global g_colourScheme, calls ApplyColourScheme and only
// then checks; recording any later would compare the result with itself. The second applies the
// scheme twice and compares two snapshots of the window tree, each a map from window to this pair
// of colours.
struct Colours
{
    wxColour fg, bg;
    // Lets two maps from AllColours be compared with ==, which compares their values as well as
    // their keys.
    bool operator==(const Colours& o) const { return fg == o.fg && bg == o.bg; }
};

// Colours of the frame and of every window below it.
std::map<wxWindow*, Colours> AllColours(wxWindow* top)
{
    std::map<wxWindow*, Colours> all;
    // An explicit stack in place of recursion; the order of the visits does not matter, because
    // the result is keyed by window.
    std::vector<wxWindow*> todo{top};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        all[w] = {w->GetForegroundColour(), w->GetBackgroundColour()};
        for (wxWindow* child : w->GetChildren()) todo.push_back(child);
    }
    return all;
}

class MainFrameColours : public SkinnedTest
{
protected:
    // The scheme is global and outlives the frame a test builds. TearDown also runs after a failed
    // ASSERT has left the test body, so the reset belongs here.
    void TearDown() override { SetDefaultColours(); }
};

} // namespace

TEST_F(MainFrameColours, BrightSchemeOnTheListedControlsOnly)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    // These must keep both text and background. A failure names the index from 0, so "unlisted #4"
    // is m_platesTab; before[k] belongs to unlisted[k].
    wxWindow* const unlisted[] = {f->m_previewText,       f->m_objectText,      f->m_previewLabel,
                                  f->m_objectLabel,       f->m_platesTab,       f->m_loadPreviewButton,
                                  f->m_makePreviewButton, f->m_loadObjectButton, f->m_objectMapButton,
                                  f->m_collectionPopup,   f->m_colourBar,       f->m_bigView,
                                  f->m_histogram,         f->m_plateCanvas,     f->m_plateView};
    // Only colours a control was given count: one it never set follows what
    // the toolkit's theme reports under the frame.
    struct Own
    {
        bool hasFg, hasBg;
        Colours colours;
    };
    auto own = [](wxWindow* w) {
        return Own{w->UseForegroundColour(), w->UseBackgroundColour(),
                   {w->GetForegroundColour(), w->GetBackgroundColour()}};
    };
    std::vector<Own> before;
    for (wxWindow* w : unlisted) before.push_back(own(w));
    // These take the scheme's background but keep their own text colour. They are the same six
    // controls whose fg in rows is an invalid wxColour; a control added there that way needs an
    // entry here, or its text goes unchecked.
    wxWindow* const keepText[] = {f->m_iconTab, f->m_reflectionTab, f->m_dateTimeNowButton,
                                  f->m_openSetFolderButton, f->m_latSlider, f->m_gammaSlider};
    std::vector<Own> textBefore;
    for (wxWindow* w : keepText) textBefore.push_back(own(w));

    g_colourScheme = BuiltInScheme(SCHEME_BRIGHT);
    const ColourScheme& c = g_colourScheme;
    // The rows below take their expected colours from this same global, so they would agree with a
    // wrong scheme too. Two entries pinned to literal values tie the check to known colours.
    ASSERT_EQ(c.Cinputbg, wxColour(192, 192, 192));
    ASSERT_EQ(c.Cbg, wxColour(168, 168, 168));
    f->ApplyColourScheme();

    const struct
    {
        const char* name;
        wxWindow* control;
        wxColour fg, bg;  // an invalid fg: the text colour is checked below
    } rows[] = {
        {"name field", f->m_nameText, c.Cinputfg, c.Cinputbg},
        {"year field", f->m_yearText, c.Cinputfg, c.Cinputbg},
        {"sun colour field", f->m_sunColourText, c.Cinputfg, c.Cinputbg},
        {"pick u field", f->m_pickUText, c.Cinputfg, c.Cinputbg},
        {"light name field", f->m_lightCanvas->nameEdit, c.Cinputfg, c.Cinputbg},
        {"light comment field", f->m_lightCanvas->commentEdit, c.Cinputfg, c.Cinputbg},
        {"load map button", f->m_loadMapImageButton, c.Cinputfg, c.Cinputbg},
        {"histogram switch", f->m_histogramSwitch, c.Cinputfg, c.Cinputbg},
        {"apply check box", f->m_applyToLightCheck, c.Cinputfg, c.Cinputbg},
        {"apply check box label", f->m_applyToAllMapsCheck->label, c.Cinputfg, c.Cinputbg},
        {"projection popup", f->m_projectionPopup, c.Cinputfg, c.Cinputbg},
        {"projection label text", f->m_projectionPopup->label, c.Cinputfg, c.Cinputbg},
        {"file label", f->m_fileLabel, c.Cfg, c.Cbg},
        {"colour label", f->m_colourLabel, c.Cfg, c.Cbg},
        {"mid value", f->m_midValue, c.Cfg, c.Cbg},
        {"set title", f->m_setTitle, c.Cfg, c.Cbg},
        {"pick switch", f->m_pickSwitch, c.Cfg, c.Cbg},
        {"detect button", f->m_detectLightsButton, c.Cfg, c.Cbg},
        {"light list", f->m_lightCanvas, c.Cfg, c.Cbg},
        {"image title", f->m_imageTitle, c.CE1fg, c.CE1bg},
        {"world map button", f->m_worldMapButton, c.Cinputfg, c.Cbg},
        {"coordinates button", f->m_coordinatesButton, c.Cinputfg, c.Cbg},
        {"icon page button", f->m_iconTab, wxColour(), c.Cbut},
        {"reflection page button", f->m_reflectionTab, wxColour(), c.Cbut},
        {"now button", f->m_dateTimeNowButton, wxColour(), c.Cbg},
        {"open folder button", f->m_openSetFolderButton, wxColour(), c.Cbg},
        {"latitude slider", f->m_latSlider, wxColour(), c.Cinputbg},
        {"gamma slider", f->m_gammaSlider, wxColour(), c.Cinputbg},
        {"main window", f, c.Cfg, c.Cbg},
    };
    for (const auto& row : rows) {
        if (row.fg.IsOk()) {
            EXPECT_EQ(row.control->GetForegroundColour(), row.fg) << row.name;
        }
        EXPECT_EQ(row.control->GetBackgroundColour(), row.bg) << row.name;
    }
    // The check boxes and the popup also hold colours in fields of their own, which the window
    // getters used for the rows do not read.
    for (MyCheckbox* box : {f->m_applyToAllMapsCheck, f->m_applyToLightCheck}) {
        EXPECT_EQ(box->textColour, c.Cinputfg);
        EXPECT_EQ(box->backColour, c.Cinputbg);
        EXPECT_EQ(box->highlightColour, c.Cinputsel);
    }
    EXPECT_EQ(f->m_projectionPopup->textColour, c.Cinputfg);
    EXPECT_EQ(f->m_projectionPopup->backColour, c.Cinputbg);
    EXPECT_EQ(f->m_projectionPopup->highlightColour, c.Cinputsel);

    // Compares whether a colour was set before it compares the colour. A control that had no text
    // colour of its own must still have none, but the value it reports is ignored, since that
    // follows the theme.
    auto expectKept = [&](const Own& was, wxWindow* w, bool text, bool back, const char* what, size_t k) {
        const Own now = own(w);
        if (text) {
            EXPECT_EQ(now.hasFg, was.hasFg) << what << k;
            if (was.hasFg) {
                EXPECT_EQ(now.colours.fg, was.colours.fg) << what << k;
            }
        }
        if (back) {
            EXPECT_EQ(now.hasBg, was.hasBg) << what << k;
            if (was.hasBg) {
                EXPECT_EQ(now.colours.bg, was.colours.bg) << what << k;
            }
        }
    };
    for (size_t k = 0; k < std::size(unlisted); ++k) expectKept(before[k], unlisted[k], true, true, "unlisted #", k);
    // The background is left out here, as rows already expects the scheme's colour for it.
    for (size_t k = 0; k < std::size(keepText); ++k) expectKept(textBefore[k], keepText[k], true, false, "text of #", k);
}

TEST_F(MainFrameColours, SecondApplicationChangesNothing)
{
    ShownFrame frame;
    g_colourScheme = BuiltInScheme(SCHEME_OLD);
    frame->ApplyColourScheme();
    const auto once = AllColours(frame.get());
    // Kept apart because AllColours reads only foreground and background.
    const wxColour highlight = frame->m_applyToLightCheck->highlightColour;
    frame->ApplyColourScheme();
    const auto twice = AllColours(frame.get());
    // Equal maps need the same window pointers as well as the same colours, so a window created or
    // destroyed by the second call would fail here too.
    EXPECT_TRUE(once == twice);
    EXPECT_EQ(frame->m_applyToLightCheck->highlightColour, highlight);
}
