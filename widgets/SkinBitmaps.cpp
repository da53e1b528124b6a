// The 84 skin loads in their fixed order.
#include "widgets/SkinBitmaps.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>

namespace {
// The position in this table is the load index used by NameAt, At and PathAt, so inserting or
// moving a name shifts the ones after it. Names may repeat: "filebutton" is load 2 and load 83,
// "platemoveauto" is 74 and 75, and each load has its own handle.
const char* const kNames[SkinBitmaps::kLoadCount] = {
    "popupbutton", "popupbutton_mo", "filebutton", "filebutton_mo", "cboxon", "cboxoff", "cboxneg", "cboxpos",
    "llbuttonoff", "llbuttonon", "llbuttonmouseon", "llbuttonmouseoff", "lbuttonauto", "llbuttonauto",
    "histooff", "histoon", "thmbg", "bgbg", "envbg", "refbg", "sunbg", "thmbg_mo", "bgbg_mo", "envbg_mo",
    "refbg_mo", "sunbg_mo", "map_sphere", "map_cyl", "map_ang", "map_rect", "map_rect_mo", "map_sphere_mo",
    "bnew", "bedit", "bdub", "bhtml", "bdel", "butok", "butok_mo", "butcancel", "butcancel_mo", "binbigger",
    "butreload", "butreload_mo", "butreset", "butreset_mo", "preveye", "preveye_mo", "butsave", "butsave_mo",
    "butimport", "butimport_mo", "apply", "apply_mo", "bearth", "bearth_mo", "butactivespot", "butspot",
    "butdegree", "butdegree_mo", "openexp", "openexp_mo", "geobg", "geobg_mo", "prvbg", "prvbg_mo", "buttime",
    "buttime_mo", "setbutton", "setbutton_mo", "no1", "no1_mo", "no2", "no2_mo", "platemoveauto",
    "platemoveauto", "plate_move", "plate_move_mo", "prevmakebutton", "prevmakebutton_mo", "but_addobject",
    "but_addobject_mo", "but_importfimage", "filebutton",
};

wxBitmap& Slot(int index)
{
    // A function-local static is built at the first call, not during program start-up before the
    // toolkit is ready. The index is not checked here; callers keep it in range.
    static wxBitmap handles[SkinBitmaps::kLoadCount];
    return handles[index];
}
} // namespace

namespace SkinBitmaps {

const char* NameAt(int index) { return (index >= 0 && index < kLoadCount) ? kNames[index] : ""; }

const wxBitmap& At(int index)
{
    // One shared invalid bitmap gives out-of-range calls something lasting to refer to.
    static const wxBitmap invalid;
    return (index >= 0 && index < kLoadCount) ? Slot(index) : invalid;
}

const wxBitmap& Get(const wxString& name)
{
    // The search stops at the first match, so "filebutton" gives load 2 and not load 83.
    for (int i = 0; i < kLoadCount; ++i)
        if (name == kNames[i]) return Slot(i);
    return At(-1);
}

// No separator is added: folder "img/" and index 0 give "img/popupbutton.png".
wxString PathAt(const wxString& skinFolder, int index) { return skinFolder + NameAt(index) + ".png"; }

std::vector<wxString> Load(const wxString& skinFolder)
{
    // The PNG handler is added only when none is registered, so repeated loads do not pile up
    // handlers; wxImage owns the one it is given.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    std::vector<wxString> failed;
    for (int i = 0; i < kLoadCount; ++i) {
        const wxString path = PathAt(skinFolder, i);
        wxBitmap bmp;
        if (wxFileName::FileExists(path)) {
            wxLogNull quiet; // failures are reported below, once
            bmp.LoadFile(path, wxBITMAP_TYPE_PNG);
        }
        // Stored even when the load failed, so a second Load leaves no picture from the earlier
        // folder. The slot object itself stays put, so references from Get and At see the new
        // picture.
        Slot(i) = bmp;
        // A missing "filebutton.png" fails at loads 2 and 83, but the search lets its name in
        // once.
        if (!bmp.IsOk() && std::find(failed.begin(), failed.end(), kNames[i]) == failed.end())
            failed.push_back(kNames[i]);
    }
    if (!failed.empty()) {
        wxString list;
        for (const wxString& n : failed) list += (list.empty() ? "" : ", ") + n;
        wxLogError("%zu skin pictures could not be loaded from %s: %s", failed.size(), skinFolder, list);
    }
    return failed;
}

void SetForTest(const wxString& name, const wxBitmap& bitmap)
{
    // Runs on past the first match, so repeated names get the bitmap in every slot.
    for (int i = 0; i < kLoadCount; ++i)
        if (name == kNames[i]) Slot(i) = bitmap;
}

} // namespace SkinBitmaps
