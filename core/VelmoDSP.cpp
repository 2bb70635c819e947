#include "core/VelmoDSP.h"

void VelmoDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    loudnessMeter.prepare (newSpec.sampleRate);
    prepared = true;
}

void VelmoDSP::process (juce::AudioBuffer<float>& buffer)
{
    if (! prepared || bypassed.load())
        return;

    // Last step: the loudness of the block as it leaves the signal path.
    loudnessMeter.process (buffer);
}

void VelmoDSP::reset()
{
}

void VelmoDSP::setOutputMode (ChannelMode mode) { outputMode.store (mode); }
void VelmoDSP::setGain (float decibels) { gainDb.store (decibels); }
void VelmoDSP::setDryWet (float amount) { dryWet.store (juce::jlimit (0.0f, 1.0f, amount)); }
void VelmoDSP::setBypassed (bool shouldBypass) { bypassed.store (shouldBypass); }
void VelmoDSP::setPrimaryEnabled (bool enabled) { primaryEnabled.store (enabled); }
void VelmoDSP::setSecondaryEnabled (bool enabled) { secondaryEnabled.store (enabled); }
void VelmoDSP::setTransientLength (float milliseconds) { transientLengthMs.store (milliseconds); }
