/*
 * Exercises the colour swatch widget. A press opens a ColourSelector in a call-out box, and each
 * change the selector broadcasts is stored in the swatch and passed to onColourChanged with its
 * alpha forced to opaque. The fixture builds one swatch whose listener records every report, and
 * afterwards it cancels any open modal box so boxes do not carry over between tests. If an
 * ancestor carries ColourSwatch::contentRootId, the box is placed inside that component; otherwise
 * it becomes a desktop window. A parameterised look test renders the swatch under each theme and
 * checks its fill, border and label contrast.
 */
#include "ui/look/ColourSwatch.h"

#include "ui/look/ColorPalette.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using velmo::test::pixelIs;
using velmo::test::pumpMessages;
using velmo::test::regionContains;

// With a parent, searches only its direct children; with nullptr, searches the top-level desktop
// windows. Returns the first call-out box found, or nullptr.
juce::CallOutBox* findCallOutBox (juce::Component* parent)
{
    if (parent != nullptr)
    {
        for (auto* child : parent->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                return box;
        return nullptr;
    }

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            return box;
    return nullptr;
}

// Opens call-out boxes, which need a display (the tests run under Xvfb).
class ColourSwatchSelector : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body, so no test reaches the swatch that was
        // never created.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        swatch = std::make_unique<ColourSwatch>();
        swatch->setBounds (20, 30, 40, 20);
        swatch->setVisible (true);
        swatch->setSwatchColour (juce::Colour (0xff45b97c));
        // Records every reported colour in order, so tests can count callbacks and check each
        // value.
        swatch->onColourChanged = [this] (juce::Colour c) { reported.push_back (c); };
    }

    void TearDown() override
    {
        // Cancelling closes any box still open, and pumping messages lets it delete itself before
        // the next test starts.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (50);
    }

    std::unique_ptr<ColourSwatch> swatch;
    std::vector<juce::Colour> reported;
};

TEST_F (ColourSwatchSelector, EverySelectorChangeIsStoredAndReportedOpaque)
{
    swatch->setSwatchColour (juce::Colour (0xff112233));
    EXPECT_TRUE (reported.empty()) << "setting the colour from code reports nothing";

    // mouseDown is called directly, and the selector is already open when it returns, so the test
    // can inspect it at once.
    swatch->mouseDown (velmo::test::mouseEventAt (*swatch, { 5.0f, 5.0f }));
    auto* selector = swatch->getOpenSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getWidth(), ColourSwatch::selectorWidth);
    EXPECT_EQ (selector->getHeight(), ColourSwatch::selectorHeight);
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff112233));
    // No ancestor carries the content root id here, so the box is looked for among the desktop
    // windows.
    EXPECT_NE (findCallOutBox (nullptr), nullptr) << "no content root: the box is a desktop window";

    // Delivered at once: the box closes itself when another process's window (parallel
    // tests) takes the focus.
    selector->setCurrentColour (juce::Colour (0x80ff0000));
    selector->dispatchPendingMessages();
    selector->setCurrentColour (juce::Colour (0xff0000ff));
    selector->dispatchPendingMessages();

    ASSERT_EQ (reported.size(), 2u);
    EXPECT_EQ (reported[0], juce::Colour (0xffff0000)) << "no alpha slider: always opaque";
    EXPECT_EQ (reported[1], juce::Colour (0xff0000ff));
    // The stored colour follows the last report, so the swatch shows the selector's latest choice.
    EXPECT_EQ (swatch->getSwatchColour(), juce::Colour (0xff0000ff));
}

