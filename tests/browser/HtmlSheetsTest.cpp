// The HTML sheets: the lines of a content page and of a contact sheet for a
// made collection, their thumbnails, a strict check that every tag is closed,
// and the pages as headless Chromium renders them.
#include "browser/HtmlSheets.h"
#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "sets/TextFiles.h"
#include "sets/SetFileFormat.h"
#include "tests/support/CollectionFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uri.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

using testsupport::Collection;
using testsupport::CrLfText;

namespace {

// A w x h float image of one colour saved as Radiance HDR.
void WriteHdr(const wxString& path, int w, int h, float r, float g, float b)
{
    // The colour is written row by row through GetScanLine because FreeImage may pad the rows.
    // Callers give one channel a clear lead where they later count pixels of that colour.
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < w; ++x) p[x] = {r, g, b};
    }
    SaveImage(image.get(), std::string(path.fn_str()), FIF_HDR);
}

// A 32-bit PNG with alpha, which JPEG cannot take as it is.
void WriteRgbaPng(const wxString& path, int w, int h, BYTE r, BYTE g, BYTE b)
{
    ImagePtr image(FreeImage_Allocate(w, h, 32));
    for (int y = 0; y < h; ++y) {
        BYTE* p = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < w; ++x, p += 4) {
            // FreeImage's byte order depends on the platform, so the channels go in through its
            // index constants and not in a fixed order.
            p[FI_RGBA_RED] = r;
            p[FI_RGBA_GREEN] = g;
            p[FI_RGBA_BLUE] = b;
            p[FI_RGBA_ALPHA] = 255;
        }
    }
    FreeImage_Save(FIF_PNG, image.get(), path.fn_str(), 0);
}

std::vector<wxString> Utf8(std::initializer_list<const char*> lines)
{
    // The literals hold UTF-8 bytes. Converting them explicitly keeps the accents right whatever
    // the locale of the test run is.
    std::vector<wxString> out;
    for (const char* line : lines) out.push_back(wxString::FromUTF8(line));
    return out;
}

// Every element closed in order (META, BR and IMG have no end), every
// character reference one of those the pages use; the first fault, or empty.
wxString TagFault(const std::vector<wxString>& page)
{
    // The lines are joined first, so a tag or an element may run over several of them. The scan
    // then goes through the text once, with a stack of the open elements.
    wxString text;
    for (const wxString& line : page) text << line << "\n";
    static const std::set<wxString> empty = {"META", "BR", "IMG"};
    std::vector<wxString> open;
    size_t i = 0;
    while (i < text.length()) {
        const wxUniChar c = text[i];
        if (c == '&') {
            const size_t end = text.find(';', i);
            // A reference runs to the next semicolon, wherever that is. For "Tom & Jerry;" the
            // candidate is "& Jerry;", which is not in the list and is reported.
            const wxString ref = end == wxString::npos ? wxString() : text.substr(i, end - i + 1);
            if (ref != "&amp;" && ref != "&lt;" && ref != "&gt;" && ref != "&quot;" && ref != "&nbsp;")
                return "stray & at " + text.substr(i, 12);
            i = end + 1;
            continue;
        }
        // A > that ends a tag is consumed with the tag below, so one met here stands in the text
        // and should have been written as &gt;.
        if (c == '>') return "stray > at " + text.substr(i, 12);
        if (c != '<') {
            ++i;
            continue;
        }
        size_t end = i + 1;
        // Inside double quotes a > belongs to the attribute's value and does not end the tag.
        // Ampersands within a tag are not checked, since the scan jumps from the < to behind the
        // >.
        bool quoted = false;
        while (end < text.length() && (quoted || text[end] != '>')) {
            if (text[end] == '"') quoted = !quoted;
            if (!quoted && text[end] == '<') return "< inside a tag at " + text.substr(i, 20);
            ++end;
        }
        if (end >= text.length()) return "unended tag at " + text.substr(i, 20);
        const wxString tag = text.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.StartsWith("!DOCTYPE")) continue;
        const bool closing = tag.StartsWith("/");
        // The name is cut at the first space and put in capitals, so "TD id=..." gives TD, and the
        // pages' lower-case img and b compare like the rest.
        const wxString name = (closing ? tag.Mid(1) : tag).BeforeFirst(' ').Upper();
        if (closing) {
            // The end tag must match the element opened last, which is stricter than a browser:
            // "<TR><TD></TR>" is a fault here although browsers accept it.
            if (open.empty() || open.back() != name)
                return "</" + name + "> closes " + (open.empty() ? wxString("nothing") : open.back());
            open.pop_back();
        } else if (!empty.count(name)) {
            open.push_back(name);
        }
    }
    // The innermost element still open is named.
    return open.empty() ? wxString() : "unclosed " + open.back();
}

// The file names in the page's img elements, in page order.
std::vector<wxString> ImageSources(const std::vector<wxString>& page)
{
    std::vector<wxString> sources;
    for (const wxString& line : page) {
        const int at = line.Find("<img src");
        if (at == wxNOT_FOUND) continue;
        // The cell before the image has quotes of its own, as in id="", so the search for the
        // value starts at the img. "<img src =" with a space is found too. The name is returned as
        // written in the page, still percent-encoded.
        sources.push_back(line.Mid(size_t(at)).AfterFirst('"').BeforeFirst('"'));
    }
    return sources;
}

