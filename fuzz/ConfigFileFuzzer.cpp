// Fuzzes the configuration file's read on raw file bytes (decoding, then the
// key = value lines into the configuration values), then writes the values it
// gave and checks that the written file reads back to the same lines.
#include "config/ConfigFile.h"
#include "fuzz/FuzzSupport.h"
#include "sets/TextFiles.h"
#include "settings/ConfigValues.h"

#include <string>
#include <vector>

namespace {

void ResetValues()
{
    SetDefaultColours();
    SetConfigurationDefaults();
}

wxString Joined(const TextLines& lines)
{
    wxString text;
    for (size_t i = 0; i < lines.size(); ++i) text << wxString(lines[i].data(), lines[i].size()) << "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As the start-up read does: a file that cannot be decoded reads as empty.
    TextLines lines;
    DecodeText(reinterpret_cast<const char*>(data), size, lines);
    ResetValues();
    ApplyConfigurationText(lines);
    const TextLines written = ConfigurationText();
    const auto text = [&written] { return Joined(written); };

    std::string bytes;
    fuzz::Require(EncodeText(written, bytes), "the values read can be written", text);
    TextLines back;
    fuzz::Require(DecodeText(bytes.data(), bytes.size(), back), "the written file can be decoded", text);
    fuzz::Require(back == written, "the written text survives the file", text);

    ResetValues();
    const ConfigReadResult again = ApplyConfigurationText(back);
    fuzz::Require(ConfigurationText() == written, "the written file reads back to the same values", text);
    // The written file always carries SunMax, which the main window takes.
    fuzz::Require(again.sunMaxRead, "a written file sets SunMax", text);
    return 0;
}
