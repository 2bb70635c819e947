// The decoder helper: decodes one FLAC or Ogg Vorbis file, given as its standard input, and
// writes float frames of its first two channels to its standard output (core/DecoderProtocol.h).
// It runs in a process of its own so that a decoder library failing on a damaged file (a crash,
// a division by zero, a loop) takes only this process down, never the host.

#include "core/DecoderProtocol.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace velmo::decoder;

constexpr int kInput = 0;
constexpr int kOutput = 1;

// Decoding needs a few megabytes; a damaged header that asks for more gets a failed allocation.
constexpr rlim_t kMemoryLimit = rlim_t (1) << 30;

bool writeAll (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (kOutput, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t> (written);
    }
    return true;
}

bool writeRecord (Tag tag, const void* payload, uint32_t size)
{
    const RecordHeader header { static_cast<uint32_t> (tag), size };
    return writeAll (&header, sizeof (header)) && (size == 0 || writeAll (payload, size));
}

bool sendHeader (uint32_t numChannels, double sampleRate, int64_t length)
{
    const StreamHeader header { kMagic, kVersion, numChannels, std::min (numChannels, 2u), sampleRate, length };
    return writeRecord (Tag::Header, &header, sizeof (header));
}

int64_t inputPosition()
{
    return static_cast<int64_t> (::lseek (kInput, 0, SEEK_CUR));
}

int64_t inputSize()
{
    struct stat info {};
    return ::fstat (kInput, &info) == 0 ? static_cast<int64_t> (info.st_size) : -1;
}

size_t readInput (void* destination, size_t size, bool& failed)
{
    for (;;)
    {
        const auto got = ::read (kInput, destination, size);
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        return got > 0 ? static_cast<size_t> (got) : 0;
    }
}

// Sends the frames that really decoded, up to the number wanted, gathered into records of up
// to kMaxFramesPerRecord frames.
class FrameSender
{
public:
    FrameSender (uint32_t channelsToSend, int64_t framesWanted) : channels (channelsToSend), wanted (framesWanted)
    {
        gathered.reserve (static_cast<size_t> (kMaxFramesPerRecord) * channels);
    }

    bool isFull() const noexcept { return taken >= wanted; }
    int64_t sent() const noexcept { return taken; }

    // `planar` holds `channels` pointers to `count` samples each.
    bool send (const float* const* planar, int64_t count)
    {
        count = std::min (count, wanted - taken);
        for (int64_t i = 0; i < count; ++i)
        {
            for (uint32_t c = 0; c < channels; ++c)
                gathered.push_back (planar[c][i]);
            if (gathered.size() == gathered.capacity() && ! flush())
                return false;
        }
        taken += count;
        return true;
    }

    bool flush()
    {
        const auto bytes = static_cast<uint32_t> (gathered.size() * sizeof (float));
        const auto written = bytes == 0 || writeRecord (Tag::Frames, gathered.data(), bytes);
        gathered.clear();
        return written;
    }

private:
    const uint32_t channels;
    const int64_t wanted;
    int64_t taken = 0;
    std::vector<float> gathered;
};

// Tells the reader that work goes on while nothing else is sent, as long as the file is being
// read further; a decoder going round in circles stays silent and is stopped as stalled.
class KeepAlive
{
public:
    bool tick()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < std::chrono::milliseconds (250))
            return true;
        const auto position = inputPosition();
        if (position <= furthest)
            return true;
        furthest = position;
        last = now;
        return writeRecord (Tag::Alive, nullptr, 0);
    }

private:
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    int64_t furthest = 0;
};

//==============================================================================
class FlacDecoder
{
public:
    FlacDecoder() : decoder (FLAC__stream_decoder_new()) {}
    ~FlacDecoder()
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    // Reads the stream's metadata; false when it is not FLAC or states nothing usable.
    bool open()
    {
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback,
                                                 eofCallback, writeCallback, metadataCallback, errorCallback, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return false;
        if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || ! hasInfo)
            return false;
        return channels >= 1 && channels <= kMaxFlacChannels && bits >= 4 && bits <= 32 && sampleRate > 0;
    }

    // Decodes the whole stream to learn its length, as for a stream written without it.
    bool countFrames (int64_t& counted)
    {
        KeepAlive alive;
        counting = true;
        while (FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM)
        {
            if (! FLAC__stream_decoder_process_single (decoder) || inconsistent || ! alive.tick())
                return false;
        }
        counting = false;
        counted = frameCount;
        return true;
    }

    // Sends frames from `firstFrame` on, found by a seek ...
    bool decode (int64_t firstFrame, FrameSender& frameSender)
    {
        sender = &frameSender;
        if (firstFrame > 0 && ! FLAC__stream_decoder_seek_absolute (decoder, static_cast<FLAC__uint64> (firstFrame)))
            return false;
        return decodeOn();
    }

    // ... or by decoding from the start and dropping the frames before it, as a scan reads.
    bool decodeInOrder (int64_t firstFrame, FrameSender& frameSender)
    {
        sender = &frameSender;
        toDrop = firstFrame;
        return decodeOn();
    }

    bool failedToWrite() const noexcept { return writeFailed; }

    uint32_t channels = 0, bits = 0;
    double sampleRate = 0.0;
    int64_t statedLength = 0;

