// How far a pass that runs on several threads has got, for a watcher on
// another thread.
#pragma once
#include <algorithm>
#include <atomic>
#include <functional>

// Units of work (rows, or samples read) expected and done. The pass sets the
// whole once, before any of it is done, then adds what each thread finishes
// (a range of rows at a time, from any thread).
class WorkProgress
{
public:
    void Begin(long long total) { m_total = std::max(0LL, total); }
    void Add(long long units)
    {
        m_done += units;
        if (added) added();
    }
    // Done over the whole, in [0, 1]: 0 until the pass begins.
    double Fraction() const
    {
        const long long total = m_total.load();
        if (total <= 0) return 0.0;
        return std::min(1.0, static_cast<double>(m_done.load()) / static_cast<double>(total));
    }

    // Called on the adding thread after each Add, when set before the pass
    // begins: a watcher's record of every step (a test's, of a watch made of
    // several passes).
    std::function<void()> added;

private:
    std::atomic<long long> m_total{0};
    std::atomic<long long> m_done{0};
};
