/*
 * Tests for the Look tab: theme, UI scale, text size, fill mode, brightness and the view toggles.
 * The panel's callbacks are caught as strings in events, so each test checks both what changed and
 * the order of the reports. Some controls act and write their setting at once, others are stored
 * only on Save, and Cancel puts a set of view values back while the rest stay as chosen.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

namespace
{
using velmo::test::PreferenceTest;

// Sends the change synchronously, so the tab's handler has run by the time flip returns.
void flip (juce::ToggleButton& toggle)
{
    toggle.setToggleState (! toggle.getToggleState(), juce::sendNotificationSync);
}

class LookTabTest : public PreferenceTest
{
protected:
    // Callback reports in arrival order; tests compare whole lists to pin the order as well as the
    // content.
    juce::StringArray events;

    // Installs logging callbacks for UI scale, text size, band hints and piano keyboard before
    // returning the tab.
    LookTab& open()
    {
        openPanel();
        panel->onUiScaleChanged = [this] (float s) { events.add ("ui " + juce::String (s)); };
        panel->onTextScaleChanged = [this] (float s) { events.add ("text " + juce::String (s)); };
        panel->onBandHintsChanged = [this] (bool on) { events.add (juce::String ("hints ") + (on ? "on" : "off")); };
        panel->onPianoKeyboardChanged = [this] (bool on) { events.add (juce::String ("piano ") + (on ? "on" : "off")); };
        return panel->getLookTab();
    }

    void openWithThemeLog()
    {
        // The last constructor argument is the theme-change callback; logging the theme and
        // textScale inside it shows what was already set when rethemeing ran.
        panel = std::make_unique<PreferencePanel> (spectrum, processor.tree, curveOrderViews(), &scope, [this]
        {
            events.add ("theme " + juce::String ((int) ColorPalette::currentTheme) + " text "
                        + juce::String (Typography::textScale));
        });
        // Labelled "text port" so it can't be confused with the theme entry in the same list.
        panel->onTextScaleChanged = [this] (float s) { events.add ("text port " + juce::String (s)); };
        panel->onUiScaleChanged = [this] (float s) { events.add ("ui " + juce::String (s)); };
        panel->setSize (620, 550);
    }
};

struct UiScaleCase
{
    const char* name;
    // A null stored value leaves uiScale unset, to check the default choice.
    const char* stored; // null: no key
    const char* shows;
};

// 1.38 sits nearer 1.25 than 1.5, so it shows 125%; 0, negative and infinite values fall back to
// 100%, while 3 shows the top 200%.
class LookTabUiScale : public LookTabTest, public testing::WithParamInterface<UiScaleCase> {};

TEST_P (LookTabUiScale, ShowsTheNearestChoiceForTheStoredScale)
{
    if (GetParam().stored != nullptr)
        velmo::test::store ("uiScale", juce::String (GetParam().stored));
    EXPECT_EQ (open().uiScaleBox.getText(), GetParam().shows);
    // Showing the nearest choice must not round the stored value.
    if (GetParam().stored != nullptr)
        EXPECT_EQ (velmo::test::storedText ("uiScale"), GetParam().stored) << "showing it writes nothing back";
}

INSTANTIATE_TEST_SUITE_P (Stored, LookTabUiScale,
                          testing::Values (UiScaleCase { "Absent", nullptr, "100%" },
                                           UiScaleCase { "OnePointThree", "1.3", "125%" },
                                           UiScaleCase { "OnePointFourFive", "1.45", "150%" },
                                           UiScaleCase { "OnePointThirtyEight", "1.38", "125%" },
                                           UiScaleCase { "PointSeven", "0.7", "75%" },
                                           UiScaleCase { "PointThree", "0.3", "50%" },
                                           UiScaleCase { "Zero", "0", "100%" },
                                           UiScaleCase { "Negative", "-2", "100%" },
                                           UiScaleCase { "Three", "3", "200%" },
                                           UiScaleCase { "Infinite", "inf", "100%" }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LookTabTest, ShowsTheCurrentThemeTextSizeAndViewValues)
{
    ColorPalette::setTheme (ColorPalette::Light);
    Typography::textScale = 1.2f;
    spectrum.fill = SpectrumFillMode::Gradient;
    spectrum.brightness = 1.5f;
    spectrum.tooltip = false;
    scope.split = true;
    velmo::test::store ("pianoKeyboard", true);
    velmo::test::store ("bandHints", false);

    auto& t = open();
    EXPECT_EQ (t.themeBox.getText(), "Light");
    // A text scale of 1.2 is shown as the nearest item, 115%.
    EXPECT_EQ (t.textSizeBox.getText(), "115%");
    EXPECT_EQ (t.fillBox.getText(), "Gradient (high CPU)");
    EXPECT_EQ (t.brightnessSlider.getTextFromValue (t.brightnessSlider.getValue()), "1.50");
    EXPECT_FALSE (t.tooltipToggle.getToggleState());
    EXPECT_TRUE (t.splitScopeToggle.getToggleState());
    EXPECT_TRUE (t.pianoKeysToggle.getToggleState());
    EXPECT_FALSE (t.bandHintsToggle.getToggleState());
    EXPECT_TRUE (events.isEmpty()) << "building reports nothing";

    // 1.25 lies nearer 1.3 than 1.15, so it maps to item 3, the entry that sets 1.3 below.
    EXPECT_EQ (LookTab::textSizeItemFor (1.25f), 3);
    EXPECT_EQ (LookTab::textSizeItemFor (1.0f), 1);
}

TEST_F (LookTabTest, UiScaleIsWrittenAndReachesItsCallbackAtOnce)
{
    auto& t = open();
    // Id 4 is 125% and id 6 is 200%; each pick reports its scale and writes uiScale at once.
    t.uiScaleBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (events, juce::StringArray { "ui 1.25" });
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("uiScale"), 1.25);

    t.uiScaleBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (events[1], "ui 2");
}

TEST_F (LookTabTest, TextSizeSetsTheScaleRethemesThenReports)
{
    openWithThemeLog();
    auto& t = panel->getLookTab();

    // Item 3 sets textScale to 1.3 and stores it.
    t.textSizeBox.setSelectedId (3, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (Typography::textScale, 1.3f);
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("textScale"), (double) 1.3f);
    // The theme callback runs first and already sees 1.3; the port report comes after.
    EXPECT_EQ (events, (juce::StringArray { "theme 2 text 1.3", "text port 1.3" }));
}

TEST_F (LookTabTest, ThemeRecoloursAtOnceButIsStoredOnlyOnSave)
{
    openWithThemeLog();
    auto& t = panel->getLookTab();

    // Id 2 selects Dark; colours change now, but uiTheme appears only after Save.
    t.themeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (ColorPalette::currentTheme, ColorPalette::Dark);
    EXPECT_EQ (events, juce::StringArray { "theme 0 text 1" });
    EXPECT_FALSE (velmo::test::hasKey ("uiTheme"));

    panel->getSaveButton().triggerClick();
    // Save's writing is checked after the message loop has run briefly.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (velmo::test::storedText ("uiTheme"), "0");
}

TEST_F (LookTabTest, CancelPutsTheOpeningThemeBackAndRethemes)
{
    openWithThemeLog();
    auto& t = panel->getLookTab();
    // The Balanced theme the panel opened with is restored and rethemed on Cancel; the events from
    // picking are cleared so only Cancel's report is compared.
    t.themeBox.setSelectedId (3, juce::sendNotificationSync);
    events.clear();

    panel->cancel();

    EXPECT_EQ (ColorPalette::currentTheme, ColorPalette::Balanced);
    EXPECT_EQ (t.themeBox.getText(), "Balanced");
    EXPECT_EQ (events, juce::StringArray { "theme 2 text 1" });
    EXPECT_FALSE (velmo::test::hasKey ("uiTheme"));
}

// One slider feeds both the spectrum and the scope and writes displayBrightness at once.
TEST_F (LookTabTest, BrightnessGoesToBothViewsAndIsWritten)
{
    auto& t = open();
    t.brightnessSlider.setValue (1.37, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (spectrum.brightness, 1.37f);
    EXPECT_FLOAT_EQ (scope.brightness, 1.37f);
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("displayBrightness"), 1.37);
}

struct ToggleCase
{
    const char* name;
    // A pointer to the LookTab member lets one test body drive each toggle.
    juce::ToggleButton LookTab::*toggle;
    const char* key;       // written at once, or null
    const char* event;     // port report when switched on, or null
};

class LookTabToggle : public LookTabTest, public testing::WithParamInterface<ToggleCase> {};

TEST_P (LookTabToggle, ActsAtOnceAndWritesItsKey)
{
    auto& t = open();
    auto& toggle = t.*(GetParam().toggle);
    // Starting from off without notifying means the flip always switches the toggle on and fires
    // its handler once.
    toggle.setToggleState (false, juce::dontSendNotification);
    flip (toggle);

    if (GetParam().key != nullptr)
        EXPECT_TRUE (velmo::test::storedBool (GetParam().key, false)) << GetParam().key;
    if (GetParam().event != nullptr)
        EXPECT_EQ (events, juce::StringArray { GetParam().event });
}

// Tooltip has neither a stored key nor a report, so its case only runs the flip.
INSTANTIATE_TEST_SUITE_P (
    Toggles, LookTabToggle,
    testing::Values (ToggleCase { "SplitScope", &LookTab::splitScopeToggle, "splitView", nullptr },
                     ToggleCase { "SplitSpectrum", &LookTab::splitSpectrumToggle, "splitSpectrum", nullptr },
                     ToggleCase { "ScopeDbCursor", &LookTab::dbCursorToggle, "scopeDbCursor", nullptr },
                     ToggleCase { "BandHints", &LookTab::bandHintsToggle, "bandHints", "hints on" },
                     ToggleCase { "PianoKeys", &LookTab::pianoKeysToggle, "pianoKeyboard", "piano on" },
                     ToggleCase { "ShowTooltip", &LookTab::tooltipToggle, nullptr, nullptr }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LookTabTest, TogglesDriveTheirViews)
{
    auto& t = open();
    flip (t.splitScopeToggle);
    flip (t.splitSpectrumToggle);
    flip (t.dbCursorToggle);
    flip (t.tooltipToggle);
    // Fill id 3 gives Solid.
    t.fillBox.setSelectedId (3, juce::sendNotificationSync);

    EXPECT_TRUE (scope.split);
    EXPECT_TRUE (spectrum.split);
    EXPECT_FALSE (scope.dbCursor);
    EXPECT_FALSE (spectrum.tooltip);
    EXPECT_EQ (spectrum.fill, SpectrumFillMode::Solid);
    // Tooltip and fill act on the views at once, but neither key is written yet.
    EXPECT_FALSE (velmo::test::hasKey ("showTooltip")) << "stored with the analyser settings on Save";
    EXPECT_FALSE (velmo::test::hasKey ("fillMode"));
}

TEST_F (LookTabTest, CancelRestoresSixValuesAndKeepsTheRest)
{
    auto& t = open();
    flip (t.splitScopeToggle);
    flip (t.splitSpectrumToggle);
    flip (t.dbCursorToggle);
    flip (t.tooltipToggle);
    t.fillBox.setSelectedId (2, juce::sendNotificationSync);
    t.uiScaleBox.setSelectedId (5, juce::sendNotificationSync);
    t.textSizeBox.setSelectedId (2, juce::sendNotificationSync);
    t.brightnessSlider.setValue (0.5, juce::sendNotificationSync);
    flip (t.bandHintsToggle);
    flip (t.pianoKeysToggle);

    // Cancel puts the split, cursor, tooltip and fill values back, writing the three layout keys.
    panel->cancel();

    EXPECT_FALSE (scope.split);
    EXPECT_FALSE (spectrum.split);
    EXPECT_TRUE (scope.dbCursor);
    EXPECT_TRUE (spectrum.tooltip);
    EXPECT_EQ (spectrum.fill, SpectrumFillMode::NoFill);
    EXPECT_FALSE (t.splitScopeToggle.getToggleState());
    EXPECT_EQ (t.fillBox.getText(), "No Fill");
    EXPECT_FALSE (velmo::test::storedBool ("splitView", true));
    EXPECT_TRUE (velmo::test::storedBool ("scopeDbCursor", false));
    EXPECT_FALSE (velmo::test::storedBool ("splitSpectrum", true));

    // What has no record stays as chosen, on screen and in the file.
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("uiScale"), 1.5);
    // Text size item 2 set 1.15; Cancel leaves it, as it does UI scale 1.5 (id 5), brightness and
    // the two toggles.
    EXPECT_FLOAT_EQ (Typography::textScale, 1.15f);
    EXPECT_FLOAT_EQ (spectrum.brightness, 0.5f);
    EXPECT_FALSE (velmo::test::storedBool ("bandHints", true));
    EXPECT_TRUE (velmo::test::storedBool ("pianoKeyboard", false));
}

// Cancel writes splitView, scopeDbCursor and splitSpectrum even when nothing changed.
TEST_F (LookTabTest, CancelWritesTheThreeLayoutKeysEvenUnchanged)
{
    open();
    panel->cancel();
    EXPECT_TRUE (velmo::test::hasKey ("splitView"));
    EXPECT_TRUE (velmo::test::hasKey ("scopeDbCursor"));
    EXPECT_TRUE (velmo::test::hasKey ("splitSpectrum"));
}

TEST_F (LookTabTest, ResetBringsTheWindowToItsDefaults)
{
    ColorPalette::setTheme (ColorPalette::Dark);
    Typography::textScale = 1.3f;
    spectrum.fill = SpectrumFillMode::Solid;
    spectrum.tooltip = false;
    spectrum.split = true;
    spectrum.brightness = 0.2f;
    scope.split = true;
    scope.dbCursor = false;
    scope.brightness = 0.2f;
    velmo::test::store ("uiScale", 2.0);
    velmo::test::store ("pianoKeyboard", true);
    velmo::test::store ("bandHints", false);

    auto& t = open();
    // Every value was set off its default first, so each check below shows Reset acting.
    t.resetToDefaults();

    EXPECT_EQ (ColorPalette::currentTheme, ColorPalette::Balanced);
    EXPECT_FLOAT_EQ (Typography::textScale, 1.0f);
    EXPECT_EQ (spectrum.fill, SpectrumFillMode::NoFill);
    EXPECT_TRUE (spectrum.tooltip);
    EXPECT_FALSE (spectrum.split);
    EXPECT_FALSE (scope.split);
    EXPECT_TRUE (scope.dbCursor);
    EXPECT_FLOAT_EQ (spectrum.brightness, 1.0f);
    EXPECT_FLOAT_EQ (scope.brightness, 1.0f);
    EXPECT_EQ (t.themeBox.getText(), "Balanced");
    EXPECT_EQ (t.uiScaleBox.getText(), "100%");
    EXPECT_EQ (t.textSizeBox.getText(), "100%");
    EXPECT_EQ (t.brightnessSlider.getTextFromValue (t.brightnessSlider.getValue()), "1.00");
    // Reset reports UI scale, text size, hints, then piano, in that order.
    EXPECT_EQ (events, (juce::StringArray { "ui 1", "text 1", "hints on", "piano off" }));

    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("uiScale"), 1.0);
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("textScale"), 1.0);
    EXPECT_DOUBLE_EQ (velmo::test::storedDouble ("displayBrightness"), 1.0);
    EXPECT_TRUE (velmo::test::storedBool ("bandHints", false));
    EXPECT_FALSE (velmo::test::storedBool ("pianoKeyboard", true));
    // The tab's Reset leaves uiTheme unwritten.
    EXPECT_FALSE (velmo::test::hasKey ("uiTheme")) << "the panel's Reset stores the theme, not the tab";
}

TEST_F (LookTabTest, CardsAndRowsAtTheUsualSizeAndWhenShort)
{
    auto& t = open();
    ASSERT_EQ (t.cards.size(), 3u);
    EXPECT_EQ (t.cards[0], juce::Rectangle<int> (0, 0, 596, 216));
    EXPECT_EQ (t.cards[1], juce::Rectangle<int> (0, 224, 292, 148));
    EXPECT_EQ (t.cards[2], juce::Rectangle<int> (304, 224, 292, 148));
    // The second row of cards starts 8 px below the first (216 + 8 = 224); the right card starts
    // at 292 + 12 = 304.
    EXPECT_EQ (t.fillBox.getBounds(), juce::Rectangle<int> (118, 178, 470, 30));
    EXPECT_EQ (t.bandHintsToggle.getBounds(), juce::Rectangle<int> (304 + 8 + 110, 224 + 110, 292 - 16 - 110, 30));

    // At 150 px the first card takes the whole height; rows that don't fit, and the lower cards,
    // get height 0 instead of spilling over.
    t.setSize (596, 150);
    EXPECT_EQ (t.cards[0].getHeight(), 150);
    EXPECT_EQ (t.textSizeBox.getHeight(), 30);
    EXPECT_EQ (t.brightnessSlider.getHeight(), 0);
    EXPECT_EQ (t.fillBox.getHeight(), 0);
    EXPECT_EQ (t.cards[1].getHeight(), 0);
    EXPECT_EQ (t.cards[2].getHeight(), 0);
}
}
