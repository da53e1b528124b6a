// The configuration file "lT.ini": its location, its key = value lines read
// into the configuration values and written from them, and its file I/O.
#pragma once
#include "sets/TextFiles.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <functional>
#include <vector>

extern const char kConfigFileName[]; // "lT.ini"

// ---- Lines ---------------------------------------------------------------

// Splits "key = value": the key is the text before the first "=" less the
// blanks around it, the value the text after that "=" less its leading
// blanks (trailing text is kept as it stands). False for a line without "=".
bool SplitConfigLine(const wxString& line, wxString& key, wxString& value);

// Colour line "key = r,g,b": the text after the first "=" (the whole line
// without one) split at commas, a missing part repeating the text after the
// last split ("100" is grey 100, "10,20" is 10,20,20). Each part is a number
// truncated toward zero and reduced to its low 8 bits (300 gives 44). When a
// part is not a number the result is `previous`. Always opaque.
wxColour ParseColourValue(const wxString& line, const wxColour& previous);

// What the main window takes from a read: `MyFrame::m_sunMax` follows the
// icon record's SunMax only when the file had a SunMax line.
struct ConfigReadResult
{
    bool sunMaxRead = false;
    float sunMax = 0.0f;
};

// Reads configuration lines into the configuration values. The collection
// folder list is emptied first; every QavelDir line appends in file order and
// the first folder becomes the current collection. A line counts for the one
// key it starts with; lines without a known key are ignored, and a number or
// colour that cannot be read leaves its value as it was.
ConfigReadResult ApplyConfigurationText(const TextLines& lines);
ConfigReadResult ApplyConfigurationLines(const std::vector<wxString>& lines);

// The lines that store the configuration values, in file order, ending with
// one empty line. Size lines are left out where the size is its record's
// default, so reading the file back keeps it.
TextLines ConfigurationText();
void ConfigurationText(TextLines& out);  // the same into `out`, reusing its room
std::vector<wxString> ConfigurationLines();

// What both callers do after a confirmed configuration dialog, before
// writing the file: the first collection folder becomes the current one (an
// empty list leaves it as it was) and the dialog's plug-in folder is taken.
void TakeConfirmedConfiguration(const wxString& pluginFolder);

// ---- Location ------------------------------------------------------------

// Folder of the running program's executable, without a trailing separator.
wxString ProgramFolder();

// Whether files can be created in `folder` (it exists and the process may
// write into it).
bool IsFolderWritable(const wxString& folder);

// The per-user folder: `xdgConfigHome`/lanterra when that is an absolute
// path, otherwise `home`/.config/lanterra.
wxString UserConfigurationFolder(const wxString& xdgConfigHome, const wxString& home);

// Folder of the configuration file, for reading and writing alike: the
// program folder when `writable` says files can be made there, otherwise the
// per-user folder.
wxString ChooseConfigurationFolder(const wxString& programFolder, const wxString& xdgConfigHome,
                                   const wxString& home,
                                   const std::function<bool(const wxString&)>& writable);

// Full path of the configuration file for `programFolder`, deciding with the
// real environment ($XDG_CONFIG_HOME, the home folder) and IsFolderWritable.
wxString ConfigurationFilePath(const wxString& programFolder);

// ---- Files ---------------------------------------------------------------

// Start-up read. False when no file exists at `path` (the caller then runs the
// first-run configuration); a file that exists but cannot be opened reads as
// empty, so every value keeps its default.
bool ReadConfigurationFile(const wxString& path, ConfigReadResult& result);

// Writes the configuration values to `path`, creating its folder when it is
// missing (the per-user folder on a first run). Returns whether the file was
// replaced. The caller sets `MyFrame::m_sunMax` from the icon record's SunMax
// (as float) in either case.
bool WriteConfigurationFile(const wxString& path);
