/*
 * Tests the stereo metering panel by pushing synthetic stereo signals through it and checking its
 * correlation readings, per-octave band correlation, polar histogram, section layout, goniometer
 * persistence image, invalidated regions, allocations, hover hint and rendered pixels. Each signal
 * is a function of the absolute sample index, so a test can feed it in several runs without a
 * seam. A Feeder stops the panel's own timer and drives the analysis by hand: one pushStereoData
 * followed by one timerCallback per block. This way every tick sees exactly one known block, and
 * results can be predicted tick by tick.
 */
#include "ui/views/StereoMeteringPanel.h"

#include "ui/look/ColorPalette.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
using velmo::test::pixelIs;
using velmo::test::regionContains;
using velmo::test::regionIs;

constexpr double kRate = 48000.0;
// Default samples per tick: 2048 samples at 48 kHz is about 42.7 ms of signal for each
// timerCallback.
constexpr int kBlock = 2048;

// Left and right sample i of an endless signal.
using StereoSignal = std::function<std::pair<float, float> (juce::int64)>;

// Equal index and seed always give the same value, so two panels or two runs fed the same stretch
// see identical samples. Different seeds give independent channels, as UncorrelatedNoise needs.
float noiseAt (juce::int64 i, int seed)
{
    // White noise addressed by position (a splitmix64 hash), so any stretch can be regenerated.
    auto z = (juce::uint64) i * 0x9e3779b97f4a7c15ull + (juce::uint64) seed * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 24 bits of the hash divided by 2^24 lie in [0, 1). Doubling and subtracting 1 maps
    // them to [-1, 1); a top value of 2^23, for example, gives 0.5 * 2 - 1 = 0.
    return (float) (z >> 40) / (float) (1 << 24) * 2.0f - 1.0f;
}

float sineAt (juce::int64 i, double frequency, float amplitude = 0.5f)
{
    // The phase comes from the absolute index rather than from an accumulator, so consecutive
    // blocks and separate Feeder runs join without a phase jump.
    return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / kRate);
}

// How far the pixel has moved from the theme's background towards the colour, measured on
// the channel where the two differ most: 0 background, 1 the colour.
float tintAt (const juce::Image& image, int x, int y, juce::Colour target)
{
    // Using the channel with the largest background-to-target difference keeps the ratio well
    // conditioned. For example, background green 20, target green 200 and pixel green 110 give
    // (110 - 20) / 180 = 0.5. The result can fall below 0 or rise above 1 when the pixel lies
    // beyond either end.
    const auto pixel = image.getPixelAt (x, y);
    const auto base = ColorPalette::background;
    const int channels[3][3] = { { base.getRed(), target.getRed(), pixel.getRed() },
                                 { base.getGreen(), target.getGreen(), pixel.getGreen() },
                                 { base.getBlue(), target.getBlue(), pixel.getBlue() } };
    int best = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs (channels[c][1] - channels[c][0]) > std::abs (channels[best][1] - channels[best][0]))
            best = c;
    const float span = (float) (channels[best][1] - channels[best][0]);
    // When target and background are equal on every channel, the span is 0 and the function
    // returns 0 instead of dividing by zero.
    return span == 0.0f ? 0.0f : (float) (channels[best][2] - channels[best][0]) / span;
}

float maxTint (const juce::Image& image, juce::Rectangle<int> region, juce::Colour target)
{
    // The search starts at -1, so an empty region returns -1, and a region whose pixels all move
    // away from the target can still report a negative best.
    float best = -1.0f;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            best = std::max (best, tintAt (image, x, y, target));
    return best;
}

// Drives a panel synchronously and keeps the position in the signal across calls to run.
struct Feeder
{
    explicit Feeder (StereoMeteringPanel& p) : panel (p)
    {
        // With the panel's timer stopped, only the test's own timerCallback calls advance the
        // analysis, so each tick consumes exactly the block just pushed.
        panel.stopTimer();
        panel.setSampleRate (kRate);
    }

    // Pushes one block per tick and runs the tick.
    void run (const StereoSignal& signal, int ticks, int blockSize = kBlock)
    {
        // One buffer is allocated per run and refilled every tick. The sample count of a tick is
        // therefore fixed for the whole run.
        juce::AudioBuffer<float> block (2, blockSize);
        for (int t = 0; t < ticks; ++t)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto [l, r] = signal (position + i);
                block.setSample (0, i, l);
                block.setSample (1, i, r);
            }
            // The position is advanced before the push, so the next tick and any later run
            // continue the signal exactly where this block ended.
            position += blockSize;
            panel.pushStereoData (block);
            panel.timerCallback();
        }
    }

    StereoMeteringPanel& panel;
    juce::int64 position = 0;
};

//==============================================================================
struct SignalCase
{
    std::string name;
    StereoSignal signal;
    // The expected broadband correlation, which the band correlations are also compared against.
    float correlation;
    // LeftOnly and RightOnly keep one channel at exact zero, so their correlation is held to 1e-6.
    // Independent noise only approaches 0, so it gets 0.05.
    float correlationTolerance;
    // Index of the polar bin expected to carry the energy: 60 for in-phase, 90 for left only, 30
    // for right only. 0 for anti-phase means bins 0 and 120 together.
    int strongestBin;         // -1: no single direction
};

