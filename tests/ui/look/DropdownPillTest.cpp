/*
 * Tests DropdownPill in three groups: plain checks of its caption, selected index and the menu
 * that createMenu builds; a fixture that opens the real popup menu with a mouse release, drives it
 * with keys and records each onSelect index; and themed renders checked pixel by pixel for icon,
 * caption, separator and arrow. The fixture's SetUp must have sized, shown and wired the pill
 * before any release(). TearDown closes any menu still open and pumps messages so that no menu is
 * left open for the next test.
 */
#include "ui/look/DropdownPill.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Icons.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/PixelAlignedCachedImage.h"
#include "ui/look/Typography.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using velmo::test::click;
using velmo::test::pixelIs;
using velmo::test::pumpMessages;
using velmo::test::regionContains;

// Every pill here is built with this colour, and the render test looks for it in the icon, caption
// and arrow.
const juce::Colour accent (0xff4c8bd8);

// Mixed-case options, so that the upper-cased caption can be told apart from the menu text, which
// stays as stored.
juce::StringArray viewOptions()
{
    return { "Spec", "Scope", "Wtf" };
}

// A flat copy of the fields the tests compare, taken while the menu object still exists.
struct MenuItem
{
    int id;
    juce::String text;
    bool ticked, enabled;
};

// Walks the menu's items with MenuItemIterator and copies each one in order; an empty menu gives
// an empty vector.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled });
    }
    return items;
}

// The first option is selected on construction. Menu ids are the option index plus one, so with
// index 1 the ticked item is id 2, "Scope".
TEST (DropdownPill, CaptionIsUpperCasedWhileTheMenuListsOptionsAsStored)
{
    DropdownPill pill (viewOptions(), accent);
    EXPECT_EQ (pill.getSelectedIndex(), 0);
    EXPECT_EQ (pill.getCaption(), "SPEC");

    pill.setSelectedIndex (1);
    EXPECT_EQ (pill.getCaption(), "SCOPE");

    const auto items = itemsOf (pill.createMenu());
    ASSERT_EQ (items.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (items[(size_t) i].id, i + 1);
        EXPECT_EQ (items[(size_t) i].text, viewOptions()[i]);
        EXPECT_EQ (items[(size_t) i].ticked, i == 1);
        EXPECT_TRUE (items[(size_t) i].enabled);
    }
}

// -1 is below the range, 3 is one past the last of three options, and 99 is far beyond it; all
// three must give an empty caption and no ticked item. A pill with no options behaves the same and
// builds an empty menu.
TEST (DropdownPill, OutOfRangeIndexShowsNothingAndTicksNothing)
{
    for (const int index : { -1, 3, 99 })
    {
        DropdownPill pill (viewOptions(), accent);
        pill.setSelectedIndex (index);
        EXPECT_EQ (pill.getCaption(), juce::String()) << index;
        for (const auto& item : itemsOf (pill.createMenu()))
            EXPECT_FALSE (item.ticked) << index;
    }

    DropdownPill empty (juce::StringArray(), accent);
    EXPECT_EQ (empty.getCaption(), juce::String());
    EXPECT_TRUE (itemsOf (empty.createMenu()).empty());
}

// Only a choice made in the menu calls onSelect; a change from code stays silent, so callers can
// sync the pill without feedback loops.
TEST (DropdownPill, SettingTheIndexFromCodeDoesNotNotify)
{
    DropdownPill pill (viewOptions(), accent);
    int calls = 0;
    pill.onSelect = [&] (int) { ++calls; };
    pill.setSelectedIndex (2);
    EXPECT_EQ (pill.getSelectedIndex(), 2);
    EXPECT_EQ (calls, 0);
    // The pill must also install a PixelAlignedCachedImage as its cached component image.
    EXPECT_NE (dynamic_cast<PixelAlignedCachedImage*> (pill.getCachedComponentImage()), nullptr);
}

