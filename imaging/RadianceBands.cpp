// The Radiance scan-line walk and the band reader over it.
#include "imaging/RadianceBands.h"
#include "imaging/FileByteReader.h"
#include "imaging/ImageFileChecks.h"

#include <cmath>
#include <cstring>
#include <string>

// A run-length start carries its width in 15 bits and FreeImage codes widths from 8 up, so a width
// outside 8 to 32767 settles the layout here for the whole image.
RadianceScanLines::RadianceScanLines(FileByteReader& in, long long fileSize, int width, int height)
    : m_in(in), m_fileSize(fileSize), m_width(width), m_height(height), m_allFlat(width < 8 || width > 0x7FFF)
{
}

// Picks the layout afresh for each line unless the width has already ruled out run-length coding.
// A line is counted when it is complete; after a failure the file position has already moved, so
// the call cannot be repeated for the same line.
ImageProblem RadianceScanLines::Next(unsigned char* rgbe)
{
    if (m_line >= m_height) return ImageProblem::kDataMissing;
    if (m_allFlat) {
        // Checked once: RestInFile then lets the check stop.
        if (!m_fitChecked && m_in.Pos() + 4LL * m_width * (m_height - m_line) > m_fileSize)
            return ImageProblem::kDataMissing;
        m_fitChecked = true;
        return FlatLine(rgbe, nullptr);
    }
    // These four bytes are either the run-length start or the first pixel of a flat line; they are
    // handed on to FlatLine because the reader has moved past them.
    unsigned char start[4];
    if (!m_in.Read(start, 4)) return ImageProblem::kDataMissing;
    // A set high bit in the third byte would mean a width above 32767, so such bytes are taken as
    // a pixel.
    if (start[0] != 2 || start[1] != 2 || (start[2] & 0x80)) return FlatLine(rgbe, start);
    // For width 1000 the two bytes are 3 and 232: 3 * 256 + 232 = 1000.
    if (((start[2] << 8) | start[3]) != m_width) return ImageProblem::kDamaged;
    return RunLine(rgbe);
}

// One flat line; `first` (when not null) its first pixel, already read.
ImageProblem RadianceScanLines::FlatLine(unsigned char* rgbe, const unsigned char* first)
{
    const size_t had = first ? 4 : 0;
    const size_t bytes = 4 * static_cast<size_t>(m_width) - had;
    if (rgbe) {
        if (first) std::memcpy(rgbe, first, 4);
        if (!m_in.Read(rgbe + had, bytes)) return ImageProblem::kDataMissing;
    } else {
        m_in.Skip(static_cast<long long>(bytes));
        // Nothing is read when skipping, so a cut line shows by the position passing the file
        // size; ending exactly there is a whole line.
        if (m_in.Pos() > m_fileSize) return ImageProblem::kDataMissing;
    }
    ++m_line;
    return ImageProblem::kNone;
}

// One run-length line after its start: four components, each in runs and
// literal stretches.
ImageProblem RadianceScanLines::RunLine(unsigned char* rgbe)
{
    unsigned char literal[128];
    for (int component = 0; component < 4; ++component) {
        unsigned char* out = rgbe ? rgbe + component : nullptr;
        for (int covered = 0; covered < m_width;) {
            const int count = m_in.Get();
            if (count < 0) return ImageProblem::kDataMissing;
            const bool run = count > 128;
            const int n = run ? count - 128 : count;
            // Keeps the writes inside the row and the loop advancing. Runs may not spill into the
            // next component: with 10 pixels left, count 139 (a run of 11) is damage.
            if (n == 0 || n > m_width - covered) return ImageProblem::kDamaged;
            if (!out) {
                // A run stores one value byte whatever its length, a stretch one byte per pixel.
                m_in.Skip(run ? 1 : n);
                if (m_in.Pos() > m_fileSize) return ImageProblem::kDataMissing;
            } else if (run) {
                const int value = m_in.Get();
                if (value < 0) return ImageProblem::kDataMissing;
                // The file holds the components one after the other, the row holds them
                // interleaved, hence the step of 4.
                unsigned char* to = out + 4 * static_cast<size_t>(covered);
                for (int i = 0; i < n; ++i) to[4 * i] = static_cast<unsigned char>(value);
            } else {
                if (!m_in.Read(literal, static_cast<size_t>(n))) return ImageProblem::kDataMissing;
                unsigned char* to = out + 4 * static_cast<size_t>(covered);
                for (int i = 0; i < n; ++i) to[4 * i] = literal[i];
            }
            covered += n;
        }
    }
    ++m_line;
    return ImageProblem::kNone;
}

