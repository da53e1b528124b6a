// The plate list without windows: what a press hits, where each editor lies
// in a row, the slider pictures, and how the list and the plate view are
// kept in step (a plain mirror stands in for the view).
#include "lights/PlateList.h"
#include "views3d/PlateMirror.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The plate view's copy of the plates, as the list and the main window see it.
class FakeMirror : public PlateMirror
{
public:
    struct Plate
    {
        double u = 0, v = 0, roll = 0, hFov = 0, multiply = 1, gamma = 1, aspect = 0.5;
    };
    std::vector<Plate> plates;
    int current = -1;

    unsigned int PlateCount() const override { return unsigned(plates.size()); }
    void AddPlate() override { plates.emplace_back(); }
    void SetPlate(unsigned int i, double u, double v, double roll, double hFov, double multiply, double gamma,
                  double aspect) override
    {
        if (i < plates.size()) plates[i] = Plate{u, v, roll, hFov, multiply, gamma, aspect};
    }
    void RemovePlate(unsigned int i) override
    {
        if (i < plates.size()) plates.erase(plates.begin() + i);
    }
    int CurrentPlate() const override { return current; }
    bool Placement(unsigned int i, PlatePlacement& out) const override
    {
        if (i >= plates.size()) return false;
        out = PlatePlacement{plates[i].u, plates[i].v, plates[i].roll, plates[i].hFov};
        return true;
    }
};

// n plates as the list holds them, plate k with values made from k.
PlateArrays ListOf(int n)
{
    PlateArrays p;
    for (int k = 0; k < n; ++k) {
        p.files.push_back(wxString::Format("p%d.jpg", k));
        p.thumbs.push_back("");
        p.comments.push_back("");
        p.previews.push_back("");
        p.u.push_back(0.1 * (k + 1));
        p.v.push_back(0.2 * (k + 1));
        p.roll.push_back(10.0 * k);
        p.hFov.push_back(30.0 + k);
        p.realHFov.push_back(0);
        p.aspect.push_back(0.5);
        p.multiply.push_back(1.5 + k);
        p.gamma.push_back(2.2);
        p.camHeight.push_back(0);
        p.distance.push_back(0);
        p.width.push_back(4000);
        p.height.push_back(3000);
    }
    return p;
}

} // namespace

TEST(PlateRows, WhatAPressHits)
{
    // The list the main window builds: value column at 240, 170 wide, boxes 60.
    const struct
    {
        int x, dy;
        bool below;
        PlateSpot spot;
    } cases[] = {
        {11, 3, false, PlateSpot::Remove},      {31, 31, false, PlateSpot::Remove},
        {10, 10, false, PlateSpot::None},       {32, 10, false, PlateSpot::None},
        {20, 2, false, PlateSpot::None},        {20, 32, false, PlateSpot::None},
        {396, 10, false, PlateSpot::FileColumn}, {414, 10, false, PlateSpot::FileColumn},
        {395, 10, false, PlateSpot::None},      {415, 10, false, PlateSpot::None},
        {131, 10, false, PlateSpot::Move},      {143, 10, false, PlateSpot::Move},
        {130, 10, false, PlateSpot::None},      {144, 10, false, PlateSpot::None},
        {11, 0, true, PlateSpot::Add},          {174, 25, true, PlateSpot::Add},
        {100, 10, true, PlateSpot::Add},        {175, 10, true, PlateSpot::None},
        {10, 10, true, PlateSpot::None},        {100, 26, true, PlateSpot::None},
        {20, 10, true, PlateSpot::Add},         // below the rows the remove icon's place adds
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlateSpotAt(c.x, c.dy, c.below, 240, 170, 60), c.spot) << c.x << "," << c.dy << " " << c.below;
}

