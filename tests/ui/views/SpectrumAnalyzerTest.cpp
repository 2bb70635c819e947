/*
 * Tests SpectrumAnalyzer through SpectrumProbe, whose timer is stopped so that each test calls
 * runTick itself. The SpectrumTest fixture gives every test its own empty settings home. Most
 * tests build a probe, apply a rate with useSampleRate, call setters and read the getters back.
 * The parameterised suites check how setters clamp their arguments and how a stored curveDrawOrder
 * string is parsed. Settings that the constructor reads are written with writeSetting before the
 * probe is built, and a test that changes the global colour theme sets it back before it ends.
 */
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"

#include "core/AnalyzerSettings.h"
#include "tests/support/RenderHarness.h"
#include "ui/look/ColorPalette.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using velmo::test::SineSource;
using velmo::test::SpectrumProbe;
using velmo::test::SpectrumTest;

namespace
{
// ASSERT_TRUE in a void helper returns only from this helper when the properties fail to open.
// saveIfNeeded writes the value out so that a probe built afterwards reads it.
void writeSetting (const juce::String& key, const juce::var& value)
{
    AnalyzerSettings::ScopedProperties props;
    ASSERT_TRUE (props);
    props->setValue (key, value);
    props->saveIfNeeded();
}

// The vector must not be empty, since the result of max_element is dereferenced. Every curve here
// holds getNumBins() entries.
float maxOf (const std::vector<float>& v)
{
    return *std::max_element (v.begin(), v.end());
}

//==============================================================================
TEST_F (SpectrumTest, FreshAnalyserHasTheBuiltInSettings)
{
    SpectrumProbe s;
    // useSampleRate sets the rate and then runs an empty tick so that the rate takes effect before
    // the getters are read.
    s.useSampleRate (48000.0);

    EXPECT_EQ (s.getFftOrder(), 13);
    // Order 13 gives 8192 points, 8192/2+1 = 4097 bins and, with overlap 4, a hop of 8192/4 =
    // 2048.
    EXPECT_EQ (s.getFftSize(), 8192);
    EXPECT_EQ (s.getNumBins(), 4097);
    EXPECT_EQ (s.getOverlapFactor(), 4);
    EXPECT_EQ (s.getHopSize(), 2048);
    EXPECT_EQ (s.getMinFreq(), 20.0f);
    EXPECT_EQ (s.getMaxFreq(), 20000.0f);
    // Because following Nyquist is on, the displayed top is half of 48000, while getMaxFreq keeps
    // the stored 20000.
    EXPECT_EQ (s.getDisplayedMaxFreq(), 24000.0f);
    EXPECT_TRUE (s.getFollowNyquist());
    EXPECT_EQ (s.getMinDb(), -90.0f);
    EXPECT_EQ (s.getMaxDb(), 3.0f);
    EXPECT_EQ (s.getFrequencyScale(), FrequencyScale::Logarithmic);
    EXPECT_FALSE (s.isInfinitePeakEnabled());
    EXPECT_FALSE (s.isFrozen());
    EXPECT_EQ (s.getSmoothing(), SmoothingMode::Off);
    EXPECT_FLOAT_EQ (s.getCurveDecay(), 0.95f);
    EXPECT_EQ (s.getSlope(), 0.0f);
    EXPECT_EQ (s.getFillMode(), SpectrumFillMode::NoFill);
    EXPECT_TRUE (s.getShowTooltip());
    EXPECT_FALSE (s.getInterpolationEnabled());
    EXPECT_FALSE (s.getCurveSimplify());
    EXPECT_EQ (s.getDisplayBrightness(), 1.0f);
    EXPECT_FALSE (s.isSplitView());
    EXPECT_EQ (s.getPrimaryColour(), ColorPalette::primaryGreen);
    EXPECT_EQ (s.getRefSecondaryColour(), ColorPalette::refSecondaryPink);

    // There are four built-in guide lines, all anchored at -30 dB and all disabled.
    ASSERT_EQ (s.getReferenceLineCount(), 4);
    const char* labels[] = { "Flat", "Pink", "Beige", "Red" };
    const float slopes[] = { 0.0f, -3.0f, -4.5f, -6.0f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s.getReferenceLineLabel (i), labels[i]);
        EXPECT_EQ (s.getReferenceLineSlope (i), slopes[i]);
        EXPECT_EQ (s.getReferenceLineAnchorDb (i), -30.0f);
        EXPECT_FALSE (s.isReferenceLineEnabled (i));
    }
    EXPECT_EQ (s.drawOrder, (CurveDrawOrder { 1, 2, 0, 3, 4 }));
    EXPECT_TRUE (s.isOpaque());
}

