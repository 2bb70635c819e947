// The editor in a real window on the X display, as a host shows it: audio arrives on a thread
// of its own in real time, the framework's timers, repaints and window updates run on the
// message thread, and the CPU time that thread spends is measured over a few seconds after
// a warm-up. Needs an X server (run the benchmarks under xvfb-run); skipped without.
// "msgThread%" is the message thread's CPU time as a share of one core; "rssMB" the resident
// memory at the end (of the whole process: run one case per process to compare it).
#include "core/AnalyzerSettings.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/XErrorHandler.h"
#include "ui/editor/VelmoAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

#include <time.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Long enough for the views to reach their steady state: the waterfall's history fills in
// under four seconds, after which silence no longer moves it.
constexpr double kWarmupSeconds = 5.0;
constexpr double kMeasuredSeconds = 4.0;

enum class Signal
{
    Noise,   // white noise at -12 dBFS RMS
    Silence, // the host plays silence
    Frozen   // noise, with the shown view frozen
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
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

// Feeds the processor in real time, as a host's audio thread does.
class AudioFeeder : public juce::Thread
{
public:
    AudioFeeder (VelmoAudioProcessor& p, float rmsLevel) : juce::Thread ("bench audio"), processor (p), level (rmsLevel) {}
    ~AudioFeeder() override { stopThread (2000); }

    void run() override
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        juce::Random random (5);
        // Uniform noise of this peak has the wanted RMS.
        const float peak = level * std::sqrt (3.0f);
        const auto period = std::chrono::duration<double> (kBlock / kRate);
        auto next = std::chrono::steady_clock::now();
        while (! threadShouldExit())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    block.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f));
            processor.processBlock (block, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

private:
    VelmoAudioProcessor& processor;
    const float level;
};

// range(0): view (0 spectrum, 1 oscilloscope, 2 waterfall), range(1): UI scale,
// range(2): signal, range(3): side panel shown (loudness beside spectrum and scope, stereo
// beside the waterfall).
void runEditorWindow (benchmark::State& state, bool preferencePanel)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    velmo::test::installNonFatalXErrorHandler();
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        state.SkipWithError ("no display: run under xvfb-run");
        return;
    }

    const auto mode = static_cast<ViewMode> (state.range (0));
    const auto signal = static_cast<Signal> (state.range (2));
    const bool sidePanel = state.range (3) != 0;

    velmo::test::TemporaryHome home;
    storeSetting ("uiScale", static_cast<double> (state.range (1)));
    storeSetting ("lufsVisible", sidePanel && mode != ViewMode::Waterfall);
    storeSetting ("meteringVisible", sidePanel && mode == ViewMode::Waterfall);

    VelmoAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    std::unique_ptr<VelmoAudioProcessorEditor> editor (
        dynamic_cast<VelmoAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    editor->getFooterBar().setViewMode (mode);
    editor->setViewMode (mode);
    if (signal == Signal::Frozen)
    {
        editor->getSpectrumAnalyzer().setFrozen (true);
        editor->getOscilloscope().setFrozen (true);
        editor->getWaterfall().setFrozen (true);
    }
    if (preferencePanel)
        editor->openPreferencePanel();
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);

    AudioFeeder feeder (processor, signal == Signal::Silence ? 0.0f : 0.25f);
    feeder.startThread();

    // The loop a host runs: it sleeps until the next event. (The loop that runs for a given
    // time instead wakes every millisecond to look at the clock, which no host pays for.)
    // Two timers on the message thread mark the measured stretch and end the loop.
    auto* mm = juce::MessageManager::getInstance();
    for (auto _ : state)
    {
        double cpuBefore = 0.0, cpu = 0.0;
        std::chrono::steady_clock::time_point wallBefore;
        double wall = 0.0;
        juce::Timer::callAfterDelay (static_cast<int> (kWarmupSeconds * 1000), [&]
        {
            cpuBefore = threadCpuSeconds();
            wallBefore = std::chrono::steady_clock::now();
        });
        juce::Timer::callAfterDelay (static_cast<int> ((kWarmupSeconds + kMeasuredSeconds) * 1000), [&]
        {
            wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallBefore).count();
            cpu = threadCpuSeconds() - cpuBefore;
            mm->stopDispatchLoop();
        });
        mm->runDispatchLoop();
        state.SetIterationTime (wall);
        state.counters["msgThread%"] = benchmark::Counter (100.0 * cpu / wall);
    }
    state.counters["rssMB"] = benchmark::Counter (residentMegabytes());

    feeder.stopThread (2000);
    editor->removeFromDesktop();
    editor.reset();
}

void BM_EditorWindow (benchmark::State& state) { runEditorWindow (state, false); }
// The same with the preference panel open over the view.
void BM_EditorWindowPreferences (benchmark::State& state) { runEditorWindow (state, true); }
}

BENCHMARK (BM_EditorWindow)
    ->ArgNames ({ "view", "scale", "signal", "side" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 }, { 0 }, { 1 } })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 }, { 0 }, { 0 } })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 }, { 1 }, { 1 } })
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 }, { 2 }, { 1 } })
    ->UseManualTime()->Iterations (1)->Unit (benchmark::kSecond);
// Idle: the host plays silence behind the panel.
BENCHMARK (BM_EditorWindowPreferences)
    ->ArgNames ({ "view", "scale", "signal", "side" })
    ->ArgsProduct ({ { 0 }, { 1, 2 }, { 1 }, { 1 } })
    ->UseManualTime()->Iterations (1)->Unit (benchmark::kSecond);
