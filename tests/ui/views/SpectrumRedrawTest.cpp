#include "tests/support/AllocationCounter.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/RenderHarness.h"
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using velmo::test::SineSource;
using velmo::test::SpectrumProbe;

// When the spectrum redraws and repaints: only when what it shows moved, and only the plot.
namespace
{
constexpr double kRate = 48000.0;
constexpr int kTickSamples = 768; // 16 ms at 48 kHz

class SpectrumRedrawTest : public velmo::test::SpectrumTest
{
protected:
    SpectrumRedrawTest()
    {
        window.setSize (1100, 600);
        view.useSampleRate (kRate);
    }

    // Plays the tones for a number of ticks, painting what each tick invalidated.
    void play (int ticks, float level, float sideLevel = 0.0f)
    {
        for (int t = 0; t < ticks; ++t)
        {
            auto block = tone.next (kTickSamples);
            block.applyGain (level);
            auto side = quiet.next (kTickSamples);
            block.addFrom (0, 0, side, 0, 0, kTickSamples, sideLevel);
            view.pushStereoData (block);
            view.timerCallback();
            window.paintPending();
        }
    }

    SpectrumProbe view;
    // Records what the view invalidates, as a host window's peer would.
    velmo::test::RecordingWindow window { view };
    SineSource tone { 1000.0, kRate };
    SineSource quiet { 150.0, kRate };
};

// A steady tone settles: its curve then jitters by far less than a pixel, and the view neither
// redraws its curves nor repaints. A change of level repaints the plot and nothing outside it.
TEST_F (SpectrumRedrawTest, SettledCurvesAreNeitherRedrawnNorRepainted)
{
    play (200, 0.5f);
    const int framesBefore = view.getLiveFrameCount();
    play (40, 0.5f);
    ASSERT_GT (view.getLiveFrameCount(), framesBefore);
    EXPECT_TRUE (window.pendingRegion().isEmpty());
    EXPECT_FALSE (view.isCurvesDirty());

    // A second tone: enough samples for a frame in one tick.
    auto block = tone.next (4 * kTickSamples);
    block.applyGain (0.5f);
    block.addFrom (0, 0, quiet.next (4 * kTickSamples), 0, 0, 4 * kTickSamples, 0.5f);
    view.pushStereoData (block);
    view.timerCallback();
    EXPECT_TRUE (view.isCurvesDirty());
    const auto repainted = window.pendingRegion().getBounds();
    ASSERT_FALSE (repainted.isEmpty());
    const auto plot = view.getPlotArea().expanded (4.0f).getSmallestIntegerContainer();
    EXPECT_TRUE (plot.contains (repainted)) << repainted.toString();
    EXPECT_GT (repainted.getWidth(), plot.getWidth() / 2);
}

// A frozen view and a hidden one ignore new samples: nothing is redrawn or repainted.
TEST_F (SpectrumRedrawTest, FrozenOrHiddenViewsDoNotRepaintForNewSamples)
{
    play (40, 0.5f);
    for (const bool frozen : { true, false })
    {
        view.setFrozen (frozen);
        view.setVisible (frozen);
        window.paintPending();
        const int frames = view.getLiveFrameCount();
        auto block = tone.next (4 * kTickSamples);
        block.applyGain (0.1f);
        view.pushStereoData (block);
        EXPECT_FALSE (view.runTick()) << (frozen ? "frozen" : "hidden");
        EXPECT_TRUE (window.pendingRegion().isEmpty()) << (frozen ? "frozen" : "hidden");
        EXPECT_EQ (view.getLiveFrameCount(), frames);
    }
}

// A view of its own, without a window.
class SpectrumFrameTest : public velmo::test::SpectrumTest
{
protected:
    SpectrumFrameTest()
    {
        view.setSize (1100, 600);
        view.useSampleRate (kRate);
    }

    SpectrumProbe view;
    SineSource tone { 1000.0, kRate };
    SineSource quiet { 150.0, kRate };
};

// A frame redrawn over the previous one (only the plot laid again) is the same picture as one
// drawn from scratch over a freshly built grid, glow included.
TEST_F (SpectrumFrameTest, RedrawnFrameEqualsAFreshOne)
{
    view.setGhostVisible (true);
    view.setInfinitePeak (true);
    view.setFillMode (SpectrumFillMode::Gradient);
    SineSource subBass { 12.0, kRate };
    for (int t = 0; t < 60; ++t)
    {
        auto block = tone.next (kTickSamples);
        block.addFrom (0, 0, subBass.next (kTickSamples), 0, 0, kTickSamples, t < 30 ? 0.9f : 0.0f);
        view.pushStereoData (block);
        view.pushGhostData (quiet.next (kTickSamples));
        view.runTick();
        if (t % 10 == 0)
            velmo::test::renderComponent (view, 2.0f);
    }
    ASSERT_GT (view.getSubBassGlow(), 0.01f);

    const auto redrawn = velmo::test::renderComponent (view, 2.0f);
    view.applyTheme(); // the same theme: a new grid and a whole new frame
    const auto fresh = velmo::test::renderComponent (view, 2.0f);
    EXPECT_TRUE (velmo::test::imagesMatch (redrawn, fresh, 0));
}

// Once the buffers have grown, a tick that moves the curves allocates nothing.
TEST_F (SpectrumFrameTest, TicksWithNewCurvesDoNotAllocate)
{
    view.setGhostVisible (true);
    view.setInfinitePeak (true);
    juce::Random random (1);
    juce::AudioBuffer<float> noise (2, kTickSamples);
    const auto fill = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kTickSamples; ++i)
                noise.setSample (c, i, random.nextFloat() - 0.5f);
    };

    for (int t = 0; t < 30; ++t)
    {
        fill();
        view.pushStereoData (noise);
        view.pushGhostData (noise);
        view.runTick();
    }

    size_t allocations = 0;
    for (int t = 0; t < 10; ++t)
    {
        fill();
        view.pushStereoData (noise);
        view.pushGhostData (noise);
        velmo::test::ScopedAllocationCounter counter;
        view.runTick();
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (view.isCurvesDirty());
}
}
