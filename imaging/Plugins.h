// Plug-in programs: the executables of the plug-in folder, started without a
// shell, that turn the hand-over file "test.pfm" into "out.pfm".
#pragma once
#include "imaging/ImageHandle.h"

#include <functional>
#include <string>
#include <vector>

// Names (without folder) of the executable regular files directly in the
// folder, sorted by name; empty when the folder cannot be listed.
std::vector<std::string> ListPlugins(const std::string& folder);
int CountPlugins(const std::string& folder);
// The n-th name of ListPlugins, or "" when there are n or fewer.
std::string GetPluginName(const std::string& folder, int n);

// folder + "/" + name; a bare name for an empty folder (the current directory).
std::string PluginFolderPath(const std::string& folder, const std::string& name);

// The argument vector of a plug-in run: the program, then the input and the
// output hand-over files, all in the plug-in folder.
std::vector<std::string> PluginArguments(const std::string& pluginFolder, const std::string& pluginName);

// Starts argv[0] with argv (no shell, no search path) and waits for it,
// calling `whileWaiting` (when given) about every 20 ms until it ends, so that
// a window can repaint meanwhile. The program runs in a process group of its
// own; once it has ended, or `stop` (when given, asked as often) is true, the
// whole group is killed, and so is every process it started that left the
// group (a keeper process adopts its orphans), before this returns: nothing
// of a run outlives it. Returns its exit status, or -1 when it could not be
// started, did not exit normally or was stopped.
int RunProgramAndWait(const std::vector<std::string>& argv, const std::function<void()>& whileWaiting = {},
                      const std::function<bool()>& stop = {});

// Writes the image as float RGB to "test.pfm" in the plug-in folder, removes
// the previous "out.pfm", runs argv and reads "out.pfm" back as float RGB.
// Whenever there is no fresh result (the input could not be written, the
// program could not start or wrote nothing readable) the result is a copy of
// the image, and `fresh` (when given) is set to false. The image itself is
// never changed; null only for a null image. `whileWaiting` and `stop` as for
// RunProgramAndWait; a stopped run has no fresh result, whatever it wrote.
ImagePtr RunPlugin(FIBITMAP* image, const std::string& pluginFolder, const std::vector<std::string>& argv,
                   bool* fresh = nullptr, const std::function<void()>& whileWaiting = {},
                   const std::function<bool()>& stop = {});