namespace {

// 2^(e - 136) for each exponent byte, 0 for 0.
struct RgbeScales
{
    float scale[256];
    RgbeScales()
    {
        scale[0] = 0.0f;
        // The smallest entry, 2^-135, is below float's normal range but still exact as a
        // subnormal, and so is its product with a byte.
        for (int e = 1; e < 256; ++e) scale[e] = std::ldexp(1.0f, e - 136);
    }
};
const RgbeScales kRgbeScales;

// A header line without its line end: false at the end of the file, past
// kMaxRadianceLine bytes, or for a byte that is neither printable nor a tab.
bool ReadHeaderLine(FileByteReader& in, std::string& line)
{
    line.clear();
    for (int c = in.Get(); c != '\n'; c = in.Get()) {
        // Tested before the byte is added, so at most 199 characters are kept, which with the line
        // end makes 200.
        if (c < 0 || static_cast<int>(line.size()) + 1 >= kMaxRadianceLine) return false;
        // This also refuses a carriage return, so a header with CR LF line ends is not streamed.
        if ((c < 0x20 || c > 0x7E) && c != '\t') return false;
        line += static_cast<char>(c);
    }
    return true;
}

// A decimal number of at most nine digits, nothing else; -1 otherwise.
int Digits(const std::string& text, size_t from, size_t to)
{
    // Nine digits stay below 10^9 and fit an int; a tenth could overflow.
    if (to <= from || to - from > 9) return -1;
    int value = 0;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// NAME=value with a name of capital letters.
bool NamedValue(const std::string& line)
{
    size_t i = 0;
    while (i < line.size() && line[i] >= 'A' && line[i] <= 'Z') ++i;
    return i > 0 && i < line.size() && line[i] == '=';
}

} // namespace

void RgbeToFloats(const unsigned char* rgbe, int pixels, FIRGBF* out)
{
    const float* scale = kRgbeScales.scale;
    for (int x = 0; x < pixels; ++x, rgbe += 4) {
        // Exponent 129 gives 2^-7, so bytes 128, 64, 32 become 1.0, 0.5 and 0.25.
        const float f = scale[rgbe[3]];
        out[x].red = rgbe[0] * f;
        out[x].green = rgbe[1] * f;
        out[x].blue = rgbe[2] * f;
    }
}

RadianceBandReader::RadianceBandReader() = default;
RadianceBandReader::~RadianceBandReader() = default;

bool RadianceBandReader::Open(std::FILE* fp, long long fileSize)
{
    // The line walker refers to the byte reader, so it goes before m_in is replaced below.
    m_lines.reset();
    m_width = m_height = m_row = 0;
    m_problem = ImageProblem::kNotOpened;
    const long start = fp ? std::ftell(fp) : -1;
    if (start < 0) return false;
    m_in.reset(new FileByteReader(fp, start));
    FileByteReader& in = *m_in;
    std::string line;
    // A line cut by the end of the file is missing data to the whole load's
    // check; any other line it leaves in doubt goes to the whole load.
    const auto refuse = [&]() {
        m_problem = in.Pos() >= fileSize ? ImageProblem::kDataMissing : ImageProblem::kUnknownFormat;
        return false;
    };
    if (!ReadHeaderLine(in, line)) return refuse();
    if (line != "#?RADIANCE" && line != "#?RGBE") {
        m_problem = ImageProblem::kUnknownFormat;
        return false;
    }
    bool rgbe = false;
    for (;;) {
        if (!ReadHeaderLine(in, line)) return refuse();
        if (line.empty()) break;
        if (line == "FORMAT=32-bit_rle_rgbe") {
            rgbe = true;
            continue;
        }
        // The FORMAT test comes first so that even a comment mentioning it is refused. Reading
        // line[0] is valid because an empty line has already left the loop.
        if (line.find("FORMAT") != std::string::npos || (line[0] != '#' && !NamedValue(line))) {
            m_problem = ImageProblem::kUnknownFormat;
            return false;
        }
    }
    if (!ReadHeaderLine(in, line)) return refuse();
    // Set ahead so that the plain returns below report an unknown format.
    m_problem = ImageProblem::kUnknownFormat;
    if (!rgbe || line.compare(0, 3, "-Y ") != 0) return false;
    // In "-Y 512 +X 768" the match is at 6, so the height is characters 3 to 5 and the width
    // starts at 10.
    const size_t x = line.find(" +X ", 3);
    if (x == std::string::npos) return false;
    const int height = Digits(line, 3, x), width = Digits(line, x + 4, line.size());
    if (height < 0 || width < 0) return false;
    if (width == 0 || height == 0) {
        m_problem = ImageProblem::kDamaged;
        return false;
    }
    // Multiplied in 64 bits: two nine-digit sizes would overflow an int.
    if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > kMaxLoadPixels) {
        m_problem = ImageProblem::kTooLarge;
        return false;
    }
    if (!in.Ok()) {
        m_problem = ImageProblem::kNotOpened;
        return false;
    }
    m_width = width;
    m_height = height;
    // The size line was consumed with its line end, so the reader now stands on the first scan
    // line, as the walker requires.
    m_lines.reset(new RadianceScanLines(in, fileSize, width, height));
    m_rgbe.assign(4 * static_cast<size_t>(width), 0);
    m_problem = ImageProblem::kNone;
    return true;
}

bool RadianceBandReader::ReadRows(int count, FIRGBF* rows, size_t stridePixels)
{
    // Comparing with the rows left avoids an overflowing sum. A count too large reads nothing and
    // leaves Problem() unchanged, so a smaller request can still succeed.
    if (!m_lines || m_problem != ImageProblem::kNone || count < 0 || count > m_height - m_row) return false;
    for (int i = 0; i < count; ++i) {
        const ImageProblem line = m_lines->Next(m_rgbe.data());
        if (line != ImageProblem::kNone) {
            m_problem = line;
            // Without the walker later calls fail at once, while m_problem keeps the reason.
            m_lines.reset();
            return false;
        }
        RgbeToFloats(m_rgbe.data(), m_width, rows + static_cast<size_t>(i) * stridePixels);
        // Counted after the conversion, so after a failure RowsRead() still tells how many rows
        // are valid.
        ++m_row;
    }
    return true;
}
