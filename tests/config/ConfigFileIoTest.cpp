// Configuration file on disk: the bytes written, hand-written files read
// back, the atomic replacement and the file's location.
#include "config/ConfigFile.h"
#include "sets/Paths.h"
#include "sets/TextFiles.h"
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Runs the configuration writer and reader on real files in a temporary folder and checks the raw
// bytes on one side and the global settings on the other. A round trip sets the globals, writes
// them, resets them to the defaults so that stale values cannot pass for read ones, and reads the
// file back. The byte helpers use plain binary streams, so line ends and encoding are seen and set
// without the code under test. The remaining tests cover how an existing file is replaced and
// which folder is chosen for it.
std::string ReadBytes(const wxString& path)
{
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The stream flushes and closes when it goes out of scope, so the bytes
// are on disk before the caller reads them back.
void WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(static_cast<const char*>(path.fn_str()), std::ios::binary);
    out << bytes;
}

// Names in `folder` other than `except`.
std::vector<wxString> OtherEntries(const wxString& folder, const wxString& except)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    // Hidden names and folders are listed too, so a leftover temporary file shows up even if its
    // name starts with a dot.
    for (bool more = dir.GetFirst(&name, "*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        if (name != except) names.push_back(name);
    return names;
}

class ConfigFileIo : public ::testing::Test
{
protected:
    void SetUp() override { ResetDefaults(); }
    void TearDown() override { ResetDefaults(); }
    // The settings are process-wide globals, so they are reset before a test and again after it;
    // otherwise one test's values would leak into the next.
    static void ResetDefaults()
    {
        SetDefaultColours();
        SetConfigurationDefaults();
    }
    // googletest builds a new fixture object for each test, so no test sees another's files.
    testsupport::TempDir dir;
};

TEST_F(ConfigFileIo, WrittenBytesAreUtf8WithCrLfAndAFinalEmptyLine)
{
    // The literal is split after \xBC because the "c" that follows is a hex digit and would be
    // taken into the escape.
    g_collectionFolders = {wxString::FromUTF8("/home/u/B\xC3\xBC" "cher")};
    const wxString path = dir.File(kConfigFileName);
    ASSERT_TRUE(WriteConfigurationFile(path));
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // An empty plugin folder still gets its line, with nothing after the "= ", and SunMax is
    // written with six decimals.
    const std::string head = "QavelDir = /home/u/B\xC3\xBC" "cher\r\nplugDir = \r\nSunMax = 1.000000\r\n";
    const std::string tail = "\r\nCOk = 23,23,23\r\n\r\n";
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    // Every line end is CR LF.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Checking both directions catches a lone LF, a lone CR and also a doubled CR: in CR CR LF
        // the first CR is not followed by LF.
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "at " << i;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "at " << i;
        }
    }
}

TEST_F(ConfigFileIo, WriteReadWriteIsByteIdentical)
{
    // Entries that could upset a line parser: an "=" in the value, the name of another key, an
    // empty folder and non-ASCII text. All four must come back, the empty one included.
    g_collectionFolders = {"/sets=old", "/data/SunMax", "", wxString::FromUTF8("/home/u/B\xC3\xBC" "cher")};
    g_pluginFolder = "/opt/plug ins";
    g_globalGamma = 1.95;
    g_browserAtStart = false;
    g_mapSettings[MAP_ICON].SizX = 256;
    g_mapSettings[MAP_ICON].SizY = 128;
    g_mapSettings[MAP_ICON].SunMax = 0.75;
    g_mapSettings[MAP_BACKGROUND].SizX = 2048;
    g_mapSettings[MAP_BACKGROUND].SizY = 0;
    // More digits than the file need keep. The two files are compared, not the values, so the
    // first write may round, but a second one must not change the text again.
    g_mapSettings[MAP_BACKGROUND].Tone1Val = 0.123456789;
    g_mapSettings[MAP_ENVIRONMENT].SizX = 0;
    g_mapSettings[MAP_REFLECTION].SizX = -4;
    g_colourScheme = BuiltInScheme(SCHEME_OLD);
    const wxString first = dir.File("first.ini");
    const wxString second = dir.File("second.ini");
    ASSERT_TRUE(WriteConfigurationFile(first));

    ResetDefaults();
    ConfigReadResult result;
    ASSERT_TRUE(ReadConfigurationFile(first, result));
    EXPECT_TRUE(result.sunMaxRead);
    EXPECT_FLOAT_EQ(result.sunMax, 0.75f);
    EXPECT_EQ(g_collectionFolders.size(), 4u);
    EXPECT_EQ(g_collectionFolders[3], wxString::FromUTF8("/home/u/B\xC3\xBC" "cher"));
    ASSERT_TRUE(WriteConfigurationFile(second));
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
}

