// Program-wide configuration values with their compiled-in defaults, the code
// tables the settings use and the built-in colour schemes.
#pragma once
#include "imaging/ToneOperators.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <vector>

// Generation settings of one target image of a new set.
struct MapSettings
{
    int Format = 0;      // LdrFormat (icon, background) or HdrFormat (environment, reflection)
    int SizX = 0;        // SizeCode; the icon record holds pixels
    int SizY = 0;        // pixels when SizX > 0
    int ToneTMO = 0;     // ToneOperator
    double Tone1Val = 0.0;
    double Tone2Val = 0.0;
    double ToneGVal = 0.0;
    int Filter = 0;
    int ProjFrom = 0;    // ReprojectionKind, -1 none
    int ProjTo = 0;
    double Blur = 0.0;
    double SunMax = 0.0; // icon record only: "Lights Max Amount"
};

enum MapSettingsIndex { MAP_ICON = 0, MAP_BACKGROUND = 1, MAP_ENVIRONMENT = 2, MAP_REFLECTION = 3 };

// Configuration key prefixes of the four records, in record order.
extern const char* const kMapSettingsPrefix[4];

enum LdrFormat { LDR_JPEG = 0, LDR_PNG = 1, LDR_TARGA = 2, LDR_TIFF = 3 };
enum HdrFormat { HDR_RADIANCE = 0, HDR_OPENEXR = 1, HDR_PFM = 2 };

// ToneOperator, kToneOperatorNames and kToneOperatorCount: imaging/ToneOperators.h.

enum ReprojectionKind {
    REPROJ_NONE = -1, REPROJ_LONGLAT = 0, REPROJ_ANGULAR = 1, REPROJ_MIRRORBALL = 2, REPROJ_VCROSS = 3,
    REPROJ_HCROSS = 4, REPROJ_SLICED1 = 5, REPROJ_SLICED2 = 6
};
extern const char* const kReprojectionNames[7];

// Target size of a SizeCode for a source of srcW x srcH; sizes are at least 1.
// Codes below -10 are undefined and give the source size.
void SizeFromCode(int sizX, int sizY, int srcW, int srcH, int& outW, int& outH);

// The eleven interface colours, each named as its configuration key.
struct ColourScheme
{
    wxColour Cinputfg, Cinputbg, Cinputsel, Cbg, Cfg, CE1bg, CE1fg, CE2bg, CE2fg, Cbut, COk;
};

// Colour members in configuration-file order, with their key names.
struct ColourSlot
{
    const char* key;
    wxColour ColourScheme::*member;
};
extern const ColourSlot kColourSlots[11];

enum BuiltInSchemeIndex { SCHEME_NEW = 0, SCHEME_OLD = 1, SCHEME_BRIGHT = 2 };
// "Lanterra new", "Lanterra old", "Lanterra bright".
const ColourScheme& BuiltInScheme(int index);
extern const char* const kSchemeNames[4]; // "Current" then the three built-in ones

// Program-wide values.
extern wxString g_doubleSlash;     // joins program folder and configuration file name
extern ColourScheme g_colourScheme;
extern wxString g_pluginFolder;
extern wxString g_currentCollectionFolder;
extern wxString g_importFolder;
extern wxString g_lastImagePath;
extern std::vector<wxString> g_collectionFolders;
extern int g_collectionIndex;
extern MapSettings g_mapSettings[4];
extern double g_globalGamma;
extern bool g_browserAtStart;
extern int g_firstLightIsSun;

// Start-up step one: collection index 0 and the "Lanterra new" colours.
void SetDefaultColours();
// Start-up step two: map settings, switches and gamma; folders emptied.
void SetConfigurationDefaults();
