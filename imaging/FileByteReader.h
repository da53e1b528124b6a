// A FILE read forward through a buffer of its own, for the format checks and
// the Radiance band reader; the FILE's position moves on with the buffer.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

class FileByteReader
{
public:
    // Reads from `start` (the file's start by default).
    explicit FileByteReader(std::FILE* fp, long long start = 0) : m_fp(fp), m_buffer(1 << 16), m_base(start)
    {
        m_ok = start >= 0 && std::fseek(fp, static_cast<long>(start), SEEK_SET) == 0;
    }

    // The next byte, or -1 at the end of the file.
    int Get()
    {
        if (m_at == m_end && !Fill()) return -1;
        return m_buffer[m_at++];
    }
    // The next n bytes into out; false when the file ends first.
    bool Read(unsigned char* out, size_t n)
    {
        while (n > 0) {
            if (m_at == m_end && !Fill()) return false;
            const size_t part = n < m_end - m_at ? n : m_end - m_at;
            std::memcpy(out, m_buffer.data() + m_at, part);
            m_at += part;
            out += part;
            n -= part;
        }
        return true;
    }
    // Moves n bytes on (past the end of the file too: Pos() then tells).
    void Skip(long long n) { SeekTo(Pos() + n); }
    void SeekTo(long long pos)
    {
        if (pos >= m_base && pos <= m_base + static_cast<long long>(m_end)) {
            m_at = static_cast<size_t>(pos - m_base);
            return;
        }
        m_base = pos;
        m_at = m_end = 0;
        m_ok = m_ok && pos >= 0 && std::fseek(m_fp, static_cast<long>(pos), SEEK_SET) == 0;
    }
    // Moves to the next 0xFF byte and past it; false at the end of the file.
    bool PastNextFF()
    {
        for (;;) {
            if (m_at == m_end && !Fill()) return false;
            const unsigned char* data = m_buffer.data();
            const void* ff = std::memchr(data + m_at, 0xFF, m_end - m_at);
            if (ff) {
                m_at = static_cast<size_t>(static_cast<const unsigned char*>(ff) - data) + 1;
                return true;
            }
            m_at = m_end;
        }
    }
    // Offset of the next byte to read.
    long long Pos() const { return m_base + static_cast<long long>(m_at); }
    bool Ok() const { return m_ok; }

    // Big-endian 16-bit field; -1 past the end.
    long long Be16()
    {
        const int a = Get(), b = Get();
        return a < 0 || b < 0 ? -1 : (a << 8) | b;
    }

private:
    bool Fill()
    {
        if (!m_ok) return false;
        m_base += static_cast<long long>(m_end);
        m_at = 0;
        m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_fp);
        return m_end > 0;
    }

    std::FILE* m_fp;
    bool m_ok = true;
    std::vector<unsigned char> m_buffer;
    size_t m_at = 0, m_end = 0;
    long long m_base = 0;  // file offset of m_buffer[0]
};
