/*
 * Tests FFTProcessor, which turns one frame read from a circular left/right history into two
 * decibel curves of N/2 + 1 bins, blending each new frame into the curves passed in. The helpers
 * build tones: sine places a tone on a whole or fractional bin, and operator+ and operator* mix
 * and scale tones. configured sets the order, a −90 dB floor, the channel mode and the decay;
 * analyse runs frames against fresh curves that start at the floor. The tests check the 0 dB
 * calibration, window scalloping, reading across the history's wrap, flooring, noise density, the
 * slope tilt, rise and fall ballistics, channel modes, the tonal/transient running mean, handling
 * of non-finite values, smoothing, agreement with the framework's FFT, and that a frame allocates
 * nothing.
 */
#include "ui/views/FFTProcessor.h"

#include "core/SharedTypes.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

using Signal = std::vector<float>;

// A sine whose frequency is `bin` bins of an N-point transform (fractional bins allowed).
Signal sine (int size, double bin, float amplitude, double phase = 0.3)
{
    Signal s (static_cast<size_t> (size));
    for (int j = 0; j < size; ++j)
        s[static_cast<size_t> (j)] = amplitude * static_cast<float> (std::sin (kTwoPi * bin * j / size + phase));
    return s;
}

// Adds element by element over a's length; b must be at least as long.
Signal operator+ (Signal a, const Signal& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

Signal operator* (float gain, Signal a)
{
    for (auto& x : a)
        x *= gain;
    return a;
}

struct Curves
{
    std::vector<float> a, b;
};

// Runs frames with fresh curves at the floor; decay 0 unless the caller set another.
Curves analyse (FFTProcessor& processor, const Signal& left, const Signal& right, int frames = 1)
{
    // Starting at floorDb makes the first frame a rise from the floor, so the new level is taken
    // whole.
    Curves c { std::vector<float> (static_cast<size_t> (processor.getNumBins()), processor.floorDb),
               std::vector<float> (static_cast<size_t> (processor.getNumBins()), processor.floorDb) };
    // Every frame rereads the same history from offset 0, so extra frames only let the decay and
    // the running mean move on.
    for (int i = 0; i < frames; ++i)
        processor.processBlock (left, right, 0, c.a, c.b);
    return c;
}

FFTProcessor& configured (FFTProcessor& p, int order, int mode = ChannelMode::LeftRight, float decay = 0.0f)
{
    // The −90 dB floor is the value the tests below expect wherever a bin holds no signal.
    p.setFftOrder (order, -90.0f);
    p.channelMode = mode;
    p.decay = decay;
    return p;
}

TEST (FFTProcessorTest, FullScaleSineOnABinCentreReadsZeroDecibelsAtEverySize)
{
    for (int order : { 8, 13, 16 })
    {
        FFTProcessor p;
        configured (p, order);
        const int n = p.getFftSize();
        // The right tone has amplitude 0.5, so it should read 20·log10(0.5) ≈ −6.02 dB at bin
        // n/16.
        const auto c = analyse (p, sine (n, n / 8, 1.0f), sine (n, n / 16, 0.5f));

        EXPECT_NEAR (c.a[static_cast<size_t> (n / 8)], 0.0f, 0.01f) << "order " << order;
        EXPECT_NEAR (c.b[static_cast<size_t> (n / 16)], -6.02f, 0.01f) << "order " << order;
    }
}

TEST (FFTProcessorTest, LevelFollowsTheAmplitudeOverTheWholeRange)
{
    FFTProcessor p;
    configured (p, 12);
    p.floorDb = -140.0f;
    // The levels span 4.0 (+12.04 dB) down to 1e-5 (−100 dB); the floor is lowered to −140 so the
    // quietest one is not clamped.
    for (float amplitude : { 4.0f, 1.0f, 0.7071068f, 0.7071072f, 0.3f, 0.01f, 1.234e-4f, 1.0e-5f })
    {
        const auto c = analyse (p, sine (4096, 512, amplitude), sine (4096, 1000, amplitude));
        const float expected = 20.0f * std::log10 (amplitude);
        EXPECT_NEAR (c.a[512], expected, 0.005f) << amplitude;
        EXPECT_NEAR (c.b[1000], expected, 0.005f) << amplitude;
    }
}

TEST (FFTProcessorTest, SineBetweenTwoBinsLosesTheWindowsScallopingOnBoth)
{
    FFTProcessor p;
    configured (p, 12);
    // 300.5 bins puts the tone exactly half way between bins 300 and 301, the window's worst case.
    const auto c = analyse (p, sine (4096, 300.5, 1.0f), sine (4096, 300.5, 1.0f));

    // Four-term Blackman-Harris: -0.83 dB half a bin off centre.
    EXPECT_NEAR (c.a[300], -0.826f, 0.01f);
    EXPECT_NEAR (c.a[301], -0.826f, 0.01f);
    // Bin 298 is 2.5 bins from the tone, so it must fall far below the two neighbouring bins.
    EXPECT_LT (c.a[298], -10.0f);
}

TEST (FFTProcessorTest, FrameStartsAtTheOldestSampleOfTheCircularHistory)
{
    FFTProcessor p;
    configured (p, 10);
    const int n = 1024;

    // A burst in the first quarter of the frame: where the window sees it changes the level.
    Signal frame (static_cast<size_t> (n), 0.0f);
    // Only the first quarter of the frame carries signal, so reading the frame from the wrong
    // start would move the burst under a different part of the window and change the levels.
    for (int j = 0; j < n / 4; ++j)
        frame[static_cast<size_t> (j)] = static_cast<float> (std::sin (kTwoPi * 100.0 * j / n));

    const auto linear = analyse (p, frame, frame);

    const int start = 700;
    Signal circular (static_cast<size_t> (n));
    for (int j = 0; j < n; ++j)
        circular[static_cast<size_t> ((start + j) % n)] = frame[static_cast<size_t> (j)];

    // 513 = 1024/2 + 1 bins for order 10.
    Curves wrapped { std::vector<float> (513, -90.0f), std::vector<float> (513, -90.0f) };
    p.processBlock (circular, circular, start, wrapped.a, wrapped.b);

    for (size_t i = 0; i < 513; ++i)
        ASSERT_NEAR (wrapped.a[i], linear.a[i], 1.0e-3f) << "bin " << i;
}

TEST (FFTProcessorTest, SilenceAndSignalsBelowTheFloorReadTheFloor)
{
    for (int mode = 0; mode <= 3; ++mode)
    {
        FFTProcessor p;
        configured (p, 11, mode);
        // Three silent frames in each of the four modes, the running mean of mode 3 included, must
        // land on the floor exactly.
        const auto silent = analyse (p, Signal (2048, 0.0f), Signal (2048, 0.0f), 3);
        for (size_t i = 0; i < silent.a.size(); ++i)
        {
            ASSERT_EQ (silent.a[i], -90.0f) << "mode " << mode << " bin " << i;
            ASSERT_EQ (silent.b[i], -90.0f) << "mode " << mode << " bin " << i;
        }
    }

    FFTProcessor p;
    configured (p, 11);
    p.floorDb = -60.0f;
    // Amplitude 1e-4 is −80 dB, below the −60 floor, so the bin is clamped to −60.
    const auto quiet = analyse (p, sine (2048, 100, 0.0001f), sine (2048, 100, 0.0001f)); // -80 dB
    EXPECT_EQ (quiet.a[100], -60.0f);
}

TEST (FFTProcessorTest, WhiteNoiseReadsItsPowerDensity)
{
    FFTProcessor p;
    configured (p, 13);
    // A fixed seed keeps the noise, and so the measured mean, the same on every run.
    juce::Random random (42);
    Signal left (8192), right (8192);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f;
        // Right is left's distribution scaled by 0.1, which is 20 dB less power.
        right[i] = 0.1f * (random.nextFloat() * 2.0f - 1.0f);
    }
    const auto c = analyse (p, left, right);

    // Mean power per bin of uniform noise: sigma^2 * sum(w^2) * (5.5749 / N)^2, sum(w^2) = 0.25796 N.
    auto meanPowerDb = [] (const std::vector<float>& curve)
    {
        double sum = 0.0;
        // Ten bins at each end are left out so DC and the top bins do not skew the mean.
        for (size_t i = 10; i < curve.size() - 10; ++i)
            sum += std::pow (10.0, curve[i] / 10.0);
        return 10.0 * std::log10 (sum / double (curve.size() - 20));
    };
    // Noise uniform on [−1, 1] has variance 1/3; this expression is the formula in the comment
    // above it, with N = 8192.
    const double expected = 10.0 * std::log10 (1.0 / 3.0 * 0.25796 * 5.5749 * 5.5749 / 8192.0);
    EXPECT_NEAR (meanPowerDb (c.a), expected, 0.3);
    EXPECT_NEAR (meanPowerDb (c.b), expected - 20.0, 0.3);
}