const SignalCase signalCases[] = {
    { "InPhase", [] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 1); return std::pair { v, v }; }, 1.0f, 1.0e-3f, 60 },
    { "AntiPhase", [] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 2); return std::pair { v, -v }; }, -1.0f, 1.0e-3f, 0 },
    { "LeftOnly", [] (juce::int64 i) { return std::pair { 0.5f * noiseAt (i, 3), 0.0f }; }, 0.0f, 1.0e-6f, 90 },
    { "RightOnly", [] (juce::int64 i) { return std::pair { 0.0f, 0.5f * noiseAt (i, 4) }; }, 0.0f, 1.0e-6f, 30 },
    { "UncorrelatedNoise", [] (juce::int64 i) { return std::pair { 0.5f * noiseAt (i, 5), 0.5f * noiseAt (i, 6) }; }, 0.0f, 0.05f, -1 },
};

class StereoSignals : public testing::TestWithParam<SignalCase>
{
};

TEST_P (StereoSignals, CorrelationAndPolarBins)
{
    const auto& c = GetParam();
    StereoMeteringPanel panel;
    panel.setSize (180, 400);
    panel.setGoniometerMode (GoniometerMode::Polar);
    Feeder feeder (panel);
    // 80 ticks of 2048 samples, about 3.4 s, long enough for the smoothed readings to settle at
    // their targets.
    feeder.run (c.signal, 80);

    EXPECT_NEAR (panel.getCorrelation(), c.correlation, c.correlationTolerance);

    const auto& bins = panel.getPolarBins();
    if (c.strongestBin >= 0)
    {
        // Anti-phase folds onto both ends of the half-plane; nothing else gets energy.
        const int other = c.strongestBin == 0 ? 120 : c.strongestBin;
        // Which of the two ends is the larger changes from tick to tick, so neither stays at 1.
        EXPECT_NEAR (std::max (bins[(size_t) c.strongestBin], bins[(size_t) other]), 1.0f,
                     other == c.strongestBin ? 1.0e-3f : 0.05f);
        // Both ends must be lit, so that an anti-phase signal cannot pass by filling only one of
        // them.
        EXPECT_GT (std::min (bins[(size_t) c.strongestBin], bins[(size_t) other]), 0.9f);
        // Every bin other than the expected one or two must stay essentially empty.
        for (int k = 0; k < StereoMeteringPanel::kNumPolarBins; ++k)
        {
            if (k != c.strongestBin && k != other)
                EXPECT_LT (bins[(size_t) k], 1.0e-3f) << "bin " << k;
        }
    }
    else
    {
        // For independent noise, more than 60 bins above 0.1 shows the energy spread over the
        // half-plane, not gathered in one lobe.
        int lit = 0;
        for (const float b : bins)
            lit += b > 0.1f ? 1 : 0;
        EXPECT_GT (lit, 60) << "independent channels spread over the whole half-plane";
    }

    // Whatever the signal, the bins stay normalised to the range 0 to 1, with a tiny allowance for
    // rounding.
    for (const float b : bins)
    {
        EXPECT_GE (b, 0.0f);
        EXPECT_LE (b, 1.0f + 1.0e-6f);
    }
}

TEST_P (StereoSignals, OctaveBandsFollowTheBroadbandRelation)
{
    const auto& c = GetParam();
    StereoMeteringPanel panel;
    panel.setSize (180, 400);
    Feeder feeder (panel);
    feeder.run (c.signal, 60);

    const auto& bands = panel.getBandCorrelation();
    for (int j = 0; j < StereoMeteringPanel::kNumBands; ++j)
    {
        // Few bins make the lowest bands of independent noise wander; the rest stay near 0.
        if (c.strongestBin < 0 && j < 5)
            continue;
        // Correlated cases must match in every band to 1e-3. Noise cases only need to lie within
        // 0.3 of zero in the bands above the five lowest.
        const float tolerance = c.strongestBin < 0 ? 0.3f : 1.0e-3f;
        EXPECT_NEAR (bands[(size_t) j], c.correlation, tolerance) << "band " << j;
    }
}

