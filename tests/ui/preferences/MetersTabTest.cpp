/*
 * Tests the meters tab of the preference panel: what it shows from stored settings, how a move of
 * either LUFS range slider keeps the top six units above the bottom, and that Save-free controls,
 * Cancel and Reset write their keys and report through the panel's callbacks. The fixture's open()
 * builds a panel through PreferenceTest::openPanel and attaches the four report callbacks to a
 * Reports record. Each test can then check what was reported next to what the settings file holds.
 * Two parameterised suites cover stored-file cases and slider moves.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

namespace
{
using velmo::test::PreferenceTest;

class MetersTabTest : public PreferenceTest
{
protected:
    // One vector per panel callback, filled in call order; tests compare whole vectors, so an
    // extra or missing report fails as well as a wrong value.
    struct Reports
    {
        std::vector<std::pair<float, float>> ranges;
        std::vector<float> targets;
        std::vector<bool> resets;
        std::vector<GoniometerMode> modes;
    } reports;

    // The callbacks are attached only after openPanel returns, so anything reported while the
    // panel is built is not recorded. A second call replaces the panel and its callbacks.
    MetersTab& open()
    {
        openPanel();
        panel->onLufsRangeChanged = [this] (float lo, float hi) { reports.ranges.emplace_back (lo, hi); };
        panel->onLufsTargetChanged = [this] (float t) { reports.targets.push_back (t); };
        panel->onLufsResetOnPlayChanged = [this] (bool on) { reports.resets.push_back (on); };
        panel->onGoniometerModeChanged = [this] (GoniometerMode m) { reports.modes.push_back (m); };
        return panel->getMetersTab();
    }

    // Reads the widgets themselves rather than the settings file; the goniometer mode is checked
    // by the combo box's visible text, not its index.
    void expectShows (MetersTab& t, double lo, double hi, double target, bool reset, const char* mode)
    {
        EXPECT_DOUBLE_EQ (t.minSlider.getValue(), lo);
        EXPECT_DOUBLE_EQ (t.maxSlider.getValue(), hi);
        EXPECT_DOUBLE_EQ (t.targetSlider.getValue(), target);
        EXPECT_EQ (t.resetOnPlayToggle.getToggleState(), reset);
        EXPECT_EQ (t.goniometerBox.getText(), mode);
    }

    // The bool is read with the opposite of the expected value as fallback, so a missing key fails
    // instead of passing by default; the mode is compared as the stored index text, e.g. 1 as "1".
    void expectStored (double lo, double hi, double target, bool reset, int mode)
    {
        EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsScaleMin"), lo);
        EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsScaleMax"), hi);
        EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsTarget"), target);
        EXPECT_EQ (velmo::test::storedBool ("lufsResetOnPlay", ! reset), reset);
        EXPECT_EQ (velmo::test::storedText ("goniometerMode"), juce::String (mode));
    }
};

// With an empty settings file the tab shows -15 to 2 LUFS, target -7, reset off and Lissajous, and
// opening it stores no key.
TEST_F (MetersTabTest, ShowsTheDefaultsWithoutStoredKeys)
{
    auto& t = open();
    expectShows (t, -15, 2, -7, false, "Lissajous");
    EXPECT_FALSE (velmo::test::hasKey ("lufsScaleMin")) << "building the tab writes nothing";
    EXPECT_TRUE (t.minSlider.getTextFromValue (-15).endsWith (" LUFS"));
}

// Keys are written as text before the panel opens; lo, hi, target and mode are what the tab must
// then show.
struct StoredCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;
    double lo, hi, target;
    const char* mode;
};

class MetersTabStored : public MetersTabTest, public testing::WithParamInterface<StoredCase> {};

// The reset toggle is always expected off because no case stores lufsResetOnPlay.
TEST_P (MetersTabStored, ShowsWhatIsUsableOfTheStoredValues)
{
    for (const auto& [key, value] : GetParam().keys)
        velmo::test::store (key, juce::String (value));

    auto& t = open();
    expectShows (t, GetParam().lo, GetParam().hi, GetParam().target, false, GetParam().mode);
}

// A range is used only as a whole pair with bottom below top and both finite, else both fall back
// to -15 and 2. A target outside -40..0 shows the nearer end (-55 gives -40, 3 gives 0). Mode "1"
// is Polar and an unknown index shows Lissajous. A range past the sliders' reach shows -60 and
// -54.
INSTANTIATE_TEST_SUITE_P (
    Files, MetersTabStored,
    testing::Values (StoredCase { "ValidValues", { { "lufsScaleMin", "-30" }, { "lufsScaleMax", "0" }, { "lufsTarget", "-14" }, { "goniometerMode", "1" } }, -30, 0, -14, "Polar" },
                     StoredCase { "BottomWithoutTop", { { "lufsScaleMin", "-30" } }, -15, 2, -7, "Lissajous" },
                     StoredCase { "InvertedRange", { { "lufsScaleMin", "0" }, { "lufsScaleMax", "-10" } }, -15, 2, -7, "Lissajous" },
                     StoredCase { "EqualRange", { { "lufsScaleMin", "-10" }, { "lufsScaleMax", "-10" } }, -15, 2, -7, "Lissajous" },
                     StoredCase { "InfiniteBottom", { { "lufsScaleMin", "-inf" }, { "lufsScaleMax", "10" } }, -15, 2, -7, "Lissajous" },
                     StoredCase { "TargetBelowRange", { { "lufsTarget", "-55" } }, -15, 2, -40, "Lissajous" },
                     StoredCase { "TargetAboveRange", { { "lufsTarget", "3" } }, -15, 2, 0, "Lissajous" },
                     StoredCase { "UnknownMode", { { "goniometerMode", "5" } }, -15, 2, -7, "Lissajous" },
                     StoredCase { "RangeBeyondSliders", { { "lufsScaleMin", "-80" }, { "lufsScaleMax", "-70" } }, -60, -54, -7, "Lissajous" }),
    [] (const auto& info) { return std::string (info.param.name); });

struct RangeCase
{
    const char* name;
    double lo, hi;   // before
    // True moves the bottom slider to `to`, false moves the top one.
    bool moveBottom;
    double to;
    double expectLo, expectHi;
};

class MetersTabRange : public MetersTabTest, public testing::WithParamInterface<RangeCase> {};

// Whether or not the other slider is pushed, one move gives exactly one range report, and both
// stored keys hold that reported pair.
TEST_P (MetersTabRange, KeepsTheTopSixAboveTheBottomWithOneWrite)
{
    const auto& c = GetParam();
    velmo::test::store ("lufsScaleMin", c.lo);
    velmo::test::store ("lufsScaleMax", c.hi);
    auto& t = open();

    (c.moveBottom ? t.minSlider : t.maxSlider).setValue (c.to, juce::sendNotificationSync);

    EXPECT_DOUBLE_EQ (t.minSlider.getValue(), c.expectLo);
    EXPECT_DOUBLE_EQ (t.maxSlider.getValue(), c.expectHi);
    // ASSERT rather than EXPECT so that reading ranges[0] below never runs on an empty vector.
    ASSERT_EQ (reports.ranges.size(), 1u);
    EXPECT_EQ (reports.ranges[0], std::make_pair ((float) c.expectLo, (float) c.expectHi));
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsScaleMin"), c.expectLo);
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsScaleMax"), c.expectHi);
}

// Bottom -10 to -4 under top 2 leaves a gap of exactly 6, so nothing moves. Bottom -4 to -3 pushes
// the top to 3. Top to -54 pushes the bottom to -60. Bottom to 6 pushes the top to 12. Top to 8
// over bottom -15 is far enough, so the bottom stays.
INSTANTIATE_TEST_SUITE_P (
    Moves, MetersTabRange,
    testing::Values (RangeCase { "ExactlySixApartNoPush", -10, 2, true, -4, -4, 2 },
                     RangeCase { "BottomPushesTop", -4, 2, true, -3, -3, 3 },
                     RangeCase { "TopToLowestPushesBottom", -15, 2, false, -54, -60, -54 },
                     RangeCase { "BottomToHighestPushesTop", -15, 2, true, 6, 6, 12 },
                     RangeCase { "TopAloneWhenFarEnough", -15, 2, false, 8, -15, 8 }),
    [] (const auto& info) { return std::string (info.param.name); });

// Each control writes its key before it calls its callback: the replaced target callback reads the
// file at report time and must already see the new value.
TEST_F (MetersTabTest, EachControlWritesItsKeyThenReports)
{
    auto& t = open();
    float storedWhenReported = 0.0f;
    // Replaces the callback set by open() but still records into reports, so the vector check
    // below keeps working.
    panel->onLufsTargetChanged = [&] (float target)
    {
        reports.targets.push_back (target);
        storedWhenReported = (float) velmo::test::storedDouble ("lufsTarget");
    };

    t.targetSlider.setValue (-23.5, juce::sendNotificationSync);
    EXPECT_EQ (reports.targets, std::vector<float> { -23.5f });
    EXPECT_FLOAT_EQ (storedWhenReported, -23.5f);

    // triggerClick is delivered through the message loop, so the loop runs before the toggle's
    // report and key are checked.
    t.resetOnPlayToggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (reports.resets, std::vector<bool> { true });
    EXPECT_TRUE (velmo::test::storedBool ("lufsResetOnPlay", false));

    // Combo ID 2 is Polar, and it is stored as "1", one less than the ID.
    t.goniometerBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (reports.modes, std::vector<GoniometerMode> { GoniometerMode::Polar });
    EXPECT_EQ (velmo::test::storedText ("goniometerMode"), "1");
}

TEST_F (MetersTabTest, CancelRestoresTheOpeningValuesEverywhere)
{
    velmo::test::store ("lufsScaleMin", -30.0);
    velmo::test::store ("lufsScaleMax", -6.0);
    velmo::test::store ("lufsTarget", -16.0);
    velmo::test::store ("goniometerMode", 1);
    auto& t = open();

    // -40 stays more than six below the stored top of -6, so this changes only the bottom.
    t.minSlider.setValue (-40, juce::sendNotificationSync);
    t.targetSlider.setValue (-9, juce::sendNotificationSync);
    t.resetOnPlayToggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    t.goniometerBox.setSelectedId (1, juce::sendNotificationSync);
    // Clears the reports of the edits above so that only what Cancel reports is checked.
    reports = {};

    panel->getCancelButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Cancel asks the panel's owner to close once, then rewrites and re-reports every opening
    // value, including the toggle going back to off.
    EXPECT_EQ (closeCalls, 1);
    expectShows (t, -30, -6, -16, false, "Polar");
    expectStored (-30, -6, -16, false, 1);
    EXPECT_EQ (reports.ranges, (std::vector<std::pair<float, float>> { { -30.0f, -6.0f } }));
    EXPECT_EQ (reports.targets, std::vector<float> { -16.0f });
    EXPECT_EQ (reports.resets, std::vector<bool> { false });
    EXPECT_EQ (reports.modes, std::vector<GoniometerMode> { GoniometerMode::Polar });
}

// Cancel writes all keys and sends one report per control even when nothing changed: four reports
// in all, with the default mode stored as index 0.
TEST_F (MetersTabTest, CancelWithoutChangesStillWritesAndReportsEverything)
{
    open();
    panel->cancel();
    expectStored (-15, 2, -7, false, 0);
    EXPECT_EQ (reports.ranges.size() + reports.targets.size() + reports.resets.size() + reports.modes.size(), 4u);
}

// A stored range of -80 to -70 is shown as -60 to -54, and Cancel writes and reports those shown
// values, not the stored ones.
TEST_F (MetersTabTest, CancelOfAStoredRangeBeyondTheSlidersWritesWhatTheyShow)
{
    velmo::test::store ("lufsScaleMin", -80.0);
    velmo::test::store ("lufsScaleMax", -70.0);
    open();
    panel->cancel();
    EXPECT_EQ (reports.ranges, (std::vector<std::pair<float, float>> { { -60.0f, -54.0f } }));
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsScaleMin"), -60.0);
}

// Reset writes the defaults at once, reports them and keeps the panel open. A later Cancel
// restores the values the tab opened with, -20 and on, not the reset ones.
TEST_F (MetersTabTest, ResetWritesDefaultsAndALaterCancelTheOpeningValues)
{
    velmo::test::store ("lufsTarget", -20.0);
    velmo::test::store ("lufsResetOnPlay", true);
    auto& t = open();

    panel->getResetButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    expectShows (t, -15, 2, -7, false, "Lissajous");
    expectStored (-15, 2, -7, false, 0);
    EXPECT_EQ (reports.targets, std::vector<float> { -7.0f });
    EXPECT_EQ (closeCalls, 0);

    panel->cancel();
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsTarget"), -20.0);
    EXPECT_TRUE (velmo::test::storedBool ("lufsResetOnPlay", false));
}

// Cards are 114, 80, 80 and 80 px tall with 4 px gaps at the 596 px content width: y = 0, 118,
// 202, 286. Rows start 42 px into a card, 34 px apart (76 = 42 + 30 + 4), with controls at x 128
// and 460 wide.
TEST_F (MetersTabTest, FourCardsOfTheGivenHeights)
{
    auto& t = open();
    ASSERT_EQ (t.cards.size(), 4u);
    EXPECT_EQ (t.cards[0], juce::Rectangle<int> (0, 0, 596, 114));
    EXPECT_EQ (t.cards[1], juce::Rectangle<int> (0, 118, 596, 80));
    EXPECT_EQ (t.cards[2], juce::Rectangle<int> (0, 202, 596, 80));
    EXPECT_EQ (t.cards[3], juce::Rectangle<int> (0, 286, 596, 80));
    EXPECT_EQ (t.minSlider.getBounds(), juce::Rectangle<int> (128, 42, 460, 30));
    EXPECT_EQ (t.maxSlider.getBounds(), juce::Rectangle<int> (128, 76, 460, 30));
    EXPECT_EQ (t.resetOnPlayToggle.getBounds(), juce::Rectangle<int> (128, 286 + 42, 460, 30));

    // At height 150 the first card keeps its 114 px, the second gets 150 - 118 = 32, and the last
    // gets nothing.
    t.setSize (596, 150);
    EXPECT_EQ (t.cards[1].getHeight(), 32) << "later cards shrink to what is left";
    EXPECT_EQ (t.cards[3].getHeight(), 0);
}
}
