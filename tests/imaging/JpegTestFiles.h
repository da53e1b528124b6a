// Small baseline JPEGs written by hand, for the layouts FreeImage's writer
// does not make: restart intervals, and one scan per component. Every 8 x 8
// block is flat, so each is its DC coefficient alone: the decoded pixels are
// the block values exactly.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jpegfiles {

struct HandJpeg
{
    int width = 40, height = 24;
    int components = 3;             // 1 grey, 3 YCbCr (all sampled 1 x 1)
    bool scanPerComponent = false;  // one scan each, else one interleaved scan
    int restartInterval = 0;        // units between restart markers; 0 none
    // The value (0 to 255) of component c's block at (bx, by).
    std::function<int(int c, int bx, int by)> value = [](int c, int bx, int by) {
        return c == 0 ? (bx * 37 + by * 53) % 256 : 128 + ((bx + by) % 3 - 1) * 20 * c;
    };
};

namespace detail {

class Bits
{
public:
    explicit Bits(std::string& out) : m_out(out) {}
    void Put(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            m_byte = static_cast<uint8_t>((m_byte << 1) | ((code >> i) & 1));
            if (++m_count == 8) Emit();
        }
    }
    // Pads the last byte with ones, as an encoder ends its data.
    void Flush()
    {
        while (m_count != 0) Put(1, 1);
    }

private:
    void Emit()
    {
        m_out += static_cast<char>(m_byte);
        if (m_byte == 0xFF) m_out += '\0';
        m_byte = 0;
        m_count = 0;
    }
    std::string& m_out;
    uint8_t m_byte = 0;
    int m_count = 0;
};

inline void Segment(std::string& out, int marker, const std::string& body)
{
    out += '\xFF';
    out += static_cast<char>(marker);
    const size_t length = body.size() + 2;
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out += body;
}

} // namespace detail

// The file, with its end marker.
inline std::string MakeJpeg(const HandJpeg& spec)
{
    using detail::Segment;
    std::string out = "\xFF\xD8";
    Segment(out, 0xDB, std::string(1, '\0') + std::string(64, '\x01'));  // every quantiser 1
    std::string frame = {8, static_cast<char>(spec.height >> 8), static_cast<char>(spec.height & 0xFF),
                         static_cast<char>(spec.width >> 8), static_cast<char>(spec.width & 0xFF),
                         static_cast<char>(spec.components)};
    for (int c = 0; c < spec.components; ++c) frame += {static_cast<char>(c + 1), 0x11, 0};
    Segment(out, 0xC0, frame);
    // DC table 0: the categories 0 to 11 as 4-bit codes; AC table 0: the
    // end of block alone, code 0.
    std::string dc = {0x00, 0, 0, 0, 12};
    dc += std::string(12, '\0');
    for (int v = 0; v < 12; ++v) dc += static_cast<char>(v);
    Segment(out, 0xC4, dc);
    std::string ac = {0x10, 1};
    ac += std::string(15, '\0');
    ac += '\0';
    Segment(out, 0xC4, ac);
    if (spec.restartInterval > 0)
        Segment(out, 0xDD, {static_cast<char>(spec.restartInterval >> 8), static_cast<char>(spec.restartInterval & 0xFF)});

    const int bw = (spec.width + 7) / 8, bh = (spec.height + 7) / 8;
    auto scan = [&](const std::vector<int>& comps) {
        std::string header = {static_cast<char>(comps.size())};
        for (int c : comps) header += {static_cast<char>(c + 1), 0x00};
        header += {0, 63, 0};
        Segment(out, 0xDA, header);
        detail::Bits bits(out);
        std::vector<int> previous(spec.components, 0);
        int units = 0, restarts = 0;
        for (int by = 0; by < bh; ++by)
            for (int bx = 0; bx < bw; ++bx) {
                if (spec.restartInterval > 0 && units > 0 && units % spec.restartInterval == 0) {
                    bits.Flush();
                    out += '\xFF';
                    out += static_cast<char>(0xD0 + restarts++ % 8);
                    std::fill(previous.begin(), previous.end(), 0);
                }
                ++units;
                for (int c : comps) {
                    const int dcValue = 8 * (spec.value(c, bx, by) - 128);
                    const int diff = dcValue - previous[c];
                    previous[c] = dcValue;
                    int category = 0;
                    for (int m = diff < 0 ? -diff : diff; m > 0; m >>= 1) ++category;
                    bits.Put(static_cast<uint32_t>(category), 4);
                    if (category > 0)
                        bits.Put(static_cast<uint32_t>(diff >= 0 ? diff : diff + (1 << category) - 1), category);
                    bits.Put(0, 1);  // end of block
                }
            }
        bits.Flush();
    };
    if (spec.scanPerComponent) {
        for (int c = 0; c < spec.components; ++c) scan({c});
    } else {
        std::vector<int> all;
        for (int c = 0; c < spec.components; ++c) all.push_back(c);
        scan(all);
    }
    out += "\xFF\xD9";
    return out;
}

// Offsets of every marker outside scan data after the first scan header,
// the end marker included, and of every restart marker.
inline void Markers(const std::string& jpeg, std::vector<size_t>& segments, std::vector<size_t>& restarts)
{
    const size_t first = jpeg.find("\xFF\xDA");
    for (size_t i = first + 2; i + 1 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF) continue;
        const unsigned char m = static_cast<unsigned char>(jpeg[i + 1]);
        if (m == 0x00 || m == 0xFF) continue;
        if (m >= 0xD0 && m <= 0xD7)
            restarts.push_back(i);
        else
            segments.push_back(i);
    }
}

} // namespace jpegfiles
