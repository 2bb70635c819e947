#include "tests/ui/views/OscilloscopeProbe.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "ui/look/ColorPalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using velmo::test::mouseEventAt;
using velmo::test::OscilloscopeProbe;

// The oscilloscope in a window that paints only what the view invalidated, as a host's window
// does: what the window shows must be what a whole paint of the view shows, the picture after
// zoom, pan and settings must settle to the exact one, and quiet views must paint nothing.
namespace
{
constexpr double kRate = 48000.0;
constexpr int kTick = 768; // 16 ms at 48 kHz
// A window repaints into an image that starts at the changed area, so the framework's float
// sums for an anti-aliased edge (the scroll bar's ends) can come out a level apart.
constexpr int kClipSeam = 2;

float noiseLike (int channel, long long index)
{
    auto x = static_cast<juce::uint32> (index * 2654435761LL + channel * 40503);
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    const double t = static_cast<double> (index) / kRate;
    return 0.3f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 110.0 * t))
           + 0.15f * (static_cast<float> (x & 0xffff) / 32768.0f - 1.0f);
}

// The view under a parent scaled as the editor scales its content, placed at `offset` in it, in
// a window that paints what was invalidated.
class WindowedScope
{
public:
    WindowedScope (float scale, juce::Point<int> offset = {})
    {
        view.primaryColour = ColorPalette::primaryGreen;
        view.secondaryColour = ColorPalette::secondaryAmber;
        view.applyTheme();
        view.applySampleRate (kRate);
        parent.setSize (juce::roundToInt ((520 + offset.x) * scale), juce::roundToInt ((300 + offset.y) * scale));
        parent.addAndMakeVisible (view);
        view.setBounds (offset.x, offset.y, 520, 300);
        view.setTransform (juce::AffineTransform::scale (scale));
        window = std::make_unique<velmo::test::RecordingWindow> (parent);
        window->paintPending();
    }

    ~WindowedScope()
    {
        window.reset();
        parent.removeChildComponent (&view);
    }

    // One 16 ms tick of the view's timer with `samples` new samples (none for 0), then the
    // window's paint; returns the area painted.
    juce::int64 tick (int samples = kTick, bool playing = false)
    {
        if (samples > 0)
        {
            juce::AudioBuffer<float> block (2, samples);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < samples; ++i)
                    block.setSample (c, i, noiseLike (c, fed + i));
            if (playing)
                view.setTransportPosition (4.0 + static_cast<double> (fed + samples) / (kRate / 2.0), true, 0.0, 0.0);
            view.pushStereoData (block);
            view.pushGhostData (block);
            fed += samples;
        }
        view.timerCallback();
        return window->paintPending();
    }

    void ticks (int count, int samples = kTick)
    {
        for (int i = 0; i < count; ++i)
            tick (samples);
    }

    // The window's next paint, then ticks until every strip is exact again; fails after a second.
    void settle (int samples = kTick)
    {
        window->paintPending();
        for (int i = 0; i < 62 && view.getPendingStripCount() > 0; ++i)
            tick (samples);
        ASSERT_EQ (view.getPendingStripCount(), 0);
    }

    // What a paint of the whole view shows now, as a snapshot takes it.
    juce::Image wholePaint() { return velmo::test::renderComponent (parent); }

    // The same after the plot is redrawn from the columns at once.
    juce::Image exactPaint()
    {
        view.needsFullRedraw = true;
        return wholePaint();
    }

    juce::Point<float> plotPoint (float fx, float fy) const
    {
        const auto plot = view.getPlotArea();
        return { plot.getX() + fx * plot.getWidth(), plot.getY() + fy * plot.getHeight() };
    }

    void wheel (float fx, float dy, float dx = 0.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = dx;
        details.deltaY = dy;
        view.mouseWheelMove (mouseEventAt (view, plotPoint (fx, 0.5f)), details);
    }

    void drag (float fromX, float toX, juce::ModifierKeys extra = {}, float y = 0.5f)
    {
        const auto held = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
        view.mouseDown (mouseEventAt (view, plotPoint (fromX, y), held));
        for (int step = 1; step <= 4; ++step)
        {
            const float x = fromX + (toX - fromX) * static_cast<float> (step) / 4.0f;
            view.mouseDrag (mouseEventAt (view, plotPoint (x, y), held, true));
            window->paintPending();
        }
        view.mouseUp (mouseEventAt (view, plotPoint (toX, y), extra, true));
    }

    OscilloscopeProbe view;
    juce::Component parent;
    std::unique_ptr<velmo::test::RecordingWindow> window;
    long long fed = 0;
};

