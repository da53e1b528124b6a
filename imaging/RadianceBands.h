// Radiance (RGBE) files a band of rows at a time, in memory of one row: the
// scan-line walk the load's data check shares, and the band reader over it.
#pragma once
#include "imaging/FreeImageInclude.h"
#include "imaging/ImageProblem.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

class FileByteReader;

// The scan lines after a Radiance header, walked as the program's load reads
// them. A width below 8 or above 32767 is flat (four bytes a pixel), and the
// check refuses the file when those lines do not all fit in it (FreeImage
// would read a cut one silently). Otherwise each line starts 2, 2 and its
// width in 15 bits, then holds its four components one after the other, each
// in runs (count above 128) and literal stretches. A line that starts
// otherwise is one flat line, those four bytes its first pixel, and the next
// line may be run-length coded again: so FreeImage reads it, and so the walk
// goes, each line to its end in the file (kDataMissing for one cut short).
// Damage FreeImage refuses ("wrong scanline width", "bad scanline data": a
// marker of another width, an empty run or stretch, or one past the line's
// end) is kDamaged.
class RadianceScanLines
{
public:
    // `in` stands on the first byte after the size line; sizes positive.
    RadianceScanLines(FileByteReader& in, long long fileSize, int width, int height);

    // Walks the next line: into `rgbe` (4 x width bytes, pixel after pixel)
    // when not null, else over it. kNone for a whole line.
    ImageProblem Next(unsigned char* rgbe);
    // Every line after those walked is flat and in the file.
    bool RestInFile() const { return m_allFlat && m_fitChecked; }

private:
    ImageProblem FlatLine(unsigned char* rgbe, const unsigned char* first);
    ImageProblem RunLine(unsigned char* rgbe);

    FileByteReader& m_in;
    long long m_fileSize;
    int m_width, m_height;
    int m_line = 0;             // lines walked
    bool m_allFlat;             // the width allows no run-length lines
    bool m_fitChecked = false;  // (all flat) the lines left were found to fit
};

// A Radiance file's rows, top first, decoded one run-length scan line at a
// time through the FILE, so a watch of its position (FileReadWatch) sees the
// read advance. Only files whose header has no form the reader is unsure of
// are taken: the first line "#?RADIANCE" or "#?RGBE", header lines of at
// most kMaxRadianceLine bytes, printable, each a comment ('#'), a NAME=value
// line of capital letters or "FORMAT=32-bit_rle_rgbe" (at least one, and no
// other line naming FORMAT), an empty line, then "-Y height +X width" with
// nothing else. FreeImage ignores the other lines' values (EXPOSURE, GAMMA)
// as this reader does.
class RadianceBandReader
{
public:
    RadianceBandReader();
    ~RadianceBandReader();
    RadianceBandReader(const RadianceBandReader&) = delete;
    RadianceBandReader& operator=(const RadianceBandReader&) = delete;

    // Reads the header at fp's position (a file FreeImage tells as FIF_HDR,
    // of fileSize bytes). False for a file this reader does not stream: the
    // caller then loads it whole, which gives the load's outcome and message.
    // Problem() then says why: kDataMissing for a header cut short,
    // kDamaged for a size below 1, kTooLarge beyond kMaxLoadPixels,
    // kUnknownFormat for a header form the reader leaves to the whole load.
    bool Open(std::FILE* fp, long long fileSize);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int RowsRead() const { return m_row; }

    // Decodes the next `count` rows into rows + i * stridePixels (Width()
    // pixels each): bit for bit the floats of the whole load's scan line
    // Height() - 1 - row. False on damaged or missing data, with the kind
    // the whole load gives (Problem()); rows given before stay valid and no
    // row is read after. False without reading for a count past the last
    // row or before Open.
    bool ReadRows(int count, FIRGBF* rows, size_t stridePixels);
    ImageProblem Problem() const { return m_problem; }

private:
    std::unique_ptr<FileByteReader> m_in;
    std::unique_ptr<RadianceScanLines> m_lines;
    std::vector<unsigned char> m_rgbe;
    int m_width = 0, m_height = 0, m_row = 0;
    ImageProblem m_problem = ImageProblem::kNotOpened;
};

// Longest header line, line end included, the reader takes: FreeImage reads
// header lines into a buffer of its own, and splits longer ones.
constexpr int kMaxRadianceLine = 200;

// The floats of `pixels` RGBE pixels as FreeImage gives them: each byte x
// 2^(exponent - 136), 0 for exponent 0; exact in float.
void RgbeToFloats(const unsigned char* rgbe, int pixels, FIRGBF* out);
