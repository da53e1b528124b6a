// Plug-in folder listing and the PFM hand-over run with fork-free spawning.
#include "imaging/Plugins.h"

#include "imaging/ImageFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <time.h>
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

int RunProgramAndWait(const std::vector<std::string>& argv, const std::function<void()>& whileWaiting,
                      const std::function<bool()>& stop)
{
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // A group of its own, so that a stop ends whatever the program started.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return -1;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: the program is the path given, never
    // one found on the search path.
    const int spawned = posix_spawn(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return -1;
    const bool polling = whileWaiting || stop;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, polling ? WNOHANG : 0);
        if (done == pid) break;
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (whileWaiting) whileWaiting();
        if (stop && stop()) {
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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
