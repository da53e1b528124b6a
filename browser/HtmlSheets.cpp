// The HTML sheets: set values, thumbnails and the pages' lines.
#include "browser/HtmlSheets.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "sets/OpenSet.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <wx/filename.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kMapHeadings[3] = {"Background", "Enviroment", "Reflection"};
const char* const kMapRoles[3] = {"background", "environment", "reflection"};
const char* const kMapFlags[3] = {"BG ", "ENV ", "REF "};

float NumberOf(std::wstring_view line) { return ToFloat(ParseDecimalValue(line)); }

bool InHeader(const SetFileRecord& r)
{
    return r.section == SetFileSection::Header || r.section == SetFileSection::None;
}

void Apply(const SetFileRecord& r, SheetValues& v)
{
    const std::wstring_view line = r.line;
    // The header's keys count in the header only (or before any section,
    // where a file without a "[Header]" marker has them).
    switch (r.key) {
    case SetFileKey::IconFile:
    case SetFileKey::Name:
    case SetFileKey::Author:
    case SetFileKey::Link:
    case SetFileKey::Location:
    case SetFileKey::Comment:
    case SetFileKey::Height:
        if (!InHeader(r)) return;
        break;
    default: break;
    }
    SheetMap* map = r.map >= 0 ? &v.maps[r.map] : nullptr;
    switch (r.key) {
    case SetFileKey::IconFile:
        v.icon = ParseTextValue(line);
        v.iconFound = true;
        break;
    case SetFileKey::Name: v.name = ParseTextValue(line); break;
    case SetFileKey::Author: v.author = ParseTextValue(line); break;
    case SetFileKey::Link: v.link = ParseTextValue(line); break;
    case SetFileKey::Location: v.location = ParseTextValue(line); break;
    case SetFileKey::Comment: v.comment = ParseTextValue(line); break;
    case SetFileKey::Height: v.distance = NumberOf(line); break;
    case SetFileKey::MapFile:
        map->file = ParseTextValue(line);
        map->found = true;
        break;
    case SetFileKey::MapCode: map->projection = TruncateToInt(ParseDecimalValue(line)); break;
    case SetFileKey::MapU: map->u = NumberOf(line); break;
    case SetFileKey::MapV: map->v = NumberOf(line); break;
    case SetFileKey::MapHeight: map->height = TruncateToInt(ParseDecimalValue(line)); break;
    case SetFileKey::MapMulti: map->multiply = NumberOf(line); break;
    case SetFileKey::MapGamma: map->gamma = NumberOf(line); break;
    default: break;
    }
}

// A 128-pixel JPEG of the image file as a file of `batch`, or false when
// none could be made (or written: the batch then has failed).
bool WriteThumbnail(const wxString& source, FileBatch& batch, const wxString& target)
{
    const ImagePtr image = LoadImageFile(std::string(source.fn_str()));
    if (!image) return false;
    ImagePtr thumb(FreeImage_MakeThumbnail(image.get(), 128, TRUE));
    // Types the thumbnail routine does not reduce go through float RGB.
    if (!thumb) {
        const ImagePtr floats = CopyAsFloatRGB(image.get());
        if (floats) thumb.reset(FreeImage_MakeThumbnail(floats.get(), 128, TRUE));
    }
    // SaveImage writes JPEG from 24 bits, whatever the thumbnail's depth.
    return thumb && SaveImage(thumb.get(), batch, std::string(target.fn_str()), FIF_JPEG);
}

fs::path Fs(const wxString& path) { return fs::path(std::string(path.fn_str())); }

// A path as the file system resolves it, so that two spellings of one file compare equal.
fs::path Resolved(const wxString& path)
{
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(Fs(path), ec);
    return ec ? Fs(path) : resolved;
}

// The files the sets of a page name, which no thumbnail may replace.
using NamedFiles = std::set<fs::path>;

void AddNamedFiles(const TextLines& lines, const wxString& setFolder, NamedFiles& named)
{
    ReadSetFileRecords(lines, [&](const SetFileRecord& r) {
        if (r.kind != SetFileRecord::Key || !IsSetFileNameKey(r.key)) return;
        const wxString name = ParseTextValue(r.line);
        if (!name.empty()) named.insert(Resolved(wxFileName(name).IsAbsolute() ? name : JoinPath(setFolder, name)));
    });
}

// The page's thumbnail of one image named in the set file: its file name
// (no folder), or empty when there is none.
class Thumbnails
{
public:
    Thumbnails(const wxString& pagePath, const wxString& setFolder, const NamedFiles& named, SheetThumbnails& report)
        : m_pageFolder(wxFileName(pagePath).GetPath()), m_setFolder(setFolder), m_named(named), m_report(report)
    {
    }

