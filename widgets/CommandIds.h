// The program's own command ids: notifications that child windows post to
// themselves and that travel up to the window that owns them.
#pragma once

enum CommandId
{
    ID_PICK_POSITION = 199,
    ID_LIST_CHANGED = 7266,
    ID_ROW_PICKED = 7267,
    ID_PLATES_CHANGED = 7269,
    ID_PLATE_RELOAD = 7270,
    ID_PLATE_IMPORT = 7271,
    ID_PLATE_MATCH_MAPS = 7272,
    ID_PLATE_MATCH_PLATE = 7273,
    ID_PLATE_ADDED = 7277,
    ID_PLATE_ROW_CLICKED = 7278,
    ID_POPUP_PICK = 7289,
    ID_PLATE_DRAGGED = 7290,
};
