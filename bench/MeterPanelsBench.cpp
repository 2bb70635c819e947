// One 16 ms tick and one paint of the loudness panel and of the stereo metering panel, at
// 48 kHz with 768 new samples per tick (what the audio thread delivers in 16 ms).
#include "core/ILufsSource.h"
#include "ui/look/VelmoLookAndFeel.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/views/StereoMeteringPanel.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kRate = 48000.0;
// 768 samples is 16 ms at 48 kHz.
constexpr int kSamplesPerTick = 768;

// Returns fixed values, so the loudness panel's tick and paint work the same way every time
// without a running meter behind it.
class SteadyLufsSource : public ILufsSource
{
public:
    float getMomentaryLufs() const override { return -10.2f; }
    float getShortTermLufs() const override { return -11.4f; }
    float getIntegratedLufs() const override { return -12.1f; }
    float getLoudnessPeakDb() const override { return -1.3f; }
    float getPlrDb() const override { return 10.1f; }
    float getCrestFactorDb() const override { return 13.0f; }
    float getHeadroomDb() const override { return 1.3f; }
    float getLoudnessRangeLu() const override { return 6.4f; }
    float getMomentaryMaxLufs() const override { return -7.9f; }
    float getShortTermMaxLufs() const override { return -9.6f; }
    float getPeakMaxDb() const override { return -0.6f; }
    float getAveragePlrDb() const override { return 11.5f; }
    float getDcOffsetDb() const override { return -80.0f; }
    // Reports an empty short-term history: nothing is copied and the count is zero.
    int snapshotShortTermHistory (float*, int) const override { return 0; }
    void resetIntegratedLoudness() override {}
};

// Correlated noise with a little independent part on the left.
juce::AudioBuffer<float> makeBlock (int seed)
{
    // Each block is built from a fixed seed, so each benchmark pushes the same samples on every
    // iteration.
    juce::AudioBuffer<float> block (2, kSamplesPerTick);
    juce::Random random (seed);
    for (int i = 0; i < kSamplesPerTick; ++i)
    {
        const float common = 0.4f * (random.nextFloat() * 2.0f - 1.0f);
        // The left channel adds independent noise on top of the common part, so the channels are
        // correlated but not identical.
        block.setSample (0, i, common + 0.1f * (random.nextFloat() * 2.0f - 1.0f));
        block.setSample (1, i, common);
    }
    return block;
}

void runStereoTick (benchmark::State& state, GoniometerMode mode)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    StereoMeteringPanel panel;
    // Stopping the timer leaves only the hand-driven timerCallback calls, so nothing from the
    // message loop mixes into the timing.
    panel.stopTimer();
    panel.setSize (240, 520);
    panel.setSampleRate (kRate);
    panel.setGoniometerMode (mode);
    const auto block = makeBlock (7);

    for (auto _ : state)
    {
        // Pushing the same 768 samples before each tick matches what one 16 ms tick receives in
        // use.
        panel.pushStereoData (block);
        panel.timerCallback();
        benchmark::DoNotOptimize (panel.getCorrelation());
    }
}

void runStereoPaint (benchmark::State& state, GoniometerMode mode)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    StereoMeteringPanel panel;
    panel.stopTimer();
    panel.setSize (240, 520);
    panel.setSampleRate (kRate);
    panel.setGoniometerMode (mode);
    const auto block = makeBlock (8);
    // Twenty ticks, or 15,360 samples (320 ms), fill the panel's displays before the paint is
    // timed.
    for (int i = 0; i < 20; ++i)
    {
        panel.pushStereoData (block);
        panel.timerCallback();
    }

    // The image is created cleared, and its size matches the panel.
    juce::Image target (juce::Image::ARGB, 240, 520, true);
    for (auto _ : state)
    {
        // A new Graphics context is made in each iteration, so its setup counts as part of the
        // paint.
        juce::Graphics g (target);
        panel.paintEntireComponent (g, false);
    }
}

void BM_StereoPanelTickDots (benchmark::State& state) { runStereoTick (state, GoniometerMode::Lissajous); }
void BM_StereoPanelTickPolar (benchmark::State& state) { runStereoTick (state, GoniometerMode::Polar); }
void BM_StereoPanelPaintDots (benchmark::State& state) { runStereoPaint (state, GoniometerMode::Lissajous); }
void BM_StereoPanelPaintPolar (benchmark::State& state) { runStereoPaint (state, GoniometerMode::Polar); }

void BM_LufsPanelTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    SteadyLufsSource source;
    LufsMeterPanel panel (source);
    panel.stopTimer();
    panel.setSize (300, 600);
    const auto block = makeBlock (9);

    for (auto _ : state)
    {
        panel.pushStereoData (block);
        panel.timerCallback();
    }
}

void BM_LufsPanelPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    SteadyLufsSource source;
    LufsMeterPanel panel (source);
    panel.stopTimer();
    panel.setSize (300, 600);
    // The argument selects relative mode: 0 is off and 1 is on.
    panel.setRelativeMode (state.range (0) != 0);
    // A single tick lets the panel take in the source's values before painting; no audio is
    // pushed, so the panel's own analysis is fed nothing.
    panel.timerCallback();

    juce::Image target (juce::Image::ARGB, 300, 600, true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        panel.paintEntireComponent (g, false);
    }
}

BENCHMARK (BM_StereoPanelTickDots)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StereoPanelTickPolar)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StereoPanelPaintDots)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StereoPanelPaintPolar)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LufsPanelTick)->Unit (benchmark::kMicrosecond);
// Both display modes of the loudness panel are painted, labelled by the "relative" argument.
BENCHMARK (BM_LufsPanelPaint)->Arg (0)->Arg (1)->ArgName ("relative")->Unit (benchmark::kMicrosecond);
} // namespace
