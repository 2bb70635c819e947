/*
 * Tests for the hint bar: its five analyser dropdown pills, its hover and status hints, its layout
 * and its drawing. The pills are wired to a fake analyser that records each setter it receives,
 * and each choice is written to the settings file straight away. Hints flow from a hint manager's
 * callback into showHint, and the bar posts its own hover hints back to that manager. The layout
 * tests fix the pixel positions that the hit-testing and rendering tests rely on. The rendering
 * tests run once for each theme.
 */
#include "ui/editor/HintBar.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include "tests/support/FakeSpectrumDisplaySettings.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using velmo::test::FakeSpectrumDisplaySettings;
using velmo::test::mouseEventAt;
using velmo::test::TemporaryHome;

constexpr int kWidth = 1100;
constexpr int kHeight = 24;

juce::StringArray captionsOf (const DropdownPill& pill)
{
    // Returns every option of the pill, in table order, not just the selected one.
    return pill.getOptions();
}

std::array<const DropdownPill*, 5> pillsOf (const HintBar& bar)
{
    // The order here (FFT, overlap, decay, slope, smoothing) is the index used by ChoiceCase::pill
    // and by the hover-text table below.
    return { &bar.fftPill, &bar.overlapPill, &bar.decayPill, &bar.slopePill, &bar.smoothingPill };
}

juce::String shownCaptions (const HintBar& bar)
{
    juce::StringArray shown;
    for (const auto* pill : pillsOf (bar))
        shown.add (pill->getCaption());
    // Joins the selected caption of each pill with single spaces, so a whole bar compares against
    // one string such as "8192 4X MED 0 OFF".
    return shown.joinIntoString (" ");
}

TEST (HintBar, PillsOfferTheAnalyserOptionsInTableOrder)
{
    HintBar bar;
    // FFT sizes run from 2^8 to 2^16, so option index i stands for FFT order i + 8; the choice
    // cases below rely on this.
    EXPECT_EQ (captionsOf (bar.fftPill).joinIntoString (","), "256,512,1024,2048,4096,8192,16384,32768,65536");
    EXPECT_EQ (captionsOf (bar.overlapPill).joinIntoString (","), "2x,4x,8x,16x,32x,64x");
    EXPECT_EQ (captionsOf (bar.decayPill).joinIntoString (","), "Off,Fast,Med,Slow");
    EXPECT_EQ (captionsOf (bar.slopePill).joinIntoString (","), "0,+1.5,+3,+4.5,+6");
    EXPECT_EQ (captionsOf (bar.smoothingPill).joinIntoString (","), "Off,1/3,1/6,1/12");

    // All five pills take the same accent colour.
    for (const auto* pill : pillsOf (bar))
        EXPECT_EQ (pill->accentColour, ColorPalette::blueAccent);
}

TEST (HintBar, BuiltInAnalyserSettingsShowTheirOptions)
{
    HintBar bar;
    FakeSpectrumDisplaySettings analyser;
    // Wiring reads the analyser's current values into the pills and installs their onSelect
    // handlers.
    bar.wireAnalyserPills (analyser);

    // The fake's defaults select these options. Captions are shown upper-case ("4X", "MED") even
    // though the option table holds "4x" and "Med".
    EXPECT_EQ (shownCaptions (bar), "8192 4X MED 0 OFF");
    // The fake records the name of each setter it receives, so an empty list shows that wiring
    // only reads.
    EXPECT_TRUE (analyser.calls.empty()) << "showing the settings changes none of them";
}

// Stored analyser values, some between the pills' steps, and the option each pill shows.
struct ShownCase
{
    const char* name;
    // Writes the analyser fields for this case straight into the fake, bypassing the recorded
    // setters.
    std::function<void (FakeSpectrumDisplaySettings&)> store;
    // Five captions, in pillsOf order, separated by single spaces.
    const char* expected; // FFT OVL DCY SLP SMT
};

class HintBarShowsStoredValues : public testing::TestWithParam<ShownCase> {};

TEST_P (HintBarShowsStoredValues, AsTheNearestOptionOrTheFallback)
{
    FakeSpectrumDisplaySettings analyser;
    GetParam().store (analyser);
    // A copy taken before the bar sees the values, so the checks below can tell whether showing
    // them rounded anything.
    const auto stored = analyser;

    HintBar bar;
    // Only shows the values; no handlers are wired here.
    bar.showAnalyserSettings (analyser);
    EXPECT_EQ (shownCaptions (bar), GetParam().expected);

    // The analyser keeps its exact values until the user chooses an option.
    EXPECT_EQ (analyser.overlap, stored.overlap);
    EXPECT_EQ (analyser.decay, stored.decay);
    EXPECT_EQ (analyser.slope, stored.slope);
}

