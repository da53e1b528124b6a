// Fuzzes ParseNumberValue, the collection scan's reader: finite, and the same
// number as the set reader's for the same line.
#include "sets/ValueParsers.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString line = fuzz::LineFromBytes(data, size);
    const double value = ParseNumberValue(line);
    fuzz::Require(std::isfinite(value), "the number is finite", line);
    fuzz::Require(value == ParseDecimalValue(line), "both number readers agree", line);
    (void)TruncateToInt(value);
    return 0;
}
