#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the framework's WAV or AIFF reader will make of a file, worked out from its chunks before
// the reader sees it. Those readers trust the header: a frame larger than their read buffer
// makes them loop without end, a sample size they do not handle leaves samples unwritten or
// divides by zero, and a stated length is read through whatever the file holds. Files they
// cannot cope with are refused here; sample data cut off by the end of the file is counted as
// far as it goes. Metadata chunks are not needed, and the readers' parsers of them trust their
// contents (XML nested without bound, lists walked past the end of the file): they are hidden
// from the reader, which then skips them as chunks it does not know.
struct PcmFileLayout
{
    enum class Kind
    {
        Wav,
        Aiff
    };

    // The readers take whole frames through a buffer of this many bytes.
    static constexpr int kMaxBytesPerFrame = 5760;
    // Far more than any real file has; the walk stays short however the file is cut up.
    static constexpr int kMaxChunks = 4096;

    bool ok = false;
    int numChannels = 0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::int64 statedFrames = 0;  // the length the reader will report
    juce::int64 framesPresent = 0; // whole frames of sample data in the file
    std::vector<juce::int64> hiddenChunks; // where the IDs of chunks to hide from the reader lie, in order

    static PcmFileLayout read (juce::InputStream& input, Kind kind);
};