TEST_F(ConfigFileIo, HandWrittenFileReadsAsMeant)
{
    // Byte-order mark, LF and CR LF mixed, odd spacing, "=" inside a folder,
    // empty values, garbage lines and missing keys.
    const std::string text =
        "\xEF\xBB\xBF"
        "QavelDir=/media/sets=2019\n"
        "   QavelDir   =   /media/B\xC3\xBC" "cher  \r\n"
        "plugDir=\n"
        "Igamma=2.2\n"
        "[section]\n"
        "\n"
        "LasSun =   7\r\n"
        "BGSizX=1024\n"
        "Cbg=10,20\n"
        "Cfg = nonsense\n"
        "EVBlur=12.5";
    const wxString path = dir.File(kConfigFileName);
    WriteBytes(path, text);
    // A non-empty start value shows that "plugDir=" with nothing after it clears the setting
    // rather than being skipped.
    g_pluginFolder = "/previous";

    ConfigReadResult result;
    ASSERT_TRUE(ReadConfigurationFile(path, result));
    // A line is split at its first "=", so "/media/sets=2019" stays whole. Spaces around the key
    // and before the value are dropped, but the two before the CR LF belong to the folder name.
    EXPECT_EQ(g_collectionFolders,
              (std::vector<wxString>{"/media/sets=2019", wxString::FromUTF8("/media/B\xC3\xBC" "cher  ")}));
    EXPECT_EQ(g_currentCollectionFolder, "/media/sets=2019");
    EXPECT_EQ(g_pluginFolder, "");
    EXPECT_DOUBLE_EQ(g_globalGamma, 2.2);
    // The file says 7, yet the flag holds 1.
    EXPECT_EQ(g_firstLightIsSun, 1);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].SizX, 1024);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].SizY, 0);
    // A missing colour part repeats the last one given: "10,20" becomes 10,20,20.
    EXPECT_EQ(g_colourScheme.Cbg, wxColour(10, 20, 20));
    EXPECT_EQ(g_colourScheme.Cfg, wxColour(180, 180, 180));
    // This is the last line of the text and has no line end, so an unterminated line must be read
    // too.
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_ENVIRONMENT].Blur, 12.5);
    // Missing keys keep their defaults.
    EXPECT_FALSE(result.sunMaxRead);
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_ICON].SunMax, 1.0);
    EXPECT_EQ(g_mapSettings[MAP_ICON].SizX, 128);
    EXPECT_TRUE(g_browserAtStart);
}

TEST_F(ConfigFileIo, NonUtf8FileFallsBackToLatin1)
{
    const wxString path = dir.File(kConfigFileName);
    // The byte FC followed by "s" is not valid UTF-8; in Latin-1 it is the letter that UTF-8
    // writes as C3 BC, which the check below expects.
    WriteBytes(path, "QavelDir = /m\xFCsic\r\nIgamma = 1.5\r\n");
    ConfigReadResult result;
    ASSERT_TRUE(ReadConfigurationFile(path, result));
    ASSERT_EQ(g_collectionFolders.size(), 1u);
    EXPECT_EQ(g_collectionFolders[0], wxString::FromUTF8("/m\xC3\xBCsic"));
    EXPECT_DOUBLE_EQ(g_globalGamma, 1.5);

    // Binary garbage reads as lines without keys.
    std::string garbage("\xFF\xFE\x00\x01=\x80\r\x00\x00\xC3", 10);
    for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
    WriteBytes(path, garbage);
    ResetDefaults();
    // Unusable content is not a failure: the read returns true and leaves the defaults, here gamma
    // 2.2 instead of the 1.5 read before the reset.
    EXPECT_TRUE(ReadConfigurationFile(path, result));
    EXPECT_TRUE(g_collectionFolders.empty());
    EXPECT_DOUBLE_EQ(g_globalGamma, 2.2);
}

TEST_F(ConfigFileIo, MissingFileMeansFirstRun)
{
    // A failed read must leave the globals alone, so this folder has to survive it.
    g_collectionFolders = {"/kept"};
    ConfigReadResult result;
    EXPECT_FALSE(ReadConfigurationFile(dir.File(kConfigFileName), result));
    EXPECT_EQ(g_collectionFolders, (std::vector<wxString>{"/kept"}));
    // A folder in the file's place is no file either.
    ASSERT_TRUE(wxFileName::Mkdir(dir.File("lT.ini")));
    EXPECT_FALSE(ReadConfigurationFile(dir.File("lT.ini"), result));
}

