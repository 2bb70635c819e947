/*
 * Tests HeaderBar's button setup and callbacks, its layout arithmetic, its update notice, its help
 * and preset menus, its hover hints, its logo clicks and its rendered look in each theme. Menus
 * are flattened by itemsOf into MenuItem values, and describe turns them into one string, so a
 * whole menu is checked in one comparison. The menus are driven through the callbacks that
 * makeHelpMenuCallback, makePresetMenuCallback and makeDeleteCallback return, called with menu
 * result numbers. The preset tests share a fixture that links a PresetManager and a display-state
 * tree to a header held in a unique_ptr, so a test can destroy the header and check that callbacks
 * made earlier then do nothing.
 */
#include "ui/editor/HeaderBar.h"

#include "core/ParameterLayout.h"
#include "ui/look/ColorPalette.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using velmo::test::ParameterTestProcessor;
using velmo::test::pumpMessages;
using velmo::test::setPlainValue;
using velmo::test::TemporaryHome;

// Header size used for both layout and rendering; every expected button position below is derived
// from kWidth.
constexpr int kWidth = 1100;
constexpr int kHeight = 40;

// A plain copy of the PopupMenu::Item fields the tests check, so the items can be kept after the
// menu is gone.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked, separator;
};

// Walks the menu's items in menu order and copies each one, including separators.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // The separator flag is copied so that describe can print "---" in its place.
        items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator });
    }
    return items;
}

// Formats each item as "id:text", adds "(off)" if disabled and "(v)" if ticked, and writes a
// separator as "---", all joined by " | ". For example, an enabled, ticked item 101 named "b"
// becomes "101:b(v)".
juce::String describe (const std::vector<MenuItem>& items)
{
    juce::StringArray parts;
    for (const auto& item : items)
        parts.add (item.separator ? juce::String ("---")
                                  : juce::String (item.id) + ":" + item.text + (item.enabled ? "" : "(off)")
                                        + (item.ticked ? "(v)" : ""));
    return parts.joinIntoString (" | ");
}

// The preset pill shows text only, while the other three buttons carry icons; none of the four
// toggles on click, and all four share the dimmed text colour as accent.
TEST (HeaderBar, ButtonsAreIconPillsThatNeverToggle)
{
    HeaderBar header ({});
    EXPECT_EQ (header.presetPill.getButtonText(), "Init");
    EXPECT_FALSE (header.presetPill.hasIcon());
    for (auto* button : { &header.snapshotButton, &header.settingsButton, &header.helpButton })
        EXPECT_TRUE (button->hasIcon()) << button->getButtonText();
    for (auto* button : { &header.presetPill, &header.snapshotButton, &header.settingsButton, &header.helpButton })
    {
        EXPECT_FALSE (button->getClickingTogglesState()) << button->getButtonText();
        EXPECT_EQ (button->accentColour, ColorPalette::textDimmed);
    }
    EXPECT_FALSE (header.logo.isAnimating());
}

TEST (HeaderBar, ClicksReachTheirCallbacksWithoutToggling)
{
    int settings = 0, snapshots = 0;
    // The settings handler comes in through the constructor, while the snapshot handler is a
    // public member that can be set or cleared later.
    HeaderBar header ([&] { ++settings; });
    header.onSnapshot = [&] { ++snapshots; };

    header.settingsButton.triggerClick();
    header.snapshotButton.triggerClick();
    // juce::Button::triggerClick delivers the click through the message queue, so the counters
    // only change after messages are pumped.
    pumpMessages (50);

    EXPECT_EQ (settings, 1);
    EXPECT_EQ (snapshots, 1);
    EXPECT_FALSE (header.settingsButton.getToggleState());
    EXPECT_FALSE (header.snapshotButton.getToggleState());

    // Unassigned callbacks are skipped.
    header.onSnapshot = nullptr;
    // No expectation follows: the test passes as long as clicking with a null onSnapshot does not
    // crash.
    header.snapshotButton.triggerClick();
    pumpMessages (20);
}