    wxString Make(const wxString& value, const wxString& preferredName, const wxString& otherName)
    {
        const wxString source = SetFileImagePath(m_setFolder, value);
        wxString name = Taken(preferredName) ? otherName : preferredName;
        for (int n = 2; Taken(name); ++n) name = wxString::Format("%s_%d.jpg", otherName.BeforeLast('.'), n);
        if (m_report.files.HasFailed()) return wxString(); // the sheet is not written
        if (source.empty() || !WriteThumbnail(source, m_report.files, JoinPath(m_pageFolder, name))) {
            if (!m_report.files.HasFailed()) m_report.unreadable.push_back(source.empty() ? value : source);
            return wxString();
        }
        m_used.insert(name);
        ++m_report.written;
        return name;
    }

private:
    // Used by another picture of the page, or a file a set names.
    bool Taken(const wxString& name) const
    {
        return m_used.count(name) || m_named.count(Resolved(JoinPath(m_pageFolder, name)));
    }

    wxString m_pageFolder;
    wxString m_setFolder;
    const NamedFiles& m_named;
    SheetThumbnails& m_report;
    std::set<wxString> m_used;
};

// One line of a page. Markup is taken only as the program's own literals;
// every other text goes in escaped, and a file name a page links to
// percent-encoded, so that no value of a set can become markup.
class HtmlLine
{
public:
    template <size_t N>
    explicit HtmlLine(const char (&markup)[N]) : m_line(markup)
    {
    }
    template <size_t N>
    HtmlLine& Markup(const char (&markup)[N])
    {
        m_line += markup;
        return *this;
    }
    // Text, or the value of a quoted attribute.
    HtmlLine& Text(const wxString& text)
    {
        m_line += EscapeHtml(text);
        return *this;
    }
    HtmlLine& Text(const char* text) { return Text(wxString(text)); }
    // A file beside the page, as the value of a quoted attribute.
    HtmlLine& FileUrl(const wxString& fileName) { return Text(UrlEncodedName(fileName)); }
    operator wxString() const { return m_line; }

private:
    wxString m_line;
};

wxString StemName(const wxString& value, const char* role)
{
    const wxString stem = value.BeforeFirst('.');
    return role ? "html_" + stem + "_" + role + ".jpg" : "html_" + stem + ".jpg";
}

wxString Fixed(float value) { return FloatDecimalText(value); }

wxString Int(int value) { return wxString::Format("%d", value); }

// The picture cell of a table; a missing thumbnail gets a blank cell, never
// an image without a file. The map tables write "src =", blank included.
wxString PictureCell(const wxString& thumbnail, int rowSpan, bool mapTable)
{
    HtmlLine cell("    <TD id=\"\" width=125 rowSpan=");
    cell.Text(Int(rowSpan)).Markup(" border=\"0\">");
    if (thumbnail.empty()) return cell.Markup("&nbsp;</TD>");
    if (mapTable)
        cell.Markup("<img src =\"");
    else
        cell.Markup("<img src=\"");
    return cell.FileUrl(thumbnail).Markup("\"></TD>");
}

template <size_t N>
void AddRow(std::vector<wxString>& page, const char (&label)[N], const wxString& value)
{
    page.push_back("   <TR>");
    page.push_back(HtmlLine("    <TD>").Markup(label).Markup("</TD>"));
    page.push_back(HtmlLine("    <TD>").Text(value).Markup("</TD>"));
    page.push_back("  </TR>");
}

