/*
 * Tests LufsMeterPanel against FakeLufsSource, whose public fields the tests set directly. The
 * panel copies source values only when timerCallback runs, so every fixture stops the real timer
 * and calls tick() to make updates happen at known points. The suites cover text formatting and
 * colour bands, limits on the scale and target, the unit pills, badge dragging, tracker selection,
 * hover hints, repaint regions, allocation-free ticks, layout at several heights and text scales,
 * and rendered pixels for each theme. Most geometry checks assume the 300 x 600 size that the
 * fixtures set.
 */
#include "ui/views/LufsMeterPanel.h"

#include "ui/look/ColorPalette.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using velmo::test::click;
using velmo::test::colourDistance;
using velmo::test::mouseEventAt;
using velmo::test::regionContains;

// Non-finite inputs are fed to every formatter and colour rule below, to show they read as absent
// rather than as numbers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// These expected loudness colours are compared with EXPECT_EQ, so the panel must produce exactly
// these values, not merely similar ones.
const juce::Colour kRed (0xffcc4444);
const juce::Colour kOrange (0xffd9881f);
const juce::Colour kGreen (0xff2ea862);

// The pixel is nearer to the first colour than to the second.
testing::AssertionResult leansTowards (juce::Colour pixel, juce::Colour towards, juce::Colour awayFrom)
{
    // Nearer means strictly smaller, so a tie fails. This is used where anti-aliased edges make an
    // exact colour check too strict.
    const int near = colourDistance (pixel, towards);
    const int far = colourDistance (pixel, awayFrom);
    if (near < far)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << pixel.toDisplayString (true).toStdString() << " is " << near << " from "
                                       << towards.toDisplayString (true).toStdString() << " and " << far << " from "
                                       << awayFrom.toDisplayString (true).toStdString();
}

// Test double in which each getter returns a public field. Loudness peak and headroom are fixed at
// -100 and are never read back by these tests.
class FakeLufsSource : public ILufsSource
{
public:
    float getMomentaryLufs() const override { return momentary; }
    float getShortTermLufs() const override { return shortTerm; }
    float getIntegratedLufs() const override { return integrated; }
    float getLoudnessPeakDb() const override { return -100.0f; }
    float getPlrDb() const override { return plr; }
    float getCrestFactorDb() const override { return crest; }
    float getHeadroomDb() const override { return -100.0f; }
    float getLoudnessRangeLu() const override { return range; }
    float getMomentaryMaxLufs() const override { return momentaryMax; }
    float getShortTermMaxLufs() const override { return shortTermMax; }
    float getPeakMaxDb() const override { return peakMax; }
    float getAveragePlrDb() const override { return averagePlr; }
    float getDcOffsetDb() const override { return dcOffset; }
    // Provides no history: the call writes nothing and reports zero samples.
    int snapshotShortTermHistory (float*, int) const override { return 0; }
    // Counts calls, so the reset test can check that one click gives exactly one reset.
    void resetIntegratedLoudness() override { ++resets; }

    // Fields left at -100 read as "--" (see AbsoluteNoValue), so any value a test does not set
    // shows as absent. The ratio fields start at 0.0, which the panel prints as "0.0" rather than
    // dashes.
    float momentary = -100.0f, shortTerm = -100.0f, integrated = -100.0f, range = -100.0f;
    float plr = 0.0f, crest = 0.0f, averagePlr = 0.0f;
    float momentaryMax = -100.0f, shortTermMax = -100.0f, peakMax = -100.0f, dcOffset = -100.0f;
    int resets = 0;
};

// A panel 300 x 600 with the timer stopped: the tests drive the ticks.
// Its bar is (38, 51, 14, 531), bottom 582; the cards column starts at x = 60.
class LufsPanelTest : public testing::Test
{
protected:
    // Stopping the timer before sizing keeps the readings under the test's control, so only tick()
    // moves values from source to panel.
    LufsPanelTest()
    {
        panel.stopTimer();
        panel.setSize (300, 600);
    }

    // Calls the panel's timer callback directly. In these tests it is the only path from source
    // values to what the panel shows.
    void tick() { panel.timerCallback(); }

    // Where a level sits on the default scale -15..2.
    static float levelY (float v) { return 582.0f - (v + 15.0f) / 17.0f * 531.0f; }

    // Builds the drag by hand because mouseEventAt carries only one position. The event sits at
    // now, its mouse-down position is down, it has one click and the was-dragged flag set, and the
    // four zeros are orientation, rotation and the two tilts. The panel is both event and
    // originating component, so all points are in panel coordinates.
    juce::MouseEvent dragEvent (juce::Point<float> down, juce::Point<float> now)
    {
        // One timestamp serves as both event time and mouse-down time, since the panel's drag
        // logic is expected to read only the positions.
        const auto t = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &panel, &panel, t, down, t, 1, true);
    }

    // Declared before panel because the panel takes a reference to it and members are built in
    // declaration order. In reverse order, the panel would be handed an unconstructed source.
    FakeLufsSource source;
    LufsMeterPanel panel { source };
};

//==============================================================================
struct FormatCase
{
    std::string name;
    bool relative;
    float target;
    float value;
    const char* expected;
};

class LufsFormat : public testing::TestWithParam<FormatCase>
{
};

// Each case builds its own panel. formatLoudness reads the target and mode at call time, so no
// tick is needed.
TEST_P (LufsFormat, Loudness)
{
    const auto& c = GetParam();
    FakeLufsSource source;
    LufsMeterPanel panel (source);
    panel.setTargetLufs (c.target);
    panel.setRelativeMode (c.relative);
    EXPECT_EQ (panel.formatLoudness (c.value), juce::String (c.expected));
}

