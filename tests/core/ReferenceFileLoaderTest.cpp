/*
 * Tests a loader that runs on its own thread, scans an audio file for its length, channels, rate,
 * integrated loudness and a 2048-bin min/max overview, and reads regions of the last successfully
 * scanned file into two-channel clips at a host rate. Every test starts the thread in SetUp, posts
 * work with requestScan or requestRegion, and polls for the answer with waits that give up after a
 * patience, treating an empty optional or null clip as no answer. A region is only made after a
 * good scan, and a later failed scan does not replace that file. The cases cover formats, loudness
 * gating, overview binning, error captions, region clamping, cancellation, host-rate limits,
 * damaged samples, decoder output against the framework's readers and prompt abandonment of long
 * scans.
 */
#include "core/ReferenceFileLoader.h"
#include "tests/support/ReferenceLoaderWaits.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace
{
using velmo::test::TestAudioFiles;
using Format = TestAudioFiles::Format;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds (60); // sanitizer builds are slow

// Tests read an empty optional as "no scan result within the patience", so a shorter patience is
// passed wherever absence is the expected outcome.
std::optional<ReferenceFileLoader::FileInfo> waitForScan (ReferenceFileLoader& loader, Clock::duration patience = kPatience)
{
    return velmo::test::waitForScan (loader, patience);
}

// A null clip means no region arrived within the patience; callers pass a short patience when they
// expect none.
std::unique_ptr<ReferencePlayer::Clip> waitForClip (ReferenceFileLoader& loader, Clock::duration patience = kPatience)
{
    return velmo::test::waitForClip (loader, patience);
}

// A mono 8-bit WAV whose header claims `sampleRate` and `declaredFrames` frames of which only
// a few are present, as a corrupt or crafted file may.
juce::File writeWavHeader (const TestAudioFiles& files, const juce::String& name, juce::uint32 sampleRate,
                           juce::uint32 declaredFrames)
{
    // The header is built by hand so the declared rate and frame count can be far larger than the
    // data that follows.
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts "WAVE", the 24-byte fmt chunk and the 8-byte data header (36 bytes)
    // plus the data, which at one byte per frame is declaredFrames bytes.
    out.writeInt (static_cast<int> (36 + declaredFrames));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);                              // PCM
    out.writeShort (1);                              // one channel
    out.writeInt (static_cast<int> (sampleRate));
    out.writeInt (static_cast<int> (sampleRate));    // bytes per second
    out.writeShort (1);                              // bytes per frame
    out.writeShort (8);                              // bits
    out.write ("data", 4);
    out.writeInt (static_cast<int> (declaredFrames));
    // Only 64 frames follow: unsigned 8-bit samples centred on 0x80, alternating +40 and -40,
    // whatever the header claims.
    for (int i = 0; i < 64; ++i)
        out.writeByte (static_cast<char> (0x80 + (i % 2 == 0 ? 40 : -40)));
    return files.writeBytes (name, out.getData(), out.getDataSize());
}

class ReferenceFileLoaderTest : public ::testing::Test
{
protected:
    // Each test's requests are served by this thread, so it must be running before any of them.
    void SetUp() override { loader.startThread (juce::Thread::Priority::low); }

    // Uses EXPECT rather than ASSERT so a missing result is recorded but the test goes on with a
    // default-constructed FileInfo, whose checks then fail on their own.
    ReferenceFileLoader::FileInfo scan (const juce::File& file)
    {
        loader.requestScan (file);
        auto info = waitForScan (loader);
        EXPECT_TRUE (info.has_value()) << "no scan result for " << file.getFullPathName();
        return info.value_or (ReferenceFileLoader::FileInfo {});
    }

    // Declared before the loader, so by C++ destruction order the loader and its thread are torn
    // down before the files object.
    TestAudioFiles files;
    ReferenceFileLoader loader;
};

//==============================================================================
struct ScanCase
{
    Format format;
    int numChannels;
    double sampleRate;
};

// Builds a readable test name from the extension without its first character, the channel word and
// the integer rate.
std::string scanCaseName (const ::testing::TestParamInfo<ScanCase>& info)
{
    const auto& c = info.param;
    return std::string (TestAudioFiles::extension (c.format) + 1) + (c.numChannels == 1 ? "Mono" : "Stereo")
           + std::to_string (static_cast<int> (c.sampleRate));
}

class ReferenceFileLoaderScanTest : public ReferenceFileLoaderTest, public ::testing::WithParamInterface<ScanCase>
{
};

