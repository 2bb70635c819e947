#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reads a regular file through a descriptor checked at open. A FIFO or a device named where a
// file is expected (a preset, a settings file, a reference track) would otherwise block the
// reader in open() or read() for good; opening without blocking and checking the opened
// descriptor leaves no gap between the check and the use.
class RegularFileInputStream : public juce::InputStream
{
public:
    // Null when the file cannot be opened or is not a regular file.
    static std::unique_ptr<juce::InputStream> open (const juce::File& file);

    // True for a regular file or a link to one; false for a FIFO, a device, a folder or nothing.
    static bool isRegularFile (const juce::File& file);

    ~RegularFileInputStream() override;

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int maxBytesToRead) override;

private:
    RegularFileInputStream (int descriptor, juce::int64 totalLength) : fd (descriptor), length (totalLength) {}

    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
};
