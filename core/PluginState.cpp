#include "core/PluginState.h"

#include "core/GuardedXml.h"
#include "core/StoredValue.h"
#include "core/TextDecoding.h"

#include <algorithm>
#include <cmath>

namespace
{
// Our chunks hold about twenty elements of at most thirty attributes.
constexpr int kMaxElements = 256;
constexpr int kMaxAttributes = 256;

const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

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
    const auto findStored = [&stored] (const juce::String& id)
    {
        for (const auto& child : stored)
            if (child.hasType (paramType) && child[idProperty].toString() == id)
                return child;
        return juce::ValueTree();
    };

    // In the order the framework keeps, so that a restored state saves as it was stored.
    juce::ValueTree state (parameters.state.getType());
    for (const auto& currentChild : parameters.state)
    {
        const auto id = currentChild[idProperty].toString();
        auto* ranged = parameters.getParameter (id);
        const auto* current = parameters.getRawParameterValue (id);
        if (ranged == nullptr || current == nullptr || state.getChildWithProperty (idProperty, id).isValid())
            continue;

        const auto& range = ranged->getNormalisableRange();
        auto value = static_cast<double> (current->load());
        if (const auto child = findStored (id); child.isValid())
        {
            const auto storedValue = static_cast<double> (child[valueProperty]);
            value = child.hasProperty (valueProperty) && std::isfinite (storedValue)
                      ? juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), storedValue)
                      : static_cast<double> (ranged->convertFrom0to1 (ranged->getDefaultValue()));
        }

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, static_cast<float> (value), nullptr);
        state.appendChild (child, nullptr);
    }
    return state;
}

void PluginState::restoreParameters (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& stored)
{
    parameters.replaceState (prepareParameterState (parameters, stored));

    // A value the parameter snapped or rounded reads back as the parameter holds it. Writing
    // the value the parameter already has does not move it again.
    for (auto child : parameters.state)
        if (const auto* applied = parameters.getRawParameterValue (child[idProperty].toString()))
            child.setProperty (valueProperty, applied->load(), nullptr);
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

    // The text ends at the length given, at the chunk's end or at a zero byte, whichever
    // comes first. Only valid UTF-8 becomes a string: a sequence cut short at its end would
    // lead every reader of the string past the terminator.
    const auto* text = bytes + 8;
    const auto textSize = static_cast<size_t> (std::find (text, text + juce::jmin (length, size - 8), '\0') - text);
    const auto decoded = TextDecoding::fromUtf8 (text, textSize);
    if (! decoded)
        return false;

    const auto xml = GuardedXml::parse (*decoded, kMaxElements);
    if (xml == nullptr)
        return false;

    const auto root = GuardedXml::toValueTree (*xml, kMaxAttributes);
    if (! root.hasType (stateIdentifier))
        return false;
    if (StoredValue::readInt (root, versionIdentifier) != formatVersion)
        return false;

    const auto storedParameters = root.getChildWithName (parameters.state.getType());
    if (! storedParameters.isValid())
        return false;

    restoreParameters (parameters, storedParameters);

    if (const auto storedDisplay = findDisplayChild (root, display.getType()); storedDisplay.isValid())
        display = storedDisplay.createCopy();
    return true;
}
