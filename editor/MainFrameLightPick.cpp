// The light pick: the lights as markers on the big view, the sun and pick
// switches, and a light's position and colour picked on a map page with the
// mouse; the mouse events the frame's children pass up end a pick.
#include "editor/MainFrame.h"

#include "imaging/LightSampling.h"
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "sets/ValueParsers.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/EventPassing.h"
#include "widgets/MouseModifiers.h"
#include "widgets/PushButtons.h"

namespace {

enum class PickStep { Idle, Moving, Ended };

// The picked light follows marker `lightIndex` of the big view and, on the
// environment and reflection pages, takes the colour and multiplier of the
// map under it.
void FollowMarker(MyFrame& f, bool altDown)
{
    MyBigFrame* view = f.m_bigView;
    MyLightCanvas* lights = f.m_lightCanvas;
    const wxSize size = view->GetClientSize();
    // During a move the view keeps u as a fraction and y in pixels; the
    // release may lie on the far edge.
    const bool inside = size.x > 0 && size.y > 0 && view->pointerU >= 0.0 && view->pointerU <= 1.0 &&
                        view->pointerY >= 0.0 && view->pointerY <= size.y;
    if (f.m_currentTab <= TAB_ICON || !inside) return;

    const int k = view->lightIndex;
    const int i = lights->pickLight;
    const bool haveMarker = k >= 0 && size_t(k) < view->markerU.size() && size_t(k) < view->markerV.size() &&
                            size_t(k) < view->markerRed.size() && size_t(k) < view->markerGreen.size() &&
                            size_t(k) < view->markerBlue.size();
    if (!haveMarker || i < 0 || i >= lights->count) return;

    lights->u[size_t(i)] = float(view->markerU[size_t(k)]);
    lights->v[size_t(i)] = float(view->markerV[size_t(k)]);

    FIBITMAP* image = nullptr;
    const MapRecord* map = nullptr;
    LightSampleKind kind = LightSampleKind::SinglePixel;
    if (f.m_currentTab == TAB_ENVIRONMENT && f.m_envImageLoaded == 1) {
        image = f.m_envImage.get();
        map = &f.m_maps[MAP_INDEX_ENVIRONMENT];
    } else if (f.m_currentTab == TAB_REFLECTION && f.m_reflImageLoaded == 1) {
        image = f.m_reflImage.get();
        map = &f.m_maps[MAP_INDEX_REFLECTION];
        kind = LightSampleKind::Mean3x3;
    }
    if (image && map) {
        SampledMap sampled;
        sampled.u = map->u;
        sampled.v = map->v;
        sampled.multi = map->multi;
        sampled.gamma = map->gamma;
        MeasureLightOnMap(image, kind, sampled, lights->u[size_t(i)], lights->v[size_t(i)], altDown,
                          lights->red[size_t(i)], lights->green[size_t(i)], lights->blue[size_t(i)],
                          lights->multiply[size_t(i)]);
    }

    view->markerRed[size_t(k)] = lights->red[size_t(i)];
    view->markerGreen[size_t(k)] = lights->green[size_t(i)];
    view->markerBlue[size_t(k)] = lights->blue[size_t(i)];
    view->markerU[size_t(k)] = lights->u[size_t(i)];
    view->markerV[size_t(k)] = lights->v[size_t(i)];
    if (f.m_hasSun == 1) {
        view->markersHidden = 0;
        f.m_sunSwitch->latched = 1;
    }
    view->Refresh();
}

void EndPickAfterRelease(wxMouseEvent& event);

void EndPick(MyFrame& f)
{
    f.m_pickMode = 0;
    f.m_bigView->dragState = 0.0;
    f.m_bigView->moveMode = 0;
    f.m_bigView->Unbind(wxEVT_LEFT_UP, &EndPickAfterRelease);
    f.m_lightCanvas->EndPickMode();
    f.m_pickSwitch->lit = 0;
    f.m_pickSwitch->latched = 0;
    f.m_pickSwitch->Refresh();
    f.m_lightCanvas->Refresh();
    if (f.m_plateCanvas) f.m_plateCanvas->EndMove();
}

PickStep RunPick(MyFrame& f, bool altDown)
{
    MyBigFrame* view = f.m_bigView;
    const double d = view->dragState;
    if (d == 0.0 || f.m_pickMode == 0) return PickStep::Idle;
    if (d > 0.0 && view->moveMode == 1 && f.m_pickMode == 1) {
        FollowMarker(f, altDown);
        f.m_lightCanvas->HideEditors();
    }
    if (view->moveMode != 0 && d != 2.0) return PickStep::Moving;
    EndPick(f);
    return PickStep::Ended;
}

// The view keeps the release that places the marker to itself, and the
// events that follow it clear its drag state; without this the pick would
// wait for an event of the frame that may never come. Runs before the view's
// own handler, so the end is taken once that has placed the marker.
void EndPickAfterRelease(wxMouseEvent& event)
{
    event.Skip();
    auto* view = dynamic_cast<MyBigFrame*>(event.GetEventObject());
    MyFrame* frame = view ? dynamic_cast<MyFrame*>(view->GetParent()) : nullptr;
    if (!frame) return;
    const bool altDown = AltOrShiftDown(event);
    frame->CallAfter([frame, altDown] {
        if (frame->m_pickMode != 1 || frame->m_bigView->moveMode != 1) return;
        frame->m_bigView->dragState = 2.0;
        RunPick(*frame, altDown);
    });
}

} // namespace

