/*
 * Reads untyped tree properties as checked numbers: readNumber rejects absent, void and non-finite
 * values, and readInt and readBool build on it, so each returns nothing exactly when readNumber
 * does.
 */
#include "core/StoredValue.h"

#include <cmath>
#include <limits>

namespace StoredValue
{
std::optional<double> readNumber (const juce::ValueTree& state, const juce::Identifier& key)
{
    const auto* value = state.getPropertyPointer (key);
    if (value == nullptr || value->isVoid() || value->isUndefined())
        return std::nullopt;

    // "nan" and "inf" parse as numbers; they are no setting anyone made.
    const auto number = static_cast<double> (*value);
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

std::optional<int> readInt (const juce::ValueTree& state, const juce::Identifier& key)
{
    const auto number = readNumber (state, key);
    if (! number)
        return std::nullopt;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    // Truncating before limiting in double means -2.9 gives -2 and 3e10 gives the int maximum,
    // never an out-of-range cast.
    return static_cast<int> (juce::jlimit (lowest, highest, std::trunc (*number)));
}

std::optional<bool> readBool (const juce::ValueTree& state, const juce::Identifier& key)
{
    const auto number = readNumber (state, key);
    if (! number)
        return std::nullopt;

    const auto& value = state[key];
    if (! value.isString())
        return static_cast<bool> (value);

    const auto text = value.toString().trim();
    // So text "2" is on, while text "0.7" truncates to 0 and is off.
    return std::trunc (*number) != 0.0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
}
}
