#include "tests/support/AllocationCounter.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/RenderHarness.h"
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using velmo::test::SineSource;
using velmo::test::SpectrumProbe;

// When the spectrum redraws and repaints: only when what it shows moved, only the plot, and
// of the plot only the strips that a curve's move changed.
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

// A steady tone over silence: away from it the curves lie on the floor. As the tone fades,
// only the curve around it moves, and only that part of the plot is repainted.
TEST_F (SpectrumRedrawTest, ACurveMovingInOneRegionRepaintsOnlyThere)
{
    play (60, 0.5f);
    window.paintPending();

    const auto plot = view.getPlotArea();
    const auto xOf = [&] (float hz) { return plot.getX() + view.getDisplayRange().frequencyToX (hz, plot.getWidth()); };
    int repaints = 0;
    for (int t = 0; t < 16; ++t)
    {
        // A smooth fade, which leaks nothing far from the tone.
        auto block = tone.next (kTickSamples);
        for (int i = 0; i < kTickSamples; ++i)
        {
            const float gain = 0.5f - 0.2f * static_cast<float> (t * kTickSamples + i) / (16.0f * kTickSamples);
            block.setSample (0, i, block.getSample (0, i) * gain);
            block.setSample (1, i, block.getSample (1, i) * gain);
        }
        view.pushStereoData (block);
        view.timerCallback();

        const auto& region = window.pendingRegion();
        if (region.isEmpty())
            continue;

        ++repaints;
        const auto bounds = region.getBounds();
        EXPECT_GT (static_cast<float> (bounds.getX()), xOf (400.0f)) << bounds.toString();
        EXPECT_LT (static_cast<float> (bounds.getRight()), xOf (2500.0f)) << bounds.toString();
        window.paintPending();
    }
    EXPECT_GE (repaints, 3);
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

    // A composed frame: from here on the ticks note what they change strip by strip.
    velmo::test::renderComponent (view);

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

//==============================================================================
// A frame rendered and repainted only in the strips it changed, over the frames before it,
// is the picture a whole render and repaint of the view gives: the strips cover every pixel
// that changed, at each fill mode, both scales, with the glow, split lanes, simplified curves,
// a guide line, the hover readout and a rejected band.
struct StripCase
{
    const char* name;
    SpectrumFillMode fill;
    int scale;
    bool split = false;
    bool simplify = false;
    bool guideLine = false;
    bool hover = false;
    bool solo = false;
};

void PrintTo (const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpectrumStripTest : public velmo::test::SpectrumTest,
                          public testing::WithParamInterface<StripCase>
{
};

TEST_P (SpectrumStripTest, FramesRepaintedInStripsEqualWholeFrames)
{
    const auto& c = GetParam();
    SpectrumProbe view;
    // The UI scale reaches the view as a transform of its parent, as in the editor.
    juce::Component parent;
    parent.setSize (1100 * c.scale, 600 * c.scale);
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, 1100, 600);
    view.setTransform (juce::AffineTransform::scale (static_cast<float> (c.scale)));
    velmo::test::RecordingWindow window (parent);

    view.useSampleRate (kRate);
    view.setGhostVisible (true);
    view.setInfinitePeak (true);
    view.setFillMode (c.fill);
    view.setSplitView (c.split);
    view.setCurveSimplify (c.simplify);
    view.setReferenceLineEnabled (1, c.guideLine);
    if (c.hover)
        view.mouseMove (velmo::test::mouseEventAt (view, view.getPlotArea().getCentre()));
    if (c.solo)
    {
        // A band kept rejected: its shading and dashed edges lie over the curves.
        const juce::Point<float> strip (view.getPlotArea().getCentreX(), 11.0f);
        const auto latch = juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::commandModifier;
        view.mouseDown (velmo::test::mouseEventAt (view, strip, latch));
        view.mouseUp (velmo::test::mouseEventAt (view, strip, latch));
        ASSERT_TRUE (view.isSoloLatched() && view.isSoloRejecting());
    }
    window.paintPending();

    // Noise under a tone gliding up and a sub-bass tone that comes and goes (the glow).
    juce::Random random (5);
    juce::AudioBuffer<float> live (2, kTickSamples), reference (2, kTickSamples);
    double phase = 0.0, subPhase = 0.0;
    int strips = 0;
    for (int t = 0; t < 48; ++t)
    {
        const double hz = 200.0 * std::pow (2.0, t / 10.0);
        const float sub = (t / 8) % 2 == 0 ? 0.8f : 0.0f;
        for (int i = 0; i < kTickSamples; ++i)
        {
            phase += juce::MathConstants<double>::twoPi * hz / kRate;
            subPhase += juce::MathConstants<double>::twoPi * 12.0 / kRate;
            const float noise = 0.05f * (random.nextFloat() - 0.5f);
            const float mix = 0.3f * static_cast<float> (std::sin (phase)) + sub * static_cast<float> (std::sin (subPhase));
            live.setSample (0, i, mix + noise);
            live.setSample (1, i, 0.7f * mix - noise);
            reference.setSample (0, i, 2.0f * noise);
            reference.setSample (1, i, noise);
        }
        view.pushStereoData (live);
        view.pushGhostData (reference);
        view.timerCallback();
        const auto region = window.pendingRegion();
        strips += region.getNumRectangles() > 1 ? 1 : 0;
        window.paintPending();

        if (t % 6 == 5)
        {
            const auto painted = window.image().createCopy();
            view.applyTheme(); // the same theme: a new grid, a whole new frame, repainted whole
            window.paintPending();
            EXPECT_TRUE (velmo::test::imagesMatch (painted, window.image(), 0)) << "tick " << t;
        }
    }
    if (! c.solo)
    {
        EXPECT_GT (strips, 10) << "frames were repainted in strips";
    }
}

const StripCase kStripCases[] = {
    { "None1", SpectrumFillMode::NoFill, 1 },
    { "Solid1", SpectrumFillMode::Solid, 1 },
    { "Gradient1", SpectrumFillMode::Gradient, 1 },
    { "None2", SpectrumFillMode::NoFill, 2 },
    { "Solid2", SpectrumFillMode::Solid, 2 },
    { "Gradient2", SpectrumFillMode::Gradient, 2 },
    { "SplitSolid2", SpectrumFillMode::Solid, 2, true },
    { "SimplifiedGradient1", SpectrumFillMode::Gradient, 1, false, true },
    { "GuideLineSolid2", SpectrumFillMode::Solid, 2, false, false, true },
    { "HoverNone1", SpectrumFillMode::NoFill, 1, false, false, false, true },
    { "HoverSolid2", SpectrumFillMode::Solid, 2, false, false, false, true },
    { "RejectedBandGradient2", SpectrumFillMode::Gradient, 2, false, false, false, false, true },
};

INSTANTIATE_TEST_SUITE_P (Cases, SpectrumStripTest, testing::ValuesIn (kStripCases),
                          [] (const testing::TestParamInfo<StripCase>& info) { return std::string (info.param.name); });
}