struct SlopeCase
{
    float slope;
    int bin;        // 32 kHz, 8192 points: 3.90625 Hz per bin
    float gain;
};

TEST (FFTProcessorTest, SlopeGainsPivotAtOneKilohertz)
{
    // The gain is 10^(slope·log2(f/1000)/20): 3 dB at 2000 Hz gives 10^0.15 = 1.41254; 6 dB over
    // two octaves to 4000 Hz gives +12 dB = 3.98107; bin 1 at 3.90625 Hz is 8 octaves below 1000,
    // so 15·(−8) = −120 dB, expected to be exactly 0.
    const SlopeCase cases[] = {
        { 3.0f, 256, 1.0f },         // 1000 Hz
        { 3.0f, 512, 1.41254f },     // 2000 Hz: +3 dB
        { 3.0f, 128, 0.70795f },     // 500 Hz: -3 dB
        { 6.0f, 1024, 3.98107f },    // 4000 Hz: +12 dB
        { -4.5f, 512, 0.59566f },    // falling tilt
        { 0.0005f, 512, 1.0f },      // too small to tilt
        { 15.0f, 1, 0.0f },          // 3.9 Hz would be -120 dB: exactly zero
    };

    for (const auto& c : cases)
    {
        FFTProcessor p;
        p.sampleRate = 32000.0;
        p.slope = c.slope;
        p.precomputeSlopeGains();
        // Without setFftOrder the table has 4097 entries, one per bin of an 8192-point frame.
        ASSERT_EQ (p.getSlopeGains().size(), 4097u);
        EXPECT_NEAR (p.getSlopeGains()[static_cast<size_t> (c.bin)], c.gain, 1.0e-4f)
            << "slope " << c.slope << " bin " << c.bin;
        // Bin 0 keeps a gain of 1 whatever the slope.
        EXPECT_EQ (p.getSlopeGains()[0], 1.0f);
    }
}