struct ScaleCase
{
    const char* name;
    float scale;
    juce::Point<int> offset; // an odd offset at 1.5 puts the plot between device pixels
};

class OscilloscopeWindowPaintTest : public testing::TestWithParam<ScaleCase>
{
protected:
    velmo::test::TemporaryHome home;
};

// Partial paints add up to the whole picture through ticks, gestures, the readout and settings;
// each step is checked once the strips it left to redraw are exact again.
TEST_P (OscilloscopeWindowPaintTest, WindowShowsWhatAWholePaintShows)
{
    WindowedScope scope (GetParam().scale, GetParam().offset);
    auto& view = scope.view;
    view.setGhostVisible (true);
    view.setSidechainAvailable (true);

    const auto check = [&] (const char* step)
    {
        scope.settle();
        EXPECT_TRUE (velmo::test::imagesMatch (scope.window->image(), scope.wholePaint(), kClipSeam)) << step;
    };

    scope.ticks (45); // a pass and a half
    check ("free running");

    view.mouseMove (mouseEventAt (view, scope.plotPoint (0.3f, 0.3f)));
    scope.ticks (3);
    view.mouseMove (mouseEventAt (view, scope.plotPoint (0.6f, 0.7f)));
    scope.ticks (3);
    check ("readout moved");

    scope.wheel (0.4f, 0.5f);
    scope.ticks (2);
    scope.drag (0.5f, 0.3f);
    scope.wheel (0.7f, -0.2f);
    check ("zoomed and panned");

    view.mouseExit (mouseEventAt (view, { 1.0f, 1.0f }));
    view.setSplitView (true);
    view.setDisplayBrightness (1.5f);
    scope.ticks (4);
    check ("split and brighter");

    view.setSpectralColoring (true);
    scope.ticks (30);
    check ("spectral colouring");

    view.setTimeOffset (0.25);
    for (int i = 0; i < 40; ++i)
        scope.tick (kTick, true);
    check ("host playing with an offset");

    view.setTransportPosition (4.0, true, 0.25, 4.125); // a loop inside the window
    scope.ticks (10);
    check ("host loop");
}