TEST (HeaderBar, ButtonsSitAtTheRightEndAndThePresetPillGrowsWithItsName)
{
    HeaderBar header ({});
    header.setSize (kWidth, kHeight);

    // Buttons are 28 px squares at y = 6, which centres them in the 40 px bar, and they sit 8 px
    // apart from the right edge. Help is at 1072, settings at 1036, snapshot at 1000, and the 12
    // px divider is at 988.
    EXPECT_EQ (header.helpButton.getBounds(), juce::Rectangle<int> (kWidth - 28, 6, 28, 28));
    EXPECT_EQ (header.settingsButton.getBounds(), juce::Rectangle<int> (kWidth - 64, 6, 28, 28));
    EXPECT_EQ (header.snapshotButton.getBounds(), juce::Rectangle<int> (kWidth - 100, 6, 28, 28));
    EXPECT_EQ (header.presetDivider.getBounds(), juce::Rectangle<int> (kWidth - 112, 6, 12, 28));

    const auto pillWidth = header.presetPill.getContentWidth();
    // The pill ends where the divider begins, and the logo fills everything from x = 0 to the
    // pill's left edge.
    EXPECT_EQ (header.presetPill.getBounds(), juce::Rectangle<int> (kWidth - 112 - pillWidth, 6, pillWidth, 28));
    EXPECT_EQ (header.logo.getBounds(), juce::Rectangle<int> (0, 6, kWidth - 112 - pillWidth, 28));

    TemporaryHome home;
    ParameterTestProcessor processor;
    PresetManager presets (processor.tree);
    presets.setCurrentName ("A much longer preset name than Init");
    header.setPresetManager (&presets);
    // A longer name widens the pill leftwards while its right edge stays fixed, so the logo
    // shrinks by the same amount.
    header.updatePresetButton();

    EXPECT_GT (header.presetPill.getWidth(), pillWidth);
    EXPECT_EQ (header.presetPill.getRight(), kWidth - 112);
    EXPECT_EQ (header.logo.getWidth(), header.presetPill.getX());
    EXPECT_EQ (header.helpButton.getRight(), kWidth);
}

TEST (HeaderBar, UpdateNoticeChangesOnlyOnADifferentPair)
{
    HeaderBar header ({});
    // Returns true only when the (available, version) pair differs from the stored one; (false,
    // empty) matches the starting state, so the first call reports no change.
    EXPECT_FALSE (header.setUpdateAvailable (false, {}));
    EXPECT_TRUE (header.setUpdateAvailable (true, "1.4.0"));
    EXPECT_FALSE (header.setUpdateAvailable (true, "1.4.0"));
    EXPECT_TRUE (header.setUpdateAvailable (true, "1.4.1"));
    EXPECT_TRUE (header.isUpdateAvailable());
    EXPECT_EQ (header.getLatestVersion(), "1.4.1");
}

TEST (HeaderBar, HelpMenuOffersTheUpdateWhenOneIsKnown)
{
    HeaderBar header ({});
    // Item 2 changes its text once a version is known; its id stays 2, so the result mapping does
    // not change.
    EXPECT_EQ (describe (itemsOf (header.createHelpMenu())), "1:About Velmo | 2:Check for Updates | --- | 3:Manual");

    header.setUpdateAvailable (true, "1.4.0");
    EXPECT_EQ (describe (itemsOf (header.createHelpMenu())),
               "1:About Velmo | 2:Update available: 1.4.0 | --- | 3:Manual");
}

TEST (HeaderBar, HelpMenuChoicesCallTheirCallbacksOnlyWhileTheHeaderExists)
{
    std::vector<juce::String> calls;
    // An explicitly typed empty std::function is passed, because make_unique cannot deduce a
    // constructor argument from a bare {}.
    auto header = std::make_unique<HeaderBar> (std::function<void()> {});
    header->onAbout = [&] { calls.push_back ("about"); };
    header->onCheckForUpdates = [&] { calls.push_back ("update"); };
    header->onOpenManual = [&] { calls.push_back ("manual"); };

    auto callback = header->makeHelpMenuCallback();
    // Results 0 (menu dismissed) and 4 (no such item) call nothing, and 1 to 3 map in order to
    // about, update and manual.
    for (const int result : { 0, 1, 2, 3, 4 })
        callback (result);
    EXPECT_EQ (juce::StringArray (calls.data(), (int) calls.size()).joinIntoString (","), "about,update,manual");

    header.reset();
    // The callback outlives the header; after destruction it must not reach the handlers, so calls
    // stays at three.
    callback (1);
    EXPECT_EQ (calls.size(), 3u);
}