// Runs chromium headless on a local page with `extra` arguments; its standard
// output (the DOM for --dump-dom). False when it cannot run.
bool RunChromium(const wxString& page, const std::vector<std::string>& extra, std::string& out)
{
    // A profile of its own keeps the run apart from any other Chromium profile, and it goes away
    // together with the output file.
    testsupport::TempDir profile;
    const std::string outFile = std::string(profile.File("out.txt").fn_str());
    std::vector<std::string> args = {"timeout", "120", "chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                     "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync",
                                     "--user-data-dir=" + std::string(profile.File("profile").fn_str())};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("file://" + std::string(page.fn_str()));
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on. execvp wants the
    // list to end with a null pointer.
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // In the child, standard output goes to the file and the error stream is dropped. execvp comes
    // back only on failure, and then _exit ends the child without running the test program's exit
    // handlers or flushing its buffers a second time.
    if (pid == 0) {
        const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // The fork is checked before the wait, since waitpid with -1 would wait for any child. A
    // missing program ends with 127 and a run stopped by timeout with a code other than 0, so both
    // give false.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    out = testsupport::FileBytes(profile.File("out.txt"));
    return true;
}

// Pixels of the picture whose channel `c` (0 red, 1 green, 2 blue) stands
// out above both others: where a thumbnail of that colour shows.
int PixelsOfChannel(const wxImage& image, int c)
{
    int n = 0;
    const unsigned char* p = image.GetData();
    // The remainder picks the two other channels: for blue (2) these are 0 and 1. White, black and
    // grey have equal channels and do not reach the margin of 60, so the page's background and
    // text are left out. An icon pixel of (220, 30, 30) counts as red.
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i, p += 3)
        n += p[c] > p[(c + 1) % 3] + 60 && p[c] > p[(c + 2) % 3] + 60;
    return n;
}

// A page rendered by headless Chromium, as a picture.
wxImage Screenshot(const wxString& page)
{
    testsupport::TempDir dir;
    const wxString shot = dir.File("shot.png");
    std::string ignored;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. On failure the picture stays invalid, and the callers stop on IsOk.
    EXPECT_TRUE(RunChromium(page, {"--window-size=900,2000", "--screenshot=" + std::string(shot.fn_str())},
                            ignored))
        << "chromium could not render the page (tools/setup.sh installs it)";
    wxImage image;
    if (wxFileName::FileExists(shot)) image.LoadFile(shot, wxBITMAP_TYPE_PNG);
    return image;
}

// The head that both kinds of page share. The null entry keeps the place of the title, the one
// line in it that changes.
const char* const kHead[] = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">",
    "<HTML>",
    "<HEAD>",
    nullptr, // the title
    "<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">",
    "<STYLE>",
    "  BODY {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}",
    "  TABLE {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}",
    "</STYLE>",
    "</HEAD>",
    "<BODY>",
};

std::vector<wxString> Head(const wxString& title, const wxString& file)
{
    std::vector<wxString> lines;
    // Title and file name go in as given, so a caller passes the escaped form, such as "Strände
    // &amp; Meer".
    for (const char* line : kHead) lines.push_back(line ? wxString(line) : "<TITLE>" + title + "</TITLE>");
    lines.push_back("<FONT size=4>" + title + "</FONT><BR><BR>");
    lines.push_back(" <FONT size=3>Filename: " + file + "</FONT>");
    lines.push_back("<BR>");
    return lines;
}

void ExpectLines(const std::vector<wxString>& got, const std::vector<wxString>& want)
{
    // The loop runs to the end of the longer list and puts "(none)" for what is absent, so a
    // missing or extra line shows up with its number instead of as two long dumps.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
        const wxString g = i < got.size() ? got[i] : wxString("(none)");
        const wxString w = i < want.size() ? want[i] : wxString("(none)");
        EXPECT_EQ(g, w) << "line " << i + 1;
    }
}

} // namespace

TEST(SheetValues, LastLineOfAKeyWinsAndOnlyTheLineOwnKeyCounts)
{
    const SheetValues v = ReadSheetValues(TextLines(Utf8({
        "Name = \"first\"", "[Header]", "Name = \"second\"", "Comment = \"Height and BGu in words\"", "Height = 2",
        "[Sun]", "; Name = \"a comment\"", "SUNname = \"Sun\"", "  [Light1]", "[Light2] x", "[Plate1]",
        "BGmap = 4.9", "EVmap = -3", "EVmulti = 2.5",
    })));
    // Of the three Name lines the last real one counts. The later one starts with a semicolon and
    // is a comment.
    EXPECT_EQ(v.name, "second");
    // "Height" and "BGu" inside the comment's text must not be taken for keys, so the distance
    // below still comes from the Height line.
    EXPECT_EQ(v.comment, "Height and BGu in words");
    EXPECT_FLOAT_EQ(v.distance, 2.0f);
    // [Sun], the indented [Light1] and [Light2] with text behind it are counted. [Plate1] is not a
    // light.
    EXPECT_EQ(v.lightCount, 3);
    // 4.9 is cut to 4. BGmap and EVmap stand after [Plate1] here and are read all the same, unlike
    // the header keys in the next test.
    EXPECT_EQ(v.maps[0].projection, 4);
    EXPECT_EQ(v.maps[1].projection, -3);
    EXPECT_FLOAT_EQ(v.maps[1].multiply, 2.5f);
    EXPECT_FALSE(v.iconFound);
    EXPECT_FALSE(v.maps[0].found) << "a map is there with its file key only";
}

