#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace velmo::test
{
// A play head whose answer a test sets; with no position set it reports none, like a host
// that cannot tell.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! position)
            return {};
        return *position;
    }

    void setPosition (const PositionInfo& info) { position = info; }
    void clearPosition() { position.reset(); }

    // A transport at the given tempo and position, optionally looping between two ppq points.
    static PositionInfo makePosition (bool playing, std::optional<double> bpm, std::optional<double> ppq,
                                      std::optional<LoopPoints> loop = std::nullopt, bool looping = false)
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        if (bpm)
            info.setBpm (*bpm);
        if (ppq)
            info.setPpqPosition (*ppq);
        if (loop)
            info.setLoopPoints (*loop);
        info.setIsLooping (looping);
        return info;
    }

private:
    std::optional<PositionInfo> position;
};
}