//==============================================================================
// Drives the real popup menu, which needs a display (the tests run under Xvfb).
class DropdownPillMenu : public testing::Test
{
protected:
    // Skips before the pill is created, so TearDown then has no menu to close.
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        // Keep the real pointer away from where the menu opens.
        juce::Desktop::setMousePosition ({ 1900, 1060 });
        pill = std::make_unique<DropdownPill> (viewOptions(), accent);
        // The bounds are 120 x 28, so release()'s point (20, 14) lies inside the pill.
        pill->setBounds (100, 100, 120, 28);
        pill->setVisible (true);
        // Records each reported index so tests can compare the whole sequence, duplicates
        // included.
        pill->onSelect = [this] (int index) { selections.push_back (index); };
    }

    void TearDown() override
    {
        // Closes whatever a test left open, then lets the asynchronous completion run before the
        // fixture is destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (30);
    }

    // A mouse up inside the pill is what opens the menu, unless the pill is disabled or a menu
    // closed less than kReopenGuardMs ago.
    void release() { pill->mouseUp (velmo::test::mouseEventAt (*pill, { 20.0f, 14.0f })); }

    // The menu window is modal while open. Keys go to it before any timer runs: the menu
    // closes itself when another process's window (parallel tests) takes the focus.
    static juce::Component* openMenuWindow() { return juce::Component::getCurrentlyModalComponent(); }

    // Picks the n-th item with the keyboard and waits for the completion.
    void choose (int index)
    {
        // The first down key highlights item 0, so the loop presses down index + 1 times; choose
        // (2) presses it three times and lands on "Wtf".
        auto* menu = openMenuWindow();
        ASSERT_NE (menu, nullptr);
        for (int i = 0; i <= index; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The menu reports its result asynchronously, so messages are pumped before anyone checks
        // selections.
        pumpMessages (30);
    }

    void dismiss()
    {
        // dismissAllActiveMenus returns true only if it closed a menu, so this also asserts that
        // the menu really was open.
        ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (30);
    }

    // Held by pointer so that a test can destroy the pill while its menu is still open.
    std::unique_ptr<DropdownPill> pill;
    std::vector<int> selections;
};

// Picking the already selected index must still call onSelect, so both choices appear in
// selections.
TEST_F (DropdownPillMenu, ChoiceSelectsRepaintsAndReportsEvenTheSameIndex)
{
    release();
    choose (2);
    EXPECT_EQ (pill->getSelectedIndex(), 2);
    EXPECT_EQ (selections, (std::vector<int> { 2 }));
    // Closing the menu stamps a close time, and that time drives the reopen guard.
    EXPECT_NE (pill->getLastMenuCloseTime(), 0u);

    // Waits out the guard; without the sleep the second release would not open a menu and choose
    // would fail on a null menu.
    juce::Thread::sleep ((int) DropdownPill::kReopenGuardMs + 10);
    release();
    choose (2);
    EXPECT_EQ (selections, (std::vector<int> { 2, 2 }));
}

// Starts from index 1 so that it can show the dismissal kept it.
TEST_F (DropdownPillMenu, DismissingLeavesTheIndexAndGuardsAgainstAnImmediateReopen)
{
    pill->setSelectedIndex (1);
    release();
    dismiss();

    EXPECT_EQ (pill->getSelectedIndex(), 1);
    EXPECT_TRUE (selections.empty());
    EXPECT_NE (pill->getLastMenuCloseTime(), 0u);

    // The release of the click that closed the menu on the pill does not reopen it ...
    release();
    // False here means no menu was open, i.e. the release within the guard did nothing.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // ... a click 200 ms later does.
    juce::Thread::sleep ((int) DropdownPill::kReopenGuardMs + 10);
    release();
    dismiss();
}

// 7 is out of range for three options; choosing item 0 must bring the index back to 0 and restore
// the caption.
TEST_F (DropdownPillMenu, OutOfRangeIndexComesBackIntoRangeByAChoice)
{
    pill->setSelectedIndex (7);
    release();
    choose (0);
    EXPECT_EQ (pill->getSelectedIndex(), 0);
    EXPECT_EQ (pill->getCaption(), "SPEC");
}