TEST(SheetValues, HeaderKeysCountInTheHeaderOnly)
{
    // Each header key written again in every other section changes nothing.
    std::vector<wxString> lines = Utf8({"[Header]", "ICOfile = \"icon.jpg\"", "Name = \"n\"", "Author = \"a\"",
                                        "Link = \"l\"", "Location = \"p\"", "Comment = \"c\"", "Height = 2"});
    // The marker itself serves as the value, so a wrong result names the section it leaked from.
    // It also puts "[Sun]" and "[Light1]" inside quoted values, where they must not count as
    // lights: the count stays at 2.
    for (const char* marker : {"[Background]", "[Enviroment]", "[Reflection]", "[Sun]", "[Light1]", "[Plate1]"}) {
        lines.push_back(marker);
        for (const char* key : {"ICOfile", "Name", "Author", "Link", "Location", "Comment"})
            lines.push_back(wxString(key) + " = \"" + marker + "\"");
        lines.push_back("Height = 7");
    }
    const SheetValues v = ReadSheetValues(TextLines(lines));
    EXPECT_EQ(v.icon, "icon.jpg");
    EXPECT_EQ(v.name, "n");
    EXPECT_EQ(v.author, "a");
    EXPECT_EQ(v.link, "l");
    EXPECT_EQ(v.location, "p");
    EXPECT_EQ(v.comment, "c");
    EXPECT_FLOAT_EQ(v.distance, 2.0f);
    EXPECT_EQ(v.lightCount, 2);
}

TEST(SheetText, EscapesAndLinks)
{
    EXPECT_EQ(EscapeHtml("<b>\"Tom & Jerry\"</b>"), "&lt;b&gt;&quot;Tom &amp; Jerry&quot;&lt;/b&gt;");
    // Accents need no reference because the page declares UTF-8, and % has a meaning in URLs only.
    EXPECT_EQ(EscapeHtml(wxString::FromUTF8("Île 100%")), wxString::FromUTF8("Île 100%"));
    const struct { const char* link; bool web; } cases[] = {
        {"http://example.org", true}, {"HTTPS://example.org/x?a=1&b=2", true}, {"  https://x", true},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"example.org", false}, {"", false},
        {"data:text/html,<b>", false},
    };
    // The scheme decides, in either case and after leading blanks. An address without a scheme,
    // such as example.org, is not taken for a link.
    for (const auto& c : cases) EXPECT_EQ(IsWebLink(c.link), c.web) << c.link;

    const struct { const char* name; const char* url; } names[] = {
        {"html_set-1.jpg", "html_set-1.jpg"}, {"html_a#b.jpg", "html_a%23b.jpg"}, {"html_100%.jpg", "html_100%25.jpg"},
        {"html_what?.jpg", "html_what%3F.jpg"}, {"a b&\"<>.jpg", "a%20b%26%22%3C%3E.jpg"},
        {"\xC3\x8Ele~.jpg", "%C3%8Ele~.jpg"},
    };
    // In a URL # would start a fragment, ? a query and % an escape, so the file would not be
    // found. Other characters are encoded byte by byte in UTF-8: Î is the two bytes C3 8E and
    // becomes %C3%8E.
    for (const auto& n : names) EXPECT_EQ(UrlEncodedName(wxString::FromUTF8(n.name)), n.url) << n.name;
}

// Three sets that between them cover a full entry, clashing names with a missing file, and an
// empty set. An odd number of them leaves the last row of a contact sheet half filled.
class Sheets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set 0: a 32-bit icon and a background only, in a file with two Name lines.
        m_first = m_c.AddSet(
            "beach", "Beach.ibl",
            CrLfText({"[Header]", "ICOfile = \"set.png\"", "Name = \"First\"", "Name = \"Strände & Meer\"",
                      "Author = \"Zoë\"", "Location = \"Île\"", "Comment = \"<b>&\"", "Height = 1.5",
                      "[Background]", "BGfile = \"sky.hdr\"", "BGmap = 0", "BGu = 0.25", "BGv = -0.5",
                      "BGheight = 12", "[Sun]", "; Name = \"not the name\"", "SUNname = \"Sun\""}));
        // The icon is red and the background green, so the Chromium test can tell the thumbnails
        // apart by counting pixels.
        WriteRgbaPng(m_c.SetFolder("beach") + "/set.png", 64, 64, 220, 30, 30);
        WriteHdr(m_c.SetFolder("beach") + "/sky.hdr", 64, 32, 0.1f, 0.8f, 0.1f);
        // Set 1: icon and background share a stem, a javascript link, all three maps.
        m_second = m_c.AddSet(
            "dunes", "Dunes.ibl",
            CrLfText({"ICOfile = \"set.jpg\"", "Name = \"Dunes\"", "Link = \"javascript:alert(1)\"",
                      "BGfile = \"set.hdr\"", "BGmap = -3", "EVfile = \"env.hdr\"", "EVmap = 8", "EVmulti = 2",
                      "EVgamma = 1", "REFfile = \"missing.hdr\"", "REFmap = 4", "[Sun]", "[Light1]"}));
        testsupport::WriteImage(m_c.SetFolder("dunes") + "/set.jpg", 64, 64, FIF_JPEG, 30, 30, 220);
        WriteHdr(m_c.SetFolder("dunes") + "/set.hdr", 64, 32, 0.9f, 0.9f, 0.1f);
        WriteHdr(m_c.SetFolder("dunes") + "/env.hdr", 64, 32, 0.1f, 0.8f, 0.8f);
        // Set 2: neither name nor comment, nothing to show.
        m_third = m_c.AddSet("empty", "e.sdr", "");
        // The pages go outside the collection, so their thumbnails do not meet the files of a set
        // unless a test chooses a set's folder.
        m_pages = m_c.Parent() + "/pages";
        wxFileName::Mkdir(m_pages);
    }

    std::vector<SheetSet> Sets() const
    {
        // The order matters: a set's position gives the number in its thumbnail's name, so dunes
        // becomes html_icon1.jpg.
        return {{m_first, m_c.SetFolder("beach")}, {m_second, m_c.SetFolder("dunes")},
                {m_third, m_c.SetFolder("empty")}};
    }

    Collection m_c;
    wxString m_first, m_second, m_third, m_pages;
};