// Absolute mode prints one decimal down to -99.4, and -99.5 and below read as absent. Relative
// mode subtracts the target: -16.04 - (-14) = -2.04 gives "-2.0", and -13.95 - (-14) = 0.05 rounds
// away from zero to "+0.1". A zero result keeps its plus sign, as in "+0.0". Absent and non-finite
// values stay "--" in both modes.
INSTANTIATE_TEST_SUITE_P (LufsMeterPanel, LufsFormat,
                          testing::Values (
                              FormatCase { "AbsoluteOneDecimal", false, -7.0f, -14.04f, "-14.0" },
                              FormatCase { "AbsoluteJustAboveAbsent", false, -7.0f, -99.4f, "-99.4" },
                              FormatCase { "AbsoluteAbsent", false, -7.0f, -99.5f, "--" },
                              FormatCase { "AbsoluteNoValue", false, -7.0f, -100.0f, "--" },
                              FormatCase { "AbsoluteNaN", false, -7.0f, kNaN, "--" },
                              FormatCase { "AbsolutePlusInfinity", false, -7.0f, kInf, "--" },
                              FormatCase { "AbsoluteMinusInfinity", false, -7.0f, -kInf, "--" },
                              FormatCase { "RelativeBelowTarget", true, -14.0f, -16.04f, "-2.0" },
                              FormatCase { "RelativeRoundsToPlusZero", true, -14.0f, -14.04f, "+0.0" },
                              FormatCase { "RelativeExactlyOnTarget", true, -14.0f, -14.0f, "+0.0" },
                              FormatCase { "RelativeHalfUpAwayFromZero", true, -14.0f, -13.95f, "+0.1" },
                              FormatCase { "RelativeHalfDownAwayFromZero", true, -14.0f, -14.05f, "-0.1" },
                              FormatCase { "RelativeAbove", true, -7.0f, -3.0f, "+4.0" },
                              FormatCase { "RelativeAbsent", true, -7.0f, -100.0f, "--" },
                              FormatCase { "RelativeNaN", true, -7.0f, kNaN, "--" },
                              FormatCase { "RelativeInfinity", true, -7.0f, kInf, "--" }),
                          [] (const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

//==============================================================================
TEST (LufsMeterPanel, LoudnessColours)
{
    // Pairs each input level with the exact colour expected for it.
    struct Case
    {
        float value;
        juce::Colour expected;
    };
    // Bands as these cases show them: -1 and above is red, -1.01 to -8 is orange, -8.01 to -23 is
    // green, and anything lower is muted. Each boundary value belongs to the brighter band. Plus
    // infinity is muted, not red, so non-finite values are ruled out before the bands are applied.
    const Case cases[] = {
        { 0.5f, kRed }, { -1.0f, kRed }, { -1.01f, kOrange }, { -8.0f, kOrange }, { -8.01f, kGreen },
        { -23.0f, kGreen }, { -23.01f, ColorPalette::textMuted }, { -60.0f, ColorPalette::textMuted },
        { -100.0f, ColorPalette::textMuted }, { kNaN, ColorPalette::textMuted }, { kInf, ColorPalette::textMuted },
    };
    // colourForLufs is static, so no panel or source is needed.
    for (const auto& c : cases)
        EXPECT_EQ (LufsMeterPanel::colourForLufs (c.value), c.expected) << c.value;
}

TEST_F (LufsPanelTest, CardsShowWhatTheLastTickCopied)
{
    // Every card field is set before the first tick, so the dashes checked next show that the
    // panel displays its own copies and not live source values.
    source.shortTerm = -9.0f;
    source.integrated = -0.5f;
    source.range = 7.34f;
    source.plr = 9.0f;
    source.averagePlr = 5.0f;
    source.crest = 3.0f;
    source.dcOffset = -45.0f;

    EXPECT_EQ (panel.cardReadout (0).value, "--") << "nothing before the first tick";

    tick();

    struct Expected
    {
        const char* label;
        const char* value;
        const char* unit;
        juce::Colour colour;
    };
    // Cards in index order 0 to 6. The colour rules seen here: dynamics at 9 is green and at 5
    // orange, crest at 3 is red, DC offset at -45 is orange. The loudness-range card stays
    // textBright whatever its value.
    const Expected expected[] = {
        { "SHORT TERM", "-9.0", "LUFS", kGreen },
        { "INTEGRATED", "-0.5", "LUFS", kRed },
        { "LOUDNESS RANGE", "7.3", "LU", ColorPalette::textBright },
        { "DYNAMICS", "9.0", "LU", kGreen },
        { "AVG DYNAMICS", "5.0", "LU", kOrange },
        { "CREST", "3.0", "dB", kRed },
        { "DC OFFSET", "-45.0", "dB", kOrange },
    };
    // The table has seven rows, so this loop assumes kNumCards is 7.
    for (int i = 0; i < LufsMeterPanel::kNumCards; ++i)
    {
        const auto card = panel.cardReadout (i);
        EXPECT_EQ (card.label, expected[i].label);
        EXPECT_EQ (card.value, expected[i].value) << expected[i].label;
        EXPECT_EQ (card.unit, expected[i].unit) << expected[i].label;
        EXPECT_EQ (card.colour, expected[i].colour) << expected[i].label;
    }

    // The next tick follows the source again, also without any audio arriving.
    source.dcOffset = -70.0f;
    // With -100 the range card returns to dashes on the next tick, so copied values are
    // overwritten each tick rather than only filled when missing.
    source.range = -100.0f;
    tick();
    // At -70 dB the DC offset card turns from orange to green.
    EXPECT_EQ (panel.cardReadout (6).value, "-70.0");
    EXPECT_EQ (panel.cardReadout (6).colour, kGreen);
    EXPECT_EQ (panel.cardReadout (2).value, "--");
}

TEST_F (LufsPanelTest, AbsentAndNonFiniteValuesReadAsDashesInMutedText)
{
    // Covers every absent form at once: NaN, both infinities, exactly -100, and -99.6.
    source.shortTerm = kNaN;
    source.integrated = -100.0f;
    source.range = kInf;
    source.plr = kNaN;
    source.averagePlr = 0.0f; // the meter's "no value" for the ratios reads as 0.0
    source.crest = -kInf;
    // -99.6 lies below the -99.5 cut-off from the format cases, so it reads as absent just as -100
    // does.
    source.dcOffset = -99.6f;
    source.peakMax = kNaN;
    tick();

    // Card 4 is left out because its 0.0 is a shown value, not an absent one.
    for (int i : { 0, 1, 2, 3, 5, 6 })
    {
        EXPECT_EQ (panel.cardReadout (i).value, "--") << i;
        if (i != 2) // the loudness range keeps its bright text
        {
            EXPECT_EQ (panel.cardReadout (i).colour, ColorPalette::textMuted) << i;
        }
    }
    EXPECT_EQ (panel.cardReadout (4).value, "0.0");
    // The peak-max tracker row follows the same absent rule as the cards.
    EXPECT_EQ (panel.trackerReadout (LufsMeterPanel::PeakMax).value, "--");
    EXPECT_EQ (panel.trackerReadout (LufsMeterPanel::PeakMax).colour, ColorPalette::textMuted);
}

TEST_F (LufsPanelTest, RelativeModeShowsLuAgainstTheTarget)
{
    // Target and mode are set after the tick. The readouts are rebuilt from the stored copies
    // without another tick.
    source.shortTerm = -10.0f;
    source.integrated = -16.04f;
    source.momentaryMax = -13.2f;
    source.shortTermMax = -100.0f;
    source.peakMax = -0.4f;
    tick();
    panel.setTargetLufs (-14.0f);
    panel.setRelativeMode (true);

    // Worked: short term -10 - (-14) = +4.0 LU.
    EXPECT_EQ (panel.cardReadout (0).value, "+4.0");
    EXPECT_EQ (panel.cardReadout (1).value, "-2.0");
    EXPECT_EQ (panel.cardReadout (1).unit, "LU");
    // The absolute value decides the colour.
    EXPECT_EQ (panel.cardReadout (0).colour, kGreen);
    // Worked: momentary max -13.2 - (-14) = +0.8 LU.
    EXPECT_EQ (panel.trackerReadout (0).value, "+0.8");
    EXPECT_EQ (panel.trackerReadout (0).unit, "LU");
    EXPECT_EQ (panel.trackerReadout (1).value, "--");
    EXPECT_EQ (panel.trackerReadout (2).value, "-0.4") << "the peak stays in dB";
    EXPECT_EQ (panel.trackerReadout (2).unit, "dB");
    // The peak row is orange at -0.4 dB, while the LoudnessColours cases paint both -1 and 0.5
    // red. The peak therefore uses its own colour rule.
    EXPECT_EQ (panel.trackerReadout (2).colour, kOrange);
}

TEST_F (LufsPanelTest, MetricInfo)
{
    source.momentaryMax = -5.3f;
    source.peakMax = -0.4f;
    tick();

    // Output parameters that metricInfo fills. Its return value says whether the metric holds a
    // present value.
    float value = 0.0f;
    juce::String text;
    juce::Colour colour;

    // -5.3 LUFS lies in the -1.01 to -8 band, so the colour is orange.
    EXPECT_TRUE (panel.metricInfo (LufsMeterPanel::MomentaryMax, value, text, colour));
    EXPECT_EQ (value, -5.3f);
    EXPECT_EQ (text, "MOM MAX -5.3 LUFS");
    EXPECT_EQ (colour, kOrange);

    // An absent metric returns false but still writes a label followed by dashes.
    EXPECT_FALSE (panel.metricInfo (LufsMeterPanel::ShortTermMax, value, text, colour));
    EXPECT_EQ (text, "ST MAX --");

    EXPECT_TRUE (panel.metricInfo (LufsMeterPanel::PeakMax, value, text, colour));
    EXPECT_EQ (text, "PEAK MAX -0.4 dB");
    EXPECT_EQ (colour, kOrange);

    // With the default target -7, -5.3 - (-7) = +1.7. Switching mode alone updates the text, with
    // no tick.
    panel.setRelativeMode (true);
    EXPECT_TRUE (panel.metricInfo (LufsMeterPanel::MomentaryMax, value, text, colour));
    EXPECT_EQ (text, "MOM MAX +1.7 LU");

    // A tick is needed here because metricInfo reads the copied peak, not the source.
    source.peakMax = -100.0f;
    tick();
    EXPECT_FALSE (panel.metricInfo (LufsMeterPanel::PeakMax, value, text, colour));
    EXPECT_EQ (text, "PEAK MAX --");
    EXPECT_EQ (colour, ColorPalette::textMuted);

    // Metric 3 is one past the three tracker rows (0 to 2). It returns false and sets value to
    // -100.
    EXPECT_FALSE (panel.metricInfo (static_cast<LufsMeterPanel::Metric> (3), value, text, colour));
    EXPECT_EQ (value, -100.0f);
}

//==============================================================================
TEST (LufsMeterPanel, ScaleRangeIsLimited)
{
    struct Case
    {
        float low, high, expectedLow, expectedHigh;
    };
    // Limits as the cases show them: the low end is at least -60, the high end at most 12, and the
    // span at least 6. (0, 1) becomes 0..6. (10, 11) pushes low down to 6 so the span fits under
    // 12. Both NaN give the defaults -15..2. A non-finite high falls back to 2, but (3, NaN)
    // yields 3..9 because 2 would sit below the low end.
    const Case cases[] = {
        { -100.0f, 50.0f, -60.0f, 12.0f },
        { 0.0f, 1.0f, 0.0f, 6.0f },
        { kNaN, kNaN, -15.0f, 2.0f },
        { -30.0f, kInf, -30.0f, 2.0f },
        { 10.0f, 11.0f, 6.0f, 12.0f },
        { -24.0f, -6.0f, -24.0f, -6.0f },
        { -24.0f, kNaN, -24.0f, 2.0f },
        { 3.0f, kNaN, 3.0f, 9.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh panel for each case, so an earlier clamp cannot affect the next.
        FakeLufsSource source;
        LufsMeterPanel panel (source);
        panel.setScaleRange (c.low, c.high);
        EXPECT_EQ (panel.getScaleMin(), c.expectedLow) << c.low << " " << c.high;
        EXPECT_EQ (panel.getScaleMax(), c.expectedHigh) << c.low << " " << c.high;
    }
}

TEST (LufsMeterPanel, TargetIsLimitedAndUpdatesTheTooltips)
{
    FakeLufsSource source;
    LufsMeterPanel panel (source);
    // The tooltip quotes the target with one decimal, -7.0 by default.
    EXPECT_EQ (panel.getLufsPill().getTooltip(), "Absolute LUFS, or LU relative to -7.0 LUFS (set in Meters preferences)");

    panel.setTargetLufs (-14.0f);
    EXPECT_EQ (panel.getTargetLufs(), -14.0f);
    // One pill is checked before the change and the other after it, so the text is rebuilt when
    // the target changes.
    EXPECT_EQ (panel.getLuPill().getTooltip(), "Absolute LUFS, or LU relative to -14.0 LUFS (set in Meters preferences)");

    // The target is clamped to -40..0. Non-finite values fall back to the default -7, so -infinity
    // does not clamp to -40.
    panel.setTargetLufs (-55.0f);
    EXPECT_EQ (panel.getTargetLufs(), -40.0f);
    panel.setTargetLufs (3.0f);
    EXPECT_EQ (panel.getTargetLufs(), 0.0f);
    panel.setTargetLufs (kNaN);
    EXPECT_EQ (panel.getTargetLufs(), -7.0f);
    panel.setTargetLufs (-kInf);
    EXPECT_EQ (panel.getTargetLufs(), -7.0f);
}

TEST (LufsMeterPanel, ScaleLabelStep)
{
    // The first argument matches a scale span (17 for -15..2, 72 for -60..12) and the second a
    // pixel height (531 is the bar). Fewer pixels give coarser steps of 1, 3 and 5. At 20 px the
    // step jumps to 20, beyond the whole span. A zero span falls back to 1.
    EXPECT_EQ (LufsMeterPanel::scaleLabelStep (17.0f, 300.0f), 1.0f);
    EXPECT_EQ (LufsMeterPanel::scaleLabelStep (17.0f, 100.0f), 3.0f);
    EXPECT_EQ (LufsMeterPanel::scaleLabelStep (17.0f, 50.0f), 5.0f);
    EXPECT_EQ (LufsMeterPanel::scaleLabelStep (17.0f, 20.0f), 20.0f);
    EXPECT_EQ (LufsMeterPanel::scaleLabelStep (72.0f, 531.0f), 2.0f);
    EXPECT_EQ (LufsMeterPanel::scaleLabelStep (0.0f, 300.0f), 1.0f);
}

//==============================================================================
TEST_F (LufsPanelTest, UnitPillsSwitchModeAndReport)
{
    // Records each report in order, so both missing and duplicate reports would show.
    std::vector<bool> reported;
    panel.onRelativeModeChanged = [&] (bool relative) { reported.push_back (relative); };

    EXPECT_TRUE (panel.getLufsPill().getToggleState());
    // Both pills share radio group 43, so turning one on turns the other off.
    EXPECT_EQ (panel.getLufsPill().getRadioGroupId(), 43);
    EXPECT_EQ (panel.getLuPill().getRadioGroupId(), 43);

    const auto centre = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };
    // click sends a press and release at a point in the pill's own coordinates.
    click (panel.getLuPill(), centre (panel.getLuPill()));
    EXPECT_TRUE (panel.isRelativeMode());
    EXPECT_TRUE (panel.getLuPill().getToggleState());
    EXPECT_FALSE (panel.getLufsPill().getToggleState());

    // Clicking a pill that is already on adds no report, as the two-entry check below confirms.
    click (panel.getLuPill(), centre (panel.getLuPill()));
    EXPECT_TRUE (panel.getLuPill().getToggleState()) << "a radio pill stays on";

    click (panel.getLufsPill(), centre (panel.getLufsPill()));
    EXPECT_FALSE (panel.isRelativeMode());
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));

    // Mirroring a stored mode moves the pills but reports nothing.
    panel.setRelativeMode (true);
    // setRelativeMode updates the mode and the pills silently, so loading a saved mode does not
    // echo back through onRelativeModeChanged.
    EXPECT_TRUE (panel.isRelativeMode());
    EXPECT_TRUE (panel.getLuPill().getToggleState());
    EXPECT_FALSE (panel.getLufsPill().getToggleState());
    EXPECT_EQ (reported.size(), 2u);
}

