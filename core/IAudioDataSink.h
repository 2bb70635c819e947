#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A view that receives the plug-in's audio. The buffers passed in are valid only during
// the call; implementations copy what they keep and never wait or allocate.
class IAudioDataSink
{
public:
    virtual ~IAudioDataSink() = default;

    // Audio thread: one block for the view.
    virtual void pushStereoData (const juce::AudioBuffer<float>& buffer) = 0;

    // Any thread: the host's sample rate, applied by the view on its own timer.
    virtual void setSampleRate (double sampleRate) = 0;

    // Audio thread: beat position in quarter notes at the block's end. The loop length comes
    // before the loop start; both are 0 when the host does not loop.
    virtual void setTransportPosition (double ppqPosition, bool isPlaying, double loopLengthPpq, double loopStartPpq)
    {
        juce::ignoreUnused (ppqPosition, isPlaying, loopLengthPpq, loopStartPpq);
    }
};
