// FIFOs where a reader expects a file, and the check that the reader does not
// wait on one for good. Window-free: any test binary may use it.
#pragma once
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A FIFO at `path`; false when none could be made.
inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

// Runs `work` on a thread and waits up to `seconds` for it to end. A reader
// still waiting then is let go (each FIFO of `fifos` opened for writing and
// closed, which ends its open and gives it an empty read) so that the test
// goes on; false is returned in that case.
inline bool EndsWithoutWaitingOnFifos(const std::function<void()>& work, const std::vector<std::string>& fifos,
                                      int seconds = 5)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool prompt = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        for (const std::string& fifo : fifos) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    thread.join();
    done.get();
    return prompt;
}

} // namespace testsupport
