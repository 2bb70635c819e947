/*
 * Opens a path without blocking and keeps the descriptor only when fstat on it reports a regular
 * file, then switches it back to blocking mode. The stream takes that descriptor over and reads it
 * with pread at its own offset, so seeking only changes a number and never touches the descriptor.
 */
#include "core/RegularFileInputStream.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::RegularFile (const juce::File& file)
    : fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    struct stat info {};
    // A failed fstat counts the same as a file that is not regular: the descriptor is closed and
    // the object stays unopened with size 0.
    if (fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)))
    {
        ::close (fd);
        fd = -1;
    }
    if (fd < 0)
        return;

    size = static_cast<juce::int64> (info.st_size);
    // The non-blocking flag is cleared only once the file is known to be regular; if F_GETFL
    // fails, the flag stays set.
    const auto flags = ::fcntl (fd, F_GETFL);
    if (flags != -1)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);
}

RegularFile::~RegularFile()
{
    if (fd >= 0)
        ::close (fd);
}

int RegularFile::release() noexcept
{
    return std::exchange (fd, -1);
}

bool RegularFile::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// The length must be read before release() sets fd to -1; because length is declared before fd,
// its initialiser runs first.
RegularFileInputStream::RegularFileInputStream (RegularFile& opened)
    : length (opened.getSize()), fd (opened.release())
{
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (fd >= 0)
        ::close (fd);
}

std::unique_ptr<juce::InputStream> RegularFileInputStream::open (const juce::File& file)
{
    RegularFile opened (file);
    if (! opened.isOpen())
        return nullptr;
    return std::make_unique<RegularFileInputStream> (opened);
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    // A negative position is clamped to 0. A position past the end is accepted, and read then
    // returns 0 bytes there.
    position = std::max<juce::int64> (0, newPosition);
    return true;
}

int RegularFileInputStream::read (void* destination, int maxBytesToRead)
{
    auto* out = static_cast<char*> (destination);
    int total = 0;
    // pread may return fewer bytes than asked for, so this loops. EINTR retries; end of file (0)
    // or any other error stops and returns the bytes gathered so far.
    while (fd >= 0 && total < maxBytesToRead)
    {
        const auto got = ::pread (fd, out + total, static_cast<size_t> (maxBytesToRead - total),
                                  static_cast<off_t> (position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<int> (got);
        position += got;
    }
    return total;
}
