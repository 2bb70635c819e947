#include "core/DecoderProcess.h"
#include "core/DecoderProtocol.h"
#include "core/ReferenceFileLoader.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/Mutator.h"
#include "tests/support/ReferenceLoaderWaits.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

namespace
{
using velmo::test::childProcesses;
using velmo::test::TestAudioFiles;
using Format = TestAudioFiles::Format;
using Clock = std::chrono::steady_clock;

// Generous for a sanitizer build. A hang fails the run through the deadline, naming the input,
// before any wait for a result gives up.
constexpr auto kDeadline = std::chrono::seconds (10);
constexpr auto kPerInput = kDeadline * 2;

struct Outcome
{
    ReferenceFileLoader::FileInfo info;
    std::unique_ptr<ReferencePlayer::Clip> clip;
};

bool allFinite (const ReferencePlayer::Clip& clip)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < clip.buffer.getNumSamples(); ++i)
            if (! std::isfinite (clip.buffer.getSample (channel, i)))
            {
                ADD_FAILURE() << "sample " << i << " of the clip is not finite";
                return false;
            }
    return true;
}

// The frames a successful scan read.
juce::int64 framesScanned (const ReferenceFileLoader::FileInfo& info)
{
    return std::llround (info.lengthSeconds * info.sampleRate);
}

// The two doors a reference file goes through: its scan, and (when it reads) its decode as
// regions: the whole file resampled to 44.1 kHz, and the rest of the file from the frame at
// `startFraction` of it (never the first), at the file's rate. What comes out must be usable
// whatever went in, and a region inside what the scan read always gives its clip.
Outcome scanAndDecode (ReferenceFileLoader& loader, const juce::File& file, double startFraction = 0.5)
{
    Outcome outcome;
    loader.requestScan (file);
    const auto info = velmo::test::waitForScan (loader, kPerInput);
    if (! info.has_value())
    {
        ADD_FAILURE() << "no scan result for " << file.getFileName();
        return outcome;
    }
    outcome.info = *info;
    if (! info->ok)
    {
        EXPECT_TRUE (info->error == ReferenceFileLoader::kUnreadableCaption || info->error == ReferenceFileLoader::kNoAudioCaption)
            << info->error;
        return outcome;
    }

    EXPECT_TRUE (std::isfinite (info->integratedLufs));
    for (size_t bin = 0; bin < info->peakMax.size(); ++bin)
    {
        EXPECT_LE (std::abs (info->peakMax[bin]), ReferenceFileLoader::kMaxSampleMagnitude) << bin;
        EXPECT_LE (std::abs (info->peakMin[bin]), ReferenceFileLoader::kMaxSampleMagnitude) << bin;
    }

    const auto frames = framesScanned (*info);
    if (frames >= 2)
    {
        loader.requestRegion (0.0, info->lengthSeconds, 44100.0);
        outcome.clip = velmo::test::waitForClip (loader, kPerInput);
        EXPECT_NE (outcome.clip, nullptr) << "a file that scanned gave no clip";
        if (outcome.clip != nullptr && ! allFinite (*outcome.clip))
            return outcome;
    }
    if (frames >= 3)
    {
        // Two frames at least, so that the region holds a whole one in floating point.
        const auto first = 1 + static_cast<juce::int64> (startFraction * static_cast<double> (frames - 3));
        loader.requestRegion (static_cast<double> (first) / info->sampleRate, info->lengthSeconds, 0.0);
        const auto clip = velmo::test::waitForClip (loader, kPerInput);
        EXPECT_NE (clip, nullptr) << "a region from frame " << first << " of " << frames << " gave no clip";
        if (clip != nullptr)
            allFinite (*clip);
    }
    return outcome;
}

bool refused (const Outcome& outcome)
{
    return ! outcome.info.ok && outcome.info.error == ReferenceFileLoader::kUnreadableCaption;
}

class ReferenceFileHostileInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        childrenBefore = childProcesses();
        loader.startThread (juce::Thread::Priority::low);
    }

    void TearDown() override { EXPECT_EQ (childProcesses(), childrenBefore) << "a decoder helper was left behind"; }

    std::vector<int> childrenBefore;
    TestAudioFiles files;
    ReferenceFileLoader loader;
};

