/*
 * Checks what AnalyzerSettings::save writes to the settings store. It uses a fake
 * spectrum-settings object and a temporary home, so stored keys can be planted beforehand and read
 * back afterwards. It covers the range and mode keys, colours written only when they differ from
 * the current theme's defaults, and removal of reference-line keys beyond the current count.
 */
#include "core/AnalyzerSettings.h"
#include "ui/views/AnalyzerSettingsStore.h"
#include "ui/look/ColorPalette.h"

#include "tests/support/TemporaryHome.h"
#include "tests/ui/preferences/PreferenceFakes.h"
#include "tests/ui/preferences/PreferenceTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class AnalyzerSettingsSave : public testing::Test
{
protected:
    // The palette theme is process-wide and one test changes it, so it goes back to Balanced.
    void TearDown() override { ColorPalette::setTheme (ColorPalette::Balanced); }

    velmo::test::TemporaryHome home;
    velmo::test::FakeSpectrumSettings settings;
};

TEST_F (AnalyzerSettingsSave, WritesTheRequestedRangeAndEveryAnalyserKey)
{
    settings.minDb = -80.0f;
    settings.maxHz = 18000.0f;
    settings.followNyquist = true;
    settings.fill = SpectrumFillMode::Solid;
    settings.smoothing = SmoothingMode::SixthOctave;
    settings.scale = FrequencyScale::Linear;

    AnalyzerSettings::save (settings);

    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("minDb"), -80.0);
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("maxFreq"), 18000.0) << "the requested top, not the shown one";
    EXPECT_TRUE (velmo::test::storedBool ("followNyquist", false));
    // Enums are stored as integer text: Solid as "2", SixthOctave as "2" and Linear as "1".
    // fftOrder and slopeDb keep the fake's values and are written as well.
    EXPECT_EQ (velmo::test::storedText ("fillMode"), "2");
    EXPECT_EQ (velmo::test::storedText ("smoothingMode"), "2");
    EXPECT_EQ (velmo::test::storedText ("frequencyScale"), "1");
    EXPECT_EQ (velmo::test::storedText ("fftOrder"), "13");
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("slopeDb"), 4.5);
}

TEST_F (AnalyzerSettingsSave, StoresOnlyColoursThatDifferFromTheThemesOwn)
{
    ColorPalette::setTheme (ColorPalette::Dark);
    // The key is planted so the test can see save delete it.
    velmo::test::store ("midColour_0", 123);
    settings.primary = juce::Colour (ColorPalette::darkTheme[ColorPalette::Index::primaryGreen]);
    settings.secondary = juce::Colour (0xff102030);
    settings.refPrimary = juce::Colour (ColorPalette::darkTheme[ColorPalette::Index::refPrimaryBlue]);
    settings.refSecondary = juce::Colour (ColorPalette::darkTheme[ColorPalette::Index::refSecondaryPink]);

    AnalyzerSettings::save (settings);

    EXPECT_FALSE (velmo::test::hasKey ("midColour_0")) << "the theme's default removes the key";
    EXPECT_EQ ((juce::uint32) velmo::test::storedText ("sideColour_0").getIntValue(), 0xff102030u);
    // Only keys with the current theme's suffix are touched, so no _2 key is written here.
    EXPECT_FALSE (velmo::test::hasKey ("sideColour_2")) << "only the current theme's keys";
}

TEST_F (AnalyzerSettingsSave, KeepsNoKeysOfLinesBeyondTheCount)
{
    // With five lines, keys are written up to refLine4; refLine5Slope is then planted beyond even
    // that count.
    settings.setReferenceLineCount (5);
    AnalyzerSettings::save (settings);
    ASSERT_TRUE (velmo::test::hasKey ("refLine4Label"));
    velmo::test::store ("refLine5Slope", 1.0);

    settings.setReferenceLineCount (2);
    settings.setReferenceLineLabel (1, "Tilt");
    AnalyzerSettings::save (settings);

    EXPECT_EQ (velmo::test::storedText ("refLineCount"), "2");
    EXPECT_EQ (velmo::test::storedText ("refLine1Label"), "Tilt");
    for (int n = 2; n < 6; ++n)
        for (auto field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
            EXPECT_FALSE (velmo::test::hasKey ("refLine" + juce::String (n) + field)) << n << field;
}
}
