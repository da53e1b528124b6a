// Fuzzes ParseDecimalValue: any line gives a finite number.
#include "sets/ValueParsers.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString line = fuzz::LineFromBytes(data, size);
    const double value = ParseDecimalValue(line);
    fuzz::Require(std::isfinite(value), "the number is finite", line);
    // Stored in int and float fields by the readers.
    (void)TruncateToInt(value);
    return 0;
}
