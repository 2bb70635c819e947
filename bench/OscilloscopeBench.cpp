// The oscilloscope's heaviest message-thread work: the tick right after the host position
// jumps in the longest window at the highest rate with spectral colouring on, painting at
// two window sizes, a zoom or pan event with the frame that follows it, and a second of the
// view's ticks and paints as a window shows them.
#include "tests/support/MouseEvents.h"
#include "tests/support/RecordingWindow.h"
#include "ui/views/OscilloscopeView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include <time.h>

namespace
{
class TickableScope : public OscilloscopeView
{
public:
    TickableScope() { stopTimer(); setVisible (true); }
    using OscilloscopeView::runTick;

    void setFullRedraw() { needsFullRedraw = true; }
    using OscilloscopeView::getPendingStripCount;
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

// The view under a parent scaled as the editor scales its content, in a window that paints
// what was invalidated.
struct ScaledScope
{
    ScaledScope (int width, int height, float scale)
    {
        parent.setSize (juce::roundToInt (static_cast<float> (width) * scale), juce::roundToInt (static_cast<float> (height) * scale));
        parent.addAndMakeVisible (view);
        view.setBounds (0, 0, width, height);
        view.setTransform (juce::AffineTransform::scale (scale));
        window = std::make_unique<velmo::test::RecordingWindow> (parent);
        window->setKeepsScreen (false);
        window->paintPending();
    }

    ~ScaledScope()
    {
        window.reset();
        parent.removeChildComponent (&view);
    }

    TickableScope view;
    juce::Component parent;
    std::unique_ptr<velmo::test::RecordingWindow> window;
};

void fillNoise (juce::AudioBuffer<float>& block, juce::Random& random)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
}

// Fills the view's whole history with noise while the transport stands still.
void fillHistory (TickableScope& view, double rate)
{
    view.setSampleRate (rate);
    juce::AudioBuffer<float> block (2, 8000);
    juce::Random random (3);
    for (int done = 0; done < OscilloscopeView::kHistorySize + 8000; done += 8000)
    {
        fillNoise (block, random);
        view.pushStereoData (block);
        view.runTick();
    }
}

void paintOnce (TickableScope& view, juce::Image& image)
{
    juce::Graphics g (image);
    view.paint (g);
}

// 8 bars at 60 BPM and 192 kHz (the window is held to the 1048576-sample history), spectral
// colouring on, 1100 x 600 in a window. Every tick sees the host a little more than 10 ms
// earlier than the tick before, so each one starts a new pass: the whole window is split and
// redrawn and the colour catch-up starts again from column 0. The tick only, not its paint.
void BM_OscilloscopeTickAfterJump (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    constexpr double rate = 192000.0;
    ScaledScope scope (1100, 600, 1.0f);
    auto& view = scope.view;
    view.setBPM (60.0);
    view.setTimeDivision (7);
    view.setSpectralColoring (true);
    fillHistory (view, rate);
    scope.window->paintPending(); // the trace image exists from here on

    juce::AudioBuffer<float> block (2, 3072); // one 16 ms tick at 192 kHz
    juce::Random random (5);
    fillNoise (block, random);

    int step = 0;
    for (auto _ : state)
    {
        // 5.46 beats down in steps of 0.02 beats (3840 samples): each a jump back.
        const double ppq = 5.46 - 0.02 * (step++ % 100);
        view.setTransportPosition (ppq, true, 0.0, 0.0);
        view.pushStereoData (block);
        view.runTick();
    }
}
BENCHMARK (BM_OscilloscopeTickAfterJump)->Unit (benchmark::kMillisecond);

// One colour stretch (two 2048-point transforms); a whole window of 1048576 columns takes
// 2048 of them, which is what a jump used to cost in a single tick.
void BM_OscilloscopeHueStretch (benchmark::State& state)
{
    SpectralColorizer colorizer;
    std::vector<float> values (4096);
    juce::Random random (9);
    for (auto& v : values)
        v = random.nextFloat() - 0.5f;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (colorizer.analyzeHue (values.data(), 4096, 2048, 192000.0));
        benchmark::DoNotOptimize (colorizer.analyzeHue (values.data(), 4096, 2048, 192000.0));
    }
}
BENCHMARK (BM_OscilloscopeHueStretch)->Unit (benchmark::kMicrosecond);

