// The HTML content sheet of one set and the contact sheet of a collection:
// what is read from each set file, the 128-pixel JPEG thumbnails written
// beside the page, and the page's lines. Window-free.
#pragma once
#include "imaging/AtomicFile.h"
#include "sets/TextFiles.h"

#include <wx/string.h>

#include <vector>

// One map as a sheet shows it.
struct SheetMap
{
    bool found = false; // its file key was met
    wxString file;      // as the set file names it
    int projection = 0; // MapProjection code, truncated
    float u = 0.0f;
    float v = 0.0f;
    int height = 0;
    float multiply = 0.0f;
    float gamma = 0.0f;
};

// What a sheet reads from one set file: the last line of a key gives its value.
struct SheetValues
{
    bool iconFound = false;
    wxString icon;
    wxString name;
    wxString author;
    wxString link;
    wxString location;
    wxString comment;
    SheetMap maps[3]; // background, environment, reflection
    float distance = 0.0f; // "Height": the distance from the ground
    int lightCount = 0;    // "[Sun]" and "[Light" sections
};

// Read through the set file's parser: keys count only as a line's own key,
// section markers only at a line's start, and the header's keys only in the
// header (or before the first section).
SheetValues ReadSheetValues(const TextLines& lines);

// The text with "&", "<", ">" and '"' as character references: safe as text
// and as a quoted attribute's value. The pages' lines escape every value of
// a set through this, never by hand.
wxString EscapeHtml(const wxString& text);

// A file name as one path segment of a URL: every byte of its UTF-8 but
// letters, digits and "-._~" percent-encoded, so that "#", "?" and "%" stay
// part of the name.
wxString UrlEncodedName(const wxString& name);

// True for an http or https address, the only links a sheet makes clickable.
bool IsWebLink(const wxString& link);

// Image files a sheet could not make a thumbnail of, how many it made, and
// the thumbnails themselves, written beside the page but put in place only
// with it (WriteSheet). A thumbnail that could not be written fails the
// batch: the sheet is then not written at all.
struct SheetThumbnails
{
    std::vector<wxString> unreadable;
    int written = 0;
    FileBatch files;
};

// Appends one set to a page: in mode 0 the whole content page, in mode 1 one
// contact-sheet cell (its inner table and the cell left open for the caller).
// The set file is read again; thumbnails go into the page's folder: in mode 0
// "html_<stem>.jpg" (stem: the file name up to its first "."), with the map's
// role added when an earlier image of the page took that name; in mode 1
// "html_icon<index>.jpg". A name that a file of the set (of any set of a
// contact sheet) has in the page's folder is not taken: the thumbnail gets
// the role's name, or a number. An image without a thumbnail gets no picture.
// The page names its thumbnails percent-encoded.
void WriteSetHtml(std::vector<wxString>& page, const wxString& setFile, const wxString& pagePath,
                  const wxString& setFolder, int mode, int index, SheetThumbnails& thumbnails);

// The whole content page of one set.
std::vector<wxString> ContentSheetLines(const wxString& setFile, const wxString& setFolder,
                                        const wxString& pagePath, SheetThumbnails& thumbnails);

// One set of a contact sheet.
struct SheetSet
{
    wxString setFile;
    wxString setFolder;
};

// The whole contact sheet: a two-column table of the sets in order, every row
// closed, headed by the collection folder.
std::vector<wxString> ContactSheetLines(const std::vector<SheetSet>& sets, const wxString& collectionFolder,
                                        const wxString& pagePath, SheetThumbnails& thumbnails);

// Writes the page and its thumbnails together, all or nothing: false, with
// the page's folder as it was, when any of them could not be written
// (`thumbnails.files.Failed()` names it).
bool WriteSheet(const wxString& pagePath, const std::vector<wxString>& lines, SheetThumbnails& thumbnails);