TEST_F (LufsPanelTest, ResetButtonAsksTheSource)
{
    auto& reset = panel.getResetButton();
    EXPECT_EQ (reset.getName(), "LufsReset");
    EXPECT_EQ (reset.getTooltip(), "Reset integrated LUFS, max trackers and histogram");
    // Top-right corner: its right edge is 276 + 18 = 294, which is 6 px inside the 300 px width.
    EXPECT_EQ (reset.getBounds(), juce::Rectangle<int> (276, 8, 18, 18));
    // (9, 9) is the centre of the 18 x 18 button in its own coordinates.
    click (reset, { 9.0f, 9.0f });
    EXPECT_EQ (source.resets, 1);
}

//==============================================================================
TEST_F (LufsPanelTest, DraggingTheBadgeMovesTheTargetHalfALuPerFourPixels)
{
    std::vector<float> reported;
    panel.onTargetLufsChanged = [&] (float t) { reported.push_back (t); };
    // The badge drags only in relative mode, as the next test shows.
    panel.setRelativeMode (true);
    const auto press = panel.getBadgeBounds().getCentre().toFloat();
    // An empty badge would put the press point outside any badge and make every step below
    // meaningless.
    ASSERT_FALSE (panel.getBadgeBounds().isEmpty());

    panel.mouseDown (mouseEventAt (panel, press));
    struct Step
    {
        float dy;
        float expected;
    };
    // Distances from the press point; halves round away from zero.
    const Step steps[] = { { -4.0f, -6.5f }, { -2.0f, -6.5f }, { -1.0f, -7.0f }, { 2.0f, -7.5f },
                           { 8.0f, -8.0f }, { -40.0f, -2.0f }, { -56.0f, 0.0f }, { -100.0f, 0.0f } };
    // Each dy is divided into 4-px steps of 0.5 LU, rounded half away from zero, and upward raises
    // the target from -7. -4 is 1 step: -6.5. -2 is half a step, rounded to 1: -6.5. -1 is a
    // quarter step, rounded to 0: -7.0. +2 gives -7.5 and +8 gives -8.0. -40 is 10 steps: -2.0.
    // -56 is 14 steps: 0.0. -100 would be +12.5 and clamps to 0.
    for (const auto& s : steps)
    {
        // Every event is measured from the press, not from the previous event, so the steps do not
        // add up. The 3 px sideways offset has no effect.
        panel.mouseDrag (dragEvent (press, press.translated (3.0f, s.dy)));
        EXPECT_EQ (panel.getTargetLufs(), s.expected) << s.dy;
    }
    EXPECT_EQ (reported, (std::vector<float> { -6.5f, -7.0f, -7.5f, -8.0f, -2.0f, 0.0f })) << "only changes are reported";

    // Releasing ends the drag. A later drag event with no new press must leave the target alone.
    panel.mouseUp (mouseEventAt (panel, press.translated (0.0f, -100.0f)));
    panel.mouseDrag (dragEvent (press, press.translated (0.0f, 40.0f)));
    EXPECT_EQ (panel.getTargetLufs(), 0.0f) << "no drag after the release";
}