TEST (FFTProcessorTest, SlopeWithoutAUsableSampleRateLeavesTheCurvesUntilted)
{
    const Signal signal = sine (4096, 100, 0.5f);

    // Zero, negative and NaN rates each leave every gain at 1.
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        for (const float slope : { -4.5f, 3.0f })
        {
            FFTProcessor p;
            configured (p, 12);
            p.sampleRate = rate;
            p.slope = slope;
            p.precomputeSlopeGains();
            for (const auto gain : p.getSlopeGains())
                ASSERT_EQ (gain, 1.0f) << "rate " << rate << " slope " << slope;

            const auto curves = analyse (p, signal, signal);
            EXPECT_NEAR (curves.a[100], -6.02f, 0.05f) << "rate " << rate << " slope " << slope;
            // Bin 1000 holds no tone, so an untilted curve leaves it at the floor.
            EXPECT_EQ (curves.a[1000], -90.0f) << "rate " << rate << " slope " << slope;
        }
    }
}

TEST (FFTProcessorTest, SlopeTiltsTheCurvesButNeverBinZero)
{
    FFTProcessor p;
    configured (p, 13);
    p.sampleRate = 32000.0;
    const Signal dc (8192, 0.25f);
    // The DC offset gives bin 0 a level, so the test can show that the tilt leaves it alone.
    const auto signal = sine (8192, 512, 0.5f) + dc;

    const auto flat = analyse (p, signal, signal);
    p.slope = 3.0f;
    p.precomputeSlopeGains();
    const auto tilted = analyse (p, signal, signal);

    // Bin 512 is 2000 Hz at 32 kHz and 8192 points, one octave above the pivot, so a slope of 3
    // raises it by 3 dB.
    EXPECT_NEAR (tilted.a[512] - flat.a[512], 3.0f, 0.01f);
    EXPECT_NEAR (tilted.b[512] - flat.b[512], 3.0f, 0.01f);
    EXPECT_EQ (tilted.a[0], flat.a[0]);

    p.slope = 15.0f;
    p.precomputeSlopeGains();
    const auto steep = analyse (p, signal, signal);
    // At a slope of 15, bin 1 has a gain of 0 and drops to the floor.
    EXPECT_EQ (steep.a[1], -90.0f);
}