// A full one-beat window of noise at 48 kHz with the reference shown: four bands.
void fillOneBeat (TickableScope& view)
{
    view.setGhostVisible (true);
    view.setSidechainAvailable (true);
    view.setSampleRate (48000.0);
    juce::AudioBuffer<float> block (2, 4800);
    juce::Random random (11);
    for (int i = 0; i < 5; ++i)
    {
        fillNoise (block, random);
        view.pushStereoData (block);
        view.pushGhostData (block);
        view.runTick();
    }
}

// One paint of a full one-beat window at 48 kHz, straight into an image as a snapshot paints:
// range(0) x range(1) pixels; range(2) 1 when the plot is redrawn from the columns at once (a
// paint the view did not ask for, a new size or scale; in a window a setting change spreads
// that over ticks, see BM_OscilloscopePaintScale2), 0 for a paint of the cached pictures and
// the overlays.
void BM_OscilloscopePaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int width = static_cast<int> (state.range (0));
    const int height = static_cast<int> (state.range (1));
    const bool fullRedraw = state.range (2) != 0;

    TickableScope view;
    view.setSize (width, height);
    fillOneBeat (view);

    juce::Image image (juce::Image::ARGB, width, height, true);
    paintOnce (view, image);

    for (auto _ : state)
    {
        if (fullRedraw)
            view.setFullRedraw();
        paintOnce (view, image);
        benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
    }
}
BENCHMARK (BM_OscilloscopePaint)
    ->Args ({ 1100, 600, 0 })
    ->Args ({ 1100, 600, 1 })
    ->Args ({ 2200, 1200, 0 })
    ->Args ({ 2200, 1200, 1 })
    ->Unit (benchmark::kMillisecond);

// The same one-beat window as the editor shows it at UI scale 2: a 1100 x 600 view painted
// into 2200 x 1200 device pixels. range(0): 0 the whole view repainted with nothing new; 1 a
// setting changed (the brightness, by turns) and the frame that shows it; 2 the same and then
// the view's ticks with their frames until the picture is exact again. Thread CPU time of all
// of it; "worstMs" the slowest single frame (tick and paint), "frames" the frames it took.
void BM_OscilloscopePaintScale2 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int change = static_cast<int> (state.range (0));
    ScaledScope scope (1100, 600, 2.0f);
    auto& view = scope.view;
    fillOneBeat (view);
    view.repaint();
    scope.window->paintPending();

    double worst = 0.0;
    int frames = 0;
    int step = 0;
    for (auto _ : state)
    {
        double elapsed = 0.0;
        auto start = threadCpuSeconds();
        if (change == 0)
            view.repaint();
        else
            view.setDisplayBrightness ((step++ % 2 == 0) ? 1.2f : 1.0f);
        scope.window->paintPending();
        auto frame = threadCpuSeconds() - start;
        worst = std::max (worst, frame);
        elapsed += frame;
        ++frames;

        while (change == 2 && view.getPendingStripCount() > 0)
        {
            start = threadCpuSeconds();
            view.timerCallback();
            scope.window->paintPending();
            frame = threadCpuSeconds() - start;
            worst = std::max (worst, frame);
            elapsed += frame;
            ++frames;
        }
        state.SetIterationTime (elapsed);
    }
    state.counters["worstMs"] = benchmark::Counter (1000.0 * worst);
    state.counters["frames"] = benchmark::Counter (static_cast<double> (frames) / static_cast<double> (state.iterations()));
}
BENCHMARK (BM_OscilloscopePaintScale2)->ArgName ("change")->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Unit (benchmark::kMillisecond);

