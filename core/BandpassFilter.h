#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// Fourth-order band-pass or notch: two equal second-order sections in series. The editor
// writes the four settings from the message thread, `enabled` last with release order;
// the audio thread reads `enabled` first with acquire order.
class BandpassFilter
{
public:
    BandpassFilter();

    // Stores the settings in the order the audio thread relies on: the enable flag last.
    void setSettings (bool shouldBeEnabled, float newFrequencyHz, float newQ, bool shouldNotch) noexcept;

    // Message thread, while no block runs.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Audio thread, in place.
    void process (juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    std::atomic<bool> enabled { false };
    std::atomic<float> frequencyHz { 1000.0f };
    std::atomic<float> q { 1.0f };
    std::atomic<bool> notch { false };

private:
    using Section = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    void updateCoefficients (float f, float qValue, bool isNotch) noexcept;

    Section stage1, stage2;
    double sampleRate = 44100.0;
    float lastFrequencyHz = -1.0f;
    float lastQ = -1.0f;
    bool lastNotch = false;

    JUCE_DECLARE_NON_COPYABLE (BandpassFilter)
};