// The name becomes the test name, act changes a fresh probe at 48 kHz and check reads the clamped
// result back.
struct ClampCase
{
    std::string name;
    std::function<void (SpectrumAnalyzer&)> act;
    std::function<void (const SpectrumAnalyzer&)> check;
};

class SpectrumClampTest : public SpectrumTest, public testing::WithParamInterface<ClampCase>
{
};

TEST_P (SpectrumClampTest, OutOfRangeArgumentsAreClamped)
{
    SpectrumProbe s;
    s.useSampleRate (48000.0);
    GetParam().act (s);
    GetParam().check (s);
}

// Worked cases: an inverted dB range keeps the minimum and sets the maximum to min+1 = -59.
// Overlap is held to 2..64 and FFT order to 8..16, so order 8 gives 256/2+1 = 129 bins and order
// 16 gives 65536 points. A scale cast from 2 falls back to Logarithmic.
INSTANTIATE_TEST_SUITE_P (
    Cases, SpectrumClampTest,
    testing::Values (
        ClampCase { "InvertedDbRangeKeepsOneDecibel", [] (auto& s) { s.setDbRange (-60.0f, -70.0f); },
                    [] (auto& s) { EXPECT_EQ (s.getMinDb(), -60.0f); EXPECT_EQ (s.getMaxDb(), -59.0f); } },
        ClampCase { "LowerEdgeAtLeastOneHertz", [] (auto& s) { s.setFreqRange (0.0f, 20000.0f); },
                    [] (auto& s) { EXPECT_EQ (s.getMinFreq(), 1.0f); } },
        ClampCase { "InvertedRangeWithoutNyquistKeepsOneHertz",
                    [] (auto& s) { s.setFollowNyquist (false); s.setFreqRange (100.0f, 50.0f); },
                    [] (auto& s)
                    {
                        // Without Nyquist following, an inverted range shows min+1 = 101 Hz as its
                        // top, while the stored maximum stays 50.
                        EXPECT_EQ (s.getMinFreq(), 100.0f);
                        EXPECT_EQ (s.getDisplayedMaxFreq(), 101.0f);
                        EXPECT_EQ (s.getMaxFreq(), 50.0f);
                    } },
        ClampCase { "FollowingNyquistIgnoresTheSetMaximum", [] (auto& s) { s.setFreqRange (20.0f, 5000.0f); },
                    [] (auto& s) { EXPECT_EQ (s.getDisplayedMaxFreq(), 24000.0f); EXPECT_EQ (s.getMaxFreq(), 5000.0f); } },
        ClampCase { "NotFollowingShowsTheSetMaximum",
                    [] (auto& s) { s.setFreqRange (20.0f, 5000.0f); s.setFollowNyquist (false); },
                    [] (auto& s) { EXPECT_EQ (s.getDisplayedMaxFreq(), 5000.0f); } },
        ClampCase { "HugeMaximumShows400k",
                    [] (auto& s) { s.setFollowNyquist (false); s.setFreqRange (20.0f, 1.0e9f); },
                    [] (auto& s) { EXPECT_EQ (s.getDisplayedMaxFreq(), 400000.0f); } },
        ClampCase { "NonFiniteMaximumShows20k",
                    [] (auto& s) { s.setFollowNyquist (false); s.setFreqRange (20.0f, std::nanf ("")); },
                    [] (auto& s) { EXPECT_EQ (s.getDisplayedMaxFreq(), 20000.0f); } },
        ClampCase { "OverlapBelowTwo", [] (auto& s) { s.setOverlapFactor (1); },
                    [] (auto& s) { EXPECT_EQ (s.getOverlapFactor(), 2); } },
        ClampCase { "OverlapAbove64", [] (auto& s) { s.setOverlapFactor (100); },
                    [] (auto& s) { EXPECT_EQ (s.getOverlapFactor(), 64); } },
        ClampCase { "SlopeAbove9", [] (auto& s) { s.setSlope (12.0f); },
                    [] (auto& s) { EXPECT_EQ (s.getSlope(), 9.0f); } },
        ClampCase { "BrightnessAbove2", [] (auto& s) { s.setDisplayBrightness (3.0f); },
                    [] (auto& s) { EXPECT_EQ (s.getDisplayBrightness(), 2.0f); } },
        ClampCase { "BrightnessBelow0", [] (auto& s) { s.setDisplayBrightness (-1.0f); },
                    [] (auto& s) { EXPECT_EQ (s.getDisplayBrightness(), 0.0f); } },
        ClampCase { "DecayAbove1", [] (auto& s) { s.setCurveDecay (1.5f); },
                    [] (auto& s) { EXPECT_EQ (s.getCurveDecay(), 1.0f); } },
        ClampCase { "FftOrderAbove16", [] (auto& s) { s.setFftOrder (20); },
                    [] (auto& s) { EXPECT_EQ (s.getFftOrder(), 16); EXPECT_EQ (s.getFftSize(), 65536); } },
        ClampCase { "FftOrderBelow8", [] (auto& s) { s.setFftOrder (3); },
                    [] (auto& s) { EXPECT_EQ (s.getFftOrder(), 8); EXPECT_EQ (s.getNumBins(), 129); } },
        ClampCase { "LinearScaleOnlyForOne", [] (auto& s) { s.setFrequencyScale (static_cast<FrequencyScale> (2)); },
                    [] (auto& s) { EXPECT_EQ (s.getFrequencyScale(), FrequencyScale::Logarithmic); } }),
    [] (const testing::TestParamInfo<ClampCase>& info) { return info.param.name; });

