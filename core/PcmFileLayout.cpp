#include "core/PcmFileLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>

// The walks below follow the chunk walks of the framework's readers (juce_WavAudioFormat.cpp,
// juce_AiffAudioFormat.cpp) step for step, so that what is checked is what the reader will use.
namespace
{
using juce::int64;
using juce::uint8;
using juce::uint16;
using juce::uint32;
using juce::uint64;

// A ds64 chunk stating more sample data than this is corrupt; the reader's arithmetic on it
// would overflow.
constexpr int64 kMaxStatedDataBytes = int64 (1) << 60;

class FileBytes
{
public:
    explicit FileBytes (juce::InputStream& in) : input (in), size (std::max<int64> (0, in.getTotalLength())) {}

    bool get (int64 position, void* destination, int count)
    {
        if (position < 0 || count > size - position)
            return false;
        return input.setPosition (position) && input.read (destination, count) == count;
    }

    juce::InputStream& input;
    const int64 size;
};

bool is (const uint8* bytes, const char* fourCharacters)
{
    return std::memcmp (bytes, fourCharacters, 4) == 0;
}

uint16 le16 (const uint8* b) { return juce::ByteOrder::littleEndianShort (b); }
uint32 le32 (const uint8* b) { return juce::ByteOrder::littleEndianInt (b); }
uint64 le64 (const uint8* b) { return juce::ByteOrder::littleEndianInt64 (b); }
uint16 be16 (const uint8* b) { return juce::ByteOrder::bigEndianShort (b); }
uint32 be32 (const uint8* b) { return juce::ByteOrder::bigEndianInt (b); }

// Sample sizes the readers convert; any other size leaves the destination unwritten.
bool frameIsReadable (int numChannels, int bits, bool floatingPoint)
{
    const auto knownSize = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // The readers convert float data only at 32 bits; at another size the integers they read
    // would pass for floats.
    return numChannels >= 1 && knownSize && (! floatingPoint || bits == 32)
           && numChannels * bits / 8 <= PcmFileLayout::kMaxBytesPerFrame;
}

// The WAVE_FORMAT_EXTENSIBLE sub-formats the reader takes, as they lie in the file.
constexpr uint8 kPcmGuid[16] = { 0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
constexpr uint8 kFloatGuid[16] = { 0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
constexpr uint8 kAmbisonicGuid[16] = { 0x01, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };

// The chunks besides the format and the samples whose contents the readers parse.
bool isWavMetadata (const uint8* type)
{
    for (const auto* name : { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
        if (is (type, name))
            return true;
    return false;
}

bool isAiffMetadata (const uint8* type)
{
    for (const auto* name : { "MARK", "COMT", "INST", "basc", "cate" })
        if (is (type, name))
            return true;
    return false;
}

bool readWavFormat (FileBytes& file, int64 body, uint32 length, PcmFileLayout& layout)
{
    uint8 fmt[40] {};
    if (length < 16 || ! file.get (body, fmt, 16))
        return false;

    const auto tag = le16 (fmt);
    auto floatingPoint = tag == 3;
    if (tag == 0xfffe)
    {
        if (length < 40 || ! file.get (body, fmt, 40))
            return false;
        const auto* guid = fmt + 24;
        floatingPoint = std::memcmp (guid, kFloatGuid, 16) == 0;
        if (! floatingPoint && std::memcmp (guid, kPcmGuid, 16) != 0 && std::memcmp (guid, kAmbisonicGuid, 16) != 0)
            return false;
    }
    // Anything else, the tags of Ogg Vorbis in a WAV among them, is not read in this process.
    else if (tag != 1 && tag != 3)
    {
        return false;
    }

    layout.numChannels = le16 (fmt + 2);
    layout.bitsPerSample = le16 (fmt + 14);
    layout.floatingPoint = floatingPoint;
    return frameIsReadable (layout.numChannels, layout.bitsPerSample, floatingPoint);
}

PcmFileLayout readWav (FileBytes& file)
{
    PcmFileLayout layout;
    uint8 head[36] {};
    if (! file.get (0, head, 12) || ! is (head + 8, "WAVE"))
        return {};

    const auto rf64 = is (head, "RF64");
    if (! rf64 && ! is (head, "RIFF"))
        return {};

    uint64 end = uint64 (le32 (head + 4)) + 8;
    int64 position = 12;
    int64 rf64DataLength = 0;
    if (rf64)
    {
        if (! file.get (12, head, 36) || ! is (head, "ds64"))
            return {};
        const auto length = le32 (head + 4);
        position = 20 + int64 (length) + (length & 1);
        if (length < 28 || position > file.size)
            return {};
        // The reader adds the RIFF size to 8 in 64 unsigned bits: a size that wraps leaves it
        // nothing to walk.
        const auto riffSize = le64 (head + 8);
        if (riffSize > std::numeric_limits<uint64>::max() - 8)
            return {};
        end = riffSize + 8;
        rf64DataLength = static_cast<int64> (le64 (head + 16));
        if (rf64DataLength < 0 || rf64DataLength > kMaxStatedDataBytes)
            return {};
    }

    auto bytesPerFrame = 0;
    auto sawFormat = false, sawData = false;
    for (int chunks = 0; uint64 (position) < end && position < file.size; ++chunks)
    {
        uint8 chunk[8];
        if (chunks == PcmFileLayout::kMaxChunks)
            return {};
        if (! file.get (position, chunk, 8))
            break; // a partial chunk header ends the reader's walk
        const auto length = le32 (chunk + 4);
        const auto body = position + 8;
        auto chunkEnd = body + int64 (length) + (length & 1);

        if (is (chunk, "fmt "))
        {
            if (sawFormat || ! readWavFormat (file, body, length, layout))
                return {};
            sawFormat = true;
            bytesPerFrame = layout.numChannels * layout.bitsPerSample / 8;
        }
        else if (is (chunk, "data"))
        {
            // Stricter than the reader: one data chunk, after the format.
            if (! sawFormat || sawData)
                return {};
            sawData = true;
            const auto stated = rf64 ? rf64DataLength : int64 (length);
            if (rf64 && rf64DataLength > 0)
                chunkEnd = body + rf64DataLength + (rf64DataLength & 1);
            layout.statedFrames = stated / bytesPerFrame;
            layout.framesPresent = std::max<int64> (0, std::min (stated, file.size - body)) / bytesPerFrame;
        }
        else
        {
            if (isWavMetadata (chunk))
                layout.hiddenChunks.push_back (position);
            if (length == 0)
                break; // the reader stops at an empty chunk it does not know
        }
        position = chunkEnd;
    }

    layout.ok = sawFormat;
    return layout;
}

PcmFileLayout readAiff (FileBytes& file)
{
    PcmFileLayout layout;
    uint8 head[12];
    if (! file.get (0, head, 12) || ! is (head, "FORM") || ! (is (head + 8, "AIFF") || is (head + 8, "AIFC")))
        return {};

    // The reader takes the FORM size as signed 32 bits and adds it to its position in 64.
    const int64 end = int64 (8) + static_cast<juce::int32> (be32 (head + 4));
    int64 position = 12;
    auto bytesPerFrame = 0;
    int64 statedInCommon = 0;
    auto sawVersion = false, sawCommon = false, sawData = false;
    for (int chunks = 0; position < end && position < file.size; ++chunks)
    {
        uint8 chunk[8];
        if (chunks == PcmFileLayout::kMaxChunks)
            return {};
        if (! file.get (position, chunk, 8))
            break;
        const auto length = be32 (chunk + 4);
        const auto body = position + 8;
        const auto chunkEnd = body + int64 (length);

        if (is (chunk, "SSND"))
        {
            uint8 offsetBytes[4];
            if (! sawCommon || sawData || length < 8 || ! file.get (body, offsetBytes, 4))
                return {};
            const auto offset = static_cast<juce::int32> (be32 (offsetBytes));
            if (offset < 0)
                return {};
            sawData = true;
            const auto dataStart = body + 8 + offset;
            layout.statedFrames = std::min (statedInCommon, int64 (length) / bytesPerFrame);
            layout.framesPresent = std::max<int64> (0, std::min (chunkEnd, file.size) - dataStart) / bytesPerFrame;
        }
        else if (is (chunk, "FVER"))
        {
            uint8 version[4];
            if (length < 4 || ! file.get (body, version, 4))
                return {};
            sawVersion = true;
            if (be32 (version) != 0 && be32 (version) != 0xa2805140)
                break; // where the reader stops
        }
        else if (is (chunk, "COMM"))
        {
            uint8 common[22] {};
            if (sawCommon || length < 18 || (length > 18 && length < 22) || ! file.get (body, common, length > 18 ? 22 : 18))
                return {};
            sawCommon = true;

            // The reader takes a rate with this exponent only (at most 2^30 Hz), else none.
            const auto* rate = common + 8;
            if (rate[0] != 0x40 || rate[1] > 0x1c)
                return {};

            layout.floatingPoint = false;
            if (length > 18)
            {
                const auto* compression = common + 18;
                if (is (compression, "fl32") || is (compression, "FL32"))
                    layout.floatingPoint = true;
                else if (! is (compression, "NONE") && ! is (compression, "twos") && ! is (compression, "sowt"))
                    return {};
            }
            layout.numChannels = be16 (common);
            layout.bitsPerSample = be16 (common + 6);
            if (! frameIsReadable (layout.numChannels, layout.bitsPerSample, layout.floatingPoint))
                return {};
            bytesPerFrame = layout.numChannels * layout.bitsPerSample / 8;
            statedInCommon = static_cast<juce::int32> (be32 (common + 2));
            layout.statedFrames = statedInCommon;
        }
        else
        {
            if (isAiffMetadata (chunk))
                layout.hiddenChunks.push_back (position);
            if (sawVersion && sawData && sawCommon)
                break; // the reader stops at a chunk it does not know once it has what it needs
        }
        position = chunkEnd + (chunkEnd & 1);
    }

    layout.ok = sawCommon;
    return layout;
}
} // namespace

PcmFileLayout PcmFileLayout::read (juce::InputStream& input, Kind kind)
{
    FileBytes file (input);
    return kind == Kind::Wav ? readWav (file) : readAiff (file);
}