TEST_F (LufsPanelTest, NoBadgeDragInAbsoluteMode)
{
    int reports = 0;
    panel.onTargetLufsChanged = [&] (float) { ++reports; };
    const auto press = panel.getBadgeBounds().getCentre().toFloat();
    // In absolute mode the press starts no drag. -40 px would otherwise mean +5 LU.
    panel.mouseDown (mouseEventAt (panel, press));
    panel.mouseDrag (dragEvent (press, press.translated (0.0f, -40.0f)));
    EXPECT_EQ (panel.getTargetLufs(), -7.0f);
    EXPECT_EQ (reports, 0);
}

TEST_F (LufsPanelTest, TrackerRowsToggleTheirMarker)
{
    // Row centres in panel coordinates, because the clicks go to the panel itself, which hit-tests
    // its rows.
    const auto rowCentre = [this] (int r) { return panel.getMetricBounds (r).getCentre().toFloat(); };
    click (panel, rowCentre (2));
    EXPECT_EQ (panel.getSelectedMetric(), 2);
    click (panel, rowCentre (2));
    // Clicking the selected row again clears the selection, shown as -1.
    EXPECT_EQ (panel.getSelectedMetric(), -1);
    click (panel, rowCentre (0));
    // Selecting a different row replaces the previous selection rather than adding to it.
    click (panel, rowCentre (1));
    EXPECT_EQ (panel.getSelectedMetric(), 1);
    click (panel, panel.getCardBounds (3).getCentre().toFloat());
    EXPECT_EQ (panel.getSelectedMetric(), 1) << "a click elsewhere changes nothing";
}