TEST_F (ColourSwatchSelector, OpensInsideTheContentRootPointingAtTheSwatch)
{
    juce::Component root;
    // Giving root the content root id makes the swatch place its box inside root instead of on the
    // desktop.
    root.setComponentID (ColourSwatch::contentRootId);
    root.setBounds (0, 0, 600, 500);
    juce::Component panel;
    panel.setBounds (100, 150, 300, 200);
    root.addAndMakeVisible (panel);
    panel.addAndMakeVisible (*swatch);

    swatch->mouseDown (velmo::test::mouseEventAt (*swatch, { 5.0f, 5.0f }));

    auto* box = findCallOutBox (&root);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (findCallOutBox (nullptr), nullptr);
    // The swatch in root coordinates: the panel offset (100, 150) plus the swatch offset (20, 30)
    // gives (120, 180), size 40 by 20.
    const juce::Rectangle<int> swatchInRoot (120, 180, 40, 20);
    // Growing the box bounds by 4 pixels accepts a box placed just beside the swatch rather than
    // over it.
    EXPECT_TRUE (box->getBounds().expanded (4).intersects (swatchInRoot))
        << "box " << box->getBounds().toString() << " should point at " << swatchInRoot.toString();

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    pumpMessages (50);
    EXPECT_EQ (findCallOutBox (&root), nullptr);
    EXPECT_EQ (swatch->getOpenSelector(), nullptr) << "the box deleted its selector";
    // The fixture still owns the swatch, so it is detached from panel before panel, a local, goes
    // out of scope.
    panel.removeChildComponent (swatch.get());
}

TEST_F (ColourSwatchSelector, ASwatchDestroyedWhileTheBoxIsOpenHearsNothing)
{
    swatch->mouseDown (velmo::test::mouseEventAt (*swatch, { 5.0f, 5.0f }));
    // The SafePointer tracks the selector on its own, apart from the swatch that is destroyed
    // next.
    juce::Component::SafePointer<juce::ColourSelector> selector (swatch->getOpenSelector());
    ASSERT_NE (selector, nullptr);

    // The swatch is destroyed while its box stays open, so the broadcast that follows must not
    // reach the recording listener.
    swatch.reset();
    selector->setCurrentColour (juce::Colours::orange);
    selector->dispatchPendingMessages();
    EXPECT_TRUE (reported.empty());
}

//==============================================================================
using ColourSwatchLook = velmo::test::ThemedWidgetTest;

TEST_P (ColourSwatchLook, FieldBorderAndContrastingLabel)
{
    // Pairs a fill with whether its contrasting label should come out dark.
    struct Case
    {
        juce::Colour colour;
        bool expectDarkLabel;
    };

    // One light fill and one dark fill, so both label outcomes are covered.
    for (const auto& c : { Case { juce::Colour (0xffe8e0a0), true }, Case { juce::Colour (0xff202a60), false } })
    {
        ColourSwatch swatch;
        swatch.setSwatchColour (c.colour);
        swatch.setLabel ("MID");
        swatch.setSize (80, 24);

        // Rendered at scale 1 over black, so image pixels match component coordinates.
        const auto image = velmo::test::renderDrawing (80, 24, [&] (juce::Graphics& g) { swatch.paintEntireComponent (g, false); },
                                                       1.0f, juce::Colours::black);
        // A pixel inside the swatch, away from the border and the label, shows the exact fill.
        EXPECT_TRUE (pixelIs (image, 10, 12, c.colour));
        // Column 1 is filled and half covered by the 1-pixel outline centred on x = 1.
        EXPECT_TRUE (pixelIs (image, 1, 12, c.colour.interpolatedWith (c.colour.overlaidWith (ColorPalette::swatchBorder), 0.5f), 3));

        // The label is expected in the fill's contrasting colour at amount 0.8, found somewhere in
        // the region around the text within tolerance 3.
        const auto label = c.colour.contrasting (0.8f);
        EXPECT_TRUE (regionContains (image, { 25, 5, 30, 14 }, label, 3));
        EXPECT_EQ (label.getPerceivedBrightness() < 0.3f, c.expectDarkLabel);
        EXPECT_EQ (label.getPerceivedBrightness() > 0.7f, ! c.expectDarkLabel);
        // Saves each render under a name for its label kind, so it can be inspected by eye.
        velmo::test::savePng (image, c.expectDarkLabel ? "light" : "dark");
    }
}

// Runs each look test once per theme in allThemes, named through themeName.
INSTANTIATE_TEST_SUITE_P (Themes, ColourSwatchLook, velmo::test::allThemes, velmo::test::themeName);
}
