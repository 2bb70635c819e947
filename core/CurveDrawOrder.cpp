#include "core/CurveDrawOrder.h"

#include "core/AnalyzerSettings.h"

#include <algorithm>

void CurveDrawOrder::save() const
{
    juce::StringArray parts;
    for (auto type : *this)
        parts.add (juce::String (type));

    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue ("curveDrawOrder", parts.joinIntoString (","));
        props->saveIfNeeded();
    }
}

namespace
{
// Leading blanks, a sign and the leading digits; other text reads as 0. A long number
// saturates: the framework's reading wraps it round into a small one, and overflows on the
// most negative int.
int64_t leadingNumber (const juce::String& piece)
{
    constexpr int64_t limit = 1LL << 32;
    auto p = piece.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    int64_t value = 0;
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min (limit, value * 10 + (*p - '0'));
    return negative ? -value : value;
}
}

std::optional<CurveDrawOrder> CurveDrawOrder::parse (const juce::String& text, int32_t numTypes)
{
    CurveDrawOrder order;
    for (const auto& piece : juce::StringArray::fromTokens (text, ",", {}))
        if (const auto type = leadingNumber (piece); type >= 0 && type < numTypes)
            order.push_back (static_cast<int32_t> (type));

    if (static_cast<int32_t> (order.size()) != numTypes)
        return std::nullopt;
    return order;
}

std::optional<CurveDrawOrder> CurveDrawOrder::load (int32_t numTypes)
{
    juce::String text;
    {
        AnalyzerSettings::ScopedProperties props;
        if (props)
            text = props->getValue ("curveDrawOrder");
    }
    return parse (text, numTypes);
}