TEST (HeaderBar, ButtonHoverHintsButNotTheLogos)
{
    HintManager manager;
    HeaderBar header ({});

    // The header handles hover for its children: the event's component decides which hint is
    // shown, and nothing is recorded before a hint manager is set.
    header.mouseEnter (velmo::test::mouseEventAt (header.presetPill, {}));
    EXPECT_TRUE (manager.getEntries().empty()) << "no manager yet";

    header.setHintManager (manager);

    struct Expected
    {
        juce::Component* component;
        const char* title;
        const char* text;
    };
    for (const auto& e : { Expected { &header.presetPill, "CLICK", "Preset menu" },
                           Expected { &header.snapshotButton, "CLICK | KEY E", "Save a PNG of this view" },
                           Expected { &header.settingsButton, "CLICK", "Analyzer settings" },
                           Expected { &header.helpButton, "CLICK", "Help menu" } })
    {
        // Each button replaces the single current entry rather than adding one, so the entry count
        // stays at one.
        header.mouseEnter (velmo::test::mouseEventAt (*e.component, {}));
        EXPECT_EQ (manager.getCurrentContent().title, e.title);
        EXPECT_EQ (manager.getCurrentContent().text, e.text);
        EXPECT_EQ (manager.getEntries().size(), 1u);
    }

    // An exit whose source is the header itself leaves the hint in place; only an exit from the
    // hovered button removes it.
    header.mouseExit (velmo::test::mouseEventAt (header, {}));
    EXPECT_EQ (manager.getEntries().size(), 1u) << "the header's own events are ignored";
    header.mouseExit (velmo::test::mouseEventAt (header.helpButton, {}));
    EXPECT_TRUE (manager.getEntries().empty());

    // Hovering the logo adds no hint.
    header.mouseEnter (velmo::test::mouseEventAt (header.logo, {}));
    EXPECT_TRUE (manager.getEntries().empty());
}

TEST (HeaderBar, LogoLetterOpensTheGameAndOtherClicksToggleThePhosphorLook)
{
    HeaderBar header ({});
    int games = 0;
    std::vector<bool> toggles;
    header.onLogoHotspotClicked = [&] { ++games; };
    header.onLogoToggled = [&] (bool on) { toggles.push_back (on); };

    // The letter's box is known once the logo has been drawn.
    velmo::test::renderComponent (header, kWidth, kHeight);
    // The hotspot is the box of the letter in the logo; it stays empty until the logo has been
    // painted once.
    const auto hotspot = header.logo.getHotspot();
    ASSERT_FALSE (hotspot.isEmpty());

    // A click on the letter fires only the hotspot callback; the look is not toggled and no
    // animation starts.
    velmo::test::click (header.logo, hotspot.getCentre());
    EXPECT_EQ (games, 1);
    EXPECT_TRUE (toggles.empty());
    EXPECT_FALSE (header.logo.isAnimating());

    // A point 40 px right of the hotspot at the same height is outside the letter, so each click
    // flips the look, first on and then off.
    const juce::Point<float> elsewhere (hotspot.getRight() + 40.0f, hotspot.getCentreY());
    velmo::test::click (header.logo, elsewhere);
    velmo::test::click (header.logo, elsewhere);
    EXPECT_EQ (games, 1);
    ASSERT_EQ (toggles.size(), 2u);
    EXPECT_TRUE (toggles[0]);
    EXPECT_FALSE (toggles[1]);
    EXPECT_FALSE (header.logo.isAnimating());
}

// The display as the editor would keep it, reduced to a tree.
class HeaderPresetMenu : public testing::Test
{
protected:
    // Display state is captured from and applied to the `shown` tree, and `applied` counts
    // applies, so a test can tell whether a load reached the display. Every name passed to
    // onPresetLoaded is appended to `loaded`.
    HeaderPresetMenu()
    {
        presets.captureDisplayState = [this] { return shown.createCopy(); };
        presets.applyDisplayState = [this] (const juce::ValueTree& state) { shown = state.createCopy(); ++applied; };
        header->setPresetManager (&presets);
        header->updatePresetButton();
        header->onPresetLoaded = [this] (const juce::String& name) { loaded.add (name); };
    }

