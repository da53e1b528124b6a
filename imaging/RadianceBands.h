// Radiance (RGBE) files read a band of rows at a time: the scan-line walk the
// load's data check shares, and a reader that gives float rows in memory of
// the order of one row, the same floats as the whole load.
#pragma once
#include "imaging/FreeImageInclude.h"
#include "imaging/ImageProblem.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

class FileByteReader;

// The scan lines after a Radiance header, walked as FreeImage reads them: a
// width below 8 or above 32767 is flat (four bytes a pixel); otherwise each
// line starts 2, 2 and its width in 15 bits, then holds its four components
// one after the other, each in runs (count above 128) and literal stretches.
// A line that starts otherwise makes it and every line after it flat, its
// four bytes the first pixel. Damage FreeImage refuses ("wrong scanline
// width", "bad scanline data": a marker of another width, an empty run or
// stretch, or one past the line's end) is kDamaged; data that ends early is
// kDataMissing, told for flat lines as soon as they start: the check refuses
// the file when they do not all fit in it.
class RadianceScanLines
{
public:
    // `in` stands on the first byte after the size line; sizes positive.
    RadianceScanLines(FileByteReader& in, long long fileSize, int width, int height);

    // Walks the next line: into `rgbe` (4 x width bytes, pixel after pixel)
    // when not null, else over it. kNone for a whole line.
    ImageProblem Next(unsigned char* rgbe);
    // Every line after those walked is flat and in the file.
    bool RestInFile() const { return m_flat && m_flatFits; }

private:
    ImageProblem StartFlat(long long lineStart);

    FileByteReader& m_in;
    long long m_fileSize;
    int m_width, m_height;
    int m_line = 0;           // lines walked
    bool m_flat = false;      // the lines from here on are flat
    bool m_flatFits = false;  // and were found to fit in the file
    unsigned char m_pending[4] = {};  // a flat line's first pixel, already read
    bool m_hasPending = false;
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
    // caller then loads it whole, which gives today's outcome and message.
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

// The float of one RGBE pixel's component as FreeImage gives it: byte x
// 2^(exponent - 136), 0 for exponent 0; exact in float.
void RgbeToFloats(const unsigned char* rgbe, int pixels, FIRGBF* out);