//==============================================================================
// The files that once crashed, hung or passed damage on (tests/data/hostile-inputs/README.md).
TEST_F (ReferenceFileHostileInputTest, RegressionFilesAreRefusedOrReadSafely)
{
    struct Case
    {
        const char* name;
        std::function<void (const Outcome&)> check;
    };
    const Case cases[] {
        // A mono stream whose header claims five channels: the frames do not fit the header.
        { "flac-streaminfo-5-channels.flac", [] (const Outcome& o) { EXPECT_TRUE (refused (o)); } },
        // Divided by zero inside the Vorbis library when it was read in this process; in the
        // helper nothing of it decodes (and a helper that failed so would end alone).
        { "ogg-fpe-260.ogg", [] (const Outcome& o) { EXPECT_TRUE (refused (o)); } },
        // 5762 bytes a frame: more than the framework's reader takes in one pass.
        { "wav-2881-channels.wav", [] (const Outcome& o) { EXPECT_TRUE (refused (o)); } },
        // States 4 GB, holds 100 stereo frames: read as far as it goes.
        { "wav-data-size-ffffffff.wav", [] (const Outcome& o)
          {
              ASSERT_TRUE (o.info.ok) << o.info.error;
              EXPECT_EQ (o.info.numChannels, 2);
              EXPECT_DOUBLE_EQ (o.info.lengthSeconds, 100.0 / 44100.0);
              ASSERT_NE (o.clip, nullptr);
          } },
        // A FORM size of 2^31 - 1 overflowed the check's 32-bit sum; the file states 65535-bit samples.
        { "aiff-form-size-int32-max.aiff", [] (const Outcome& o) { EXPECT_TRUE (refused (o)); } },
        // States 5000 mono frames and holds 904; regions after its start are checked by
        // ARecordingCutShortGivesEveryRegionInsideWhatItsScanRead.
        { "flac-cut-short-region-after-start.flac", [] (const Outcome& o)
          {
              ASSERT_TRUE (o.info.ok) << o.info.error;
              EXPECT_EQ (o.info.numChannels, 1);
              EXPECT_DOUBLE_EQ (o.info.lengthSeconds, 904.0 / 48000.0);
              ASSERT_NE (o.clip, nullptr);
          } },
        // 100 mono frames of 0.25, the eleventh a NaN.
        { "wav-float-one-nan.wav", [] (const Outcome& o)
          {
              ASSERT_TRUE (o.info.ok) << o.info.error;
              EXPECT_DOUBLE_EQ (o.info.lengthSeconds, 100.0 / 48000.0);
              EXPECT_EQ (*std::max_element (o.info.peakMax.begin(), o.info.peakMax.end()), 0.25f);
              ASSERT_NE (o.clip, nullptr);
          } },
    };

    velmo::test::InputDeadline deadline (kDeadline);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = velmo::test::hostileInput (c.name);
        ASSERT_TRUE (file.existsAsFile());
        deadline.begin (c.name);
        const auto outcome = scanAndDecode (loader, file);
        deadline.end();
        c.check (outcome);
    }

    // The NaN read as silence, at the file's own rate, where nothing is interpolated.
    loader.requestRegion (0.0, 1.0, 0.0);
    const auto clip = velmo::test::waitForClip (loader, kPerInput);
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->buffer.getNumSamples(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (clip->buffer.getSample (0, i), i == 10 ? 0.0f : 0.25f) << i;
}

//==============================================================================
// Headers the framework's WAV and AIFF readers would trust to their cost, each built from a
// valid file: refused, or read as far as the file goes.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

void putLE (juce::MemoryBlock& data, size_t at, juce::uint32 value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        data[at + static_cast<size_t> (i)] = static_cast<char> (value >> (8 * i));
}

void putBE (juce::MemoryBlock& data, size_t at, juce::uint32 value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        data[at + static_cast<size_t> (i)] = static_cast<char> (value >> (8 * (bytes - 1 - i)));
}

size_t chunkAt (const juce::MemoryBlock& data, const char* id)
{
    for (size_t i = 12; i + 4 <= data.getSize(); ++i)
        if (std::memcmp (static_cast<const char*> (data.getData()) + i, id, 4) == 0)
            return i;
    ADD_FAILURE() << "no " << id << " chunk";
    return 0;
}