    // Builds the listing entry for a name: the file name.xml in the presets folder.
    PresetManager::Preset entry (const juce::String& name) const
    {
        return { name, presets.getPresetsFolder().getChildFile (name + ".xml") };
    }

    // Writes a minimal preset that sets gain and a display viewMode of 1. ASSERT_TRUE inside this
    // void helper only ends the helper, not the test.
    void writePreset (const juce::String& name, const juce::String& gain) const
    {
        ASSERT_TRUE (entry (name).file.replaceWithText (
            "<Preset><Parameters><PARAM id=\"gain\" value=\"" + gain + "\"/></Parameters><Display viewMode=\"1\"/></Preset>"));
    }

    // The menu is built from the current folder listing and the dirty flag, as the editor would
    // pass them.
    juce::String menu() const { return describe (itemsOf (header->createPresetMenu (presets.getPresets(), presets.isDirty()))); }

    float gain() const { return processor.tree.getRawParameterValue (ParameterIDs::gain)->load(); }

    // Members are built in declaration order and destroyed in reverse, so the header, which holds
    // a pointer to `presets`, is destroyed first.
    TemporaryHome home;
    ParameterTestProcessor processor;
    PresetManager presets { processor.tree };
    juce::ValueTree shown = PresetManager::makeInitDisplayState();
    int applied = 0;
    juce::StringArray loaded;
    std::unique_ptr<HeaderBar> header = std::make_unique<HeaderBar> (std::function<void()> {});
};

TEST_F (HeaderPresetMenu, WithoutPresetsOffersInitSaveAndADisabledDelete)
{
    // Init is always id 1, Save is 50 and Delete is 51; Delete is disabled while the current
    // preset is Init.
    EXPECT_EQ (menu(), "1:Init | --- | 50:Save Preset... | 51:Delete \"Init\"(off)");
}

TEST_F (HeaderPresetMenu, TicksTheCurrentPresetOnlyWhileClean)
{
    writePreset ("b", "-3");
    writePreset ("A", "-6");
    // Listed presets start at id 100 in listing order; "A" sorts before "b" here, so 101 selects
    // b.
    header->makePresetMenuCallback (presets.getPresets()) (101); // b

    EXPECT_EQ (menu(), "1:Init | --- | 100:A | 101:b(v) | --- | 50:Save Preset... | 51:Delete \"b\"");
    EXPECT_EQ (header->presetPill.getButtonText(), "b");

    // Changing a parameter makes the preset dirty, which removes the tick and adds "*" to the pill
    // caption.
    setPlainValue (processor.tree, ParameterIDs::gain, -1.0f);
    header->updatePresetButton();
    EXPECT_EQ (menu(), "1:Init | --- | 100:A | 101:b | --- | 50:Save Preset... | 51:Delete \"b\"");
    EXPECT_EQ (header->presetPill.getButtonText(), "b*");

    // Choosing it again applies it again and clears the mark.
    header->makePresetMenuCallback (presets.getPresets()) (101);
    EXPECT_EQ (header->presetPill.getButtonText(), "b");
    EXPECT_FLOAT_EQ (gain(), -3.0f);
    EXPECT_EQ (loaded.joinIntoString (","), "b,b");
}

TEST_F (HeaderPresetMenu, InitIsNeverTickedAndResetsEverything)
{
    writePreset ("Lead", "-6");
    header->makePresetMenuCallback (presets.getPresets()) (100);
    EXPECT_FLOAT_EQ (gain(), -6.0f);
    EXPECT_EQ ((int) shown["viewMode"], 1);

    // Result 1 loads Init, which resets gain to 0 and the display to the init state; Init is never
    // shown as ticked.
    header->makePresetMenuCallback (presets.getPresets()) (1);
    EXPECT_FLOAT_EQ (gain(), 0.0f);
    EXPECT_TRUE (shown.isEquivalentTo (PresetManager::makeInitDisplayState()));
    EXPECT_EQ (header->presetPill.getButtonText(), "Init");
    EXPECT_EQ (loaded.joinIntoString (","), "Lead,Init");
    EXPECT_EQ (menu(), "1:Init | --- | 100:Lead | --- | 50:Save Preset... | 51:Delete \"Init\"(off)");
}

