#include "core/ParameterListener.h"

ParameterListener::ParameterListener (juce::AudioProcessorValueTreeState& tree, IDSPProcessor& dspToDrive)
    : parameters (tree), dsp (dspToDrive)
{
}

ParameterListener::~ParameterListener()
{
    for (auto* paramId : kTrackedParameterIDs)
        parameters.removeParameterListener (paramId, this);
}

void ParameterListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    forward (parameterID, newValue);
}

void ParameterListener::updateAllParameters() const
{
    for (auto* paramId : kTrackedParameterIDs)
        if (auto* value = parameters.getRawParameterValue (paramId))
            forward (paramId, value->load());
}

void ParameterListener::forward (const juce::String& parameterID, float v) const
{
    if (parameterID == "gain")
        dsp.setGain (v);
    else if (parameterID == "dryWet")
        dsp.setDryWet (v / 100.0f);
    else if (parameterID == "bypass")
        dsp.setBypassed (v > 0.5f);
    // The output enables are on from 0.5 up, as the framework's boolean parameter reads
    // them, so the DSP agrees with the footer's icons and the keys.
    else if (parameterID == "outputPrimaryEnable")
        dsp.setPrimaryEnabled (v >= 0.5f);
    else if (parameterID == "outputSecondaryEnable")
        dsp.setSecondaryEnabled (v >= 0.5f);
    else if (parameterID == "transientLength")
        dsp.setTransientLength (v);
}
