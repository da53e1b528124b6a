// The main window's edit fields, sliders, projection popup and the small
// buttons beside them: each writes through to the open set.
#include "editor/MainFrame.h"

#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "sets/ValueParsers.h"
#include "editor/EditFieldRules.h"
#include "lights/LightList.h"
#include "views3d/ObjectExport.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/FieldText.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"

#include <wx/datetime.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace {

// The record of the map page shown, or null on the icon and plates pages.
MapRecord* PageMap(MyFrame& f)
{
    const int index = MapIndexOfTab(f.m_currentTab);
    return index >= 0 && index < int(f.m_maps.size()) ? &f.m_maps[size_t(index)] : nullptr;
}

void SetSliderValue(MySlider* slider, double value)
{
    if (!slider) return;
    slider->value = value;
    slider->Refresh();
}

// Shift u or v of the page map; an Alt drag of its slider shifts all maps.
void EditShift(MyFrame& f, bool horizontal, double v)
{
    MapRecord* map = PageMap(f);
    if (!map) return;
    const float c = ToFloat(v);
    MySlider* slider = horizontal ? f.m_shiftUSlider : f.m_shiftVSlider;
    (horizontal ? map->u : map->v) = c;
    if (slider && slider->altDown == 1)
        for (MapRecord& m : f.m_maps) (horizontal ? m.u : m.v) = c;
    if (f.m_bigView) {
        (horizontal ? f.m_bigView->shiftU : f.m_bigView->shiftV) = c;
        f.m_bigView->Refresh();
    }
    SetSliderValue(slider, v);
}

// The environment (kind 2) or reflection (kind 3) picture retoned with the
// map's current gamma and multiplier.
void Retone(MyFrame& f, int kind)
{
    const MapRecord& map = f.m_maps[size_t(kind - 1)];
    f.RetonePreview(map.gamma, map.multi, kind);
    if (f.m_previewImage.IsOk()) f.m_previewBitmaps[kind + 1] = wxBitmap(f.m_previewImage);
    f.m_previewImage.Destroy();
}

// Multiplier or gamma of the environment or reflection map; an Alt drag of
// the slider sets both lighting maps (never the background).
void EditLighting(MyFrame& f, bool gamma, double v)
{
    const bool envPage = f.m_currentTab == TAB_ENVIRONMENT;
    const bool reflPage = f.m_currentTab == TAB_REFLECTION;
    if (!envPage && !reflPage) return;
    const float c = ToFloat(v);
    MySlider* slider = gamma ? f.m_gammaSlider : f.m_multiplySlider;
    const bool all = slider && slider->altDown == 1;
    MapRecord& env = f.m_maps[MAP_INDEX_ENVIRONMENT];
    MapRecord& refl = f.m_maps[MAP_INDEX_REFLECTION];
    auto target = [gamma](MapRecord& m) -> float& { return gamma ? m.gamma : m.multi; };
    target(envPage ? env : refl) = c;
    if (all) target(env) = target(refl) = c;

    const bool shownLoaded = envPage ? f.m_envImageLoaded == 1 : f.m_reflImageLoaded == 1;
    const bool otherLoaded = envPage ? f.m_reflImageLoaded == 1 : f.m_envImageLoaded == 1;
    const int shownKind = envPage ? TAB_ENVIRONMENT : TAB_REFLECTION;
    const int otherKind = envPage ? TAB_REFLECTION : TAB_ENVIRONMENT;
    if (shownLoaded) {
        Retone(f, shownKind);
        if (all && otherLoaded) Retone(f, otherKind);
        if (f.m_bigView) f.m_bigView->SetBitmapLabel(f.m_previewBitmaps[shownKind + 1]);
    }
    SetSliderValue(slider, v);
}

// A date or time part that hands its overflow on to the next field; the
// carried character is stored there as well as shown.
void EditCarried(wxTextCtrl* field, wxTextCtrl* next, const wxString& text, size_t chars, FieldRange range,
                 int& target)
{
    const DateCarry carry = CarryDateText(text, chars, range.low, range.high);
    target = carry.value;
    if (!carry.carried) return;
    if (field) field->SetValue(carry.keptText);  // runs this handler again on the kept digits
    if (!next) return;
    next->SetFocus();
    next->SelectAll();
    next->SetValue(carry.carriedText);
    next->SetInsertionPointEnd();
}

// The numbers field `id` stores. A date or time part is never negative (all
// parts 0 is no date or time) and stays within its calendar; the hour 24
// ends a day.
FieldRange FieldRangeOf(int id)
{
    switch (id) {
    case ID_TEXT_LAT: return {-90.0, 90.0};
    case ID_TEXT_LON: return {-180.0, 180.0};
    case ID_TEXT_YEAR: return {0.0, kFieldNumberLimit};
    case ID_TEXT_MONTH: return {0.0, 12.0};
    case ID_TEXT_DAY: return {0.0, 31.0};
    case ID_TEXT_HOUR: return {0.0, 24.0};
    case ID_TEXT_MINUTE: case ID_TEXT_SECOND: return {0.0, 59.0};
    default: return {};
    }
}

