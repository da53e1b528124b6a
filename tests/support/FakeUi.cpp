// The interface services answered by the test.
#include "tests/support/FakeUi.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>

// The toolkit's calls for a window's X window, as its C libraries export them.
extern "C" {
// Fills a table of interface services with functions that record each call and answer from the
// FakeUi's members. When answerBy is set, a question goes from its service to Answer, which lets
// the program's real box open, and on to AnswerQuestionByKey. That arms PressInQuestion to run
// inside the box's modal loop, where it sends the key; the box closes and its result travels back
// the same way. The installed table is shared by the whole program, so it is swapped only while a
// question is open and replaced when the object goes.
struct _GdkWindow;
_GdkWindow* gtk_widget_get_window(GtkWidget* widget);
// C linkage carries no parameter or return types, so the linker will not notice if this
// declaration differs from the library's function.
unsigned long gdk_x11_window_get_xid(_GdkWindow* window);
}

namespace testsupport {

namespace {
// Fills in what all services have in common; the service adds its own fields before the call is
// kept.
FakeUi::Call NewCall(FakeUi::Service service, wxWindow* parent, const wxString& text)
{
    FakeUi::Call call;
    call.service = service;
    call.parent = parent;
    call.text = text;
    return call;
}
// The X window of a shown top-level window; 0 before it has one.
Window XWindowOf(wxWindow* window)
{
    // The toolkit window does not exist until the widget is realized, so both the handle and the
    // result can be null.
    _GdkWindow* shown = window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
    return shown ? gdk_x11_window_get_xid(shown) : 0;
}

// Climbs from the focused window through its parents, so a focused button counts as well as the
// box itself. With no focus at all the result is false.
bool HasFocusInside(wxWindow* top)
{
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == top) return true;
    return false;
}

// From inside the question's modal loop: the keyboard to the box as a user
// has it, then the key; a failure when the key leaves the box open.
void PressInQuestion(QuestionKey key, int focus)
{
    wxDialog* box = RunningModalDialog();
    ASSERT_NE(box, nullptr) << "no question box opened";
    ASSERT_TRUE(box->FindWindow(wxID_YES) && box->FindWindow(wxID_NO)) << "not a Yes / No question";
    Display* display = static_cast<Display*>(wxGetX11Display());
    // The box has just been created and needs events to be processed before it is on screen.
    // Giving the keyboard to a window that is not yet viewable is an X error.
    for (int wait = 0; wait < 60 && !(box->IsShownOnScreen() && XWindowOf(box)); ++wait) Pump(50);
    const Window window = XWindowOf(box);
    ASSERT_TRUE(display && window);
    // A window manager gives a new box the keyboard; without one the test does.
    if (!UnderWindowManager()) {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        // Xlib buffers requests; this sends the focus change and waits until the server has
        // handled it.
        XSync(display, False);
    }
    // The toolkit learns of its focus through an event, so it lags behind the X server. Keys sent
    // earlier could miss the box.
    for (int wait = 0; wait < 60 && !HasFocusInside(box); ++wait) Pump(50);
    ASSERT_TRUE(HasFocusInside(box)) << "the box never had the keyboard";
    if (focus) {
        // Only wxID_YES and wxID_NO are known to exist in the box at this point; another id could
        // give a null window here.
        box->FindWindow(focus)->SetFocus();
        Pump(60);
        ASSERT_EQ(wxWindow::FindFocus(), box->FindWindow(focus));
    }
    Input keys;
    switch (key) {
    case QuestionKey::Escape: keys.Char(WXK_ESCAPE); break;
    case QuestionKey::Return: keys.Char(WXK_RETURN); break;
    case QuestionKey::TabThenReturn:
        keys.Char(WXK_TAB);
        keys.Char(WXK_RETURN);
        break;
    case QuestionKey::AltF4:
        if (UnderWindowManager()) {
            keys.Char(WXK_F4, wxMOD_ALT);
            break;
        }
        SendCloseRequest(display, window);
        break;
    case QuestionKey::CloseBox: SendCloseRequest(display, window); break;
    }
    for (int wait = 0; wait < 60 && box->IsModal(); ++wait) Pump(50);
    EXPECT_FALSE(box->IsModal()) << "the key left the question open";
}

} // namespace

bool AnswerQuestionByKey(const std::function<bool()>& ask, QuestionKey key, int focus)
{
    // Has to be set up before ask() is called, because ask() does not return until the box is
    // closed.
    DuringModal answer([&] { PressInQuestion(key, focus); });
    const bool yes = ask();
    // Catches an ask() that returned without opening a box, in which case PressInQuestion and its
    // checks did not run.
    EXPECT_TRUE(answer.Ran()) << "no question box opened";
    return yes;
}

// The functions capture this and read the answers when called, so a member set after construction
// still counts.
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
        // Kept before the answer is written, because chosen carries the starting folder in and the
        // choice out. On Cancel it is left as it was.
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
        Call call = NewCall(AskYesNo, parent, question);
        // The leading :: reaches the program's function; inside the class the plain name is the
        // Service value. The call is kept after the answer so that it can record it.
        call.yes = Answer([&] { return ::AskYesNo(parent, question); });
        Keep(call);
        return call.yes;
    };
    services.askAreYouSure = [this](wxWindow* parent, const wxString& statement) {
        Call call = NewCall(AskAreYouSure, parent, statement);
        call.yes = Answer([&] { return ::AskAreYouSure(parent, statement); });
        Keep(call);
        return call.yes;
    };
    services.showMessage = [this](wxWindow* parent, MessageKind kind, const wxString& text, const wxString&) {
        // Any kind other than Error is counted as information, and the last argument is not
        // recorded.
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

// The installed functions point to this object, so they must be replaced before it is gone.
FakeUi::~FakeUi() { InstallUiServices(UiServices()); }

void FakeUi::Install() { InstallUiServices(services); }

bool FakeUi::Answer(const std::function<bool()>& realQuestion)
{
    if (!answerBy) return yes;
    // The real boxes for the questions alone, while this one is asked.
    UiServices real = services;
    // With these two empty, the question functions show their own boxes. Left in place, they would
    // lead back into Answer without end. The other services stay faked while the box is open.
    real.askYesNo = nullptr;
    real.askAreYouSure = nullptr;
    InstallUiServices(real);
    const bool answer = AnswerQuestionByKey(realQuestion, *answerBy);
    // Puts the recording functions back, so that the next question is kept and answered here
    // again.
    Install();
    return answer;
}

// Returns copies in the order the calls were made; changing them does not alter the record.
std::vector<FakeUi::Call> FakeUi::Calls(Service service) const
{
    std::vector<Call> found;
    for (const Call& call : calls)
        if (call.service == service) found.push_back(call);
    return found;
}

int FakeUi::Count(Service service) const { return int(Calls(service).size()); }

} // namespace testsupport
