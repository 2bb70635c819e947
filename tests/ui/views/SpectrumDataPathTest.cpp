#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

using velmo::test::SineSource;
using velmo::test::SpectrumProbe;
using velmo::test::SpectrumTest;

namespace
{
constexpr double kRate = 48000.0;

float maxOf (const std::vector<float>& v)
{
    return *std::max_element (v.begin(), v.end());
}

// Highest level among the bins more than `guard` bins away from `bin`.
float farLeakage (const std::vector<float>& curve, double bin, double guard)
{
    float worst = -1000.0f;
    for (size_t j = 1; j < curve.size(); ++j)
        if (std::abs (static_cast<double> (j) - bin) > guard)
            worst = std::max (worst, curve[j]);
    return worst;
}

//==============================================================================
class FullScaleSineTest : public SpectrumTest, public testing::WithParamInterface<int>
{
};

TEST_P (FullScaleSineTest, ReadsZeroDecibelsAtItsBin)
{
    const int order = GetParam();
    const int n = 1 << order;
    const int bin = n / 8 + 3;

    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setFftOrder (order);
    s.setCurveDecay (0.0f); // the level itself, not how the ballistics approach it
    SineSource tone { bin * kRate / n, kRate };

    // Two ticks of N samples: the first only warms up the history.
    s.pushStereoData (tone.next (n));
    s.runTick();
    s.pushStereoData (tone.next (n));
    s.runTick();

    EXPECT_NEAR (s.getLatestPrimary()[static_cast<size_t> (bin)], 0.0f, 0.1f);
    EXPECT_LT (s.getLatestSecondary()[static_cast<size_t> (bin)], -80.0f); // no side signal
}

INSTANTIATE_TEST_SUITE_P (EveryOrder, FullScaleSineTest, testing::Range (8, 17),
                          [] (const testing::TestParamInfo<int>& info) { return "Order" + std::to_string (info.param); });

// At 256 points a tick brings up to 511 samples, so one tick holds several frames; each must
// be taken from the samples of its own time span, or the splice shows as broadband leakage.
TEST_F (SpectrumTest, EveryFrameOfATickSeesOnlyItsOwnSamples)
{
    const double bin = 20.37;
    for (int samplesPerTick : { 100, 300, 500, 511 })
    {
        SpectrumProbe s;
        s.useSampleRate (kRate);
        s.setFftOrder (8);
        s.setDbRange (-140.0f, 3.0f);
        s.setOverlapFactor (4);
        SineSource tone { bin * kRate / 256.0, kRate };

        // Let the history fill with the tone, then start the curves afresh.
        for (int t = 0; t < 4; ++t)
        {
            s.pushStereoData (tone.next (samplesPerTick));
            s.runTick();
        }
        s.clearAllCurves();

        const int framesBefore = s.getLiveFrameCount();
        for (int t = 0; t < 10; ++t)
        {
            s.pushStereoData (tone.next (samplesPerTick));
            s.runTick();
        }
        ASSERT_GT (s.getLiveFrameCount(), framesBefore);

        // The window's own sidelobes lie below -92 dB; rises are held by the ballistics, so any
        // spliced frame in between would still show.
        EXPECT_LT (farLeakage (s.getLatestPrimary(), bin, 5.0), -90.0f) << samplesPerTick << " samples per tick";
    }
}

TEST_F (SpectrumTest, NoFrameUntilNFreshSamplesAfterAnOrderChange)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setFftOrder (12);
    SineSource tone { 1000.0, kRate };

    for (int t = 0; t < 5; ++t)
    {
        s.pushStereoData (tone.next (768));
        s.runTick();
    }
    EXPECT_EQ (s.getLiveFrameCount(), 0); // 3840 of 4096

    // Then one frame per hop (1024) of the samples of the tick that ended the warm-up on.
    for (int t = 0; t < 2; ++t)
    {
        s.pushStereoData (tone.next (768));
        s.runTick();
    }
    EXPECT_EQ (s.getLiveFrameCount(), 1);
}

TEST_F (SpectrumTest, OverlapSetsHowManyFramesATickHolds)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (800, 400);
    SineSource tone { 1000.0, kRate };
    s.pushStereoData (tone.next (8192));
    s.runTick();

    // Overlap 4 at order 13 (hop 2048) and 768 samples a tick: a frame about every third tick.
    int ticksWithFrames = 0;
    for (int t = 0; t < 24; ++t)
    {
        const int before = s.getLiveFrameCount();
        s.pushStereoData (tone.next (768));
        s.runTick();
        ticksWithFrames += s.getLiveFrameCount() > before ? 1 : 0;
    }
    EXPECT_EQ (ticksWithFrames, 9);

    // Overlap 64 (hop 128): six frames in every tick.
    s.setOverlapFactor (64);
    for (int t = 0; t < 3; ++t)
    {
        const int before = s.getLiveFrameCount();
        s.pushStereoData (tone.next (768));
        s.runTick();
        EXPECT_EQ (s.getLiveFrameCount() - before, 6);
    }
}