TEST_F (ReferenceFileHostileInputTest, HeadersTheReadersWouldTrustAreCheckedFirst)
{
    // 16-bit mono at 8 kHz, 2000 frames of a ramp, so that what was read can be recognised.
    const auto ramp = TestAudioFiles::generate (1, 2000, [] (int, int i) { return static_cast<float> (i % 200) / 256.0f; });
    const auto wav = bytesOf (files.write ("ramp", Format::Wav, ramp, 8000.0));
    const auto aiff = bytesOf (files.write ("ramp", Format::Aiff, ramp, 8000.0));
    const auto wavFmt = chunkAt (wav, "fmt ");
    const auto wavData = chunkAt (wav, "data");
    const auto aiffComm = chunkAt (aiff, "COMM");
    const auto aiffSsnd = chunkAt (aiff, "SSND");

    struct Case
    {
        const char* name;
        const char* extension;
        std::function<juce::MemoryBlock()> make;
        int framesRead; // -1: refused, 0: no audio
    };
    const Case cases[] {
        { "recording cut short", ".wav", [&] {
              auto d = wav;
              d.setSize (wavData + 8 + 1000 * 2 + 1);
              return d;
          }, 1000 },
        // The reader walks a list chunk's entries up to its stated end: past the end of the file
        // its reads stop moving, and the walk never ends.
        { "metadata chunk past the end of the file", ".wav", [&] {
              auto d = wav;
              const char list[] = { 'L', 'I', 'S', 'T', 0, 0x10, 0, 0, 'a', 'd', 't', 'l', 0, 0, 0, 0 };
              d.append (list, sizeof (list));
              putLE (d, 4, static_cast<juce::uint32> (d.getSize() - 8 + 0x1000));
              return d;
          }, 2000 },
        // Metadata the reader would parse as XML, nested deeper than any stack holds.
        { "XML nested without end", ".wav", [&] {
              auto d = wav;
              juce::MemoryOutputStream nested;
              for (int i = 0; i < 200000; ++i)
                  nested << "<a>";
              d.append ("iXML", 4);
              const auto size = static_cast<juce::uint32> (nested.getDataSize());
              d.append (&size, 4);
              d.append (nested.getData(), nested.getDataSize());
              putLE (d, 4, static_cast<juce::uint32> (d.getSize() - 8));
              return d;
          }, 2000 },
        { "12-bit samples", ".wav", [&] {
              auto d = wav;
              putLE (d, wavFmt + 8 + 14, 12, 2);
              return d;
          }, -1 },
        { "16-bit float samples", ".wav", [&] {
              auto d = wav;
              putLE (d, wavFmt + 8, 3, 2);
              return d;
          }, -1 },
        // Would be handed to the Vorbis decoder inside this process.
        { "Ogg Vorbis inside", ".wav", [&] {
              auto d = wav;
              putLE (d, wavFmt + 8, 0x6750, 2);
              return d;
          }, -1 },
        { "format chunk too short", ".wav", [&] {
              auto d = wav;
              putLE (d, wavFmt + 4, 12);
              return d;
          }, -1 },
        // RF64 whose data size overflows the reader's arithmetic.
        { "RF64 stating 2^63 bytes", ".wav", [&] {
              juce::MemoryOutputStream out;
              out.write ("RF64", 4);
              out.writeInt (-1);
              out.write ("WAVEds64", 8);
              out.writeInt (28);
              out.writeInt64 (1000);
              out.writeInt64 (std::numeric_limits<juce::int64>::max());
              out.writeInt64 (0);
              out.writeInt (0);
              out.write (static_cast<const char*> (wav.getData()) + wavFmt, wav.getSize() - wavFmt);
              return out.getMemoryBlock();
          }, -1 },
        // The reader adds the FORM size, signed, to its position in 64 bits: at 2^31 - 1 the
        // walk ends at the end of the file, and a negative size leaves nothing to walk.
        { "AIFF stating a FORM of 2^31 - 1 bytes", ".aiff", [&] {
              auto d = aiff;
              putBE (d, 4, 0x7fffffffu);
              return d;
          }, 2000 },
        { "AIFF stating a FORM of -2^31 bytes", ".aiff", [&] {
              auto d = aiff;
              putBE (d, 4, 0x80000000u);
              return d;
          }, -1 },
        { "AIFF cut short", ".aiff", [&] {
              auto d = aiff;
              d.setSize (aiffSsnd + 16 + 500 * 2);
              return d;
          }, 500 },
        // A second description after the sound, of 4-bit samples: no whole byte a frame, and
        // the reader divides by zero.
        { "AIFF described again after its sound", ".aiff", [&] {
              auto d = aiff;
              d.append (static_cast<const char*> (aiff.getData()) + aiffComm, 26);
              putBE (d, d.getSize() - 26 + 8 + 6, 4, 2);
              putBE (d, 4, static_cast<juce::uint32> (d.getSize() - 8));
              return d;
          }, -1 },
        { "AIFF sound before its description", ".aiff", [&] {
              auto d = aiff;
              std::memcpy (static_cast<char*> (d.getData()) + aiffComm, "XXXX", 4);
              d.append ("COMM", 4);
              d.append (static_cast<const char*> (aiff.getData()) + aiffComm + 4, 22);
              putBE (d, 4, static_cast<juce::uint32> (d.getSize() - 8));
              return d;
          }, -1 },
        { "AIFF with no sound chunk", ".aiff", [&] {
              auto d = aiff;
              std::memcpy (static_cast<char*> (d.getData()) + aiffSsnd, "XXXX", 4);
              return d;
          }, 0 },
    };

    // Each case on its own, so that one failing leaves the others to run.
    const auto check = [&] (const Case& c)
    {
        const auto bytes = c.make();
        const auto outcome = scanAndDecode (loader, files.writeBytes (juce::String ("case") + c.extension, bytes.getData(), bytes.getSize()));
        if (c.framesRead < 0)
        {
            EXPECT_TRUE (refused (outcome)) << outcome.info.error;
            return;
        }
        if (c.framesRead == 0)
        {
            EXPECT_EQ (outcome.info.error, juce::String (ReferenceFileLoader::kNoAudioCaption));
            return;
        }
        ASSERT_TRUE (outcome.info.ok) << outcome.info.error;
        EXPECT_DOUBLE_EQ (outcome.info.lengthSeconds, c.framesRead / 8000.0);

        loader.requestRegion (0.0, 10.0, 0.0);
        const auto clip = velmo::test::waitForClip (loader, kPerInput);
        ASSERT_NE (clip, nullptr);
        ASSERT_EQ (clip->buffer.getNumSamples(), c.framesRead);
        for (int i = 0; i < c.framesRead; ++i)
            ASSERT_NEAR (clip->buffer.getSample (0, i), ramp.getSample (0, i), 1.0e-4f) << i;
    };

    velmo::test::InputDeadline deadline (kDeadline);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        deadline.begin (c.name);
        check (c);
        deadline.end();
    }
}