TEST_F(Sheets, ContentPageLinesThumbnailsAndTags)
{
    const wxString page = m_pages + "/Beach.html";
    SheetThumbnails made;
    // The page's path is needed before the page exists, because the thumbnails are named for its
    // folder. They are gathered in made and reach that folder with WriteSheet.
    const std::vector<wxString> lines = ContentSheetLines(m_first, m_c.SetFolder("beach"), page, made);

    std::vector<wxString> want = Head(wxString::FromUTF8("Strände &amp; Meer"), m_first);
    // The values show the number formats: Height = 1.5 prints as 1.500000, while BGheight = 12
    // stays 12. Projection code 0 reads "spherical". The icon's table spans 4 rows and a map's
    // table 7.
    for (const char* line : {
             "<TABLE width=\"100%\">", "  <TBODY>", "  <TR>",
             "    <TD id=\"\" width=125 rowSpan=4 border=\"0\"><img src=\"html_set.jpg\"></TD>", "    <TD>",
             "      <P>Comment</P></TD>", "    <TD>&lt;b&gt;&amp;</TD></TR>", "  <TR>", "    <TD>Author </TD>",
             "   <TD>Zoë</TD></TR>", "  <TR>", "    <TD>Location </TD>", "    <TD>Île<BR></TD>", "  </TR>",
             "   <TR>", "    <TD>Distance from Ground</TD>", "    <TD>1.500000</TD>", "  </TR>", "   <TR>",
             "    <TD>Filename</TD>", "    <TD>set.png</TD>", "  </TR>", "   <TR>", "    <TD> </TD>",
             "    <TD> </TD>", "  </TR>", "  </TBODY>", "</TABLE>",
             "<p><FONT size=3>Background</FONT></p>", "<TABLE width=\"100%\">", "  <TBODY>", "  <TR>",
             "    <TD id=\"\" width=125 rowSpan=7 border=\"0\"><img src =\"html_sky.jpg\"></TD>",
             "    <TD width=100>Shift U</TD>", "    <TD>0.250000</TD></TR>", "  <TR>", "    <TD>Shift V</TD>",
             "    <TD>-0.500000</TD>", "  </TR>", "   <TR>", "    <TD>Projection</TD>", "    <TD>spherical</TD>",
             "  </TR>", "  <TR>", "    <TD>Height</TD>", "    <TD>12</TD>", "  </TR>", "   <TR>",
             "    <TD>Filename</TD>", "    <TD>sky.hdr</TD>", "  </TR>", "  </TBODY>", "</TABLE>", "</BODY>",
             "</HTML>", ""})
        want.push_back(wxString::FromUTF8(line));
    ExpectLines(lines, want);
    EXPECT_EQ(TagFault(lines), "");
    // The icon and the background, counted while the lines are made and before WriteSheet has run.
    EXPECT_EQ(made.written, 2);
    EXPECT_TRUE(made.unreadable.empty());

    // Thumbnails beside the page once it is written, JPEG that decodes, the alpha icon included.
    ASSERT_TRUE(WriteSheet(page, lines, made));
    for (const wxString& name : {wxString("html_set.jpg"), wxString("html_sky.jpg")}) {
        const ImagePtr thumb = LoadImageFile(std::string((m_pages + "/" + name).fn_str()));
        ASSERT_TRUE(thumb) << name;
        // The type is read from the file's contents, so a PNG merely renamed to .jpg would fail.
        EXPECT_EQ(FreeImage_GetFileType((m_pages + "/" + name).fn_str(), 0), FIF_JPEG) << name;
        EXPECT_LE(std::max(FreeImage_GetWidth(thumb.get()), FreeImage_GetHeight(thumb.get())), 128u);
    }
}

TEST_F(Sheets, SharedStemsGetTheirOwnThumbnailsAndOnlyWebLinksAreLinks)
{
    const wxString page = m_pages + "/Dunes.html";
    SheetThumbnails made;
    const std::vector<wxString> lines = ContentSheetLines(m_second, m_c.SetFolder("dunes"), page, made);
    EXPECT_EQ(TagFault(lines), "");
    const std::vector<wxString> sources = ImageSources(lines);
    ASSERT_EQ(sources.size(), 3u) << "icon, background, environment";
    EXPECT_EQ(sources[0], "html_set.jpg");
    // set.jpg and set.hdr would both become html_set.jpg. The icon comes first and keeps the name,
    // and the background adds its kind. env.hdr clashes with nothing and stays plain.
    EXPECT_EQ(sources[1], "html_set_background.jpg");
    EXPECT_EQ(sources[2], "html_env.jpg");
    ASSERT_TRUE(WriteSheet(page, lines, made));
    for (const wxString& name : sources) EXPECT_TRUE(LoadImageFile(std::string((m_pages + "/" + name).fn_str())));
    ASSERT_EQ(made.unreadable.size(), 1u);
    // The missing reflection is reported with its full path, and the rest of the page is still
    // made and written.
    EXPECT_EQ(made.unreadable[0], m_c.SetFolder("dunes") + "/missing.hdr");

    wxString text;
    // Joined so that one search can check a label together with the cell on the line after it.
    for (const wxString& line : lines) text << line << "\n";
    // The search minds the case, and none of the page's other tags begins with a capital A, so one
    // match would mean a link.
    EXPECT_FALSE(text.Contains("<A")) << "no javascript: link";
    EXPECT_TRUE(text.Contains("    <TD>Link</TD>\n    <TD>javascript:alert(1)</TD>\n"));
    EXPECT_TRUE(text.Contains("<p><FONT size=3>Enviroment</FONT></p>"));
    EXPECT_TRUE(text.Contains("<p><FONT size=3>Reflection</FONT></p>"));
    EXPECT_TRUE(text.Contains("    <TD>Projection</TD>\n    <TD>spherical</TD>")) << "code -3";
    // Without a label the value cell is left out and the row ends directly after the word.
    EXPECT_TRUE(text.Contains("    <TD>Projection</TD>\n  </TR>")) << "code 8 has no label";
    EXPECT_TRUE(text.Contains("    <TD>Projection</TD>\n    <TD>rectangular</TD>"));
    EXPECT_TRUE(text.Contains("    <TD>Multiply</TD>\n    <TD>2.000000</TD>"));
    // The missing reflection gets a blank cell, not an image without a file.
    EXPECT_TRUE(text.Contains("    <TD id=\"\" width=125 rowSpan=7 border=\"0\">&nbsp;</TD>"));
    EXPECT_FALSE(text.Contains("Distance from Ground")) << "no Height line";

    // A web link is one.
    const wxString linked = m_c.AddSet("web", "w.ibl", CrLfText({"Link = \"https://example.org/?a=1&b=2\""}));
    const std::vector<wxString> web = ContentSheetLines(linked, m_c.SetFolder("web"), page, made);
    EXPECT_NE(std::find(web.begin(), web.end(),
                        "    <TD><A HREF= \"https://example.org/?a=1&amp;b=2\">https://example.org/?a=1&amp;b=2</A></TD>"),
              web.end());
}

