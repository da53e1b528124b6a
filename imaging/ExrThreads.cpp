// OpenEXR's thread pool, switched on through the library FreeImage loaded.
#include "imaging/ExrThreads.h"

#include "imaging/RowThreads.h"

#include <dlfcn.h>
#include <mutex>

void UseThreadsForOpenExr()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Imf::setGlobalThreadCount(int) of the OpenEXR versions FreeImage is
        // built against, by their versioned namespaces.
        static const char* const kNames[] = {
            "_ZN7Imf_3_120setGlobalThreadCountEi", "_ZN7Imf_3_220setGlobalThreadCountEi",
            "_ZN7Imf_3_320setGlobalThreadCountEi", "_ZN7Imf_3_420setGlobalThreadCountEi",
            "_ZN7Imf_3_020setGlobalThreadCountEi", "_ZN7Imf_2_520setGlobalThreadCountEi",
            "_ZN7Imf_2_420setGlobalThreadCountEi", "_ZN7Imf_2_320setGlobalThreadCountEi",
        };
        const int threads = WorkerThreadCount();
        if (threads <= 1) return;
        for (const char* name : kNames) {
            if (void* symbol = dlsym(RTLD_DEFAULT, name)) {
                reinterpret_cast<void (*)(int)>(symbol)(threads);
                return;
            }
        }
    });
}
