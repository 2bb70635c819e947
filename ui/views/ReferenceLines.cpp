#include "ui/views/ReferenceLines.h"

ReferenceLines::ReferenceLines()
{
    const auto& defaults = defaultLineUp();
    for (int i = 0; i < kMaxLines; ++i)
        lines[static_cast<size_t> (i)] = i < kDefaultCount ? defaults[static_cast<size_t> (i)] : makeAddedLine (i);
}

const std::array<ReferenceLineConfig, ReferenceLines::kDefaultCount>& ReferenceLines::defaultLineUp()
{
    static const std::array<ReferenceLineConfig, kDefaultCount> lineUp { {
        { 0.0f, -30.0f, juce::Colour (0xff888888), "Flat", false },
        { -3.0f, -30.0f, juce::Colour (0xff44aa88), "Pink", false },
        { -4.5f, -30.0f, juce::Colour (0xff8844aa), "Beige", false },
        { -6.0f, -30.0f, juce::Colour (0xffaa4444), "Red", false },
    } };
    return lineUp;
}

ReferenceLineConfig ReferenceLines::makeAddedLine (int index)
{
    static const std::array<juce::uint32, 6> palette { 0xff4488aa, 0xffaa8844, 0xff88aa44,
                                                       0xffaa4488, 0xff44aaaa, 0xff8888aa };
    const auto slot = static_cast<size_t> (((index % 6) + 6) % 6);
    return { 0.0f, -30.0f, juce::Colour (palette[slot]), "Line " + juce::String (index + 1), true };
}
