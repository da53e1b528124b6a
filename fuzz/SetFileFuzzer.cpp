// Fuzzes the set description file's reader on raw file bytes: decoding, line
// parsing and the image paths taken from it; then saves what was read and
// checks that the saved text survives the file and reads back to a stable set.
#include "fuzz/FuzzSupport.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "settings/ConfigValues.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

const wxString kFolder = "/sets/a set";

// The text a failed property prints, made only then.
using Detail = std::function<wxString()>;

// An image name from the file must give no path or one directly inside the
// set's folder.
void CheckImagePath(const wxString& name)
{
    const wxString path = SetFileImagePath(kFolder, name);
    if (!path.empty()) fuzz::RequireEntryOf(kFolder, path, name);
}

// North is an angle: 360 degrees and 0 are the same direction.
bool SameNorth(double a, double b)
{
    const double d = std::fabs(std::remainder(a - b, 360.0));
    return d <= 1e-6 * (1.0 + std::fabs(a) + std::fabs(b));
}

void RequireSameSet(const SetFileData& a, const SetFileData& b, const Detail& text)
{
    const SetHeader& x = a.header;
    const SetHeader& y = b.header;
    fuzz::Require(x.ICOfile == y.ICOfile && x.Name == y.Name && x.PREVIEWfile == y.PREVIEWfile &&
                      x.Author == y.Author && x.Location == y.Location && x.Comment == y.Comment &&
                      x.Link == y.Link,
                  "header texts read back", text);
    fuzz::Require(x.GEOlat == y.GEOlat && x.GEOlong == y.GEOlong && x.Height == y.Height &&
                      SameNorth(x.North, y.North),
                  "header numbers read back", text);
    fuzz::Require(x.year == y.year && x.month == y.month && x.day == y.day && x.hour == y.hour &&
                      x.minute == y.minute && x.second == y.second,
                  "date and time read back", text);
    for (int i = 0; i < 3; ++i) {
        const MapRecord& m = a.maps[i];
        const MapRecord& n = b.maps[i];
        fuzz::Require(m.file == n.file && m.comment == n.comment && m.object == n.object && m.map == n.map &&
                          m.u == n.u && m.v == n.v && m.height == n.height && m.multi == n.multi &&
                          m.gamma == n.gamma && m.ground == n.ground,
                      "maps read back", text);
    }
    fuzz::Require(a.hasSun == b.hasSun && a.sunColour.red == b.sunColour.red &&
                      a.sunColour.green == b.sunColour.green && a.sunColour.blue == b.sunColour.blue,
                  "the sun colour reads back", text);
    fuzz::Require(a.lights.size() == b.lights.size(), "every light reads back", text);
    for (size_t i = 0; i < a.lights.size(); ++i) {
        const LightRecord& l = a.lights[i];
        const LightRecord& k = b.lights[i];
        fuzz::Require(l.name == k.name && l.red == k.red && l.green == k.green && l.blue == k.blue &&
                          l.multiplier == k.multiplier && l.u == k.u && l.v == k.v && l.comment == k.comment,
                      "lights read back", text);
    }
    fuzz::Require(a.plates.size() == b.plates.size(), "every plate reads back", text);
    for (size_t i = 0; i < a.plates.size(); ++i) {
        const PlateRecord& p = a.plates[i];
        const PlateRecord& q = b.plates[i];
        fuzz::Require(p.file == q.file && p.thumbnail == q.thumbnail && p.preview == q.preview &&
                          p.comment == q.comment && p.roll == q.roll && p.u == q.u && p.v == q.v &&
                          p.hFov == q.hFov && p.realHFov == q.realHFov && p.multiply == q.multiply &&
                          p.gamma == q.gamma && p.distance == q.distance && p.width == q.width &&
                          p.height == q.height,
                      "plates read back", text);
    }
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
    TextLines input, first, second, back;
    std::string bytes;
};

Buffers& Kept()
{
    static Buffers buffers;
    return buffers;
}

// Encodes the lines of a saved set as the program does and decodes the bytes
// again.
const TextLines& ThroughTheFile(const TextLines& lines, const Detail& what)
{
    const Detail saved = [&lines] { return Joined(lines); };
    std::string& bytes = Kept().bytes;
    fuzz::Require(EncodeText(lines, bytes), "a set that was read can be saved", saved);
    TextLines& back = Kept().back;
    fuzz::Require(DecodeText(bytes.data(), bytes.size(), back), "a saved set can be decoded", what);
    fuzz::Require(back == lines, "the saved text survives the file", saved);
    return back;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TextLines& lines = Kept().input;
    if (!DecodeText(reinterpret_cast<const char*>(data), size, lines)) {
        fuzz::Require(lines.empty(), "an undecodable file gives no lines");
        return 0;
    }
    SetFileData read = ParseSetFileText(lines);

    SetHeader header;
    MapRecords maps = EmptyMapRecords();
    TakeReadRecords(read, header, maps);

    CheckImagePath(read.header.ICOfile);
    CheckImagePath(read.header.PREVIEWfile);
    for (const MapRecord& m : read.maps) CheckImagePath(m.file);
    for (const PlateRecord& p : read.plates) {
        CheckImagePath(p.file);
        CheckImagePath(p.thumbnail);
        CheckImagePath(p.preview);
    }

    // Saved once, the set is what the file says from then on: reading it,
    // saving again and reading that gives the same set.
    // A second save that writes the text of the first reads back to the same
    // set, so only a different text is read again.
    TextLines& first = Kept().first;
    BuildSetFileText(read, 1, first);
    SetFileData once = ParseSetFileText(ThroughTheFile(first, [&lines] { return Joined(lines); }));
    TextLines& second = Kept().second;
    BuildSetFileText(once, 1, second);
    if (second == first) return 0;
    const Detail savedOnce = [&second] { return Joined(second); };
    SetFileData twice = ParseSetFileText(ThroughTheFile(second, savedOnce));
    RequireSameSet(once, twice, savedOnce);
    return 0;
}