// North as Save keeps it: the direction within one turn, [0, 360).
float StoredNorth(double degrees)
{
    const float north = ToFloat(NorthTurnFraction(degrees) * 360.0);
    return north < 360.0f ? north : 0.0f;
}

// What number field `id` holds, written as the editor refresh writes it (so
// as Save writes it); empty for a field that is no number field or stores
// nothing on the page shown.
wxString StoredNumberText(MyFrame& f, int id)
{
    const SetHeader& h = f.m_header;
    const MapRecord* map = PageMap(f);
    const bool iconPage = f.m_currentTab == TAB_ICON;
    const bool lightingPage = f.m_currentTab == TAB_ENVIRONMENT || f.m_currentTab == TAB_REFLECTION;
    switch (id) {
    case ID_TEXT_SHIFT_U: return map ? DecimalText(map->u) : wxString();
    case ID_TEXT_SHIFT_V: return map ? DecimalText(map->v) : wxString();
    case ID_TEXT_MAP_HEIGHT: return map ? wxString::Format("%i", map->height) : wxString();
    case ID_TEXT_MULTIPLY: return lightingPage ? DecimalText(map->multi) : wxString();
    case ID_TEXT_GAMMA: return lightingPage ? DecimalText(map->gamma) : wxString();
    case ID_TEXT_SUN_MAX: return DecimalText(f.m_sunMax);
    case ID_TEXT_LAT: return iconPage ? FixedText(h.GEOlat, 16) : wxString();
    case ID_TEXT_LON: return iconPage ? FixedText(h.GEOlong, 16) : wxString();
    case ID_TEXT_NORTH: return DecimalText(h.North);
    case ID_TEXT_HEIGHT: return iconPage ? DecimalText(h.Height) : wxString();
    case ID_TEXT_YEAR: return wxString::Format("%.4i", h.year);
    case ID_TEXT_MONTH: return wxString::Format("%.2i", h.month);
    case ID_TEXT_DAY: return wxString::Format("%.2i", h.day);
    case ID_TEXT_HOUR: return wxString::Format("%.2i", h.hour);
    case ID_TEXT_MINUTE: return wxString::Format("%.2i", h.minute);
    case ID_TEXT_SECOND: return wxString::Format("%.2i", h.second);
    default: return wxString();
    }
}

// The object's name as Object Map and the area-light export take it: its
// files are named on OBJ lines that end at a blank, so each blank (and a
// separator) becomes an underscore; the field then shows it and the user is
// told once.
void EndObjectNameEdit(wxTextCtrl* field)
{
    const wxString typed = field->GetValue();
    const ObjectNameCheck check = CheckObjectName(typed, {});
    if (typed.empty() || (check != ObjectNameCheck::BlankOrQuote && check != ObjectNameCheck::NotOneComponent)) return;
    wxString kept;
    for (const wxUniChar c : typed) kept += c == '/' || HoldsBlankOrQuote(wxString(c)) ? wxUniChar('_') : c;
    if (kept == typed) return;
    field->SetValue(kept);  // the field's handler stores it
    ShowFieldStart(field);
    TellAboutField(field, MessageKind::Error, ObjectNameMessage(check, typed) + wxString::Format("\nIt holds %s.", kept));
}

} // namespace

