/*
 * Checks the spectrum display's coordinate mapping and grid. DisplayRange converts frequency to x
 * and back on a log or linear scale, and converts level to y. SpectrumGrid supplies major, minor
 * and level line values, and their indices pick captions from the UILabels tables; it also has
 * piano-key helpers. Parametrised cases trace edge, out-of-range, zero and empty-span inputs
 * through the mapping. Render tests drive a SpectrumProbe with a steady tone in every theme, at
 * two pixel scales and in three layouts, then probe the image for margin, border, captions, trace
 * and piano strip; a last test checks that a zero-width resize keeps the cached grid.
 */
#include "ui/views/SpectrumGrid.h"

#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"
#include "ui/look/UILabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using velmo::test::SineSource;
using velmo::test::SpectrumProbe;

namespace
{
// Builds a range whose log2Span is the octave count between the edges; for 20 to 20000 Hz that is
// log2 (1000), about 9.966, so one octave covers about 100.3 pixels of a 1000-pixel axis. The
// scale is left at its default, which the log cases rely on.
DisplayRange logRange (float lo, float hi)
{
    DisplayRange r;
    r.minFreq = lo;
    r.maxFreq = hi;
    r.log2Span = std::log2 (hi / lo);
    return r;
}

// Built on logRange, so log2Span is still filled in even though only the scale is switched to
// linear.
DisplayRange linearRange (float lo, float hi)
{
    auto r = logRange (lo, hi);
    r.scale = FrequencyScale::Linear;
    return r;
}

//==============================================================================
struct MappingCase
{
    std::string name;
    DisplayRange range;
    float frequency;
    float expectedX; // of a 1000-pixel axis
};

class DisplayRangeMappingTest : public testing::TestWithParam<MappingCase>
{
};

// Maps forward with a 1000-pixel axis, then maps the pixel back to check that the two conversions
// invert each other.
TEST_P (DisplayRangeMappingTest, FrequencyToPixelAndBack)
{
    const auto& c = GetParam();
    const float x = c.range.frequencyToX (c.frequency, 1000.0f);
    EXPECT_NEAR (x, c.expectedX, 1.0e-3f);

    // The inverse is checked only inside the axis, for positive frequencies and a non-empty span;
    // the zero, negative, above-the-top and empty-span cases test only the forward mapping.
    if (x >= 0.0f && x <= 1000.0f && c.frequency > 0.0f && c.range.maxFreq > c.range.minFreq)
    {
        // The tolerance is relative: 1e-5 of the frequency, for example 0.2 Hz at 20 kHz.
        EXPECT_NEAR (c.range.xToFrequency (x, 1000.0f), c.frequency, c.frequency * 1.0e-5f);
    }
}

// 632.4555 Hz is 20 times the square root of 1000, the geometric middle of 20 to 20000, so it
// lands at 500. 40000 Hz is one octave past the top and expects 1000 + 1000 / 9.966, about 1100.3,
// which shows there is no clamping. 12000.00005 Hz is the arithmetic middle of 0.0001 and 24000.
// Zero, negative and empty-span inputs all expect pixel 0.
INSTANTIATE_TEST_SUITE_P (
    Cases, DisplayRangeMappingTest,
    testing::Values (MappingCase { "LogLowerEdge", logRange (20, 20000), 20.0f, 0.0f },
                     MappingCase { "LogUpperEdge", logRange (20, 20000), 20000.0f, 1000.0f },
                     MappingCase { "LogThousandthDecade", logRange (20, 20000), 632.4555f, 500.0f },
                     MappingCase { "LogBeyondTheTopIsNotClamped", logRange (20, 20000), 40000.0f,
                                   1000.0f + 1000.0f / std::log2 (1000.0f) },
                     MappingCase { "LogZeroHertz", logRange (20, 20000), 0.0f, 0.0f },
                     MappingCase { "LogNegative", logRange (20, 20000), -5.0f, 0.0f },
                     MappingCase { "LinearMiddle", linearRange (0.0001f, 24000), 12000.00005f, 500.0f },
                     MappingCase { "LinearZeroHertz", linearRange (100, 24000), 0.0f, 0.0f },
                     MappingCase { "LinearUpperEdge", linearRange (100, 24000), 24000.0f, 1000.0f },
                     MappingCase { "EmptyLogSpan", logRange (100, 100), 500.0f, 0.0f },
                     MappingCase { "EmptyLinearSpan", linearRange (100, 100), 500.0f, 0.0f }),
    [] (const testing::TestParamInfo<MappingCase>& info) { return info.param.name; });

// Pixels left of the axis give the lower edge and pixels past its width give the upper edge. A
// zero-width axis and a NaN pixel both give the lower edge, on both scales.
TEST (DisplayRangeTest, PixelsOutsideTheAxisGiveTheEdges)
{
    for (const auto& r : { logRange (20, 20000), linearRange (20, 20000) })
    {
        EXPECT_EQ (r.xToFrequency (-50.0f, 1000.0f), 20.0f);
        EXPECT_EQ (r.xToFrequency (1500.0f, 1000.0f), 20000.0f);
        EXPECT_EQ (r.xToFrequency (500.0f, 0.0f), 20.0f);
        EXPECT_EQ (r.xToFrequency (std::nanf (""), 1000.0f), 20.0f);
    }
}

// The default range spans -90 to +3 dB, 93 dB in all, so a 93-pixel height gives one pixel per dB.
// With the top at 24, +3 dB maps to 24 and -90 dB to 24 + 93 = 117; with the top at 0, -40 dB lies
// 43 dB below the top. An empty level span puts every level at the top.
TEST (DisplayRangeTest, LevelToPixel)
{
    DisplayRange r;
    EXPECT_EQ (r.levelToY (3.0f, 24.0f, 93.0f), 24.0f);
    EXPECT_EQ (r.levelToY (-90.0f, 24.0f, 93.0f), 117.0f);
    EXPECT_NEAR (r.levelToY (-40.0f, 0.0f, 93.0f), 43.0f, 1.0e-4f);
    r.maxDb = r.minDb;
    EXPECT_EQ (r.levelToY (-40.0f, 10.0f, 93.0f), 10.0f);
}

//==============================================================================
juce::StringArray captions (const juce::Array<int>& indices, const juce::StringArray& labels)
{
    // Looks each index up in labels, so the captions come out in the order the indices are given.
    juce::StringArray result;
    for (int i : indices)
        result.add (labels[i]);
    return result;
}

// The sizes are asserted first because the loops below index both tables with the same counter.
TEST (SpectrumGridTest, LabelTablesMatchTheirValues)
{
    ASSERT_EQ (UILabels::Spectrum::frequencyLabels.size(), static_cast<int> (SpectrumGrid::logFreqLines.size()));
    ASSERT_EQ (UILabels::Spectrum::linearFrequencyLabels.size(), static_cast<int> (SpectrumGrid::linearFreqLines.size()));
    ASSERT_EQ (UILabels::Spectrum::dbLabels.size(), static_cast<int> (SpectrumGrid::dbLines.size()));

    // Each caption reads as its value ("k" for thousands).
    const auto value = [] (const juce::String& s)
    {
        // A trailing "k" multiplies by 1000, so "20k" reads as 20000; "+3" parses as 3. Exact
        // equality holds because every caption is a whole number.
        return s.endsWith ("k") ? s.dropLastCharacters (1).getFloatValue() * 1000.0f : s.getFloatValue();
    };
    for (int i = 0; i < UILabels::Spectrum::frequencyLabels.size(); ++i)
        EXPECT_EQ (value (UILabels::Spectrum::frequencyLabels[i]), SpectrumGrid::logFreqLines[(size_t) i]);
    for (int i = 0; i < UILabels::Spectrum::linearFrequencyLabels.size(); ++i)
        EXPECT_EQ (value (UILabels::Spectrum::linearFrequencyLabels[i]), SpectrumGrid::linearFreqLines[(size_t) i]);
    for (int i = 0; i < UILabels::Spectrum::dbLabels.size(); ++i)
        EXPECT_EQ (value (UILabels::Spectrum::dbLabels[i]), SpectrumGrid::dbLines[(size_t) i]);
}

// The major lines are indices into the caption tables. For the linear 20 Hz to 24 kHz range the
// expected list runs 2k to 20k and then 24k, with no 22k; the default level range shows all
// thirteen dB captions.
TEST (SpectrumGridTest, CaptionsShownForTheRange)
{
    EXPECT_EQ (captions (SpectrumGrid::majorFrequencyLines (logRange (20, 20000)), UILabels::Spectrum::frequencyLabels),
               juce::StringArray ({ "20", "40", "80", "120", "200", "500", "1k", "2k", "5k", "10k", "20k" }));
    EXPECT_EQ (captions (SpectrumGrid::majorFrequencyLines (linearRange (20, 24000)),
                         UILabels::Spectrum::linearFrequencyLabels),
               juce::StringArray ({ "2k", "4k", "6k", "8k", "10k", "12k", "14k", "16k", "18k", "20k", "24k" }));

    DisplayRange levels;
    EXPECT_EQ (captions (SpectrumGrid::levelLines (levels), UILabels::Spectrum::dbLabels),
               juce::StringArray ({ "-90", "-80", "-70", "-60", "-50", "-40", "-30", "-20", "-10", "-6", "-3", "0", "+3" }));
}

// On the log range from 20 Hz to 20 kHz there are 8 lines in 10-Hz steps (20 to 90), 9 in 100-Hz
// steps (100 to 900) and 39 in 500-Hz steps (1000 to 20000). On the linear range there are 80
// lines in 250-Hz steps, so index 79 is 20000, then four more ending at 24000.
TEST (SpectrumGridTest, MinorLinesForTheRange)
{
    juce::Array<float> expected;
    for (float f : { 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f })
        expected.add (f);
    for (int f = 100; f <= 900; f += 100)
        expected.add ((float) f);
    for (int f = 1000; f <= 20000; f += 500)
        expected.add ((float) f);
    EXPECT_EQ (SpectrumGrid::minorFrequencies (logRange (20, 20000)), expected);

    const auto linear = SpectrumGrid::minorFrequencies (linearRange (20, 24000));
    EXPECT_EQ (linear.size(), 80 + 4);
    EXPECT_EQ (linear.getFirst(), 250.0f);
    EXPECT_EQ (linear[79], 20000.0f);
    EXPECT_EQ (linear.getLast(), 24000.0f);

    // A top that is not finite draws no lines above 20 kHz.
    EXPECT_EQ (SpectrumGrid::minorFrequencies (logRange (20, INFINITY)).getLast(), 20000.0f);
}

// Equal temperament with note 69 at 440 Hz: note 60 is 440 · 2^(-9/12) = 261.6256 Hz. The octave
// from 60 to 71 holds five black keys; 61 is one of them and 64 is not.
TEST (SpectrumGridTest, PianoKeys)
{
    EXPECT_NEAR (SpectrumGrid::noteToFrequency (69.0f), 440.0f, 1.0e-3f);
    EXPECT_NEAR (SpectrumGrid::noteToFrequency (60.0f), 261.6256f, 1.0e-3f);
    int black = 0;
    for (int n = 60; n < 72; ++n)
        black += SpectrumGrid::isBlackKey (n) ? 1 : 0;
    EXPECT_EQ (black, 5);
    EXPECT_TRUE (SpectrumGrid::isBlackKey (61));
    EXPECT_FALSE (SpectrumGrid::isBlackKey (64));
}

//==============================================================================
class SpectrumGridRenderTest : public velmo::test::ThemedWidgetTest
{
protected:
    velmo::test::TemporaryHome home;
};

// For each theme parameter, both pixel scales and three variants (0 plain; 1 piano, split and
// linear; 2 piano only), the test feeds four blocks of 16383 samples of a 1 kHz tone at amplitude
// 0.3. It then renders 1262 x 500 and saves a PNG named after the variant and scale, such as
// "piano-x2".
TEST_P (SpectrumGridRenderTest, DrawsGridLabelsAndStripsInEveryTheme)
{
    for (float scale : { 1.0f, 2.0f })
    {
        for (int variant = 0; variant < 3; ++variant)
        {
            SpectrumProbe s;
            s.useSampleRate (48000.0);
            s.applyTheme();
            if (variant == 1)
            {
                s.setPianoKeyboardVisible (true);
                s.setSplitView (true);
                s.setFrequencyScale (FrequencyScale::Linear);
            }
            if (variant == 2)
                s.setPianoKeyboardVisible (true);

            SineSource tone { 1000.0, 48000.0, 0.3f };
            s.setSize (1262, 500);
            for (int t = 0; t < 4; ++t)
            {
                s.pushStereoData (tone.next (16383));
                s.runTick();
            }

            // All pixel rectangles below are in component units multiplied by the scale, to match
            // this rendered image.
            const auto image = velmo::test::renderComponent (s, 1262, 500, scale);
            velmo::test::savePng (image, juce::String (variant == 1 ? "piano-split-linear" : variant == 2 ? "piano" : "plain") + "-x"
                                             + juce::String (scale, 0));

            const auto plot = s.getPlotArea();
            // The plot sits 40 pixels from the left and 24 from the top; a visible piano strip
            // takes 16 pixels from its height, so 450 becomes 434.
            EXPECT_EQ (plot, juce::Rectangle<float> (40.0f, 24.0f, 1200.0f, variant >= 1 ? 434.0f : 450.0f));

            // Background in the margin, the border on the plot's edge.
            EXPECT_TRUE (velmo::test::pixelIs (image, 2 * (int) scale, 480 * (int) scale, ColorPalette::background, 3));
            // A one-pixel-high sample across x = 39 must not be entirely background, which shows
            // the border on the plot's left edge; tolerance 3.
            EXPECT_LT (velmo::test::fractionNear (image, juce::Rectangle<int> (39 * (int) scale, 200 * (int) scale, (int) scale + 1, 1),
                                                  ColorPalette::background, 3), 1.0f);
            // Captions in the axis colour under the plot and left of it.
            EXPECT_TRUE (velmo::test::regionContains (
                image, juce::Rectangle<int> (40, (int) plot.getBottom() + (variant >= 1 ? 16 : 0) + 4, 1200, 18) * (int) scale,
                ColorPalette::axisTextColor, 40));
            // The level captions must appear in a band from x = 4 to 36, left of the plot.
            EXPECT_TRUE (velmo::test::regionContains (image, juce::Rectangle<int> (4, 24, 32, 400) * (int) scale,
                                                      ColorPalette::axisTextColor, 40));
            // The primary trace is drawn.
            EXPECT_TRUE (velmo::test::regionContains (image, plot.toNearestInt() * (int) scale, ColorPalette::primaryGreen, 10));
            // Only variants with the piano visible have the 16-pixel strip under the plot; the
            // test looks for the white-key colour there.
            if (variant >= 1) // the piano strip's white keys
            {
                EXPECT_TRUE (velmo::test::regionContains (
                    image, juce::Rectangle<int> (40, (int) plot.getBottom(), 1200, 16) * (int) scale,
                    juce::Colour (0xff8da492), 3));
            }
        }
    }
}

// Runs the render test once per theme, naming each run by themeName.
INSTANTIATE_TEST_SUITE_P (Themes, SpectrumGridRenderTest, velmo::test::allThemes, velmo::test::themeName);

// A resize to zero width must leave the cached grid image, compared with ==, and the plot area
// exactly as they were at 600 x 300.
TEST (SpectrumGridImageTest, AnEmptySizeKeepsThePreviousImageAndPlot)
{
    velmo::test::TemporaryHome home;
    SpectrumProbe s;
    s.setSize (600, 300);
    const auto before = s.getGridImage();
    ASSERT_TRUE (before.isValid());
    const auto plot = s.getPlotArea();

    s.setSize (0, 300);
    EXPECT_TRUE (s.getGridImage() == before);
    EXPECT_EQ (s.getPlotArea(), plot);
}
} // namespace