//==============================================================================
// The meter holds its values between measurements: a tick that brings none new invalidates
// nothing, and a new value invalidates the card or row that shows it, and the bar when the
// bar shows it too.
TEST_F (LufsPanelTest, TickRepaintsOnlyWhatShowsAChangedValue)
{
    // Sets the first values so that later steps change something already shown.
    source.shortTerm = -12.0f;
    source.integrated = -13.0f;
    source.range = 5.0f;
    source.peakMax = -3.0f;
    // Records the regions the panel asks to repaint between flushes.
    velmo::test::RecordingWindow window (panel);
    // The first tick's repaints are flushed by paintPending at the start of the first step.
    tick();

    const auto bar = panel.getBarColumn();
    const auto card = [this] (int i) { return panel.getCardBounds (i); };
    const auto row = [this] (int i) { return panel.getMetricBounds (i); };
    struct Step
    {
        const char* name;
        std::function<void()> change;
        std::vector<juce::Rectangle<int>> repainted;
    };
    // Steps run in order and share state: PeakMax stays selected after its step. The last two
    // steps check that a NaN already held from the previous tick counts as unchanged, even though
    // NaN compares unequal to itself.
    const Step steps[] = {
        { "nothing new", [] {}, {} },
        { "short term", [this] { source.shortTerm = -11.0f; }, { card (0), bar } },
        { "integrated", [this] { source.integrated = -12.5f; }, { card (1), bar } },
        { "range", [this] { source.range = 6.0f; }, { card (2) } },
        { "peak max", [this] { source.peakMax = -2.0f; }, { row (LufsMeterPanel::PeakMax) } },
        { "peak max, selected", [this] { click (panel, panel.getMetricBounds (LufsMeterPanel::PeakMax).getCentre().toFloat()); source.peakMax = -1.5f; },
          { row (LufsMeterPanel::PeakMax), bar } },
        { "not a number twice", [this] { source.crest = std::numeric_limits<float>::quiet_NaN(); }, { card (5) } },
        { "and again", [] {}, {} },
    };

    for (const auto& step : steps)
    {
        // The click in the selected step repaints too. Flushing after the change means only the
        // tick's own region is checked.
        step.change();
        window.paintPending();
        tick();
        const auto& region = window.pendingRegion();
        // Union of the rectangles this step must repaint, used to decide which neighbours may be
        // touched.
        juce::RectangleList<int> expected;
        for (const auto& r : step.repainted)
        {
            expected.add (r);
            EXPECT_TRUE (region.containsRectangle (r)) << step.name << ": " << r.toString();
        }

        // Areas overlapping an expected rectangle are not checked, since a required repaint may
        // spill into them.
        const auto expectRepaintedOnlyIfExpected = [&] (juce::Rectangle<int> r, const juce::String& what)
        {
            if (! expected.intersects (r))
            {
                EXPECT_FALSE (region.intersects (r)) << step.name << ", " << what;
            }
        };
        for (int i = 0; i < LufsMeterPanel::kNumCards; ++i)
            expectRepaintedOnlyIfExpected (card (i), "card " + juce::String (i));
        for (int i = 0; i < LufsMeterPanel::kNumMetrics; ++i)
            expectRepaintedOnlyIfExpected (row (i), "row " + juce::String (i));
        expectRepaintedOnlyIfExpected (bar, "bar");
        // Nothing repainted exactly when nothing was expected, which covers the steps with no
        // change.
        EXPECT_EQ (region.isEmpty(), expected.isEmpty()) << step.name;
    }
}

TEST_F (LufsPanelTest, TickAllocatesNothing)
{
    // The parent makes the panel visible, so its repaint requests follow the same path as when it
    // is shown.
    juce::Component parent;
    parent.setSize (300, 600);
    parent.addAndMakeVisible (panel);
    source.shortTerm = -12.0f;
    // A warm-up tick outside the counter, so first-time allocations are not counted.
    tick();

    size_t allocations = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Values change on every tick, so formatting and repaint requests really run under the
        // counter.
        source.shortTerm += 0.5f;
        source.integrated = source.shortTerm - 1.0f;
        // The counter covers only a single tick.
        velmo::test::ScopedAllocationCounter counter;
        tick();
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0u);
    // Detaches the panel while both still exist. The local parent is destroyed before the
    // fixture's panel.
    parent.removeChildComponent (&panel);
}

