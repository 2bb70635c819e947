#include "ui/editor/VelmoAudioProcessorEditor.h"

#include "core/VelmoAudioProcessor.h"
#include "ui/look/ColorPalette.h"

VelmoAudioProcessorEditor::VelmoAudioProcessorEditor (VelmoAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), audioProcessor (owner),
      notedStateGeneration (owner.getStateGeneration())
{
    setLookAndFeel (&lnfHolder->lookAndFeel);
    setSize (kDefaultWidth, kDefaultHeight);
}

VelmoAudioProcessorEditor::~VelmoAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

void VelmoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ColorPalette::background);
}

void VelmoAudioProcessorEditor::pushDisplayStateToProcessor()
{
    if (captureDisplayState == nullptr || audioProcessor.getStateGeneration() != notedStateGeneration)
        return;

    audioProcessor.replaceDisplayState (captureDisplayState());
}
