/*
 * Tests the process-wide colour palette. It has three theme tables indexed by Index constants,
 * live colour variables that setTheme overwrites from one table, and a mapping from a stored
 * integer back to a Theme. The live variables outlive each test, and the first test relies on the
 * balanced state holding before any theme is set. Further tests pin chosen table entries by value
 * and check relations inside each table. They also confirm that setTheme copies every variable
 * without altering the tables.
 */
#include "ui/look/ColorPalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace ColorPalette;

// The palette is process-wide: leave it balanced for the next test.
class ColorPaletteTest : public testing::Test
{
protected:
    void TearDown() override { setTheme (Balanced); }
};

// Comparing the raw ARGB word keeps alpha in the check and prints plain numbers on failure.
juce::uint32 argb (juce::Colour c) { return c.getARGB(); }

TEST_F (ColorPaletteTest, HoldsTheBalancedColoursBeforeAnyThemeIsSet)
{
    EXPECT_EQ (currentTheme, Balanced);
    EXPECT_EQ (argb (background), 0xff1a1c24u);
    EXPECT_EQ (argb (blueAccent), 0xff4c8bd8u);
    EXPECT_EQ (argb (axisTextColor), 0xff807820u);
    // Covers every live variable, not only the three named above: each one, read through
    // variableAt, must equal the balanced table at the same position.
    for (int i = 0; i < Index::count; ++i)
        EXPECT_EQ (variableAt (i), balancedTheme[(size_t) i]) << "colour " << i;
}

TEST_F (ColorPaletteTest, TablesHoldTheThemeValuesAtTheirPositions)
{
    // Each row names one index and the ARGB word expected at that position in the dark, light and
    // balanced tables; entries with alpha below 0xff are stored with that alpha.
    struct Case { int index; juce::uint32 dark, light, balanced; };
    const Case cases[] = {
        { Index::background,       0xff0d0f0d, 0xffffffff, 0xff1a1c24 },
        { Index::panel,            0xff111411, 0xffffffff, 0xff2c3038 },
        { Index::spectrumBorder,   0xff1e221e, 0xffaaa69e, 0xff3c4450 },
        { Index::secondaryAmber,   0xffffff00, 0xff885810, 0xffcf9a3d },
        { Index::refPrimaryBlue,   0xff4499ff, 0xff236f9e, 0xff5ea9f2 },
        { Index::refSecondaryPink, 0xffff66aa, 0xffa53c80, 0xffe075ac },
        { Index::textMuted,        0xff556055, 0xff5c626d, 0xff8893a0 },
        { Index::textDimmed,       0xff666666, 0xff888e99, 0xff93a0af },
        { Index::hintPink,         0xb3ffb6c1, 0xb3d47896, 0xb3ffb3c7 },
        { Index::axisTextColor,    0xff807820, 0xff6e747f, 0xff807820 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (argb (darkTheme[(size_t) c.index]), c.dark) << "colour " << c.index;
        EXPECT_EQ (argb (lightTheme[(size_t) c.index]), c.light) << "colour " << c.index;
        EXPECT_EQ (argb (balancedTheme[(size_t) c.index]), c.balanced) << "colour " << c.index;
    }
}

TEST_F (ColorPaletteTest, ThemeTablesKeepTheirInvariants)
{
    // Walking the three tables through pointers applies the same relations to each; changing one
    // entry of a pair breaks them unless its partner changes too.
    for (const auto* table : { &darkTheme, &lightTheme, &balancedTheme })
    {
        const auto at = [table] (int i) { return (*table)[(size_t) i]; };
        EXPECT_EQ (at (Index::pillInactiveBg), at (Index::background));
        EXPECT_EQ (at (Index::panelHeading), at (Index::textBright).withAlpha ((juce::uint8) 0xcc));
        EXPECT_EQ (at (Index::swatchBorder).getAlpha(), 0xb3);
        EXPECT_EQ (at (Index::hintPink).getAlpha(), 0xb3);
    }

    // The swatch border is a text colour at alpha 0xb3, but the light theme takes it from
    // textLight where the dark and balanced themes use textBright.
    const auto swatchBase = [] (const ThemeColours& t, int i) { return t[(size_t) i].withAlpha ((juce::uint8) 0xb3); };
    EXPECT_EQ (darkTheme[Index::swatchBorder], swatchBase (darkTheme, Index::textBright));
    EXPECT_EQ (balancedTheme[Index::swatchBorder], swatchBase (balancedTheme, Index::textBright));
    EXPECT_EQ (lightTheme[Index::swatchBorder], swatchBase (lightTheme, Index::textLight));
    EXPECT_EQ (argb (lightTheme[Index::panel]), 0xffffffffu);
}

TEST_F (ColorPaletteTest, SetThemeWritesEveryVariableFromItsTable)
{
    // Light appears twice, so reapplying a theme after another is checked, and the loop ends on
    // Light for the checks that follow it.
    const std::pair<Theme, const ThemeColours*> themes[] = {
        { Dark, &darkTheme }, { Light, &lightTheme }, { Balanced, &balancedTheme }, { Light, &lightTheme }
    };

    for (const auto& [theme, table] : themes)
    {
        setTheme (theme);
        EXPECT_EQ (currentTheme, theme);
        for (int i = 0; i < Index::count; ++i)
            EXPECT_EQ (variableAt (i), (*table)[(size_t) i]) << "theme " << theme << " colour " << i;
    }

    // The last theme applied in the loop is Light, so the named variables now hold light values.
    EXPECT_EQ (argb (background), 0xffffffffu);
    EXPECT_EQ (argb (textLight), 0xff2c313au);
}

TEST_F (ColorPaletteTest, SetThemeLeavesTheTablesAloneAndIsIdempotent)
{
    // A copy taken before any setTheme call, so the test can show that applying a theme reads from
    // the tables and never writes into them.
    const auto balancedBefore = balancedTheme;
    setTheme (Dark);
    setTheme (Dark);
    EXPECT_EQ (argb (background), 0xff0d0f0du);
    EXPECT_EQ (argb (secondaryAmber), 0xffffff00u);
    EXPECT_EQ (balancedTheme, balancedBefore);
    EXPECT_EQ (argb (balancedTheme[Index::background]), 0xff1a1c24u);
}

TEST_F (ColorPaletteTest, AnUnknownThemeNumberGivesTheDarkColours)
{
    // 5 matches none of Dark, Light or Balanced, and setTheme falls back to the dark table for it.
    setTheme (static_cast<Theme> (5));
    EXPECT_EQ (argb (background), 0xff0d0f0du);
    EXPECT_EQ (argb (primaryGreen), 0xff3dcc6eu);
}

TEST_F (ColorPaletteTest, StoredThemeOutsideTheRangeCountsAsBalanced)
{
    // Only 0, 1 and 2 map to their own themes; any other stored integer, negative ones included,
    // gives Balanced, unlike setTheme, whose fallback is Dark.
    const std::pair<int, Theme> cases[] = { { 0, Dark }, { 1, Light }, { 2, Balanced },
                                            { 3, Balanced }, { 7, Balanced }, { -1, Balanced } };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ (themeFromStoredValue (stored), expected) << "stored " << stored;
}
}
