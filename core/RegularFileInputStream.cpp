#include "core/RegularFileInputStream.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<juce::InputStream> RegularFileInputStream::open (const juce::File& file)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;

    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return nullptr;
    }

    const auto flags = ::fcntl (fd, F_GETFL);
    if (flags != -1)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    return std::unique_ptr<juce::InputStream> (new RegularFileInputStream (fd, static_cast<juce::int64> (info.st_size)));
}

bool RegularFileInputStream::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

RegularFileInputStream::~RegularFileInputStream()
{
    ::close (fd);
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    position = std::max<juce::int64> (0, newPosition);
    return true;
}

int RegularFileInputStream::read (void* destination, int maxBytesToRead)
{
    auto* out = static_cast<char*> (destination);
    int total = 0;
    while (total < maxBytesToRead)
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