// After zoom, pan, scroll bar, offset and settings the strips redrawn one by one give exactly the
// picture a redraw of the whole plot gives, and a paint the view did not ask for (a snapshot)
// is exact even before they are done.
TEST_P (OscilloscopeWindowPaintTest, PictureSettlesToTheExactOne)
{
    WindowedScope scope (GetParam().scale, GetParam().offset);
    auto& view = scope.view;
    view.setGhostVisible (true);
    view.setSidechainAvailable (true);
    view.setChannelMode (1);
    scope.ticks (40);
    view.setFrozen (true);

    const auto settledIsExact = [&] (const char* step)
    {
        scope.settle (0);
        const auto settled = scope.wholePaint();
        EXPECT_TRUE (velmo::test::imagesMatch (scope.window->image(), settled, kClipSeam)) << step << ": window";
        const auto exact = scope.exactPaint();
        EXPECT_TRUE (velmo::test::imagesMatch (settled, exact, 0)) << step << ": exact";
        scope.window->paintPending();
    };

    scope.wheel (0.25f, 0.5f);
    scope.window->paintPending();
    // Off the device pixel grid the plot is redrawn whole at once: nothing pending there.
    EXPECT_EQ (view.getPendingStripCount() > 0, view.plotImage.isValid());
    const auto snapshot = scope.wholePaint();
    EXPECT_TRUE (velmo::test::imagesMatch (snapshot, scope.exactPaint(), 0)) << "snapshot while strips are pending";
    scope.window->paintPending();
    settledIsExact ("zoom in");

    scope.drag (0.6f, 0.2f);
    settledIsExact ("drag pan");

    scope.wheel (0.5f, 0.0f, -0.15f);
    settledIsExact ("sideways wheel");

    const auto thumb = view.scrollBarThumbBounds();
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    view.mouseDown (mouseEventAt (view, thumb.getCentre(), held));
    view.mouseDrag (mouseEventAt (view, thumb.getCentre().translated (-60.0f, 0.0f), held, true));
    view.mouseUp (mouseEventAt (view, thumb.getCentre().translated (-60.0f, 0.0f), {}, true));
    settledIsExact ("scroll bar");

    scope.wheel (0.9f, -0.3f);
    scope.wheel (0.1f, 0.8f);
    scope.wheel (0.5f, -0.9f);
    settledIsExact ("zoom out to the whole window");

    scope.drag (0.3f, 0.55f, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    settledIsExact ("offset drag");

    view.setVerticalScale (1.3f);
    view.setSecondaryVisible (false);
    settledIsExact ("vertical scale and a hidden trace");
}

INSTANTIATE_TEST_SUITE_P (Scales, OscilloscopeWindowPaintTest,
                          testing::Values (ScaleCase { "Scale1", 1.0f, {} }, ScaleCase { "Scale2", 2.0f, {} },
                                           ScaleCase { "Scale1_5OffDevicePixels", 1.5f, { 1, 1 } }),
                          [] (const testing::TestParamInfo<ScaleCase>& info) { return std::string (info.param.name); });

// A frozen view, a stopped host and a theme or brightness applied again change nothing on
// screen: they paint nothing and touch no heap. A playing view paints the sweep's
// neighbourhood, not the plot.
TEST (OscilloscopeRepaintTest, OnlyWhatChangesIsPainted)
{
    velmo::test::TemporaryHome home;
    WindowedScope scope (2.0f);
    auto& view = scope.view;
    scope.ticks (40);

    const auto plotArea = static_cast<double> (view.getPlotArea().getWidth() * view.getPlotArea().getHeight()) * 4.0;
    juce::int64 painted = 0;
    for (int i = 0; i < 20; ++i)
        painted += scope.tick();
    EXPECT_GT (painted, 0);
    EXPECT_LT (static_cast<double> (painted) / 20.0, 0.15 * plotArea);

    view.applyTheme();
    view.setDisplayBrightness (view.getDisplayBrightness());
    EXPECT_TRUE (scope.window->pendingRegion().isEmpty());

    // Quiet ticks: audio still arrives and is drained.
    const auto quietTicks = [&] (const char* what)
    {
        juce::AudioBuffer<float> block (2, kTick);
        block.clear();
        for (int i = 0; i < 10; ++i)
        {
            view.pushStereoData (block);
            velmo::test::ScopedAllocationCounter counter;
            view.timerCallback();
            EXPECT_EQ (scope.window->paintPending(), 0) << what << " tick " << i;
            EXPECT_EQ (counter.getCount(), 0u) << what << " tick " << i;
        }
    };

    view.setFrozen (true);
    scope.tick();
    quietTicks ("frozen");

    view.setFrozen (false);
    for (int i = 0; i < 5; ++i)
        scope.tick (kTick, true);
    view.setTransportPosition (5.0, false, 0.0, 0.0);
    scope.tick();
    quietTicks ("stopped");
}
} // namespace
