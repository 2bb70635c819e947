/*
 * A minimal audio processor whose only job is to own a parameter tree, built from the plug-in's
 * parameter layout unless another layout is given, plus a helper that moves one parameter. All of
 * its audio, program and state overrides do nothing, so a test touches only the public `tree`.
 * `setPlainValue` turns a plain value into the parameter's normalised 0..1 value and sets it with
 * host notification, so tree listeners and attachments see the change.
 */
#pragma once

#include "core/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmo::test
{
// The smallest processor that can own the plug-in's parameter tree.
class ParameterTestProcessor : public juce::AudioProcessor
{
public:
    ParameterTestProcessor() : ParameterTestProcessor (ParameterLayout::createParameterLayout()) {}
    // The layout is moved into the tree; the tree is given no undo manager.
    explicit ParameterTestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, nullptr, "Parameters", std::move (layout)) {}

    const juce::String getName() const override { return "ParameterTestProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

// Sets a parameter from its plain value the way a host or an attachment would.
inline void setPlainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    // The id must name a parameter of this tree.
    auto* param = tree.getParameter (id);
    // convertTo0to1 maps through the parameter's range: for a linear 0..10 range, 2.5 becomes
    // 0.25.
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}
}