INSTANTIATE_TEST_SUITE_P (StereoMeteringPanel, StereoSignals, testing::ValuesIn (signalCases),
                          [] (const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

//==============================================================================
struct ToneCase
{
    int band;
};

class OctaveTones : public testing::TestWithParam<ToneCase>
{
};

TEST_P (OctaveTones, AToneShowsInItsOwnBandOnly)
{
    const int band = GetParam().band;
    // The tone sits exactly on the band's centre frequency, which puts as much of its energy as
    // possible into that band.
    const double frequency = StereoMeteringPanel::kBandCenters[(size_t) band];

    StereoMeteringPanel panel;
    Feeder feeder (panel);
    // Opposite polarity, so the band reads -1 and cannot be mistaken for the resting 0.
    feeder.run ([frequency] (juce::int64 i) { const float v = sineAt (i, frequency); return std::pair { v, -v }; }, 60);

    const auto& bands = panel.getBandCorrelation();
    for (int j = 0; j < StereoMeteringPanel::kNumBands; ++j)
        EXPECT_NEAR (bands[(size_t) j], j == band ? -1.0f : 0.0f, 1.0e-3f) << "band " << j;
    // The broadband reading also settles at -1, because the whole signal is the single anti-phase
    // tone.
    EXPECT_NEAR (panel.getCorrelation(), -1.0f, 1.0e-3f);
}

// A tone leaks a little into nearby bins; from 500 Hz up the neighbouring bands lie far
// enough away in bins that the leak stays under the band threshold.
INSTANTIATE_TEST_SUITE_P (StereoMeteringPanel, OctaveTones, testing::Values (ToneCase { 4 }, ToneCase { 5 }, ToneCase { 6 }, ToneCase { 7 }, ToneCase { 8 }, ToneCase { 9 }),
                          [] (const testing::TestParamInfo<ToneCase>& info)
                          { return std::string ("Band") + StereoMeteringPanel::kFreqLabels[(size_t) info.param.band]; });

//==============================================================================
TEST (StereoMeteringPanel, BandSmoothingIsSlowerForTheLowestBands)
{
    StereoMeteringPanel panel;
    Feeder feeder (panel);
    const auto mono = [] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 7); return std::pair { v, v }; };
    // Fill the history first with the first tick's samples, so that every band sees +1 from then on.
    feeder.run (mono, 1, 8191);
    const auto afterFirst = panel.getBandCorrelation();

    // dt = 8191 / 48000 s: 1 - exp(-dt / tau) with tau 6 / f, limited to 0.05..0.3 s.
    for (int j = 0; j < StereoMeteringPanel::kNumBands; ++j)
    {
        const double tau = juce::jlimit (0.05, 0.3, 6.0 / StereoMeteringPanel::kBandCenters[(size_t) j]);
        // dt is about 0.171 s. A band with tau clamped to 0.05 s steps 1 - exp(-3.41), about
        // 0.967, towards +1. A band clamped to 0.3 s steps only 1 - exp(-0.569), about 0.434.
        EXPECT_NEAR (afterFirst[(size_t) j], 1.0 - std::exp (-(8191.0 / kRate) / tau), 1.0e-3) << "band " << j;
    }
    // The broadband meter moves a fixed 0.15 of the way per tick, independent of the tick length,
    // so a single tick from 0 reads 0.15.
    EXPECT_NEAR (panel.getCorrelation(), 0.15f, 1.0e-4f) << "one tick of 0.15 towards +1";
}

TEST (StereoMeteringPanel, SilenceDecaysTowardsZeroWithoutDividingByZero)
{
    StereoMeteringPanel panel;
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 8); return std::pair { v, v }; }, 30);
    // 30 ticks of mono noise bring the meter close to +1, so the decay that follows starts from a
    // large, measurable value.
    ASSERT_GT (panel.getCorrelation(), 0.99f);

    // Once the window holds only zeros, every tick multiplies by 0.85.
    feeder.run ([] (juce::int64) { return std::pair { 0.0f, 0.0f }; }, 4, 4096);
    const float before = panel.getCorrelation();
    feeder.run ([] (juce::int64) { return std::pair { 0.0f, 0.0f }; }, 1);
    // The tolerance of 1e-6 checks the factor 0.85 exactly. A correlation computed from an
    // all-zero window would instead be a 0/0.
    EXPECT_NEAR (panel.getCorrelation(), 0.85f * before, 1.0e-6f);

    feeder.run ([] (juce::int64) { return std::pair { 0.0f, 0.0f }; }, 60);
    // Another 60 ticks multiply by 0.85^60, about 6e-5, so starting from at most 1 the meter ends
    // well below 1e-3.
    EXPECT_LT (std::abs (panel.getCorrelation()), 1.0e-3f);
    for (const float b : panel.getBandCorrelation())
        EXPECT_LT (std::abs (b), 1.0e-3f);
}

TEST (StereoMeteringPanel, NoTickWithoutNewSamplesChangesAnything)
{
    StereoMeteringPanel panel;
    panel.setSize (180, 400);
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 9); return std::pair { v, v }; }, 3);
    const float correlation = panel.getCorrelation();
    panel.timerCallback();
    panel.timerCallback();
    // The comparison is exact: ticks with no new samples must leave the smoothed value bit-for-bit
    // unchanged, not just nearly so.
    EXPECT_EQ (panel.getCorrelation(), correlation);
}

TEST (StereoMeteringPanel, HiddenPanelKeepsAnalysing)
{
    StereoMeteringPanel panel;
    panel.setSize (180, 400);
    panel.setVisible (false);
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 10); return std::pair { v, -v }; }, 60);
    // Anti-phase noise drives the readings to -1 even though the panel is invisible, so the
    // analysis does not depend on visibility.
    EXPECT_LT (panel.getCorrelation(), -0.99f);
    EXPECT_LT (panel.getBandCorrelation()[5], -0.99f);
}