TEST_F (LufsPanelTest, HoverHints)
{
    HintManager hints;
    const auto general = mouseEventAt (panel, { 150.0f, 300.0f });
    panel.mouseEnter (general);
    // With no manager set, entering the panel does nothing.
    EXPECT_TRUE (hints.getEntries().empty()) << "no manager, no hint";

    panel.setHintManager (&hints);
    panel.mouseEnter (general);
    ASSERT_EQ (hints.getEntries().size(), 1u);
    EXPECT_EQ (hints.getCurrentContent().title, "HOVER");
    EXPECT_EQ (hints.getCurrentContent().text, "M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342");
    EXPECT_EQ (hints.getEntries().front().priority, HintManager::Hover);
    // The entry id tells a kept hint apart from one that was replaced with identical text.
    const int firstId = hints.getEntries().front().id;
    panel.mouseMove (mouseEventAt (panel, { 160.0f, 310.0f }));
    EXPECT_EQ (hints.getEntries().front().id, firstId) << "same kind: the hint stays";

    const auto badge = panel.getBadgeBounds().getCentre().toFloat();
    panel.mouseMove (mouseEventAt (panel, badge));
    EXPECT_EQ (hints.getCurrentContent().title, "HOVER") << "the badge only exists in relative mode";
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    panel.setRelativeMode (true);
    panel.mouseMove (mouseEventAt (panel, badge));
    // Still one entry: the badge hint replaces the general hover hint instead of adding a second.
    ASSERT_EQ (hints.getEntries().size(), 1u);
    EXPECT_EQ (hints.getCurrentContent().title, "DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "LU target -7.0 LUFS  |  also in Meters tab");
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    panel.mouseDown (mouseEventAt (panel, badge));
    // -8 px is 2 steps, so +1.0 LU gives -6.0. The hint text follows during the drag.
    panel.mouseDrag (dragEvent (badge, badge.translated (0.0f, -8.0f)));
    EXPECT_EQ (hints.getCurrentContent().text, "LU target -6.0 LUFS  |  also in Meters tab");
    ASSERT_EQ (hints.getEntries().size(), 1u);

    // Leaving during a drag keeps the drag cursor; the release off the badge restores it.
    panel.mouseExit (mouseEventAt (panel, badge.translated (0.0f, -300.0f)));
    // Leaving removes the hint even while the drag continues.
    EXPECT_TRUE (hints.getEntries().empty());
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    panel.mouseUp (mouseEventAt (panel, { 150.0f, 300.0f }));
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // Releasing over the general area brings back the general hover hint.
    EXPECT_EQ (hints.getCurrentContent().title, "HOVER");
}

//==============================================================================
TEST_F (LufsPanelTest, FullLayout)
{
    // The bar column (6, 45, 48, 543) ends at 588, 12 px above the bottom. The bar (38, 51, 14,
    // 531) lies inside it with its bottom at 582.
    EXPECT_EQ (panel.getDividerY(), 33);
    EXPECT_EQ (panel.getBarColumn(), juce::Rectangle<int> (6, 45, 48, 543));
    EXPECT_EQ (panel.getLufsPill().getX(), 6);
    EXPECT_EQ (panel.getLufsPill().getHeight(), 22);
    EXPECT_EQ (panel.getLufsPill().getWidth(), panel.getLufsPill().getContentWidth());
    EXPECT_EQ (panel.getLuPill().getX(), panel.getLufsPill().getRight() + 4);
    EXPECT_EQ (panel.getBadgeBounds().getX(), panel.getLuPill().getRight() + 6);
    // The badge stops 6 px left of the reset button at x 276.
    EXPECT_EQ (panel.getBadgeBounds().getRight(), 276 - 6);

    // Tall: the largest cards, the trackers at the bottom.
    const juce::Rectangle<int> cards[] = { { 60, 45, 234, 50 }, { 60, 95, 234, 50 }, { 60, 157, 234, 40 },
                                           { 60, 197, 234, 40 }, { 60, 237, 234, 40 }, { 60, 277, 234, 40 },
                                           { 60, 317, 234, 40 } };
    // The first two cards are 50 high, then a 12 px gap (145 to 157), then five cards of 40. The
    // tracker rows are 40 high with 3 px gaps, and the last ends at 588. The space from 357 to 462
    // stays empty.
    for (int i = 0; i < LufsMeterPanel::kNumCards; ++i)
        EXPECT_EQ (panel.getCardBounds (i), cards[i]) << i;
    EXPECT_EQ (panel.getMetricBounds (0), juce::Rectangle<int> (60, 462, 234, 40));
    EXPECT_EQ (panel.getMetricBounds (1), juce::Rectangle<int> (60, 505, 234, 40));
    EXPECT_EQ (panel.getMetricBounds (2), juce::Rectangle<int> (60, 548, 234, 40));
}

TEST_F (LufsPanelTest, CardsShrinkWithTheHeight)
{
    // A main area of 379 px: the smallest sizes fill it exactly.
    panel.setSize (300, 379 + 57);
    // The smallest sizes add up to the main area: 2 x 44 + 8 + 5 x 35 + 3 x 34 + 2 x 3 = 379,
    // which is the height minus 57. The rows therefore start right where card 6 ends.
    EXPECT_EQ (panel.getCardBounds (0).getHeight(), 44);
    EXPECT_EQ (panel.getCardBounds (2).getY(), 45 + 44 + 44 + 8);
    EXPECT_EQ (panel.getCardBounds (6).getHeight(), 35);
    EXPECT_EQ (panel.getMetricBounds (0).getY(), panel.getCardBounds (6).getBottom());
    EXPECT_EQ (panel.getMetricBounds (2).getHeight(), 34);
    // The last row ends 12 px above the panel's bottom, the same margin as at full size.
    EXPECT_EQ (panel.getMetricBounds (2).getBottom(), 379 + 57 - 12);

    // Half-way: 408.5 -> F = 0.5.
    panel.setSize (300, 409 + 57);
    // Halfway between smallest and largest: card 0 is 44 + 6 / 2 = 47, and a row is 34 + 6 / 2 =
    // 37.
    EXPECT_EQ (panel.getCardBounds (0).getHeight(), 47);
    EXPECT_EQ (panel.getMetricBounds (0).getHeight(), 37);

    // Too low for even the smallest: the top block keeps its sizes, the rest gets what is left.
    panel.setSize (300, 300);
    // At 300 px the main area is 243, less than the 379 the smallest sizes need.
    const int mainBottom = 300 - 12;
    EXPECT_EQ (panel.getCardBounds (0).getHeight(), 44);
    for (int i = 0; i < LufsMeterPanel::kNumCards; ++i)
        EXPECT_LE (panel.getCardBounds (i).getBottom(), mainBottom) << i;
    // Only the lower cards shrink below their minimum. The top block keeps 44.
    EXPECT_LT (panel.getCardBounds (6).getHeight(), 35);
    for (int i = 0; i < LufsMeterPanel::kNumMetrics; ++i)
        EXPECT_LE (panel.getMetricBounds (i).getBottom(), mainBottom) << i;

    // Tiny sizes lay out and paint without trouble.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (20, 20), juce::Point<int> (60, 90) })
        velmo::test::renderComponent (panel, size.x, size.y);
}

// Busy readings: every card and row shows a value of five characters.
void fillWithReadings (FakeLufsSource& source)
{
    source.shortTerm = -11.2f;
    source.integrated = -14.3f;
    source.range = 12.8f;
    source.plr = 10.1f;
    source.averagePlr = 9.6f;
    source.crest = 14.3f;
    source.dcOffset = -72.0f;
    source.momentaryMax = -10.1f;
    source.shortTermMax = -12.0f;
    source.peakMax = -0.7f;
}

struct TextFitCase
{
    const char* name;
    float textScale;
    int width, height;
};

// The side column of the editor at its default size.
const TextFitCase kTextFitCases[] = {
    { "Default_TextScale100", 1.0f, 180, 484 },     { "Default_TextScale115", 1.15f, 180, 484 },
    { "Default_TextScale130", 1.3f, 180, 484 },     { "Shorter_TextScale100", 1.0f, 180, 470 },
    { "Shorter_TextScale115", 1.15f, 180, 470 },    { "Shorter_TextScale130", 1.3f, 180, 470 },
    // Sizes rounded up past the height: 3 and 4 px too many.
    { "Rounding481_TextScale100", 1.0f, 180, 481 }, { "Rounding442_TextScale100", 1.0f, 180, 442 },
    { "Tall_TextScale130", 1.3f, 300, 600 },
};

class LufsPanelTextFit : public testing::TestWithParam<TextFitCase>
{
protected:
    void SetUp() override
    {
        panel.stopTimer();
        // Typography::textScale is a static shared by every panel. It is set before setSize so the
        // layout uses it, and TearDown restores it.
        Typography::textScale = GetParam().textScale;
        panel.setSize (GetParam().width, GetParam().height);
        fillWithReadings (source);
        // One tick fills every card and row with a reading before the texts are measured.
        panel.timerCallback();
    }

    void TearDown() override { Typography::textScale = 1.0f; }

    // Owner indices 0 to 6 are cards. Later indices are tracker rows, offset by kNumCards.
    juce::Rectangle<int> ownerBounds (int owner) const
    {
        return owner < LufsMeterPanel::kNumCards ? panel.getCardBounds (owner)
                                                 : panel.getMetricBounds (owner - LufsMeterPanel::kNumCards);
    }

    void expectTextFits() const
    {
        const auto boxes = panel.textBoxes();
        // Three text boxes per card and per row: 3 x (kNumCards + kNumMetrics).
        ASSERT_EQ (boxes.size(), (size_t) 3 * (LufsMeterPanel::kNumCards + LufsMeterPanel::kNumMetrics));
        const auto panelBounds = panel.getLocalBounds().toFloat();
        // Slack absorbs float rounding. Owners are widened for the containment check and boxes
        // narrowed for the overlap check, so boxes that only touch still pass.
        constexpr float slack = 0.01f;

        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const auto& box = boxes[i];
            const auto owner = ownerBounds (box.owner).toFloat().expanded (slack);
            EXPECT_TRUE (owner.contains (box.bounds) && panelBounds.expanded (slack).contains (box.bounds))
                << "\"" << box.text << "\" at " << box.bounds.toString() << " is cut by "
                << ownerBounds (box.owner).toString();

            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE (box.bounds.reduced (slack).intersects (boxes[j].bounds.reduced (slack)))
                    << "\"" << box.text << "\" at " << box.bounds.toString() << " overlaps \"" << boxes[j].text
                    << "\" at " << boxes[j].bounds.toString();
        }

        // None is cut short by the panel's bottom either.
        for (int i = 3; i < LufsMeterPanel::kNumCards; ++i)
            EXPECT_EQ (panel.getCardBounds (i).getHeight(), panel.getCardBounds (2).getHeight()) << "card " << i;
        // A card or row shorter than its siblings would mean the panel's bottom squeezed it.
        for (int i = 1; i < LufsMeterPanel::kNumMetrics; ++i)
            EXPECT_EQ (panel.getMetricBounds (i).getHeight(), panel.getMetricBounds (0).getHeight()) << "row " << i;

        // Cards and rows must not overlap each other either.
        for (int a = 0; a < LufsMeterPanel::kNumCards + LufsMeterPanel::kNumMetrics; ++a)
            for (int b = a + 1; b < LufsMeterPanel::kNumCards + LufsMeterPanel::kNumMetrics; ++b)
                EXPECT_FALSE (ownerBounds (a).intersects (ownerBounds (b)))
                    << ownerBounds (a).toString() << " overlaps " << ownerBounds (b).toString();
    }

    FakeLufsSource source;
    LufsMeterPanel panel { source };
};

