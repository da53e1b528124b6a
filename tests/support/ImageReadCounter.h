// Counts the bytes every image load reads through the shared file callbacks,
// so that a test can tell how many times a file was decoded.
#pragma once
#include "imaging/ImageFiles.h"

#include <atomic>

namespace testsupport {

// While one exists, g_imageFileIO's read callback also adds up what it reads.
class ImageReadCounter
{
public:
    ImageReadCounter() : m_saved(g_imageFileIO)
    {
        Bytes() = 0;
        Previous() = m_saved.read_proc;
        g_imageFileIO.read_proc = &Counting;
    }
    ~ImageReadCounter() { g_imageFileIO = m_saved; }
    ImageReadCounter(const ImageReadCounter&) = delete;
    ImageReadCounter& operator=(const ImageReadCounter&) = delete;

    long long bytes() const { return Bytes().load(); }
    // Whole decodes of a file of `fileSize` bytes: sniffing the type and the
    // header reads far less than the whole file.
    long long decodesOf(long long fileSize) const { return fileSize > 0 ? bytes() / fileSize : 0; }

private:
    static std::atomic<long long>& Bytes()
    {
        static std::atomic<long long> bytes{0};
        return bytes;
    }
    static FI_ReadProc& Previous()
    {
        static FI_ReadProc previous = nullptr;
        return previous;
    }
    static unsigned DLL_CALLCONV Counting(void* buffer, unsigned size, unsigned count, fi_handle handle)
    {
        const unsigned read = Previous()(buffer, size, count, handle);
        Bytes() += static_cast<long long>(read) * size;
        return read;
    }

    FreeImageIO m_saved;
};

} // namespace testsupport