TEST_F (SpectrumTest, NothingIsAnalysedWhileFrozenOrHiddenAndTheReferenceRingIsDiscarded)
{
    for (bool hide : { false, true })
    {
        SpectrumProbe s;
        s.useSampleRate (kRate);
        s.setFftOrder (10);
        SineSource tone { 1000.0, kRate };
        if (hide)
            s.setVisible (false);
        else
            s.setFrozen (true);

        for (int t = 0; t < 4; ++t)
        {
            s.pushStereoData (tone.next (1000));
            s.pushGhostData (tone.next (1000));
            s.runTick();
        }
        EXPECT_EQ (s.getLiveFrameCount(), 0);
        EXPECT_EQ (s.getGhostFrameCount(), 0);
        EXPECT_EQ (maxOf (s.getLatestPrimary()), -90.0f);
        EXPECT_EQ (s.ring.getNumReady(), 0); // the live ring is drained all the same
    }
}

TEST_F (SpectrumTest, ReferenceFramesOnlyInTicksWithLiveSamples)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setFftOrder (10);
    SineSource tone { 1000.0, kRate };
    s.pushStereoData (tone.next (1024));
    s.runTick();

    s.pushGhostData (tone.next (1000));
    s.runTick();
    EXPECT_EQ (s.getGhostFrameCount(), 0);

    s.pushStereoData (tone.next (256));
    s.runTick();
    EXPECT_EQ (s.getGhostFrameCount(), 3); // 1000 samples at a hop of 256
    EXPECT_GT (maxOf (s.getGhostLatestPrimary()), -10.0f);
}

// In the tonal/transient split both feeds keep their own running mean: a reference playing
// alongside leaves the live curves exactly as they are without it.
TEST_F (SpectrumTest, ReferencePlayingDoesNotChangeTheLiveTonalTransientCurves)
{
    SpectrumProbe alone, withReference;
    for (auto* s : { &alone, &withReference })
    {
        s->useSampleRate (kRate);
        s->setFftOrder (10);
        s->setChannelMode (ChannelMode::TonalTransient);
    }

    SineSource toneA { 1000.0, kRate }, toneB { 1000.0, kRate };
    juce::AudioBuffer<float> noise (2, 256);
    for (int t = 0; t < 20; ++t)
    {
        alone.pushStereoData (toneA.next (256));
        alone.runTick();

        withReference.pushStereoData (toneB.next (256));
        velmo::test::fillNoise (noise, t, 0.8f);
        withReference.pushGhostData (noise);
        withReference.runTick();
    }

    ASSERT_GT (withReference.getGhostFrameCount(), 0);
    EXPECT_EQ (alone.getLatestPrimary(), withReference.getLatestPrimary());
    EXPECT_EQ (alone.getLatestSecondary(), withReference.getLatestSecondary());
}

//==============================================================================
TEST_F (SpectrumTest, PeakHoldKeepsTheMaximumWhileTheCurvesDecay)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (700, 300);
    s.setFftOrder (10);
    s.setInfinitePeak (true);
    s.setCurveDecay (0.0f);
    const int bin = 100;
    SineSource tone { bin * kRate / 1024.0, kRate };

    s.pushStereoData (tone.next (1024));
    s.runTick();
    s.pushStereoData (tone.next (1024));
    s.runTick();
    const float loud = s.getLatestPrimary()[bin];
    ASSERT_NEAR (loud, 0.0f, 0.1f);
    EXPECT_EQ (s.getPeakPrimary()[bin], loud);
    EXPECT_FALSE (s.getPeakPrimaryPath().isEmpty());

    s.setCurveDecay (0.95f);
    juce::AudioBuffer<float> silence (2, 1024);
    silence.clear();
    s.pushStereoData (silence);
    s.runTick();
    s.pushStereoData (silence);
    s.runTick();

    // Silence falls by the decay: 5 % of the way to the floor per frame, four frames a tick.
    const float afterOneTick = s.getLatestPrimary()[bin];
    EXPECT_LT (afterOneTick, loud - 10.0f);
    EXPECT_GT (afterOneTick, -90.0f);
    EXPECT_EQ (s.getPeakPrimary()[bin], loud);

    const float before = s.getLatestPrimary()[bin];
    s.pushStereoData (silence);
    s.runTick(); // four frames of pure silence
    EXPECT_NEAR (s.getLatestPrimary()[bin], -90.0f + (before + 90.0f) * std::pow (0.95f, 4.0f), 0.01f);

    s.clearAllCurves();
    EXPECT_EQ (maxOf (s.getPeakPrimary()), -90.0f);
    EXPECT_TRUE (s.getPeakPrimaryPath().isEmpty());
}

