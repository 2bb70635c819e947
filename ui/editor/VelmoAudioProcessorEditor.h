#pragma once

#include "ui/look/VelmoLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VelmoAudioProcessor;

class VelmoAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int kDefaultWidth = 1100;
    static constexpr int kDefaultHeight = 600;

    explicit VelmoAudioProcessorEditor (VelmoAudioProcessor& owner);
    ~VelmoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    // First member: the shared look-and-feel outlives every child.
    juce::SharedResourcePointer<VelmoLnfHolder> lnfHolder;
    VelmoAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoAudioProcessorEditor)
};