// Values just off a step snap to that step: decay 0.9905 shows SLOW, slope 4.495 shows +4.5 and
// 1.505 shows +1.5. Slope -3 lies below the lowest option and shows 0. The last two cases check
// both ends of the FFT, overlap and smoothing tables.
INSTANTIATE_TEST_SUITE_P (
    HintBar, HintBarShowsStoredValues,
    testing::Values (
        ShownCase { "OverlapThreeDecayPointNineSlopeTwo",
                    [] (auto& a) { a.overlap = 3; a.decay = 0.9f; a.slope = 2.0f; }, "8192 4X MED 0 OFF" },
        ShownCase { "DecayJustOffSlow", [] (auto& a) { a.decay = 0.9905f; }, "8192 4X SLOW 0 OFF" },
        ShownCase { "DecayNearlyOff", [] (auto& a) { a.decay = 0.0005f; }, "8192 4X OFF 0 OFF" },
        ShownCase { "DecayFast", [] (auto& a) { a.decay = 0.85f; }, "8192 4X FAST 0 OFF" },
        ShownCase { "SlopeJustBelowFourAndAHalf", [] (auto& a) { a.slope = 4.495f; }, "8192 4X MED +4.5 OFF" },
        ShownCase { "SlopeJustAboveOneAndAHalf", [] (auto& a) { a.slope = 1.505f; }, "8192 4X MED +1.5 OFF" },
        ShownCase { "NegativeSlope", [] (auto& a) { a.slope = -3.0f; }, "8192 4X MED 0 OFF" },
        ShownCase { "LargestSettings",
                    [] (auto& a) { a.fftOrder = 16; a.overlap = 64; a.slope = 6.0f; a.smoothing = SmoothingMode::TwelfthOctave; },
                    "65536 64X MED +6 1/12" },
        ShownCase { "SmallestSettings",
                    [] (auto& a) { a.fftOrder = 8; a.overlap = 2; a.decay = 0.0f; a.smoothing = SmoothingMode::ThirdOctave; },
                    "256 2X OFF 0 1/3" }),
    [] (const testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

// A choice on a pill: what the analyser is given and what the settings file holds after it.
struct ChoiceCase
{
    // Used as the test name.
    const char* name;
    // Index into pillsOf, in the order listed here.
    int pill; // FFT, OVL, DCY, SLP, SMT
    // Option index passed to the pill's onSelect; it counts from 0 in the caption order checked
    // above.
    int index;
    // The single setter name the fake should record.
    const char* call;
    // Checks the field that the setter should have changed on the fake.
    std::function<bool (const FakeSpectrumDisplaySettings&)> analyserHasIt;
    // Settings-file key expected to hold the new value.
    const char* key;
    // The value read back from that key, converted to float and compared exactly.
    float storedValue;
};

class HintBarChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P (HintBarChoice, SetsTheAnalyserAndStoresItsSettingsAtOnce)
{
    TemporaryHome home;
    FakeSpectrumDisplaySettings analyser;
    HintBar bar;
    bar.wireAnalyserPills (analyser);

    // pillsOf hands out const pointers, but the bar itself is not const, so dropping const to call
    // the handler is allowed here.
    auto* pill = const_cast<DropdownPill*> (pillsOf (bar)[(size_t) GetParam().pill]);
    // onSelect is only set by wireAnalyserPills; without it the call below would go through an
    // empty std::function.
    ASSERT_TRUE (pill->onSelect);
    pill->onSelect (GetParam().index);

    // Exactly one setter per choice: choosing does not re-apply the other four settings to the
    // analyser.
    ASSERT_EQ (analyser.calls.size(), 1u);
    EXPECT_EQ (analyser.calls.front(), GetParam().call);
    EXPECT_TRUE (GetParam().analyserHasIt (analyser));

    // Written when the handler returns, not at some later save.
    const auto file = AnalyzerSettings::settingsFile();
    // The file must exist as soon as onSelect returns, inside a fresh TemporaryHome, which shows
    // the handler wrote it itself.
    ASSERT_TRUE (file.existsAsFile());
    juce::PropertiesFile stored (file, AnalyzerSettings::propertiesOptions());
    ASSERT_TRUE (stored.containsKey (GetParam().key));
    EXPECT_EQ ((float) stored.getDoubleValue (GetParam().key), GetParam().storedValue);

    // The other pill settings are written with it, from the analyser's current values.
    EXPECT_EQ (stored.getIntValue ("fftOrder"), analyser.fftOrder);
    EXPECT_EQ (stored.getIntValue ("overlapFactor"), analyser.overlap);
    EXPECT_FLOAT_EQ ((float) stored.getDoubleValue ("curveDecay"), analyser.decay);
    EXPECT_FLOAT_EQ ((float) stored.getDoubleValue ("slopeDb"), analyser.slope);
    // Smoothing is stored as the enum's integer value; the SixthOctave case below expects 2.
    EXPECT_EQ (stored.getIntValue ("smoothingMode"), (int) analyser.smoothing);
}

INSTANTIATE_TEST_SUITE_P (
    HintBar, HintBarChoice,
    testing::Values (
        ChoiceCase { "Fft65536", 0, 8, "fftOrder", [] (auto& a) { return a.fftOrder == 16; }, "fftOrder", 16.0f },
        ChoiceCase { "Fft256", 0, 0, "fftOrder", [] (auto& a) { return a.fftOrder == 8; }, "fftOrder", 8.0f },
        ChoiceCase { "Overlap32", 1, 4, "overlap", [] (auto& a) { return a.overlap == 32; }, "overlapFactor", 32.0f },
        ChoiceCase { "DecaySlow", 2, 3, "decay", [] (auto& a) { return a.decay == 0.99f; }, "curveDecay", 0.99f },
        ChoiceCase { "DecayOff", 2, 0, "decay", [] (auto& a) { return a.decay == 0.0f; }, "curveDecay", 0.0f },
        ChoiceCase { "SlopeFourAndAHalf", 3, 3, "slope", [] (auto& a) { return a.slope == 4.5f; }, "slopeDb", 4.5f },
        ChoiceCase { "SmoothingSixth", 4, 2, "smoothing",
                     [] (auto& a) { return a.smoothing == SmoothingMode::SixthOctave; }, "smoothingMode", 2.0f }),
    [] (const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST (HintBar, ChoiceKeepsEverySettingOfTheFileAndReplacesOnlyTheAnalysersKeys)
{
    TemporaryHome home;
    {
        // The scope closes before the bar runs, so this block's values are written to the file
        // first.
        AnalyzerSettings::ScopedProperties props;
        ASSERT_TRUE (props);
        // A key that the pills do not own; it must survive the bar's write.
        props->setValue ("uiTheme", 1);
        props->setValue ("slopeDb", 3.0);
    }

    FakeSpectrumDisplaySettings analyser;
    HintBar bar;
    bar.wireAnalyserPills (analyser);
    // Index 4 is the last slope option, "+6", which must replace the 3.0 written above.
    bar.slopePill.onSelect (4);

    AnalyzerSettings::ScopedProperties props;
    ASSERT_TRUE (props);
    EXPECT_EQ (props->getIntValue ("uiTheme"), 1);
    // Read back through a new ScopedProperties, so the value comes from what the bar stored.
    EXPECT_EQ (props->getDoubleValue ("slopeDb"), 6.0);
}

TEST (HintBar, WithoutAUsableSettingsFileTheAnalyserStillChanges)
{
    TemporaryHome home;
    // A file the settings store refuses to read: no accessor, so nothing can be stored.
    const auto file = AnalyzerSettings::settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The settings store rejects this content, so the bar gets no properties object to write to.
    const juce::String refused ("<!DOCTYPE PROPERTIES><PROPERTIES/>");
    ASSERT_TRUE (file.replaceWithText (refused));

    FakeSpectrumDisplaySettings analyser;
    HintBar bar;
    bar.wireAnalyserPills (analyser);
    // Index 0 selects 256, FFT order 8.
    bar.fftPill.onSelect (0);

    // The analyser still changes even though saving failed.
    EXPECT_EQ (analyser.fftOrder, 8);
    // The refused file is left byte for byte as it was, neither overwritten nor repaired.
    EXPECT_EQ (file.loadFileAsString(), refused);
}

TEST (HintBar, HintRouteCopiesTheTopHintAndIgnoresRepeats)
{
    HintManager manager;
    HintBar bar;
    int changes = 0;
    // showHint returns whether the bar's content changed, so changes counts only real updates.
    manager.setCallback ([&] (const HintManager::HintContent& c) { changes += bar.showHint (c) ? 1 : 0; });
    // Setting the default content fires the callback at once, which fills title and text before
    // any hint is pushed.
    manager.setDefaultContent ("HOVER", "To see tooltips");

    EXPECT_EQ (bar.title, "HOVER");
    EXPECT_EQ (bar.text, "To see tooltips");
    const auto before = changes;

    // The same content again: nothing to redraw.
    manager.setDefaultContent ("HOVER", "To see tooltips");
    // Same title and text, so showHint returns false and nothing counts.
    EXPECT_EQ (changes, before);

    {
        // The returned handle keeps the status hint on the stack while it lives; an empty title
        // shows text alone.
        auto status = manager.setHint ("", "Snapshot saved", HintManager::Priority::Status);
        EXPECT_EQ (bar.title, "");
        EXPECT_EQ (bar.text, "Snapshot saved");
        EXPECT_EQ (changes, before + 1);
    }
    // The handle is destroyed when its scope ends, which withdraws the hint; the default returns
    // and counts as the second change.
    EXPECT_EQ (bar.title, "HOVER");
    EXPECT_EQ (changes, before + 2);
}

TEST (HintBar, PillHoverHintsFollowThePointerAndLeaveTheStackAsTheyFoundIt)
{
    HintManager manager;
    manager.setDefaultContent ("HOVER", "To see tooltips");
    HintBar bar;

    // Before the bar knows the manager, hovering posts nothing.
    bar.mouseEnter (mouseEventAt (bar.overlapPill, {}));
    // Without a manager the bar has nowhere to post, and mouseEnter does nothing.
    EXPECT_TRUE (manager.getEntries().empty());

    bar.setHintManager (manager);

    bar.mouseEnter (mouseEventAt (bar.overlapPill, {}));
    EXPECT_EQ (manager.getCurrentContent().title, "CLICK");
    EXPECT_EQ (manager.getCurrentContent().text, "FFT overlap  |  higher = smoother, more CPU");

    bar.mouseExit (mouseEventAt (bar.overlapPill, {}));
    bar.mouseEnter (mouseEventAt (bar.decayPill, {}));
    EXPECT_EQ (manager.getCurrentContent().title, "CLICK");
    EXPECT_EQ (manager.getCurrentContent().text, "Peak decay speed");
    // Leaving the overlap pill removed its hint, so the decay hint is the only entry.
    EXPECT_EQ (manager.getEntries().size(), 1u);

    // Entering another pill straight away replaces the hint as well.
    bar.mouseEnter (mouseEventAt (bar.smoothingPill, {}));
    EXPECT_EQ (manager.getCurrentContent().text, "Octave smoothing");
    // Entering a new pill without a prior exit still keeps a single entry, because the bar
    // replaces its own hint instead of stacking another.
    EXPECT_EQ (manager.getEntries().size(), 1u);

    // Events of the bar itself are not a pill's.
    bar.mouseExit (mouseEventAt (bar, {}));
    // mouseExit only acts when the event's source is one of the pills.
    EXPECT_EQ (manager.getEntries().size(), 1u);

    bar.mouseExit (mouseEventAt (bar.smoothingPill, {}));
    EXPECT_TRUE (manager.getEntries().empty());
    // With the stack empty, the default content shows again.
    EXPECT_EQ (manager.getCurrentContent().text, "To see tooltips");
}

TEST (HintBar, StatusHintCoversAPillsHoverHintUntilItEnds)
{
    HintManager manager;
    manager.setDefaultContent ("HOVER", "To see tooltips");
    HintBar bar;
    // The callback ignores showHint's return value; the bar only needs to follow the top hint
    // here.
    manager.setCallback ([&] (const HintManager::HintContent& c) { bar.showHint (c); });
    bar.setHintManager (manager);

    bar.mouseEnter (mouseEventAt (bar.slopePill, {}));
    EXPECT_EQ (bar.text, "Spectrum tilt (dB/oct)");

    {
        auto status = manager.setHint ("SNAPSHOT", "Saved", HintManager::Priority::Status);
        EXPECT_EQ (bar.title, "SNAPSHOT");
        EXPECT_EQ (bar.text, "Saved");

        // A newer hover hint stays below the status hint.
        bar.mouseEnter (mouseEventAt (bar.fftPill, {}));
        // The fft hover replaced the slope hover beneath the higher-priority status hint, so it
        // does not show yet.
        EXPECT_EQ (bar.text, "Saved");
    }
    // When the status handle is destroyed, the newest hover hint (fft, not slope) comes back on
    // top.
    EXPECT_EQ (bar.title, "CLICK");
    EXPECT_EQ (bar.text, "FFT size  |  large = fine lows");

    bar.mouseExit (mouseEventAt (bar.fftPill, {}));
    EXPECT_EQ (bar.title, "HOVER");
    EXPECT_EQ (bar.text, "To see tooltips");
}

TEST (HintBar, EachPillHasItsOwnHoverText)
{
    HintManager manager;
    HintBar bar;
    bar.setHintManager (manager);

    const char* texts[] = { "FFT size  |  large = fine lows", "FFT overlap  |  higher = smoother, more CPU",
                            "Peak decay speed", "Spectrum tilt (dB/oct)", "Octave smoothing" };
    // One entry per pill; each mouseEnter replaces the previous pill's hint, so no exits are
    // needed.
    for (size_t i = 0; i < 5; ++i)
    {
        auto* pill = const_cast<DropdownPill*> (pillsOf (bar)[i]);
        bar.mouseEnter (mouseEventAt (*pill, {}));
        EXPECT_EQ (manager.getCurrentContent().text, texts[i]);
        EXPECT_EQ (manager.getCurrentContent().title, "CLICK");
    }
}

TEST (HintBar, DestroyingTheBarWithdrawsItsHoverHint)
{
    HintManager manager;
    {
        HintBar bar;
        bar.setHintManager (manager);
        bar.mouseEnter (mouseEventAt (bar.fftPill, {}));
        EXPECT_EQ (manager.getEntries().size(), 1u);
    }
    // The bar's destructor removes its hover entry, so no hint from a destroyed bar stays on the
    // manager's stack.
    EXPECT_TRUE (manager.getEntries().empty());
}

TEST (HintBar, PillsLabelsAndDividersAreLaidOutFromTheRightEdge)
{
    HintBar bar;
    bar.setSize (kWidth, kHeight);

    const auto w = kWidth;
    // Pills are 64 by 20, with a 116-pixel pitch leftward from 84 pixels in from the right edge.
    // The 4 spare pixels of height 24 are split as 2 above and 2 below.
    EXPECT_EQ (bar.fftPill.getBounds(), juce::Rectangle<int> (w - 84, 2, 64, 20));
    EXPECT_EQ (bar.overlapPill.getBounds(), juce::Rectangle<int> (w - 200, 2, 64, 20));
    EXPECT_EQ (bar.decayPill.getBounds(), juce::Rectangle<int> (w - 316, 2, 64, 20));
    EXPECT_EQ (bar.slopePill.getBounds(), juce::Rectangle<int> (w - 432, 2, 64, 20));
    EXPECT_EQ (bar.smoothingPill.getBounds(), juce::Rectangle<int> (w - 548, 2, 64, 20));

    // Each 28-wide label sits 32 pixels left of its pill, spanning the full height.
    const int labelX[] = { w - 116, w - 232, w - 348, w - 464, w - 580 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bar.getLabelBounds (i), juce::Rectangle<int> (labelX[i], 0, 28, kHeight)) << i;

    // Each 12-wide divider sits 12 pixels left of the next label, so there is one divider between
    // each pair of neighbouring groups: four for five pills.
    const int dividerX[] = { w - 128, w - 244, w - 360, w - 476 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (bar.getDivider (i).getBounds(), juce::Rectangle<int> (dividerX[i], 0, 12, kHeight)) << i;
        EXPECT_TRUE (bar.getDivider (i).isVisible()) << i;
    }

    // An odd spare height is split with the extra pixel below.
    bar.setSize (kWidth, 25);
    // With height 25 the spare is 5: the pill keeps y 2 and the extra pixel goes below it.
    EXPECT_EQ (bar.fftPill.getY(), 2);
}

TEST (HintBar, DividerShowsOnlyBetweenTwoVisiblePills)
{
    HintBar bar;
    // Hidden before setSize, so the layout pass sees it hidden. Dividers 2 and 3 border the slope
    // pill and are hidden; dividers 0 and 1 still separate two visible pills.
    bar.slopePill.setVisible (false);
    bar.setSize (kWidth, kHeight);

    EXPECT_TRUE (bar.getDivider (0).isVisible());
    EXPECT_TRUE (bar.getDivider (1).isVisible());
    EXPECT_FALSE (bar.getDivider (2).isVisible());
    EXPECT_FALSE (bar.getDivider (3).isVisible());
}

struct AreaCase
{
    const char* name;
    int width;
    bool pillsShown;
    int expectedWidth;
};

class HintBarArea : public testing::TestWithParam<AreaCase> {};

TEST_P (HintBarArea, LeavesThePillsTheirRoom)
{
    HintBar bar;
    bar.setAnalyserPillsVisible (GetParam().pillsShown);
    bar.setSize (GetParam().width, kHeight);
    // The hint area starts 12 pixels in from the left. With pills shown it ends 612 pixels from
    // the right edge (32 left of the smoothing label), so a width of 1100 leaves 488, 613 leaves
    // 1, and anything smaller clamps to 0. Without pills it ends 12 from the right: 1100 gives
    // 1076, while 20 would give -4 and clamps to 0.
    EXPECT_EQ (bar.getHintArea(), juce::Rectangle<int> (12, 0, GetParam().expectedWidth, kHeight));
}

INSTANTIATE_TEST_SUITE_P (
    HintBar, HintBarArea,
    testing::Values (AreaCase { "SpectrumAtDefaultWidth", 1100, true, 488 },
                     AreaCase { "SpectrumJustWideEnough", 613, true, 1 },
                     AreaCase { "SpectrumAtTheLimit", 612, true, 0 },
                     AreaCase { "SpectrumNarrow", 400, true, 0 },
                     AreaCase { "SpectrumNoWidth", 0, true, 0 },
                     AreaCase { "OtherViewAtDefaultWidth", 1100, false, 1076 },
                     AreaCase { "OtherViewNarrow", 20, false, 0 }),
    [] (const testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

TEST (HintBar, HidingThePillsHidesTheirDividers)
{
    HintBar bar;
    bar.setSize (kWidth, kHeight);
    bar.setAnalyserPillsVisible (false);
    for (const auto* pill : pillsOf (bar))
        EXPECT_FALSE (pill->isVisible());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (bar.getDivider (i).isVisible());

    bar.setAnalyserPillsVisible (true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (bar.getDivider (i).isVisible());
}

TEST (HintBar, TakesNoClicksButItsPillsDo)
{
    HintBar bar;
    bar.setVisible (true);
    bar.setSize (kWidth, kHeight);
    // (5, 5) is inside the hint area; the bar itself rejects the click.
    EXPECT_EQ (bar.getComponentAt (5, 5), nullptr);
    // x 1040 falls inside the FFT pill, which spans 1016 to 1080.
    EXPECT_EQ (bar.getComponentAt (kWidth - 60, 12), &bar.fftPill);
    // x 978 falls inside divider 0, which spans 972 to 984.
    EXPECT_EQ (bar.getComponentAt (kWidth - 122, 12), nullptr) << "dividers take no clicks";
}

// Columns of the hint area that hold a pixel of the colour, over the bar's background.
std::vector<int> columnsWith (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Each column appears at most once, in rising x order, because the inner loop stops at the
    // first matching pixel.
    std::vector<int> columns;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (velmo::test::colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
            {
                columns.push_back (x);
                break;
            }
    return columns;
}

class HintBarLook : public velmo::test::ThemedWidgetTest {};

TEST_P (HintBarLook, TitleIsBrightAndTextMutedWithLabelsBesideThePills)
{
    HintBar bar;
    bar.showHint ({ "HOVER", "To see tooltips" });

    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (bar, kWidth, kHeight, scale);
        // Saves the render as a reference image, one per scale.
        velmo::test::savePng (image, "hover-x" + juce::String ((int) scale));

        const auto hintArea = bar.getHintArea().toFloat();
        // The hint area is in logical pixels; scaling it gives the matching region of the rendered
        // image, e.g. 12..500 becomes 24..1000 at scale 2.
        const auto scaled = (hintArea * scale).toNearestInt();
        // Text is anti-aliased: look for its full-strength pixels, over an opaque backdrop.
        const auto flat = juce::Image (juce::Image::RGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g (flat);
        g.fillAll (ColorPalette::background);
        g.drawImageAt (image, 0, 0);

        const auto bright = columnsWith (flat, scaled, ColorPalette::textBright, 24);
        const auto muted = columnsWith (flat, scaled, ColorPalette::textMuted, 24);
        ASSERT_FALSE (bright.empty());
        ASSERT_FALSE (muted.empty());
        // The title's anti-aliased edges pass through the muted colour, so only its right end
        // tells the order apart.
        EXPECT_GT (muted.back(), bright.back() + (int) (40 * scale)) << "title first, then the text";
        EXPECT_LT (bright.front(), (int) (40 * scale)) << "starts at the left inset";

        // The FFT label is drawn by the bar itself, outside the hint area, in the muted colour.
        const auto label = (bar.getLabelBounds (0).toFloat() * scale).toNearestInt();
        EXPECT_FALSE (columnsWith (flat, label, ColorPalette::textMuted, 24).empty()) << "the FFT label";
    }
}

// The editor builds the bar before it applies the stored theme, and the theme can change
// while the window is open: the pills' values take the accent of the theme in use.
TEST_P (HintBarLook, PillValuesTakeTheThemeInUse)
{
    // Builds the bar under the opposite theme, then switches, so any accent fixed at construction
    // would show the old colour.
    ColorPalette::setTheme (GetParam() == ColorPalette::Dark ? ColorPalette::Light : ColorPalette::Dark);
    const auto before = ColorPalette::blueAccent;
    HintBar bar;

    ColorPalette::setTheme (GetParam());
    const auto image = velmo::test::renderComponent (bar, kWidth, kHeight, 1.0f);
    auto flat = juce::Image (juce::Image::RGB, kWidth, kHeight, true);
    juce::Graphics g (flat);
    g.fillAll (ColorPalette::background);
    g.drawImageAt (image, 0, 0);

    EXPECT_TRUE (velmo::test::regionContains (flat, bar.fftPill.getBounds(), ColorPalette::blueAccent, 4));
    // A tolerance of 4 keeps anti-aliased mixes of the new accent from matching the old one.
    EXPECT_FALSE (velmo::test::regionContains (flat, bar.fftPill.getBounds(), before, 4));
}

TEST_P (HintBarLook, TextWithoutTitleIsMutedOnly)
{
    HintBar bar;
    bar.showHint ({ "", "Snapshot saved to a folder with a long name" });
    const auto image = velmo::test::renderComponent (bar, kWidth, kHeight, 1.0f);
    velmo::test::savePng (image, "text-only");

    auto flat = juce::Image (juce::Image::RGB, kWidth, kHeight, true);
    juce::Graphics g (flat);
    g.fillAll (ColorPalette::background);
    g.drawImageAt (image, 0, 0);

    // The bright check uses a tighter tolerance (8) than the muted one, so only near-exact bright
    // pixels count as title text.
    EXPECT_TRUE (columnsWith (flat, bar.getHintArea(), ColorPalette::textBright, 8).empty());
    EXPECT_FALSE (columnsWith (flat, bar.getHintArea(), ColorPalette::textMuted, 24).empty());
}

TEST_P (HintBarLook, OtherViewsDrawNoLabelsAndUseTheWholeWidth)
{
    HintBar bar;
    bar.setAnalyserPillsVisible (false);
    bar.showHint ({ "CLICK", "A long hint that runs across the bar where the pills would otherwise stand, "
                             "to show the text may use the whole width" });
    const auto image = velmo::test::renderComponent (bar, kWidth, kHeight, 1.0f);
    velmo::test::savePng (image, "no-pills");

    auto flat = juce::Image (juce::Image::RGB, kWidth, kHeight, true);
    juce::Graphics g (flat);
    g.fillAll (ColorPalette::background);
    g.drawImageAt (image, 0, 0);

    // Text reaches past where the labels were; the label boxes themselves hold only text.
    const auto muted = columnsWith (flat, { 0, 0, kWidth, kHeight }, ColorPalette::textMuted, 24);
    ASSERT_FALSE (muted.empty());
    // The text runs past w - 580, where the smoothing label would start, but stops before the
    // 12-pixel right inset.
    EXPECT_GT (muted.back(), kWidth - 580);
    EXPECT_LT (muted.back(), kWidth - 12);
}

// Runs every HintBarLook test once per theme, named by themeName.
INSTANTIATE_TEST_SUITE_P (Themes, HintBarLook, velmo::test::allThemes, velmo::test::themeName);
}
