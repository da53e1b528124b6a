// Ids of the main window's menu items and controls; the notifications that
// child windows post up to it are in widgets/CommandIds.h.
#pragma once
#include "widgets/CommandIds.h"

enum FrameId
{
    // Page buttons, big view and light switches.
    ID_TAB_ICON = 190,
    ID_TAB_BACKGROUND = 191,
    ID_TAB_ENVIRONMENT = 192,
    ID_TAB_REFLECTION = 193,
    ID_BIG_VIEW = 194,
    ID_SUN_COLOUR = 195,
    ID_LOAD_MAP_IMAGE = 196,
    ID_SUN_SWITCH = 197,
    ID_TAB_PLATES = 198,

    // File menu.
    ID_SAVE_SET_AS = 200,
    ID_OPEN_SET = 201,
    ID_SAVE_SET = 203,

    // Text fields.
    ID_TEXT_NAME = 211,
    ID_TEXT_FILE = 212,
    ID_TEXT_COMMENT = 213,
    ID_TEXT_AUTHOR = 214,
    ID_TEXT_LOCATION = 215,
    ID_TEXT_SHIFT_U = 216,
    ID_TEXT_SHIFT_V = 217,
    ID_TEXT_MAP_HEIGHT = 218,
    ID_TEXT_MULTIPLY = 219,
    ID_TEXT_GAMMA = 220,
    ID_TEXT_SUN_COLOUR = 222,
    ID_TEXT_PICK_V = 223,
    ID_TEXT_PICK_U = 224,
    ID_TEXT_SUN_MAX = 225,

    ID_PROJECTION_POPUP = 226,
    ID_DETECT_LIGHTS = 227,
    ID_NEW_SET_FROM_HDR = 228,
    ID_CONFIG = 229,
    ID_BROWSE_SETS = 230,

    // Sliders and the controls beside them.
    ID_SLIDER_SHIFT_U = 231,
    ID_SLIDER_SHIFT_V = 232,
    ID_SLIDER_MULTIPLY = 233,
    ID_SLIDER_GAMMA = 234,
    ID_APPLY_TO_ALL_MAPS = 235,
    ID_APPLY_TO_LIGHT = 236,

    // Help menu; the main site has no menu item.
    ID_VISIT_FORUM = 237,
    ID_VISIT_UPDATES = 238,
    ID_VISIT_MAIN_SITE = 239,

    ID_HISTOGRAM_SWITCH = 240,
    ID_TEXT_LAT = 241,
    ID_TEXT_LON = 242,
    ID_WORLD_MAP = 243,
    ID_COORDINATES = 244,
    ID_OPEN_SET_FOLDER = 245,
    ID_TEXT_NORTH = 246,
    ID_TEXT_HEIGHT = 247,
    ID_TEXT_YEAR = 248,
    ID_TEXT_MONTH = 249,
    ID_TEXT_DAY = 250,
    ID_TEXT_HOUR = 251,
    ID_TEXT_MINUTE = 252,
    ID_TEXT_SECOND = 253,
    ID_TEXT_LINK = 254,
    ID_DATE_TIME_NOW = 255,
    ID_SLIDER_LAT = 256,
    ID_SLIDER_LON = 257,
    ID_SLIDER_NORTH = 258,
    ID_SLIDER_HEIGHT = 259,
    ID_COLLECTION_POPUP = 260,
    ID_LOAD_PREVIEW_IMAGE = 261,
    ID_TEXT_PREVIEW = 262,
    ID_MAKE_PREVIEW = 263,

    // Experimental menu.
    ID_EXPORT_AREA_LIGHTS = 264,
    ID_ADD_MULTIPLE_LIGHTS = 265,

    // Object of a map with the "object" projection.
    ID_TEXT_OBJECT = 267,
    ID_LOAD_OBJECT = 268,
    ID_OBJECT_MAP = 269,
};