// Both modes are checked because relative values like "+4.0" and the "LU" unit change the text
// widths.
TEST_P (LufsPanelTextFit, CardAndTrackerTextsFitWithoutOverlapping)
{
    {
        SCOPED_TRACE ("LUFS");
        expectTextFits();
    }
    panel.setRelativeMode (true);
    {
        SCOPED_TRACE ("LU");
        expectTextFits();
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, LufsPanelTextFit, testing::ValuesIn (kTextFitCases),
                          [] (const testing::TestParamInfo<TextFitCase>& info) { return std::string (info.param.name); });

//==============================================================================
class LufsMeterLook : public velmo::test::ThemedWidgetTest
{
protected:
    LufsMeterLook()
    {
        // Built and sized as in LufsPanelTest, so the same bar geometry and levelY apply.
        panel.stopTimer();
        panel.setSize (300, 600);
    }

    void tick() { panel.timerCallback(); }
    static float levelY (float v) { return 582.0f - (v + 15.0f) / 17.0f * 531.0f; }

    // Colour at the bar's centre column.
    juce::Colour barAt (const juce::Image& image, float y) const { return image.getPixelAt (45, (int) y); }

    FakeLufsSource source;
    LufsMeterPanel panel { source };
};

// The panel is built before the theme is applied (here by the fixture, in the plug-in by
// the editor): the unit pills take the text colour of the theme they are drawn in.
TEST_P (LufsMeterLook, UnitPillsTakeTheThemeInUse)
{
    // Paints the panel into an image at its current size.
    const auto image = velmo::test::renderComponent (panel);
    // Allows a tolerance of 10 for anti-aliased text.
    EXPECT_TRUE (velmo::test::regionContains (image, panel.getLuPill().getBounds(), ColorPalette::textDimmed, 10));
}

TEST_P (LufsMeterLook, ShortTermFillAndIntegratedMarker)
{
    source.shortTerm = -6.0f;
    source.integrated = -10.0f;
    tick();
    const auto image = velmo::test::renderComponent (panel);
    // Writes the image for viewing. Nothing asserts on the file.
    velmo::test::savePng (image, "values");

    const float top = levelY (-6.0f); // 300.9
    // levelY(-6) = 582 - 9 / 17 x 531 = 300.9. Sampling 4 px on each side avoids the anti-aliased
    // edge row.
    EXPECT_LE (colourDistance (barAt (image, top + 4.0f), ColorPalette::primaryGreen), 2);
    EXPECT_LE (colourDistance (barAt (image, 570.0f), ColorPalette::primaryGreen), 2);
    EXPECT_LE (colourDistance (barAt (image, top - 4.0f), ColorPalette::pillInactiveBg), 2);
    EXPECT_LE (colourDistance (barAt (image, 60.0f), ColorPalette::pillInactiveBg), 2);

    // The integrated triangle points at its level from just right of the bar.
    const int yi = juce::roundToInt (levelY (-10.0f));
    // x 56 is 4 px right of the bar's right edge at 52.
    EXPECT_LE (colourDistance (image.getPixelAt (56, yi), ColorPalette::secondaryAmber), 2);
    // 8 px above its level is no longer amber, so the triangle is under 8 px tall.
    EXPECT_GT (colourDistance (image.getPixelAt (56, yi - 8), ColorPalette::secondaryAmber), 20);

    // Values beyond the scale stay on the bar.
    source.shortTerm = 5.0f;
    source.integrated = -40.0f;
    tick();
    const auto clamped = velmo::test::renderComponent (panel);
    // Short term 5 is above the maximum 2, so the fill reaches the top. y 54 is 3 px below the
    // bar's top at 51.
    EXPECT_LE (colourDistance (barAt (clamped, 54.0f), ColorPalette::primaryGreen), 2);
    // Integrated -40 is below -15, so the marker is pinned at the bottom row 581. A looser
    // tolerance allows for its blended edge.
    EXPECT_LE (colourDistance (clamped.getPixelAt (56, 581), ColorPalette::secondaryAmber), 40);
}

TEST_P (LufsMeterLook, AbsentValuesDrawNothingOnTheBar)
{
    for (const float v : { -100.0f, kNaN, kInf })
    {
        source.shortTerm = v;
        source.integrated = v;
        tick();
        const auto image = velmo::test::renderComponent (panel);
        // The first region lies inside the bar, slightly inset. The second is the triangle column
        // from x 53 to 58.
        EXPECT_FALSE (regionContains (image, { 39, 55, 12, 524 }, ColorPalette::primaryGreen, 20)) << v;
        EXPECT_FALSE (regionContains (image, { 53, 51, 6, 531 }, ColorPalette::secondaryAmber, 20)) << v;
    }
}

TEST_P (LufsMeterLook, TargetLineInsideTheScaleTriangleOutside)
{
    // The target line is drawn only in relative mode.
    panel.setRelativeMode (true);
    auto image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "target-inside");

    // Dashes of 3 across the bar at the target's level.
    const int ty = (int) levelY (-7.0f);
    // ty = (int) levelY(-7) = (int) (582 - 8 / 17 x 531) = 332.
    EXPECT_TRUE (leansTowards (image.getPixelAt (39, ty), ColorPalette::secondaryAmber, ColorPalette::pillInactiveBg));
    EXPECT_LE (colourDistance (image.getPixelAt (42, ty), ColorPalette::pillInactiveBg), 2) << "a gap";
    EXPECT_TRUE (leansTowards (image.getPixelAt (45, ty), ColorPalette::secondaryAmber, ColorPalette::pillInactiveBg));

    panel.setTargetLufs (-20.0f);
    image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "target-below");
    // -20 is below the scale's -15, so no line is drawn inside the bar.
    EXPECT_FALSE (regionContains (image, { 38, 60, 14, 500 }, ColorPalette::secondaryAmber, 50));
    // A triangle pointing down at the bar's foot: (41.5, 575), (48.5, 575), (45, 581).
    EXPECT_TRUE (leansTowards (image.getPixelAt (45, 577), ColorPalette::secondaryAmber, ColorPalette::pillInactiveBg));

    panel.setRelativeMode (false);
    image = velmo::test::renderComponent (panel);
    EXPECT_LE (colourDistance (image.getPixelAt (45, 577), ColorPalette::pillInactiveBg), 2) << "no target in LUFS mode";
}