TEST (StereoMeteringPanel, NonFiniteSamplesReadAsNoCorrelationAndLeaveNoTrace)
{
    StereoMeteringPanel panel;
    panel.setSize (180, 400);
    Feeder feeder (panel);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Every third sample carries NaN or infinity, first in the panel's starting goniometer mode.
    feeder.run ([=] (juce::int64 i) { return i % 3 == 0 ? std::pair { nan, inf } : std::pair { 0.3f, 0.3f }; }, 5);
    panel.setGoniometerMode (GoniometerMode::Polar);
    // The second run switches to polar mode and mixes NaN and -infinity into one channel, which
    // exercises the polar bins as well.
    feeder.run ([=] (juce::int64 i) { return i % 3 == 0 ? std::pair { nan, 0.1f } : std::pair { -inf, 0.3f }; }, 5);

    EXPECT_TRUE (std::isfinite (panel.getCorrelation()));
    for (const float b : panel.getBandCorrelation())
        EXPECT_TRUE (std::isfinite (b));
    for (const float b : panel.getPolarBins())
        EXPECT_TRUE (std::isfinite (b));

    // Once the bad samples have left the window the meters recover.
    feeder.run ([] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 11); return std::pair { v, v }; }, 80);
    EXPECT_GT (panel.getCorrelation(), 0.99f);
    // Bin 60, the in-phase direction, returns to 1. The polar histogram therefore holds no residue
    // of the bad input either.
    EXPECT_NEAR (panel.getPolarBins()[60], 1.0f, 1.0e-3f);
}

//==============================================================================
struct LayoutCase
{
    std::string name;
    int width, height;
    // Expected rectangles in panel pixels. In Tall, Low and Wide the square is the gonio section's
    // height less a 20-pixel title row, centred across the width; for example, Wide gives (400 -
    // 122) / 2 = 139.
    juce::Rectangle<int> gonioSection, gonioArea, correlationSection, bandSection;
};

class StereoLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P (StereoLayout, SectionsAndSquare)
{
    const auto& c = GetParam();
    StereoMeteringPanel panel;
    panel.setSize (c.width, c.height);
    EXPECT_EQ (panel.getGonioSection(), c.gonioSection);
    EXPECT_EQ (panel.getGonioArea(), c.gonioArea);
    EXPECT_EQ (panel.getCorrelationSection(), c.correlationSection);
    EXPECT_EQ (panel.getBandSection(), c.bandSection);

    // The persistence image is sized to the square, so a resize must rebuild it at the new width.
    const auto& image = panel.getGonioImage();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.gonioArea.getWidth());

    // Painting any of these sizes draws without trouble.
    velmo::test::renderComponent (panel);
}

INSTANTIATE_TEST_SUITE_P (StereoMeteringPanel, StereoLayout,
                          testing::Values (
                              LayoutCase { "Tall", 180, 400, { 0, 0, 180, 180 }, { 10, 20, 160, 160 }, { 0, 180, 180, 62 }, { 0, 242, 180, 158 } },
                              LayoutCase { "Low", 180, 200, { 0, 0, 180, 60 }, { 70, 20, 40, 40 }, { 0, 60, 180, 62 }, { 0, 122, 180, 78 } },
                              LayoutCase { "Wide", 400, 300, { 0, 0, 400, 142 }, { 139, 20, 122, 122 }, { 0, 142, 400, 62 }, { 0, 204, 400, 96 } },
                              LayoutCase { "Tiny", 100, 50, { 0, 0, 100, 50 }, { 30, 15, 40, 40 }, { 0, 60, 100, 0 }, { 0, 122, 100, 0 } }),
                          [] (const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

//==============================================================================
// The goniometer's persistence image, read back as the screen shows it.
class GoniometerDots : public testing::Test
{
protected:
    void SetUp() override
    {
        // The Dark theme fixes the background and green colours that greenness and the thresholds
        // below are measured against.
        ColorPalette::setTheme (ColorPalette::Dark);
        panel.setSize (180, 400); // a 160 px square
    }

    // Restores the Balanced theme, so later tests do not inherit Dark.
    void TearDown() override { ColorPalette::setTheme (ColorPalette::Balanced); }

    // How green the image is at (x, y), 0 background .. 1 full green.
    float greenness (int x, int y) const
    {
        const auto pixel = panel.getGonioImage().getPixelAt (x, y);
        // Only the green channel is measured, on the scale from the background's green to
        // primaryGreen's green.
        const float span = (float) ColorPalette::primaryGreen.getGreen() - (float) ColorPalette::background.getGreen();
        return ((float) pixel.getGreen() - (float) ColorPalette::background.getGreen()) / span;
    }

    // Strongest green along a 5-pixel segment centred on (x, y) perpendicular to the trace.
    float nearGreen (int x, int y) const
    {
        float best = 0.0f;
        // Scans a 5 by 5 block, dx and dy each from -2 to 2, so a trace up to two pixels off the
        // probed point still counts.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                best = std::max (best, greenness (x + dx, y + dy));
        return best;
    }

    StereoMeteringPanel panel;
};

TEST_F (GoniometerDots, MonoDrawsTheVerticalAxisAntiPhaseTheHorizontal)
{
    Feeder feeder (panel);
    // A slow sine: consecutive dots touch, so the trace is a solid line.
    feeder.run ([] (juce::int64 i) { const float v = sineAt (i, 50.0, 0.9f); return std::pair { v, v }; }, 6);
    // Centre 80, reach 0.9 * 0.88 * 80 = 63 px.
    EXPECT_GT (nearGreen (80, 40), 0.5f);
    // (80, 40) and (80, 120) lie 40 pixels above and below the centre, within the 63-pixel reach,
    // on the vertical axis where L equals R.
    EXPECT_GT (nearGreen (80, 120), 0.5f);
    EXPECT_LT (nearGreen (40, 80), 0.05f);
    EXPECT_LT (nearGreen (120, 80), 0.05f);

    panel.setGoniometerMode (GoniometerMode::Polar);
    panel.setGoniometerMode (GoniometerMode::Lissajous);
    // Switching to polar and straight back must clear the image, so the old vertical trace is gone
    // before any new tick.
    EXPECT_LT (nearGreen (80, 40), 0.01f) << "a mode change starts from a clean image";

    feeder.run ([] (juce::int64 i) { const float v = sineAt (i, 50.0, 0.9f); return std::pair { v, -v }; }, 6);
    // L = -R puts the trace on the horizontal axis, 40 pixels left and right of the centre.
    EXPECT_GT (nearGreen (40, 80), 0.5f);
    EXPECT_GT (nearGreen (120, 80), 0.5f);
    EXPECT_LT (nearGreen (80, 40), 0.05f);
}

TEST_F (GoniometerDots, LeftOnlyRunsFromLowerLeftToUpperRight)
{
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { return std::pair { sineAt (i, 50.0, 0.9f), 0.0f }; }, 6);
    // (110, 50) lies 30 pixels right of and above the centre, and (50, 110) mirrors it, so a
    // left-only signal traces the rising diagonal.
    EXPECT_GT (nearGreen (110, 50), 0.5f);  // towards "L" at the top right
    EXPECT_GT (nearGreen (50, 110), 0.5f);
    // The other diagonal, where right-only signals would lie, must stay dark.
    EXPECT_LT (nearGreen (50, 50), 0.05f);
    EXPECT_LT (nearGreen (110, 110), 0.05f);
}

TEST_F (GoniometerDots, DotsFadeIntoTheBackground)
{
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { const float v = sineAt (i, 50.0, 0.9f); return std::pair { v, v }; }, 2);
    ASSERT_GT (nearGreen (80, 40), 0.5f);

    // Silence puts every new dot at the centre; the old trace sinks away.
    feeder.run ([] (juce::int64) { return std::pair { 0.0f, 0.0f }; }, 60);
    EXPECT_LT (nearGreen (80, 40), 0.02f);
    // Sixty silent ticks keep piling dots onto the centre pixel (80, 80), which therefore stays
    // almost fully green.
    EXPECT_GT (greenness (80, 80), 0.9f);
}