// A 1 kHz sine with -20 dBFS peaks reads -20 LUFS on both sides (a mono file plays on both).
TEST_P (ReferenceFileLoaderScanTest, ReportsLengthOverviewAndLoudness)
{
    // Each case writes a three-second 1 kHz sine whose peaks are 0.1 (-20 dBFS) at the given rate
    // and channel count.
    const auto [format, numChannels, rate] = GetParam();
    const auto frames = static_cast<int> (rate * 3.0);
    const auto file = files.write ("tone", format, TestAudioFiles::sine (numChannels, frames, rate, 1000.0, -20.0), rate);
    ASSERT_TRUE (file.existsAsFile());

    const auto info = scan (file);
    ASSERT_TRUE (info.ok) << info.error;
    EXPECT_TRUE (info.error.isEmpty());
    EXPECT_EQ (info.path, file.getFullPathName());
    EXPECT_EQ (info.numChannels, numChannels);
    EXPECT_DOUBLE_EQ (info.sampleRate, rate);
    // Length may differ from three seconds by at most one frame.
    EXPECT_NEAR (info.lengthSeconds, 3.0, 1.0 / rate);
    EXPECT_NEAR (info.integratedLufs, -20.0f, 0.1f);

    // Ogg Vorbis is lossy, so its peaks get ±10 % around 0.1; the lossless formats must land
    // within about -1 % / +0.5 %.
    const auto lossy = format == Format::Ogg;
    const auto low = lossy ? 0.09f : 0.099f;
    const auto high = lossy ? 0.11f : 0.1005f;
    ASSERT_EQ (info.peakMin.size(), 2048u);
    ASSERT_EQ (info.peakMax.size(), 2048u);
    // At 44.1 kHz three seconds give about 64.6 frames per bin and a 1 kHz period is 44.1 frames,
    // so every bin spans at least one full cycle and must reach near both peaks.
    for (size_t bin = 0; bin < 2048; ++bin)
    {
        ASSERT_GE (info.peakMax[bin], low) << bin;
        ASSERT_LE (info.peakMax[bin], high) << bin;
        ASSERT_LE (info.peakMin[bin], -low) << bin;
        ASSERT_GE (info.peakMin[bin], -high) << bin;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, ReferenceFileLoaderScanTest,
                          ::testing::Values (ScanCase { Format::Wav, 1, 44100.0 }, ScanCase { Format::Wav, 2, 48000.0 },
                                             ScanCase { Format::Aiff, 2, 44100.0 }, ScanCase { Format::Aiff, 1, 48000.0 },
                                             ScanCase { Format::Flac, 1, 48000.0 }, ScanCase { Format::Flac, 2, 44100.0 },
                                             ScanCase { Format::Ogg, 2, 48000.0 }, ScanCase { Format::Ogg, 1, 44100.0 }),
                          scanCaseName);

//==============================================================================
// The value stands for the whole file, its last second and a short file included.
TEST_F (ReferenceFileLoaderTest, LoudnessCoversTheWholeFile)
{
    struct Case
    {
        double seconds;
        float expected;
    };
    // 0.3 s is shorter than one 400 ms gating block, so no block is measured and the value is the
    // -100 floor; 0.5 s already holds one full block.
    for (const auto c : { Case { 0.5, -20.0f }, Case { 1.25, -20.0f }, Case { 2.9, -20.0f }, Case { 0.3, -100.0f } })
    {
        const auto frames = static_cast<int> (48000.0 * c.seconds);
        const auto info = scan (files.write ("short", Format::Wav, TestAudioFiles::sine (2, frames, 48000.0, 1000.0, -20.0), 48000.0));
        ASSERT_TRUE (info.ok);
        EXPECT_NEAR (info.integratedLufs, c.expected, 0.1f) << c.seconds << " s";
    }

    // Two quiet seconds (under the relative gate) and a loud last one. Gating blocks: seven loud
    // ones and three across the step with a quarter, half and three quarters of the loud power,
    // so 10·log10(8.5 / 10) = -0.71 LU below the tone. The once-per-second value, taken at 2.3 s,
    // would have seen only the three across the step (-23 LUFS).
    auto audio = TestAudioFiles::sine (2, 48000 * 3, 48000.0, 1000.0, -20.0);
    // The first two seconds of both channels are scaled by 0.001, i.e. 60 dB quieter, which falls
    // below the relative gate.
    audio.applyGain (0, 48000 * 2, 0.001f);
    const auto info = scan (files.write ("late", Format::Wav, audio, 48000.0));
    EXPECT_NEAR (info.integratedLufs, -20.71f, 0.1f);
}

TEST_F (ReferenceFileLoaderTest, OverviewFollowsTheMidOfBothChannels)
{
    // The left channel is the exact negative of the right, so their mid is zero everywhere while
    // each channel alone peaks at 0.5.
    const auto audio = TestAudioFiles::generate (2, 48000, [] (int channel, int i)
    {
        const auto value = 0.5f * std::sin (0.05f * static_cast<float> (i));
        return channel == 0 ? value : -value;
    });
    const auto info = scan (files.write ("opposed", Format::Wav, audio, 48000.0));
    ASSERT_TRUE (info.ok);
    // Every bin must stay at zero, showing the overview is built from the mid of the channels
    // rather than from either one or their magnitudes.
    for (size_t bin = 0; bin < 2048; ++bin)
    {
        ASSERT_NEAR (info.peakMax[bin], 0.0f, 1e-4f) << bin;
        ASSERT_NEAR (info.peakMin[bin], 0.0f, 1e-4f) << bin;
    }
    EXPECT_GT (info.integratedLufs, -20.0f); // the channels themselves are loud
}

// 1000 frames spread over 2048 bins put frame i into bin ⌊i × 2048 / 1000⌋, so bins are skipped
// between frames and the empty ones keep their zero.
TEST_F (ReferenceFileLoaderTest, FileShorterThanTheOverviewLeavesBinsAtZero)
{
    const auto audio = TestAudioFiles::generate (1, 1000, [] (int, int) { return 0.5f; });
    const auto info = scan (files.write ("brief", Format::Wav, audio, 48000.0));
    ASSERT_TRUE (info.ok);

    int filled = 0;
    for (size_t bin = 0; bin < 2048; ++bin)
    {
        // The signal is a constant positive 0.5, yet every minimum reads zero: a bin's minimum is
        // never above zero, just as a filled bin's maximum is never below it.
        EXPECT_EQ (info.peakMin[bin], 0.0f) << bin;
        if (info.peakMax[bin] != 0.0f)
        {
            EXPECT_FLOAT_EQ (info.peakMax[bin], 0.5f) << bin;
            ++filled;
        }
    }
    EXPECT_EQ (filled, 1000); // each sample has a bin of its own
    EXPECT_FLOAT_EQ (info.peakMax[0], 0.5f);
    // Frame 1 goes to ⌊2048 / 1000⌋ = 2, leaving bin 1 empty.
    EXPECT_EQ (info.peakMax[1], 0.0f);
    EXPECT_FLOAT_EQ (info.peakMax[2045], 0.5f); // ⌊999 × 2048 / 1000⌋
    // The last frame lands in bin 2045, so the two bins after it stay empty.
    EXPECT_EQ (info.peakMax[2047], 0.0f);
}

//==============================================================================
struct ErrorCase
{
    // Shown in each failure message to tell the cases apart.
    const char* name;
    // Creates the file, folder, pipe or link to scan inside the test directory and returns its
    // path.
    std::function<juce::File (const TestAudioFiles&)> make;
    const char* caption;
};

TEST_F (ReferenceFileLoaderTest, UnusableFilesGiveTheirCaptions)
{
    // sizeof includes the terminating zero, so the text is written with one extra byte.
    const char noise[] = "this is not audio at all, just some text that goes on for a while......";
    const std::vector<ErrorCase> cases {
        { "mp3", [&] (const TestAudioFiles& f) { return f.writeBytes ("song.mp3", noise, sizeof (noise)); },
          ReferenceFileLoader::kUnreadableCaption },
        { "text named wav", [&] (const TestAudioFiles& f) { return f.writeBytes ("fake.wav", noise, sizeof (noise)); },
          ReferenceFileLoader::kUnreadableCaption },
        { "text named flac", [&] (const TestAudioFiles& f) { return f.writeBytes ("fake.flac", noise, sizeof (noise)); },
          ReferenceFileLoader::kUnreadableCaption },
        { "missing", [] (const TestAudioFiles& f) { return f.path().getChildFile ("missing.wav"); },
          ReferenceFileLoader::kUnreadableCaption },
        { "folder", [] (const TestAudioFiles& f)
          {
              auto folder = f.path().getChildFile ("folder.wav");
              folder.createDirectory();
              return folder;
          },
          ReferenceFileLoader::kUnreadableCaption },
        // Nothing writes to it: opening it for reading must not wait for a writer.
        { "fifo", [] (const TestAudioFiles& f)
          {
              auto fifo = f.path().getChildFile ("pipe.wav");
              ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
              return fifo;
          },
          ReferenceFileLoader::kUnreadableCaption },
        { "device", [] (const TestAudioFiles& f)
          {
              auto link = f.path().getChildFile ("device.wav");
              // Passing true lets the link replace anything already at that path; /dev/zero yields
              // zeros without end, so a reader that trusts it would never finish.
              juce::File ("/dev/zero").createSymbolicLink (link, true);
              return link;
          },
          ReferenceFileLoader::kUnreadableCaption },
        { "empty wav", [] (const TestAudioFiles& f) { return f.write ("empty", Format::Wav, juce::AudioBuffer<float> (2, 0), 48000.0); },
          ReferenceFileLoader::kNoAudioCaption },
        { "empty flac", [] (const TestAudioFiles& f) { return f.write ("empty", Format::Flac, juce::AudioBuffer<float> (1, 0), 44100.0); },
          ReferenceFileLoader::kNoAudioCaption },
        // A region of it would need gigabytes at that rate.
        { "rate beyond any audio", [] (const TestAudioFiles& f) { return writeWavHeader (f, "fast.wav", 30000000, 30000000); },
          ReferenceFileLoader::kUnreadableCaption },
    };

    // Every failure, whatever its cause, must still report the requested path, the -100 loudness
    // floor and an empty overview.
    for (const auto& c : cases)
    {
        const auto file = c.make (files);
        const auto info = scan (file);
        EXPECT_FALSE (info.ok) << c.name;
        EXPECT_EQ (info.error, juce::String (c.caption)) << c.name;
        EXPECT_EQ (info.path, file.getFullPathName()) << c.name;
        EXPECT_EQ (info.integratedLufs, -100.0f) << c.name;
        EXPECT_TRUE (info.peakMin.empty() && info.peakMax.empty()) << c.name;
    }
}

// A failed scan keeps the last good file for region jobs.
TEST_F (ReferenceFileLoaderTest, FailedScanKeepsTheLastGoodFile)
{
    // One second of stereo at 48 kHz, scanned successfully before a scan of a missing file fails.
    const auto good = files.write ("good", Format::Wav, TestAudioFiles::sine (2, 48000, 48000.0, 440.0, -6.0), 48000.0);
    ASSERT_TRUE (scan (good).ok);
    ASSERT_FALSE (scan (files.path().getChildFile ("missing.wav")).ok);

    // A host rate of 0 keeps the file's rate, so half a second of the earlier good file is 0.5 ×
    // 48000 = 24000 frames.
    loader.requestRegion (0.0, 0.5, 0.0);
    const auto clip = waitForClip (loader);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->buffer.getNumSamples(), 24000);
}

