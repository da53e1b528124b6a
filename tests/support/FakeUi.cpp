// The interface services answered by the test.
#include "tests/support/FakeUi.h"

namespace testsupport {

namespace {
FakeUi::Call NewCall(FakeUi::Service service, wxWindow* parent, const wxString& text)
{
    FakeUi::Call call;
    call.service = service;
    call.parent = parent;
    call.text = text;
    return call;
}
} // namespace

FakeUi::FakeUi()
{
    services.chooseFile = [this](wxWindow* parent, const FileRequest& request) {
        Call call = NewCall(ChooseFile, parent, request.title);
        call.request = request;
        Keep(call);
        return file;
    };
    services.chooseFolder = [this](wxWindow* parent, const wxString& message, wxString& chosen) {
        Call call = NewCall(ChooseFolder, parent, message);
        call.startFolder = chosen;
        Keep(call);
        if (folder.empty()) return false;
        chosen = folder;
        return true;
    };
    services.chooseColour = [this](wxWindow* parent, const wxString& title, wxColour& chosen) {
        Call call = NewCall(ChooseColour, parent, title);
        call.startColour = chosen;
        Keep(call);
        if (!colour.IsOk()) return false;
        chosen = colour;
        return true;
    };
    services.askYesNo = [this](wxWindow* parent, const wxString& question) {
        Keep(NewCall(AskYesNo, parent, question));
        return yes;
    };
    services.askAreYouSure = [this](wxWindow* parent, const wxString& statement) {
        Keep(NewCall(AskAreYouSure, parent, statement));
        return yes;
    };
    services.showMessage = [this](wxWindow* parent, MessageKind kind, const wxString& text, const wxString&) {
        Keep(NewCall(kind == MessageKind::Error ? ShowError : ShowInformation, parent, text));
    };
    services.launch = [this](const DesktopLaunch& launch) {
        Call call = NewCall(Launch, nullptr, launch.target);
        call.launch = launch;
        Keep(call);
        return launched;
    };
    services.runSetBrowser = [this](wxWindow* parent) {
        Keep(NewCall(RunSetBrowser, parent, wxString()));
        return browse;
    };
    services.runHdrImport = [this](wxWindow* parent, const wxString& panoramaPath) {
        Keep(NewCall(RunHdrImport, parent, panoramaPath));
        return import;
    };
    Install();
}

FakeUi::~FakeUi() { InstallUiServices(UiServices()); }

void FakeUi::Install() { InstallUiServices(services); }

std::vector<FakeUi::Call> FakeUi::Calls(Service service) const
{
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.service == service) found.push_back(call);
    return found;
}

int FakeUi::Count(Service service) const { return int(Calls(service).size()); }

} // namespace testsupport
