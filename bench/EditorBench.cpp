// The whole editor's message-thread work for one second of 48 kHz audio: every view's 16 ms
// tick (each view drains its feed whether shown or not), the reference panel's 33 ms tick,
// the editor's 200 ms tick, and after each 16 ms tick a paint of what the components
// invalidated, as a host window's peer paints it. The audio callback that fills the feeds
// runs between the ticks and is not timed.
// "coreShare%" is the timed work's CPU time as a share of one core in real time; "paintedPx" the area
// painted per tick on average.
#include "core/AnalyzerSettings.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/TemporaryHome.h"
#include "ui/editor/VelmoAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include <time.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kTicksPerSecond = 62; // 16 ms view ticks in one second (62.5)

// CPU time of this thread: the timed work runs on it alone, and other load on the machine
// does not count against it.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

void storeSetting (const juce::String& key, const juce::var& value)
{
    AnalyzerSettings::ScopedProperties props;
    if (auto* file = props.get())
    {
        file->setValue (key, value);
        file->saveIfNeeded();
    }
}

enum class Signal
{
    Music,   // a tone pair with a little noise
    Silence, // the host plays silence: nothing on screen changes
    Frozen   // music, with the shown view frozen
};

void runEditorSecond (benchmark::State& state, ViewMode mode, float uiScale, Signal signal = Signal::Music)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    velmo::test::TemporaryHome home;
    storeSetting ("uiScale", (double) uiScale);
    // The side column as users keep it: the loudness panel beside the spectrum and the
    // oscilloscope, the stereo panel beside the waterfall.
    storeSetting (mode == ViewMode::Waterfall ? "meteringVisible" : "lufsVisible", true);

    VelmoAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    std::unique_ptr<VelmoAudioProcessorEditor> editor (
        dynamic_cast<VelmoAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    editor->getFooterBar().setViewMode (mode);
    editor->setViewMode (mode);
    editor->setVisible (true);
    if (signal == Signal::Frozen)
    {
        editor->getSpectrumAnalyzer().setFrozen (true);
        editor->getOscilloscope().setFrozen (true);
        editor->getWaterfall().setFrozen (true);
    }
    velmo::test::RecordingWindow window (*editor);

    // The ticks are driven by hand below.
    editor->stopTimer();
    AudioVisualizerBase* views[] = { &editor->getSpectrumAnalyzer(), &editor->getOscilloscope(), &editor->getWaterfall(),
                                     &editor->getStereoMeteringPanel(), &editor->getLufsMeterPanel() };
    for (auto* view : views)
        view->stopTimer();
    editor->getReferencePanel().stopTimer();

    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (11);
    long sampleIndex = 0;
    int samplesOwed = 0;
    double timedSeconds = 0.0;
    double paintedPixels = 0.0;
    const float level = signal == Signal::Silence ? 0.0f : 1.0f;

    // The first frame paints the whole window; what follows is the steady state.
    window.paintPending();

    for (auto _ : state)
    {
        double elapsed = 0.0;
        for (int tick = 0; tick < kTicksPerSecond; ++tick)
        {
            // 16 ms of audio arrive from the audio thread (untimed).
            samplesOwed += static_cast<int> (kRate * 0.016);
            while (samplesOwed >= kBlock)
            {
                for (int i = 0; i < kBlock; ++i, ++sampleIndex)
                {
                    // The phase in double: a float time loses precision as it grows and
                    // would make a steady tone's spectrum wander.
                    const auto t = (double) sampleIndex / kRate;
                    const auto music = level * (0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                                + 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 1760.0 * t))
                                     + level * 0.05f * (random.nextFloat() - 0.5f);
                    block.setSample (0, i, music);
                    block.setSample (1, i, 0.9f * music + level * 0.02f * (random.nextFloat() - 0.5f));
                }
                processor.processBlock (block, midi);
                samplesOwed -= kBlock;
            }

            const auto start = threadCpuSeconds();
            for (auto* view : views)
                view->timerCallback();
            if (tick % 2 == 0)
                editor->getReferencePanel().timerCallback();
            if (tick % 12 == 0)
                editor->timerCallback();
            paintedPixels += static_cast<double> (window.paintPending());
            elapsed += threadCpuSeconds() - start;
        }
        state.SetIterationTime (elapsed);
        timedSeconds += elapsed;
    }

    state.counters["coreShare%"] = benchmark::Counter (100.0 * timedSeconds / (double) state.iterations());
    state.counters["paintedPx"] = benchmark::Counter (paintedPixels / (double) (state.iterations() * kTicksPerSecond));
    editor->setVisible (false);
    window.removeChildComponent (editor.get());
    editor.reset();
}

void BM_EditorSecond_Spectrum (benchmark::State& s)          { runEditorSecond (s, ViewMode::Spectrum, 1.0f); }
void BM_EditorSecond_Oscilloscope (benchmark::State& s)      { runEditorSecond (s, ViewMode::Oscilloscope, 1.0f); }
void BM_EditorSecond_Waterfall (benchmark::State& s)         { runEditorSecond (s, ViewMode::Waterfall, 1.0f); }
void BM_EditorSecond_Spectrum_Scale2 (benchmark::State& s)     { runEditorSecond (s, ViewMode::Spectrum, 2.0f); }
void BM_EditorSecond_Oscilloscope_Scale2 (benchmark::State& s) { runEditorSecond (s, ViewMode::Oscilloscope, 2.0f); }
void BM_EditorSecond_Waterfall_Scale2 (benchmark::State& s)    { runEditorSecond (s, ViewMode::Waterfall, 2.0f); }
void BM_EditorSecond_Spectrum_Silence (benchmark::State& s)        { runEditorSecond (s, ViewMode::Spectrum, 1.0f, Signal::Silence); }
void BM_EditorSecond_Spectrum_Silence_Scale2 (benchmark::State& s) { runEditorSecond (s, ViewMode::Spectrum, 2.0f, Signal::Silence); }
void BM_EditorSecond_Oscilloscope_Frozen (benchmark::State& s)        { runEditorSecond (s, ViewMode::Oscilloscope, 1.0f, Signal::Frozen); }
void BM_EditorSecond_Oscilloscope_Frozen_Scale2 (benchmark::State& s) { runEditorSecond (s, ViewMode::Oscilloscope, 2.0f, Signal::Frozen); }
void BM_EditorSecond_Waterfall_Frozen (benchmark::State& s)        { runEditorSecond (s, ViewMode::Waterfall, 1.0f, Signal::Frozen); }
void BM_EditorSecond_Waterfall_Frozen_Scale2 (benchmark::State& s) { runEditorSecond (s, ViewMode::Waterfall, 2.0f, Signal::Frozen); }
}

BENCHMARK (BM_EditorSecond_Spectrum)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorSecond_Oscilloscope)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorSecond_Waterfall)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorSecond_Spectrum_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_EditorSecond_Oscilloscope_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_EditorSecond_Waterfall_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_EditorSecond_Spectrum_Silence)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorSecond_Spectrum_Silence_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_EditorSecond_Oscilloscope_Frozen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorSecond_Oscilloscope_Frozen_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_EditorSecond_Waterfall_Frozen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_EditorSecond_Waterfall_Frozen_Scale2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
