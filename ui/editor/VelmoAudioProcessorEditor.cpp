#include "ui/editor/VelmoAudioProcessorEditor.h"

#include "core/VelmoAudioProcessor.h"

VelmoAudioProcessorEditor::VelmoAudioProcessorEditor (VelmoAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), audioProcessor (owner),
      notedStateGeneration (owner.getStateGeneration())
{
    setSize (kDefaultWidth, kDefaultHeight);
}

VelmoAudioProcessorEditor::~VelmoAudioProcessorEditor() = default;

void VelmoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1c24));
}

void VelmoAudioProcessorEditor::pushDisplayStateToProcessor()
{
    if (captureDisplayState == nullptr || audioProcessor.getStateGeneration() != notedStateGeneration)
        return;

    audioProcessor.replaceDisplayState (captureDisplayState());
}
