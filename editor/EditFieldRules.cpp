// Number-field filters and the date and time carry.
#include "editor/EditFieldRules.h"

#include "sets/ValueParsers.h"
#include "editor/FrameIds.h"

#include <wx/clipbrd.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Filters what is typed or pasted into number fields and splits date or time text that has grown
// too long. The validator notes the field's text and selection on key down; on a character or
// paste it works out the text that would result and lets the event through only if
// IsNumberFieldText accepts it. Refusals are kept until TakeRefused fetches them. CarryDateText is
// separate and works on text it is given.
bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }
bool IsSign(wxUniChar c) { return c == '+' || c == '-'; }

} // namespace

// One pass from left to right in which each part may be absent; the text passes only if the pass
// reaches its end. Digits on both sides of the point count together, so ".5e-" passes while "e5"
// stops at the "e".
bool IsNumberFieldText(const wxString& text, NumberText kind)
{
    const size_t n = text.length();
    size_t i = 0;
    if (i < n && IsSign(text[i])) ++i;
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (kind == NumberText::Whole) return i == n;

    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    // An exponent counts only after a digit; the reader would stop before it.
    if (i < n && (text[i] == 'e' || text[i] == 'E') && digits > 0) {
        ++i;
        if (i < n && IsSign(text[i])) ++i;
        while (i < n && IsDigit(text[i])) ++i;
    }
    return i == n;
}

// With chars 2, "123" keeps "12" and carries "3", and "-123" keeps "-12". Only the last character
// is carried: "12345" gives "12" and "5". Needs low <= limit, as std::clamp does.
DateCarry CarryDateText(const wxString& text, size_t chars, double low, double limit)
{
    DateCarry carry;
    // The sign is no digit: "-05", as a negative month is written back,
    // stays in its field.
    const size_t keep = chars + ((!text.empty() && IsSign(text[0])) ? 1 : 0);
    wxString counted = text;
    if (text.length() > keep) {
        carry.carried = true;
        carry.keptText = text.substr(0, keep);
        carry.carriedText = text.substr(text.length() - 1);
        counted = carry.keptText;
    }
    carry.value = TruncateToInt(std::clamp(LeadingDecimal(counted), low, limit));
    return carry;
}

// ---------------------------------------------------------------- the filter

wxBEGIN_EVENT_TABLE(NumberFieldValidator, wxValidator)
    EVT_KEY_DOWN(NumberFieldValidator::OnKeyDown)
    EVT_CHAR(NumberFieldValidator::OnChar)
    EVT_TEXT_PASTE(wxID_ANY, NumberFieldValidator::OnPaste)
wxEND_EVENT_TABLE()

NumberFieldValidator::NumberFieldValidator(NumberText kind) : m_kind(kind) {}

// The base is built by default, so Copy has to bring its state over. Refused text and the key
// snapshot start empty in the copy.
NumberFieldValidator::NumberFieldValidator(const NumberFieldValidator& other) : wxValidator(), m_kind(other.m_kind)
{
    Copy(other);
}

wxString NumberFieldValidator::TextAfterInsert(const wxString& value, long from, long to, const wxString& inserted)
{
    const long length = long(value.length());
    from = std::clamp(from, 0L, length);
    // Clamped against the corrected start, so the range cannot run backwards. Replacing 1 to 3 of
    // "12.5" with "7" gives "175".
    to = std::clamp(to, from, length);
    return value.substr(0, size_t(from)) + inserted + value.substr(size_t(to));
}

bool NumberFieldValidator::Accepts(const wxString& inserted) const
{
    auto* entry = dynamic_cast<wxTextEntry*>(GetWindow());
    if (!entry) return true;
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    if (from == to) from = to = entry->GetInsertionPoint();
    return IsNumberFieldText(TextAfterInsert(entry->GetValue(), from, to, inserted), m_kind);
}

void NumberFieldValidator::OnKeyDown(wxKeyEvent& event)
{
    // Without Skip the toolkit would not go on to produce the character event that OnChar filters.
    event.Skip();
    auto* entry = dynamic_cast<wxTextEntry*>(GetWindow());
    if (!entry) return;
    m_keyText = entry->GetValue();
    entry->GetSelection(&m_keyFrom, &m_keyTo);
}

void NumberFieldValidator::OnChar(wxKeyEvent& event)
{
    const wxChar key = event.GetUnicodeKey();
    // Editing and navigation keys, and shortcuts, are not text.
    if (key == WXK_NONE || key < WXK_SPACE || key == WXK_DELETE ||
        (event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_META))) {
        event.Skip();
        return;
    }
    if (Accepts(wxString(key))) {
        event.Skip();
        return;
    }
    // Each refused character is noted once, however often it is typed.
    if (m_refused.Find(key) == wxNOT_FOUND) m_refused += key;
    if (!wxValidator::IsSilent()) wxBell();
    // A refused character typed over a selection leaves the text whole; its
    // handler stores it again. After the event: GTK is still inserting.
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (!field || m_keyFrom == m_keyTo) return;
    const wxString deleted = TextAfterInsert(m_keyText, m_keyFrom, m_keyTo, wxString());
    field->CallAfter([field, before = m_keyText, deleted, from = m_keyFrom, to = m_keyTo] {
        // Restores only if the field still shows exactly the text left by the deletion; a later
        // change wins. The values are captured as copies because the next key down overwrites the
        // members.
        if (field->GetValue() != deleted || deleted == before) return;
        field->SetValue(before);
        field->SetSelection(from, to);
    });
}

wxString NumberFieldValidator::TakeRefused()
{
    wxString refused;
    refused.swap(m_refused);
    return refused;
}

void NumberFieldValidator::OnPaste(wxClipboardTextEvent& event)
{
    wxString pasted;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) pasted = data.GetText();
        wxTheClipboard->Close();
    }
    if (!pasted.empty() && Accepts(pasted)) {
        event.Skip();
        return;
    }
    // Pasted text is noted only if no refusal is waiting, while typed characters add up.
    if (m_refused.empty()) m_refused = pasted;
    if (!wxValidator::IsSilent()) wxBell();
}

NumberFieldValidator NumberFieldValidatorFor(int fieldId)
{
    switch (fieldId) {
    case ID_TEXT_YEAR:
    case ID_TEXT_MONTH:
    case ID_TEXT_DAY:
    case ID_TEXT_HOUR:
    case ID_TEXT_MINUTE:
    case ID_TEXT_SECOND: return NumberFieldValidator(NumberText::Whole);
    default: return NumberFieldValidator(NumberText::Decimal);
    }
}
