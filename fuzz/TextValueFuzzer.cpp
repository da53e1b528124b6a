// Fuzzes ParseTextValue: any line gives a part of that line.
#include "sets/ValueParsers.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString line = fuzz::LineFromBytes(data, size);
    const wxString value = ParseTextValue(line);
    fuzz::Require(value.length() <= line.length() && line.find(value) != wxString::npos,
                  "the text value is a part of its line", line + "\n" + value);
    return 0;
}
