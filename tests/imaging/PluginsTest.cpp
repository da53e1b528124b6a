// Plug-in folder listing and real plug-in runs (small shell scripts) through
// the PFM hand-over.
#include "imaging/Plugins.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include "imaging/ImageFiles.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the temporary folder, removed with its contents.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& leaf = "")
    {
        std::string tmpl = (fs::temp_directory_path() / "lanterra-plugins-XXXXXX").string();
        m_root = mkdtemp(tmpl.data());
        m_path = leaf.empty() ? m_root : m_root + "/" + leaf;
        fs::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    void Write(const std::string& name, const std::string& text, bool executable) const
    {
        std::ofstream(File(name), std::ios::binary) << text;
        fs::permissions(File(name), executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }

private:
    std::string m_root, m_path;
};

ImagePtr Sample()
{
    return MakeFloatImage(5, 3, [](int x, int s) { return Rgb(x * 0.25f, s * 0.5f, 3.5f); });
}

ImagePtr RunScript(const ScratchFolder& folder, const std::string& script, FIBITMAP* image)
{
    folder.Write("plug", "#!/bin/sh\n" + script, true);
    return RunPlugin(image, folder.Path(), PluginArguments(folder.Path(), "plug"));
}

} // namespace

TEST(Plugins, ListsExecutableRegularFilesDirectlyInTheFolderSortedByName)
{
    ScratchFolder folder;
    folder.Write("a.exe", "#!/bin/sh\n", true);
    folder.Write("b.txt", "text", false);
    fs::create_directory(folder.File("sub"));
    std::ofstream(folder.File("sub/c.exe")) << "#!/bin/sh\n";
    fs::permissions(folder.File("sub/c.exe"), fs::perms::owner_all);
    EXPECT_EQ(1, CountPlugins(folder.Path()));
    EXPECT_EQ("a.exe", GetPluginName(folder.Path(), 0));
    EXPECT_EQ("", GetPluginName(folder.Path(), 1));

    // Linux programs: any name, any case; links to programs count too.
    folder.Write("tonemap", "#!/bin/sh\n", true);
    folder.Write("B.EXE", "#!/bin/sh\n", true);
    folder.Write("my filter", "#!/bin/sh\n", true);
    fs::create_symlink(folder.File("tonemap"), folder.File("link"));
    const std::vector<std::string> want{"B.EXE", "a.exe", "link", "my filter", "tonemap"};
    EXPECT_EQ(want, ListPlugins(folder.Path()));
    EXPECT_EQ(5, CountPlugins(folder.Path()));
    EXPECT_EQ("my filter", GetPluginName(folder.Path(), 3));
    EXPECT_EQ("", GetPluginName(folder.Path(), 5));
    EXPECT_EQ("", GetPluginName(folder.Path(), -1));

    EXPECT_EQ(0, CountPlugins(folder.File("missing")));
    EXPECT_EQ(0, CountPlugins(folder.File("b.txt")));
}

TEST(Plugins, ArgumentVectorNamesTheProgramAndBothHandOverFiles)
{
    const std::vector<std::string> spaced{"/opt/my plugs/blur it", "/opt/my plugs/test.pfm", "/opt/my plugs/out.pfm"};
    EXPECT_EQ(spaced, PluginArguments("/opt/my plugs", "blur it"));
    EXPECT_EQ(spaced, PluginArguments("/opt/my plugs/", "blur it"));
    const std::vector<std::string> here{"p", "test.pfm", "out.pfm"};
    EXPECT_EQ(here, PluginArguments("", "p"));
}

TEST(Plugins, CopyingPluginReturnsTheInputThroughAFolderWithSpacesAndQuotes)
{
    ScratchFolder folder("plug ins; it's $HOME");
    ImagePtr image = Sample();
    ImagePtr result = RunScript(folder, "cp \"$1\" \"$2\"\n", image.get());
    ASSERT_TRUE(result);
    EXPECT_NE(image.get(), result.get());
    EXPECT_TRUE(SameFloatPixels(image.get(), result.get()));
    EXPECT_TRUE(fs::exists(folder.File("test.pfm")));
    EXPECT_TRUE(fs::exists(folder.File("out.pfm")));
}

TEST(Plugins, ByteImagesAreHandedOverAsFloat)
{
    ScratchFolder folder;
    ImagePtr bytes(FreeImage_Allocate(2, 2, 24));
    RGBQUAD c{};
    c.rgbRed = 255;
    c.rgbGreen = 51;
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 2; ++x) FreeImage_SetPixelColor(bytes.get(), x, y, &c);
    ImagePtr result = RunScript(folder, "cp \"$1\" \"$2\"\n", bytes.get());
    ASSERT_TRUE(result);
    ASSERT_EQ(FIT_RGBF, FreeImage_GetImageType(result.get()));
    EXPECT_NEAR(1.0f, At(result.get(), 1, 1).red, 1e-6f);
    EXPECT_NEAR(0.2f, At(result.get(), 1, 1).green, 1e-6f);
}