TEST(PlateRows, EditorsCoverTheirValueBoxesWithoutOverlapping)
{
    const struct
    {
        int which;
        wxRect place;
    } cases[] = {
        {PE_FILE, {240, 25, 153, 15}},       {PE_FILE_BUTTON, {395, 25, 15, 15}},
        {PE_THUMB, {240, 42, 153, 15}},      {PE_PREVIEW_BUTTON, {395, 59, 15, 15}},
        {PE_COMMENT, {240, 76, 170, 15}},    {PE_U, {240, 93, 60, 15}},
        {PE_U_SLIDER, {305, 93, 105, 15}},   {PE_GAMMA_SLIDER, {305, 212, 105, 15}},
        {PE_CAM_HEIGHT, {240, 178, 60, 15}}, {PE_DISTANCE, {240, 263, 60, 15}},
        {PE_APPLY_TO_MAPS, {20, 161, 100, 15}}, {PE_APPLY_TO_PLATE, {20, 183, 100, 15}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlateEditorPlace(c.which, 240, 170, 60), c.place) << c.which;

    // Every editor lies inside its 290-pixel row picture and no two share a pixel.
    const wxRect row(0, 0, 430, 290);
    for (int a = 0; a < PE_COUNT; ++a) {
        const wxRect ra = PlateEditorPlace(a, 240, 170, 60);
        EXPECT_TRUE(row.Contains(ra)) << a;
        for (int b = a + 1; b < PE_COUNT; ++b)
            EXPECT_FALSE(ra.Intersects(PlateEditorPlace(b, 240, 170, 60))) << a << " " << b;
    }
    // Each slider writes the field on its own line.
    for (const PlateSliderKind& kind : PlateSliderKinds())
        EXPECT_EQ(PlateEditorPlace(kind.editor, 240, 170, 60).y, PlateEditorPlace(kind.field, 240, 170, 60).y);
}

TEST(PlateRows, SliderPicturesAsTheSlidersDrawThem)
{
    // A 105 x 15 slider at x 305: an 81-pixel travel, the marker at 315 + t 81,
    // the bar from 317, 11 high.
    const struct
    {
        int style;
        double t;
        wxRect rowPicture;
    } cases[] = {
        {1, 0.0, {315, 2, 4, 11}},  {1, 0.25, {335, 2, 4, 11}}, {1, 1.0, {396, 2, 4, 11}},
        {0, 0.0, {317, 2, 0, 11}},  {0, 0.5, {317, 2, 40, 11}}, {0, 1.0, {317, 2, 81, 11}},
    };
    for (const auto& c : cases) {
        wxRect bar;
        ASSERT_TRUE(slider::BarRect(c.style, c.t, 105, 15, bar));
        bar.Offset(305, 0);
        EXPECT_EQ(bar, c.rowPicture) << c.style << " " << c.t;
    }
    wxRect bar;
    EXPECT_FALSE(slider::BarRect(1, std::nan(""), 105, 15, bar));
    EXPECT_FALSE(slider::BarRect(2, 0.5, 105, 15, bar));
}

TEST(PlateEvents, AspectOfThePlateSize)
{
    const struct
    {
        int w, h;
        double aspect;
    } cases[] = {{4000, 3000, 0.75}, {0, 3000, 0.5}, {-5, 10, 0.5}, {1, 0, 0.0}, {300, 600, 2.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(PlateAspect(c.w, c.h), c.aspect) << c.w << "x" << c.h;
}

TEST(PlateEvents, TheViewFollowsTheListPlateForPlate)
{
    PlateArrays list = ListOf(3);
    list.width[1] = 0;  // size not known yet
    list.width[2] = 1;
    list.height[2] = 0;
    FakeMirror view;
    for (int i = 0; i < 3; ++i) view.AddPlate();
    MirrorPlates(list, view);
    ASSERT_EQ(view.PlateCount(), 3u);
    const double aspects[] = {0.75, 0.5, 0.0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(view.plates[i].u, list.u[i]) << i;
        EXPECT_DOUBLE_EQ(view.plates[i].v, list.v[i]) << i;
        EXPECT_DOUBLE_EQ(view.plates[i].roll, list.roll[i]) << i;
        EXPECT_DOUBLE_EQ(view.plates[i].hFov, list.hFov[i]) << i;
        EXPECT_DOUBLE_EQ(view.plates[i].multiply, list.multiply[i]) << i;
        EXPECT_DOUBLE_EQ(view.plates[i].gamma, list.gamma[i]) << i;
        EXPECT_DOUBLE_EQ(view.plates[i].aspect, aspects[i]) << i;
    }
}

TEST(PlateEvents, APlateAddedWithTheButtonReachesTheViewInThreeSteps)
{
    PlateArrays list = ListOf(2);
    FakeMirror view;
    view.AddPlate();
    view.AddPlate();
    MirrorPlates(list, view);

    // The list's new plate is posted about before the view holds it: ignored.
    PlateArrays grown = ListOf(3);
    MirrorPlates(grown, view);
    ASSERT_EQ(view.PlateCount(), 2u);
    // The add notice gives the view a plate with its defaults...
    view.AddPlate();
    EXPECT_DOUBLE_EQ(view.plates[2].aspect, 0.5);
    EXPECT_DOUBLE_EQ(view.plates[2].hFov, 0.0);
    // ...and the next change brings it in line with the list.
    MirrorPlates(grown, view);
    EXPECT_DOUBLE_EQ(view.plates[2].hFov, grown.hFov[2]);
    EXPECT_DOUBLE_EQ(view.plates[2].aspect, 0.75);
}

TEST(PlateEvents, ADragCopiesTheViewsCurrentPlateBack)
{
    PlateArrays list = ListOf(3);
    FakeMirror view;
    for (int i = 0; i < 3; ++i) view.AddPlate();
    MirrorPlates(list, view);
    view.plates[2].u = 0.9;
    view.plates[2].v = 0.05;
    view.plates[2].roll = -45;
    view.plates[2].hFov = 120;
    view.plates[2].multiply = 9;  // not the mouse's to change

    view.current = -1;
    EXPECT_FALSE(CopyDraggedPlate(view, list));
    EXPECT_DOUBLE_EQ(list.u[2], 0.3);

    view.current = 2;
    EXPECT_TRUE(CopyDraggedPlate(view, list));
    EXPECT_DOUBLE_EQ(list.u[2], 0.9);
    EXPECT_DOUBLE_EQ(list.v[2], 0.05);
    EXPECT_DOUBLE_EQ(list.roll[2], -45);
    EXPECT_DOUBLE_EQ(list.hFov[2], 120);
    EXPECT_DOUBLE_EQ(list.multiply[2], 3.5);
    EXPECT_DOUBLE_EQ(list.u[1], 0.2);  // the others stay

    // A plate the list no longer holds copies nothing.
    view.current = 5;
    EXPECT_FALSE(CopyDraggedPlate(view, list));
}