void MyFrame::OnMouse(wxMouseEvent& event)
{
    if (!m_bigView || !m_lightCanvas) {
        PropagateToParent(event);
        return;
    }
    switch (RunPick(*this, AltOrShiftDown(event))) {
    case PickStep::Moving:
        // Bound afresh at each step so that it is bound exactly once.
        m_bigView->Unbind(wxEVT_LEFT_UP, &EndPickAfterRelease);
        m_bigView->Bind(wxEVT_LEFT_UP, &EndPickAfterRelease);
        event.Skip();
        break;
    case PickStep::Idle:
    case PickStep::Ended: PropagateToParent(event); break;
    }
}

void MyFrame::UpdateLightMarkers()
{
    const int n = m_lightCanvas->count;
    if (n == 0) return;
    MyBigFrame& view = *m_bigView;
    if (static_cast<size_t>(n) != view.markerU.size()) {
        view.ClearLightMarkers();
        for (int i = 0; i < n; ++i) {
            double u = 0.0, v = 0.0;
            int r = 0, g = 0, b = 0;
            m_lightCanvas->GetLight(i, u, v, r, g, b);
            view.AddLightMarker(u, v, r, g, b);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        m_lightCanvas->GetLight(i, view.markerU[k], view.markerV[k], view.markerRed[k], view.markerGreen[k],
                                view.markerBlue[k]);
    }
}

void MyFrame::OnPickPosition(wxCommandEvent& event)
{
    if (!m_bigView || !m_lightCanvas || !m_pickSwitch) return;
    // The plate list's move runs on this pick, and the user sees one mode:
    // the list has switched its move already and the pick follows it; every
    // other pick command ends a move first.
    if (m_plateCanvas && event.GetEventObject() == m_plateCanvas) {
        const bool moving = m_plateCanvas->moveMode == 1;
        if (moving && m_pickMode == 1) {
            // A light's pick gives way to the move.
            m_lightCanvas->EndPickMode();
            m_bigView->lightIndex = -1;
            return;
        }
        if (moving == (m_pickMode == 1)) return;
    } else if (m_plateCanvas && m_plateCanvas->moveMode == 1) {
        m_plateCanvas->EndMove();
        // A light's pick icon starts its pick in place of the move; the
        // switch only ends the move.
        if (event.GetEventObject() == m_lightCanvas && m_lightCanvas->pickMode == 1) m_pickMode = 0;
    }
    if (m_pickMode == 0) {
        UpdateLightMarkers();
        // -1 (no light) when the frame's own switch started the pick.
        m_bigView->lightIndex = m_lightCanvas->pickLight;
        m_bigView->sunU = m_pickU;
        m_bigView->sunV = m_pickV;
        m_bigView->pointerU = m_pickU;
        m_bigView->pointerY = m_pickV * m_bigView->GetClientSize().GetHeight();
        m_pickSwitch->lit = 1;
        m_pickSwitch->latched = 1;
        m_pickSwitch->Refresh();
        m_bigView->moveMode = 1;
        m_bigView->dragState = 0.0;
        m_pickMode = 1;
        return;
    }

    m_pickSwitch->lit = 0;
    m_pickSwitch->latched = 0;
    m_pickSwitch->Refresh();
    m_pickMode = 0;
    m_lightCanvas->EndPickMode();
    if (m_currentTab != TAB_ICON && m_bigView->moveMode == 1) {
        const wxSize size = m_bigView->GetClientSize();
        const double pu = m_bigView->pointerU, py = m_bigView->pointerY;
        if (size.x > 0 && size.y > 0 && pu > 0.0 && pu < 1.0 && py > 0.0 && py < size.y) {
            m_pickU = static_cast<float>(pu);
            m_pickV = static_cast<float>(py / size.y);
            m_bigView->crossColour = m_sunColour;
            m_bigView->sunU = m_pickU;
            m_bigView->sunV = m_pickV;
            if (m_hasSun == 1) m_bigView->markersHidden = 0;
            if (m_pickUText) m_pickUText->SetValue(DecimalText(m_pickU));
            if (m_pickVText) m_pickVText->SetValue(DecimalText(m_pickV));
        }
        m_bigView->dragState = 0.0;
    }
    RefreshEditor();
}

void MyFrame::EndPlateMove()
{
    if (!m_plateCanvas || m_plateCanvas->moveMode != 1) return;
    m_plateCanvas->EndMove();
    if (m_pickMode == 1) EndPick(*this);
}

void MyFrame::OnToggleSun(wxCommandEvent&)
{
    m_hasSun = m_hasSun == 0 ? 1 : 0;
    if (m_sunSwitch) {
        m_sunSwitch->latched = m_hasSun;
        m_sunSwitch->lit = m_hasSun;
        m_sunSwitch->Refresh();
    }
    RefreshEditor();
}

void MyFrame::OnListChanged(wxCommandEvent&)
{
    UpdateLightMarkers();
    RefreshEditor();
}

void MyFrame::RefreshPickSwitches()
{
    // No move outlives the pick it runs on.
    if (m_pickMode == 0 && m_plateCanvas) m_plateCanvas->EndMove();
    if (m_hasSun == 1) {
        m_sunSwitch->latched = 1;
        if (m_pickMode == 1) {
            m_pickSwitch->latched = 1;
        } else {
            m_pickSwitch->latched = 0;
            m_pickSwitch->lit = 0;
            m_lightCanvas->EndPickMode();
            m_lightCanvas->Refresh();
        }
    } else {
        m_pickSwitch->Hide();
        m_pickSwitch->latched = 0;
        m_applyToLightCheck->Hide();
    }
}