// One zoom (range(0) 0: wheel steps in and out by turns) or pan (1: a drag by 7 px one way,
// then the other) event on a 1100 x 600 view at UI scale 2, and the paint of what it
// invalidated: the time from the event to the frame that shows it. Thread CPU time;
// "worstMs" the slowest event.
void BM_OscilloscopeGesture (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const bool pan = state.range (0) != 0;
    ScaledScope scope (1100, 600, 2.0f);
    auto& view = scope.view;
    fillOneBeat (view);

    const auto plot = view.getPlotArea();
    const juce::Point<float> at { plot.getX() + 0.4f * plot.getWidth(), plot.getCentreY() };
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    view.mouseWheelMove (velmo::test::mouseEventAt (view, at), wheel); // zoom 2
    scope.window->paintPending();

    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    if (pan)
        view.mouseDown (velmo::test::mouseEventAt (view, at, held));

    int step = 0;
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = threadCpuSeconds();
        if (pan)
        {
            const float dx = (step++ % 2 == 0) ? 7.0f : 0.0f;
            view.mouseDrag (velmo::test::mouseEventAt (view, at + juce::Point<float> (dx, 0.0f), held, true));
        }
        else
        {
            wheel.deltaY = (step++ % 2 == 0) ? 0.05f : -0.05f / 1.1f;
            view.mouseWheelMove (velmo::test::mouseEventAt (view, at), wheel);
        }
        scope.window->paintPending();
        const auto elapsed = threadCpuSeconds() - start;
        worst = std::max (worst, elapsed);
        state.SetIterationTime (elapsed);
    }
    state.counters["worstMs"] = benchmark::Counter (1000.0 * worst);

    if (pan)
        view.mouseUp (velmo::test::mouseEventAt (view, at, {}, true));
}
BENCHMARK (BM_OscilloscopeGesture)->ArgName ("pan")->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);

enum class Feed
{
    FreeRunning, // noise, no host position
    HostPlaying, // noise, the host plays: the sweep follows its beat
    HostStopped, // the host played and stopped: the last sweep stays
    Frozen,      // noise, the view frozen
    Silence      // the host sends silence, no position
};

// A second of the view's own message-thread work as the editor shows it beside the loudness
// panel (891 x 484): 62 ticks of 16 ms of audio, each followed by a paint of what the view
// invalidated, as a host window's peer paints it. range(0): UI scale, range(1): feed,
// range(2): spectral colouring, range(3): split view. "coreShare%" the thread's CPU time as
// a share of one core, "paintedPx" the device pixels painted per tick.
void BM_OscilloscopeSecond (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    constexpr double rate = 48000.0;
    constexpr int ticksPerSecond = 62;
    const auto scale = static_cast<float> (state.range (0));
    const auto feed = static_cast<Feed> (state.range (1));

    ScaledScope scope (891, 484, scale);
    auto& view = scope.view;
    view.setSampleRate (rate);
    view.setSpectralColoring (state.range (2) != 0);
    view.setSplitView (state.range (3) != 0);
    view.setFrozen (feed == Feed::Frozen);

    juce::AudioBuffer<float> block (2, 768);
    juce::Random random (7);
    // Uniform noise at -12 dBFS RMS.
    const float peak = feed == Feed::Silence ? 0.0f : 0.25f * std::sqrt (3.0f);
    double ppq = 0.0;
    bool hostPlaying = feed == Feed::HostPlaying || feed == Feed::HostStopped;
    const auto deliver = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f));
        ppq += 768.0 / (60.0 * rate / 120.0);
        if (hostPlaying)
            view.setTransportPosition (ppq, true, 0.0, 0.0);
        else if (feed == Feed::HostStopped)
            view.setTransportPosition (ppq, false, 0.0, 0.0);
        view.pushStereoData (block);
    };

    // Two seconds to settle: the window filled, the colours caught up, the first paints done.
    for (int tick = 0; tick < 2 * ticksPerSecond; ++tick)
    {
        deliver();
        if (view.runTick())
            view.repaint();
        scope.window->paintPending();
    }
    hostPlaying = feed == Feed::HostPlaying;

    double total = 0.0;
    double painted = 0.0;
    for (auto _ : state)
    {
        double elapsed = 0.0;
        for (int tick = 0; tick < ticksPerSecond; ++tick)
        {
            deliver();
            const auto start = threadCpuSeconds();
            view.timerCallback();
            painted += static_cast<double> (scope.window->paintPending());
            elapsed += threadCpuSeconds() - start;
        }
        state.SetIterationTime (elapsed);
        total += elapsed;
    }
    const auto iterations = static_cast<double> (state.iterations());
    state.counters["coreShare%"] = benchmark::Counter (100.0 * total / iterations);
    state.counters["paintedPx"] = benchmark::Counter (painted / (iterations * ticksPerSecond));
}
BENCHMARK (BM_OscilloscopeSecond)
    ->ArgNames ({ "scale", "feed", "spectral", "split" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 1 }, { 0, 1 } })
    ->ArgsProduct ({ { 1, 2 }, { 2, 3, 4 }, { 0 }, { 0 } })
    ->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
}