// The region is read from the file anew: one replaced since its scan by a header that claims
// an absurd rate must not make the loader allocate for it.
TEST_F (ReferenceFileLoaderTest, FileReplacedAfterItsScanByAnAbsurdRateGivesNoClip)
{
    const auto file = files.write ("swapped", Format::Wav, TestAudioFiles::sine (1, 96000, 48000.0, 440.0, -6.0), 48000.0);
    ASSERT_TRUE (scan (file).ok);
    // Overwrites the scanned file in place under the same name with a header claiming 2 MHz and
    // 4,000,000 frames, i.e. two seconds at that rate.
    writeWavHeader (files, file.getFileName(), 2000000, 4000000);

    loader.requestRegion (0.0, 2.0, 48000.0);
    // Only 1.5 s is waited because the expected outcome is no clip at all.
    EXPECT_EQ (waitForClip (loader, std::chrono::milliseconds (1500)), nullptr);
}

//==============================================================================
// A 300 s mono file at 8 kHz whose samples hold their own index, so a clip shows where it
// was read from.
class ReferenceFileLoaderRegionTest : public ReferenceFileLoaderTest
{
protected:
    // kFileFrames is 300 × 8000 = 2,400,000 frames.
    static constexpr double kFileRate = 8000.0;
    static constexpr int kFileFrames = 300 * 8000;