void MyFrame::EndFieldEdit(wxTextCtrl* field)
{
    if (IsBeingDeleted()) return;
    const int id = field->GetId();
    if (id == ID_TEXT_OBJECT) EndObjectNameEdit(field);
    wxString stored = StoredNumberText(*this, id);
    if (stored.empty()) {
        ShowFieldStart(field);
        return;
    }
    auto* filter = dynamic_cast<NumberFieldValidator*>(field->GetValidator());
    const wxString refused = filter ? filter->TakeRefused() : wxString();
    wxString text = field->GetValue();
    text.Trim(true).Trim(false);
    const FieldRange range = FieldRangeOf(id);
    const FieldReading read = ReadFieldNumber(text, range);
    double typed = 0.0;
    const bool readable = ReadWholeDecimal(text, typed) && read.fault != FieldNumberFault::OutOfRange;
    const bool signedZero = readable && typed == 0.0 && std::signbit(typed); // stored and written as 0

    // A character carried in from the field before is shown but not yet
    // stored: the field's own rule stores it now. Then the field shows what
    // its rule made of the text wherever that differs from what was typed.
    if (!readable || typed != LeadingDecimal(stored) || signedZero) {
        if (LeadingDecimal(text) != LeadingDecimal(stored)) {
            field->SetValue(field->GetValue());
            stored = StoredNumberText(*this, id);
        }
        double kept = 0.0;
        if (!ReadWholeDecimal(text, kept) || kept != LeadingDecimal(stored) || signedZero) {
            field->ChangeValue(stored);
            if (id == ID_TEXT_NORTH) SetSliderValue(m_northSlider, m_header.North);
        }
    }
    ShowFieldStart(field);

    // A narrow field shows the first decimals of its sixteen: the message
    // names the number as the field shows it.
    wxString shown = stored;
    if (id == ID_TEXT_LAT || id == ID_TEXT_LON)
        while (shown.EndsWith("0") && shown.length() - size_t(shown.find('.')) > 7) shown.RemoveLast();
    wxString told;
    if (!refused.empty())
        told = wxString::Format("\"%s\" cannot be typed here: the field takes %s only.\nIt holds %s.", refused,
                                filter->Kind() == NumberText::Whole ? "whole numbers" : "numbers", shown);
    else
        told = FieldNumberMessage(text, read, range, shown);
    // What the message says the field holds, the field shows.
    if (!told.empty() && field->GetValue() != stored) {
        field->ChangeValue(stored);
        ShowFieldStart(field);
    }
    // Told after the focus has settled: a message box must not open from
    // inside the focus change that ended the edit.
    TellAboutField(field, MessageKind::Error, told);
}

void MyFrame::OnTextEdited(wxCommandEvent& event)
{
    auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    wxString text = field ? field->GetValue() : event.GetString();
    switch (event.GetId()) {
    case ID_TEXT_NAME: case ID_TEXT_FILE: case ID_TEXT_COMMENT: case ID_TEXT_AUTHOR: case ID_TEXT_LOCATION:
    case ID_TEXT_LINK: case ID_TEXT_OBJECT: case ID_TEXT_PREVIEW:
        if (field) text = KeepSetFileTextIn(field);
        break;
    default: break;
    }
    // -0 is stored as 0; a number beyond the field's range as its end.
    const FieldRange range = FieldRangeOf(event.GetId());
    const double v = std::clamp(LeadingDecimal(text), range.low, range.high) + 0.0;
    const bool iconPage = m_currentTab == TAB_ICON;
    MapRecord* map = PageMap(*this);

    switch (event.GetId()) {
    case ID_TEXT_NAME:
        m_header.Name = text;
        FitNameField();
        break;
    case ID_TEXT_FILE:
        if (iconPage)
            m_header.ICOfile = text;
        else if (map)
            map->file = text;
        // A map without a file has nothing loaded that Save could name.
        if (m_header.ICOfile.empty()) m_header.iconLoaded = 0;
        for (MapRecord& m : m_maps)
            if (m.file.empty()) m.loaded = 0;
        break;
    case ID_TEXT_COMMENT:
        if (iconPage)
            m_header.Comment = text;
        else if (map)
            map->comment = text;
        break;
    case ID_TEXT_AUTHOR:
        if (iconPage) m_header.Author = text;
        break;
    case ID_TEXT_LOCATION:
        if (iconPage) m_header.Location = text;
        break;
    case ID_TEXT_SHIFT_U: EditShift(*this, true, v); break;
    case ID_TEXT_SHIFT_V: EditShift(*this, false, v); break;
    case ID_TEXT_MAP_HEIGHT:
        if (map) map->height = TruncateToInt(ToFloat(v));
        break;
    case ID_TEXT_MULTIPLY: EditLighting(*this, false, v); break;
    case ID_TEXT_GAMMA: EditLighting(*this, true, v); break;
    case ID_TEXT_SUN_COLOUR:
        ParseLightColourText(text, m_sunColour.red, m_sunColour.green, m_sunColour.blue);
        break;
    case ID_TEXT_PICK_V: m_pickV = ToFloat(v); break;
    case ID_TEXT_PICK_U: m_pickU = ToFloat(v); break;
    case ID_TEXT_SUN_MAX: m_sunMax = ToFloat(v); break;
    case ID_TEXT_LAT:
        if (!iconPage) break;
        m_header.GEOlat = v;
        SetSliderValue(m_latSlider, v);
        break;
    case ID_TEXT_LON:
        if (!iconPage) break;
        m_header.GEOlong = v;
        SetSliderValue(m_lonSlider, v);
        break;
    case ID_TEXT_NORTH:
        m_header.North = StoredNorth(v);
        SetSliderValue(m_northSlider, v);
        if (m_bigView) {
            m_bigView->uShift = v / 360.0;
            m_bigView->Refresh();
        }
        break;
    case ID_TEXT_HEIGHT:
        if (!iconPage) break;
        m_header.Height = ToFloat(v);
        SetSliderValue(m_heightSlider, v);
        break;
    case ID_TEXT_YEAR: EditCarried(m_yearText, m_monthText, text, 4, range, m_header.year); break;
    case ID_TEXT_MONTH: EditCarried(m_monthText, m_dayText, text, 2, range, m_header.month); break;
    case ID_TEXT_DAY: m_header.day = TruncateToInt(v); break;
    case ID_TEXT_HOUR: EditCarried(m_hourText, m_minuteText, text, 2, range, m_header.hour); break;
    case ID_TEXT_MINUTE: EditCarried(m_minuteText, m_secondText, text, 2, range, m_header.minute); break;
    case ID_TEXT_SECOND: m_header.second = TruncateToInt(v); break;
    case ID_TEXT_LINK: m_header.Link = text; break;
    case ID_TEXT_OBJECT:
        if (map) map->object = text;
        break;
    default: event.Skip(); break;
    }
}

