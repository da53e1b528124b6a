// Text-file reading in any detected encoding and line end, and the atomic
// write that leaves the old file when it fails.
#include "imaging/FreeImageInclude.h"
#include "imaging/ImageHandle.h"
#include "sets/SetFileFormat.h"
#include "tests/support/Fifos.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using testsupport::FileBytes;
using testsupport::PutFile;

namespace {

// Checks the way of a set file from bytes to lines to data and back to disk. The helpers build
// encoded bytes and turn decoded lines into UTF-8, so that expectations can be compared as plain
// strings. Decoding tests work in memory, while loading and writing tests use a fresh temporary
// folder, whose entry count also shows whether a write left anything behind. Failure is expected
// to leave the output empty, or the old file unchanged, and many tests preset their results to a
// wrong value so that an untouched one is noticed.
std::string U8(const wxString& s) { return std::string(s.utf8_str()); }

std::string Utf16(const std::u16string& text, bool bigEndian)
{
    // The byte-order mark comes first, and each unit is then split by hand, so the result does not
    // depend on the byte order of the machine.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// For input that must decode. Tests of undecodable bytes call DecodeTextLines themselves, because
// the expectation here would fail.
std::vector<wxString> Decode(const std::string& bytes)
{
    std::vector<wxString> lines;
    EXPECT_TRUE(DecodeTextLines(bytes.data(), bytes.size(), lines));
    return lines;
}

std::vector<std::string> U8Lines(const std::vector<wxString>& lines)
{
    std::vector<std::string> out;
    for (const wxString& l : lines) out.push_back(U8(l));
    return out;
}

// The bytes of a small image file of the given format.
std::string ImageFileBytes(FREE_IMAGE_FORMAT format)
{
    const ImagePtr image = WrapImage(FreeImage_Allocate(8, 4, 24));
    FIMEMORY* memory = FreeImage_OpenMemory();
    std::string bytes;
    BYTE* data = nullptr;
    DWORD size = 0;
    // The acquired pointer refers to memory owned by the stream, so the bytes are copied before
    // the stream is closed.
    if (image && memory && FreeImage_SaveToMemory(format, image.get(), memory) &&
        FreeImage_AcquireMemory(memory, &data, &size))
        bytes.assign(reinterpret_cast<const char*>(data), size);
    if (memory) FreeImage_CloseMemory(memory);
    EXPECT_GT(bytes.size(), 8u);
    return bytes;
}

size_t EntriesIn(const wxString& folder)
{
    wxDir dir(folder);
    wxString name;
    size_t n = 0;
    // Hidden entries and folders count too, so a leftover temporary file is found even if its name
    // starts with a dot.
    for (bool more = dir.GetFirst(&name, "*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        ++n;
    return n;
}

} // namespace

TEST(SetFileIo, EncodingsAreDetected)
{
    const std::vector<std::string> expected = {"[Header]", "Name = \"Zoë\"", "Author = \"Jürgen\""};
    const std::u16string text = u"[Header]\r\nName = \"Zo\u00EB\"\r\nAuthor = \"J\u00FCrgen\"\r\n";
    EXPECT_EQ(U8Lines(Decode(Utf16(text, false))), expected);
    EXPECT_EQ(U8Lines(Decode(Utf16(text, true))), expected);
    const std::string utf8 = "[Header]\nName = \"Zo\xC3\xAB\"\nAuthor = \"J\xC3\xBCrgen\"\n";
    EXPECT_EQ(U8Lines(Decode("\xEF\xBB\xBF" + utf8)), expected);
    EXPECT_EQ(U8Lines(Decode(utf8)), expected);
    // Not valid UTF-8: read as Latin-1.
    EXPECT_EQ(U8Lines(Decode("[Header]\nName = \"Zo\xEB\"\nAuthor = \"J\xFCrgen\"")), expected);

    // A byte-order mark alone is an empty file; broken UTF-16 cannot be decoded.
    EXPECT_TRUE(Decode("\xEF\xBB\xBF").empty());
    std::vector<wxString> lines;
    // After "ab" comes the high surrogate 0xD800 and then half a unit. The length 2 is given
    // because the first byte is zero and would end a C string.
    const std::string loneSurrogate = Utf16(u"ab", false) + std::string("\x00\xD8", 2) + "c";
    EXPECT_FALSE(DecodeTextLines(loneSurrogate.data(), loneSurrogate.size(), lines));
    EXPECT_TRUE(lines.empty());
}

TEST(SetFileIo, Utf32IsReadAndWhatIsNoCharacterCannotBeDecoded)
{
    auto utf32 = [](const std::u32string& text, bool bigEndian) {
        // The little-endian mark begins with FF FE, which is also the whole UTF-16 mark, so a
        // decoder has to look for the longer one first. The explicit lengths keep the zero bytes.
        std::string out = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
        for (char32_t c : text)
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>(c >> (8 * (bigEndian ? 3 - i : i)));
        return out;
    };
    const std::vector<std::string> expected = {"[Header]", "Name = \"Zo\xC3\xAB\""};
    EXPECT_EQ(U8Lines(Decode(utf32(U"[Header]\r\nName = \"Zo\u00EB\"\r\n", false))), expected);
    EXPECT_EQ(U8Lines(Decode(utf32(U"[Header]\r\nName = \"Zo\u00EB\"\r\n", true))), expected);
    EXPECT_TRUE(Decode(utf32(U"", false)).empty());

    // Text that could be neither shown nor saved again: two low surrogates,
    // which the UTF-16 converter joins into a value above U+10FFFF, and such
    // values or surrogates written directly as UTF-32.
    std::string raw32 = utf32(U"Name = x", false);
    // The first entry holds 0xDFA3 and 0xDFC2, which the surrogate formula turns into 0x1F8FC2.
    // The others append 0x110000, one past the last code point, and the surrogate 0xD800.
    const std::string bad[] = {
        Utf16(u"Name = ", false) + std::string("\xA3\xDF\xC2\xDF", 4) + std::string("x\0", 2),
        raw32 + std::string("\0\0\x11\0", 4),
        raw32 + std::string("\0\xD8\0\0", 4),
    };
    for (const std::string& bytes : bad) {
        std::vector<wxString> lines;
        EXPECT_FALSE(DecodeTextLines(bytes.data(), bytes.size(), lines));
        EXPECT_TRUE(lines.empty());
    }
}

// CR LF counts as one end, and CR or LF alone as one each, so "a\n\r\nb" has an empty line in the
// middle. An end closes its line without opening another: "\n" is one empty line and "" is none.
TEST(SetFileIo, LineEnds)
{
    struct Case { const char* bytes; std::vector<std::string> lines; } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}}, {"a\nb\n", {"a", "b"}},   {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}}, {"a\n\r\nb", {"a", "", "b"}}, {"a\r\n\nb", {"a", "", "b"}},
        {"a", {"a"}},               {"\n", {""}},             {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(U8Lines(Decode(c.bytes)), c.lines) << c.bytes;
}

TEST(SetFileIo, ReadsFilesOfEveryKindAndFailsOnUnreadableOnes)
{
    testsupport::TempDir dir;
    const std::string set = "[Header]\rName = \"CR only\"\r[Sun]\rSUNcolor = 1,2,3\r";
    PutFile(dir.File("cr.SDR"), set);
    SetFileData d;
    // The same data object is used for one load after another, so each load must also clear what
    // the previous one left.
    ASSERT_TRUE(LoadSetFile(dir.File("cr.SDR"), d));
    EXPECT_EQ(U8(d.header.Name), "CR only");
    EXPECT_EQ(d.lights.size(), 1u);

    PutFile(dir.File("utf16.ibl"), Utf16(u"Name = \"\u65E5\u672C\"\n", false));
    ASSERT_TRUE(LoadSetFile(dir.File("utf16.ibl"), d));
    EXPECT_EQ(U8(d.header.Name), "\xE6\x97\xA5\xE6\x9C\xAC");

    PutFile(dir.File("empty.ibl"), "");
    EXPECT_TRUE(LoadSetFile(dir.File("empty.ibl"), d));
    EXPECT_TRUE(d.header.Name.empty());

    // Missing, a folder, undecodable: failure, and an empty set.
    d.header.Name = "stale";
    EXPECT_FALSE(LoadSetFile(dir.File("missing.ibl"), d));
    EXPECT_TRUE(d.header.Name.empty());
    EXPECT_FALSE(LoadSetFile(dir.Path(), d));
    // The added bytes are 0xDC00, a low surrogate with no high one before it.
    PutFile(dir.File("broken.ibl"), Utf16(u"Name = \"x\"", false) + std::string("\x00\xDC", 2));
    EXPECT_FALSE(LoadSetFile(dir.File("broken.ibl"), d));

    // A binary file decodes as some lines of Latin-1, never crashes the parse
    // and is no set file.
    std::mt19937 rng(7);
    std::string binary(20000, '\0');
    for (char& c : binary) c = static_cast<char>(rng());
    binary[0] = 'x';  // no byte-order mark
    PutFile(dir.File("binary.ibl"), binary);
    // Preset to the success value, so the refusal must have written the reason.
    SetFileProblem problem = SET_FILE_READ;
    EXPECT_FALSE(LoadSetFile(dir.File("binary.ibl"), d, &problem));
    EXPECT_EQ(problem, SET_FILE_NOT_A_SET);
    // The data of a refused load must still be usable: it can be built into lines and encoded.
    std::vector<wxString> lines = BuildSetFileLines(d, 1);
    std::string bytes;
    EXPECT_TRUE(EncodeTextLines(lines, bytes));
}

// One known marker or key outside a comment is enough, even among unknown lines. An equals sign
// alone is not, as the letter shows, while a file with nothing but blanks counts as an empty set.
TEST(SetFileIo, OnlyTextWithAMarkerOrKeyOfTheFormatIsASetFile)
{
    testsupport::TempDir dir;
    std::string random(3000, '\0');
    std::mt19937 rng(11);
    for (char& c : random) c = static_cast<char>(rng());
    const struct
    {
        const char* name;
        std::string bytes;
        SetFileProblem problem;
    } cases[] = {
        {"random bytes", random, SET_FILE_NOT_A_SET},
        {"a PNG image", ImageFileBytes(FIF_PNG), SET_FILE_NOT_A_SET},
        {"a JPEG image", ImageFileBytes(FIF_JPEG), SET_FILE_NOT_A_SET},
        {"a letter", "Dear Ann,\r\nthe set = ready.\r\n-- Bob\r\n", SET_FILE_NOT_A_SET},
        {"comments only", "; Name = \"x\"\n# [Sun]\n", SET_FILE_NOT_A_SET},
        {"a marker alone", "  [Sun]\n", SET_FILE_READ},
        {"one key", "foo\nName = \"x\"\n", SET_FILE_READ},
        {"a light key before its section", "LIGHTu = 0.5\n", SET_FILE_READ},
        {"empty", "", SET_FILE_READ},
        {"blank lines", "\r\n \t\r\n", SET_FILE_READ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.File("x.ibl");
        PutFile(path, c.bytes);
        SetFileData d;
        d.header.Name = "stale";
        // No case in the table expects this value, so a result that was not written is caught in
        // each of them.
        SetFileProblem problem = SET_FILE_UNREADABLE;
        EXPECT_EQ(LoadSetFile(path, d, &problem), c.problem == SET_FILE_READ);
        EXPECT_EQ(problem, c.problem);
        if (c.problem != SET_FILE_READ) {
            EXPECT_TRUE(d.header.Name.empty());
            EXPECT_TRUE(d.lights.empty());
        }
    }
    SetFileProblem problem = SET_FILE_READ;
    SetFileData d;
    EXPECT_FALSE(LoadSetFile(dir.File("missing.ibl"), d, &problem));
    EXPECT_EQ(problem, SET_FILE_UNREADABLE);
}

TEST(SetFileIo, EncodesUtf8WithoutBomAndCrLf)
{
    std::string bytes;
    // Every line gets its CR LF, the last one included, so the empty third string becomes a bare
    // line end.
    ASSERT_TRUE(EncodeTextLines({"[Header]", wxString::FromUTF8("Name = \"Zoë\""), ""}, bytes));
    EXPECT_EQ(bytes, "[Header]\r\nName = \"Zo\xC3\xAB\"\r\n\r\n");
    // Built in pieces because a literal with a zero inside would be cut at it. The zero must
    // survive encoding, hence the explicit length of 5 below.
    wxString nul("a");
    nul += wxUniChar(0);
    nul += "b";
    ASSERT_TRUE(EncodeTextLines({nul}, bytes));
    EXPECT_EQ(bytes, std::string("a\0b\r\n", 5));
}

TEST(SetFileIo, AtomicWriteReplacesAndKeepsPermissions)
{
    testsupport::TempDir dir;
    const wxString path = dir.File("set.ibl");
    PutFile(path, "old content\r\n");
    // A file put in place of another brings its own mode, so 0640 remains just when the writer
    // carries it over.
    ASSERT_EQ(::chmod(path.fn_str(), 0640), 0);
    ASSERT_TRUE(WriteTextFileLines(path, {"[Header]", "Name = \"new\""}));
    EXPECT_EQ(FileBytes(path), "[Header]\r\nName = \"new\"\r\n");
    struct stat st;
    ASSERT_EQ(::stat(path.fn_str(), &st), 0);
    // The mask removes the file-type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);  // no temporary file left behind

    // A bare name writes into the current folder.
    const wxString old = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(dir.Path()));
    EXPECT_TRUE(WriteTextFileLines("bare.ibl", {"x"}));
    // The current folder belongs to the whole process, so it is put back before anything else uses
    // a relative path.
    wxSetWorkingDirectory(old);
    EXPECT_EQ(FileBytes(dir.File("bare.ibl")), "x\r\n");
}

TEST(SetFileIo, FailedWriteLeavesTheOldFile)
{
    testsupport::TempDir dir;
    const wxString path = dir.File("set.ibl");
    const std::string old = "[Header]\r\nName = \"keep me\"\r\n";
    PutFile(path, old);

    // The disk fills up halfway: a file-size limit makes the write fail even for root.
    std::vector<wxString> big(2000, wxString(100, 'x'));
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when the limit is passed. Ignored, it lets the write
    // return an error that the code under test can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copied from the saved limits so that the hard limit stays as it was. Lowering that too could
    // not be undone without privileges.
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteTextFileLines(path, big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the first expectation, so a failing check cannot leave
    // them in force for later tests.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // No such folder; a folder in the way of the target.
    EXPECT_FALSE(WriteTextFileLines(dir.File("no/such/set.ibl"), {"x"}));
    // A folder cannot be replaced by renaming a file onto it, so this failure can come after the
    // new content has been written. The count of 2 below is set.ibl and this folder.
    ASSERT_TRUE(wxMkdir(dir.File("taken.ibl")));
    EXPECT_FALSE(WriteTextFileLines(dir.File("taken.ibl"), {"x"}));
    EXPECT_TRUE(wxDirExists(dir.File("taken.ibl")));
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(SetFileIo, Utf8ThatDecodesToNoCharacterCannotBeDecoded)
{
    // In UTF-8 only a sequence led by 0xED (a surrogate) or by 0xF0 and above
    // can give what is no character; the same file with a real four-byte
    // character reads.
    const std::string text = "[Header]\nName = \"Zo\xC3\xAB ";
    EXPECT_EQ(U8Lines(Decode(text + "\xF0\x9F\x98\x80\"")), (std::vector<std::string>{"[Header]", "Name = \"Zo\xC3\xAB \xF0\x9F\x98\x80\""}));
    // These stand for 0xD800, 0xDFFF and 0x110000. They must make decoding fail, not fall back to
    // Latin-1 as the stray bytes in EncodingsAreDetected do.
    for (const char* bad : {"\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80"}) {
        const std::string bytes = text + bad + "\"";
        std::vector<wxString> lines;
        EXPECT_FALSE(DecodeTextLines(bytes.data(), bytes.size(), lines)) << bad;
        EXPECT_TRUE(lines.empty());
    }
}

TEST(SetFileIo, TextLinesKeepLinesInOneBufferAndCanBeFilledAgain)
{
    TextLines lines;
    lines.Add(L"first");
    lines.Add({});
    lines.Add(L"third");
    EXPECT_EQ(lines.Strings(), (std::vector<wxString>{"first", "", "third"}));
    EXPECT_EQ(lines, TextLines({"first", "", "third"}));
    // Lists are compared by their text and by their number of lines, so one more letter or one
    // line fewer makes them differ.
    EXPECT_NE(lines, TextLines({"first", "", "thirds"}));
    EXPECT_NE(lines, TextLines({"first", ""}));

    // Decoding into a list that holds lines replaces them.
    const std::string bytes = "a\r\nb";
    ASSERT_TRUE(DecodeText(bytes.data(), bytes.size(), lines));
    EXPECT_EQ(lines, TextLines({"a", "b"}));
}

TEST(SetFileIo, LinesBuiltFromPiecesLongerThanTheBuilderHolds)
{
    // ASCII pieces gather in a buffer of 512 characters; longer lines and
    // numbers of hundreds of digits flush it as they go.
    const std::string longAscii(1500, 'k');
    const wxString longText(wxString::FromUTF8("\xC3\xAB") + wxString(700, 'w'));
    TextLines lines;
    // Each piece tests a different way past the buffer: 1500 characters at once, a number of 301
    // digits before its point, and text that starts outside ASCII. The order in the result shows
    // that what was gathered is flushed before longer text follows. The 5 for Int counts digits
    // without the sign, giving "-00042".
    TextLine(lines).Ascii(longAscii.c_str()).Char('=').Fixed(1e300, 6).Text(longText).Int(-42, 5).End();
    TextLine(lines).Key("BG", "u").Fixed(0.5, 6).End();
    char number[kMaxFixedText];
    // FormatFixed returns the length it wrote, which bounds the string taken from the buffer.
    const std::string expected =
        longAscii + "=" + std::string(number, FormatFixed(number, sizeof number, 1e300, 6)) + "\xC3\xAB" +
        std::string(700, 'w') + "-00042";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(U8(lines.Strings()[0]), expected);
    EXPECT_EQ(U8(lines.Strings()[1]), "BGu = 0.500000");
}

// Opening a FIFO for reading normally blocks until a writer appears, so a load that simply opened
// the path would hang. It has to be reported as unreadable, like a missing file.
TEST(SetFileIo, AFifoNamedAsASetFileIsRefusedAtOnce)
{
    testsupport::TempDir dir;
    const wxString fifo = dir.File("x.ibl");
    ASSERT_TRUE(testsupport::MakeFifo(fifo.ToStdString()));
    SetFileData d;
    SetFileProblem problem = SET_FILE_READ;
    bool loaded = true;
    EXPECT_TRUE(testsupport::EndsWithoutWaitingOnFifos([&] { loaded = LoadSetFile(fifo, d, &problem); },
                                                       {fifo.ToStdString()}));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(problem, SET_FILE_UNREADABLE);
}