TEST (FFTProcessorTest, BallisticsTakeLargeRisesAtOnceAndBlendTheRest)
{
    FFTProcessor p;
    configured (p, 11, ChannelMode::LeftRight, 0.95f);
    const auto tone = sine (2048, 64, 0.5f);
    const float level = analyse (p, tone, tone).a[64]; // fresh from the floor: immediate
    ASSERT_NEAR (level, -6.02f, 0.01f);

    struct Case { float previousOffset; float expectedOffset; };
    // A rise of 0.6 dB is taken at once while a rise of 0.4 dB is blended; a blended value is
    // decay·previous + (1 − decay)·new = level + 0.95·offset.
    const Case cases[] = {
        { -0.6f, 0.0f },                  // rise of 0.6 dB: taken at once
        { -0.4f, -0.4f * 0.95f },         // rise of 0.4 dB: blended
        { 3.0f, 3.0f * 0.95f },           // fall: blended
    };
    for (const auto& c : cases)
    {
        std::vector<float> a (1025, -90.0f), b (1025, -90.0f);
        a[64] = level + c.previousOffset;
        p.processBlock (tone, tone, 0, a, b);
        EXPECT_NEAR (a[64], level + c.expectedOffset, 1.0e-4f) << "previous offset " << c.previousOffset;
    }
}

TEST (FFTProcessorTest, DecayFallsTowardTheFloorByTheDecayFactorPerFrame)
{
    for (float decay : { 0.0f, 0.85f, 0.95f, 0.99f })
    {
        FFTProcessor p;
        configured (p, 10, ChannelMode::LeftRight, decay);
        const Signal silence (1024, 0.0f);
        // a starts at 0 dB and b at −30 dB, 90 dB and 60 dB above the floor.
        std::vector<float> a (513, 0.0f), b (513, -30.0f);

        for (int frame = 1; frame <= 10; ++frame)
        {
            p.processBlock (silence, silence, 0, a, b);
            const float remaining = std::pow (decay, static_cast<float> (frame));
            // The distance to the floor shrinks by the decay each frame: with decay 0.85 after 2
            // frames, 90·0.7225 remains and a reads −24.975; a decay of 0 reaches the floor in one
            // frame.
            ASSERT_NEAR (a[200], -90.0f + 90.0f * remaining, 1.0e-3f) << "decay " << decay << " frame " << frame;
            ASSERT_NEAR (b[200], -90.0f + 60.0f * remaining, 1.0e-3f) << "decay " << decay << " frame " << frame;
        }
    }
}

struct ChannelCase
{
    const char* name;
    int mode;
    float rightSign;    // right = rightSign * left tone (+ second tone when mixed)
    bool mixed;         // left: tone at bin 64 (0 dB); right adds a tone at bin 128 (-6 dB) instead
    float a64, a128, b64, b128;
};

TEST (FFTProcessorTest, ChannelModesDeriveTheTwoCurves)
{
    constexpr float F = -90.0f;
    // Mid is (L + R)/2 and side is (L − R)/2: identical channels give a full mid and a silent
    // side, opposite ones the reverse. With the mixed tones, bin 64 gets 0.5 (−6.02 dB) and bin
    // 128 gets 0.25 (−12.04 dB) on both curves, and an unknown mode behaves like M/S.
    const ChannelCase cases[] = {
        { "M/S identical",        ChannelMode::MidSide,   1.0f, false, 0.0f,   F,       F,      F },
        { "M/S opposite",         ChannelMode::MidSide,  -1.0f, false, F,      F,       0.0f,   F },
        { "M/S different",        ChannelMode::MidSide,   1.0f, true,  -6.02f, -12.04f, -6.02f, -12.04f },
        { "L/R identical",        ChannelMode::LeftRight, 1.0f, false, 0.0f,   F,       0.0f,   F },
        { "L/R different",        ChannelMode::LeftRight, 1.0f, true,  0.0f,   F,       F,      -6.02f },
        { "L+R different",        ChannelMode::MonoSum,   1.0f, true,  -6.02f, -12.04f, -6.02f, -12.04f },
        { "unknown mode is M/S",  9,                     -1.0f, false, F,      F,       0.0f,   F },
    };

    for (const auto& c : cases)
    {
        FFTProcessor p;
        configured (p, 11, c.mode);
        const auto left = sine (2048, 64, 1.0f);
        // The second tone gets its own phase of 1.1, so it is not phase-locked to the first.
        const auto right = c.mixed ? sine (2048, 128, 0.5f, 1.1) : c.rightSign * left;
        const auto curves = analyse (p, left, right);

        EXPECT_NEAR (curves.a[64], c.a64, 0.02f) << c.name;
        EXPECT_NEAR (curves.a[128], c.a128, 0.02f) << c.name;
        EXPECT_NEAR (curves.b[64], c.b64, 0.02f) << c.name;
        EXPECT_NEAR (curves.b[128], c.b128, 0.02f) << c.name;
        if (c.mode == ChannelMode::MonoSum)
        {
            EXPECT_EQ (curves.a, curves.b) << c.name;
        }
    }
}