TEST_F (GoniometerDots, ThemeChangeRepaintsThePersistenceImage)
{
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { const float v = sineAt (i, 50.0, 0.9f); return std::pair { v, v }; }, 2);

    ColorPalette::setTheme (ColorPalette::Light);
    // A single silent tick after the theme change must repaint the whole image in the new
    // background.
    feeder.run ([] (juce::int64) { return std::pair { 0.0f, 0.0f }; }, 1);
    const auto& image = panel.getGonioImage();
    EXPECT_LE (velmo::test::colourDistance (image.getPixelAt (5, 5), ColorPalette::background), 2);
    // The pixel that held the mono trace also reads as the Light background, so no dots drawn
    // under the old theme remain.
    EXPECT_LE (velmo::test::colourDistance (image.getPixelAt (80, 40), ColorPalette::background), 2) << "old trace gone";
}

TEST_F (GoniometerDots, ResizingKeepsThePicture)
{
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { const float v = sineAt (i, 50.0, 0.9f); return std::pair { v, v }; }, 4);
    panel.setSize (180, 300); // g = 142, a 122 px square
    ASSERT_EQ (panel.getGonioImage().getWidth(), 122);
    // The old trace point (80, 40) scaled by 122 / 160 lands at about (61, 30), where the
    // stretched trace should still show.
    EXPECT_GT (nearGreen (61, 30), 0.3f) << "the old trace, stretched";
}

//==============================================================================
TEST (StereoMeteringPanel, ModeSwitchStartsFromScratch)
{
    StereoMeteringPanel panel;
    panel.setSize (180, 400);
    Feeder feeder (panel);
    panel.setGoniometerMode (GoniometerMode::Polar);
    feeder.run ([] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 12); return std::pair { v, v }; }, 10);
    ASSERT_GT (panel.getPolarBins()[60], 0.5f);

    panel.setGoniometerMode (GoniometerMode::Lissajous);
    // Leaving polar mode zeroes every bin.
    for (const float b : panel.getPolarBins())
        EXPECT_EQ (b, 0.0f);
    panel.setGoniometerMode (GoniometerMode::Polar);
    // Going back to polar does not restore the earlier histogram: bin 60 starts at zero again.
    EXPECT_EQ (panel.getPolarBins()[60], 0.0f);

    // Out-of-range modes draw dots.
    panel.setGoniometerMode (static_cast<GoniometerMode> (7));
    // An enum value outside the known modes reads back as Lissajous.
    EXPECT_EQ (panel.getGoniometerMode(), GoniometerMode::Lissajous);
}

