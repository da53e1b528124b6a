// The helper threads behind ParallelRanges: started once, woken per loop, so
// that a routine made of many short loops does not pay a thread start each.
#include "imaging/RowThreads.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Set for a pool thread's whole life and for a caller while it runs work. RunOnWorkerThreads reads
// it, so a loop nested in work runs inline and never tries g_poolInUse, which its own thread may
// already hold.
thread_local bool t_insideWork = false;

// Runs one piece of work at a time: callers must hold g_poolInUse across Run. The job fields, from
// m_work to m_quit, are guarded by m_mutex, and a raised m_generation is what tells sleeping
// threads of new work.
class WorkerPool
{
public:
    ~WorkerPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
    }

    // Runs work on the caller and helpers - 1 pool threads.
    void Run(int helpers, const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The pool grows to the largest number asked for and never shrinks. A new thread blocks on
        // m_mutex until the generation below has been raised, so it joins this very run.
        while (static_cast<int>(m_threads.size()) < helpers)
            m_threads.emplace_back([this, id = static_cast<int>(m_threads.size())] { Loop(id); });
        m_work = &work;
        m_wanted = helpers;
        m_running = helpers;
        ++m_generation;
        lock.unlock();
        m_wake.notify_all();

        std::exception_ptr failure;
        t_insideWork = true;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        t_insideWork = false;

        lock.lock();
        // Waits even when the caller's own work threw, because the helpers still use `work` and
        // whatever it refers to in the caller's frame. The caller's exception takes precedence
        // over a helper's.
        m_done.wait(lock, [this] { return m_running == 0; });
        m_work = nullptr;
        if (!failure) failure = m_failure;
        m_failure = nullptr;
        lock.unlock();
        if (failure) std::rethrow_exception(failure);
    }

private:
    void Loop(int id)
    {
        t_insideWork = true;
        unsigned long seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit) return;
            seen = m_generation;
            // Every thread wakes, but only ids below m_wanted take part. With 7 threads and 2
            // helpers wanted, ids 0 and 1 work and the rest sleep again, having already noted this
            // generation. They must not touch m_running, which counts only the helpers.
            if (id >= m_wanted) continue;
            const std::function<void()>* work = m_work;
            lock.unlock();
            std::exception_ptr failure;
            try {
                (*work)();
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            // Only the first helper's exception is kept. It has to be stored before the count
            // drops, since Run collects it once m_running is 0.
            if (failure && !m_failure) m_failure = failure;
            if (--m_running == 0) m_done.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void()>* m_work = nullptr;
    std::exception_ptr m_failure;
    unsigned long m_generation = 0;
    int m_wanted = 0;
    int m_running = 0;
    bool m_quit = false;
};

std::mutex g_poolInUse;
std::atomic<bool> g_finestSplits{false};

} // namespace

void SetFinestSplits(bool on) { g_finestSplits = on; }
bool FinestSplits() { return g_finestSplits.load(std::memory_order_relaxed); }

int WorkerThreadCount()
{
    // Read again on each call. Leading digits are enough ("8x" gives 8), 100 is cut to 64, and
    // "0", "-2" or "abc" fall through to the machine's own count.
    if (const char* forced = std::getenv("LANTERRA_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(forced, &end, 10);
        if (end != forced && n > 0) return static_cast<int>(std::min(n, 64L));
    }
    // hardware_concurrency may return 0 when the count is unknown, which is taken as one thread.
    const unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int>(std::min(hw == 0 ? 1u : hw, 16u));
}

void RunOnWorkerThreads(int threads, const std::function<void()>& work)
{
    if (threads <= 1 || t_insideWork) {
        work();
        return;
    }
    // A second thread does not queue for the pool but does its work alone. For ParallelRanges that
    // one call is enough, as it draws ranges until the shared counter runs out.
    std::unique_lock<std::mutex> inUse(g_poolInUse, std::try_to_lock);
    if (!inUse.owns_lock()) {
        work();
        return;
    }
    // Made on the first call that really needs helpers, then kept until the program exits, when
    // its destructor joins the threads.
    static WorkerPool pool;
    pool.Run(threads - 1, work);
}
