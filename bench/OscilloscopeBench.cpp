// The oscilloscope's heaviest message-thread work: the tick right after the host position
// jumps in the longest window at the highest rate with spectral colouring on, and painting
// at two window sizes.
#include "ui/views/OscilloscopeView.h"

#include <benchmark/benchmark.h>

namespace
{
class TickableScope : public OscilloscopeView
{
public:
    TickableScope() { stopTimer(); setVisible (true); }
    using OscilloscopeView::runTick;

    void setFullRedraw() { needsFullRedraw = true; }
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
// colouring on, 1100 x 600. Every tick sees the host a little more than 10 ms earlier than
// the tick before, so each one starts a new pass: the whole window is split and redrawn and
// the colour catch-up starts again from column 0.
void BM_OscilloscopeTickAfterJump (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    constexpr double rate = 192000.0;
    TickableScope view;
    view.setSize (1100, 600);
    view.setBPM (60.0);
    view.setTimeDivision (7);
    view.setSpectralColoring (true);
    fillHistory (view, rate);

    juce::Image image (juce::Image::ARGB, 1100, 600, true);
    paintOnce (view, image); // the trace image exists from here on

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

// One paint of a full one-beat window at 48 kHz: range(0) x range(1) pixels; range(2) 1 when
// the trace image is redrawn from the columns (after a setting, a resize or a new scale),
// 0 for the ordinary paint that blits the cached images and draws the overlays.
void BM_OscilloscopePaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const int width = static_cast<int> (state.range (0));
    const int height = static_cast<int> (state.range (1));
    const bool fullRedraw = state.range (2) != 0;

    TickableScope view;
    view.setSize (width, height);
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
}
