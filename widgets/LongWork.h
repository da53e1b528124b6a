// Work that keeps the GUI thread busy (a set read, an import's generation, a
// save or an export): windows repaint meanwhile, input made meanwhile is
// dropped, and a close asked meanwhile waits until the work and every modal
// dialog of the program have ended.
#pragma once

class wxWindow;

// Marks long work for its lifetime; nested ones count as one. When the
// outermost ends, the input made until then is dropped (it would otherwise
// run afterwards on whatever lies under the pointer by then), input made
// after its end (by the X server's clock) arrives as usual, and a held close
// is let through (HoldClose).
class LongWork
{
public:
    LongWork();
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    static bool Runs();
};

// Lets the toolkit paint, size and show windows and deliver the window
// system's closes while long work holds the GUI thread; input waits, and the
// end of the work drops it. Before the event loop runs (a file on the command
// line) a loop of its own does the same.
void LetWindowsDraw();

// The modal dialogs running now: every modal run of a toolkit dialog counts,
// the message boxes and file choosers too.
int RunningModalDialogs();

// True while a close could not be asked safely: long work or a modal dialog
// runs, so a question would stand inside it and the window could be destroyed
// under a loop that still uses it.
bool CloseMustWait();

// Holds a close of `window` asked while CloseMustWait(): once neither runs,
// at the next idle time of the main event loop, window->Close() is called
// once. Several holds before then are one.
void HoldClose(wxWindow* window);

// From now on the window manager's close of the top-level `window` (its close
// box) reaches the window's close handler also while a modal dialog runs,
// where the toolkit would drop it like all input outside the dialog: the
// handler gets it at the next idle time of the dialog's loop, where
// CloseMustWait() holds, and holds it (HoldClose). On a display other than
// X11 such a close stays ignored.
void CatchClosesDuringModalDialogs(wxWindow* window);