TEST_F (HeaderPresetMenu, UnreadablePresetChangesNothingButIsReported)
{
    writePreset ("Gone", "-6");
    // The listing is taken before the file is deleted, so id 100 still names Gone when it is
    // chosen.
    const auto listed = presets.getPresets();
    ASSERT_TRUE (entry ("Gone").file.deleteFile());
    setPlainValue (processor.tree, ParameterIDs::gain, -2.0f);

    // The load fails: gain and display stay unchanged, the pill still shows the earlier dirty
    // Init, yet onPresetLoaded still receives the name.
    header->makePresetMenuCallback (listed) (100);
    EXPECT_FLOAT_EQ (gain(), -2.0f);
    EXPECT_EQ (applied, 0);
    EXPECT_EQ (header->presetPill.getButtonText(), "Init*");
    EXPECT_EQ (loaded.joinIntoString (","), "Gone");
}

TEST_F (HeaderPresetMenu, ResultsOutsideTheMenuDoNothing)
{
    writePreset ("Lead", "-6");
    int saves = 0;
    header->onSavePreset = [&] { ++saves; };

    auto callback = header->makePresetMenuCallback (presets.getPresets());
    // These values fall around the valid ids: 0 means dismissed, 2 is past the Init item, 49 and
    // 52 border Save and Delete, 99 is just below the first preset, 101 is past the only preset,
    // and -1 is negative.
    for (const int result : { 0, 2, 49, 52, 99, 101, -1 })
        callback (result);
    EXPECT_FLOAT_EQ (gain(), 0.0f);
    EXPECT_EQ (applied, 0);
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_EQ (saves, 0);

    // Result 50 does not save anything itself; it only calls onSavePreset.
    callback (50);
    EXPECT_EQ (saves, 1);
}

TEST_F (HeaderPresetMenu, ResultAfterTheHeaderIsGoneDoesNothing)
{
    writePreset ("Lead", "-6");
    auto callback = header->makePresetMenuCallback (presets.getPresets());
    auto deleteCallback = header->makeDeleteCallback (entry ("Lead"));
    // Both callbacks are kept past the header's destruction; afterwards neither loads, applies nor
    // deletes anything.
    header.reset();

    callback (100);
    callback (1);
    deleteCallback (1);
    EXPECT_FLOAT_EQ (gain(), 0.0f);
    EXPECT_EQ (applied, 0);
    EXPECT_TRUE (entry ("Lead").file.existsAsFile());
}

TEST_F (HeaderPresetMenu, ConfirmedDeleteOfTheCurrentPresetKeepsItsMark)
{
    writePreset ("Lead", "-6");
    header->makePresetMenuCallback (presets.getPresets()) (100);
    setPlainValue (processor.tree, ParameterIDs::gain, -1.0f);

    // The delete callback takes the dialog answer: 0 means Cancel and 1 confirms the delete.
    header->makeDeleteCallback (entry ("Lead")) (0);
    EXPECT_TRUE (entry ("Lead").file.existsAsFile()) << "Cancel deletes nothing";

    header->makeDeleteCallback (entry ("Lead")) (1);
    EXPECT_FALSE (entry ("Lead").file.existsAsFile());
    // After the current preset is deleted the pill falls back to Init, and its dirty mark stays
    // because gain was changed.
    EXPECT_EQ (header->presetPill.getButtonText(), "Init*");
}

TEST_F (HeaderPresetMenu, PresetNamedInitCannotBeDeletedFromTheMenu)
{
    writePreset ("Init", "-6");
    // A file named Init gets ticked at id 100, but Delete stays disabled because the current name
    // equals Init.
    header->makePresetMenuCallback (presets.getPresets()) (100);
    EXPECT_EQ (presets.getCurrentName(), "Init");
    EXPECT_EQ (menu(), "1:Init | --- | 100:Init(v) | --- | 50:Save Preset... | 51:Delete \"Init\"(off)");
}

