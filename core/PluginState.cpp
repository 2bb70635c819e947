#include "core/PluginState.h"

#include "core/GuardedXml.h"

#include <cmath>
#include <cstring>

namespace
{
// Our chunks hold about twenty elements.
constexpr int kMaxElements = 256;

juce::ValueTree findDisplayChild (const juce::ValueTree& root, const juce::Identifier& currentType)
{
    if (auto child = root.getChildWithName (currentType); child.isValid())
        return child;

    // The display tree had an older name; either name restores it.
    if (currentType != PluginState::displayIdentifier && currentType != PluginState::legacyDisplayIdentifier)
        return {};
    for (const auto& name : { PluginState::displayIdentifier, PluginState::legacyDisplayIdentifier })
        if (auto child = root.getChildWithName (name); child.isValid())
            return child;
    return {};
}
}

juce::ValueTree PluginState::prepareParameterState (const juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& stored)
{
    static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    auto state = stored.createCopy();
    for (auto child : state)
    {
        if (child.hasType (paramType) && child.hasProperty (valueProperty)
            && ! std::isfinite (static_cast<double> (child[valueProperty])))
            child.removeProperty (valueProperty, nullptr);
    }

    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || state.getChildWithProperty (idProperty, ranged->paramID).isValid())
            continue;
        if (auto* current = parameters.getRawParameterValue (ranged->paramID))
        {
            juce::ValueTree child (paramType);
            child.setProperty (idProperty, ranged->paramID, nullptr);
            child.setProperty (valueProperty, current->load(), nullptr);
            state.appendChild (child, nullptr);
        }
    }
    return state;
}

void PluginState::serialize (const juce::ValueTree& parameterState, const juce::ValueTree& display, juce::MemoryBlock& destData)
{
    juce::ValueTree root (stateIdentifier);
    root.setProperty (versionIdentifier, formatVersion, nullptr);
    if (parameterState.isValid())
        root.appendChild (parameterState.createCopy(), nullptr);
    if (display.isValid())
        root.appendChild (display.createCopy(), nullptr);

    if (auto xml = root.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

bool PluginState::deserialize (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& display, const void* data, int size)
{
    if (data == nullptr || size <= 8)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return false;

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return false;

    // Decode from a zero-padded copy: a multi-byte sequence cut off at the end must not make
    // the decoder read past the host's buffer.
    const auto textSize = juce::jmin (length, size - 8);
    juce::HeapBlock<char> text (static_cast<size_t> (textSize) + 4, true);
    std::memcpy (text.get(), bytes + 8, static_cast<size_t> (textSize));

    const auto xml = GuardedXml::parse (juce::String (juce::CharPointer_UTF8 (text.get()),
                                                      juce::CharPointer_UTF8 (text.get() + textSize)),
                                        kMaxElements);
    if (xml == nullptr)
        return false;

    const auto root = juce::ValueTree::fromXml (*xml);
    if (! root.hasType (stateIdentifier))
        return false;
    if (static_cast<int> (root.getProperty (versionIdentifier, 0)) != formatVersion)
        return false;

    const auto storedParameters = root.getChildWithName (parameters.state.getType());
    if (! storedParameters.isValid())
        return false;

    parameters.replaceState (prepareParameterState (parameters, storedParameters));

    if (const auto storedDisplay = findDisplayChild (root, display.getType()); storedDisplay.isValid())
        display = storedDisplay.createCopy();
    return true;
}
