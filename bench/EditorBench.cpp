// The whole editor's message-thread work for one second of 48 kHz audio: every view's 16 ms
// tick (each view drains its feed whether shown or not), the reference panel's 33 ms tick,
// the editor's 200 ms tick, and after each 16 ms tick a paint of what the components
// invalidated, as a host window's peer paints it. The audio callback that fills the feeds
// runs between the ticks and is not timed. Measured after five seconds, in the steady state.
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
constexpr int kWarmupSeconds = 5;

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

// What is on screen besides the view.
struct Extras
{
    // The side column as users keep it: the loudness panel beside the spectrum and the
    // oscilloscope, the stereo panel beside the waterfall.
    bool sidePanel = true;
    bool preferencePanel = false;
    bool referencePanel = false;
};

void runEditorSecond (benchmark::State& state, ViewMode mode, float uiScale, Signal signal = Signal::Music, Extras extras = {})
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    velmo::test::TemporaryHome home;
    storeSetting ("uiScale", (double) uiScale);
    storeSetting ("lufsVisible", extras.sidePanel && mode != ViewMode::Waterfall);
    storeSetting ("meteringVisible", extras.sidePanel && mode == ViewMode::Waterfall);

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
    if (extras.referencePanel)
        editor->getFooterBar().referenceToggle.onClick();
    if (extras.preferencePanel)
        editor->openPreferencePanel();
    velmo::test::RecordingWindow window (*editor);
    window.setKeepsScreen (false);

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

    // One second of ticks: the audio of each 16 ms arrives untimed, then the timed work.
    const auto runSecond = [&] (double& painted)
    {
        double elapsed = 0.0;
        for (int tick = 0; tick < kTicksPerSecond; ++tick)
        {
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
            painted += static_cast<double> (window.paintPending());
            elapsed += threadCpuSeconds() - start;
        }
        return elapsed;
    };

    // The first frame paints the whole window, and the views take a few seconds to reach
    // their steady state (the waterfall's history fills in under four): measured after that.
    window.paintPending();
    double warmupPixels = 0.0;
    for (int second = 0; second < kWarmupSeconds; ++second)
        runSecond (warmupPixels);

    for (auto _ : state)
    {
        const double elapsed = runSecond (paintedPixels);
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

constexpr Extras kNoSide { false, false, false };
void BM_EditorSecond_Spectrum_NoSide (benchmark::State& s)            { runEditorSecond (s, ViewMode::Spectrum, 1.0f, Signal::Music, kNoSide); }
void BM_EditorSecond_Oscilloscope_NoSide (benchmark::State& s)        { runEditorSecond (s, ViewMode::Oscilloscope, 1.0f, Signal::Music, kNoSide); }
void BM_EditorSecond_Waterfall_NoSide (benchmark::State& s)           { runEditorSecond (s, ViewMode::Waterfall, 1.0f, Signal::Music, kNoSide); }
void BM_EditorSecond_Spectrum_NoSide_Scale2 (benchmark::State& s)     { runEditorSecond (s, ViewMode::Spectrum, 2.0f, Signal::Music, kNoSide); }
void BM_EditorSecond_Oscilloscope_NoSide_Scale2 (benchmark::State& s) { runEditorSecond (s, ViewMode::Oscilloscope, 2.0f, Signal::Music, kNoSide); }
void BM_EditorSecond_Waterfall_NoSide_Scale2 (benchmark::State& s)    { runEditorSecond (s, ViewMode::Waterfall, 2.0f, Signal::Music, kNoSide); }

void BM_EditorSecond_Spectrum_Silence (benchmark::State& s)            { runEditorSecond (s, ViewMode::Spectrum, 1.0f, Signal::Silence); }
void BM_EditorSecond_Spectrum_Silence_Scale2 (benchmark::State& s)     { runEditorSecond (s, ViewMode::Spectrum, 2.0f, Signal::Silence); }
void BM_EditorSecond_Oscilloscope_Silence (benchmark::State& s)        { runEditorSecond (s, ViewMode::Oscilloscope, 1.0f, Signal::Silence); }
void BM_EditorSecond_Oscilloscope_Silence_Scale2 (benchmark::State& s) { runEditorSecond (s, ViewMode::Oscilloscope, 2.0f, Signal::Silence); }
void BM_EditorSecond_Waterfall_Silence (benchmark::State& s)           { runEditorSecond (s, ViewMode::Waterfall, 1.0f, Signal::Silence); }
void BM_EditorSecond_Waterfall_Silence_Scale2 (benchmark::State& s)    { runEditorSecond (s, ViewMode::Waterfall, 2.0f, Signal::Silence); }
void BM_EditorSecond_Spectrum_Frozen (benchmark::State& s)             { runEditorSecond (s, ViewMode::Spectrum, 1.0f, Signal::Frozen); }
void BM_EditorSecond_Spectrum_Frozen_Scale2 (benchmark::State& s)      { runEditorSecond (s, ViewMode::Spectrum, 2.0f, Signal::Frozen); }
void BM_EditorSecond_Oscilloscope_Frozen (benchmark::State& s)         { runEditorSecond (s, ViewMode::Oscilloscope, 1.0f, Signal::Frozen); }
void BM_EditorSecond_Oscilloscope_Frozen_Scale2 (benchmark::State& s)  { runEditorSecond (s, ViewMode::Oscilloscope, 2.0f, Signal::Frozen); }
void BM_EditorSecond_Waterfall_Frozen (benchmark::State& s)            { runEditorSecond (s, ViewMode::Waterfall, 1.0f, Signal::Frozen); }
void BM_EditorSecond_Waterfall_Frozen_Scale2 (benchmark::State& s)     { runEditorSecond (s, ViewMode::Waterfall, 2.0f, Signal::Frozen); }

// The preference panel open over the spectrum and the loudness panel, and the reference
// panel shown, while the host plays silence.
constexpr Extras kPreferences { true, true, false };
constexpr Extras kReference { true, false, true };
void BM_EditorSecond_Preferences_Silence (benchmark::State& s)        { runEditorSecond (s, ViewMode::Spectrum, 1.0f, Signal::Silence, kPreferences); }
void BM_EditorSecond_Preferences_Silence_Scale2 (benchmark::State& s) { runEditorSecond (s, ViewMode::Spectrum, 2.0f, Signal::Silence, kPreferences); }
void BM_EditorSecond_Reference_Silence (benchmark::State& s)          { runEditorSecond (s, ViewMode::Spectrum, 1.0f, Signal::Silence, kReference); }
void BM_EditorSecond_Reference_Silence_Scale2 (benchmark::State& s)   { runEditorSecond (s, ViewMode::Spectrum, 2.0f, Signal::Silence, kReference); }
}

#define VELMO_EDITOR_SECOND(name, iterations) \
    BENCHMARK (name)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (iterations)

VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum_NoSide, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope_NoSide, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall_NoSide, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum_NoSide_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope_NoSide_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall_NoSide_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum_Silence, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum_Silence_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope_Silence, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope_Silence_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall_Silence, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall_Silence_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum_Frozen, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Spectrum_Frozen_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope_Frozen, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Oscilloscope_Frozen_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall_Frozen, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Waterfall_Frozen_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Preferences_Silence, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Preferences_Silence_Scale2, 3);
VELMO_EDITOR_SECOND (BM_EditorSecond_Reference_Silence, 5);
VELMO_EDITOR_SECOND (BM_EditorSecond_Reference_Silence_Scale2, 3);
