// Counts the bytes every image load reads through the shared file callbacks,
// so that a test can tell how many times a file was decoded, and tells a test
// of each read as it ends (the record of every value a load's watch takes).
#pragma once
#include "imaging/ImageFiles.h"

#include <atomic>
#include <functional>
#include <utility>

namespace testsupport {

// While one exists, g_imageFileIO's read callback also adds up what it reads
// and, once each read is done and counted, calls `afterEachRead` (when given)
// on the reading thread.
class ImageReadCounter
{
public:
    explicit ImageReadCounter(std::function<void()> afterEachRead = {}) : m_saved(g_imageFileIO)
    {
        Bytes() = 0;
        Previous() = m_saved.read_proc;
        After() = std::move(afterEachRead);
        g_imageFileIO.read_proc = &Counting;
    }
    ~ImageReadCounter()
    {
        g_imageFileIO = m_saved;
        After() = nullptr;
    }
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
    static std::function<void()>& After()
    {
        static std::function<void()> after;
        return after;
    }
    static unsigned DLL_CALLCONV Counting(void* buffer, unsigned size, unsigned count, fi_handle handle)
    {
        const unsigned read = Previous()(buffer, size, count, handle);
        Bytes() += static_cast<long long>(read) * size;
        if (After()) After()();
        return read;
    }

    FreeImageIO m_saved;
};

} // namespace testsupport
