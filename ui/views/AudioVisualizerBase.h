#pragma once

#include "core/AudioRingBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

// Base of every analysis view: owns the view's ring (filled on the audio thread, drained by
// the view's own 16 ms timer on the message thread), takes posted sample rates on that
// timer, repaints only when the view reports a change, and can draw the view through a green
// phosphor-screen effect. The timer drains on every tick, visible or not, so the audio
// thread never finds a ring full because nobody reads it.
//
// pushStereoData and setSampleRate have the signatures of IAudioDataSink without deriving
// from it: a view that is a sink derives from both, and its one override serves both.
class AudioVisualizerBase : public juce::Component,
                            public juce::Timer
{
public:
    AudioVisualizerBase (int fifoSize, int historySize);
    ~AudioVisualizerBase() override;

    // Audio thread. Never waits or allocates.
    virtual void pushStereoData (const juce::AudioBuffer<float>& block);
    // Any thread; applied on the next tick.
    virtual void setSampleRate (double rate);

    // Message thread. The look fades in and out over 20 ticks.
    void setPhosphorEnabled (bool on);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    float getPhosphorAmount() const noexcept { return phosphorAmount; }

    static constexpr int tickIntervalMs = 16;
    static constexpr double maxSampleRate = 768000.0;
    // The smallest working FIFO size a view's rings run with: two ticks at the highest rate,
    // so that neither an on-time nor a somewhat late tick finds a FIFO full.
    static constexpr int minFifoWorkingSize = 2 * static_cast<int> (maxSampleRate * tickIntervalMs / 1000.0);

protected:
    virtual void paintContent (juce::Graphics& g) = 0;
    // After every drain, also when nothing arrived. A view sets needsRepaint when what it
    // draws changed; new samples alone do not repaint.
    virtual void processDrainedData (int numNewSamples) = 0;
    virtual void onSampleRateChanged() {}

    // One tick without the repaint; returns whether the view needs one.
    bool runTick();

    // Repaints the part of the area (in this component's coordinates) that no opaque
    // component in front of this one covers: a panel open over the view is not redrawn
    // under it on every tick.
    void repaintUncovered (juce::Rectangle<int> area);

    // Whether every sample a ring's histories hold is zero: a view can keep what it drew.
    static bool historyIsSilent (const AudioRingBuffer& source) noexcept;

    AudioRingBuffer ring;
    double currentSampleRate = 44100.0;
    // Set by a view to force one repaint on the next tick.
    bool needsRepaint = false;

private:
    void applyPhosphorEffect();

    std::atomic<double> pendingSampleRate { 0.0 };
    juce::RectangleList<int> uncoveredArea;
    std::vector<float> vignetteColumns;
    std::array<float, 256> phosphorLut {};
    bool phosphorLutReady = false;
    juce::Random phosphorRandom;
    int phosphorFrame = 0;
    juce::Image phosphorImage;
    float phosphorAmount = 0.0f;
    float phosphorTarget = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualizerBase)
};
