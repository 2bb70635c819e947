#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The themed colours of the whole user interface. The named variables are process-wide and
// are overwritten in place by setTheme; components read them directly and repaint or
// re-theme themselves when their owner asks.
namespace ColorPalette
{
enum Theme : int
{
    Dark = 0,
    Light = 1,
    Balanced = 2
};

// Positions in a theme table, in the order of the named variables.
namespace Index
{
    enum : int
    {
        background,
        panel,
        grid,
        border,
        spectrumBorder,
        primaryGreen,
        secondaryAmber,
        blueAccent,
        refPrimaryBlue,
        refSecondaryPink,
        textBright,
        textLight,
        textMuted,
        textDimmed,
        pillInactiveBg,
        panelHeading,
        swatchBorder,
        hintPink,
        axisTextColor,
        count
    };
}

using ThemeColours = std::array<juce::Colour, Index::count>;

extern const ThemeColours darkTheme;
extern const ThemeColours lightTheme;
extern const ThemeColours balancedTheme;

extern juce::Colour background;
extern juce::Colour panel;
extern juce::Colour grid;
extern juce::Colour border;
extern juce::Colour spectrumBorder;
extern juce::Colour primaryGreen;
extern juce::Colour secondaryAmber;
extern juce::Colour blueAccent;
extern juce::Colour refPrimaryBlue;
extern juce::Colour refSecondaryPink;
extern juce::Colour textBright;
extern juce::Colour textLight;
extern juce::Colour textMuted;
extern juce::Colour textDimmed;
extern juce::Colour pillInactiveBg;
extern juce::Colour panelHeading;
extern juce::Colour swatchBorder;
extern juce::Colour hintPink;
extern juce::Colour axisTextColor;

extern Theme currentTheme;

// Overwrites the 19 variables with the theme's values (1 light, 2 balanced, anything else
// dark). Notifies nobody.
void setTheme (Theme theme);

// The table of a theme number, with the same choice as setTheme.
const ThemeColours& tableFor (Theme theme) noexcept;

// The variable at a table position, so a loop can compare or copy all 19.
juce::Colour& variableAt (int index) noexcept;

// A stored "uiTheme" value: anything outside 0..2 counts as balanced.
Theme themeFromStoredValue (int storedValue) noexcept;

// The colour at half its brightness, alpha kept: the dark end of the widgets' fill gradients.
juce::Colour halfBrightness (juce::Colour c) noexcept;
}
