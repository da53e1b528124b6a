// Splits independent rows (or columns) of an image loop over a few threads;
// every index is computed exactly as in a single-threaded loop.
#pragma once
#include <algorithm>
#include <atomic>
#include <functional>

// Loops written for the vectoriser get a second, wider build for processors
// with AVX2 (chosen when the program starts); both builds give the same bits
// as long as the loops use no fused multiply-add (AVX2 alone does not enable
// it).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define LANTERRA_WIDE_LOOPS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define LANTERRA_WIDE_LOOPS
#endif

// Threads an image loop may use: LANTERRA_THREADS when it is set to a
// positive number (1 forces every loop onto the calling thread, as the tests
// do to compare), otherwise the machine's cores, at most 16.
int WorkerThreadCount();

// Tests turn this on to cut every loop into single indices, so that small
// images run on several threads too and any dependence of a result on the
// split shows. Off by default.
void SetFinestSplits(bool on);
bool FinestSplits();

// Runs work on `threads` threads at once, the caller being one of them, and
// returns when all have finished. The helper threads are kept between calls.
// A call made from inside such work, or while another thread's call runs,
// runs work once on the calling thread only.
void RunOnWorkerThreads(int threads, const std::function<void()>& work);

// Calls body(lo, hi) on disjoint ranges of at most `grain` indices covering
// [begin, end). Threads take ranges from a shared counter, so rows of very
// different cost (the poles of a blur) still spread evenly.
template <typename Body>
void ParallelRanges(int begin, int end, int grain, Body body)
{
    const int count = end - begin;
    if (count <= 0) return;
    grain = FinestSplits() ? 1 : std::max(1, grain);
    const int threads = std::min(WorkerThreadCount(), (count + grain - 1) / grain);
    if (threads <= 1) {
        body(begin, end);
        return;
    }
    // One reference captured: the work fits the std::function's own storage,
    // so that a call allocates nothing.
    struct Shared
    {
        std::atomic<int> next;
        int end, grain;
        Body& body;
    } shared{{begin}, end, grain, body};
    RunOnWorkerThreads(threads, [&shared]() {
        for (;;) {
            const int lo = shared.next.fetch_add(shared.grain);
            if (lo >= shared.end) break;
            shared.body(lo, std::min(shared.end, lo + shared.grain));
        }
    });
}
