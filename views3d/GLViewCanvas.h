// The one OpenGL canvas base of the program's views (plate view, sphere view,
// object preview, world map): context, first-paint set-up, uploads kept until
// GL can run, GL objects released when replaced, repaints asked for by changes.
#pragma once
#include <wx/glcanvas.h>

#include <cstdint>
#include <memory>
#include <vector>

struct GLUquadric;

// A texture of one view. Texels given while the view cannot run GL wait in
// here and go to the card at the view's next GL sequence; only the view that
// owns the texture may set, release or bind it (GLViewCanvas below).
class ViewTexture
{
public:
    // True while the texture is on the card or waits to go there.
    bool HasImage() const { return m_name != 0 || m_pending; }
    // True once it is on the card.
    bool IsUploaded() const { return m_name != 0; }
    unsigned int Name() const { return m_name; }

private:
    friend class GLViewCanvas;
    unsigned int m_name = 0;
    bool m_pending = false;
    std::vector<std::uint8_t> m_texels;
    int m_width = 0, m_height = 0;
};

// A GLU quadric, deleted with its handle. Quadrics live on the client side, so
// no context needs to be current for either end.
struct QuadricDeleter
{
    void operator()(GLUquadric* quadric) const;
};
using QuadricPtr = std::unique_ptr<GLUquadric, QuadricDeleter>;
// A new quadric with smooth normals, texture coordinates and the given
// orientation (GLU_INSIDE or GLU_OUTSIDE); null when GLU has no memory.
QuadricPtr MakeQuadric(int orientation);

// How to build a view on this base:
//   - Derive from GLViewCanvas and give the constructor's arguments through;
//     the base adds wxFULL_REPAINT_ON_RESIZE and asks for RGBA, double
//     buffering and a 16-bit depth buffer.
//   - Override SetUpGL for state set once per context (it runs at the first
//     paint while the window is shown, with the context current) and DrawGL
//     for the picture (viewport already the client size; the base flushes and
//     swaps afterwards). Neither is ever called from a constructor.
//   - Call Render() to draw now (it does nothing until the first paint) and
//     RequestRepaint() after a change (drag, wheel, new data): one Refresh,
//     never from inside a paint.
//   - Start every GL sequence of your own outside DrawGL with MakeCurrent()
//     and do no GL call when it returns false.
//   - Keep textures in ViewTexture members: SetTexture uploads at once when
//     it can, else at the next GL sequence; UseTexture binds one (uploading
//     what waits) inside a sequence; ReleaseTexture drops one. Replaced and
//     released names are deleted in this view's own context.
//   - Keep quadrics in QuadricPtr members, made once (MakeQuadric).
// The paint handler, the erase handler (which erases nothing: GL paints every
// pixel) and the context belong to the base; a derived table may bind size
// and mouse events.
class GLViewCanvas : public wxGLCanvas
{
public:
    GLViewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const wxString& name);
    ~GLViewCanvas() override;

    // Draws and presents the view now when GL can run (see MakeCurrent).
    void Render();

    // A view has no keys of its own: Tab passes over it. The pointer may
    // still give it the focus, for the wheel.
    bool AcceptsFocusFromKeyboard() const override { return false; }
    // True once the first paint while shown has set up the GL state.
    bool IsGLReady() const { return m_glReady; }

    // The attributes every view asks for: RGBA, double buffer and a 16-bit
    // depth buffer, or the same without depth where the display has none.
    static wxGLAttributes ViewAttributes();

protected:
    // Makes the view's context current for a GL sequence and deletes the GL
    // names given up since the last one. False (no GL call may follow) before
    // the first paint, while the window is not shown, or without a context.
    bool MakeCurrent();
    // A repaint of the view when it is shown.
    void RequestRepaint();

    // Texels of w x h RGB bytes (row 0 at the texture's bottom) replace what
    // `texture` holds; an empty buffer or a zero side only releases it.
    void SetTexture(ViewTexture& texture, std::vector<std::uint8_t> texels, int w, int h);
    void ReleaseTexture(ViewTexture& texture);
    // Inside a GL sequence: uploads waiting texels; true when it did now.
    bool UploadWaiting(ViewTexture& texture);
    // Inside a GL sequence: binds the texture (uploading what waits), or
    // texture 0 when it holds none.
    void UseTexture(ViewTexture& texture);
    // Inside a GL sequence: the quad from (-1, -1) to (1, 1) under the bound
    // texture, its row 0 at the bottom.
    static void DrawWholeView();

    virtual void SetUpGL() {}
    virtual void DrawGL() = 0;

private:
    void Upload(ViewTexture& texture);
    void GiveUpName(unsigned int& name);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    wxGLContext* m_context = nullptr;
    bool m_glReady = false;
    std::vector<unsigned int> m_doomedNames;

    wxDECLARE_EVENT_TABLE();
};
