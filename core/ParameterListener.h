#pragma once

#include "core/IDSPProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Forwards the six signal-path parameters into the DSP. Runs on whichever thread changed
// a parameter (the audio thread under automation): it only stores values.
class ParameterListener : public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr std::array<const char*, 6> kTrackedParameterIDs {
        "gain", "dryWet", "bypass", "outputPrimaryEnable", "outputSecondaryEnable", "transientLength"
    };

    ParameterListener (juce::AudioProcessorValueTreeState& tree, IDSPProcessor& dspToDrive);
    ~ParameterListener() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void updateAllParameters() const;

private:
    void forward (const juce::String& parameterID, float value) const;

    juce::AudioProcessorValueTreeState& parameters;
    IDSPProcessor& dsp;

    JUCE_DECLARE_NON_COPYABLE (ParameterListener)
};
