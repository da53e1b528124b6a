// Progress reporting of the long image routines, kept free of any window code:
// the import dialog implements it with its progress bar.
#pragma once

// A routine that reports progress calls Begin once, Step before each row or
// column it works on, and End once when it is done. Routines take a nullable
// pointer: without a sink they compute the same result and report nothing.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;

    // The bar is shown empty (0 x 0 at its position).
    virtual void Begin() = 0;
    // percent in [0, 100): the bar becomes trunc(2 * percent) x 8 pixels.
    virtual void Step(double percent) = 0;
    // The bar is emptied, hidden and left at progress 0.
    virtual void End() = 0;
};

// Begin on construction and End when the scope ends, so that every return
// path of a routine hides the bar again.
class ProgressScope
{
public:
    explicit ProgressScope(ProgressSink* sink) : m_sink(sink)
    {
        if (m_sink) m_sink->Begin();
    }
    ~ProgressScope()
    {
        if (m_sink) m_sink->End();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void Step(double percent)
    {
        if (m_sink) m_sink->Step(percent);
    }

private:
    ProgressSink* m_sink;
};
