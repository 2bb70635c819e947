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

    // Writes what the window shows into the processor's display state. Skipped while no
    // capture is wired or a restore happened that this editor has not applied yet, so the
    // restored state is not overwritten. The processor's state save calls it on the message thread.
    void pushDisplayStateToProcessor();

    // Captures the current display state as a "Display" tree; assigned by the editor's owner
    // of the display state. Unassigned, nothing is pushed.
    std::function<juce::ValueTree()> captureDisplayState;

private:
    // First member: the shared look-and-feel outlives every child.
    juce::SharedResourcePointer<VelmoLnfHolder> lnfHolder;
    VelmoAudioProcessor& audioProcessor;
    int notedStateGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoAudioProcessorEditor)
};
