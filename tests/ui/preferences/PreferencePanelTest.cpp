/*
 * Tests the preference panel as a whole through the PreferenceTest fixture. The tests cover its
 * layout at 620 by 550, the tab pills acting as one radio group, and what Save, Cancel and Reset
 * write and whether they ask to close. They also cover the theme spreading to every tab, heap use
 * over many open and cancel cycles, and PNG renders of each tab under each theme. malloc.h
 * supplies glibc's mallinfo2 for the heap measure.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <malloc.h>

namespace
{
using velmo::test::PreferenceTest;

// With an 8 px margin the content spans x 8..604. Pills sit at y 42 and 28 tall, and pages start
// at 78 and end at 542. The buttons share y 512: Save at 128 and 74 wide, Cancel 4 px later at
// 206, and Reset from 284 to the right edge at 604.
TEST_F (PreferenceTest, LaysOutTitleTabRowPagesAndButtonsAtTheEditorsSize)
{
    auto& p = openPanel();

    for (int i = 0; i < PreferencePanel::numTabs; ++i)
    {
        EXPECT_EQ (p.getTabButton (i).getY(), 42);
        EXPECT_EQ (p.getTabButton (i).getHeight(), 28);
        EXPECT_EQ (p.getTab (i).getBounds(), juce::Rectangle<int> (8, 78, 596, 464));
    }
    EXPECT_EQ (p.getSaveButton().getBounds(), juce::Rectangle<int> (128, 512, 74, 30));
    EXPECT_EQ (p.getCancelButton().getBounds(), juce::Rectangle<int> (206, 512, 74, 30));
    EXPECT_EQ (p.getResetButton().getBounds(), juce::Rectangle<int> (284, 512, 320, 30));

    // The pills keep their preferred widths and are centred in the 596 px content width.
    const int left = p.getTabButton (0).getX();
    const int right = p.getTabButton (PreferencePanel::numTabs - 1).getRight();
    // Centred means the gap left of the first pill equals the gap right of the last one, within 1
    // px of rounding.
    EXPECT_NEAR ((left - 8) - (604 - right), 0, 1);
    for (int i = 0; i < PreferencePanel::numTabs; ++i)
        EXPECT_EQ (p.getTabButton (i).getWidth(), p.getTabButton (i).getContentWidth());
}

// When preferred widths do not fit, the seven pills split the width equally with 4 px gaps: cw is
// 276, w is (276 - 24) / 7 = 36, and pill i sits at x 8 + 40i.
TEST_F (PreferenceTest, ATooNarrowPanelGivesSevenEqualPills)
{
    auto& p = openPanel();
    p.setSize (300, 550);

    const int cw = 300 - 16 - 8;
    const int w = (cw - 24) / 7;
    for (int i = 0; i < PreferencePanel::numTabs; ++i)
        EXPECT_EQ (p.getTabButton (i).getBounds(), juce::Rectangle<int> (8 + i * (w + 4), 42, w, 28));
}

// Clicking a pill shows its page only and turns the other pills off; the selected tab is not kept,
// so a new panel opens on tab 0.
TEST_F (PreferenceTest, OpensOnTheFirstTabAndAPillShowsItsPageOnly)
{
    auto& p = openPanel();
    EXPECT_EQ (p.getCurrentTab(), 0);
    EXPECT_TRUE (p.getTab (0).isVisible());
    EXPECT_TRUE (p.getTabButton (0).getToggleState());

    p.getTabButton (4).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (p.getCurrentTab(), 4);
    for (int i = 0; i < PreferencePanel::numTabs; ++i)
        EXPECT_EQ (p.getTab (i).isVisible(), i == 4) << i;
    EXPECT_TRUE (p.getTabButton (4).getToggleState());
    EXPECT_FALSE (p.getTabButton (0).getToggleState()) << "the pills are one radio group";

    // A new panel starts on the first tab again.
    auto& again = openPanel();
    EXPECT_EQ (again.getCurrentTab(), 0);
    EXPECT_TRUE (again.getTab (0).isVisible());
}

// Save writes the analyser's current values from the fake (minDb -72, line count 2), writes no key
// for a line past the count, stores the Light theme as "1" and asks to close once.
TEST_F (PreferenceTest, SaveWritesTheAnalyserSettingsAndThemeAndAsksToClose)
{
    auto& p = openPanel();
    spectrum.minDb = -72.0f;
    spectrum.lineCount = 2;
    ColorPalette::setTheme (ColorPalette::Light);

    p.getSaveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (closeCalls, 1);
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("minDb"), -72.0);
    EXPECT_EQ (velmo::test::storedText ("refLineCount"), "2");
    EXPECT_FALSE (velmo::test::hasKey ("refLine2Enabled"));
    EXPECT_EQ (velmo::test::storedText ("uiTheme"), "1");
}

// Reset writes the analyser settings and the current theme index but neither closes nor changes
// the selected tab.
TEST_F (PreferenceTest, ResetWritesAndStaysOpenOnTheSameTab)
{
    auto& p = openPanel();
    p.getTabButton (2).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    p.getResetButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (closeCalls, 0);
    EXPECT_EQ (p.getCurrentTab(), 2);
    EXPECT_TRUE (velmo::test::hasKey ("minDb"));
    EXPECT_EQ (velmo::test::storedText ("uiTheme"), juce::String ((int) ColorPalette::currentTheme));
}

// With no close callback assigned, Cancel and Save still run without calling anything, so the
// count stays at the one earlier close.
TEST_F (PreferenceTest, CancelAsksToCloseAndAnUnassignedPortIsSkipped)
{
    auto& p = openPanel();
    p.getCancelButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (closeCalls, 1);

    p.onCloseRequested = nullptr;
    p.cancel();
    p.getSaveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (closeCalls, 1);
}

// Choosing ID 2 in the look tab's theme box calls the editor's theme callback once and then
// updates the colours of every tab's widgets, checked here with the dark theme's bright text on
// three tabs.
TEST_F (PreferenceTest, AThemeChangeRethemesTheEditorThenEveryTab)
{
    auto& p = openPanel();
    ASSERT_EQ (themeCalls, 0) << "building the panel does not re-theme the editor";

    p.getLookTab().themeBox.setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (themeCalls, 1);
    const auto darkText = ColorPalette::darkTheme[ColorPalette::Index::textBright];
    EXPECT_EQ (p.getSystemTab().analyticsBox.findColour (juce::ComboBox::textColourId), darkText);
    EXPECT_EQ (p.getMetersTab().goniometerBox.findColour (juce::ComboBox::textColourId), darkText);
    EXPECT_EQ (p.getSpectrumTab().freqScaleBox.findColour (juce::ComboBox::textColourId), darkText);
}

// After Reset, Cancel restores the analyser fake to its opening value but leaves Reset's -90 in
// the file, while tabs that write on each change, like the meters tab, write their opening values
// again.
TEST_F (PreferenceTest, ResetThenCancelRestoresTheTabsButKeepsWhatResetStored)
{
    velmo::test::store ("lufsTarget", -18.0);
    spectrum.minDb = -70.0f;
    auto& p = openPanel();

    p.getResetButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_DOUBLE_EQ (velmo::test::storedDouble ("minDb"), -90.0);

    p.cancel();

    EXPECT_FLOAT_EQ (spectrum.minDb, -70.0f) << "the analyser is back at its opening value";
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("minDb"), -90.0) << "until the next Save or Reset";
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("lufsTarget"), -18.0) << "tabs that write at once write again";
}

// Cycles 20 times to warm caches, then measures glibc's in-use heap bytes over 300 more cycles.
// The 300 kB bound allows about 1 kB per cycle.
TEST_F (PreferenceTest, OpeningAndClosingManyTimesKeepsNoMemory)
{
    // Each opening changes something on several tabs and cancels, as a user would.
    auto cycle = [this]
    {
        auto& p = openPanel();
        p.getTabButton (3).triggerClick();
        p.getLookTab().fillBox.setSelectedId (3, juce::sendNotificationSync);
        p.getMetersTab().targetSlider.setValue (-20.0, juce::sendNotificationSync);
        p.getRefLinesTab().addButton.triggerClick();
        p.getSpectrumTab().minDbSlider.setValue (-70.0, juce::sendNotificationSync);
        p.cancel();
        // Destroys the panel inside the cycle so each opening's memory can be freed before the
        // next.
        panel.reset();
    };

    // Fonts, glyph caches and the like fill on the first openings.
    for (int i = 0; i < 20; ++i)
        cycle();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < 300; ++i)
        cycle();
    // Under load, posted messages of the last openings may still be queued: let them run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    const auto after = mallinfo2().uordblks;

    // A panel with its seven tabs holds tens of kilobytes; keeping even one per opening would
    // show far above this bound, while queue and cache noise stays below it.
    EXPECT_LT ((long long) after - (long long) before, 300LL * 1000LL);
}

// Every tab of the panel under each theme at scales 1 and 2, saved for review.
class PreferencePanelLook : public velmo::test::ThemedWidgetTest
{
protected:
    // A separate fixture with its own home and fakes; it sets no close callback and builds the
    // panel with no theme callback.
    velmo::test::TemporaryHome home;
    velmo::test::FakeSpectrumSettings spectrum;
    velmo::test::FakeOscilloscope scope;
    velmo::test::ParameterTestProcessor processor;
};

TEST_P (PreferencePanelLook, EachTab)
{
    // Sets the trace colours from the palette values in force for this test's theme, so each
    // render uses them.
    spectrum.primary = ColorPalette::primaryGreen;
    spectrum.secondary = ColorPalette::secondaryAmber;
    spectrum.refPrimary = ColorPalette::refPrimaryBlue;
    spectrum.refSecondary = ColorPalette::refSecondaryPink;

    CurveDrawOrder order { 1, 2, 0, 3, 4 };
    CurveOrderViews views;
    views.spectrumOrder = &order;
    PreferencePanel panel (spectrum, processor.tree, views, &scope, nullptr);
    panel.setSize (620, 550);

    // File-name stems for the renders, one per tab in tab order; the array must have as many
    // entries as numTabs.
    const char* names[] = { "analyzer", "traces", "guidelines", "display", "meters", "system", "keys" };
    for (int i = 0; i < PreferencePanel::numTabs; ++i)
    {
        panel.getTabButton (i).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        ASSERT_EQ (panel.getCurrentTab(), i);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = velmo::test::renderComponent (panel, 620, 550, scale);
            velmo::test::savePng (image, juce::String (names[i]) + "-x" + juce::String ((int) scale));
            // Pixel (2, 2) lies in the margin, so it must show the panel's fill colour at both
            // scales.
            EXPECT_TRUE (velmo::test::pixelIs (image, 2, 2, ColorPalette::panel)) << "the panel is filled";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, PreferencePanelLook, velmo::test::allThemes, velmo::test::themeName);
}
