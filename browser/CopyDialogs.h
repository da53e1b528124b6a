// The two questions of the browser's disk commands: which set folder a delete
// removes, and where a duplicate goes.
#pragma once
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class ApplyButton;

enum CopyDialogId
{
    ID_COPY_DESTINATION_FIELD = 601,
    ID_COPY_CHOOSE_DESTINATION = 602,
    ID_COPY_OK = 604,
    ID_COPY_CANCEL = 605,
};

class MyDelDiag : public wxDialog
{
public:
    MyDelDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style, const wxString& name);

    // The folder to remove, shown whole or shortened in the middle to the
    // client width (whole in its tooltip).
    void ShowFolder(const wxString& folder);

    int m_confirmed = 0;
    wxStaticText* m_folderText = nullptr;
    ApplyButton* okButton = nullptr;
    ApplyButton* cancelButton = nullptr;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};

class MyDupliDialog : public wxDialog
{
public:
    MyDupliDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                  long style, const wxString& name);

    // The set file to copy, shown as the delete question shows its folder.
    void ShowSource(const wxString& setFile);

    int m_confirmed = 0;
    // The folder that receives the copy: what the field holds when OK is pressed.
    wxString m_destination;
    wxStaticText* m_sourceText = nullptr;
    wxTextCtrl* m_destinationField = nullptr;
    ApplyButton* chooseButton = nullptr;
    ApplyButton* okButton = nullptr;
    ApplyButton* cancelButton = nullptr;

    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSelectDestination(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