private:
    bool decodeOn()
    {
        while (! sender->isFull())
        {
            const auto processed = FLAC__stream_decoder_process_single (decoder);
            if (inconsistent || writeFailed)
                return false;
            const auto state = FLAC__stream_decoder_get_state (decoder);
            if (! processed || state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
                break;
        }
        return true;
    }

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void*)
    {
        bool failed = false;
        *bytes = readInput (buffer, *bytes, failed);
        if (failed)
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset, void*)
    {
        if (offset > static_cast<FLAC__uint64> (INT64_MAX))
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        return ::lseek (kInput, static_cast<off_t> (offset), SEEK_SET) < 0 ? FLAC__STREAM_DECODER_SEEK_STATUS_ERROR
                                                                          : FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset, void*)
    {
        const auto position = inputPosition();
        if (position < 0)
            return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
        *offset = static_cast<FLAC__uint64> (position);
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length, void*)
    {
        const auto size = inputSize();
        if (size < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
        *length = static_cast<FLAC__uint64> (size);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void*)
    {
        return inputPosition() >= inputSize();
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
    {
        auto& self = *static_cast<FlacDecoder*> (client);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || self.hasInfo)
            return;
        const auto& info = metadata->data.stream_info;
        self.hasInfo = true;
        self.channels = info.channels;
        self.bits = info.bits_per_sample;
        self.sampleRate = info.sample_rate;
        self.statedLength = static_cast<int64_t> (info.total_samples);
    }

    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* client)
    {
        return static_cast<FlacDecoder*> (client)->take (*frame, buffer);
    }

    FLAC__StreamDecoderWriteStatus take (const FLAC__Frame& frame, const FLAC__int32* const buffer[])
    {
        // A frame must have the layout the stream stated: the samples of a mono frame in a stream
        // that claims five channels are not five channels.
        if (frame.header.channels != channels || frame.header.bits_per_sample != bits)
        {
            inconsistent = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        const auto count = static_cast<int64_t> (frame.header.blocksize);
        if (counting)
        {
            frameCount += count;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        const auto dropped = std::min (toDrop, count);
        toDrop -= dropped;
        if (dropped == count)
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;

        // The same values as the framework's reader: left-aligned to 32 bits, then scaled.
        const auto shift = 32u - bits;
        const auto scale = 1.0f / static_cast<float> (0x7fffffff);
        const auto sent = std::min (channels, 2u);
        const float* planar[2] {};
        for (uint32_t c = 0; c < sent; ++c)
        {
            auto& converted = scratch[c];
            converted.resize (static_cast<size_t> (count - dropped));
            for (int64_t i = dropped; i < count; ++i)
                converted[static_cast<size_t> (i - dropped)] =
                    static_cast<float> (static_cast<int32_t> (static_cast<uint32_t> (buffer[c][i]) << shift)) * scale;
            planar[c] = converted.data();
        }
        // Going on when enough was sent: an abort in the frame a seek lands in fails the seek.
        if (! sender->send (planar, count - dropped))
        {
            writeFailed = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    FLAC__StreamDecoder* decoder;
    FrameSender* sender = nullptr;
    std::vector<float> scratch[2];
    bool hasInfo = false, counting = false, inconsistent = false, writeFailed = false;
    int64_t frameCount = 0, toDrop = 0;
};

int decodeFlac (int64_t firstFrame, int64_t frameCount)
{
    int64_t length = 0;
    uint32_t channels = 0;
    double sampleRate = 0.0;
    {
        FlacDecoder probe;
        if (! probe.open())
            return kExitUnreadable;
        channels = probe.channels;
        sampleRate = probe.sampleRate;
        length = probe.statedLength;
        if (length == 0 && ! probe.countFrames (length))
            return kExitUnreadable;
    }

    if (::lseek (kInput, 0, SEEK_SET) != 0)
        return kExitUnreadable;
    FlacDecoder decoder;
    if (! decoder.open() || decoder.channels != channels || ! sendHeader (channels, sampleRate, length))
        return kExitUnreadable;

    FrameSender sender (std::min (channels, 2u), std::min (frameCount, std::max<int64_t> (0, length - firstFrame)));
    if (! sender.isFull() && ! decoder.decode (firstFrame, sender))
    {
        // A seek into a damaged stream can fail where reading it in order does not: it looks for
        // the frame by the stream's own numbering, and a stream cut short or with frames lost may
        // not hold it. What was not sent yet is then read in order, as the scan read it.
        if (firstFrame == 0 || decoder.failedToWrite() || ::lseek (kInput, 0, SEEK_SET) != 0)
            return kExitUnreadable;
        FlacDecoder inOrder;
        if (! inOrder.open() || inOrder.channels != channels || ! inOrder.decodeInOrder (firstFrame + sender.sent(), sender))
            return kExitUnreadable;
    }
    return sender.flush() && writeRecord (Tag::End, nullptr, 0) ? 0 : kExitUnreadable;
}

//==============================================================================
size_t oggRead (void* destination, size_t size, size_t count, void*)
{
    if (size == 0)
        return 0;
    bool failed = false;
    auto* bytes = static_cast<char*> (destination);
    size_t total = 0;
    while (total < size * count)
    {
        const auto got = readInput (bytes + total, size * count - total, failed);
        if (got == 0)
            break;
        total += got;
    }
    // The library takes a short count with errno set for a failure, without for the end.
    errno = failed ? EIO : 0;
    return total / size;
}

int oggSeek (void*, ogg_int64_t offset, int whence)
{
    return ::lseek (kInput, static_cast<off_t> (offset), whence) < 0 ? -1 : 0;
}

long oggTell (void*)
{
    return static_cast<long> (inputPosition());
}

int decodeOgg (int64_t firstFrame, int64_t frameCount)
{
    // The library reads nothing from a null source, so the callbacks get a token one.
    static int standardInput = kInput;
    OggVorbis_File file {};
    const ov_callbacks callbacks { oggRead, oggSeek, nullptr, oggTell };
    if (ov_open_callbacks (&standardInput, &file, nullptr, 0, callbacks) != 0)
        return kExitUnreadable;

    struct Closer
    {
        OggVorbis_File& file;
        ~Closer() { ov_clear (&file); }
    } closer { file };

    const auto* info = ov_info (&file, -1);
    const auto length = static_cast<int64_t> (ov_pcm_total (&file, -1));
    if (info == nullptr || info->channels < 1 || static_cast<uint32_t> (info->channels) > kMaxVorbisChannels
        || info->rate <= 0 || length < 0)
        return kExitUnreadable;

    const auto channels = info->channels;
    const auto rate = info->rate;
    if (! sendHeader (static_cast<uint32_t> (channels), static_cast<double> (rate), length))
        return kExitUnreadable;

    FrameSender sender (std::min (static_cast<uint32_t> (channels), 2u),
                        std::min (frameCount, std::max<int64_t> (0, length - firstFrame)));
    int64_t toDrop = 0;
    if (! sender.isFull() && firstFrame > 0 && ov_pcm_seek (&file, firstFrame) != 0)
    {
        // A seek into a damaged stream can fail where reading it in order does not: the stream
        // is opened again and read from its start, as the scan read it, up to the first frame.
        ov_clear (&file);
        if (::lseek (kInput, 0, SEEK_SET) != 0 || ov_open_callbacks (&standardInput, &file, nullptr, 0, callbacks) != 0)
            return kExitUnreadable;
        info = ov_info (&file, -1);
        if (info == nullptr || info->channels != channels || info->rate != rate)
            return kExitUnreadable;
        toDrop = firstFrame;
    }

    // Holes (pages lost from the stream) are skipped as players do; a run of nothing else, a
    // broken link or a link with another layout ends what can be decoded.
    constexpr int kMaxHolesInARow = 64;
    int holes = 0;
    while (! sender.isFull())
    {
        float** pcm = nullptr;
        int link = 0;
        const auto got = ov_read_float (&file, &pcm, static_cast<int> (kMaxFramesPerRecord), &link);
        if (got == OV_HOLE && ++holes <= kMaxHolesInARow)
            continue;
        if (got <= 0 || pcm == nullptr)
            break;
        holes = 0;

        const auto* linkInfo = ov_info (&file, link);
        if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != rate)
            break;

        const auto count = std::min<int64_t> (got, kMaxFramesPerRecord);
        const auto dropped = std::min (toDrop, count);
        toDrop -= dropped;
        const float* from[2] = { pcm[0] + dropped, pcm[channels > 1 ? 1 : 0] + dropped };
        if (! sender.send (from, count - dropped))
            return kExitUnreadable;
    }
    return sender.flush() && writeRecord (Tag::End, nullptr, 0) ? 0 : kExitUnreadable;
}

bool parseCount (const char* text, int64_t& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    const auto parsed = std::strtoll (text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 0)
        return false;
    value = parsed;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // A crash leaves no core file behind, and damage cannot make it take the machine's memory.
    const rlimit noCore { 0, 0 };
    ::setrlimit (RLIMIT_CORE, &noCore);
    const rlimit memory { kMemoryLimit, kMemoryLimit };
    ::setrlimit (RLIMIT_AS, &memory);

    int64_t firstFrame = 0, frameCount = 0;
    if (argc != 4 || ! parseCount (argv[2], firstFrame) || ! parseCount (argv[3], frameCount))
    {
        std::fprintf (stderr, "usage: %s flac|ogg <first frame> <frame count> < file\n", kProgramName);
        return kExitUsage;
    }

    if (std::strcmp (argv[1], kFlacFormat) == 0)
        return decodeFlac (firstFrame, frameCount);
    if (std::strcmp (argv[1], kOggFormat) == 0)
        return decodeOgg (firstFrame, frameCount);
    std::fprintf (stderr, "%s: unknown format '%s'\n", kProgramName, argv[1]);
    return kExitUsage;
}