void MyFrame::OnSlider(wxCommandEvent& event)
{
    // Each writes its field with SetValue, so the field's handler stores the
    // re-parsed text too; the slider's Alt flag is clear by now.
    MapRecord* map = PageMap(*this);
    MapRecord* lighting = m_currentTab == TAB_ENVIRONMENT   ? &m_maps[MAP_INDEX_ENVIRONMENT]
                          : m_currentTab == TAB_REFLECTION ? &m_maps[MAP_INDEX_REFLECTION]
                                                           : nullptr;
    switch (event.GetId()) {
    case ID_SLIDER_SHIFT_U: {
        const double value = m_shiftUSlider->value;
        if (map) map->u = ToFloat(value);
        m_shiftUText->SetValue(FloatDecimalText(value));
        break;
    }
    case ID_SLIDER_SHIFT_V: {
        const double value = m_shiftVSlider->value;
        m_shiftVText->SetValue(FloatDecimalText(value));
        if (!map) break;
        map->v = ToFloat(value);
        m_bigView->shiftV = ToFloat(value);
        if (value != 0.0 || map->u != 0.0f) m_bigView->Refresh();
        break;
    }
    case ID_SLIDER_MULTIPLY: {
        const double value = m_multiplySlider->value;
        m_multiplyText->SetValue(FloatDecimalText(value));
        if (lighting) lighting->multi = ToFloat(value);
        break;
    }
    case ID_SLIDER_GAMMA: {
        const double value = m_gammaSlider->value;
        m_gammaText->SetValue(FloatDecimalText(value));
        if (lighting) lighting->gamma = ToFloat(value);
        break;
    }
    case ID_SLIDER_LAT:
        m_latText->SetValue(FixedText(m_latSlider->value, 16));
        m_header.GEOlat = m_latSlider->value;
        break;
    case ID_SLIDER_LON:
        m_lonText->SetValue(FixedText(m_lonSlider->value, 16));
        m_header.GEOlong = m_lonSlider->value;
        break;
    case ID_SLIDER_NORTH: {
        const double value = m_northSlider->value;
        m_northText->SetValue(FloatDecimalText(value));
        m_bigView->uShift = value / 360.0;
        m_bigView->Refresh();
        m_header.North = ToFloat(value);
        break;
    }
    case ID_SLIDER_HEIGHT: {
        const double value = m_heightSlider->value;
        m_heightText->SetValue(FloatDecimalText(value));
        m_header.Height = ToFloat(value);
        break;
    }
    default: event.Skip(); break;
    }
}

void MyFrame::OnProjectionChosen(wxCommandEvent&)
{
    const int k = m_projectionPopup->selection;
    if (MapRecord* map = PageMap(*this)) map->map = k + 1;
    const bool object = k == 4;
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_objectText, m_loadObjectButton, m_objectLabel,
                                                        m_objectMapButton})
        w->Show(object);
}

void MyFrame::OnApplyToAllMaps(wxCommandEvent&)
{
    m_applyToAllMapsCheck->state = m_applyToAllMapsCheck->state == 0 ? 1 : 0;
    m_applyToAllMapsCheck->Refresh();
}

void MyFrame::OnDateTimeNow(wxCommandEvent&)
{
    const wxDateTime now = wxDateTime::Now();
    m_header.year = now.GetYear();
    m_header.day = now.GetDay();
    m_header.month = int(now.GetMonth()) + 1;  // wxDateTime counts months from 0
    m_header.hour = now.GetHour();
    m_header.minute = now.GetMinute();
    m_header.second = now.GetSecond();
    m_yearText->SetValue(wxString::Format("%.4i", m_header.year));
    m_monthText->SetValue(wxString::Format("%.2i", m_header.month));
    m_dayText->SetValue(wxString::Format("%.2i", m_header.day));
    m_hourText->SetValue(wxString::Format("%.2i", m_header.hour));
    m_minuteText->SetValue(wxString::Format("%.2i", m_header.minute));
    m_secondText->SetValue(wxString::Format("%.2i", m_header.second));
}