TEST_F(Sheets, ContactSheetOfAnOddCountClosesEveryRow)
{
    // A folder whose name holds the page's name: the thumbnails still go beside the page.
    const wxString folder = m_pages + "/index.html-pages";
    // A thumbnail path made by cutting "index.html" out of the page's path would cut at the
    // folder's name and miss.
    wxFileName::Mkdir(folder);
    const wxString page = folder + "/index.html";
    SheetThumbnails made;
    const std::vector<wxString> lines = ContactSheetLines(Sets(), m_c.Folder(), page, made);
    EXPECT_EQ(TagFault(lines), "");
    // The third set has no icon, so it has no image either.
    EXPECT_EQ(ImageSources(lines), (std::vector<wxString>{"html_icon0.jpg", "html_icon1.jpg"}));
    ASSERT_TRUE(WriteSheet(page, lines, made));
    for (const wxString& name : ImageSources(lines))
        EXPECT_TRUE(LoadImageFile(std::string((folder + "/" + name).fn_str()))) << name;

    std::vector<wxString> want = Head("collection", m_c.Folder());
    want.push_back("<TABLE width=\"100%\">");
    want.push_back("  <TBODY>");
    // The iterators below step want.size() lines into the page, which is valid only if the page is
    // longer than that.
    ASSERT_GT(lines.size(), want.size());
    ExpectLines(std::vector<wxString>(lines.begin(), lines.begin() + long(want.size())), want);
    // The first cell whole.
    const std::vector<wxString> cell = Utf8({
        "  <TR>", "    <TD id=\"\">", "    <b>Strände &amp; Meer</b>", "<TABLE width=\"100%\">", "  <TBODY>",
        "  <TR>", "    <TD id=\"\" width=125 rowSpan=6 border=\"0\"><img src=\"html_icon0.jpg\"></TD>",
        "    <TD>", "      <P>Comment</P></TD>", "    <TD>&lt;b&gt;&amp;</TD></TR>", "  <TR>",
        "    <TD>Author </TD>", "   <TD>Zoë</TD></TR>", "  <TR>", "    <TD>Location </TD>", "    <TD>Île</TD>",
        "  </TR>", "  <TR>", "    <TD>Filename </TD>", "    <TD>Beach.ibl</TD>", "  </TR>", "  <TR>",
        "    <TD></TD>", "    <TD>", "BG ", "</TD>", "  </TR>", "  <TR>", "    <TD># Lights </TD>",
        "    <TD>1</TD>", "  </TR>", "  </TBODY>", "</TABLE>", "    </TD>",
    });
    ExpectLines(std::vector<wxString>(lines.begin() + long(want.size()), lines.begin() + long(want.size() + cell.size())),
                cell);
    wxString text;
    for (const wxString& line : lines) text << line << "\n";
    // REF is listed although missing.hdr does not exist: the mark follows the key in the set file,
    // not the picture.
    EXPECT_TRUE(text.Contains("BG \nENV \nREF \n</TD>"));
    EXPECT_TRUE(text.Contains("    <TD>2</TD>")) << "two lights in the second set";
    EXPECT_TRUE(text.Contains("    <TD>e.sdr</TD>")) << "the set without a name has its cell";
    // After three sets the second row holds one cell and must still be closed before the table
    // ends. The last line of a page is empty, which gives the second line break here.
    EXPECT_TRUE(text.EndsWith("    </TD>\n  </TR>\n  </TBODY>\n</TABLE>\n</BODY>\n</HTML>\n\n"));

    // An empty collection: the head, an empty table and the end.
    const std::vector<wxString> none = ContactSheetLines({}, m_c.Folder(), page, made);
    // want still holds the head and the opening of the table, so only the closing lines are added.
    want.insert(want.end(), {"  </TBODY>", "</TABLE>", "</BODY>", "</HTML>", ""});
    ExpectLines(none, want);
}