TEST_F (HeaderPresetMenu, DeleteAsksFirstInAWarningBox)
{
    // The confirmation is a real AlertWindow, which cannot be shown headless.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "the box needs a display";

    writePreset ("Lead", "-6");
    header->makePresetMenuCallback (presets.getPresets()) (100);
    header->makePresetMenuCallback (presets.getPresets()) (51);
    pumpMessages (50);

    juce::AlertWindow* box = nullptr;
    // Scans the desktop's top-level components for the AlertWindow that result 51 opened.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            box = window;
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Delete Preset");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (HeaderBar::deleteQuestion ("Lead"), "Delete \"Lead\"? This cannot be undone.");

    std::vector<juce::Button*> buttons;
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0]->getButtonText(), "Delete");
    EXPECT_EQ (buttons[1]->getButtonText(), "Cancel");
    EXPECT_TRUE (entry ("Lead").file.existsAsFile()) << "nothing before the answer";

    // Pressing Delete answers the box; the answer arrives through the message queue, so messages
    // are pumped before the file is checked.
    buttons[0]->triggerClick();
    pumpMessages (100);
    EXPECT_FALSE (entry ("Lead").file.existsAsFile());
    EXPECT_EQ (header->presetPill.getButtonText(), "Init");
}

// Runs each look test once per theme, with the theme given by GetParam().
class HeaderBarLook : public velmo::test::ThemedWidgetTest {};

TEST_P (HeaderBarLook, BackgroundBottomLineAndUpdateDot)
{
    HeaderBar header ({});
    header.setSize (kWidth, kHeight);

    for (const float scale : { 1.0f, 2.0f })
    {
        auto image = velmo::test::renderComponent (header, kWidth, kHeight, scale);
        velmo::test::savePng (image, "plain-x" + juce::String ((int) scale));
        // The dot's bounds are in component units, so they are scaled to pixel coordinates for
        // each render scale.
        const auto dot = (header.getUpdateDotBounds() * scale).toNearestInt();
        // With no update known, no pixel near primary green (within a tolerance of 8) may appear
        // where the dot would be.
        EXPECT_FALSE (velmo::test::regionContains (image, dot, ColorPalette::primaryGreen, 8));
    }

    header.setUpdateAvailable (true, "1.4.0");
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (header, kWidth, kHeight, scale);
        velmo::test::savePng (image, "update-x" + juce::String ((int) scale));
        const auto centre = header.getUpdateDotBounds().getCentre() * scale;
        EXPECT_TRUE (velmo::test::pixelIs (image, (int) centre.x, (int) centre.y, ColorPalette::primaryGreen));
        EXPECT_TRUE (velmo::test::pixelIs (image, (int) (300 * scale), (int) (2 * scale), ColorPalette::background))
            << "background between the logo and the pill";
    }
    // The dot is a 6 px circle whose box sits 8 px from the top and the right edge, at (1092, 8).
    EXPECT_EQ (header.getUpdateDotBounds(), juce::Rectangle<float> (kWidth - 8.0f, 8.0f, 6.0f, 6.0f));
}

// A theme chosen while the window is open: the pill's caption takes the new theme's colour.
TEST_P (HeaderBarLook, PresetCaptionTakesTheThemeInUse)
{
    // The header is built under the other theme, and `before` records that theme's dimmed colour.
    ColorPalette::setTheme (GetParam() == ColorPalette::Dark ? ColorPalette::Light : ColorPalette::Dark);
    const auto before = ColorPalette::textDimmed;
    HeaderBar header ({});
    header.setSize (kWidth, kHeight);

    ColorPalette::setTheme (GetParam());
    const auto image = velmo::test::renderComponent (header, kWidth, kHeight);
    const auto pill = header.presetPill.getBounds();
    // After the switch, the rendered caption must use the new theme's colour and none of the old
    // one, so the colour is read at paint time.
    EXPECT_TRUE (velmo::test::regionContains (image, pill, ColorPalette::textDimmed, 4));
    EXPECT_FALSE (velmo::test::regionContains (image, pill, before, 4));
}

// Instantiates the look tests for every theme, naming each case with themeName.
INSTANTIATE_TEST_SUITE_P (Themes, HeaderBarLook, velmo::test::allThemes, velmo::test::themeName);
}
