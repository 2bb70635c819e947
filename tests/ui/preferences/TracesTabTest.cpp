/*
 * Tests the traces tab and its draw-order list. The swatches set the analyser's four trace colours
 * at once without storing them. The list restacks the analyser and the oscilloscope and writes
 * curveDrawOrder as soon as a drag is released. Save stores only changed colours, Cancel brings
 * back the opening colours but not a dropped order, and Reset clears stored colours for themes 0
 * to 2 and restores the default stacking. The list is also driven on its own with mouse events to
 * check hit testing, dragging, freezing above the list and highlighting.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"

namespace
{
using velmo::test::PreferenceTest;
using velmo::test::mouseEventAt;

// Returns the captions in the list's display order, top row first.
juce::StringArray rows (const CurveOrderPanel& list)
{
    juce::StringArray captions;
    for (auto type : list.getDisplayOrder())
        captions.add (CurveOrderPanel::captionFor (type));
    return captions;
}

class TracesTabTest : public PreferenceTest
{
protected:
    int colourReports = 0;

    TracesTab& open()
    {
        openPanel();
        panel->onTraceColoursChanged = [this] { ++colourReports; };
        return panel->getTracesTab();
    }
};

TEST_F (TracesTabTest, ASwatchSetsItsTraceAndReportsButWritesNothing)
{
    auto& t = open();
    // As the expectations in these tests show, swatches 0 to 3 map to primary, secondary,
    // refPrimary and refSecondary.
    EXPECT_EQ (t.swatches[1].getSwatchColour(), spectrum.secondary);

    const juce::Colour chosen (0xff112233);
    t.swatches[0].onColourChanged (chosen);
    t.swatches[3].onColourChanged (chosen.brighter());

    EXPECT_EQ (spectrum.primary, chosen);
    EXPECT_EQ (spectrum.refSecondary, chosen.brighter());
    EXPECT_EQ (colourReports, 2);
    // Colour edits stay in memory until Save; in this fixture midColour_2 is the current theme's
    // key for the primary colour.
    EXPECT_FALSE (velmo::test::hasKey ("midColour_2"));
}

TEST_F (TracesTabTest, CancelRestoresTheOpeningColours)
{
    const auto opening = spectrum.refPrimary;
    auto& t = open();
    t.swatches[2].onColourChanged (juce::Colours::red);
    colourReports = 0;

    panel->cancel();

    EXPECT_EQ (spectrum.refPrimary, opening);
    EXPECT_EQ (t.swatches[2].getSwatchColour(), opening);
    EXPECT_EQ (colourReports, 1);
}

TEST_F (TracesTabTest, SaveStoresAChangedColourForTheCurrentThemeOnly)
{
    auto& t = open();
    t.swatches[0].onColourChanged (juce::Colour (0xff123456));
    panel->getSaveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ ((juce::uint32) velmo::test::storedText ("midColour_2").getIntValue(), 0xff123456u);
    EXPECT_FALSE (velmo::test::hasKey ("sideColour_2")) << "an unchanged colour stores no key";
}

TEST_F (TracesTabTest, ResetClearsEveryThemesColoursAndRestoresTheStacking)
{
    for (int theme = 0; theme < 3; ++theme)
        for (auto name : { "midColour", "sideColour", "refMidColour", "refSideColour" })
            velmo::test::store (name + juce::String ("_") + juce::String (theme), 42);
    // A shuffled order, which Reset must replace with 1,2,0,3,4.
    spectrumOrder = { 0, 2, 1, 4, 3 };
    spectrum.primary = juce::Colours::red;

    auto& t = open();
    t.resetToDefaults();

    for (int theme = 0; theme < 3; ++theme)
        for (auto name : { "midColour", "sideColour", "refMidColour", "refSideColour" })
            EXPECT_FALSE (velmo::test::hasKey (name + juce::String ("_") + juce::String (theme))) << name << theme;

    EXPECT_EQ (spectrum.primary, ColorPalette::primaryGreen);
    EXPECT_EQ (spectrum.refSecondary, ColorPalette::refSecondaryPink);
    EXPECT_EQ (t.swatches[0].getSwatchColour(), ColorPalette::primaryGreen);
    EXPECT_EQ (colourReports, 1);

    // The default order is applied to the analyser once, stored as comma-separated text, and its
    // first three entries go to the oscilloscope. The list shows those three reversed, with the
    // frontmost curve on top.
    EXPECT_EQ (spectrumOrder, (CurveDrawOrder { 1, 2, 0, 3, 4 }));
    EXPECT_EQ (spectrumOrderChanges, 1) << "the analyser restacks at once";
    EXPECT_EQ (velmo::test::storedText ("curveDrawOrder"), "1,2,0,3,4");
    EXPECT_EQ (scopeOrder, (std::vector<int32_t> { 1, 2, 0 }));
    EXPECT_EQ (rows (*t.getCurveOrderPanel()), (juce::StringArray { "Ghost", "Secondary", "Primary" }));
}

TEST_F (TracesTabTest, SwatchesFollowATheThemeChange)
{
    // The last constructor argument runs on a theme change. The swatch is read back from the
    // analyser after it runs, so it shows the colour the handler assigned, which is expected to
    // equal the light table's primary entry.
    panel = std::make_unique<PreferencePanel> (spectrum, processor.tree, curveOrderViews(), &scope, [this]
    {
        // What the editor's handler does to the analyser.
        spectrum.primary = ColorPalette::primaryGreen;
    });
    panel->setSize (620, 550);

    panel->getLookTab().themeBox.setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (panel->getTracesTab().swatches[0].getSwatchColour(),
               ColorPalette::lightTheme[ColorPalette::Index::primaryGreen]);
}

TEST_F (TracesTabTest, WithoutTheAnalysersOrderThereIsNoListAndResetLeavesOrdersAlone)
{
    // An empty CurveOrderViews gives no order to edit, so the tab builds no list and Reset leaves
    // curveDrawOrder unwritten.
    panel = std::make_unique<PreferencePanel> (spectrum, processor.tree, CurveOrderViews {}, &scope, nullptr);
    panel->setSize (620, 550);
    auto& t = panel->getTracesTab();
    EXPECT_EQ (t.getCurveOrderPanel(), nullptr);

    t.resetToDefaults();
    EXPECT_FALSE (velmo::test::hasKey ("curveDrawOrder"));
}

TEST_F (TracesTabTest, TwoCardsLeavingTheButtonBandFree)
{
    auto& t = open();
    ASSERT_EQ (t.cards.size(), 2u);
    // The second card reaches down to a 38 px band left for the panel's buttons: 464 - 190 - 38 =
    // 236. The list sits 42 px into that card and is 236 - 16 - 34 = 186 px tall.
    EXPECT_EQ (t.cards[0], juce::Rectangle<int> (0, 0, 596, 182));
    EXPECT_EQ (t.cards[1], juce::Rectangle<int> (0, 190, 596, 464 - 190 - 38));
    EXPECT_EQ (t.swatches[3].getBounds(), juce::Rectangle<int> (128, 8 + 30 + 4 * 34 - 30, 460, 30));
    EXPECT_EQ (t.getCurveOrderPanel()->getBounds(), juce::Rectangle<int> (8, 190 + 42, 580, 236 - 16 - 34));

    // At 227 px the card would be 227 - 190 - 38 = -1 px tall, so its height is held at 0.
    t.setSize (596, 227);
    EXPECT_EQ (t.cards[1].getHeight(), 0);
}

// The stacking list on its own, with the analyser's and oscilloscope's orders as the editor hands them.
class CurveOrderPanelTest : public PreferenceTest
{
protected:
    // Builds the list from the fixture's views. With withScope false the scope setter is null, so
    // only the analyser and the file can change.
    CurveOrderPanel& makeList (bool withScope = true)
    {
        auto views = curveOrderViews();
        if (! withScope)
            views.setScopeOrder = nullptr;
        list = std::make_unique<CurveOrderPanel> (views);
        list->setSize (300, 120);
        list->setVisible (true);
        return *list;
    }

    void press (int y) { list->mouseDown (mouseEventAt (*list, { 50.0f, (float) y })); }
    void drag (int y) { list->mouseDrag (mouseEventAt (*list, { 50.0f, (float) y }, {}, true)); }
    void release (int y) { list->mouseUp (mouseEventAt (*list, { 50.0f, (float) y })); }

    std::unique_ptr<CurveOrderPanel> list;
};

TEST_F (CurveOrderPanelTest, ShowsTheFrontmostCurveOnTop)
{
    makeList();
    EXPECT_EQ (rows (*list), (juce::StringArray { "Ghost", "Secondary", "Primary" }));
}

TEST_F (CurveOrderPanelTest, DraggingTheBottomRowToTheTopRestacksEveryView)
{
    makeList();
    // The bottom row, at y 90, is dragged through the middle row to the top. The rows reorder
    // during the drag, but the analyser stays untouched until the release.
    press (90);
    drag (60);
    drag (20);
    EXPECT_EQ (rows (*list), (juce::StringArray { "Primary", "Ghost", "Secondary" }));
    EXPECT_EQ (spectrumOrderChanges, 0) << "nothing is written before the release";

    release (20);

    // Reversing the rows Primary, Ghost, Secondary gives 2,0,1 for the three main curves. Entries
    // 3 and 4 stay at the end, and the same three go to the scope. Both indices return to -1 after
    // the drop.
    EXPECT_EQ (spectrumOrder, (CurveDrawOrder { 2, 0, 1, 3, 4 }));
    EXPECT_EQ (spectrumOrderChanges, 1);
    EXPECT_EQ (velmo::test::storedText ("curveDrawOrder"), "2,0,1,3,4");
    EXPECT_EQ (scopeOrder, (std::vector<int32_t> { 2, 0, 1 }));
    EXPECT_EQ (list->getDragIndex(), -1);
    EXPECT_EQ (list->getTargetIndex(), -1);
}

TEST_F (CurveOrderPanelTest, APressWithoutMovementPutsTheMainCurvesFirst)
{
    // A press and release on the same row still writes an order: the three listed curves go first
    // and the rest follow, so 3,1,2,0,4 becomes 1,2,0,3,4.
    spectrumOrder = { 3, 1, 2, 0, 4 };
    makeList();
    press (10);
    release (10);
    EXPECT_EQ (spectrumOrder, (CurveDrawOrder { 1, 2, 0, 3, 4 }));
    EXPECT_EQ (velmo::test::storedText ("curveDrawOrder"), "1,2,0,3,4");
}

TEST_F (CurveOrderPanelTest, APressOutsideTheRowsPicksTheNearestEnd)
{
    makeList();
    press (2);
    EXPECT_EQ (list->getDragIndex(), 0);
    release (2);
    press (119);
    EXPECT_EQ (list->getDragIndex(), 2);
}

TEST_F (CurveOrderPanelTest, AFastDragSwapsOnlyTheTwoEndRows)
{
    makeList();
    press (10);
    // One drag from the top row to the bottom swaps rows 0 and 2 and leaves Secondary in the
    // middle rather than rotating all three.
    drag (100);
    EXPECT_EQ (rows (*list), (juce::StringArray { "Primary", "Secondary", "Ghost" }));
}

TEST_F (CurveOrderPanelTest, AMoveAboveTheListFreezesTheRowsUntilRelease)
{
    makeList();
    press (50);      // "Secondary"
    drag (-30);      // above the list: swapped into the top row, anchor now negative
    EXPECT_EQ (rows (*list), (juce::StringArray { "Secondary", "Ghost", "Primary" }));

    // While frozen, moving back into the list changes nothing, and the release writes the frozen
    // rows: Secondary, Ghost, Primary reversed gives 1,0,2.
    drag (100);
    EXPECT_EQ (rows (*list), (juce::StringArray { "Secondary", "Ghost", "Primary" }));

    release (100);
    EXPECT_EQ (spectrumOrder, (CurveDrawOrder { 1, 0, 2, 3, 4 }));
}

TEST_F (CurveOrderPanelTest, WithoutAnOscilloscopeTheAnalyserAndFileStillChange)
{
    makeList (false);
    press (10);
    drag (50);
    release (50);
    EXPECT_EQ (spectrumOrder, (CurveDrawOrder { 1, 0, 2, 3, 4 }));
    EXPECT_EQ (scopeOrderChanges, 0);
    EXPECT_EQ (velmo::test::storedText ("curveDrawOrder"), "1,0,2,3,4");
}

TEST_F (CurveOrderPanelTest, TheDraggedRowIsHighlighted)
{
    ColorPalette::setTheme (ColorPalette::Dark);
    makeList();
    press (50);

    const auto image = velmo::test::renderComponent (*list, 300, 120);
    // The pressed row is the panel colour overlaid with the accent at 30% alpha. The pixel at y 46
    // lies in the middle row pressed at y 50 and the pixel at y 10 lies in the top row, each
    // compared within a tolerance of 3.
    const auto pressed = ColorPalette::panel.overlaidWith (ColorPalette::blueAccent.withAlpha (0.30f));
    EXPECT_TRUE (velmo::test::pixelIs (image, 150, 8 + 36 + 2, pressed, 3));
    EXPECT_TRUE (velmo::test::pixelIs (image, 150, 10, ColorPalette::panel, 3)) << "other rows stay plain";
}

TEST_F (TracesTabTest, CancelAfterADropKeepsTheNewStacking)
{
    auto& t = open();
    auto& list = *t.getCurveOrderPanel();
    // A drop writes the order and the file at once, so the Cancel below restores colours but keeps
    // the new stacking.
    list.mouseDown (mouseEventAt (list, { 50.0f, 10.0f }));
    list.mouseDrag (mouseEventAt (list, { 50.0f, 50.0f }, {}, true));
    list.mouseUp (mouseEventAt (list, { 50.0f, 50.0f }));

    panel->cancel();

    EXPECT_EQ (spectrumOrder, (CurveDrawOrder { 1, 0, 2, 3, 4 }));
    EXPECT_EQ (velmo::test::storedText ("curveDrawOrder"), "1,0,2,3,4");
}
}