// Lines 1 to 14 of every page.
void AddPageHead(std::vector<wxString>& page, const wxString& title, const wxString& file)
{
    page.push_back("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
    page.push_back("<HTML>");
    page.push_back("<HEAD>");
    page.push_back(HtmlLine("<TITLE>").Text(title).Markup("</TITLE>"));
    // The page is written in UTF-8 and says so.
    page.push_back("<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">");
    page.push_back("<STYLE>");
    page.push_back("  BODY {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}");
    page.push_back("  TABLE {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}");
    page.push_back("</STYLE>");
    page.push_back("</HEAD>");
    page.push_back("<BODY>");
    page.push_back(HtmlLine("<FONT size=4>").Text(title).Markup("</FONT><BR><BR>"));
    page.push_back(HtmlLine(" <FONT size=3>Filename: ").Text(file).Markup("</FONT>"));
    page.push_back("<BR>");
}

void AddPageEnd(std::vector<wxString>& page)
{
    page.push_back("</BODY>");
    page.push_back("</HTML>");
    page.push_back(wxString());
}

// The table of a set's description up to its location row: the picture cell
// beside comment, author and location.
template <size_t N>
void AddDescriptionRows(std::vector<wxString>& page, const SheetValues& v, const wxString& pictureCell,
                        const char (&locationEnd)[N])
{
    page.push_back("<TABLE width=\"100%\">");
    page.push_back("  <TBODY>");
    page.push_back("  <TR>");
    page.push_back(pictureCell);
    page.push_back("    <TD>");
    page.push_back("      <P>Comment</P></TD>");
    page.push_back(HtmlLine("    <TD>").Text(v.comment).Markup("</TD></TR>"));
    page.push_back("  <TR>");
    page.push_back("    <TD>Author </TD>");
    page.push_back(HtmlLine("   <TD>").Text(v.author).Markup("</TD></TR>"));
    page.push_back("  <TR>");
    page.push_back("    <TD>Location </TD>");
    page.push_back(HtmlLine("    <TD>").Text(v.location).Markup(locationEnd));
    page.push_back("  </TR>");
}

void AddContentPage(std::vector<wxString>& page, const SheetValues& v, const wxString& setFile, Thumbnails& thumbs)
{
    const wxString icon = v.iconFound ? thumbs.Make(v.icon, StemName(v.icon, nullptr), StemName(v.icon, "icon"))
                                      : wxString();
    wxString mapThumbs[3];
    for (int m = 0; m < 3; ++m)
        if (v.maps[m].found)
            mapThumbs[m] = thumbs.Make(v.maps[m].file, StemName(v.maps[m].file, nullptr),
                                       StemName(v.maps[m].file, kMapRoles[m]));

    AddPageHead(page, v.name, setFile);
    AddDescriptionRows(page, v, PictureCell(icon, icon.empty() ? 6 : 4, false), "<BR></TD>");
    if (v.distance != 0.0f) AddRow(page, "Distance from Ground", Fixed(v.distance));
    AddRow(page, "Filename", v.icon);
    page.push_back("   <TR>");
    if (v.link.empty()) {
        page.push_back("    <TD> </TD>");
        page.push_back("    <TD> </TD>");
    } else {
        page.push_back("    <TD>Link</TD>");
        // Only a web address becomes a link: a "javascript:" one stays text.
        if (IsWebLink(v.link))
            page.push_back(
                HtmlLine("    <TD><A HREF= \"").Text(v.link).Markup("\">").Text(v.link).Markup("</A></TD>"));
        else
            page.push_back(HtmlLine("    <TD>").Text(v.link).Markup("</TD>"));
    }
    page.push_back("  </TR>");
    page.push_back("  </TBODY>");
    page.push_back("</TABLE>");

    for (int m = 0; m < 3; ++m) {
        const SheetMap& map = v.maps[m];
        if (!map.found) continue;
        page.push_back(HtmlLine("<p><FONT size=3>").Text(kMapHeadings[m]).Markup("</FONT></p>"));
        page.push_back("<TABLE width=\"100%\">");
        page.push_back("  <TBODY>");
        page.push_back("  <TR>");
        page.push_back(PictureCell(mapThumbs[m], 7, true));
        page.push_back("    <TD width=100>Shift U</TD>");
        page.push_back(HtmlLine("    <TD>").Text(Fixed(map.u)).Markup("</TD></TR>"));
        page.push_back("  <TR>");
        page.push_back("    <TD>Shift V</TD>");
        page.push_back(HtmlLine("    <TD>").Text(Fixed(map.v)).Markup("</TD>"));
        page.push_back("  </TR>");
        page.push_back("   <TR>");
        page.push_back("    <TD>Projection</TD>");
        if (const char* label = MapProjectionLabel(map.projection))
            page.push_back(HtmlLine("    <TD>").Text(label).Markup("</TD>"));
        page.push_back("  </TR>");
        page.push_back("  <TR>");
        page.push_back("    <TD>Height</TD>");
        page.push_back(HtmlLine("    <TD>").Text(Int(map.height)).Markup("</TD>"));
        page.push_back("  </TR>");
        if (m > 0) {
            AddRow(page, "Multiply", Fixed(map.multiply));
            AddRow(page, "Gamma", Fixed(map.gamma));
        }
        AddRow(page, "Filename", map.file);
        page.push_back("  </TBODY>");
        page.push_back("</TABLE>");
    }
    AddPageEnd(page);
}

void AddContactCell(std::vector<wxString>& page, const SheetValues& v, const wxString& setFile, int index,
                    Thumbnails& thumbs)
{
    const wxString iconName = wxString::Format("html_icon%d.jpg", index);
    const wxString icon = v.iconFound ? thumbs.Make(v.icon, iconName, iconName) : wxString();
    page.push_back("    <TD id=\"\">");
    page.push_back(HtmlLine("    <b>").Text(v.name).Markup("</b>"));
    AddDescriptionRows(page, v, PictureCell(icon, 6, false), "</TD>");
    // The set's own file, so that the cell says which file it shows.
    page.push_back("  <TR>");
    page.push_back("    <TD>Filename </TD>");
    page.push_back(HtmlLine("    <TD>").Text(wxFileName(setFile).GetFullName()).Markup("</TD>"));
    page.push_back("  </TR>");
    page.push_back("  <TR>");
    page.push_back("    <TD></TD>");
    page.push_back("    <TD>");
    for (int m = 0; m < 3; ++m)
        if (v.maps[m].found) page.push_back(HtmlLine("").Text(kMapFlags[m]));
    page.push_back("</TD>");
    page.push_back("  </TR>");
    page.push_back("  <TR>");
    if (v.lightCount > 0) {
        page.push_back("    <TD># Lights </TD>");
        page.push_back(HtmlLine("    <TD>").Text(Int(v.lightCount)).Markup("</TD>"));
    }
    page.push_back("  </TR>");
}

void AppendSet(std::vector<wxString>& page, const wxString& setFile, const TextLines& lines, const wxString& pagePath,
               const wxString& setFolder, int mode, int index, const NamedFiles& named, SheetThumbnails& thumbnails)
{
    const SheetValues values = ReadSheetValues(lines);
    Thumbnails thumbs(pagePath, setFolder, named, thumbnails);
    if (mode == 0)
        AddContentPage(page, values, setFile, thumbs);
    else
        AddContactCell(page, values, setFile, index, thumbs);
}

} // namespace

SheetValues ReadSheetValues(const TextLines& lines)
{
    SheetValues v;
    ReadSetFileRecords(lines, [&v](const SetFileRecord& r) {
        if (r.kind == SetFileRecord::Marker)
            v.lightCount += r.section == SetFileSection::Sun || r.section == SetFileSection::Light;
        else if (r.kind == SetFileRecord::Key)
            Apply(r, v);
    });
    return v;
}

wxString EscapeHtml(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

wxString UrlEncodedName(const wxString& name)
{
    static const char hex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = name.utf8_str();
    std::string out;
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return wxString::FromAscii(out.data(), out.size());
}

bool IsWebLink(const wxString& link)
{
    const wxString lower = wxString(link).Trim(false).Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

void WriteSetHtml(std::vector<wxString>& page, const wxString& setFile, const wxString& pagePath,
                  const wxString& setFolder, int mode, int index, SheetThumbnails& thumbnails)
{
    TextLines lines;
    ReadTextFile(setFile, lines); // a file that cannot be read has no lines
    NamedFiles named;
    AddNamedFiles(lines, setFolder, named);
    AppendSet(page, setFile, lines, pagePath, setFolder, mode, index, named, thumbnails);
}

std::vector<wxString> ContentSheetLines(const wxString& setFile, const wxString& setFolder,
                                        const wxString& pagePath, SheetThumbnails& thumbnails)
{
    std::vector<wxString> page;
    WriteSetHtml(page, setFile, pagePath, setFolder, 0, 0, thumbnails);
    return page;
}

std::vector<wxString> ContactSheetLines(const std::vector<SheetSet>& sets, const wxString& collectionFolder,
                                        const wxString& pagePath, SheetThumbnails& thumbnails)
{
    std::vector<wxString> page;
    wxString folder = collectionFolder;
    while (folder.length() > 1 && folder.EndsWith("/")) folder.RemoveLast();
    AddPageHead(page, folder.AfterLast('/'), collectionFolder);
    page.push_back("<TABLE width=\"100%\">");
    page.push_back("  <TBODY>");
    // No thumbnail may replace a file that any set of the sheet names.
    std::vector<TextLines> files(sets.size());
    NamedFiles named;
    for (size_t i = 0; i < sets.size(); ++i) {
        ReadTextFile(sets[i].setFile, files[i]); // a file that cannot be read has no lines
        AddNamedFiles(files[i], sets[i].setFolder, named);
    }
    // Two cells to a row; a row left with one cell is closed all the same.
    for (size_t i = 0; i < sets.size(); ++i) {
        if (i % 2 == 0) page.push_back("  <TR>");
        AppendSet(page, sets[i].setFile, files[i], pagePath, sets[i].setFolder, 1, int(i), named, thumbnails);
        page.push_back("  </TBODY>");
        page.push_back("</TABLE>");
        page.push_back("    </TD>");
        if (i % 2 == 1 || i + 1 == sets.size()) page.push_back("  </TR>");
    }
    page.push_back("  </TBODY>");
    page.push_back("</TABLE>");
    AddPageEnd(page);
    return page;
}

bool WriteSheet(const wxString& pagePath, const std::vector<wxString>& lines, SheetThumbnails& thumbnails)
{
    WriteTextFile(thumbnails.files, pagePath, TextLines(lines));
    return thumbnails.files.Commit();
}