    // 16777216 is 2^24; every index below it is an exact float and dividing by a power of two
    // stays exact, so each frame's value is distinct and maps back to its index with no rounding.
    static float valueAt (juce::int64 index) { return static_cast<float> (index) / 16777216.0f; }

    void SetUp() override
    {
        ReferenceFileLoaderTest::SetUp();
        const auto audio = TestAudioFiles::generate (1, kFileFrames, [] (int, int i) { return valueAt (i); });
        // The scan result is kept so the clip's loudness can be compared with it.
        info = scan (files.write ("indexed", Format::Wav, audio, kFileRate, true));
        ASSERT_TRUE (info.ok);
    }

    ReferenceFileLoader::FileInfo info;
};

TEST_F (ReferenceFileLoaderRegionTest, RegionsAreClampedToTheFileAndSixtySeconds)
{
    struct Case
    {
        double start, end;
        double expectedStart;
        int expectedFrames; // 0: no clip
    };
    // Ends are clamped to [0, file length] and then the span to 60 s from the start; a case whose
    // clamped span is empty yields no clip.
    const Case cases[] {
        { 10.0, 100.0, 10.0, 60 * 8000 },      // cut to its first 60 s
        { -5.0, 20.0, 0.0, 20 * 8000 },        // starts at the file's start
        { 290.0, 400.0, 290.0, 10 * 8000 },    // ends at the file's end
        { 12.3456, 13.0, 12.3456, 5235 },      // ⌊0.6544 s × 8000⌋ from ⌊12.3456 s × 8000⌋
        { -5.0, -1.0, 0.0, 0 },                // ends before 0
        { 50.0, 40.0, 0.0, 0 },                // starts after its end
        { 400.0, 500.0, 0.0, 0 },              // after the file
        { 30.0, 30.0, 0.0, 0 },                // empty
    };

    for (const auto& c : cases)
    {
        // A host rate of 0 keeps the file's 8 kHz, so frame counts and positions map directly to
        // file frames.
        loader.requestRegion (c.start, c.end, 0.0);
        if (c.expectedFrames == 0)
        {
            // Absence is expected, so 300 ms is enough to wait.
            EXPECT_EQ (waitForClip (loader, std::chrono::milliseconds (300)), nullptr) << c.start << ".." << c.end;
            continue;
        }

        const auto clip = waitForClip (loader);
        ASSERT_NE (clip, nullptr) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ (clip->startSeconds, c.expectedStart);
        // The clip carries the whole file's integrated loudness, not one measured over the region.
        EXPECT_EQ (clip->fileLufs, info.integratedLufs);
        // A mono file still yields two channels, the second a copy of the first.
        ASSERT_EQ (clip->buffer.getNumChannels(), 2);
        ASSERT_EQ (clip->buffer.getNumSamples(), c.expectedFrames) << c.start << ".." << c.end;

        // The first frame of the clip is the floor of start × rate: 12.3456 × 8000 = 98764.8 gives
        // frame 98764.
        const auto first = static_cast<juce::int64> (std::floor (c.expectedStart * kFileRate));
        EXPECT_EQ (clip->buffer.getSample (0, 0), valueAt (first));
        EXPECT_EQ (clip->buffer.getSample (0, c.expectedFrames - 1), valueAt (first + c.expectedFrames - 1));
        // Checking every 997th frame samples the whole clip without comparing all 480,000 frames
        // of the longest case.
        for (int i = 0; i < c.expectedFrames; i += 997)
            ASSERT_EQ (clip->buffer.getSample (1, i), clip->buffer.getSample (0, i)) << "mono is duplicated";
    }
}