TEST(Plugins, PluginOutputKeepsItsOrientation)
{
    // A 1 x 2 PFM written by the plug-in itself: the bottom row (first in
    // the file) 1.0, the top row 0.0.
    ScratchFolder folder;
    ImagePtr image = Sample();
    ImagePtr result = RunScript(folder,
                                "printf 'PF\\n1 2\\n-1.0\\n' > \"$2\"\n"
                                "printf '\\000\\000\\200\\077\\000\\000\\200\\077\\000\\000\\200\\077' >> \"$2\"\n"
                                "printf '\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000' >> \"$2\"\n",
                                image.get());
    ASSERT_TRUE(result);
    ASSERT_EQ(1u, FreeImage_GetWidth(result.get()));
    ASSERT_EQ(2u, FreeImage_GetHeight(result.get()));
    EXPECT_EQ(1.0f, At(result.get(), 0, 0).red);
    EXPECT_EQ(0.0f, At(result.get(), 0, 1).red);
}

TEST(Plugins, NoFreshResultLeavesTheImageAsItWas)
{
    ImagePtr image = Sample();
    ImagePtr other = Uniform(2, 2, Rgb(9, 9, 9));
    const struct { const char* script; const char* what; } cases[] = {
        {"exit 0\n", "writes nothing"},
        {"echo garbage > \"$2\"\nexit 3\n", "writes garbage and fails"},
        {"kill -9 $$\n", "dies"},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        // An earlier run's result lies in the folder.
        ASSERT_TRUE(RunScript(folder, "cp \"$1\" \"$2\"\n", other.get()));
        ImagePtr result = RunScript(folder, c.script, image.get());
        ASSERT_TRUE(result) << c.what;
        EXPECT_TRUE(SameFloatPixels(image.get(), result.get())) << c.what;
    }

    ScratchFolder folder;
    const std::vector<std::string> missing{folder.File("no such program"), folder.File("test.pfm"),
                                           folder.File("out.pfm")};
    ImagePtr result = RunPlugin(image.get(), folder.Path(), missing);
    EXPECT_TRUE(SameFloatPixels(image.get(), result.get()));
    EXPECT_EQ(-1, RunProgramAndWait(missing));
    EXPECT_FALSE(RunPlugin(nullptr, folder.Path(), missing));

    // An input that cannot be written (no such folder) runs nothing.
    ScratchFolder marker;
    const std::vector<std::string> touch{"/usr/bin/touch", marker.File("ran")};
    result = RunPlugin(image.get(), folder.File("gone"), touch);
    EXPECT_TRUE(SameFloatPixels(image.get(), result.get()));
    EXPECT_FALSE(fs::exists(marker.File("ran")));
}

TEST(Plugins, ARunTellsWhetherItsResultIsFreshAndWaitsWithTheCaller)
{
    ImagePtr image = Sample();
    const struct
    {
        const char* script;
        bool fresh;
    } cases[] = {{"cp \"$1\" \"$2\"\n", true}, {"exit 0\n", false}, {"exit 3\n", false}};
    for (const auto& c : cases) {
        ScratchFolder folder;
        folder.Write("plug", std::string("#!/bin/sh\n") + c.script, true);
        bool fresh = !c.fresh;
        ImagePtr result = RunPlugin(image.get(), folder.Path(), PluginArguments(folder.Path(), "plug"), &fresh);
        ASSERT_TRUE(result) << c.script;
        EXPECT_EQ(fresh, c.fresh) << c.script;
    }

    // While a program runs the caller's waiting step repeats; the status is
    // the program's. The program ends once the fifth step has been taken.
    ScratchFolder folder;
    folder.Write("slow", "#!/bin/sh\nwhile [ ! -e \"$0.go\" ]; do sleep 0.01; done\nexit 4\n", true);
    int waits = 0;
    EXPECT_EQ(4, RunProgramAndWait({folder.File("slow")}, [&] {
                  if (++waits == 5) folder.Write("slow.go", "", false);
              }));
    EXPECT_GE(waits, 5);
}

TEST(Plugins, ProgramsGetTheirArgumentsVerbatim)
{
    ScratchFolder folder;
    folder.Write("args", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.log\"\nexit 7\n", true);
    const std::vector<std::string> argv{folder.File("args"), "two words", "$HOME", "a;b", "back\\slash"};
    EXPECT_EQ(7, RunProgramAndWait(argv));
    std::ifstream log(folder.File("args.log"));
    std::string line;
    for (size_t i = 1; i < argv.size(); ++i) {
        ASSERT_TRUE(std::getline(log, line));
        EXPECT_EQ(argv[i], line);
    }
}