TEST_F (SpectrumTest, InterpolationEasesTheDrawnCurve)
{
    for (bool easing : { false, true })
    {
        SpectrumProbe s;
        s.useSampleRate (kRate);
        s.setSize (700, 300);
        s.setInterpolationEnabled (easing);
        s.setCurveDecay (0.0f);
        const int bin = 400;
        SineSource tone { bin * kRate / 8192.0, kRate };

        s.pushStereoData (tone.next (8192));
        s.runTick(); // the first frame: the drawn curve jumps to it
        EXPECT_EQ (s.getDisplayPrimary(), s.getLatestPrimary());
        const float jumped = s.getDisplayPrimary()[bin];

        juce::AudioBuffer<float> silence (2, 4096);
        silence.clear();
        s.pushStereoData (silence);
        s.runTick(); // two more frames, one easing step

        const float latest = s.getLatestPrimary()[bin];
        ASSERT_LT (latest, jumped - 1.0f);
        // At 48 kHz and hop 2048 a step covers 800 / 2048 of the distance.
        const float share = easing ? 800.0f / 2048.0f : 1.0f;
        EXPECT_NEAR (s.getDisplayPrimary()[bin], jumped + (latest - jumped) * share, 1.0e-3f) << easing;
    }
}

TEST_F (SpectrumTest, SubBassGlowRisesFastAndFallsSlowly)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (700, 300);
    s.setFftOrder (12);
    s.setOverlapFactor (2);
    s.setCurveDecay (0.0f);
    // 10 Hz at -10 dB.
    SineSource bass { 10.0, kRate, std::pow (10.0f, -0.5f) };
    s.pushStereoData (bass.next (4096));
    s.runTick();
    s.pushStereoData (bass.next (2048));
    s.runTick();
    EXPECT_GT (s.getSubBassGlow(), 0.2f);

    const float lit = s.getSubBassGlow();
    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    for (int t = 0; t < 3; ++t)
    {
        s.pushStereoData (silence);
        s.runTick();
    }
    // Six frames, at least four of them silent: 5 % of the way down per silent frame.
    EXPECT_LT (s.getSubBassGlow(), lit);
    EXPECT_GT (s.getSubBassGlow(), lit * 0.7f);
}

//==============================================================================
TEST_F (SpectrumTest, PathsKeepTheLoudestBinPerColumnAndSplitViewUsesTwoLanes)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (1062, 450); // plot 1000 x 400: columns of two pixels
    const auto plot = s.getPlotArea();
    ASSERT_EQ (plot.getWidth(), 1000.0f);

    std::vector<float> curve (static_cast<size_t> (s.getNumBins()), -60.0f);
    curve[3000] = -10.0f; // high bins crowd many into one column
    juce::Path path;
    s.buildPath (path, curve, plot.getWidth(), plot.getHeight(), true, 0.0f);
    const float expectedTop = (1.0f - (-10.0f + 90.0f) / 93.0f) * plot.getHeight();
    EXPECT_NEAR (path.getBounds().getY(), expectedTop, 1.0f);
    EXPECT_EQ (path.getBounds().getBottom(), plot.getHeight());
    EXPECT_LT (path.getBounds().getX(), 0.0f); // bins below the range lie left of the plot

    s.setSplitView (true);
    std::vector<float> loud (static_cast<size_t> (s.getNumBins()), 0.0f);
    s.buildPath (path, loud, plot.getWidth(), plot.getHeight() / 2, true, plot.getHeight() / 2);
    EXPECT_GE (path.getBounds().getY(), plot.getHeight() / 2);
    EXPECT_EQ (path.getBounds().getBottom(), plot.getHeight());
}

int countLineSegments (const juce::Path& path)
{
    int lines = 0;
    for (juce::Path::Iterator it (path); it.next();)
        lines += it.elementType == juce::Path::Iterator::lineTo ? 1 : 0;
    return lines;
}

