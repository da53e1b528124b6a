// The HTML sheets: set values, thumbnails and the pages' lines.
#include "browser/HtmlSheets.h"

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

// A 128-pixel JPEG of the image file, or false when none could be made.
bool WriteThumbnail(const wxString& source, const wxString& target)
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
    return thumb && SaveImage(thumb.get(), std::string(target.fn_str()), FIF_JPEG);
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
        if (source.empty() || !WriteThumbnail(source, JoinPath(m_pageFolder, name))) {
            m_report.unreadable.push_back(source.empty() ? value : source);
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

wxString StemName(const wxString& value, const char* role)
{
    const wxString stem = value.BeforeFirst('.');
    return role ? "html_" + stem + "_" + role + ".jpg" : "html_" + stem + ".jpg";
}

wxString Fixed(float value) { return FloatDecimalText(value); }

wxString Int(int value) { return wxString::Format("%d", value); }

// The picture cell of a table; a missing thumbnail gets a blank cell, never
// an image without a file.
wxString PictureCell(const wxString& thumbnail, int rowSpan, const char* src)
{
    const wxString head = wxString::Format("    <TD id=\"\" width=125 rowSpan=%d border=\"0\">", rowSpan);
    if (thumbnail.empty()) return head + "&nbsp;</TD>";
    return head + "<img " + src + "=\"" + EscapeHtml(UrlEncodedName(thumbnail)) + "\"></TD>";
}

void AddRow(std::vector<wxString>& page, const wxString& label, const wxString& value)
{
    page.push_back("   <TR>");
    page.push_back("    <TD>" + label + "</TD>");
    page.push_back("    <TD>" + value + "</TD>");
    page.push_back("  </TR>");
}

// Lines 1 to 14 of every page.
void AddPageHead(std::vector<wxString>& page, const wxString& title, const wxString& file)
{
    page.push_back("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">");
    page.push_back("<HTML>");
    page.push_back("<HEAD>");
    page.push_back("<TITLE>" + EscapeHtml(title) + "</TITLE>");
    // The page is written in UTF-8 and says so.
    page.push_back("<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">");
    page.push_back("<STYLE>");
    page.push_back("  BODY {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}");
    page.push_back("  TABLE {FONT-SIZE: 11px; COLOR: #000000; FONT-FAMILY: sans-serif; BACKGROUND-COLOR: #ffffff}");
    page.push_back("</STYLE>");
    page.push_back("</HEAD>");
    page.push_back("<BODY>");
    page.push_back("<FONT size=4>" + EscapeHtml(title) + "</FONT><BR><BR>");
    page.push_back(" <FONT size=3>Filename: " + EscapeHtml(file) + "</FONT>");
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
void AddDescriptionRows(std::vector<wxString>& page, const SheetValues& v, const wxString& pictureCell,
                        const char* locationEnd)
{
    page.push_back("<TABLE width=\"100%\">");
    page.push_back("  <TBODY>");
    page.push_back("  <TR>");
    page.push_back(pictureCell);
    page.push_back("    <TD>");
    page.push_back("      <P>Comment</P></TD>");
    page.push_back("    <TD>" + EscapeHtml(v.comment) + "</TD></TR>");
    page.push_back("  <TR>");
    page.push_back("    <TD>Author </TD>");
    page.push_back("   <TD>" + EscapeHtml(v.author) + "</TD></TR>");
    page.push_back("  <TR>");
    page.push_back("    <TD>Location </TD>");
    page.push_back("    <TD>" + EscapeHtml(v.location) + locationEnd);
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
    AddDescriptionRows(page, v, PictureCell(icon, icon.empty() ? 6 : 4, "src"), "<BR></TD>");
    if (v.distance != 0.0f) AddRow(page, "Distance from Ground", Fixed(v.distance));
    AddRow(page, "Filename", EscapeHtml(v.icon));
    page.push_back("   <TR>");
    if (v.link.empty()) {
        page.push_back("    <TD> </TD>");
        page.push_back("    <TD> </TD>");
    } else {
        page.push_back("    <TD>Link</TD>");
        // Only a web address becomes a link: a "javascript:" one stays text.
        const wxString link = EscapeHtml(v.link);
        page.push_back(IsWebLink(v.link) ? "    <TD><A HREF= \"" + link + "\">" + link + "</A></TD>"
                                         : "    <TD>" + link + "</TD>");
    }
    page.push_back("  </TR>");
    page.push_back("  </TBODY>");
    page.push_back("</TABLE>");

    for (int m = 0; m < 3; ++m) {
        const SheetMap& map = v.maps[m];
        if (!map.found) continue;
        page.push_back(wxString("<p><FONT size=3>") + kMapHeadings[m] + "</FONT></p>");
        page.push_back("<TABLE width=\"100%\">");
        page.push_back("  <TBODY>");
        page.push_back("  <TR>");
        page.push_back(PictureCell(mapThumbs[m], 7, "src ")); // map tables write "src =", blank included
        page.push_back("    <TD width=100>Shift U</TD>");
        page.push_back("    <TD>" + Fixed(map.u) + "</TD></TR>");
        page.push_back("  <TR>");
        page.push_back("    <TD>Shift V</TD>");
        page.push_back("    <TD>" + Fixed(map.v) + "</TD>");
        page.push_back("  </TR>");
        page.push_back("   <TR>");
        page.push_back("    <TD>Projection</TD>");
        if (const char* label = MapProjectionLabel(map.projection))
            page.push_back(wxString("    <TD>") + label + "</TD>");
        page.push_back("  </TR>");
        page.push_back("  <TR>");
        page.push_back("    <TD>Height</TD>");
        page.push_back("    <TD>" + Int(map.height) + "</TD>");
        page.push_back("  </TR>");
        if (m > 0) {
            AddRow(page, "Multiply", Fixed(map.multiply));
            AddRow(page, "Gamma", Fixed(map.gamma));
        }
        AddRow(page, "Filename", EscapeHtml(map.file));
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
    page.push_back("    <b>" + EscapeHtml(v.name) + "</b>");
    AddDescriptionRows(page, v, PictureCell(icon, 6, "src"), "</TD>");
    // The set's own file, so that the cell says which file it shows.
    page.push_back("  <TR>");
    page.push_back("    <TD>Filename </TD>");
    page.push_back("    <TD>" + EscapeHtml(wxFileName(setFile).GetFullName()) + "</TD>");
    page.push_back("  </TR>");
    page.push_back("  <TR>");
    page.push_back("    <TD></TD>");
    page.push_back("    <TD>");
    for (int m = 0; m < 3; ++m)
        if (v.maps[m].found) page.push_back(kMapFlags[m]);
    page.push_back("</TD>");
    page.push_back("  </TR>");
    page.push_back("  <TR>");
    if (v.lightCount > 0) {
        page.push_back("    <TD># Lights </TD>");
        page.push_back("    <TD>" + Int(v.lightCount) + "</TD>");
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