TEST_F(Sheets, ChromiumShowsEveryThumbnailAndTheAccents)
{
    // One record for each page, so that each WriteSheet call puts down the thumbnails of its own
    // page only.
    SheetThumbnails made, madeForContact;
    const wxString content = m_pages + "/Beach.html";
    ASSERT_TRUE(WriteSheet(content, ContentSheetLines(m_first, m_c.SetFolder("beach"), content, made), made));
    const wxString contact = m_pages + "/index.html";
    ASSERT_TRUE(WriteSheet(contact, ContactSheetLines(Sets(), m_c.Folder(), contact, madeForContact),
                           madeForContact));

    std::string dom;
    ASSERT_TRUE(RunChromium(content, {"--dump-dom"}, dom)) << "chromium is needed (tools/setup.sh installs it)";
    const wxString text = wxString::FromUTF8(dom.data(), dom.size());
    EXPECT_TRUE(text.Contains(wxString::FromUTF8("<title>Strände &amp; Meer</title>"))) << text.Left(400);
    EXPECT_TRUE(text.Contains(wxString::FromUTF8("Zoë")));
    EXPECT_TRUE(text.Contains("&lt;b&gt;&amp;")) << "the comment shows as text";
    // The byte C3 that begins ë or ä in UTF-8 shows as Ã when a page is read as Latin-1, so this
    // catches a charset line that is missing or ignored.
    EXPECT_FALSE(text.Contains(wxString::FromUTF8("Ã")));

    // Every thumbnail on screen in its colour: the icons red and blue, the background green.
    const wxImage page = Screenshot(content);
    ASSERT_TRUE(page.IsOk());
    // The icon has 64 x 64 = 4096 pixels and the background 64 x 32 = 2048. The limits of 3000 and
    // 1500 leave room for JPEG edges and still fail when a picture is missing.
    EXPECT_GT(PixelsOfChannel(page, 0), 3000);
    EXPECT_GT(PixelsOfChannel(page, 1), 1500);
    const wxImage sheet = Screenshot(contact);
    ASSERT_TRUE(sheet.IsOk());
    EXPECT_GT(PixelsOfChannel(sheet, 0), 3000);
    // The contact sheet shows the icons only: red for the first set, blue for the second.
    EXPECT_GT(PixelsOfChannel(sheet, 2), 3000);
}

TEST_F(Sheets, ThumbnailsInTheSetFolderReplaceNoFileASetNames)
{
    // The set's icon has the name the background's thumbnail would take, and
    // a plate has the next one; the page goes into the set's own folder.
    const wxString folder = m_c.SetFolder("own");
    const wxString set = m_c.AddSet("own", "Own.ibl",
                                    CrLfText({"[Header]", "ICOfile = \"html_sky.jpg\"", "[Background]",
                                              "BGfile = \"sky.hdr\"", "[Plate1]",
                                              "PLATEthumb = \"html_sky_background.jpg\"",
                                              "PLATEpreview = \"html_icon1.jpg\""}));
    testsupport::WriteImage(folder + "/html_sky.jpg", 64, 64, FIF_JPEG, 220, 30, 30);
    testsupport::WriteImage(folder + "/html_sky_background.jpg", 64, 64, FIF_JPEG, 30, 30, 220);
    WriteHdr(folder + "/sky.hdr", 64, 32, 0.1f, 0.8f, 0.1f);
    // The bytes are kept before the sheet is made and compared afterwards, which would show even a
    // rewrite that looks the same.
    const std::string icon = testsupport::FileBytes(folder + "/html_sky.jpg");
    const std::string plate = testsupport::FileBytes(folder + "/html_sky_background.jpg");

    SheetThumbnails made;
    // The folder reached through a link still is the set's folder.
    const wxString link = m_c.Parent() + "/link";
    // The page's folder and the set's folder are now two different path strings for one place, so
    // comparing the strings would not find the clash.
    ASSERT_EQ(symlink(folder.fn_str(), link.fn_str()), 0);
    const std::vector<wxString> lines = ContentSheetLines(set, folder, link + "/Own.html", made);
    // The icon html_sky.jpg gets the usual prefix and becomes html_html_sky.jpg. For sky.hdr the
    // name html_sky.jpg is the icon and html_sky_background.jpg the plate, so the next try adds
    // _2.
    EXPECT_EQ(ImageSources(lines), (std::vector<wxString>{"html_html_sky.jpg", "html_sky_background_2.jpg"}));
    EXPECT_EQ(made.written, 2);
    EXPECT_TRUE(testsupport::FileBytes(folder + "/html_sky.jpg") == icon) << "the icon was replaced";
    EXPECT_TRUE(testsupport::FileBytes(folder + "/html_sky_background.jpg") == plate) << "the plate was replaced";

    // A contact sheet in that folder: the other set's cell would take the name of the first set's plate preview.
    const wxString other = m_c.AddSet("other", "o.ibl", CrLfText({"ICOfile = \"i.jpg\""}));
    testsupport::WriteImage(m_c.SetFolder("other") + "/i.jpg", 64, 64, FIF_JPEG, 30, 220, 30);
    testsupport::PutFile(folder + "/html_icon1.jpg", "not a thumbnail");
    const std::vector<wxString> sheet =
        ContactSheetLines({{set, folder}, {other, m_c.SetFolder("other")}}, m_c.Folder(), folder + "/index.html", made);
    const std::vector<wxString> sources = ImageSources(sheet);
    ASSERT_EQ(sources.size(), 2u);
    // The second set's icon would be html_icon1.jpg, which the first set names as PLATEpreview.
    // The names that every set on the sheet uses must be kept free, not just those of the set in
    // the cell.
    EXPECT_EQ(sources[1], "html_icon1_2.jpg");
    EXPECT_EQ(testsupport::FileBytes(folder + "/html_icon1.jpg"), "not a thumbnail");
    EXPECT_TRUE(testsupport::FileBytes(folder + "/html_sky.jpg") == icon) << "the icon was replaced";
}

