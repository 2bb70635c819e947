#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A view that draws the reference signal. Called on the audio thread; the buffer is valid
// only during the call.
class IGhostDataSink
{
public:
    virtual ~IGhostDataSink() = default;

    virtual void pushGhostData (const juce::AudioBuffer<float>& buffer) = 0;
};
