#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// How a value stored in a tree from outside (a host chunk, a preset) reads. Absent when
// missing or when it is not a finite number; text is read as the number it spells, never
// through the framework's integer parser, whose negation of the lowest integer overflows.
namespace StoredValue
{
std::optional<double> readNumber (const juce::ValueTree& state, const juce::Identifier& key);

// The number truncated and limited to the range of int.
std::optional<int> readInt (const juce::ValueTree& state, const juce::Identifier& key);

// Non-zero, or text reading "true" or "yes", is on.
std::optional<bool> readBool (const juce::ValueTree& state, const juce::Identifier& key);
}