TEST_F(Sheets, ChromiumShowsThumbnailsWhoseNamesHoldUrlCharacters)
{
    const wxString folder = m_c.SetFolder("odd");
    const wxString set = m_c.AddSet("odd", "Odd.ibl",
                                    CrLfText({"[Header]", "ICOfile = \"a#b.jpg\"", "[Background]",
                                              "BGfile = \"100%.hdr\"", "[Enviroment]", "EVfile = \"what?.hdr\""}));
    testsupport::WriteImage(folder + "/a#b.jpg", 64, 64, FIF_JPEG, 220, 30, 30);
    WriteHdr(folder + "/100%.hdr", 64, 32, 0.1f, 0.8f, 0.1f);
    WriteHdr(folder + "/what?.hdr", 64, 32, 0.1f, 0.1f, 0.9f);
    SheetThumbnails made;
    const wxString content = m_pages + "/Odd.html";
    const std::vector<wxString> lines = ContentSheetLines(set, folder, content, made);
    // The files on disk keep the plain names, such as html_a#b.jpg. Only the source in the page is
    // encoded.
    EXPECT_EQ(ImageSources(lines), (std::vector<wxString>{"html_a%23b.jpg", "html_100%25.jpg", "html_what%3F.jpg"}));
    EXPECT_EQ(TagFault(lines), "");
    ASSERT_TRUE(WriteSheet(content, lines, made));
    const wxImage page = Screenshot(content);
    ASSERT_TRUE(page.IsOk());
    // Each picture has a colour of its own, so a name that the browser cannot resolve shows up as
    // one count that is too low.
    EXPECT_GT(PixelsOfChannel(page, 0), 3000) << "the icon";
    EXPECT_GT(PixelsOfChannel(page, 1), 1500) << "the background";
    EXPECT_GT(PixelsOfChannel(page, 2), 1500) << "the environment";
}