//==============================================================================
// A sparse file can hold more frames than any recording, as many as the scan's arithmetic on
// positions cannot take: like a decoded stream stating more than DecoderProcess::kMaxFrames, it
// is refused without being read.
TEST_F (ReferenceFileHostileInputTest, AFileOfMoreFramesThanAnyRecordingIsRefusedUnread)
{
    const auto frames = DecoderProcess::kMaxFrames + 1;
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (4 + 36 + 24 + 8 + frames);
    out.writeInt64 (frames);
    out.writeInt64 (frames);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);    // PCM
    out.writeShort (1);    // one channel
    out.writeInt (48000);
    out.writeInt (48000);  // bytes per second
    out.writeShort (1);    // bytes per frame
    out.writeShort (8);    // bits
    out.write ("data", 4);
    out.writeInt (-1);
    const auto file = files.writeBytes ("huge.wav", out.getData(), out.getDataSize());
    std::error_code error;
    std::filesystem::resize_file (file.getFullPathName().toStdString(), out.getDataSize() + static_cast<std::uintmax_t> (frames), error);
    if (error)
        GTEST_SKIP() << "no sparse file of " << frames << " bytes here: " << error.message();

    velmo::test::InputDeadline deadline (kDeadline);
    deadline.begin ("huge.wav");
    EXPECT_TRUE (refused (scanAndDecode (loader, file)));
    deadline.end();
}

