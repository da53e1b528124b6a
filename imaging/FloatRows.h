// A decoder that hands out a float picture a band of rows at a time, top row
// first, so that the work on a large map never holds the whole of it.
#pragma once
#include "imaging/ImageHandle.h"

#include <cstddef>
#include <functional>

// Work on `count` rows of a picture from row `top` (counted from the top),
// row i at rows + i * stridePixels.
using FloatRowsWork = std::function<void(int top, int count, const FIRGBF* rows, size_t stridePixels)>;

class FloatRowSource
{
public:
    virtual ~FloatRowSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The type the whole decode of the file gives (FIT_RGBF, FIT_RGBAF or
    // FIT_FLOAT): the rows come as its float RGB copy would have them (alpha
    // dropped, grey in all three), and the thumbnail follows that type's rules.
    virtual FREE_IMAGE_TYPE DecodedType() const = 0;
    // Lines a call had best ask for at a time (the decoder's own block).
    virtual int BandLines() const = 0;
    // The next `count` rows into `rows`, row i at rows + i * stridePixels.
    // False when the file cannot give them; the source is then spent.
    virtual bool ReadRows(int count, FIRGBF* rows, size_t stridePixels) = 0;
    // A source that decodes on threads of its own hands every row to `work`
    // there as it is decoded (several calls at once, the blocks in no set
    // order), so that no block waits for a band to fill: ReadAllRowsOnThreads
    // takes the place of the ReadRows calls. False when a read fails (the
    // source is then spent), and from a source without such threads.
    virtual bool DecodesOnThreads() const { return false; }
    virtual bool ReadAllRowsOnThreads(const FloatRowsWork& work)
    {
        (void)work;
        return false;
    }
};

// A FloatRowSource over any reader with that shape of calls (Width, Height,
// ReadRows) whose rows are those of a float RGB decode.
template <class Reader>
class FloatRGBReaderRows : public FloatRowSource
{
public:
    FloatRGBReaderRows(Reader& reader, int bandLines) : m_reader(reader), m_lines(bandLines) {}
    int Width() const override { return m_reader.Width(); }
    int Height() const override { return m_reader.Height(); }
    FREE_IMAGE_TYPE DecodedType() const override { return FIT_RGBF; }
    int BandLines() const override { return m_lines; }
    bool ReadRows(int count, FIRGBF* rows, size_t stridePixels) override
    {
        return m_reader.ReadRows(count, rows, stridePixels);
    }

private:
    Reader& m_reader;
    int m_lines;
};