TEST_F (ReferenceFileLoaderRegionTest, CancelDropsQueuedWorkAndTheScannedFile)
{
    // A 60 s region is queued and cancelled straight away, so no clip may appear from it.
    loader.requestRegion (0.0, 60.0, 0.0);
    loader.cancel();
    EXPECT_EQ (waitForClip (loader, std::chrono::milliseconds (300)), nullptr);

    // The scanned file is forgotten too.
    loader.requestRegion (0.0, 1.0, 0.0);
    EXPECT_EQ (waitForClip (loader, std::chrono::milliseconds (300)), nullptr);
    ReferenceFileLoader::FileInfo unused;
    // No scan result may remain to be taken after the cancel either.
    EXPECT_FALSE (loader.takeScanResult (unused));
}

//==============================================================================
struct ResampleCase
{
    double fileRate;
    double hostRate;
    double seconds;
    int expectedFrames;
};

class ReferenceFileLoaderResampleTest : public ReferenceFileLoaderTest, public ::testing::WithParamInterface<ResampleCase>
{
};

TEST_P (ReferenceFileLoaderResampleTest, RegionIsResampledToTheHostRate)
{
    const auto [fileRate, hostRate, seconds, expectedFrames] = GetParam();
    // The file is one second longer than the region, so the region is never cut short by the
    // file's end.
    const auto frames = static_cast<int> (fileRate * (seconds + 1.0));
    // -6.0206 dBFS is a peak of 0.5, the value checked below.
    const auto file = files.write ("tone", Format::Wav, TestAudioFiles::sine (1, frames, fileRate, 1000.0, -6.0206), fileRate);
    ASSERT_TRUE (scan (file).ok);

    loader.requestRegion (0.0, seconds, hostRate);
    const auto clip = waitForClip (loader);
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->buffer.getNumSamples(), expectedFrames);

    // Still a 1 kHz tone of the same level at the new rate: 2000 zero crossings a second.
    const auto* left = clip->buffer.getReadPointer (0);
    // A host rate of 0 or less means the clip stays at the file's rate.
    const auto clipRate = hostRate > 0.0 ? hostRate : fileRate;
    // Counting over one second that starts a quarter of a second in keeps the measurement away
    // from the clip's start.
    const auto from = static_cast<int> (clipRate * 0.25);
    const auto span = static_cast<int> (clipRate);
    int crossings = 0;
    float peak = 0.0f;
    for (int i = from + 1; i <= from + span; ++i)
    {
        // A 1 kHz sine changes sign twice a cycle, so one second holds about 2000 sign changes at
        // any rate.
        crossings += (left[i - 1] < 0.0f) != (left[i] < 0.0f) ? 1 : 0;
        peak = std::max (peak, std::abs (left[i]));
    }
    EXPECT_NEAR (crossings, 2000, 2);
    EXPECT_NEAR (peak, 0.5f, 0.01f);
    // The mono source must appear identically on the second channel after resampling.
    EXPECT_EQ (clip->buffer.getSample (1, from), left[from]);
}

