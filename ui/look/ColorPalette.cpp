/*
 * Holds three fixed colour tables and the 19 live colour variables that the interface reads. The
 * variables start with the balanced values. setTheme picks a table through tableFor and copies it
 * entry by entry into the variables through variableAt, whose pointer list must follow Index order
 * exactly.
 */
#include "ui/look/ColorPalette.h"

namespace ColorPalette
{
namespace
{
    // One 0xAARRGGBB word per Index entry, in Index order. A missing word compiles and becomes
    // zero because std::array zero-fills the remaining entries, so a new colour needs a word in
    // all three tables.
    constexpr std::array<juce::uint32, Index::count> kDarkValues {
        0xff0d0f0d, 0xff111411, 0xff1a1f1a, 0xff2a2d2b, 0xff1e221e,
        0xff3dcc6e, 0xffffff00, 0xff1e6ecc, 0xff4499ff, 0xffff66aa,
        0xffffffff, 0xffe0e0e0, 0xff556055, 0xff666666, 0xff0d0f0d,
        0xccffffff, 0xb3ffffff, 0xb3ffb6c1, 0xff807820
    };

    constexpr std::array<juce::uint32, Index::count> kLightValues {
        0xffffffff, 0xffffffff, 0xffb6b3ac, 0xff9c988f, 0xffaaa69e,
        0xff165b33, 0xff885810, 0xff1e5a8e, 0xff236f9e, 0xffa53c80,
        0xff15181d, 0xff2c313a, 0xff5c626d, 0xff888e99, 0xffffffff,
        0xcc15181d, 0xb32c313a, 0xb3d47896, 0xff6e747f
    };

    constexpr std::array<juce::uint32, Index::count> kBalancedValues {
        0xff1a1c24, 0xff2c3038, 0xff363c46, 0xff474e58, 0xff3c4450,
        0xff45b97c, 0xffcf9a3d, 0xff4c8bd8, 0xff5ea9f2, 0xffe075ac,
        0xfff4f7fa, 0xffd2dae4, 0xff8893a0, 0xff93a0af, 0xff1a1c24,
        0xccf4f7fa, 0xb3f4f7fa, 0xb3ffb3c7, 0xff807820
    };

    ThemeColours makeTable (const std::array<juce::uint32, Index::count>& values)
    {
        ThemeColours table;
        for (size_t i = 0; i < values.size(); ++i)
            table[i] = juce::Colour (values[i]);
        return table;
    }
}

const ThemeColours darkTheme = makeTable (kDarkValues);
const ThemeColours lightTheme = makeTable (kLightValues);
const ThemeColours balancedTheme = makeTable (kBalancedValues);

// Initialised from the raw words rather than the tables: other translation units may read
// the palette during their own static initialisation.
juce::Colour background { kBalancedValues[Index::background] };
juce::Colour panel { kBalancedValues[Index::panel] };
juce::Colour grid { kBalancedValues[Index::grid] };
juce::Colour border { kBalancedValues[Index::border] };
juce::Colour spectrumBorder { kBalancedValues[Index::spectrumBorder] };
juce::Colour primaryGreen { kBalancedValues[Index::primaryGreen] };
juce::Colour secondaryAmber { kBalancedValues[Index::secondaryAmber] };
juce::Colour blueAccent { kBalancedValues[Index::blueAccent] };
juce::Colour refPrimaryBlue { kBalancedValues[Index::refPrimaryBlue] };
juce::Colour refSecondaryPink { kBalancedValues[Index::refSecondaryPink] };
juce::Colour textBright { kBalancedValues[Index::textBright] };
juce::Colour textLight { kBalancedValues[Index::textLight] };
juce::Colour textMuted { kBalancedValues[Index::textMuted] };
juce::Colour textDimmed { kBalancedValues[Index::textDimmed] };
juce::Colour pillInactiveBg { kBalancedValues[Index::pillInactiveBg] };
juce::Colour panelHeading { kBalancedValues[Index::panelHeading] };
juce::Colour swatchBorder { kBalancedValues[Index::swatchBorder] };
juce::Colour hintPink { kBalancedValues[Index::hintPink] };
juce::Colour axisTextColor { kBalancedValues[Index::axisTextColor] };

Theme currentTheme = Balanced;

juce::Colour& variableAt (int index) noexcept
{
    // Built on the first call; each address must sit at its Index position, so a new colour needs
    // an entry here as well.
    static juce::Colour* const variables[Index::count] {
        &background, &panel, &grid, &border, &spectrumBorder,
        &primaryGreen, &secondaryAmber, &blueAccent, &refPrimaryBlue, &refSecondaryPink,
        &textBright, &textLight, &textMuted, &textDimmed, &pillInactiveBg,
        &panelHeading, &swatchBorder, &hintPink, &axisTextColor
    };
    jassert (index >= 0 && index < Index::count);
    // Out-of-range indexes assert in debug builds and are clamped otherwise, so -1 reads
    // background and 40 reads axisTextColor.
    return *variables[juce::jlimit (0, Index::count - 1, index)];
}

const ThemeColours& tableFor (Theme theme) noexcept
{
    // Dark is the fallback for any value outside the enumeration, unlike themeFromStoredValue,
    // whose fallback is balanced.
    switch (theme)
    {
        case Light:    return lightTheme;
        case Balanced: return balancedTheme;
        case Dark:
        default:       return darkTheme;
    }
}

void setTheme (Theme theme)
{
    // The recorded theme is the value passed in, even when it is out of range and the dark table
    // is the one applied.
    currentTheme = theme;
    const auto& table = tableFor (theme);
    for (int i = 0; i < Index::count; ++i)
        variableAt (i) = table[(size_t) i];
}

Theme themeFromStoredValue (int storedValue) noexcept
{
    // A stored 1 gives Light, while 5 or -1 both give Balanced.
    return (storedValue >= Dark && storedValue <= Balanced) ? static_cast<Theme> (storedValue) : Balanced;
}

juce::Colour halfBrightness (juce::Colour c) noexcept
{
    // Each channel is halved and truncated, so a red of 69 becomes 34, and alpha keeps its value.
    return juce::Colour ((juce::uint8) (c.getRed() * 0.5f), (juce::uint8) (c.getGreen() * 0.5f),
                         (juce::uint8) (c.getBlue() * 0.5f), c.getAlpha());
}
}