TEST (StereoMeteringPanel, PolarBinsFollowWithTheirTimeConstant)
{
    StereoMeteringPanel panel;
    Feeder feeder (panel);
    panel.setGoniometerMode (GoniometerMode::Polar);
    feeder.run ([] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 13); return std::pair { v, v }; }, 1, 1024);
    // A single 1024-sample tick from zero moves bin 60 by 1 - exp(-(1024 / 48000) / 0.12), about
    // 0.163, which pins the time constant at 0.12 s.
    EXPECT_NEAR (panel.getPolarBins()[60], 1.0 - std::exp (-(1024.0 / kRate) / 0.12), 1.0e-4);
}

//==============================================================================
// Each section is invalidated when, and only when, its picture changes: with music all three
// (never the titles and scale captions), in silence one after the other settles and then
// nothing is, until music comes back.
class StereoRepaints : public testing::TestWithParam<GoniometerMode>
{
};

TEST_P (StereoRepaints, SectionsRepaintWhileTheyChangeAndSettleInSilence)
{
    StereoMeteringPanel panel;
    panel.setGoniometerMode (GetParam());
    // Height 484, so the sections and the title rows checked below all lie inside the panel.
    panel.setSize (180, 484);
    Feeder feeder (panel);
    velmo::test::RecordingWindow window (panel);
    const auto music = [] (juce::int64 i) { return std::pair { sineAt (i, 220.0, 0.3f) + 0.2f * noiseAt (i, 20), 0.2f * noiseAt (i, 20) }; };
    const auto silence = [] (juce::int64) { return std::pair { 0.0f, 0.0f }; };

    // Twenty ticks of music fill the window before the invalidation is recorded.
    feeder.run (music, 20, 768);
    window.paintPending();
    feeder.run (music, 1, 768);
    // After one more tick of music, the pending region is compared against each section.
    const auto sections = window.pendingRegion().getBounds();
    EXPECT_TRUE (window.pendingRegion().containsRectangle (panel.getGonioArea()));
    EXPECT_TRUE (window.pendingRegion().intersects (panel.getCorrelationSection()));
    EXPECT_TRUE (window.pendingRegion().intersects (panel.getBandSection()));
    EXPECT_GE (sections.getY(), 20) << "the title row stays";
    // The 20-pixel strip at the top of the correlation section holds its title and must never be
    // invalidated.
    EXPECT_FALSE (window.pendingRegion().intersects (juce::Rectangle<int> (0, panel.getCorrelationSection().getY(), 180, 20))) << "its title";

    // Two seconds of silence settle everything; after that nothing is invalidated.
    feeder.run (silence, 125, 768);
    window.paintPending();
    feeder.run (silence, 30, 768);
    // A further 30 silent ticks must invalidate nothing at all.
    EXPECT_TRUE (window.pendingRegion().isEmpty()) << window.pendingRegion().getBounds().toString();

    feeder.run (music, 1, 768);
    // The first tick of music after the silence invalidates the goniometer again, so settling does
    // not stop updates for good.
    EXPECT_TRUE (window.pendingRegion().intersects (panel.getGonioArea()));
}

// The test runs once with dots and once with the polar histogram, because each mode settles its
// picture differently.
INSTANTIATE_TEST_SUITE_P (StereoMeteringPanel, StereoRepaints, testing::Values (GoniometerMode::Lissajous, GoniometerMode::Polar),
                          [] (const testing::TestParamInfo<GoniometerMode>& info)
                          { return info.param == GoniometerMode::Polar ? std::string ("Polar") : std::string ("Dots"); });

// The dots stop being drawn once they change nothing; the image is then the one a panel that
// kept drawing them would hold.
TEST_F (GoniometerDots, SettledDotsKeepTheImageTheyWouldDraw)
{
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i) { const float v = sineAt (i, 50.0, 0.9f); return std::pair { v, 0.3f * v }; }, 6);

    // A held signal: every tick brings the same dots.
    const auto held = [] (juce::int64 i) { return std::pair { sineAt (i % 1024, 375.0, 0.6f), sineAt (i % 1024, 375.0, -0.2f) }; };
    feeder.run (held, 200, 1024);
    const auto settled = panel.getGonioImage().createCopy();
    feeder.run (held, 3, 1024);
    // Three further held ticks leave the image bit-identical to the settled copy.
    EXPECT_TRUE (velmo::test::imagesMatch (panel.getGonioImage(), settled, 0));

    StereoMeteringPanel reference;
    reference.setSize (180, 400);
    Feeder referenceFeeder (reference);
    referenceFeeder.run ([] (juce::int64 i) { const float v = sineAt (i, 50.0, 0.9f); return std::pair { v, 0.3f * v }; }, 6);
    referenceFeeder.run (held, 203, 1024);
    // A second panel fed the same 6 + 203 ticks ends with exactly the same image. Comparing the
    // two checks that a panel that skips drawing and one that keeps drawing hold identical
    // pictures.
    EXPECT_TRUE (velmo::test::imagesMatch (reference.getGonioImage(), settled, 0));
}