//==============================================================================
// A recording cut short states more frames than it holds, and a damaged one may have lost its
// first frames, so that what decodes in order starts later in the stream. A seek into it can fail
// where reading it in order does not (the decoder looks for a frame by the stream's own
// numbering), so every region inside what the scan read must still give its clip: at the file's
// rate exactly the frames the scan read there, and resampled at 44.1 and 48 kHz.
TEST_F (ReferenceFileHostileInputTest, ARecordingCutShortGivesEveryRegionInsideWhatItsScanRead)
{
    const auto encoded = [this] (const char* name, Format format, int numChannels, double rate)
    {
        const auto audio = TestAudioFiles::generate (numChannels, static_cast<int> (rate) * 4, [] (int channel, int i)
        {
            return 0.3f * std::sin (0.021f * static_cast<float> (i) * static_cast<float> (channel + 1));
        });
        return bytesOf (files.write (name, format, audio, rate));
    };
    const auto cutShort = [&] (const char* name, Format format, int numChannels, double rate, double keptFraction)
    {
        auto bytes = encoded (name, format, numChannels, rate);
        bytes.setSize (static_cast<size_t> (static_cast<double> (bytes.getSize()) * keptFraction));
        return files.writeBytes (juce::String (name) + "-cut" + TestAudioFiles::extension (format), bytes.getData(), bytes.getSize());
    };
    // The shape of the regression file, from a mono FLAC: its first frame's sync code is gone and
    // the stream ends inside its third, so only the second decodes.
    const auto secondFrameOnly = [&]
    {
        auto bytes = encoded ("frames", Format::Flac, 1, 44100.0);
        auto* d = static_cast<juce::uint8*> (bytes.getData());
        size_t first = 4;
        for (auto last = false; ! last && first + 4 <= bytes.getSize(); first += 4 + ((size_t (d[first + 1]) << 16) | (size_t (d[first + 2]) << 8) | d[first + 3]))
            last = (d[first] & 0x80) != 0;
        // Every whole frame of a mono stream starts with the same four header bytes.
        const auto next = [&] (size_t from)
        {
            for (auto at = from + 4; at + 4 <= bytes.getSize(); ++at)
                if (std::memcmp (d + at, d + first, 4) == 0)
                    return at;
            ADD_FAILURE() << "no frame after " << from;
            return bytes.getSize();
        };
        const auto third = next (next (first));
        d[first] = 0;
        bytes.setSize (third + 16);
        return files.writeBytes ("second-frame-only.flac", bytes.getData(), bytes.getSize());
    };
    const juce::File cases[] {
        velmo::test::hostileInput ("flac-cut-short-region-after-start.flac"),
        secondFrameOnly(),
        cutShort ("flac-stereo", Format::Flac, 2, 48000.0, 0.7),
        cutShort ("ogg-stereo", Format::Ogg, 2, 44100.0, 0.5),
        cutShort ("ogg-mono", Format::Ogg, 1, 48000.0, 0.4),
    };

    for (const auto& file : cases)
    {
        SCOPED_TRACE (file.getFileName());
        loader.requestScan (file);
        const auto info = velmo::test::waitForScan (loader, kPerInput);
        ASSERT_TRUE (info.has_value());
        ASSERT_TRUE (info->ok) << info->error;
        const auto frames = framesScanned (*info);
        ASSERT_GE (frames, 600);

        loader.requestRegion (0.0, info->lengthSeconds, 0.0);
        const auto whole = velmo::test::waitForClip (loader, kPerInput);
        ASSERT_NE (whole, nullptr);
        ASSERT_NEAR (whole->buffer.getNumSamples(), frames, 1); // as the region's ends give it in floating point

        for (const auto first : { juce::int64 (1), juce::int64 (240), juce::int64 (480), frames / 2, frames - 100, frames - 3 })
        {
            const auto start = static_cast<double> (first) / info->sampleRate;
            const auto end = std::min (info->lengthSeconds, start + 0.05);
            for (const auto hostRate : { 0.0, 44100.0, 48000.0 })
            {
                SCOPED_TRACE ("from frame " + std::to_string (first) + " at " + std::to_string (hostRate) + " Hz");
                loader.requestRegion (start, end, hostRate);
                const auto clip = velmo::test::waitForClip (loader, kPerInput);
                ASSERT_NE (clip, nullptr);
                const auto length = std::floor ((end - start) * info->sampleRate);
                const auto resampled = hostRate > 0.0 ? hostRate : info->sampleRate;
                EXPECT_EQ (clip->buffer.getNumSamples(),
                           std::max (1, static_cast<int> (std::floor (length * resampled / info->sampleRate))));
                if (hostRate > 0.0 && hostRate != info->sampleRate)
                    continue;
                const auto firstRead = static_cast<int> (std::floor (info->sampleRate * start));
                ASSERT_LE (firstRead + clip->buffer.getNumSamples(), whole->buffer.getNumSamples());
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < clip->buffer.getNumSamples(); ++i)
                        ASSERT_EQ (clip->buffer.getSample (channel, i), whole->buffer.getSample (channel, firstRead + i))
                            << "channel " << channel << " frame " << i;
            }
        }
    }
}

//==============================================================================
// Valid files of each format, mutated byte by byte from a fixed seed; every one is scanned and,
// when it reads, decoded as a region. Nothing may crash, hang, leave a helper behind or pass on
// a sample that is not a number.
struct MutationCase
{
    Format format;
    int inputs;
    juce::int64 seed;
};

std::string mutationCaseName (const ::testing::TestParamInfo<MutationCase>& info)
{
    return TestAudioFiles::extension (info.param.format) + 1;
}

