// Plug-in folder listing, the run of a program that owns all it starts, and
// the PFM hand-over.
#include "imaging/Plugins.h"

#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

std::vector<std::string> ListPlugins(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // stat follows links: a link to a program counts as the program.
        struct stat st;
        if (stat(PluginFolderPath(folder, name).c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int CountPlugins(const std::string& folder) { return static_cast<int>(ListPlugins(folder).size()); }

std::string GetPluginName(const std::string& folder, int n)
{
    const std::vector<std::string> names = ListPlugins(folder);
    if (n < 0 || n >= static_cast<int>(names.size())) return std::string();
    return names[n];
}

std::string PluginFolderPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::vector<std::string> PluginArguments(const std::string& pluginFolder, const std::string& pluginName)
{
    return {PluginFolderPath(pluginFolder, pluginName), PluginFolderPath(pluginFolder, "test.pfm"),
            PluginFolderPath(pluginFolder, "out.pfm")};
}

namespace {

// The parent's pid in a /proc/<pid>/stat text, the field after the state
// that follows the command; 0 when the text holds none.
pid_t ParentInStat(const char* text, size_t length)
{
    size_t close = length;
    while (close > 0 && text[close - 1] != ')') --close;
    if (close == 0) return 0;
    size_t i = close + 2; // past ") " and the state letter
    while (i < length && text[i] != ' ') ++i;
    pid_t parent = 0;
    for (++i; i < length && text[i] >= '0' && text[i] <= '9'; ++i) parent = parent * 10 + (text[i] - '0');
    return parent;
}

// Kills every child of this process, by a scan of /proc. Runs in the forked
// keeper of a run, so only system calls: no allocation, no lock.
void KillChildrenOf(pid_t self)
{
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) return;
    alignas(8) char entries[8192];
    for (;;) {
        const ssize_t n = getdents64(proc, entries, sizeof entries);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            pid_t pid = 0;
            const char* name = entry->d_name;
            for (; *name >= '0' && *name <= '9'; ++name) pid = pid * 10 + (*name - '0');
            if (*name != '\0' || pid <= 0) continue;
            char path[32] = "/proc/";
            size_t end = 6;
            for (const char* c = entry->d_name; *c && end < 20; ++c) path[end++] = *c;
            for (const char* c = "/stat"; *c; ++c) path[end++] = *c;
            path[end] = '\0';
            const int file = open(path, O_RDONLY | O_CLOEXEC);
            if (file < 0) continue;
            char stat[512];
            const ssize_t length = read(file, stat, sizeof stat);
            close(file);
            if (length > 0 && ParentInStat(stat, static_cast<size_t>(length)) == self) kill(pid, SIGKILL);
        }
    }
    close(proc);
}

// The keeper's end for a program that did not exit normally: killed itself.
[[noreturn]] void EndKilled()
{
    kill(getpid(), SIGKILL);
    _exit(127);
}

// The keeper of a run: a fork of the program that adopts every orphan of the
// plug-in (a child subreaper), starts the program in a process group of its
// own and, once the program has ended or SIGTERM asks for a stop, kills its
// group and whatever left it, reaps them all and ends with the program's exit
// status (killed by SIGKILL when the program did not exit normally, could not
// start or was stopped). The program's own other children never meet it.
[[noreturn]] void KeepRun(char* const* args, const posix_spawnattr_t* attributes, const sigset_t& wake)
{
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &standard, nullptr);
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    pid_t program = 0;
    if (posix_spawn(&program, args[0], nullptr, attributes, args, environ) != 0) EndKilled();
    bool stopped = false;
    for (;;) {
        const timespec pause{0, 100 * 1000 * 1000};
        if (sigtimedwait(&wake, nullptr, &pause) == SIGTERM) {
            stopped = true;
            break;
        }
        // Ended, not yet reaped: its process group cannot pass to another.
        siginfo_t ended{};
        if (waitid(P_PID, program, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == program) break;
    }
    kill(-program, SIGKILL);
    int status = 0;
    for (;;) {
        // Each reap may bring the children of the reaped one here.
        KillChildrenOf(getpid());
        int reaped = 0;
        const pid_t pid = waitpid(-1, &reaped, 0);
        if (pid == program) status = reaped;
        if (pid < 0 && errno != EINTR) break;
    }
    if (stopped || !WIFEXITED(status)) EndKilled();
    _exit(WEXITSTATUS(status));
}

} // namespace

int RunProgramAndWait(const std::vector<std::string>& argv, const std::function<void()>& whileWaiting,
                      const std::function<bool()>& stop)
{
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The keeper waits for these signals; they stay blocked from its start.
    sigset_t wake, callers;
    sigemptyset(&wake);
    sigaddset(&wake, SIGCHLD);
    sigaddset(&wake, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &wake, &callers);
    // Everything the keeper needs is made before the fork. The program gets
    // a group of its own and the caller's signal mask.
    posix_spawnattr_t attributes;
    pid_t keeper = -1;
    if (posix_spawnattr_init(&attributes) == 0) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigmask(&attributes, &callers);
        // posix_spawn, not posix_spawnp: the program is the path given, never
        // one found on the search path.
        keeper = fork();
        if (keeper == 0) KeepRun(args.data(), &attributes, wake);
        posix_spawnattr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &callers, nullptr);
    if (keeper < 0) return -1;

    const bool polling = whileWaiting || stop;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(keeper, &status, polling ? WNOHANG : 0);
        if (done == keeper) break;
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (whileWaiting) whileWaiting();
        if (stop && stop()) {
            kill(keeper, SIGTERM);
            while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ImagePtr RunPlugin(FIBITMAP* image, const std::string& pluginFolder, const std::vector<std::string>& argv,
                   bool* fresh, const std::function<void()>& whileWaiting, const std::function<bool()>& stop)
{
    if (fresh) *fresh = false;
    if (!image) return nullptr;
    auto unchanged = [image]() { return ImagePtr(FreeImage_Clone(image)); };

    const std::string input = PluginFolderPath(pluginFolder, "test.pfm");
    const std::string output = PluginFolderPath(pluginFolder, "out.pfm");
    // A result left by an earlier run must never pass for this one's.
    if (std::remove(output.c_str()) != 0 && errno != ENOENT) return unchanged();

    ImagePtr floatImage = CopyAsFloatRGB(image);
    if (!floatImage || !SaveImage(floatImage.get(), input, FIF_PFM)) return unchanged();
    floatImage.reset();

    // The plug-in's exit status is its own affair; only its output counts.
    RunProgramAndWait(argv, whileWaiting, stop);
    // A stopped run may have left half a result.
    if (stop && stop()) return unchanged();

    ImagePtr result = LoadImageFile(output);
    if (!result) return unchanged();
    if (FreeImage_GetImageType(result.get()) != FIT_RGBF) result = CopyAsFloatRGB(result.get());
    if (!result) return unchanged();
    if (fresh) *fresh = true;
    return result;
}
