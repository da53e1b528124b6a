// One of each control drawn from the program's own skin pictures, as a visual
// check: LANTERRA_GALLERY=<file.png> saves what the window shows.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/Checkbox.h"
#include "widgets/ColourSwatch.h"
#include "widgets/DialogPaint.h"
#include "widgets/IconButton.h"
#include "widgets/ProgressBar.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <cstdlib>

using namespace testsupport;

using Gallery = SkinnedTest;

// Builds all the controls in one frame, lets them paint, grabs the window once and compares that
// image with the skin pictures and with single pixels of known colour.
TEST_F(Gallery, EveryControlDrawsItsSkin)
{
    const ColourScheme& c = g_colourScheme;

    // The controls below are children of the frame, which deletes them when it is destroyed, so
    // nothing here frees them.
    TestFrame frame(wxSize(420, 200));
    frame->SetBackgroundColour(c.Cbg);
    auto skin = [](const char* name) { return SkinBitmaps::Get(name); };

    ApplyButton* ok = new ApplyButton(frame.get(), 304, skin("butok"), skin("butok_mo"), 0, wxPoint(330, 170));
    ApplyButton* cancel = new ApplyButton(frame.get(), 305, skin("butcancel"), skin("butcancel_mo"), 0,
                                          wxPoint(270, 170));
    ok->SetBackgroundColour(c.COk);
    cancel->SetBackgroundColour(c.COk);
    frame->Bind(wxEVT_PAINT, &PaintSkinnedDialog);

    // This button, Cancel and the "New" icon have no pixel check below; they are there for the
    // saved picture.
    ApplyButton* map = new ApplyButton(frame.get(), 1, skin("thmbg"), skin("thmbg_mo"), 3, wxPoint(10, 10));
    map->mapIcon = 0;
    ApplySwitchButton* sw = new ApplySwitchButton(frame.get(), 2, skin("histooff"), skin("histoon"), 0,
                                                  wxPoint(10, 120), wxSize(15, 15));
    // With both set the switch must show its second picture, "histoon", which is checked below.
    sw->lit = sw->latched = 1;

    const char* labels[] = {"Apply to All Maps", "Bloom", "Apply to Light"};
    MyCheckbox* boxes[3];
    for (int k = 0; k < 3; ++k) {
        boxes[k] = new MyCheckbox(frame.get(), 10 + k, wxNullBitmap, labels[k], wxPoint(200, 10 + 20 * k),
                                  wxSize(100, 15));
        boxes[k]->SetBackgroundColour(c.Cinputbg);
        boxes[k]->kind = k;
        // The pairs of kind and state are 0 and 1, 1 and 2, 2 and 1; the checks expect "cboxon",
        // "cboxneg" and "setbutton" for them.
        boxes[k]->state = k == 1 ? 2 : 1;
    }

    MySlider* s = new MySlider(frame.get(), 20, wxNullBitmap, wxPoint(200, 80), wxSize(150, 15));
    wxTextCtrl* field = new wxTextCtrl(frame.get(), 21, "", wxPoint(355, 80), wxSize(60, 15), wxBORDER_NONE);
    s->SetBackgroundColour(c.Cinputbg);
    s->label = field;
    s->barColour = {60, 110, 60};
    // 0.4 of the 150 pixel width is 60, so the pixel read at x 200 + 30 lies well inside the
    // coloured bar.
    s->value = 0.4;

    MyIcns* icns = new MyIcns(frame.get(), 30, skin("bnew"), "New", wxPoint(200, 105), wxSize(60, 17));
    icns->SetBackgroundColour(c.Cbg);
    new MyColorButton(frame.get(), 40, 240, 150, 20, wxNullBitmap, wxPoint(40, 120), wxSize(15, 15));
    WaitButton* bar = new WaitButton(frame.get(), -1, wxNullBitmap, wxPoint(200, 135), wxSize(100, 8));
    bar->SetBackgroundColour(wxColour(74, 103, 121));
    bar->progress = 50;
    // Painting happens in the event loop; without this wait the grab could catch controls that are
    // not drawn yet.
    Pump(200);

    const wxImage shown = Grab(frame.get());
    // With the variable unset getenv gives null and no file is written; the checks run either way.
    if (const char* path = std::getenv("LANTERRA_GALLERY")) shown.SaveFile(path, wxBITMAP_TYPE_PNG);

    // Each control shows its picture: every opaque pixel of it is on screen.
    auto showsPicture = [&](wxWindow* w, const wxBitmap& picture) {
        const wxImage p = picture.ConvertToImage();
        const wxPoint at = w->GetPosition();
        int opaque = 0, matching = 0;
        for (int y = 0; y < p.GetHeight(); ++y)
            for (int x = 0; x < p.GetWidth(); ++x) {
                // Pixels that are partly or fully transparent show the background through them, so
                // their colour on screen is not the picture's own.
                if (p.HasAlpha() && p.GetAlpha(x, y) != 255) continue;
                ++opaque;
                matching += PixelAt(shown, at.x + x, at.y + y) == wxColour(p.GetRed(x, y), p.GetGreen(x, y), p.GetBlue(x, y));
            }
        // A picture without an opaque pixel would otherwise pass as 0 == 0.
        return opaque > 0 && matching == opaque;
    };
    EXPECT_TRUE(showsPicture(ok, skin("butok")));
    EXPECT_TRUE(showsPicture(sw, skin("histoon")));
    EXPECT_TRUE(showsPicture(boxes[0], skin("cboxon")));
    EXPECT_TRUE(showsPicture(boxes[1], skin("cboxneg")));
    EXPECT_TRUE(showsPicture(boxes[2], skin("setbutton")));
    EXPECT_EQ(PixelAt(shown, 200 + 30, 87), wxColour(60, 110, 60));
    // 50 pixels into the 100 pixel bar and on its middle row; the expected colour differs from the
    // background set above, so an unpainted bar fails.
    EXPECT_EQ(PixelAt(shown, 250, 139), wxColour(120, 160, 200));
    // The middle of the 15 x 15 swatch at (40, 120), in the colour given to its constructor.
    EXPECT_EQ(PixelAt(shown, 47, 127), wxColour(240, 150, 20));
}
