/*
 * Drives the preferences panel's reference-lines tab against the fixture's analyser in both
 * directions. Rows are filled from the analyser's lines when the panel opens, and edits to a row's
 * controls go straight to that line. Adding or removing a line goes through the analyser, after
 * which the tab refreshes its rows and resizes its card, so the tests run the message loop before
 * reading them back. Cancel and Reset are driven through the panel, and the last test pins each
 * column of a row to pixel bounds.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

namespace
{
using velmo::test::PreferenceTest;

class RefLinesTabTest : public PreferenceTest
{
protected:
    RefLinesTab& open()
    {
        openPanel();
        return panel->getRefLinesTab();
    }

    // Counts visible rows, not the size of rows, because rows holds more entries than the analyser
    // has lines (row 5 exists in the six-line test) and the tab hides the unused ones.
    int visibleRows (const RefLinesTab& t)
    {
        int n = 0;
        for (auto& row : t.rows)
            n += row.isVisible() ? 1 : 0;
        return n;
    }

    // Types into a slider's value box and presses return.
    static void typeInto (juce::Slider& slider, const juce::String& text)
    {
        // Each Label child of the slider gets the text with a synchronous notification, and JUCE's
        // slider parses and limits that text as if a user had typed it, so the tab's slope range
        // applies.
        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                box->setText (text, juce::sendNotificationSync);
    }
};

TEST_F (RefLinesTabTest, RowsMirrorTheAnalysersLines)
{
    spectrum.setReferenceLineEnabled (1, true);
    spectrum.setReferenceLineAnchorDb (2, -12.0f);
    auto& t = open();

    EXPECT_EQ (visibleRows (t), 4);
    EXPECT_EQ (t.rows[0].label.getText(), "Flat");
    EXPECT_TRUE (t.rows[1].enable.getToggleState());
    EXPECT_DOUBLE_EQ (t.rows[2].slope.getValue(), -4.5);
    EXPECT_EQ (t.rows[2].anchor.getTextFromValue (t.rows[2].anchor.getValue()), "-12dB");
    EXPECT_EQ (t.rows[3].colour.getSwatchColour(), juce::Colour (0xffaa4444));
    EXPECT_EQ (t.rows[0].getComponentID(), "velmo.guidelineRow");
    EXPECT_TRUE (t.addButton.isEnabled());
}

TEST_F (RefLinesTabTest, EditsChangeOnlyTheirLineAtOnce)
{
    auto& t = open();
    t.rows[1].enable.setToggleState (true, juce::sendNotificationSync);
    t.rows[1].slope.setValue (-2.5, juce::sendNotificationSync);
    t.rows[1].anchor.setValue (-10, juce::sendNotificationSync);
    t.rows[1].colour.onColourChanged (juce::Colour (0xff010203));
    // The name reaches the analyser only once the message loop runs. Checking after "Ti" and again
    // after "lt" shows that each keystroke renames the line, not only a finished edit.
    t.rows[1].label.setText ("Ti", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (spectrum.getReferenceLineLabel (1), "Ti");
    t.rows[1].label.insertTextAtCaret ("lt");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_TRUE (spectrum.isReferenceLineEnabled (1));
    EXPECT_FLOAT_EQ (spectrum.getReferenceLineSlope (1), -2.5f);
    EXPECT_FLOAT_EQ (spectrum.getReferenceLineAnchorDb (1), -10.0f);
    EXPECT_EQ (spectrum.getReferenceLineColour (1), juce::Colour (0xff010203));
    EXPECT_EQ (spectrum.getReferenceLineLabel (1), "Tilt") << "renamed with every keystroke";
    EXPECT_EQ (spectrum.getReferenceLineLabel (0), "Flat");
    EXPECT_FALSE (spectrum.isReferenceLineEnabled (0));
}

TEST_F (RefLinesTabTest, ATypedSlopeIsHeldToTheRange)
{
    auto& t = open();
    // 20 is above the slope range, so it is held at 12: the analyser receives 12.0 and the box
    // shows it with one decimal.
    typeInto (t.rows[0].slope, "20");
    EXPECT_FLOAT_EQ (spectrum.getReferenceLineSlope (0), 12.0f);
    EXPECT_EQ (t.rows[0].slope.getTextFromValue (t.rows[0].slope.getValue()), "12.0");
}

TEST_F (RefLinesTabTest, AddingALineShowsTheAnalysersNewLine)
{
    spectrum.setReferenceLineCount (3);
    auto& t = open();

    t.addButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    ASSERT_EQ (spectrum.getReferenceLineCount(), 4);
    EXPECT_EQ (visibleRows (t), 4);
    EXPECT_EQ (t.rows[3].label.getText(), "Line 4");
    EXPECT_TRUE (t.rows[3].enable.getToggleState());
    EXPECT_EQ (t.rows[3].slope.getTextFromValue (t.rows[3].slope.getValue()), "0.0");
    EXPECT_EQ (t.rows[3].anchor.getTextFromValue (t.rows[3].anchor.getValue()), "-30dB");
    EXPECT_EQ (t.rows[3].colour.getSwatchColour(), juce::Colour (0xffaa4488));
}

TEST_F (RefLinesTabTest, SixLinesDisableAddAndARemovalEnablesItAgain)
{
    spectrum.setReferenceLineCount (6);
    auto& t = open();
    EXPECT_FALSE (t.addButton.isEnabled());
    EXPECT_TRUE (t.addButton.isVisible());

    t.rows[5].remove.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (spectrum.getReferenceLineCount(), 5);
    EXPECT_TRUE (t.addButton.isEnabled());
}

TEST_F (RefLinesTabTest, RemovingALineMovesTheLaterOnesUpAndShrinksTheCard)
{
    spectrum.setReferenceLineEnabled (3, true);
    auto& t = open();
    const int cardBefore = t.cards[0].getHeight();

    t.rows[1].remove.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (visibleRows (t), 3);
    EXPECT_EQ (t.rows[1].label.getText(), "Beige");
    EXPECT_DOUBLE_EQ (t.rows[1].slope.getValue(), -4.5);
    EXPECT_EQ (t.rows[2].label.getText(), "Red");
    EXPECT_TRUE (t.rows[2].enable.getToggleState());
    EXPECT_EQ (t.rows[2].colour.getSwatchColour(), juce::Colour (0xffaa4444));
    EXPECT_EQ (t.cards[0].getHeight(), cardBefore - 38);
}

TEST_F (RefLinesTabTest, WithoutLinesOnlyTheHeaderAndAddRemain)
{
    spectrum.setReferenceLineCount (0);
    auto& t = open();
    EXPECT_EQ (visibleRows (t), 0);
    // Card height is 68 + 38 per line. With no lines it is 68 and the add button takes the first
    // row's place at y 30; with four lines it is 4 * 38 + 68 = 220.
    EXPECT_EQ (t.cards[0], juce::Rectangle<int> (0, 0, 596, 68));
    EXPECT_EQ (t.addButton.getBounds(), juce::Rectangle<int> (8, 30, 74, 30));
}

TEST_F (RefLinesTabTest, CancelRestoresTheOpeningLinesExactly)
{
    spectrum.setReferenceLineLabel (0, "Mine");
    spectrum.setReferenceLineSlope (2, 1.5f);
    auto& t = open();

    // Two adds take the count from 4 to 6, the removal brings it to 5, and the rename edits the
    // new row 0. The asserts confirm that all of this reached the analyser before Cancel.
    t.addButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    t.addButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    t.rows[0].remove.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    t.rows[0].label.setText ("Changed", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (spectrum.getReferenceLineLabel (0), "Changed");
    ASSERT_EQ (spectrum.getReferenceLineCount(), 5);

    // Cancel must rebuild the opening lines, including the label and slope set before opening, and
    // refresh the rows to match.
    panel->cancel();

    ASSERT_EQ (spectrum.getReferenceLineCount(), 4);
    EXPECT_EQ (spectrum.getReferenceLineLabel (0), "Mine");
    EXPECT_EQ (spectrum.getReferenceLineLabel (1), "Pink");
    EXPECT_FLOAT_EQ (spectrum.getReferenceLineSlope (2), 1.5f);
    EXPECT_EQ (spectrum.getReferenceLineColour (3), juce::Colour (0xffaa4444));
    EXPECT_EQ (t.rows[0].label.getText(), "Mine");
    EXPECT_EQ (visibleRows (t), 4);
}

TEST_F (RefLinesTabTest, ResetLeavesTheFourDefaultLinesWhichSaveStores)
{
    spectrum.setReferenceLineCount (6);
    spectrum.setReferenceLineEnabled (0, true);
    spectrum.setReferenceLineAnchorDb (1, 0.0f);
    auto& t = open();

    panel->getResetButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    ASSERT_EQ (spectrum.getReferenceLineCount(), 4);
    const char* labels[] = { "Flat", "Pink", "Beige", "Red" };
    const float slopes[] = { 0.0f, -3.0f, -4.5f, -6.0f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (spectrum.getReferenceLineLabel (i), labels[i]);
        EXPECT_FLOAT_EQ (spectrum.getReferenceLineSlope (i), slopes[i]);
        EXPECT_FLOAT_EQ (spectrum.getReferenceLineAnchorDb (i), -30.0f);
        EXPECT_FALSE (spectrum.isReferenceLineEnabled (i));
    }
    EXPECT_EQ (visibleRows (t), 4);
    EXPECT_EQ (velmo::test::storedText ("refLineCount"), "4");
    EXPECT_EQ (velmo::test::storedText ("refLine3Label"), "Red");
    EXPECT_FALSE (velmo::test::hasKey ("refLine4Label"));
}

TEST_F (RefLinesTabTest, RowColumnsLineUpWithTheHeaders)
{
    auto& t = open();
    const auto& row = t.rows[0];
    // Rows sit 8 px inside the 596 px card and are 580 px wide, with 4 px between columns. The
    // columns run: enable 0–26, colour 30–56, slope 60–200, anchor 204–344, and label from 348 to
    // 24 px before the end. The 20 px remove button is centred vertically at x 560.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (8, 30, 580, 30));
    EXPECT_EQ (row.enable.getBounds(), juce::Rectangle<int> (0, 0, 26, 30));
    EXPECT_EQ (row.colour.getBounds(), juce::Rectangle<int> (30, 0, 26, 30));
    EXPECT_EQ (row.slope.getBounds(), juce::Rectangle<int> (60, 0, 140, 30));
    EXPECT_EQ (row.anchor.getBounds(), juce::Rectangle<int> (204, 0, 140, 30));
    EXPECT_EQ (row.label.getBounds(), juce::Rectangle<int> (348, 0, 580 - 348 - 24, 30));
    EXPECT_EQ (row.remove.getBounds(), juce::Rectangle<int> (560, 5, 20, 20));
    EXPECT_EQ (t.cards[0].getHeight(), 4 * 38 + 68);
}
}
