// OpenEXR's thread pool, shared by our reader and FreeImage's (one library).
#include "imaging/ExrThreads.h"

#include "imaging/RowThreads.h"

#include <OpenEXR/ImfThreading.h>

#include <mutex>

void UseThreadsForOpenExr()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int threads = WorkerThreadCount();
        if (threads > 1) Imf::setGlobalThreadCount(threads);
    });
}
