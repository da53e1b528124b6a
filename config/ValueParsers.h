// Value parsers of key = value lines, shared by the set reader, the collection
// scan and the HTML sheets.
#pragma once
#include <wx/string.h>