TEST_P (LufsMeterLook, SelectedTrackerIsMarkedOnTheBar)
{
    source.peakMax = -3.0f;
    tick();
    // The click comes after the tick, so the selected tracker already has a value to mark.
    click (panel, panel.getMetricBounds (LufsMeterPanel::PeakMax).getCentre().toFloat());
    auto image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "peak-selected");

    // levelY(-3) = 582 - 12 / 17 x 531 = 207.2, truncated to 207.
    const int my = (int) levelY (-3.0f);
    EXPECT_TRUE (leansTowards (barAt (image, (float) my), kGreen, ColorPalette::pillInactiveBg));

    click (panel, panel.getMetricBounds (LufsMeterPanel::PeakMax).getCentre().toFloat());
    image = velmo::test::renderComponent (panel);
    // A second click clears the selection and the marker disappears.
    EXPECT_LE (colourDistance (barAt (image, (float) my), ColorPalette::pillInactiveBg), 2);
}

TEST_P (LufsMeterLook, ScreenshotsAtTwoScales)
{
    // Produces images for visual review in both modes at 1x and 2x. There are no expectations.
    source.shortTerm = -9.4f;
    source.integrated = -11.2f;
    source.range = 6.8f;
    source.plr = 9.1f;
    source.averagePlr = 7.6f;
    source.crest = 12.3f;
    source.dcOffset = -72.0f;
    source.momentaryMax = -6.1f;
    source.shortTermMax = -8.0f;
    source.peakMax = -0.7f;
    tick();
    click (panel, panel.getMetricBounds (LufsMeterPanel::ShortTermMax).getCentre().toFloat());

    for (const float scale : { 1.0f, 2.0f })
    {
        // Labels the files "1x" and "2x".
        const auto label = juce::String (scale, 0) + "x";
        velmo::test::savePng (velmo::test::renderComponent (panel, scale), "absolute-" + label);
        panel.setRelativeMode (true);
        panel.setTargetLufs (-14.0f);
        velmo::test::savePng (velmo::test::renderComponent (panel, scale), "relative-" + label);
        // Returns to absolute mode for the next scale. The target stays at -14.
        panel.setRelativeMode (false);
    }

    // The compact shot uses large text at 260 x 430.
    Typography::textScale = 1.3f;
    panel.setSize (260, 430);
    velmo::test::savePng (velmo::test::renderComponent (panel), "compact-large-text");
}

TEST_P (LufsMeterLook, DefaultSideColumnAtEachTextSize)
{
    fillWithReadings (source);
    tick();
    click (panel, panel.getMetricBounds (LufsMeterPanel::PeakMax).getCentre().toFloat());

    for (const float textScale : { 1.0f, 1.15f, 1.3f })
    {
        Typography::textScale = textScale;
        // After the first pass the size is already 180 x 484, so setSize would not call resized
        // again. The explicit call redoes the layout for the new text scale.
        panel.setSize (180, 484);
        panel.resized();
        for (const float scale : { 1.0f, 2.0f })
            velmo::test::savePng (velmo::test::renderComponent (panel, scale),
                                  "side-text" + juce::String (juce::roundToInt (textScale * 100)) + "-"
                                      + juce::String (scale, 0) + "x");
    }
}

// One instantiation per theme in allThemes, each named by themeName.
INSTANTIATE_TEST_SUITE_P (Themes, LufsMeterLook, velmo::test::allThemes, velmo::test::themeName);
} // namespace