namespace {

// Whether the process runs: gone, or a zombie left for its new parent to reap, is not.
bool ProcessRuns(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

} // namespace

// A stop kills the plug-in's whole process group at once: a program it
// started dies with it, and what it wrote before is no result.
TEST(Plugins, AStopEndsTheProgramAndEverythingItStarted)
{
    ImagePtr image = Sample();
    ScratchFolder folder;
    ImagePtr other = Uniform(2, 2, Rgb(9, 9, 9));
    ASSERT_TRUE(SaveImage(other.get(), folder.File("other.pfm"), FIF_PFM));
    folder.Write("plug", "#!/bin/sh\ncp \"${0%/plug}/other.pfm\" \"$2\"\nsleep 120 &\necho $! > \"$0.child\"\nsleep 120\n",
                 true);
    // Stopped once the program has written its result and started its
    // child; both would run for two minutes.
    const auto start = std::chrono::steady_clock::now();
    bool fresh = true;
    int waits = 0, asked = 0;
    ImagePtr result = RunPlugin(
        image.get(), folder.Path(), PluginArguments(folder.Path(), "plug"), &fresh, [&waits] { ++waits; },
        [&] {
            ++asked;
            long started = 0;
            std::ifstream(folder.File("plug.child")) >> started;
            return started > 0;
        });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(100)) << "the stop waited for the program";
    EXPECT_GT(waits, 0);
    EXPECT_GE(asked, 1);
    EXPECT_FALSE(fresh);
    ASSERT_TRUE(result);
    EXPECT_TRUE(SameFloatPixels(image.get(), result.get()));
    long child = 0;
    std::ifstream(folder.File("plug.child")) >> child;
    ASSERT_GT(child, 0);
    // The group is killed at once; the child is reaped when the kernel has ended it.
    for (int i = 0; i < 3000 && ProcessRuns(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ProcessRuns(child)) << "the plug-in's own child runs on";

    // Without a stop the program runs to its end.
    folder.Write("quick", "#!/bin/sh\nsleep 0.2\nexit 5\n", true);
    EXPECT_EQ(5, RunProgramAndWait({folder.File("quick")}, {}, [] { return false; }));
}

namespace {

// The processes that carry `mark` in their environment and still run: every
// process a run started inherits it, whatever group or session it moved to.
std::vector<long> ProcessesMarked(const std::string& mark)
{
    std::vector<long> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environment, variable, '\0'))
            if (variable == mark && ProcessRuns(std::stol(name))) found.push_back(std::stol(name));
    }
    return found;
}

} // namespace

// A run owns what the plug-in started: a child left in its group, one that
// left it for a session of its own, when the plug-in exits and when it is
// stopped. None runs after the run, and none writes the result a later run
// takes as its own.
TEST(Plugins, NothingAPluginStartedOutlivesItsRun)
{
    // The child waits until a later run lets it go, then writes that run's
    // result (whole, by a rename) and lives on.
    const std::string child = "sh -c 'echo $$ > \"$0.child\"; while [ ! -e \"$0.go\" ]; do sleep 0.01; done; "
                              "cp \"$0.other\" \"$1.part\"; mv \"$1.part\" \"$1\"; sleep 300' \"$0\" \"$2\" &\n"
                              "while [ ! -s \"$0.child\" ]; do sleep 0.01; done\n";
    const struct
    {
        const char* what;
        std::string launch;
        bool stopped;
    } cases[] = {
        {"a child in its group, the plug-in exits", child, false},
        {"a child in a session of its own, the plug-in exits", "setsid " + child, false},
        {"a child in a session of its own, the plug-in is stopped", "setsid " + child + "sleep 300\n", true},
    };
    ImagePtr image = Sample();
    ImagePtr other = Uniform(2, 2, Rgb(9, 9, 9));
    for (const auto& c : cases) {
        ScratchFolder folder;
        ASSERT_TRUE(SaveImage(other.get(), folder.File("plug.other"), FIF_PFM));
        const std::string mark = "LANTERRA_PLUGIN_RUN=" + folder.Path();
        setenv("LANTERRA_PLUGIN_RUN", folder.Path().c_str(), 1);
        folder.Write("plug", "#!/bin/sh\ncp \"$1\" \"$2\"\n" + c.launch, true);
        bool fresh = false;
        // A stop asked once the child has started.
        auto childStarted = [&folder] {
            std::error_code missing;
            const auto size = fs::file_size(folder.File("plug.child"), missing);
            return !missing && size > 0;
        };
        ImagePtr result = RunPlugin(image.get(), folder.Path(), PluginArguments(folder.Path(), "plug"), &fresh, {},
                                    [&] { return c.stopped && childStarted(); });
        long started = 0;
        std::ifstream(folder.File("plug.child")) >> started;
        ASSERT_GT(started, 0) << c.what;
        EXPECT_EQ(fresh, !c.stopped) << c.what;
        EXPECT_EQ(ProcessesMarked(mark), std::vector<long>()) << c.what;

        // A later run lets a surviving child go and waits for its write.
        folder.Write("later", "#!/bin/sh\nfolder=\"${0%/later}\"\ntouch \"$folder/plug.go\"\n"
                              "for i in $(seq 500); do\n"
                              "  kill -0 \"$(cat \"$folder/plug.child\")\" 2>/dev/null && [ ! -e \"$2\" ] || exit 0\n"
                              "  sleep 0.01\ndone\n",
                     true);
        result = RunPlugin(image.get(), folder.Path(), PluginArguments(folder.Path(), "later"), &fresh);
        unsetenv("LANTERRA_PLUGIN_RUN");
        EXPECT_FALSE(fresh) << c.what << ": a past run's child wrote this run's result";
        EXPECT_TRUE(SameFloatPixels(image.get(), result.get())) << c.what;
    }
}