// Frame counts equal seconds × host rate: 60 s at 48 kHz gives 2,880,000; a zero host rate keeps
// 48 kHz, giving 96000 for 2 s.
INSTANTIATE_TEST_SUITE_P (Rates, ReferenceFileLoaderResampleTest,
                          ::testing::Values (ResampleCase { 44100.0, 48000.0, 60.0, 60 * 48000 },
                                             ResampleCase { 48000.0, 44100.0, 60.0, 60 * 44100 },
                                             ResampleCase { 44100.0, 96000.0, 2.0, 2 * 96000 },
                                             ResampleCase { 44100.0, 44100.0, 2.0, 2 * 44100 },
                                             ResampleCase { 48000.0, 0.0, 2.0, 2 * 48000 }));

// A host rate outside [8 kHz, 768 kHz] makes no clip: resampled to it, the region would play
// at the wrong speed or need memory without bound. Zero or less keeps the file's rate.
TEST_F (ReferenceFileLoaderTest, RegionIsMadeOnlyForAHostRateInRange)
{
    // Two seconds at 48 kHz, so a one-second region fills exactly one second at any accepted rate.
    const auto file = files.write ("tone", Format::Wav, TestAudioFiles::sine (1, 96000, 48000.0, 440.0, -6.0), 48000.0);
    ASSERT_TRUE (scan (file).ok);

    struct Case
    {
        double hostRate;
        int expectedFrames; // 0: no clip
    };
    // Both 8000 and 768000 are accepted, so the range is inclusive; NaN and infinity fall outside
    // it as well.
    const Case cases[] {
        { 0.0, 48000 },
        { -44100.0, 48000 },
        { 8000.0, 8000 },
        { 768000.0, 768000 },
        { 7999.0, 0 },
        { 1.0, 0 },
        { 768001.0, 0 },
        { 1.0e12, 0 },
        { std::numeric_limits<double>::infinity(), 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
    {
        loader.requestRegion (0.0, 1.0, c.hostRate);
        // Cases that should give no clip wait only 500 ms.
        const auto clip = waitForClip (loader, c.expectedFrames > 0 ? kPatience : std::chrono::milliseconds (500));
        if (c.expectedFrames == 0)
        {
            EXPECT_EQ (clip, nullptr) << c.hostRate;
            continue;
        }
        ASSERT_NE (clip, nullptr) << c.hostRate;
        EXPECT_EQ (clip->buffer.getNumSamples(), c.expectedFrames) << c.hostRate;
    }
}

// A sample that is not a number, infinite or beyond +60 dBFS is silence for the meter, the
// overview and the clip alike; resampling would otherwise spread it over its neighbours.
TEST_F (ReferenceFileLoaderTest, DamagedSamplesAreSilencedBeforeAnythingUsesThem)
{
    struct Case
    {
        float stored;
        float read;
    };
    // +60 dBFS is an amplitude of 1000, so 999 survives while -1001 and 1e30 are replaced by zero
    // like NaN and the infinities.
    const Case cases[] {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { 1.0e30f, 0.0f },
        { -1001.0f, 0.0f },
        { 999.0f, 999.0f },
        { -0.75f, -0.75f },
    };
    constexpr int kAt = 1000;
    // 1000 × 2048 / 4800 in integer arithmetic is 426, the overview bin holding the damaged frame.
    const auto bin = static_cast<size_t> (kAt * 2048 / 4800);
    for (const auto& c : cases)
    {
        // Every other frame is 0.25, so the bin's maximum is at least 0.25 and its minimum is at
        // most 0.
        auto audio = TestAudioFiles::generate (1, 4800, [] (int, int) { return 0.25f; });
        audio.setSample (0, kAt, c.stored);
        const auto info = scan (files.write ("damaged", Format::Wav, audio, 48000.0, true));
        ASSERT_TRUE (info.ok) << c.stored;
        // Loudness must stay finite even when the file holds NaN or an infinity.
        EXPECT_TRUE (std::isfinite (info.integratedLufs)) << c.stored;
        EXPECT_EQ (info.peakMax[bin], std::max (0.25f, c.read)) << c.stored;
        EXPECT_EQ (info.peakMin[bin], std::min (0.0f, c.read)) << c.stored;

        // The file lasts only 0.1 s, so the one-second region is clamped to its 4800 frames at the
        // file's rate.
        loader.requestRegion (0.0, 1.0, 0.0);
        const auto clip = waitForClip (loader);
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->buffer.getSample (0, kAt), c.read) << c.stored;
        EXPECT_EQ (clip->buffer.getSample (1, kAt), c.read) << c.stored;
        // The neighbouring frame must keep its 0.25, showing the replacement touches only the
        // damaged frame.
        EXPECT_EQ (clip->buffer.getSample (0, kAt + 1), 0.25f);

        // Resampling to 44.1 kHz blends neighbours, so any surviving non-finite value would show
        // up in several frames; all of them must be finite.
        loader.requestRegion (0.0, 1.0, 44100.0);
        const auto resampled = waitForClip (loader);
        ASSERT_NE (resampled, nullptr);
        for (int i = 0; i < resampled->buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (resampled->buffer.getSample (0, i))) << c.stored << " at " << i;
    }
}

//==============================================================================
// FLAC and Ogg Vorbis go through the decoder helper: a region holds exactly what the framework's
// own reader gives at the same place, read from the start and after a seek into the file.
struct HelperFormatCase
{
    Format format;
    int numChannels;
    double startSeconds;
    double seconds;
};

// "InsideOneBlock" marks the 0.01 s cases, which are short enough to be read from a single decoded
// block.
std::string helperFormatCaseName (const ::testing::TestParamInfo<HelperFormatCase>& info)
{
    const auto& c = info.param;
    return std::string (TestAudioFiles::extension (c.format) + 1) + (c.numChannels == 1 ? "Mono" : "Stereo")
           + (c.startSeconds > 0.0 ? "AfterASeek" : "FromTheStart") + (c.seconds < 0.1 ? "InsideOneBlock" : "");
}

class ReferenceFileLoaderHelperFormatTest : public ReferenceFileLoaderTest,
                                            public ::testing::WithParamInterface<HelperFormatCase>
{
};

TEST_P (ReferenceFileLoaderHelperFormatTest, RegionHoldsTheFrameworkReadersSamples)
{
    const auto [format, numChannels, startSeconds, seconds] = GetParam();
    constexpr double kRate = 44100.0;
    // Four seconds of two sines, one of whose frequencies depends on the channel, so each channel
    // differs and a swap or copy would be detected.
    const auto audio = TestAudioFiles::generate (numChannels, 44100 * 4, [] (int channel, int i)
    {
        return 0.4f * std::sin (0.013f * static_cast<float> (i) * static_cast<float> (channel + 1))
               + 0.1f * std::sin (0.31f * static_cast<float> (i));
    });
    const auto file = files.write ("decoded", format, audio, kRate);
    ASSERT_TRUE (scan (file).ok);

    loader.requestRegion (startSeconds, startSeconds + seconds, 0.0);
    const auto clip = waitForClip (loader);
    ASSERT_NE (clip, nullptr);
    const auto frames = clip->buffer.getNumSamples();
    // The frame count comes from the region's ends in floating point, so it may differ from
    // seconds × rate by one.
    ASSERT_NEAR (frames, seconds * kRate, 1.0); // as the region's ends give it in floating point

    std::unique_ptr<juce::AudioFormat> framework;
    if (format == Format::Flac)
        framework = std::make_unique<juce::FlacAudioFormat>();
    else
        framework = std::make_unique<juce::OggVorbisAudioFormat>();
    // The framework reader takes ownership of the stream because of the true argument.
    std::unique_ptr<juce::AudioFormatReader> reader (framework->createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> expected (numChannels, frames);
    // Reads from the floor of start × rate, the same first frame the loader uses, so both buffers
    // line up frame for frame.
    reader->read (expected.getArrayOfWritePointers(), numChannels, static_cast<juce::int64> (std::floor (startSeconds * kRate)), frames);

    // Both clip channels are compared; for a mono file the second is checked against the single
    // source channel.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ (clip->buffer.getSample (channel, i), expected.getSample (std::min (channel, numChannels - 1), i))
                << "channel " << channel << " frame " << i;
}

// Cases run mono and stereo, from the start and after seeks to 1.2345 s and 2.0001 s, in both FLAC
// and Ogg Vorbis.
INSTANTIATE_TEST_SUITE_P (Formats, ReferenceFileLoaderHelperFormatTest,
                          ::testing::Values (HelperFormatCase { Format::Flac, 1, 0.0, 1.5 }, HelperFormatCase { Format::Flac, 2, 1.2345, 1.5 },
                                             HelperFormatCase { Format::Flac, 2, 2.0001, 0.01 }, HelperFormatCase { Format::Ogg, 2, 0.0, 1.5 },
                                             HelperFormatCase { Format::Ogg, 1, 1.2345, 1.5 }, HelperFormatCase { Format::Ogg, 2, 2.0001, 0.01 }),
                          helperFormatCaseName);

//==============================================================================
TEST_F (ReferenceFileLoaderTest, NewFileCancelsARunningScan)
{
    // An hour at 8 kHz: long enough that a full scan takes clearly longer than one chunk.
    const auto second = TestAudioFiles::sine (1, 8000, 8000.0, 100.0, -20.0);
    // 3600 s at 8 kHz is 28,800,000 frames.
    const auto longFile = files.write ("long", Format::Wav, second, 8000.0, false, 3600);
    const auto shortFile = files.write ("short", Format::Wav, TestAudioFiles::sine (2, 4800, 48000.0, 1000.0, -20.0), 48000.0);

    const auto started = Clock::now();
    loader.requestScan (longFile);
    // The 20 ms pause lets the long scan get under way before it is replaced.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto switched = Clock::now();
    loader.requestScan (shortFile);

    // The first result must belong to the short file, and no late result from the long one may
    // follow within 300 ms.
    const auto first = waitForScan (loader);
    const auto answered = Clock::now();
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->path, shortFile.getFullPathName());
    EXPECT_FALSE (waitForScan (loader, std::chrono::milliseconds (300)).has_value()) << "the old scan published";

    // For comparison, the whole long scan.
    const auto fullStart = Clock::now();
    // Times a complete long scan as a yardstick for the timing checks below.
    const auto full = scan (longFile);
    const auto fullScan = Clock::now() - fullStart;
    EXPECT_TRUE (full.ok);
    EXPECT_NEAR (full.lengthSeconds, 3600.0, 1e-6);
    // The timing check is applied only when the full scan took over 100 ms and the switch came
    // before half of it; otherwise the measurement could not separate cancelling from finishing.
    if (fullScan > std::chrono::milliseconds (100) && switched - started < fullScan / 2)
    {
        EXPECT_LT (answered - switched, fullScan / 2) << "the old scan ran on";
    }

    // Destruction stops a scan in flight promptly.
    auto other = std::make_unique<ReferenceFileLoader>();
    other->startThread (juce::Thread::Priority::low);
    other->requestScan (longFile);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto stopping = Clock::now();
    // Destroying the loader while it scans must return within half a full scan plus 50 ms.
    other.reset();
    EXPECT_LT (Clock::now() - stopping, fullScan / 2 + std::chrono::milliseconds (50));
}
} // namespace
