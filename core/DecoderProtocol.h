#pragma once

#include <cstdint>

// What the decoder helper (velmo-decoder) writes to its standard output for ReferenceFileLoader.
// Both sides are built from this header in one build, so values are in the machine's own byte
// order. The helper is started as `velmo-decoder <format> <first frame> <frame count>` with the
// file open as its standard input; it writes records: a RecordHeader, then `size` bytes.
namespace velmo::decoder
{
constexpr const char* kProgramName = "velmo-decoder";
constexpr const char* kFlacFormat = "flac";
constexpr const char* kOggFormat = "ogg";

constexpr uint32_t kMagic = 0x43454456u; // "VDEC"
constexpr uint32_t kVersion = 1;

// Exit codes besides 0: the arguments were wrong, or the file could not be decoded.
constexpr int kExitUsage = 2;
constexpr int kExitUnreadable = 3;

enum class Tag : uint32_t
{
    Header = 1, // a StreamHeader; nothing but Alive records come before it
    Frames = 2, // interleaved float frames of StreamHeader::sentChannels channels
    Alive = 3,  // empty: the helper is still working through the file (counting its length)
    End = 4     // empty: every frame that decoded has been sent
};

struct RecordHeader
{
    uint32_t tag;
    uint32_t size;
};

struct StreamHeader
{
    uint32_t magic;
    uint32_t version;
    uint32_t numChannels;  // the file's
    uint32_t sentChannels; // its first one or two
    double sampleRate;
    int64_t lengthInFrames; // as the file states it, or as counted when it does not
};

constexpr uint32_t kMaxFramesPerRecord = 4096;
constexpr uint32_t kMaxFlacChannels = 8;
constexpr uint32_t kMaxVorbisChannels = 255;
}