// An order of 10 fills a 1024-sample frame in one push, so a single tick lifts the curve above -10
// dB. Each out-of-range mode must then drop the curve to the -90 dB floor and empty its path at
// once, without another tick.
TEST_F (SpectrumTest, ChannelModeOutsideOneToThreeSelectsMidSideAndClearsTheCurves)
{
    for (int mode : { 7, -1 })
    {
        SpectrumProbe s;
        s.useSampleRate (48000.0);
        s.setFftOrder (10);
        SineSource tone { 1000.0, 48000.0 };
        s.pushStereoData (tone.next (1024));
        s.runTick();
        ASSERT_GT (maxOf (s.getLatestPrimary()), -10.0f);

        s.setChannelMode (mode);
        EXPECT_EQ (maxOf (s.getLatestPrimary()), -90.0f) << mode;
        EXPECT_TRUE (s.getPrimaryPath().isEmpty());
    }
}

// The hop is the FFT size over the overlap. Overlap 100 clamps to 64, so 8192/64 = 128; at order 8
// the hop is 256/64 = 4.
TEST_F (SpectrumTest, OverlapSetsTheHop)
{
    SpectrumProbe s;
    s.setOverlapFactor (100);
    EXPECT_EQ (s.getHopSize(), 128);
    s.setFftOrder (8);
    s.setOverlapFactor (64);
    EXPECT_EQ (s.getHopSize(), 4);
}

