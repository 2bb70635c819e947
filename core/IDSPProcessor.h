/*
 * Interface of the processing chain. It is prepared with a ProcessSpec and then processes buffers
 * in place. Its setters take a channel mode, gain in decibels, a dry/wet amount, bypass, the two
 * channel enables and a transient length in milliseconds. It also exposes the peak read-outs of
 * IPeakLevelSource.
 */
#pragma once

#include "core/IPeakLevelSource.h"
#include "core/SharedTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

class IDSPProcessor : public IPeakLevelSource
{
public:
    ~IDSPProcessor() override = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;
    virtual void reset() = 0;
    virtual void setOutputMode (ChannelMode mode) = 0;
    virtual void setGain (float decibels) = 0;
    virtual void setDryWet (float amount) = 0;
    virtual void setBypassed (bool shouldBypass) = 0;
    virtual void setPrimaryEnabled (bool enabled) = 0;
    virtual void setSecondaryEnabled (bool enabled) = 0;
    virtual void setTransientLength (float milliseconds) = 0;
};