TEST_F (SpectrumTest, SimplifiedFlatCurveKeepsOnlyItsEnds)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (1062, 450);
    s.setCurveSimplify (true);
    const auto plot = s.getPlotArea();

    std::vector<float> flat (static_cast<size_t> (s.getNumBins()), -40.0f);
    juce::Path path;
    s.buildPath (path, flat, plot.getWidth(), plot.getHeight(), false, 0.0f);
    EXPECT_EQ (countLineSegments (path), 2); // to the first point, then to the last

    flat[500] = -20.0f; // a spike taller than a pixel stays
    s.buildPath (path, flat, plot.getWidth(), plot.getHeight(), false, 0.0f);
    EXPECT_GT (countLineSegments (path), 2);
}

//==============================================================================
// The FFT size changes on the message thread while the audio thread keeps pushing into both
// rings: the change goes through the rings' own handshake, and analysis resumes at the new size.
TEST_F (SpectrumTest, FftSizeChangesWhileAnotherThreadPushesWithoutPause)
{
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (800, 400);

    std::atomic<bool> stop { false };
    std::atomic<long> pushes { 0 };
    std::thread audio ([&]
    {
        SineSource tone { 997.0, kRate };
        auto block = tone.next (512);
        while (! stop.load())
        {
            s.pushStereoData (block);
            s.pushGhostData (block);
            pushes.fetch_add (1);
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        const int order = 8 + (i * 5) % 9;
        s.setFftOrder (order);
        const int workingSize = std::max (2 << order, AudioVisualizerBase::minFifoWorkingSize);
        ASSERT_EQ (s.ring.getWorkingSize(), workingSize);
        for (int t = 0; t < 3; ++t)
        {
            s.runTick();
            ASSERT_LT (s.ring.getNumReady(), workingSize);
        }
    }

    stop.store (true);
    audio.join();
    EXPECT_GT (pushes.load(), 0);

    s.setFftOrder (10);
    s.setCurveDecay (0.0f);
    SineSource tone { 100 * kRate / 1024.0, kRate };
    s.pushStereoData (tone.next (1024));
    s.runTick();
    s.pushStereoData (tone.next (1024));
    s.runTick();
    EXPECT_NEAR (s.getLatestPrimary()[100], 0.0f, 0.1f);
}
} // namespace

//==============================================================================
// A continuous tone arrives in host blocks, 16 ms of it between ticks: at the smallest FFT
// size every sample reaches the analysis, so each tick runs one frame per hop of both the
// live and the reference signal.
class SmallFftTickTest : public SpectrumTest, public testing::WithParamInterface<double>
{
};

TEST_P (SmallFftTickTest, EveryTickAnalysesAllItsSamples)
{
    const double rate = GetParam();
    SpectrumProbe s;
    s.setSize (800, 400);
    s.useSampleRate (rate);
    s.setFftOrder (8);
    s.setOverlapFactor (4);
    const int hop = s.getHopSize();
    const auto samplesPerTick = static_cast<int> (rate * AudioVisualizerBase::tickIntervalMs / 1000.0);
    ASSERT_EQ (samplesPerTick % hop, 0);

    SineSource live { 1000.0, rate }, reference { 3000.0, rate };
    const auto tick = [&]
    {
        for (int done = 0; done < samplesPerTick; done += 256)
        {
            const int n = std::min (256, samplesPerTick - done);
            s.pushStereoData (live.next (n));
            s.pushGhostData (reference.next (n));
        }
        s.runTick();
    };

    tick(); // the first frame's worth warms up
    tick();
    const int liveBefore = s.getLiveFrameCount();
    const int ghostBefore = s.getGhostFrameCount();
    constexpr int kTicks = 20;
    for (int i = 0; i < kTicks; ++i)
        tick();

    EXPECT_EQ (s.getLiveFrameCount() - liveBefore, kTicks * samplesPerTick / hop);
    EXPECT_EQ (s.getGhostFrameCount() - ghostBefore, kTicks * samplesPerTick / hop);

    // No gap in the stream: the tone stays one clean line, its neighbourhood well below it.
    const auto& curve = s.getLatestPrimary();
    const auto peak = static_cast<size_t> (std::lround (1000.0 / (rate / s.getFftSize())));
    const auto far = static_cast<size_t> (std::lround (9000.0 / (rate / s.getFftSize())));
    EXPECT_GT (curve[peak] - curve[far], 40.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, SmallFftTickTest, testing::Values (48000.0, 192000.0),
                          [] (const testing::TestParamInfo<double>& info)
                          { return "At" + std::to_string (static_cast<int> (info.param / 1000.0)) + "k"; });

//==============================================================================
// Paths in plot coordinates follow the layout and the level range at once, without waiting
// for audio.
namespace
{
// The end points of every segment of a path.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo:           points.push_back ({ it.x1, it.y1 }); break;
            case juce::Path::Iterator::quadraticTo:      points.push_back ({ it.x2, it.y2 }); break;
            case juce::Path::Iterator::cubicTo:          points.push_back ({ it.x3, it.y3 }); break;
            case juce::Path::Iterator::closePath:        break;
        }
    }
    return points;
}

