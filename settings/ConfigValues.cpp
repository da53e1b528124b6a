// Program-wide configuration values and their defaults.
#include "settings/ConfigValues.h"

// Defines the settings globals with their defaults, the name tables and the built-in colour
// schemes, and turns size codes into pixel sizes. SetDefaultColours copies one built-in scheme
// into g_colourScheme; SetConfigurationDefaults builds the four map records, two of them as
// adjusted copies of another, and stores them by MapSettingsIndex. Neither touches g_importFolder
// or g_lastImagePath, and the second leaves the colours and the collection index alone, so
// resetting those as well takes both calls.
const char* const kMapSettingsPrefix[4] = {"IC", "BG", "EV", "RF"};

const char* const kReprojectionNames[7] = {"Long/Lat", "Angular", "MirrorBall", "C_VCross",
                                           "C_HCross", "C_SlicedMap1", "C_SlicedMap2(xsi)"};

// A member pointer lets a loop read or write a colour by its key, as scheme.*slot.member, without
// a branch for each name.
const ColourSlot kColourSlots[11] = {
    {"Cinputfg", &ColourScheme::Cinputfg}, {"Cinputbg", &ColourScheme::Cinputbg},
    {"Cinputsel", &ColourScheme::Cinputsel}, {"Cbg", &ColourScheme::Cbg},
    {"Cfg", &ColourScheme::Cfg}, {"CE1bg", &ColourScheme::CE1bg},
    {"CE1fg", &ColourScheme::CE1fg}, {"CE2bg", &ColourScheme::CE2bg},
    {"CE2fg", &ColourScheme::CE2fg}, {"Cbut", &ColourScheme::Cbut},
    {"COk", &ColourScheme::COk},
};

const char* const kSchemeNames[4] = {"Current", "Lanterra new", "Lanterra old", "Lanterra bright"};

wxString g_doubleSlash = "//";
ColourScheme g_colourScheme;
wxString g_pluginFolder;
wxString g_currentCollectionFolder;
wxString g_importFolder;
wxString g_lastImagePath;
std::vector<wxString> g_collectionFolders;
int g_collectionIndex = 0;
MapSettings g_mapSettings[4];
double g_globalGamma = 2.2;
bool g_browserAtStart = true;
int g_firstLightIsSun = 1;

namespace {
wxColour Grey(int v) { return wxColour(v, v, v); }

// The arguments are all wxColour, so a swapped pair still compiles. Foreground comes before
// background here, the reverse of the CE1 and CE2 pairs in kColourSlots.
ColourScheme MakeScheme(wxColour fg, wxColour bg, wxColour inFg, wxColour inBg, wxColour sel, wxColour e1fg,
                        wxColour e1bg, wxColour e2fg, wxColour e2bg, wxColour but, wxColour ok)
{
    ColourScheme s;
    s.Cfg = fg; s.Cbg = bg; s.Cinputfg = inFg; s.Cinputbg = inBg; s.Cinputsel = sel;
    s.CE1fg = e1fg; s.CE1bg = e1bg; s.CE2fg = e2fg; s.CE2bg = e2bg; s.Cbut = but; s.COk = ok;
    return s;
}
} // namespace

const ColourScheme& BuiltInScheme(int index)
{
    // Built on the first call and kept until exit, so the returned reference stays valid. The
    // order is that of BuiltInSchemeIndex; kSchemeNames has "Current" in front, so its index is
    // one higher.
    static const ColourScheme schemes[3] = {
        MakeScheme(Grey(180), Grey(62), Grey(230), Grey(79), wxColour(240, 170, 30), Grey(200), Grey(72),
                   Grey(200), Grey(90), Grey(30), Grey(23)),
        MakeScheme(Grey(180), Grey(0), Grey(200), Grey(29), wxColour(240, 170, 30), Grey(200), Grey(15),
                   Grey(200), Grey(40), Grey(30), Grey(23)),
        MakeScheme(Grey(0), Grey(168), Grey(0), Grey(192), wxColour(104, 121, 166), Grey(72), Grey(177),
                   Grey(72), Grey(218), Grey(158), Grey(130)),
    };
    if (index < 0 || index > 2) index = 0;
    return schemes[index];
}

void SizeFromCode(int sizX, int sizY, int srcW, int srcH, int& outW, int& outH)
{
    static const int fixed[6][2] = {{4096, 2048}, {2048, 1024}, {1024, 512}, {512, 256}, {360, 180}, {256, 128}};
    if (sizX > 0) {
        outW = sizX;
        outH = sizY;
    } else if (sizX >= -4 && sizX <= -1) {
        // Codes -1 to -4 divide by 2, 4, 8 and 16: a 4096 x 2048 source with -3 gives 512 x 256.
        // Remainders are dropped.
        const int div = 1 << (-sizX);
        outW = srcW / div;
        outH = srcH / div;
    } else if (sizX >= -10 && sizX <= -5) {
        // Codes -5 to -10 pick rows 0 to 5, so -9 is row 4, 360 x 180. The source size plays no
        // part.
        outW = fixed[-sizX - 5][0];
        outH = fixed[-sizX - 5][1];
    } else {
        outW = srcW;
        outH = srcH;
    }
    // A 10 x 5 source with code -4 divides down to 0 x 0 and becomes 1 x 1 here.
    if (outW < 1) outW = 1;
    if (outH < 1) outH = 1;
}

void SetDefaultColours()
{
    g_collectionIndex = 0;
    g_colourScheme = BuiltInScheme(SCHEME_NEW);
}

void SetConfigurationDefaults()
{
    // A record's p1 and p2 are its operator's own (imaging/ToneOperators.h).
    const auto tone = [](MapSettings& m, ToneOperator op) {
        // Setting the operator together with its own two values keeps the three consistent.
        m.ToneTMO = op;
        m.Tone1Val = kToneOperators[op].default1;
        m.Tone2Val = kToneOperators[op].default2;
    };
    MapSettings icon;
    icon.Format = 0; icon.SizX = 128; icon.SizY = 128; tone(icon, TONE_HABLE); icon.ToneGVal = 2.2;
    icon.Filter = -1; icon.ProjFrom = -1; icon.ProjTo = -1; icon.Blur = 0.0; icon.SunMax = 1.0;

    MapSettings bg = icon;
    // Size code 0 means the size of the source; tone, gamma and filter stay as in the icon record.
    bg.SizX = 0; bg.SizY = 0; bg.SunMax = 0.0;

    MapSettings env;
    env.Format = 0; env.SizX = -9; env.SizY = 0; tone(env, TONE_STRAIGHT); env.ToneGVal = 0.0; env.Filter = -1;
    env.ProjFrom = -1; env.ProjTo = -1; env.Blur = 30.0; env.SunMax = 0.0;

    MapSettings refl = env;
    // Code -1 is half the source; SizeFromCode reads sizY only when sizX is positive.
    refl.SizX = -1; refl.SizY = -1; refl.Blur = 0.0;

    g_mapSettings[MAP_ICON] = icon;
    g_mapSettings[MAP_BACKGROUND] = bg;
    g_mapSettings[MAP_ENVIRONMENT] = env;
    g_mapSettings[MAP_REFLECTION] = refl;
    g_browserAtStart = true;
    g_firstLightIsSun = 1;
    g_globalGamma = 2.2;
    g_pluginFolder.clear();
    g_currentCollectionFolder.clear();
    g_collectionFolders.clear();
}