TEST_F(ConfigFileIo, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile)
{
    const wxString path = dir.File(kConfigFileName);
    WriteBytes(path, "old\r\n");
    // An unusual mode, so that a replacement created with ordinary default permissions would be
    // noticed.
    ASSERT_EQ(::chmod(path.fn_str(), 0640), 0);
    ASSERT_TRUE(WriteTextFileLines(path, {"a", "b"}));
    EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
    struct stat st;
    ASSERT_EQ(::stat(path.fn_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(OtherEntries(dir.Path(), kConfigFileName).empty());
}

TEST_F(ConfigFileIo, FailedWriteLeavesTheOldFile)
{
    const wxString path = dir.File(kConfigFileName);
    const std::string old = "QavelDir = /precious\r\n\r\n";
    WriteBytes(path, old);
    // 200 names of 44 characters make 8800 bytes, far beyond the 64 allowed below.
    g_collectionFolders.assign(200, "/a/rather/long/folder/name/to/pass/the/limit");

    // The file-size limit makes the write of the temporary file fail midway
    // (this works as root too, where permission bits would not).
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error that the
    // code can handle.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; with the hard limit unchanged, the old value can be restored
    // without privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, because the limit holds for the whole process and must
    // be lifted before other files are written.
    const bool written = WriteConfigurationFile(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_TRUE(OtherEntries(dir.Path(), kConfigFileName).empty());

    // A target that is a folder cannot be replaced either.
    const wxString folderTarget = dir.File("taken");
    ASSERT_TRUE(wxFileName::Mkdir(folderTarget));
    // A file inside makes the folder non-empty and shows afterwards that its contents were not
    // touched.
    WriteBytes(JoinPath(folderTarget, "inside"), "x");
    EXPECT_FALSE(WriteConfigurationFile(folderTarget));
    EXPECT_EQ(ReadBytes(JoinPath(folderTarget, "inside")), "x");
    EXPECT_EQ(OtherEntries(dir.Path(), kConfigFileName), (std::vector<wxString>{"taken"}));
}

TEST_F(ConfigFileIo, LocationFallsBackToTheUserFolder)
{
    const auto writable = [](const wxString&) { return true; };
    const auto readOnly = [](const wxString&) { return false; };
    EXPECT_EQ(ChooseConfigurationFolder("/opt/lanterra", "/x/cfg", "/home/u", writable), "/opt/lanterra");
    // The program folder is used as it is, while a user folder gets "lanterra" appended.
    EXPECT_EQ(ChooseConfigurationFolder("/opt/lanterra", "/x/cfg", "/home/u", readOnly), "/x/cfg/lanterra");
    EXPECT_EQ(ChooseConfigurationFolder("/opt/lanterra", "", "/home/u", readOnly), "/home/u/.config/lanterra");
    // A relative XDG_CONFIG_HOME is ignored.
    EXPECT_EQ(ChooseConfigurationFolder("/opt/lanterra", "cfg", "/home/u", readOnly), "/home/u/.config/lanterra");

    wxString checked;
    // The returned folder does not matter here; the lambda records which folder was probed, and
    // that must be the program folder itself.
    ChooseConfigurationFolder("/usr/lib/lanterra", "", "/home/u", [&checked](const wxString& f) {
        checked = f;
        return false;
    });
    EXPECT_EQ(checked, "/usr/lib/lanterra");

    EXPECT_TRUE(IsFolderWritable(dir.Path()));
    EXPECT_FALSE(IsFolderWritable(dir.File("missing")));
    WriteBytes(dir.File("plain"), "x");
    EXPECT_FALSE(IsFolderWritable(dir.File("plain")));
}

TEST_F(ConfigFileIo, UnwritableProgramFolderUsesTheUserFolderForWriteAndRead)
{
    wxString savedXdg;
    // The return value tells an unset variable from an empty one, which the restore at the end
    // needs.
    const bool hadXdg = wxGetEnv("XDG_CONFIG_HOME", &savedXdg);
    const wxString xdg = dir.File("xdg");
    // Points the user folder into the temporary one, so the test does not touch the real
    // configuration of whoever runs it.
    wxSetEnv("XDG_CONFIG_HOME", xdg);

    // A program folder that does not exist can take no file.
    const wxString programFolder = dir.File("no-such-program-folder");
    const wxString path = ConfigurationFilePath(programFolder);
    EXPECT_EQ(path, xdg + "/lanterra/lT.ini");

    g_globalGamma = 1.25;
    EXPECT_TRUE(WriteConfigurationFile(path)); // makes the lanterra folder
    ResetDefaults();
    ConfigReadResult result;
    // The path is worked out again, now that the file exists, to show that reading arrives at the
    // same place as writing.
    EXPECT_TRUE(ReadConfigurationFile(ConfigurationFilePath(programFolder), result));
    EXPECT_DOUBLE_EQ(g_globalGamma, 1.25);

    // A writable program folder holds the file itself.
    EXPECT_EQ(ConfigurationFilePath(dir.Path()), dir.Path() + "/lT.ini");

    // The checks above are EXPECT, which does not leave the test on failure, so the environment is
    // restored even then.
    if (hadXdg)
        wxSetEnv("XDG_CONFIG_HOME", savedXdg);
    else
        wxUnsetEnv("XDG_CONFIG_HOME");
}

TEST_F(ConfigFileIo, ProgramFolderIsTheExecutablesFolder)
{
    const wxString folder = ProgramFolder();
    EXPECT_FALSE(folder.EndsWith("/"));
    EXPECT_TRUE(wxFileName::DirExists(folder));
    // Tied to the name of the test executable: renaming that binary makes this check fail.
    EXPECT_TRUE(wxFileName::FileExists(JoinPath(folder, "test_config")));
}

} // namespace
