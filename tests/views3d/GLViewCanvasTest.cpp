// The OpenGL canvas base under Xvfb: set-up at the first paint while shown,
// work from before it kept, replaced textures deleted in the view's own
// context, a depth buffer, and no paint that asks for the next one.
#include "tests/support/GLWindowGrab.h"
#include "tests/support/TestSupport.h"
#include "views3d/GLViewCanvas.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <GL/gl.h>

using testsupport::GLWindowGrab;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

// Fills the view with its texture (or white without one) and counts calls.
class ProbeCanvas : public GLViewCanvas
{
public:
    // The tests read pixel (32, 32), the middle of this 64 x 64 view.
    explicit ProbeCanvas(wxWindow* parent)
        : GLViewCanvas(parent, wxID_ANY, wxPoint(0, 0), wxSize(64, 64), 0, "probe")
    {
    }

    int setUps = 0;
    int draws = 0;
    bool shownAtSetUp = false;
    int depthBits = -1;
    ViewTexture texture;

    void Give(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        // Four RGB texels of one colour make the 2 x 2 picture: 12 bytes.
        std::vector<std::uint8_t> texels;
        for (int i = 0; i < 4; ++i) texels.insert(texels.end(), {r, g, b});
        SetTexture(texture, std::move(texels), 2, 2);
    }
    void GiveNothing() { SetTexture(texture, {}, 0, 0); }
    void Drop() { ReleaseTexture(texture); }
    // Whether `name` is still a texture of this view's context; -1 when GL cannot run.
    int IsTexture(unsigned int name)
    {
        if (!MakeCurrent()) return -1;
        return glIsTexture(name) ? 1 : 0;
    }
    void Changed() { RequestRepaint(); }

protected:
    void SetUpGL() override
    {
        ++setUps;
        shownAtSetUp = IsShownOnScreen();
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        depthBits = bits;
        glEnable(GL_TEXTURE_2D);
    }
    void DrawGL() override
    {
        ++draws;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // With both matrices at identity the vertices are clip coordinates, so the quad from -1 to
        // 1 fills the whole viewport.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        UseTexture(texture);
        // Under GL's default modulate mode a texel times white is the texel itself, so the grabbed
        // pixel can be compared with the colour passed to Give.
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
    }
};

struct Fixture
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxPoint(0, 0), wxSize(200, 200));
    ProbeCanvas* view = nullptr;
    Fixture()
    {
        // A wxFrame stretches its only child over the client area. This second child prevents that
        // and keeps the view at 64 x 64.
        new wxWindow(frame, wxID_ANY, wxPoint(100, 100), wxSize(10, 10));
        view = new ProbeCanvas(frame);
    }
    ~Fixture()
    {
        // Destroy only queues a top-level window; the pump gives the event loop time to delete it.
        frame->Destroy();
        Pump(20);
    }
    void Show()
    {
        frame->Show();
        EXPECT_TRUE(PumpUntil([&] { return view->IsGLReady(); }));
        // More paints may follow the first one; they should be over before a test counts draws.
        Pump(50);
    }
};

} // namespace

TEST(GLViewCanvas, SetUpAtTheFirstPaintWhileShownWithWorkFromBefore)
{
    Fixture f;
    // GL is not ready yet, so the texels have to wait in the ViewTexture: HasImage is true while
    // IsUploaded is false.
    f.view->Give(255, 0, 0);
    f.view->Render();
    f.view->Changed();
    Pump(50);
    EXPECT_EQ(f.view->setUps, 0);
    EXPECT_EQ(f.view->draws, 0);
    EXPECT_TRUE(f.view->texture.HasImage());
    EXPECT_FALSE(f.view->texture.IsUploaded());
    EXPECT_EQ(f.view->IsTexture(1), -1) << "no GL before the first paint";

    f.Show();
    // Show only records a failed wait and returns, so the test stops here if GL never came up.
    ASSERT_TRUE(f.view->IsGLReady());
    EXPECT_EQ(f.view->setUps, 1);
    EXPECT_TRUE(f.view->shownAtSetUp);
    EXPECT_GE(f.view->depthBits, 16) << "the view asks for a depth buffer";
    EXPECT_TRUE(f.view->texture.IsUploaded());
    testsupport::ExpectRgbNear(GLWindowGrab(f.view).At(32, 32), {255, 0, 0}, 2, "texture given before the paint");

    // Hidden, then shown again: no second set-up, and work from meanwhile waits.
    f.view->Hide();
    Pump(30);
    f.view->Give(0, 0, 255);
    EXPECT_FALSE(f.view->texture.IsUploaded());
    f.view->Show();
    Pump(100);
    EXPECT_EQ(f.view->setUps, 1);
    // An explicit draw, so that the grab does not depend on a paint having come after Show.
    f.view->Render();
    testsupport::ExpectRgbNear(GLWindowGrab(f.view).At(32, 32), {0, 0, 255}, 2, "texture given while hidden");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(GLViewCanvas, ReplacedAndReleasedTexturesAreDeleted)
{
    Fixture f;
    f.Show();
    f.view->Give(0, 255, 0);
    const unsigned int first = f.view->texture.Name();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(f.view->IsTexture(first), 1);
    f.view->Give(0, 0, 255);
    const unsigned int second = f.view->texture.Name();
    // GL may hand out a freed name again. Getting 0 here and 1 for second also shows that the two
    // names differ.
    EXPECT_EQ(f.view->IsTexture(first), 0) << "the replaced name is gone";
    EXPECT_EQ(f.view->IsTexture(second), 1);

    // Replaced while hidden: deleted at the next GL sequence, not lost.
    f.view->Hide();
    Pump(30);
    f.view->Give(255, 255, 0);
    f.view->Show();
    Pump(100);
    f.view->Render();
    EXPECT_EQ(f.view->IsTexture(second), 0);
    EXPECT_TRUE(f.view->texture.IsUploaded());

    f.view->Drop();
    EXPECT_FALSE(f.view->texture.HasImage());
    f.view->Render();
    testsupport::ExpectRgbNear(GLWindowGrab(f.view).At(32, 32), {255, 255, 255}, 2, "no texture");

    // An empty image releases as well.
    f.view->Give(9, 9, 9);
    const unsigned int last = f.view->texture.Name();
    f.view->GiveNothing();
    EXPECT_FALSE(f.view->texture.HasImage());
    // No Render comes between: the name must be gone by the time IsTexture has made the context
    // current.
    EXPECT_EQ(f.view->IsTexture(last), 0);
}

TEST(GLViewCanvas, PaintsOnlyWhenAskedAndOncePerChange)
{
    Fixture f;
    f.Show();
    // How many paints the first showing takes depends on the window system, so the count below is
    // relative to this one.
    const int settled = f.view->draws;
    Pump(300);
    EXPECT_EQ(f.view->draws, settled) << "a paint must not ask for the next one";
    f.view->Changed();
    Pump(200);
    // Equality catches both a lost request and a paint that triggers another.
    EXPECT_EQ(f.view->draws, settled + 1);
}
