// The child side: this binary started with LANTERRA_CHILD_LOAD set loads
// that file before any test runs (once every static object is made) and
// exits with its outcome.
#include "tests/imaging/ChildLoad.h"

#include "imaging/ImageFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kVariable = "LANTERRA_CHILD_LOAD";
constexpr int kLoaded = 100;  // exit status of a load that gave an image; else the problem

class ChildLoadRun : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* path = std::getenv(kVariable);
        if (!path) return;
        ImageProblem problem = ImageProblem::kNone;
        const ImagePtr image = LoadImageFile(path, nullptr, &problem);
        std::_Exit(image ? kLoaded : static_cast<int>(problem));
    }
};

::testing::Environment* const g_childLoad = ::testing::AddGlobalTestEnvironment(new ChildLoadRun);

} // namespace

namespace testfiles {

ChildLoad LoadInChild(const std::string& path, double limit)
{
    ChildLoad result;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return result;
    self[n] = '\0';
    const std::string variable = std::string(kVariable) + "=" + path;
    std::vector<char*> env;
    // The child is no run of the suite: the runner's premature-exit file is the parent's.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TEST_PREMATURE_EXIT_FILE=", 25) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self, nullptr, nullptr, argv, env.data()) != 0) return result;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    struct rusage usage = {};
    for (;;) {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (::wait4(pid, &status, WNOHANG, &usage) == pid) break;
        if (result.seconds > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status)) return result;
    result.ended = true;
    result.peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
    result.loaded = WEXITSTATUS(status) == kLoaded;
    if (!result.loaded) result.problem = static_cast<ImageProblem>(WEXITSTATUS(status));
    return result;
}

} // namespace testfiles