TEST (FFTProcessorTest, TonalTransientSplitsASteadyToneIntoItsRunningMean)
{
    FFTProcessor p;
    configured (p, 11, ChannelMode::TonalTransient);
    const auto tone = sine (2048, 64, 1.0f);

    // First frame: the mean has taken 15 % of the tone, the rest is "transient".
    auto first = analyse (p, tone, tone);
    // a is the transient part, 0.85 of the tone (≈ −1.41 dB), and b is the running mean, 0.15 of
    // it (≈ −16.5 dB).
    EXPECT_NEAR (first.a[64], 20.0f * std::log10 (0.85f), 0.02f);
    EXPECT_NEAR (first.b[64], 20.0f * std::log10 (0.15f), 0.02f);

    // After 120 frames the transient share is 0.85^120 ≈ 3.4e-9, about −169 dB, so it clamps to
    // the floor while the mean reaches 0 dB.
    const auto settled = analyse (p, tone, tone, 120);
    EXPECT_EQ (settled.a[64], -90.0f);
    EXPECT_NEAR (settled.b[64], 0.0f, 0.02f);

    // A new size restarts the running mean.
    p.setFftOrder (11, -90.0f);
    first = analyse (p, tone, tone);
    EXPECT_NEAR (first.a[64], 20.0f * std::log10 (0.85f), 0.02f);
}

TEST (FFTProcessorTest, ANonFiniteSampleDoesNotStickInTheCurvesOrTheRunningMean)
{
    FFTProcessor p;
    configured (p, 10, ChannelMode::TonalTransient, 0.85f);
    const auto tone = sine (1024, 50, 1.0f);
    auto broken = tone;
    broken[300] = std::numeric_limits<float>::quiet_NaN();

    std::vector<float> a (513, -90.0f), b (513, -90.0f);
    // One NaN sample must leave every bin of both curves finite.
    p.processBlock (broken, broken, 0, a, b);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE (std::isfinite (a[i]) && std::isfinite (b[i])) << "bin " << i;

    // Two hundred clean frames must bring the mean back to the full tone, which shows the NaN left
    // nothing behind in it.
    for (int frame = 0; frame < 200; ++frame)
        p.processBlock (tone, tone, 0, a, b);
    EXPECT_NEAR (b[50], 0.0f, 0.05f);
}

TEST (FFTProcessorTest, NonFinitePreviousValuesAreReplacedByTheNewLevel)
{
    FFTProcessor p;
    configured (p, 10, ChannelMode::LeftRight, 0.95f);
    const auto tone = sine (1024, 50, 1.0f);
    std::vector<float> a (513, -90.0f), b (513, -90.0f);
    a[50] = std::numeric_limits<float>::quiet_NaN();
    // Negative NaN, +infinity and inf − inf in b are all non-finite, so the new level must replace
    // each of them.
    a[51] = -std::numeric_limits<float>::quiet_NaN();
    a[52] = std::numeric_limits<float>::infinity();
    a[300] = -std::numeric_limits<float>::infinity();
    b[50] = std::numeric_limits<float>::infinity() - std::numeric_limits<float>::infinity();

    p.processBlock (tone, tone, 0, a, b);
    // A NaN previous value is replaced by the new 0 dB level, not blended with it.
    EXPECT_NEAR (a[50], 0.0f, 0.01f);
    EXPECT_NEAR (b[50], 0.0f, 0.01f);
    EXPECT_TRUE (std::isfinite (a[51]));
    EXPECT_TRUE (std::isfinite (a[52]));
    // A previous −infinity at a bin with no tone comes out at the floor.
    EXPECT_EQ (a[300], -90.0f);
}

