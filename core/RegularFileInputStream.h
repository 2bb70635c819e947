#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A regular file opened for reading, checked through the opened descriptor. A FIFO or a device
// named where a file is expected (a preset, a settings file, a reference track) would otherwise
// block the reader in open() or read() for good; opening without blocking and checking the
// opened descriptor leaves no gap between the check and the use.
class RegularFile
{
public:
    explicit RegularFile (const juce::File& file);
    ~RegularFile();

    bool isOpen() const noexcept { return fd >= 0; }
    int descriptor() const noexcept { return fd; }
    juce::int64 getSize() const noexcept { return size; }

    // Hands the descriptor over; the caller closes it.
    int release() noexcept;

    // True for a regular file or a link to one; false for a FIFO, a device, a folder or nothing.
    static bool isRegularFile (const juce::File& file);

private:
    int fd = -1;
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFile)
};

// Reads an opened regular file by position, so that no read can block on it.
class RegularFileInputStream : public juce::InputStream
{
public:
    // Takes over the file's descriptor.
    explicit RegularFileInputStream (RegularFile& opened);
    ~RegularFileInputStream() override;

    // Null when the file cannot be opened or is not a regular file.
    static std::unique_ptr<juce::InputStream> open (const juce::File& file);

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int maxBytesToRead) override;

private:
    const juce::int64 length;
    const int fd;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