// While the dots fade and the meters fall after the music stops. (A tick with sound in the
// window allocates inside the library's real-input transform.)
TEST (StereoMeteringPanel, SilentTickAllocatesNothing)
{
    for (const auto mode : { GoniometerMode::Lissajous, GoniometerMode::Polar })
    {
        // In a parent, so that the tick's repaint works out what is covered as it does in
        // the window.
        juce::Component parent;
        StereoMeteringPanel panel;
        parent.setSize (180, 484);
        parent.addAndMakeVisible (panel);
        panel.setBounds (parent.getLocalBounds());
        panel.setGoniometerMode (mode);
        Feeder feeder (panel);
        feeder.run ([] (juce::int64 i) { return std::pair { sineAt (i, 220.0, 0.3f) + 0.2f * noiseAt (i, 21), 0.2f * noiseAt (i, 22) }; },
                    8, 768);
        // The window empties of sound.
        feeder.run ([] (juce::int64) { return std::pair { 0.0f, 0.0f }; }, 12, 768);

        // The silent buffer is created and cleared before the counter exists, so its own
        // allocation is not counted.
        juce::AudioBuffer<float> silence (2, 768);
        silence.clear();
        size_t allocations = 0;
        for (int t = 0; t < 4; ++t)
        {
            velmo::test::ScopedAllocationCounter counter;
            panel.pushStereoData (silence);
            panel.timerCallback();
            allocations += counter.getCount();
        }
        // The message names the mode, which tells the two passes apart when one of them allocates.
        EXPECT_EQ (allocations, 0u) << (mode == GoniometerMode::Polar ? "polar" : "dots");
    }
}

TEST (StereoMeteringPanel, HoverHint)
{
    HintManager hints;
    StereoMeteringPanel panel;
    panel.setSize (180, 400);
    const auto at = velmo::test::mouseEventAt (panel, { 20.0f, 20.0f });

    // Without a hint manager, mouseEnter must do nothing.
    panel.mouseEnter (at); // no manager yet: nothing
    EXPECT_TRUE (hints.getEntries().empty());

    panel.setHintManager (&hints);
    panel.mouseEnter (at);
    ASSERT_EQ (hints.getEntries().size(), 1u);
    EXPECT_EQ (hints.getCurrentContent().title, "DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "Divider resize  |  Gonio  |  Correlation / Octave");
    // The entry is registered at Hover priority.
    EXPECT_EQ (hints.getEntries().front().priority, HintManager::Hover);

    panel.mouseExit (at);
    // Leaving the panel removes the entry again.
    EXPECT_TRUE (hints.getEntries().empty());
}

//==============================================================================
// Rendering at chosen pixels, in every theme.
class StereoMeteringLook : public velmo::test::ThemedWidgetTest
{
protected:
    // A panel 180 x 400: correlation bar (4, 202, 172, 18); band area (4, 264, 172, 114).
    void feedUntilSettled (float sign)
    {
        Feeder feeder (panel);
        // 100 ticks of noise with the right channel scaled by sign bring the correlation close to
        // +1 or -1.
        feeder.run ([sign] (juce::int64 i) { const float v = 0.5f * noiseAt (i, 14); return std::pair { v, sign * v }; }, 100);
    }

    StereoMeteringPanel panel;
    // The correlation bar lies inside the correlation section (0, 180, 180, 62), 4 pixels in from
    // each side.
    const juce::Rectangle<int> bar { 4, 202, 172, 18 };
    const juce::Rectangle<int> bands { 4, 264, 172, 114 };
    // The colour the negative readings are checked against.
    const juce::Colour red { 0xffcc4444 };
};

TEST_P (StereoMeteringLook, CorrelationPlusOneFillsToTheRightInGreen)
{
    panel.setSize (180, 400);
    feedUntilSettled (1.0f);
    const auto image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "plus-one");

    // The marker line stands at the right end of the bar over a fill that fades out towards
    // the centre; the left half stays empty.
    EXPECT_GT (tintAt (image, bar.getRight() - 1, bar.getY() + 2, ColorPalette::primaryGreen), 0.4f);
    EXPECT_GT (tintAt (image, bar.getRight() - 10, bar.getY() + 2, ColorPalette::primaryGreen), 0.2f);
    EXPECT_LT (tintAt (image, bar.getCentreX() + 10, bar.getY() + 2, ColorPalette::primaryGreen), 0.1f);
    // The left 40 pixels of the bar, inset by a pixel, must stay pure background, because a +1
    // reading fills only the right half.
    EXPECT_TRUE (regionIs (image, { bar.getX() + 2, bar.getY() + 1, 40, bar.getHeight() - 2 }, ColorPalette::background, 3));

    // Every band bar reaches the top of its half: its outer line is the full green.
    const float columnWidth = (float) bands.getWidth() / 10.0f;
    for (int j = 0; j < 10; ++j)
    {
        const int x = bands.getX() + (int) ((float) j * columnWidth + columnWidth * 0.5f);
        EXPECT_GT (tintAt (image, x, bands.getY(), ColorPalette::primaryGreen), 0.9f) << "band " << j;
        // Just above the bottom edge the column stays background, since +1 draws upward from the
        // centre line only.
        EXPECT_TRUE (pixelIs (image, x, bands.getBottom() - 2, ColorPalette::background, 3)) << "band " << j;
    }
}