TEST_F (DropdownPillMenu, DisabledPillOpensNothing)
{
    pill->setEnabled (false);
    release();
    // A release on a disabled pill must leave no menu open.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

// Destroying the pill while its menu is open, then closing the menu, must not crash or report a
// selection.
TEST_F (DropdownPillMenu, MenuOutlivingItsPillCompletesSafely)
{
    release();
    pill.reset();
    dismiss();
    EXPECT_TRUE (selections.empty());
}

//==============================================================================
using DropdownPillLook = velmo::test::ThemedWidgetTest;

// The icon is a square that fills its whole viewBox, so once recoloured every icon pixel should be
// the accent.
TEST_P (DropdownPillLook, CaptionSeparatorArrowAndIcon)
{
    const char* const fullSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
    DropdownPill pill (viewOptions(), accent);
    pill.setLeftIcon (fullSquare, 10.0f);
    pill.setSize (120, 28);

    const auto font = Typography::makeBoldFont (14.0f);
    // The arrow is drawn with the same bold 14-point font, so its measured width fixes where the
    // separator sits.
    const auto arrowWidth = JuceCompat::getStringWidth (font, juce::String::charToString ((juce::juce_wchar) 0x25be));
    // The 1-pixel line is centred on the separator slot, which may sit between pixels.
    const auto lineLeft = 120.0f - 8.0f - arrowWidth - 8.0f - 1.0f;
    const auto separatorX = (int) std::floor (lineLeft + 0.5f);
    const auto coverage = 1.0f - std::abs (lineLeft - (float) separatorX);
    // The expected separator pixel is the background blended towards the 25 % accent line by the
    // coverage of that column.
    const auto separatorColour = ColorPalette::pillInactiveBg.interpolatedWith (
        ColorPalette::pillInactiveBg.overlaidWith (accent.withAlpha (0.25f)), coverage);

    auto image = velmo::test::renderComponent (pill);
    velmo::test::savePng (image, "enabled");

    EXPECT_TRUE (pixelIs (image, 4, 4, ColorPalette::pillInactiveBg));
    EXPECT_TRUE (pixelIs (image, 12, 14, accent)) << "icon square at (8, 9)";
    EXPECT_TRUE (pixelIs (image, separatorX, 14, separatorColour, 3));
    EXPECT_TRUE (pixelIs (image, separatorX, 5, ColorPalette::pillInactiveBg)) << "the separator starts at y = 8";
    // The caption is searched between the icon and the separator, the arrow between the separator
    // and the right edge.
    EXPECT_TRUE (regionContains (image, { 26, 6, separatorX - 30, 16 }, accent, 3)) << "caption";
    EXPECT_TRUE (regionContains (image, { separatorX + 2, 6, 120 - separatorX - 4, 16 }, accent, 3)) << "arrow";

    // Disabled: the outline is a half-transparent background under a muted overlay, the icon turns
    // muted, and no pixel anywhere is still near the accent.
    pill.setEnabled (false);
    image = velmo::test::renderComponent (pill);
    const auto muted = ColorPalette::textMuted.withAlpha (0.3f);
    EXPECT_TRUE (pixelIs (image, 60, 0, ColorPalette::pillInactiveBg.withAlpha (0.5f).overlaidWith (muted), 4)) << "outline";
    EXPECT_TRUE (pixelIs (image, 12, 14, ColorPalette::pillInactiveBg.overlaidWith (muted), 3)) << "icon";
    EXPECT_EQ (velmo::test::fractionNear (image, image.getBounds(), accent, 3), 0.0f);
}

// Runs the look test once per theme, named after the theme.
INSTANTIATE_TEST_SUITE_P (Themes, DropdownPillLook, velmo::test::allThemes, velmo::test::themeName);
}
