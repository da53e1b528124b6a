// Rules of the main window's edit fields that need no window: what a number
// field lets the user type, and the date and time carry from one field into
// the next.
#pragma once
#include <wx/string.h>
#include <wx/validate.h>

class wxClipboardTextEvent;
class wxKeyEvent;

// What a filtered field holds: a decimal number (North, height) or a whole
// number (date and time parts).
enum class NumberText { Decimal, Whole };

// True when `text` is a number of that kind or the start of one, so that the
// number reader reads all of it: "-", "1.", "1e" and "" are starts; "1,5",
// "1 5" and "--" are not. Whole numbers take an optional sign and digits.
bool IsNumberFieldText(const wxString& text, NumberText kind);

// The date and time carry. A field of at most `chars` digits (after an
// optional sign) that receives more keeps its first ones and hands the last
// character typed on to the next field.
struct DateCarry
{
    int value = 0;         // to store: trunc(number brought into low .. limit)
    bool carried = false;  // the text was too long
    wxString keptText;     // the field's text once carried
    wxString carriedText;  // the next field's new text
};
// `low` and `limit` are the smallest and largest values stored.
DateCarry CarryDateText(const wxString& text, size_t chars, double low, double limit);

// Refuses typed or pasted text after which the field would no longer hold a
// number of its kind (IsNumberFieldText). Deleting is always allowed.
class NumberFieldValidator : public wxValidator
{
public:
    explicit NumberFieldValidator(NumberText kind);
    NumberFieldValidator(const NumberFieldValidator& other);

    wxObject* Clone() const override { return new NumberFieldValidator(*this); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }

    NumberText Kind() const { return m_kind; }
    // What was refused since the last call, and forgets it: the end of an
    // edit tells the user once.
    wxString TakeRefused();
    // The field's text with `inserted` typed over its selection (or at the
    // insertion point).
    static wxString TextAfterInsert(const wxString& value, long from, long to, const wxString& inserted);

private:
    bool Accepts(const wxString& inserted) const;
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnPaste(wxClipboardTextEvent& event);

    NumberText m_kind;
    wxString m_refused;
    // The text and selection when the last key went down: GTK deletes the
    // selection before a typed character reaches the filter.
    wxString m_keyText;
    long m_keyFrom = 0, m_keyTo = 0;

    wxDECLARE_EVENT_TABLE();
};

// The filter of the main window's number field `fieldId`: whole numbers for
// the date and time parts, decimals for the others.
NumberFieldValidator NumberFieldValidatorFor(int fieldId);