namespace {

// What an HTML parser reads from a page: the names of its elements, the text
// of each table cell, bold text and title, and the sources of its images.
struct ParsedPage
{
    // libxml2 gives HTML element names in lower case, so they are compared in that form.
    std::set<std::string> elements;
    std::vector<wxString> texts;
    std::vector<wxString> imageSources;
};

ParsedPage ParseHtml(const std::string& bytes)
{
    ParsedPage page;
    // The encoding is given here so that the result does not hang on the page's own charset line.
    // Complaints are silenced and the parser may not use the network.
    htmlDocPtr doc = htmlReadMemory(bytes.data(), int(bytes.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // The empty result makes the callers' searches for their texts fail.
    if (!doc) return page;
    // A std::function, since the lambda has to call itself. The loop takes the siblings and the
    // call goes down to the children.
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(node->name);
            page.elements.insert(name);
            if (name == "td" || name == "b" || name == "title" || name == "font") {
                xmlChar* text = xmlNodeGetContent(node);
                // The parser has already resolved the references, so this is the text as a reader
                // sees it. The outer cell of a contact sheet yields the text of its whole inner
                // table, but the inner cells are listed as well. Blanks at both ends are cut
                // because labels such as "Author " carry them.
                page.texts.push_back(wxString::FromUTF8(reinterpret_cast<const char*>(text)).Trim().Trim(false));
                xmlFree(text);
            }
            if (name == "img") {
                xmlChar* src = xmlGetProp(node, reinterpret_cast<const xmlChar*>("src"));
                if (src) page.imageSources.push_back(wxString::FromUTF8(reinterpret_cast<const char*>(src)));
                xmlFree(src);
            }
            walk(node->children);
        }
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return page;
}

bool Holds(const std::vector<wxString>& texts, const wxString& text)
{
    // The whole text must be equal, so a value that was escaped twice or cut short is not found.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

// Names and texts that would be markup, a reference or part of a URL: the
// pages, read back by an HTML parser, hold each as text, and each thumbnail
// under the name it was written as. A set file's values hold no double
// quote, so quotes come in through the file names.
TEST_F(Sheets, HostileValuesStayTextAndNamesStayNames)
{
    // "&amp;" in a value must come back as these five characters, so text that looks escaped has
    // to be escaped again. The last entry has characters of two, three and four UTF-8 bytes, and
    // its literal is split after \x9F because the e behind it would be read as another hex digit.
    const char* const hostile[] = {"<script>alert(1)</script>", "say \"hi\" <b>", "fish & chips &amp;",
                                   "#top", "100% <i>", "Stra\xC3\x9F" "e \xE2\x82\xAC\xF0\x9F\x8C\x85"};
    int n = 0;
    for (const char* raw : hostile) {
        const wxString value = wxString::FromUTF8(raw);
        wxString text = value, name = value;
        // Two variants of each value: text goes into the set file and loses its quotes, while name
        // becomes a file name and loses its slashes but keeps the quotes.
        text.Replace("\"", "");
        name.Replace("/", "_"); // one name of a file
        const wxString sub = wxString::Format("hostile%d", n++);
        wxString icon = text + ".jpg";
        icon.Replace("/", "_");
        // The empty file is made first to get the folder and the path, and is then filled through
        // the set file writer.
        const wxString set = m_c.AddSet(sub, name + ".ibl", "");
        TextLines lines;
        SetFileWriter out(lines);
        // The marker must come before the keys, as they belong to the header section.
        out.Marker(SetFileSection::Header);
        out.Text(SetFileKey::IconFile, icon);
        out.Text(SetFileKey::Name, text);
        out.Text(SetFileKey::Comment, text);
        out.Text(SetFileKey::Author, text);
        out.Text(SetFileKey::Location, text);
        out.Text(SetFileKey::Link, text);
        ASSERT_TRUE(WriteTextFile(set, lines));
        testsupport::WriteImage(m_c.SetFolder(sub) + "/" + icon, 16, 16, FIF_JPEG, 200, 20, 20);

        const wxString contentPage = m_pages + "/" + sub + ".html";
        SheetThumbnails made;
        ASSERT_TRUE(WriteSheet(contentPage, ContentSheetLines(set, m_c.SetFolder(sub), contentPage, made), made));
        const wxString contactPage = m_pages + "/" + sub + "-all.html";
        SheetThumbnails madeForContact;
        ASSERT_TRUE(WriteSheet(contactPage,
                               ContactSheetLines({{set, m_c.SetFolder(sub)}}, m_c.Folder(), contactPage, madeForContact),
                               madeForContact));
        for (const wxString& page : {contentPage, contactPage}) {
            const ParsedPage parsed = ParseHtml(testsupport::FileBytes(page));
            // The pages use neither element themselves, so one of them can only have come out of a
            // value. <b> could not be tested this way because the contact sheet has its own.
            EXPECT_EQ(parsed.elements.count("script") + parsed.elements.count("i"), 0u) << raw;
            EXPECT_TRUE(Holds(parsed.texts, text)) << raw;
            if (page == contentPage) {
                EXPECT_TRUE(Holds(parsed.texts, icon)) << raw << ": the Filename row";
                EXPECT_TRUE(Holds(parsed.texts, "Filename: " + set)) << raw << ": the head";
            } else {
                EXPECT_TRUE(Holds(parsed.texts, name + ".ibl")) << raw << ": the cell's file";
            }
            // ASSERT, because the first source is used below.
            ASSERT_EQ(parsed.imageSources.size(), 1u) << raw;
            // The source is a relative URL whose path, percent-decoded, is the
            // thumbnail's own file name: no part of it a fragment or query.
            const wxURI url(parsed.imageSources[0]);
            EXPECT_FALSE(url.HasFragment() || url.HasQuery() || url.HasScheme()) << parsed.imageSources[0];
            // For "#top" the content page holds html_%23top.jpg, which decodes to html_#top.jpg,
            // the name on disk. Left unencoded, the part from # on would be a fragment and the
            // path just html_.
            const wxString decoded = wxURI::Unescape(url.GetPath());
            EXPECT_TRUE(decoded.StartsWith("html_")) << decoded;
            EXPECT_TRUE(wxFileName::FileExists(m_pages + "/" + decoded)) << raw << ": " << parsed.imageSources[0];
        }
    }
}

// A failure at any step leaves the page's folder as it was, an older page
// and thumbnail of the same names included; so does a full disk.
TEST_F(Sheets, AFailedSheetLeavesThePagesFolderAsItWas)
{
    const wxString page = m_pages + "/Beach.html";
    testsupport::PutFile(page, "an older page");
    testsupport::PutFile(m_pages + "/html_sky.jpg", "an older thumbnail");
    testsupport::PutFile(m_pages + "/mine.txt", "the user's");
    // Taken after the older files are in place, so it covers their contents too.
    const auto before = testsupport::FolderSnapshot(m_pages);
    int steps = 0;
    for (int failing = 1; failing < 20; ++failing) {
        int attempts = 0;
        // Attempt number "failing" reports a fault, so the rounds break the batch at step 1, then
        // at step 2, and so on. Once the number is beyond the last step nothing fails and the
        // sheet is written, which ends the loop.
        g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
        SheetThumbnails made;
        const bool written = WriteSheet(page, ContentSheetLines(m_first, m_c.SetFolder("beach"), page, made), made);
        // The hook refers to variables of this round, so it is taken away before they go out of
        // scope.
        g_fileBatchFault = nullptr;
        if (written) {
            steps = failing;
            break;
        }
        EXPECT_FALSE(made.files.Failed().empty()) << failing;
        EXPECT_TRUE(made.unreadable.empty()) << failing << ": a thumbnail not written is no unreadable image";
        // ASSERT, since a folder that has changed would spoil the comparison in the rounds that
        // follow.
        ASSERT_EQ(testsupport::FolderSnapshot(m_pages), before) << failing;
    }
    // The first round without a fault is the 9th, so the batch has 8 steps. If no round succeeded,
    // steps would still be 0 and fail here. A change in the steps of a batch changes this number.
    EXPECT_EQ(steps, 9) << "two thumbnails and the page, two of them over older files";
    EXPECT_NE(testsupport::FileBytes(m_pages + "/html_sky.jpg"), "an older thumbnail");

    testsupport::SmallFileSystem disk(1024 * 1024);
    // Where no small file system can be set up, only the part with the full disk is skipped. The
    // checks above have already run.
    if (disk.Path().empty()) GTEST_SKIP() << disk.Reason();
    testsupport::PutFile(disk.Path() + "/index.html", "an older sheet");
    // The space is used up after the older sheet is stored, so there is something to lose and too
    // little room for the new files.
    ASSERT_TRUE(disk.FillLeaving(4096));
    const auto full = testsupport::FolderSnapshot(disk.Path());
    SheetThumbnails made;
    const wxString sheet = disk.Path() + "/index.html";
    EXPECT_FALSE(WriteSheet(sheet, ContactSheetLines(Sets(), m_c.Folder(), sheet, made), made));
    EXPECT_EQ(testsupport::FolderSnapshot(disk.Path()), full);
}