TEST (FFTProcessorTest, SmoothingAveragesTheBallisticCurveInDecibels)
{
    // The tone at 40.5 bins falls between bins and leaks into its neighbours, so the smoothing has
    // a spread of levels to average.
    const auto left = sine (4096, 300, 1.0f) + sine (4096, 40.5, 0.1f);
    const auto right = sine (4096, 700, 0.3f);

    for (int mode : { 1, 2, 3 })
    {
        FFTProcessor plain, smoothed;
        configured (plain, 12, ChannelMode::MidSide);
        configured (smoothed, 12, ChannelMode::MidSide);
        smoothed.setSmoothing (mode);
        ASSERT_EQ (smoothed.getSmoothingMode(), mode);

        auto expected = analyse (plain, left, right);
        const auto actual = analyse (smoothed, left, right);

        // prefix has one more element than the 2049 bins of order 12, and scratch has exactly
        // 2049.
        std::vector<float> prefix (2050), scratch (2049);
        const OctaveSmoothingStrategy strategy (mode == 1 ? 1.1224620f : mode == 2 ? 1.0594631f : 1.0293022f);
        // The expected curves are the plain analysis passed through the same strategy with the
        // smoothed processor's own ranges.
        strategy.apply (expected.a, smoothed.getSmoothingRanges(), prefix, scratch);
        strategy.apply (expected.b, smoothed.getSmoothingRanges(), prefix, scratch);

        for (size_t i = 0; i < expected.a.size(); ++i)
        {
            ASSERT_NEAR (actual.a[i], expected.a[i], 1.0e-3f) << "mode " << mode << " bin " << i;
            ASSERT_NEAR (actual.b[i], expected.b[i], 1.0e-3f) << "mode " << mode << " bin " << i;
        }
    }
}

TEST (FFTProcessorTest, UnknownSmoothingModeKeepsTheStrategyAndRebuildsItsRanges)
{
    FFTProcessor p;
    p.setSmoothing (1);
    // Mode 7 is not a known mode: the mode-1 strategy stays, and the next setFftOrder rebuilds its
    // ranges for 4096 points.
    p.setSmoothing (7);
    p.setFftOrder (12, -90.0f);

    const auto& ranges = p.getSmoothingRanges();
    ASSERT_EQ (ranges.size(), 2049u);
    EXPECT_EQ (ranges[100].lo, 89);
    EXPECT_EQ (ranges[100].hi, 112);
    // The top range is capped at the last bin, 2048.
    EXPECT_EQ (ranges[2048].hi, 2048);

    // Mode 0 turns smoothing off, so the isolated 0 dB bin set below must survive without being
    // averaged.
    p.setSmoothing (0);
    const Signal silence (4096, 0.0f);
    std::vector<float> a (2049, -90.0f), b (2049, -90.0f);
    a[100] = 0.0f;
    p.decay = 1.0f; // keeps the previous curve: only smoothing could change it
    p.processBlock (silence, silence, 0, a, b);
    EXPECT_EQ (a[100], 0.0f);
}

// The levels as the framework's transform gives them from the same windowed input (the
// processor's own window), with the decibels taken in double precision.
std::vector<float> referenceLevels (const FFTProcessor& processor, const Signal& mono)
{
    const int n = processor.getFftSize();
    // The framework's transform at the processor's own order, fed the processor's own window.
    juce::dsp::FFT fft (processor.getFftOrder());
    std::vector<float> work (static_cast<size_t> (2 * n), 0.0f);
    for (size_t j = 0; j < static_cast<size_t> (n); ++j)
        work[j] = mono[j] * processor.getWindow()[j];
    fft.performFrequencyOnlyForwardTransform (work.data(), true);

    std::vector<float> levels (static_cast<size_t> (n / 2 + 1));
    for (size_t j = 0; j < levels.size(); ++j)
        levels[j] = static_cast<float> (std::max (20.0 * std::log10 (std::max (1.0e-30, work[j] * (2.0 / 0.35875) / n)),
                                                  static_cast<double> (processor.floorDb)));
    return levels;
}

