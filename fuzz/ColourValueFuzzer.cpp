// Fuzzes ParseColourValue, the configuration file's colour reader: always an
// opaque colour, and where it reads all three parts the same parts as the sun
// colour reader, which splits a line by the same rule.
#include "config/ConfigFile.h"
#include "sets/ValueParsers.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString line = fuzz::LineFromBytes(data, size);
    const wxColour previous(1, 2, 3);
    const wxColour colour = ParseColourValue(line, previous);
    fuzz::Require(colour.IsOk() && colour.Alpha() == wxALPHA_OPAQUE, "the colour is opaque", line);
    if (colour != previous) {
        const ColourTriple parts = ParseSunColourValue(line);
        fuzz::Require(colour.Red() == (parts.red & 0xFF) && colour.Green() == (parts.green & 0xFF) &&
                          colour.Blue() == (parts.blue & 0xFF),
                      "both colour readers split the line alike", line);
    }
    return 0;
}
