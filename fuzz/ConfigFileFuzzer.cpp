// Fuzzes the configuration file's read on raw file bytes (decoding, then the
// key = value lines into the configuration values), then writes the values it
// gave and checks that the written file reads back to the same lines.
#include "config/ConfigFile.h"
#include "fuzz/FuzzSupport.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"

#include <string>
#include <vector>

namespace {

void ResetValues()
{
    SetDefaultColours();
    SetConfigurationDefaults();
}

// Frees the texts and colours a run stored, so that each run frees what it allocated
// (a run that does not makes the fuzzer look for a leak).
void ReleaseValues()
{
    std::vector<wxString>().swap(g_collectionFolders);
    wxString().swap(g_pluginFolder);
    wxString().swap(g_currentCollectionFolder);
    g_colourScheme = ColourScheme();
}

wxString Joined(const TextLines& lines)
{
    wxString text;
    for (const std::wstring_view line : lines) text << FromWideView(line) << "\n";
    return text;
}

// Text buffers kept from one input to the next, so that their room is reused
// rather than allocated anew for every input.
struct Buffers
{
    TextLines input, written, back, again;
    std::string bytes;
};

Buffers& Kept()
{
    static Buffers buffers;
    return buffers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As the start-up read does: a file that cannot be decoded reads as empty.
    Buffers& kept = Kept();
    TextLines& lines = kept.input;
    DecodeText(reinterpret_cast<const char*>(data), size, lines);
    ResetValues();
    ApplyConfigurationText(lines);
    TextLines& written = kept.written;
    ConfigurationText(written);
    const auto text = [&written] { return Joined(written); };

    std::string& bytes = kept.bytes;
    fuzz::Require(EncodeText(written, bytes), "the values read can be written", text);
    TextLines& back = kept.back;
    fuzz::Require(DecodeText(bytes.data(), bytes.size(), back), "the written file can be decoded", text);
    fuzz::Require(back == written, "the written text survives the file", text);

    ResetValues();
    const ConfigReadResult again = ApplyConfigurationText(back);
    ConfigurationText(kept.again);
    fuzz::Require(kept.again == written, "the written file reads back to the same values", text);
    // The written file always carries SunMax, which the main window takes.
    fuzz::Require(again.sunMaxRead, "a written file sets SunMax", text);
    ReleaseValues();
    return 0;
}
