// Splits independent rows (or columns) of an image loop over a few threads;
// every index is computed exactly as in a single-threaded loop.
#pragma once
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Calls body(lo, hi) on disjoint ranges of at most `grain` indices covering
// [begin, end). Threads take ranges from a shared counter, so rows of very
// different cost (the poles of a blur) still spread evenly.
template <typename Body>
void ParallelRanges(int begin, int end, int grain, Body body)
{
    const int count = end - begin;
    if (count <= 0) return;
    grain = std::max(1, grain);
    const unsigned hw = std::thread::hardware_concurrency();
    int threads = static_cast<int>(std::min(hw == 0 ? 1u : hw, 16u));
    threads = std::min(threads, (count + grain - 1) / grain);
    if (threads <= 1) {
        body(begin, end);
        return;
    }
    std::atomic<int> next{begin};
    auto worker = [&]() {
        for (;;) {
            const int lo = next.fetch_add(grain);
            if (lo >= end) break;
            body(lo, std::min(end, lo + grain));
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}