//==============================================================================
TEST_F (SpectrumTest, GuideLinesGrowShrinkAndMove)
{
    SpectrumProbe s;
    // addReferenceLine returns the new index, or -1 once six lines exist. A new line is enabled
    // and labelled "Line" with its 1-based position.
    EXPECT_EQ (s.addReferenceLine(), 4);
    EXPECT_EQ (s.getReferenceLineLabel (4), "Line 5");
    EXPECT_EQ (s.getReferenceLineColour (4), juce::Colour (0xff44aaaa));
    EXPECT_TRUE (s.isReferenceLineEnabled (4));
    EXPECT_EQ (s.addReferenceLine(), 5);
    EXPECT_EQ (s.addReferenceLine(), -1);
    EXPECT_EQ (s.getReferenceLineCount(), 6);

    // Cutting to four drops the two added lines. Removing index 1 takes out "Pink" and shifts
    // "Beige" and "Red" down to indices 1 and 2.
    s.setReferenceLineCount (4);
    s.removeReferenceLine (1);
    ASSERT_EQ (s.getReferenceLineCount(), 3);
    EXPECT_EQ (s.getReferenceLineLabel (1), "Beige");
    EXPECT_EQ (s.getReferenceLineLabel (2), "Red");
    // The freed slot holds a fresh line, shown again when the count grows.
    s.setReferenceLineCount (4);
    EXPECT_EQ (s.getReferenceLineLabel (3), "Line 4");
    EXPECT_EQ (s.getReferenceLineColour (3), juce::Colour (0xffaa4488));
    EXPECT_EQ (s.getReferenceLineSlope (3), 0.0f);
    EXPECT_TRUE (s.isReferenceLineEnabled (3));

    s.setReferenceLineSlope (0, 20.0f);
    // The slope is clamped to 12.
    EXPECT_EQ (s.getReferenceLineSlope (0), 12.0f);

    // Lowering and raising the count again gives fresh lines, not the old ones.
    s.setReferenceLineLabel (3, "Mine");
    s.setReferenceLineCount (2);
    s.setReferenceLineCount (4);
    EXPECT_EQ (s.getReferenceLineLabel (3), "Line 4");

    // The count is held to 0..6, so 9 gives 6 and -1 gives 0.
    s.setReferenceLineCount (9);
    EXPECT_EQ (s.getReferenceLineCount(), 6);
    s.setReferenceLineCount (-1);
    EXPECT_EQ (s.getReferenceLineCount(), 0);

    // Indices outside the count are ignored and read the fallbacks.
    s.setReferenceLineLabel (0, "Ignored");
    EXPECT_EQ (s.getReferenceLineLabel (0), juce::String());
    EXPECT_EQ (s.getReferenceLineColour (0), juce::Colours::grey);
    EXPECT_FALSE (s.isReferenceLineEnabled (0));
    s.removeReferenceLine (0);
    EXPECT_EQ (s.getReferenceLineCount(), 0);
}

//==============================================================================
struct DrawOrderCase
{
    std::string name;
    juce::String stored;
    CurveDrawOrder expected;
};

class StoredDrawOrderTest : public SpectrumTest, public testing::WithParamInterface<DrawOrderCase>
{
};

// The string is stored before the probe is built, so the constructor decides whether to take it or
// keep {1, 2, 0, 3, 4}.
TEST_P (StoredDrawOrderTest, ReplacesTheOrderOnlyWithFiveValidEntries)
{
    writeSetting ("curveDrawOrder", GetParam().stored);
    SpectrumProbe s;
    EXPECT_EQ (s.drawOrder, GetParam().expected);
}