TEST_P (StereoMeteringLook, CorrelationMinusOneFillsToTheLeftInRed)
{
    panel.setSize (180, 400);
    feedUntilSettled (-1.0f);
    const auto image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "minus-one");

    EXPECT_GT (tintAt (image, bar.getX(), bar.getY() + 2, red), 0.4f);
    // With the sides swapped, the right 40 pixels of the bar must stay background.
    EXPECT_TRUE (regionIs (image, { bar.getRight() - 42, bar.getY() + 1, 40, bar.getHeight() - 2 }, ColorPalette::background, 3));
    const auto fill = image.getPixelAt (bar.getX() + 8, bar.getY() + 2);
    // The fill must read as red rather than green, whatever the theme.
    EXPECT_LT (velmo::test::colourDistance (fill, red), velmo::test::colourDistance (fill, ColorPalette::primaryGreen));

    const float columnWidth = (float) bands.getWidth() / 10.0f;
    for (int j = 0; j < 10; ++j)
    {
        const int x = bands.getX() + (int) ((float) j * columnWidth + columnWidth * 0.5f);
        // At -1 every band column reaches the bottom edge in red, while its top stays background.
        EXPECT_GT (tintAt (image, x, bands.getBottom() - 1, red), 0.9f) << "band " << j;
        EXPECT_TRUE (pixelIs (image, x, bands.getY() + 2, ColorPalette::background, 3)) << "band " << j;
    }
}

TEST_P (StereoMeteringLook, NearZeroShowsOnlyTheCentreMarkAndValue)
{
    panel.setSize (180, 400);
    // Rendered without feeding any signal, so the meters show their resting values.
    const auto image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "rest");
    EXPECT_FALSE (regionContains (image, bar, ColorPalette::primaryGreen, 30));
    EXPECT_FALSE (regionContains (image, bar, red, 30));
    // x = 90 is the bar's centre (4 + 172 / 2). Its top two rows show the muted centre mark.
    EXPECT_TRUE (regionIs (image, { 90, bar.getY(), 1, 2 }, ColorPalette::textMuted, 3));
    // The middle 60 pixels of the bar contain textLight pixels, which stand for the printed value.
    EXPECT_TRUE (regionContains (image, { 60, bar.getY(), 60, bar.getHeight() }, ColorPalette::textLight, 40)) << "0.00";
}

TEST_P (StereoMeteringLook, PolarHistogramPointsAlongTheMidAxis)
{
    panel.setSize (180, 400);
    panel.setGoniometerMode (GoniometerMode::Polar);
    Feeder feeder (panel);
    // Mostly mono: a lobe around the mid direction.
    feeder.run ([] (juce::int64 i)
                {
                    const float common = 0.5f * noiseAt (i, 19);
                    // Small independent noise on each channel widens the lobe slightly without
                    // turning it away from the mid axis.
                    return std::pair { common + 0.05f * noiseAt (i, 20), common + 0.05f * noiseAt (i, 21) };
                }, 60);
    const auto image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "polar");

    // Square (10, 20, 160, 160), centre (90, 100), full reach 72 px: the lobe rises along the
    // mid axis; the folded half-plane leaves the lower half empty.
    EXPECT_TRUE (regionContains (image, { 80, 40, 20, 40 }, ColorPalette::primaryGreen, 40));
    // The block from x 80 to 100 and y 40 to 80 lies 20 to 60 pixels above the centre, on the mid
    // axis.
    EXPECT_GT (maxTint (image, { 80, 40, 20, 40 }, ColorPalette::primaryGreen), 0.3f);
    EXPECT_FALSE (regionContains (image, { 12, 104, 156, 56 }, ColorPalette::primaryGreen, 60));
    // An area up and to the left, off the mid axis, must stay without strong green.
    EXPECT_FALSE (regionContains (image, { 20, 40, 40, 40 }, ColorPalette::primaryGreen, 60));
}

TEST_P (StereoMeteringLook, ScreenshotsAtTwoScales)
{
    panel.setSize (240, 520);
    Feeder feeder (panel);
    feeder.run ([] (juce::int64 i)
                {
                    const float common = 0.4f * noiseAt (i, 15);
                    return std::pair { common + 0.2f * noiseAt (i, 16), common };
                }, 40);
    velmo::test::savePng (velmo::test::renderComponent (panel, 1.0f), "dots-1x");
    // A render at scale 2 doubles the pixel size of the 240 by 520 panel, so the image is 480
    // pixels wide.
    const auto twice = velmo::test::renderComponent (panel, 2.0f);
    velmo::test::savePng (twice, "dots-2x");
    EXPECT_EQ (twice.getWidth(), 480);

    // The polar screenshots reuse the same panel after a mode switch, with fresh noise seeds for
    // their run.
    panel.setGoniometerMode (GoniometerMode::Polar);
    feeder.run ([] (juce::int64 i)
                {
                    const float common = 0.4f * noiseAt (i, 17);
                    return std::pair { common + 0.2f * noiseAt (i, 18), common };
                }, 40);
    velmo::test::savePng (velmo::test::renderComponent (panel, 1.0f), "polar-1x");
    velmo::test::savePng (velmo::test::renderComponent (panel, 2.0f), "polar-2x");
}

INSTANTIATE_TEST_SUITE_P (Themes, StereoMeteringLook, velmo::test::allThemes, velmo::test::themeName);
} // namespace