// The x of a path's highest point (the loudest bin drawn).
float xOfHighestPoint (const juce::Path& path)
{
    const auto points = pathPoints (path);
    if (points.empty())
        return -1.0f;
    return std::min_element (points.begin(), points.end(), [] (auto a, auto b) { return a.y < b.y; })->x;
}

// A 1 kHz tone, louder left than right, so that both the mid and the side curve peak there.
void feedTone (SpectrumProbe& s, int ticks)
{
    SineSource tone { 1000.0, kRate };
    for (int t = 0; t < ticks; ++t)
    {
        auto block = tone.next (4096);
        block.applyGain (1, 0, 4096, 0.5f);
        s.pushStereoData (block);
        s.runTick();
    }
}

struct LayoutCase
{
    std::string name;
    bool frozen;
    bool splitView;
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class PathLayoutTest : public SpectrumTest, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P (PathLayoutTest, ResizeWithoutNewFramesRedrawsThePathsForTheNewPlot)
{
    const auto& c = GetParam();
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (1100, 600);
    s.setSplitView (c.splitView);
    s.setInfinitePeak (true);
    s.setCurveDecay (0.0f);
    feedTone (s, 6);
    s.setFrozen (c.frozen);

    s.setSize (700, 380);
    if (c.frozen)
        feedTone (s, 2); // audio goes on, but a frozen view makes no frames

    const auto plot = s.getPlotArea();
    const float lane = c.splitView ? plot.getHeight() / 2 : plot.getHeight();
    const float toneX = s.getDisplayRange().frequencyToX (1000.0f, plot.getWidth());

    EXPECT_NEAR (xOfHighestPoint (s.getPrimaryPath()), toneX, 3.0f);
    EXPECT_NEAR (xOfHighestPoint (s.getSecondaryPath()), toneX, 3.0f);
    EXPECT_NEAR (xOfHighestPoint (s.getPeakPrimaryPath()), toneX, 3.0f);
    EXPECT_FLOAT_EQ (s.getPrimaryPath().getBounds().getBottom(), lane) << "the floor sits on the new lane's bottom";
    EXPECT_FLOAT_EQ (s.getSecondaryPath().getBounds().getBottom(), plot.getHeight());
}

TEST_P (PathLayoutTest, NarrowedLevelRangeKeepsEveryCurveInItsLane)
{
    const auto& c = GetParam();
    SpectrumProbe s;
    s.useSampleRate (kRate);
    s.setSize (1100, 600);
    s.setSplitView (c.splitView);
    s.setInfinitePeak (true);
    feedTone (s, 6);
    s.setFrozen (c.frozen);

    // Ctrl-wheel up, ten notches: about -39 to +1 dB, far above the curves' floor.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    const auto plot = s.getPlotArea();
    for (int notch = 0; notch < 10; ++notch)
        s.mouseWheelMove (velmo::test::mouseEventAt (s, plot.getCentre(), juce::ModifierKeys::commandModifier), wheel);
    ASSERT_GT (s.getMinDb(), -45.0f);
    if (c.frozen)
        feedTone (s, 2);

    const float lane = c.splitView ? plot.getHeight() / 2 : plot.getHeight();
    const float lowerTop = c.splitView ? lane : 0.0f;
    for (const auto* path : { &s.getPrimaryPath(), &s.getPeakPrimaryPath() })
    {
        EXPECT_GE (path->getBounds().getY(), 0.0f);
        EXPECT_LE (path->getBounds().getBottom(), lane);
    }
    EXPECT_GE (s.getSecondaryPath().getBounds().getY(), lowerTop);
    EXPECT_LE (s.getSecondaryPath().getBounds().getBottom(), plot.getHeight());

    // The tone still peaks at the top of the range, where it was.
    EXPECT_NEAR (xOfHighestPoint (s.getPrimaryPath()), s.getDisplayRange().frequencyToX (1000.0f, plot.getWidth()), 3.0f);
}

INSTANTIATE_TEST_SUITE_P (States, PathLayoutTest,
                          testing::Values (LayoutCase { "Stopped", false, false }, LayoutCase { "Frozen", true, false },
                                           LayoutCase { "StoppedSplit", false, true },
                                           LayoutCase { "FrozenSplit", true, true }),
                          [] (const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });
}