// The same WAV in the RF64 form: its sizes in a ds64 chunk, the RIFF and data sizes -1.
juce::MemoryBlock asRf64 (const juce::MemoryBlock& wav)
{
    auto chunks = juce::MemoryBlock (static_cast<const char*> (wav.getData()) + 12, wav.getSize() - 12);
    juce::uint32 dataSize = 0;
    for (size_t at = 0; at + 8 <= chunks.getSize();)
    {
        const auto* chunk = static_cast<const char*> (chunks.getData()) + at;
        const auto size = juce::ByteOrder::littleEndianInt (chunk + 4);
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            dataSize = size;
            putLE (chunks, at + 4, 0xffffffffu);
            break;
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_GT (dataSize, 0u) << "no data chunk";

    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (static_cast<juce::int64> (4 + 36 + chunks.getSize()));
    out.writeInt64 (dataSize);
    out.writeInt64 (0);
    out.writeInt (0);
    out << chunks;
    return out.getMemoryBlock();
}

std::vector<juce::MemoryBlock> seedFiles (const TestAudioFiles& files, Format format)
{
    // Cue points, loops and text: the chunks the readers parse besides the samples.
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::bwavDescription, "seed");
    metadata.set (juce::WavAudioFormat::riffInfoTitle, "Seed");
    metadata.set ("NumCuePoints", "1");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "100");
    metadata.set ("NumCueLabels", "1");
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "mark");
    metadata.set ("NumCueNotes", "1");
    metadata.set ("CueNote0Identifier", "1");
    metadata.set ("CueNote0Text", "note");
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", "10");
    metadata.set ("Loop0End", "200");
    metadata.set ("MidiUnityNote", "60");

    // A few FLAC frames or Ogg pages, so that damage to one leaves others to decode.
    const auto stereoFrames = format == Format::Flac ? 16384 : format == Format::Ogg ? 22050 : 600;
    const auto stereo = TestAudioFiles::sine (2, stereoFrames, 44100.0, 440.0, -6.0);
    const auto mono = TestAudioFiles::sine (1, 400, 48000.0, 1000.0, -12.0);
    std::vector<juce::MemoryBlock> seeds;
    const auto add = [&] (const juce::File& file) { seeds.push_back (bytesOf (file)); };
    add (files.write ("seed-stereo", format, stereo, 44100.0, false, 1, format == Format::Wav || format == Format::Aiff ? metadata : juce::StringPairArray()));
    add (files.write ("seed-mono", format, mono, 48000.0, format == Format::Wav));
    if (format == Format::Wav)
        seeds.push_back (asRf64 (seeds.front()));
    return seeds;
}

