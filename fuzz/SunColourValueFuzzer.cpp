// Fuzzes ParseSunColourValue, the reader of SUNcolor and LIGHTcolor lines.
#include "sets/ValueParsers.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ColourTriple colour = ParseSunColourValue(fuzz::LineFromBytes(data, size));
    (void)colour;
    return 0;
}
