/*
 * Tests how AnalyzerSettings writes an analyser's state to the properties file and reads it back.
 * save writes one key per setting and per reference-line field, leaves out colours equal to the
 * current theme and deletes keys of lines past the count. load clamps numbers to their ranges and
 * pairs a lone range bound with a default. It treats malformed, non-finite or float-overflowing
 * text as absent, so the analyser keeps its built-in value. The parameterised suite writes raw
 * strings with writeSettings and checks a fresh analyser after load.
 */
#include "ui/views/AnalyzerSettingsStore.h"

#include "core/AnalyzerSettings.h"
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"
#include "ui/look/ColorPalette.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using velmo::test::SpectrumProbe;
using velmo::test::SpectrumTest;

namespace
{
// Writes each pair as raw text, bypassing save, so load can be fed values save would never
// produce. ASSERT_TRUE in a void helper returns only from the helper, so a failed open skips the
// writes but not the calling test.
void writeSettings (const std::map<juce::String, juce::String>& values)
{
    AnalyzerSettings::ScopedProperties props;
    ASSERT_TRUE (props);
    for (const auto& [key, value] : values)
        props->setValue (key, value);
    props->saveIfNeeded();
}

// Returns an empty array if the properties cannot be opened, so a contains check then fails and a
// not-contains check passes.
juce::StringArray storedKeys()
{
    AnalyzerSettings::ScopedProperties props;
    return props ? props->getAllProperties().getAllKeys() : juce::StringArray();
}

TEST_F (SpectrumTest, SavedSettingsComeBackInAFreshAnalyser)
{
    {
        SpectrumProbe s;
        s.useSampleRate (48000.0);
        s.setDbRange (-120.0f, 6.0f);
        s.setFollowNyquist (false);
        s.setFreqRange (30.0f, 16000.0f);
        s.setPrimaryColour (juce::Colour (0xff123456));
        s.setRefSecondaryColour (juce::Colour (0x80abcdef));
        s.setSmoothing (SmoothingMode::TwelfthOctave);
        s.setFftOrder (15);
        s.setOverlapFactor (16);
        s.setCurveDecay (0.85f);
        s.setSlope (4.5f);
        s.setFillMode (SpectrumFillMode::Gradient);
        s.setShowTooltip (false);
        s.setInterpolationEnabled (true);
        s.setCurveSimplify (true);
        s.setFrequencyScale (FrequencyScale::Linear);
        s.setReferenceLineCount (5);
        s.setReferenceLineEnabled (1, true);
        s.setReferenceLineSlope (1, -7.25f);
        s.setReferenceLineAnchorDb (1, -12.5f);
        s.setReferenceLineColour (4, juce::Colour (0xff00ff00));
        s.setReferenceLineLabel (4, "Mine, with a comma");
        AnalyzerSettings::save (s);
    }

    SpectrumProbe r;
    r.useSampleRate (48000.0);
    AnalyzerSettings::load (r);
    EXPECT_EQ (r.getMinDb(), -120.0f);
    EXPECT_EQ (r.getMaxDb(), 6.0f);
    EXPECT_EQ (r.getMinFreq(), 30.0f);
    EXPECT_EQ (r.getMaxFreq(), 16000.0f);
    // With following Nyquist off, the displayed top equals the stored 16000 rather than half the
    // rate.
    EXPECT_EQ (r.getDisplayedMaxFreq(), 16000.0f);
    EXPECT_FALSE (r.getFollowNyquist());
    EXPECT_EQ (r.getPrimaryColour(), juce::Colour (0xff123456));
    EXPECT_EQ (r.getRefSecondaryColour(), juce::Colour (0x80abcdef));
    // The secondary colour was never changed, so save wrote no key for it and load leaves the
    // theme's value.
    EXPECT_EQ (r.getSecondaryColour(), ColorPalette::secondaryAmber);
    EXPECT_EQ (r.getSmoothing(), SmoothingMode::TwelfthOctave);
    EXPECT_EQ (r.getFftOrder(), 15);
    EXPECT_EQ (r.getOverlapFactor(), 16);
    EXPECT_EQ (r.getCurveDecay(), 0.85f);
    EXPECT_EQ (r.getSlope(), 4.5f);
    EXPECT_EQ (r.getFillMode(), SpectrumFillMode::Gradient);
    EXPECT_FALSE (r.getShowTooltip());
    EXPECT_TRUE (r.getInterpolationEnabled());
    EXPECT_TRUE (r.getCurveSimplify());
    EXPECT_EQ (r.getFrequencyScale(), FrequencyScale::Linear);
    ASSERT_EQ (r.getReferenceLineCount(), 5);
    EXPECT_TRUE (r.isReferenceLineEnabled (1));
    EXPECT_EQ (r.getReferenceLineSlope (1), -7.25f);
    EXPECT_EQ (r.getReferenceLineAnchorDb (1), -12.5f);
    EXPECT_EQ (r.getReferenceLineColour (4), juce::Colour (0xff00ff00));
    // The comma survives the round trip because each line's label is stored under its own key.
    EXPECT_EQ (r.getReferenceLineLabel (4), "Mine, with a comma");
    EXPECT_EQ (r.getReferenceLineLabel (0), "Flat");
}

TEST_F (SpectrumTest, WithoutASettingsFileLoadingKeepsTheBuiltInValues)
{
    SpectrumProbe s;
    // With no settings file, load changes nothing and the built-in values remain.
    AnalyzerSettings::load (s);
    EXPECT_EQ (s.getFftOrder(), 13);
    EXPECT_EQ (s.getMinDb(), -90.0f);
    EXPECT_EQ (s.getMinFreq(), 20.0f);
    EXPECT_TRUE (s.getFollowNyquist());
    EXPECT_EQ (s.getReferenceLineCount(), 4);
    EXPECT_EQ (s.getReferenceLineSlope (3), -6.0f);
    EXPECT_EQ (s.getPrimaryColour(), ColorPalette::primaryGreen);
}

TEST_F (SpectrumTest, ColoursEqualToTheThemeLeaveNoKey)
{
    SpectrumProbe s;
    s.setPrimaryColour (juce::Colour (0xff010203));
    AnalyzerSettings::save (s);
    // Colour keys end in the theme's number, so each theme keeps its own stored colours.
    const auto key = "midColour_" + juce::String (static_cast<int> (ColorPalette::currentTheme));
    EXPECT_TRUE (storedKeys().contains (key));
    {
        AnalyzerSettings::ScopedProperties props;
        EXPECT_EQ (props->getValue (key), juce::String (static_cast<int> (0xff010203))); // signed decimal
    }

    // Setting the primary colour back to the theme's own value makes save delete its key, and the
    // loop checks that no colour key of any kind is left.
    s.setPrimaryColour (ColorPalette::tableFor (ColorPalette::currentTheme)[ColorPalette::Index::primaryGreen]);
    AnalyzerSettings::save (s);
    for (const auto& k : storedKeys())
        EXPECT_FALSE (k.containsIgnoreCase ("colour_")) << k;
}

TEST_F (SpectrumTest, LoweringTheLineCountRemovesTheKeysOfTheLinesThatWent)
{
    SpectrumProbe s;
    s.setReferenceLineCount (6);
    AnalyzerSettings::save (s);
    EXPECT_TRUE (storedKeys().contains ("refLine5Label"));

    s.setReferenceLineCount (2);
    AnalyzerSettings::save (s);
    const auto keys = storedKeys();
    EXPECT_TRUE (keys.contains ("refLine1AnchorDb"));
    for (int n = 2; n < 6; ++n)
        for (const char* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
            EXPECT_FALSE (keys.contains ("refLine" + juce::String (n) + field)) << n << field;
}

// One parameterised case: a name used as the test's suffix, the raw key and value text to write,
// and the check run on the loaded analyser.
struct StoredCase
{
    std::string name;
    std::map<juce::String, juce::String> values;
    std::function<void (const SpectrumAnalyzer&)> check;
};

class StoredSettingsTest : public SpectrumTest, public testing::WithParamInterface<StoredCase>
{
};

TEST_P (StoredSettingsTest, LoadAppliesTheRules)
{
    writeSettings (GetParam().values);
    SpectrumProbe s;
    s.useSampleRate (48000.0);
    AnalyzerSettings::load (s);
    GetParam().check (s);
}

// FFT order is held to 8..16 even for 1e30, overlap to at most 64, decay to at least 0, the global
// slope to at least -9, the line count to 0..6 and line slopes to at most 12. A lone maxDb is
// ignored, a lone minDb is paired with 3 dB and a lone minFreq with 20 kHz. fillMode overrides
// solidFill, and 1e300 fits a double but not a float, so it counts as absent.
INSTANTIATE_TEST_SUITE_P (
    Cases, StoredSettingsTest,
    testing::Values (
        StoredCase { "FftOrderAbove16", { { "fftOrder", "20" } }, [] (auto& s) { EXPECT_EQ (s.getFftOrder(), 16); } },
        StoredCase { "FftOrderBelow8", { { "fftOrder", "3" } }, [] (auto& s) { EXPECT_EQ (s.getFftOrder(), 8); } },
        StoredCase { "HugeFftOrder", { { "fftOrder", "1e30" } }, [] (auto& s) { EXPECT_EQ (s.getFftOrder(), 16); } },
        StoredCase { "SmoothingAbove3", { { "smoothingMode", "7" } },
                     [] (auto& s) { EXPECT_EQ (s.getSmoothing(), SmoothingMode::TwelfthOctave); } },
        StoredCase { "OverlapClamped", { { "overlapFactor", "1000" } }, [] (auto& s) { EXPECT_EQ (s.getOverlapFactor(), 64); } },
        StoredCase { "DecayClamped", { { "curveDecay", "-3" } }, [] (auto& s) { EXPECT_EQ (s.getCurveDecay(), 0.0f); } },
        StoredCase { "SlopeClamped", { { "slopeDb", "-30" } }, [] (auto& s) { EXPECT_EQ (s.getSlope(), -9.0f); } },
        StoredCase { "MaxDbWithoutMinDbIgnored", { { "maxDb", "-10" } },
                     [] (auto& s) { EXPECT_EQ (s.getMaxDb(), 3.0f); EXPECT_EQ (s.getMinDb(), -90.0f); } },
        StoredCase { "MinDbAloneTakesMaxDbThree", { { "minDb", "-60" } },
                     [] (auto& s) { EXPECT_EQ (s.getMinDb(), -60.0f); EXPECT_EQ (s.getMaxDb(), 3.0f); } },
        StoredCase { "MinFreqAloneTakesMaxFreq20k", { { "minFreq", "40" } },
                     [] (auto& s) { EXPECT_EQ (s.getMinFreq(), 40.0f); EXPECT_EQ (s.getMaxFreq(), 20000.0f); } },
        StoredCase { "FrequencyScaleTwoIsLogarithmic", { { "frequencyScale", "2" } },
                     [] (auto& s) { EXPECT_EQ (s.getFrequencyScale(), FrequencyScale::Logarithmic); } },
        StoredCase { "SolidFillWithoutFillMode", { { "solidFill", "1" } },
                     [] (auto& s) { EXPECT_EQ (s.getFillMode(), SpectrumFillMode::Solid); } },
        StoredCase { "FillModeWinsOverSolidFill", { { "solidFill", "1" }, { "fillMode", "1" } },
                     [] (auto& s) { EXPECT_EQ (s.getFillMode(), SpectrumFillMode::Gradient); } },
        StoredCase { "LineCountAboveSix", { { "refLineCount", "9" } },
                     [] (auto& s) { EXPECT_EQ (s.getReferenceLineCount(), 6); } },
        StoredCase { "NegativeLineCount", { { "refLineCount", "-2" } },
                     [] (auto& s) { EXPECT_EQ (s.getReferenceLineCount(), 0); } },
        StoredCase { "OlderFileGetsFourLinesWithTheLegacySlopes",
                     { { "refLine0Enabled", "1" } },
                     [] (auto& s)
                     {
                         // Without refLineCount the file is read as an older layout: four lines,
                         // the stored enable flag, and the slopes 0, -3, -4.5 and -6.
                         ASSERT_EQ (s.getReferenceLineCount(), 4);
                         EXPECT_TRUE (s.isReferenceLineEnabled (0));
                         const float slopes[] = { 0.0f, -3.0f, -4.5f, -6.0f };
                         for (int n = 0; n < 4; ++n)
                             EXPECT_EQ (s.getReferenceLineSlope (n), slopes[n]);
                     } },
        StoredCase { "WithACountTheLinesKeepTheirSlopes",
                     { { "refLineCount", "4" }, { "refLine0Enabled", "1" }, { "refLine2Slope", "2.5" } },
                     [] (auto& s)
                     {
                         EXPECT_EQ (s.getReferenceLineSlope (1), -3.0f);
                         EXPECT_EQ (s.getReferenceLineSlope (2), 2.5f);
                     } },
        StoredCase { "LineSlopeClamped", { { "refLineCount", "1" }, { "refLine0Slope", "50" } },
                     [] (auto& s) { EXPECT_EQ (s.getReferenceLineSlope (0), 12.0f); } },
        // Malformed and non-finite values count as absent: the analyser keeps its own value.
        StoredCase { "MalformedNumbers",
                     { { "minDb", "abc" }, { "minFreq", "" }, { "fftOrder", "twelve" }, { "overlapFactor", "4x" },
                       { "curveDecay", "--1" }, { "refLineCount", "many" } },
                     [] (auto& s)
                     {
                         // Partly numeric text such as "4x" or "--1" is rejected whole rather than
                         // read up to the bad character, so overlap stays 4 and decay stays 0.95.
                         EXPECT_EQ (s.getMinDb(), -90.0f);
                         EXPECT_EQ (s.getMinFreq(), 20.0f);
                         EXPECT_EQ (s.getFftOrder(), 13);
                         EXPECT_EQ (s.getOverlapFactor(), 4);
                         EXPECT_FLOAT_EQ (s.getCurveDecay(), 0.95f);
                         EXPECT_EQ (s.getReferenceLineCount(), 4);
                     } },
        StoredCase { "NonFiniteNumbers",
                     { { "minDb", "nan" }, { "maxFreq", "inf" }, { "minFreq", "inf" }, { "slopeDb", "NaN" },
                       { "refLineCount", "1" }, { "refLine0AnchorDb", "-inf" }, { "refLine0Slope", "1e999" } },
                     [] (auto& s)
                     {
                         EXPECT_EQ (s.getMinDb(), -90.0f);
                         EXPECT_EQ (s.getMinFreq(), 20.0f);
                         EXPECT_EQ (s.getSlope(), 0.0f);
                         EXPECT_EQ (s.getReferenceLineAnchorDb (0), -30.0f);
                         EXPECT_EQ (s.getReferenceLineSlope (0), 0.0f);
                     } },
        StoredCase { "DoublesBeyondFloatCountAsAbsent", { { "minDb", "1e300" } },
                     [] (auto& s) { EXPECT_EQ (s.getMinDb(), -90.0f); } },
        StoredCase { "MalformedColourKeepsTheTheme",
                     { { "midColour_" + juce::String (static_cast<int> (ColorPalette::currentTheme)), "green" } },
                     [] (auto& s) { EXPECT_EQ (s.getPrimaryColour(), ColorPalette::primaryGreen); } },
        StoredCase { "MalformedBooleansKeepTheirValues",
                     { { "followNyquist", "maybe" }, { "showTooltip", "x" } },
                     [] (auto& s)
                     {
                         // Text that is not a valid boolean changes no flag, so both stay true.
                         EXPECT_TRUE (s.getFollowNyquist());
                         EXPECT_TRUE (s.getShowTooltip());
                     } }),
    [] (const testing::TestParamInfo<StoredCase>& info) { return info.param.name; });
} // namespace