// Four entries or one entry outside 0..4 keep the built-in order, and repeats are taken as given.
// Blanks and characters after the digits are skipped, so " 4, 3x,2 ,1,0" gives {4, 3, 2, 1, 0}. In
// the last case six entries give the five that follow the most negative int.
INSTANTIATE_TEST_SUITE_P (
    Cases, StoredDrawOrderTest,
    testing::Values (DrawOrderCase { "FiveValid", "0,1,2,3,4", { 0, 1, 2, 3, 4 } },
                     DrawOrderCase { "FourEntries", "0,1,2,3", { 1, 2, 0, 3, 4 } },
                     DrawOrderCase { "OneOutOfRange", "0,1,2,3,9", { 1, 2, 0, 3, 4 } },
                     DrawOrderCase { "RepeatsAccepted", "4,4,4,4,4", { 4, 4, 4, 4, 4 } },
                     DrawOrderCase { "BlanksAndTrailingCharacters", " 4, 3x,2 ,1,0", { 4, 3, 2, 1, 0 } },
                     DrawOrderCase { "NoDigitsReadsGhost", "1,2,x,3,4", { 1, 2, 0, 3, 4 } },
                     DrawOrderCase { "NumberBeyondAnIntIsNoType", "4294967296,1,2,3,4", { 1, 2, 0, 3, 4 } },
                     DrawOrderCase { "MostNegativeIntIsSkipped", "-2147483648,4,3,2,1,0", { 4, 3, 2, 1, 0 } }),
    [] (const testing::TestParamInfo<DrawOrderCase>& info) { return info.param.name; });

// The order is saved as plain comma-separated numbers, and a probe built later loads it. An empty
// order still writes the key, with an empty value.
TEST_F (SpectrumTest, DrawOrderSavesAsCommaSeparatedNumbers)
{
    CurveDrawOrder { 1, 2, 0, 3, 4 }.save();
    {
        AnalyzerSettings::ScopedProperties props;
        ASSERT_TRUE (props);
        EXPECT_EQ (props->getValue ("curveDrawOrder"), "1,2,0,3,4");
    }

    CurveDrawOrder { 4, 3, 0, 2, 1 }.save();
    SpectrumProbe s;
    EXPECT_EQ (s.drawOrder, (CurveDrawOrder { 4, 3, 0, 2, 1 }));

    CurveDrawOrder {}.save();
    AnalyzerSettings::ScopedProperties props;
    EXPECT_TRUE (props->containsKey ("curveDrawOrder"));
    EXPECT_EQ (props->getValue ("curveDrawOrder"), "");
}

// Rendering once leaves the curves clean. A frozen view makes no frames on later ticks, so
// onDrawOrderChanged must itself mark the curves dirty for the new stacking to show.
TEST_F (SpectrumTest, ChangingTheDrawOrderRestacksAFrozenView)
{
    SpectrumProbe s;
    velmo::test::renderComponent (s, 600, 300);
    s.setFrozen (true);
    ASSERT_FALSE (s.isCurvesDirty());
    s.drawOrder = { 4, 3, 0, 2, 1 };
    s.onDrawOrderChanged();
    EXPECT_TRUE (s.isCurvesDirty());
}

// The stored colour key is tied to one theme, so Balanced shows the stored colour while Dark keeps
// primaryGreen. The theme is global, so the test sets Balanced again at the end.
TEST_F (SpectrumTest, StoredColourOfOneThemeAppliesOnlyInThatTheme)
{
    writeSetting ("midColour_2", static_cast<int> (0xff102030));
    SpectrumProbe s;

    ColorPalette::setTheme (ColorPalette::Balanced);
    s.applyTheme();
    EXPECT_EQ (s.getPrimaryColour(), juce::Colour (0xff102030));

    ColorPalette::setTheme (ColorPalette::Dark);
    s.applyTheme();
    EXPECT_EQ (s.getPrimaryColour(), ColorPalette::primaryGreen);

    ColorPalette::setTheme (ColorPalette::Balanced);
}

// setBandFilter only forwards to onBandFilterChanged: with no callback assigned it does nothing,
// and with one assigned it makes exactly one call with the arguments unchanged.
TEST_F (SpectrumTest, BandFilterOnlyReportsToTheOwner)
{
    SpectrumProbe s;
    s.setBandFilter (true, 1000.0f, 2.0f, false); // unassigned: nothing happens

    std::vector<std::tuple<bool, float, float, bool>> calls;
    s.onBandFilterChanged = [&calls] (bool on, float f, float q, bool reject) { calls.emplace_back (on, f, q, reject); };
    s.setBandFilter (true, 440.0f, 3.0f, true);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_tuple (true, 440.0f, 3.0f, true));
}
} // namespace
