#pragma once

#include "core/DecoderProtocol.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

// The decoder helper (velmo-decoder) at work on one file, and its output read as frames. The
// helper is started with an argument list and the file as its only inherited descriptor besides
// its output; every wait for it is short and asks `shouldStop`. It is killed and reaped on stop,
// when it sends nothing for kStallMs, when it sends anything malformed or more than was asked
// for, and when this object goes, so no child outlives a read.
class DecoderProcess
{
public:
    using StopCheck = std::function<bool()>;

    static constexpr int kPollMs = 50;
    static constexpr int kStallMs = 5000;
    static constexpr int kExitWaitMs = 2000;
    static constexpr int kPipeBytes = 1 << 20;
    static constexpr juce::int64 kMaxFrames = juce::int64 (1) << 40;

    // The helper beside the module (shared object or program) that holds this code; a path that
    // does not exist when the module's own path cannot be known.
    static juce::File findBesideThisModule();

    // Starts `program` on the open regular file `fileDescriptor` (not taken over) for
    // `frameCount` frames from `firstFrame`, and waits for its stream header. Null when the
    // program is missing, fails, sends something malformed, stalls or `shouldStop` says so.
    static std::unique_ptr<DecoderProcess> start (const juce::File& program, int fileDescriptor, const char* format,
                                                  juce::int64 firstFrame, juce::int64 frameCount, StopCheck shouldStop);

    ~DecoderProcess();

    const velmo::decoder::StreamHeader& getHeader() const noexcept { return header; }

    // Reads up to `count` frames of the sent channels (header.sentChannels destinations).
    // Returns the frames read; 0 once the helper has sent all it decoded and exited cleanly;
    // -1 when it failed or a stop was asked for.
    int read (float* const* destinations, int count);

    // Reads what is left; true when the helper ended cleanly.
    bool finish();

private:
    DecoderProcess (pid_t child, int output, juce::int64 frameLimit, StopCheck shouldStop);

    bool receive (void* destination, size_t size);
    bool nextRecord();
    bool waitForExit();
    void fail();

    pid_t pid;
    int pipe;
    juce::int64 frameLimit;
    StopCheck stop;

    velmo::decoder::StreamHeader header {};
    bool hasHeader = false, ended = false, failed = false;
    juce::int64 framesReceived = 0;
    std::vector<float> pending;
    size_t pendingFrames = 0, pendingOffset = 0;

    JUCE_DECLARE_NON_COPYABLE (DecoderProcess)
};
