// The HTML sheets: set values, thumbnails and the pages' lines.
#include "browser/HtmlSheets.h"

#include "imaging/ImageFiles.h"
#include "sets/OpenSet.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <wx/filename.h>

#include <set>

namespace {

enum class SheetKey { Icon, Name, Author, Link, Location, Comment, File, Map, U, V, Height, Multiply, Gamma, Distance };

struct SheetKeyEntry
{
    const char* name;
    SheetKey key;
    int map; // map index for the map keys
};

const SheetKeyEntry kSheetKeys[] = {
    {"ICOfile", SheetKey::Icon, -1}, {"Name", SheetKey::Name, -1}, {"Author", SheetKey::Author, -1},
    {"Link", SheetKey::Link, -1}, {"Location", SheetKey::Location, -1}, {"Comment", SheetKey::Comment, -1},
    {"BGfile", SheetKey::File, 0}, {"BGmap", SheetKey::Map, 0}, {"BGu", SheetKey::U, 0}, {"BGv", SheetKey::V, 0},
    {"BGheight", SheetKey::Height, 0},
    {"EVfile", SheetKey::File, 1}, {"EVmap", SheetKey::Map, 1}, {"EVu", SheetKey::U, 1}, {"EVv", SheetKey::V, 1},
    {"EVheight", SheetKey::Height, 1}, {"EVmulti", SheetKey::Multiply, 1}, {"EVgamma", SheetKey::Gamma, 1},
    {"REFfile", SheetKey::File, 2}, {"REFmap", SheetKey::Map, 2}, {"REFu", SheetKey::U, 2},
    {"REFv", SheetKey::V, 2}, {"REFheight", SheetKey::Height, 2}, {"REFmulti", SheetKey::Multiply, 2},
    {"REFgamma", SheetKey::Gamma, 2},
    {"Height", SheetKey::Distance, -1},
};

const char* const kMapHeadings[3] = {"Background", "Enviroment", "Reflection"};
const char* const kMapRoles[3] = {"background", "environment", "reflection"};
const char* const kMapFlags[3] = {"BG ", "ENV ", "REF "};

float NumberOf(const wxString& line) { return ToFloat(ParseNumberValue(line)); }

void Apply(const SheetKeyEntry& entry, const wxString& line, SheetValues& v)
{
    SheetMap* map = entry.map >= 0 ? &v.maps[entry.map] : nullptr;
    switch (entry.key) {
    case SheetKey::Icon:
        v.icon = ParseTextValue(line);
        v.iconFound = true;
        break;
    case SheetKey::Name: v.name = ParseTextValue(line); break;
    case SheetKey::Author: v.author = ParseTextValue(line); break;
    case SheetKey::Link: v.link = ParseTextValue(line); break;
    case SheetKey::Location: v.location = ParseTextValue(line); break;
    case SheetKey::Comment: v.comment = ParseTextValue(line); break;
    case SheetKey::File:
        map->file = ParseTextValue(line);
        map->found = true;
        break;
    case SheetKey::Map: map->projection = TruncateToInt(ParseNumberValue(line)); break;
    case SheetKey::U: map->u = NumberOf(line); break;
    case SheetKey::V: map->v = NumberOf(line); break;
    case SheetKey::Height: map->height = TruncateToInt(ParseNumberValue(line)); break;
    case SheetKey::Multiply: map->multiply = NumberOf(line); break;
    case SheetKey::Gamma: map->gamma = NumberOf(line); break;
    case SheetKey::Distance: v.distance = NumberOf(line); break;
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

// The page's thumbnail of one image named in the set file: its file name
// (no folder), or empty when there is none.
class Thumbnails
{
public:
    Thumbnails(const wxString& pagePath, const wxString& setFolder, SheetThumbnails& report)
        : m_pageFolder(wxFileName(pagePath).GetPath()), m_setFolder(setFolder), m_report(report)
    {
    }

    wxString Make(const wxString& value, const wxString& preferredName, const wxString& otherName)
    {
        const wxString source = SetFileImagePath(m_setFolder, value);
        wxString name = m_used.count(preferredName) ? otherName : preferredName;
        for (int n = 2; m_used.count(name); ++n) name = wxString::Format("%s_%d.jpg", otherName.BeforeLast('.'), n);
        if (source.empty() || !WriteThumbnail(source, JoinPath(m_pageFolder, name))) {
            m_report.unreadable.push_back(source.empty() ? value : source);
            return wxString();
        }
        m_used.insert(name);
        ++m_report.written;
        return name;
    }

private:
    wxString m_pageFolder;
    wxString m_setFolder;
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
    return head + "<img " + src + "=\"" + EscapeHtml(thumbnail) + "\"></TD>";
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

} // namespace

SheetValues ReadSheetValues(const std::vector<wxString>& lines)
{
    SheetValues v;
    for (const wxString& line : lines) {
        const wxString trimmed = wxString(line).Trim(false);
        if (trimmed.StartsWith("[Sun]") || trimmed.StartsWith("[Light")) ++v.lightCount;
        const wxString key = SetFileLineKey(line);
        if (key.empty()) continue;
        for (const SheetKeyEntry& entry : kSheetKeys)
            if (key == entry.name) Apply(entry, line, v);
    }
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

bool IsWebLink(const wxString& link)
{
    const wxString lower = wxString(link).Trim(false).Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

void WriteSetHtml(std::vector<wxString>& page, const wxString& setFile, const wxString& pagePath,
                  const wxString& setFolder, int mode, int index, SheetThumbnails& thumbnails)
{
    std::vector<wxString> lines;
    ReadTextFileLines(setFile, lines); // a file that cannot be read has no lines
    const SheetValues values = ReadSheetValues(lines);
    Thumbnails thumbs(pagePath, setFolder, thumbnails);
    if (mode == 0)
        AddContentPage(page, values, setFile, thumbs);
    else
        AddContactCell(page, values, setFile, index, thumbs);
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
    // Two cells to a row; a row left with one cell is closed all the same.
    for (size_t i = 0; i < sets.size(); ++i) {
        if (i % 2 == 0) page.push_back("  <TR>");
        WriteSetHtml(page, sets[i].setFile, pagePath, sets[i].setFolder, 1, int(i), thumbnails);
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