// Ogg pages carry a checksum, and a page that fails it never reaches the Vorbis decoder: the
// checksums of a mutated stream are made right again, so that the damage is decoded.
void repairOggChecksums (juce::MemoryBlock& data)
{
    const auto crc = [] (const juce::uint8* bytes, size_t size)
    {
        juce::uint32 value = 0;
        for (size_t i = 0; i < size; ++i)
        {
            value ^= static_cast<juce::uint32> (bytes[i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04c11db7u : value << 1;
        }
        return value;
    };

    auto* bytes = static_cast<juce::uint8*> (data.getData());
    const auto size = data.getSize();
    for (size_t page = 0; page + 27 <= size;)
    {
        if (std::memcmp (bytes + page, "OggS", 4) != 0)
        {
            ++page;
            continue;
        }
        const auto segments = static_cast<size_t> (bytes[page + 26]);
        auto length = 27 + segments;
        for (size_t i = 0; i < segments && page + 27 + i < size; ++i)
            length += bytes[page + 27 + i];
        if (page + length > size)
            break;
        std::memset (bytes + page + 22, 0, 4);
        const auto sum = crc (bytes + page, length);
        for (int i = 0; i < 4; ++i)
            bytes[page + 22 + static_cast<size_t> (i)] = static_cast<juce::uint8> (sum >> (8 * i));
        page += length;
    }
}

class ReferenceFileMutationTest : public ReferenceFileHostileInputTest, public ::testing::WithParamInterface<MutationCase>
{
};

TEST_P (ReferenceFileMutationTest, EveryMutatedFileIsRefusedOrReadSafely)
{
    const auto [format, inputs, seed] = GetParam();
    const auto seeds = seedFiles (files, format);
    for (const auto& s : seeds)
    {
        ASSERT_GT (s.getSize(), 0u);
        auto repaired = s;
        repairOggChecksums (repaired);
        ASSERT_EQ (repaired, s) << "the checksum repair changes a valid file";
        const auto seedFile = files.writeBytes (juce::String ("seed") + TestAudioFiles::extension (format), s.getData(), s.getSize());
        EXPECT_TRUE (scanAndDecode (loader, seedFile).info.ok) << "a seed does not read";
    }

    // A region of each file that reads starts anywhere after its first frame.
    juce::Random regionStarts (seed);
    int read = 0, refusedCount = 0;
    velmo::test::runMutations (seeds, inputs, seed, [&] (const juce::MemoryBlock& input)
    {
        auto bytes = input;
        if (format == Format::Ogg)
            repairOggChecksums (bytes);
        const auto file = files.writeBytes (juce::String ("mutated") + TestAudioFiles::extension (format), bytes.getData(), bytes.getSize());
        const auto outcome = scanAndDecode (loader, file, regionStarts.nextDouble());
        ++(outcome.info.ok ? read : refusedCount);
    });

    // Both ways out were taken, so the mutations reached the readers and the checks alike.
    EXPECT_GT (read, 0);
    EXPECT_GT (refusedCount, 0);
}

INSTANTIATE_TEST_SUITE_P (Formats, ReferenceFileMutationTest,
                          ::testing::Values (MutationCase { Format::Wav, 1500, 20251 }, MutationCase { Format::Aiff, 700, 20252 },
                                             MutationCase { Format::Flac, 500, 20253 }, MutationCase { Format::Ogg, 500, 20254 }),
                          mutationCaseName);

//==============================================================================
// The loader's side of the helper: stand-in programs that misbehave in each way a decoder can.
class DecoderHelperTest : public ReferenceFileHostileInputTest
{
protected:
    // A shell script standing in for the helper.
    juce::File helper (const juce::String& body) const
    {
        const auto script = files.path().getChildFile ("helper-" + juce::String (++count));
        script.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        script.setExecutePermission (true);
        return script;
    }

    // A file holding what a helper sends.
    juce::String stream (const juce::MemoryBlock& records) const
    {
        const auto file = files.writeBytes ("stream-" + juce::String (++count), records.getData(), records.getSize());
        return file.getFullPathName().quoted ('\'');
    }

    static void record (juce::MemoryBlock& out, velmo::decoder::Tag tag, const void* payload, size_t size)
    {
        const velmo::decoder::RecordHeader header { static_cast<juce::uint32> (tag), static_cast<juce::uint32> (size) };
        out.append (&header, sizeof (header));
        if (size > 0)
            out.append (payload, size);
    }

    static void header (juce::MemoryBlock& out, juce::uint32 channels, juce::int64 length)
    {
        const velmo::decoder::StreamHeader h { velmo::decoder::kMagic, velmo::decoder::kVersion, channels,
                                               std::min (channels, 2u), 48000.0, length };
        record (out, velmo::decoder::Tag::Header, &h, sizeof (h));
    }

    // `frames` mono frames of 0.5.
    static void frames (juce::MemoryBlock& out, int numFrames)
    {
        const std::vector<float> samples (static_cast<size_t> (numFrames), 0.5f);
        record (out, velmo::decoder::Tag::Frames, samples.data(), samples.size() * sizeof (float));
    }

    static void end (juce::MemoryBlock& out) { record (out, velmo::decoder::Tag::End, nullptr, 0); }

    ReferenceFileLoader::FileInfo scanWith (const juce::File& program)
    {
        ReferenceFileLoader withHelper (program);
        withHelper.startThread (juce::Thread::Priority::low);
        withHelper.requestScan (files.writeBytes ("song.flac", "fLaC", 4));
        const auto info = velmo::test::waitForScan (withHelper, kPerInput);
        EXPECT_TRUE (info.has_value());
        return info.value_or (ReferenceFileLoader::FileInfo {});
    }

    mutable int count = 0;
};

TEST_F (DecoderHelperTest, AHelperThatFailsInAnyWayMakesTheFileUnreadable)
{
    juce::MemoryBlock complete, tooMany, partialFrame, badMagic;
    header (complete, 1, 100);
    frames (complete, 100);
    end (complete);

    header (tooMany, 1, 10);
    frames (tooMany, 20);
    end (tooMany);

    header (partialFrame, 2, 100);
    record (partialFrame, velmo::decoder::Tag::Frames, "123456", 6);
    end (partialFrame);

    const velmo::decoder::StreamHeader wrong { 0x12345678u, velmo::decoder::kVersion, 1, 1, 48000.0, 100 };
    record (badMagic, velmo::decoder::Tag::Header, &wrong, sizeof (wrong));
    end (badMagic);

    struct Case
    {
        const char* name;
        juce::File program;
    };
    const Case cases[] {
        { "missing", files.path().getChildFile ("no-such-helper") },
        { "crashes at once", helper ("kill -s SEGV $$") },
        { "sends text", helper ("printf 'this is not a header at all'") },
        { "sends another program's header", helper ("/bin/cat " + stream (badMagic)) },
        { "exits with an error after a whole stream", helper ("/bin/cat " + stream (complete) + "; exit 3") },
        { "crashes after a whole stream", helper ("/bin/cat " + stream (complete) + "; kill -s SEGV $$") },
        { "sends more frames than it stated", helper ("/bin/cat " + stream (tooMany)) },
        { "sends part of a frame", helper ("/bin/cat " + stream (partialFrame)) },
        { "stops without its end record", helper ("/bin/head -c 200 " + stream (complete)) },
    };
    for (const auto& c : cases)
    {
        const auto info = scanWith (c.program);
        EXPECT_FALSE (info.ok) << c.name;
        EXPECT_EQ (info.error, juce::String (ReferenceFileLoader::kUnreadableCaption)) << c.name;
        EXPECT_EQ (childProcesses(), childrenBefore) << c.name;
    }

    // The stand-in protocol is sound: the whole stream reads.
    const auto info = scanWith (helper ("/bin/cat " + stream (complete)));
    ASSERT_TRUE (info.ok) << info.error;
    EXPECT_DOUBLE_EQ (info.lengthSeconds, 100.0 / 48000.0);
    EXPECT_EQ (info.peakMax[0], 0.5f);
}

// Only what decoded counts: a stated length beyond it is not made up with silence, and the
// overview spreads what there was over its width (in full for a file cut to a sixteenth of
// what it states; a length stated beyond that leaves the overview coarser).
TEST_F (DecoderHelperTest, AStatedLengthBeyondWhatDecodedIsNotFilledIn)
{
    for (const auto stated : { juce::int64 (48000), juce::int64 (1) << 39 })
    {
        juce::MemoryBlock cutShort;
        header (cutShort, 1, stated);
        frames (cutShort, 4000);
        frames (cutShort, 800);
        end (cutShort);

        const auto started = Clock::now();
        const auto info = scanWith (helper ("/bin/cat " + stream (cutShort)));
        ASSERT_TRUE (info.ok) << info.error;
        EXPECT_LT (Clock::now() - started, kDeadline);
        EXPECT_DOUBLE_EQ (info.lengthSeconds, 4800.0 / 48000.0);
        EXPECT_EQ (info.peakMax.front(), 0.5f);
        if (stated == 48000)
        {
            for (size_t bin = 0; bin < info.peakMax.size(); ++bin)
                ASSERT_EQ (info.peakMax[bin], 0.5f) << bin;
        }
    }
}

TEST_F (DecoderHelperTest, AHelperThatSendsNothingIsStoppedAsStalled)
{
    const auto started = Clock::now();
    const auto info = scanWith (helper ("exec /bin/sleep 60"));
    const auto took = Clock::now() - started;
    EXPECT_EQ (info.error, juce::String (ReferenceFileLoader::kUnreadableCaption));
    EXPECT_GE (took, std::chrono::milliseconds (DecoderProcess::kStallMs));
    EXPECT_LT (took, std::chrono::milliseconds (2 * DecoderProcess::kStallMs));
}

// A cancel, a new request or the loader's end kill a helper at work at the next poll, and reap it.
TEST_F (DecoderHelperTest, CancelOrTheLoadersEndStopsARunningHelperPromptly)
{
    const auto sleeper = helper ("exec /bin/sleep 60");
    const auto song = files.writeBytes ("song.ogg", "OggS", 4);
    const auto waitForChildren = [this] (bool wanted)
    {
        const auto until = Clock::now() + kPerInput;
        while (Clock::now() < until && (childProcesses() != childrenBefore) != wanted)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        return (childProcesses() != childrenBefore) == wanted;
    };

    for (const auto* how : { "cancel", "another file", "the loader's end" })
    {
        SCOPED_TRACE (how);
        auto withHelper = std::make_unique<ReferenceFileLoader> (sleeper);
        withHelper->startThread (juce::Thread::Priority::low);
        withHelper->requestScan (song);
        ASSERT_TRUE (waitForChildren (true));

        const auto stopping = Clock::now();
        if (juce::String (how) == "cancel")
            withHelper->cancel();
        else if (juce::String (how) == "another file")
            withHelper->requestScan (files.path().getChildFile ("missing.wav"));
        else
            withHelper.reset();

        if (withHelper == nullptr)
        {
            EXPECT_EQ (childProcesses(), childrenBefore) << "still there when the loader is gone";
        }
        ASSERT_TRUE (waitForChildren (false));
        // Well before the helper could have been stopped as stalled, even on a busy machine.
        EXPECT_LT (Clock::now() - stopping, std::chrono::milliseconds (DecoderProcess::kStallMs / 2));
    }
}

// Without its helper the plug-in still reads WAV and AIFF; FLAC and Ogg Vorbis are unreadable.
TEST_F (DecoderHelperTest, AMissingHelperLeavesOnlyFlacAndOggUnreadable)
{
    ReferenceFileLoader withoutHelper (files.path().getChildFile ("velmo-decoder"));
    withoutHelper.startThread (juce::Thread::Priority::low);
    const auto tone = TestAudioFiles::sine (2, 4800, 48000.0, 1000.0, -20.0);
    for (const auto format : { Format::Wav, Format::Aiff, Format::Flac, Format::Ogg })
    {
        withoutHelper.requestScan (files.write ("tone", format, tone, 48000.0));
        const auto info = velmo::test::waitForScan (withoutHelper, kPerInput);
        ASSERT_TRUE (info.has_value());
        const auto decodedByTheHelper = format == Format::Flac || format == Format::Ogg;
        EXPECT_EQ (info->ok, ! decodedByTheHelper) << TestAudioFiles::extension (format);
        if (decodedByTheHelper)
        {
            EXPECT_EQ (info->error, juce::String (ReferenceFileLoader::kUnreadableCaption));
        }
    }
}
} // namespace