TEST (FFTProcessorTest, LevelsMatchTheFrameworkTransformWithinATenThousandthOfADecibel)
{
    for (int order : { 8, 12, 16 })
    {
        FFTProcessor p;
        configured (p, order, ChannelMode::LeftRight);
        const int n = 1 << order;
        Signal noise (static_cast<size_t> (n));
        juce::Random random (order);
        for (auto& x : noise)
            x = random.nextFloat() * 2.0f - 1.0f;

        const auto expected = referenceLevels (p, noise);
        const auto actual = analyse (p, noise, noise);

        // In the deepest nulls of noise, some 50 dB below its loudest bin, either single-precision
        // transform strays from the exact value by about 1e-4 dB on its own; there the two only
        // agree to 1e-3 dB.
        const float loudest = *std::max_element (expected.begin(), expected.end());
        for (size_t j = 0; j < expected.size(); ++j)
            ASSERT_NEAR (actual.a[j], expected[j], expected[j] > loudest - 40.0f ? 1.0e-4f : 1.0e-3f)
                << "order " << order << " bin " << j;
    }
}

TEST (FFTProcessorTest, AFrameAllocatesNothing)
{
    for (int mode = 0; mode <= 3; ++mode)
    {
        FFTProcessor p;
        configured (p, 14, mode, 0.9f);
        p.setSmoothing (3);
        const auto noise = sine (16384, 333.3, 0.5f);
        std::vector<float> a (8193, -90.0f), b (8193, -90.0f);
        // This overload reads from raw pointers with an explicit history length; the first call
        // runs outside the counter so one-time setup is not counted.
        p.processBlock (noise.data(), noise.data(), 16384, 0, a, b); // warm

        velmo::test::ScopedAllocationCounter counter;
        for (int frame = 0; frame < 4; ++frame)
            p.processBlock (noise.data(), noise.data(), 16384, frame * 1000, a, b);
        EXPECT_EQ (counter.getCount(), 0u) << "mode " << mode;
    }
}

TEST (FFTProcessorTest, AHistoryLongerThanTheFrameIsReadCircularlyOverItsWholeLength)
{
    FFTProcessor p;
    configured (p, 8);
    const int n = 256;
    const int size = 3 * n;
    const auto frame = sine (n, 17.4, 0.7f);
    const auto linear = analyse (p, frame, frame);

    // The frame wraps from the end of a 768-sample history to its start.
    for (int start : { 0, 300, 700 })
    {
        // Samples outside the placed frame hold 5.0, so any read outside the frame's span would
        // change the levels.
        Signal history (static_cast<size_t> (size), 5.0f);
        for (int j = 0; j < n; ++j)
            history[static_cast<size_t> ((start + j) % size)] = frame[static_cast<size_t> (j)];

        std::vector<float> a (129, -90.0f), b (129, -90.0f);
        p.processBlock (history.data(), history.data(), size, start, a, b);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], linear.a[i], 1.0e-4f) << "start " << start << " bin " << i;
    }
}

TEST (FFTProcessorTest, LiveAndReferenceKeepTheirOwnRunningMean)
{
    FFTProcessor p;
    configured (p, 10, ChannelMode::TonalTransient);
    const auto tone = sine (1024, 50, 1.0f);
    const Signal silence (1024, 0.0f);

    std::vector<float> a (513, -90.0f), b (513, -90.0f), ra (513, -90.0f), rb (513, -90.0f);
    for (int frame = 0; frame < 5; ++frame)
    {
        // Live and Reference frames each keep their own running mean, so the live curves must
        // equal those of a processor that only ever saw the tone.
        p.processBlock (tone, tone, 0, a, b, FFTProcessor::Feed::Live);
        p.processBlock (silence, silence, 0, ra, rb, FFTProcessor::Feed::Reference);
    }
    EXPECT_EQ (rb[50], -90.0f); // the reference's mean never saw the tone

    FFTProcessor alone;
    configured (alone, 10, ChannelMode::TonalTransient);
    std::vector<float> expectedA (513, -90.0f), expectedB (513, -90.0f);
    for (int frame = 0; frame < 5; ++frame)
        alone.processBlock (tone, tone, 0, expectedA, expectedB);
    EXPECT_EQ (a, expectedA);
    EXPECT_EQ (b, expectedB);
}
} // namespace
