/*
 * Tests PreferenceTab's static helpers and its painting. scaledLabelWidth is checked at several
 * text scales, layoutRow slicing a 30 px row off an area, and paint drawing an outlined,
 * translucent card while skipping cards with no area. The global text scale and palette theme are
 * changed here and put back after each use.
 */
#include "ui/preferences/PreferenceTab.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

namespace
{
struct LabelWidthCase
{
    const char* name;
    int labelWidth;
    float textScale;
    int expected;
};

// Restores the process-wide text scale, which other tests assume is 1.
class ScaledLabelWidth : public testing::TestWithParam<LabelWidthCase>
{
protected:
    void TearDown() override { Typography::textScale = 1.0f; }
};

// The width times the scale is computed in float and rounded half to even. 110 × 1.15f lands on
// 126.5 and gives 126, not 127.
TEST_P (ScaledLabelWidth, RoundsTheSinglePrecisionProductHalfToEven)
{
    Typography::textScale = GetParam().textScale;
    EXPECT_EQ (PreferenceTab::scaledLabelWidth (GetParam().labelWidth), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (TextSizes, ScaledLabelWidth,
                          testing::Values (LabelWidthCase { "W120At100", 120, 1.0f, 120 },
                                           LabelWidthCase { "W120At115", 120, 1.15f, 138 },
                                           LabelWidthCase { "W120At130", 120, 1.3f, 156 },
                                           LabelWidthCase { "W110At115", 110, 1.15f, 126 },
                                           LabelWidthCase { "W110At130", 110, 1.3f, 143 }),
                          [] (const auto& info) { return std::string (info.param.name); });

// The label takes the given width and the control takes the rest (300 - 120 = 180 from x 128). The
// area loses 30 px from its top.
TEST (PreferenceTabLayoutRow, TakesAThirtyPixelRowOffTheTop)
{
    juce::Label label;
    juce::Slider control;
    juce::Rectangle<int> area (8, 10, 300, 100);

    PreferenceTab::layoutRow (area, label, control, 120);

    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 10, 120, 30));
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (128, 10, 180, 30));
    EXPECT_EQ (area, juce::Rectangle<int> (8, 40, 300, 70));
}

// In a 100 by 20 area the label is cut to 100 wide and 20 tall, the control gets width 0, and the
// area is left with no height.
TEST (PreferenceTabLayoutRow, ShrinksToAShortAndNarrowArea)
{
    juce::Label label;
    juce::Slider control;
    juce::Rectangle<int> area (0, 0, 100, 20);

    PreferenceTab::layoutRow (area, label, control, 120);

    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 100, 20)) << "the label takes the whole width";
    EXPECT_EQ (control.getWidth(), 0);
    EXPECT_EQ (area.getHeight(), 0);
}

// Cards are outlined in the border colour and filled with the border at 0.22 alpha over the panel
// colour. Cards of zero width or height draw nothing, checked by the untouched region to their
// right.
TEST (PreferenceTabPaint, DrawsCardsAndSkipsEmptyOnes)
{
    ColorPalette::setTheme (ColorPalette::Dark);

    PreferenceTab tab;
    tab.setSize (100, 100);
    tab.cards = { { 10, 10, 40, 40 }, { 60, 10, 0, 40 }, { 60, 60, 30, 0 } };

    const auto image = velmo::test::renderDrawing (100, 100, [&] (juce::Graphics& g) { tab.paint (g); },
                                                   1.0f, ColorPalette::panel);

    EXPECT_TRUE (velmo::test::pixelIs (image, 10, 30, ColorPalette::border)) << "outline on the left edge";
    // The 3 allows per-channel tolerance for the blended fill.
    EXPECT_TRUE (velmo::test::pixelIs (image, 30, 30, ColorPalette::panel.overlaidWith (ColorPalette::border.withAlpha (0.22f)), 3))
        << "translucent fill inside";
    EXPECT_TRUE (velmo::test::regionIs (image, { 55, 5, 40, 90 }, ColorPalette::panel)) << "zero-sized cards draw nothing";

    ColorPalette::setTheme (ColorPalette::Balanced);
}
}
