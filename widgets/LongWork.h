// Work that keeps the GUI thread busy (a set read, an import's generation, a
// save or an export): windows repaint meanwhile, input made meanwhile is
// dropped, and a close asked meanwhile waits until the work and every modal
// dialog of the program have ended.
#pragma once

class wxWindow;

// Marks long work for its lifetime; nested ones count as one. When the
// outermost ends, the input made during it is dropped (it would otherwise run
// afterwards on whatever lies under the pointer by then) and a held close is
// let through (HoldClose).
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
