/*
 * Checks AboutPanel's size and row layout, its texts, the keys and button that ask it to close,
 * its website link and how it draws under each theme. Panel holds the shared look-and-feel while
 * the panel exists and counts onClose calls. The rows stack inside a 12-pixel margin below a logo
 * strip. Rendering tests draw at scales 1 and 2, save PNGs, and compare single pixels and regions
 * with ColorPalette colours.
 */
#include "ui/look/AboutPanel.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/WebPages.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/StubOpener.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using velmo::test::pixelIs;
using velmo::test::regionContains;

constexpr const char* kVersion = "Version 1.3.3";

struct Panel
{
    // Builds the panel with kVersion and the given address. onClose bumps closes so tests can
    // count close requests.
    explicit Panel (const juce::String& address = {}) : panel (kVersion, address)
    {
        panel.onClose = [this] { ++closes; };
    }

    // Declared before panel, so the shared look-and-feel is created before the panel and destroyed
    // after it.
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    AboutPanel panel;
    int closes = 0;
};

TEST (AboutPanel, TakesItsSizeAndStacksItsRows)
{
    Panel t;
    auto& p = t.panel;
    EXPECT_EQ (p.getWidth(), 360);
    EXPECT_EQ (p.getHeight(), 300);
    EXPECT_TRUE (p.isOpaque());
    EXPECT_TRUE (p.getWantsKeyboardFocus());

    // Each row is 336 wide, which is 360 less 12 on each side, and starts at y 98 below the logo
    // strip. The separator is inset 32 on each side, giving 296. The close button is centred: (360
    // - 74) / 2 = 143.
    EXPECT_EQ (p.getProductLabel().getBounds(), juce::Rectangle<int> (12, 98, 336, 28));
    EXPECT_EQ (p.getSubtitleLabel().getBounds(), juce::Rectangle<int> (12, 126, 336, 20));
    EXPECT_EQ (p.getVersionLabel().getBounds(), juce::Rectangle<int> (12, 146, 336, 18));
    EXPECT_EQ (p.getSeparatorBounds(), juce::Rectangle<int> (32, 176, 296, 1));
    EXPECT_EQ (p.getWebsiteLink().getBounds(), juce::Rectangle<int> (12, 189, 336, 20));
    EXPECT_EQ (p.getCreditLabel1().getBounds(), juce::Rectangle<int> (12, 213, 336, 16));
    EXPECT_EQ (p.getCreditLabel2().getBounds(), juce::Rectangle<int> (12, 229, 336, 16));
    EXPECT_EQ (p.getCloseButton().getBounds(), juce::Rectangle<int> (143, 260, 74, 28));

    EXPECT_EQ (p.getProductLabel().getText(), "Velmo");
    EXPECT_EQ (p.getSubtitleLabel().getText(), "Spectrum Analyzer");
    EXPECT_EQ (p.getVersionLabel().getText(), kVersion);
    EXPECT_EQ (p.getCloseButton().getButtonText(), "Close");
    // Both flags start true, so the check proves the label turned both off.
    bool self = true, children = true;
    p.getProductLabel().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (AboutPanel, AShortPanelGivesTheLaterRowsNoHeight)
{
    Panel t;
    t.panel.setSize (360, 120); // 96 high inside the margins: the logo's strip takes most of it
    // The bottom margin leaves y 98..108, so the product row gets 10 pixels and the rows after it
    // get none. The close button sits at 120 - 12 - 28 = 80.
    EXPECT_EQ (t.panel.getProductLabel().getBounds(), juce::Rectangle<int> (12, 98, 336, 10));
    for (auto* c : std::initializer_list<juce::Component*> { &t.panel.getSubtitleLabel(), &t.panel.getVersionLabel(),
                                                              &t.panel.getWebsiteLink(), &t.panel.getCreditLabel2() })
        EXPECT_EQ (c->getHeight(), 0) << c->getName();
    EXPECT_EQ (t.panel.getSeparatorBounds().getHeight(), 0);
    EXPECT_EQ (t.panel.getCloseButton().getBounds(), juce::Rectangle<int> (143, 80, 74, 28));

    // At 20 by 10 the margins exceed the size. Widths come out as 0, not negative, and the close
    // button's height is not negative.
    t.panel.setSize (20, 10);
    EXPECT_EQ (t.panel.getProductLabel().getWidth(), 0);
    EXPECT_EQ (t.panel.getSeparatorBounds().getWidth(), 0);
    EXPECT_GE (t.panel.getCloseButton().getHeight(), 0);
}

struct KeyCase
{
    const char* name;
    int code;
    juce::ModifierKeys mods;
    bool closes;
};

class AboutPanelKeys : public testing::TestWithParam<KeyCase>
{
};

TEST_P (AboutPanelKeys, EscapeOrReturnAloneCloseOthersPassOn)
{
    const auto& c = GetParam();
    Panel t;
    const juce::KeyPress key (c.code, c.mods, 0);
    // keyPressed returns true only for unmodified Escape or Return, and onClose runs exactly when
    // it does.
    EXPECT_EQ (t.panel.keyPressed (key), c.closes);
    EXPECT_EQ (t.closes, c.closes ? 1 : 0);

    // Without a listener the key is still taken.
    t.panel.onClose = nullptr;
    // With onClose cleared, the result for the same key is unchanged.
    EXPECT_EQ (t.panel.keyPressed (key), c.closes);
}

// The last lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P (
    Keys, AboutPanelKeys,
    testing::Values (KeyCase { "Escape", juce::KeyPress::escapeKey, {}, true },
                     KeyCase { "Return", juce::KeyPress::returnKey, {}, true },
                     KeyCase { "ShiftEscape", juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false },
                     KeyCase { "CtrlReturn", juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, false },
                     KeyCase { "AltEscape", juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, false },
                     KeyCase { "Space", juce::KeyPress::spaceKey, {}, false },
                     KeyCase { "LetterA", 'a', {}, false }),
    [] (const testing::TestParamInfo<KeyCase>& info) { return std::string (info.param.name); });

TEST (AboutPanel, CloseButtonAsksToClose)
{
    Panel t;
    t.panel.getCloseButton().triggerClick();
    // Pumps messages so the click's callback is delivered before the count is checked.
    velmo::test::pumpMessages (50);
    EXPECT_EQ (t.closes, 1);
    EXPECT_FALSE (t.panel.getCloseButton().getToggleState()) << "a push button, not a latch";

    // A click with no listener must still complete. No outcome is checked.
    t.panel.onClose = nullptr;
    t.panel.getCloseButton().triggerClick();
    velmo::test::pumpMessages (50);
}

TEST (AboutPanel, LinkHandsItsAddressToTheOpenerAsOneArgument)
{
    velmo::test::StubOpener stub;
    // The address contains quotes, backticks, $( ) and ; characters. The caption drops only the
    // scheme, and the opener must receive the whole address unchanged as a single argument.
    const juce::String address ("https://example.com/velmo?a=1&b=$(touch x);`id` 'q'\"");
    Panel t (address);
    auto& link = t.panel.getWebsiteLink();
    EXPECT_TRUE (link.isVisible());
    EXPECT_EQ (link.getButtonText(), "example.com/velmo?a=1&b=$(touch x);`id` 'q'\"");

    link.triggerClick();
    velmo::test::pumpMessages (50);
    // An empty result means the opener never ran.
    const auto received = stub.waitForArguments();
    ASSERT_TRUE (received.has_value()) << "the opener never ran";
    EXPECT_EQ (*received, juce::StringArray (address));
    // Following the link does not ask the panel to close.
    EXPECT_EQ (t.closes, 0);
}

TEST (AboutPanel, LinkWithoutAnAddressIsHiddenAndOpensNothing)
{
    velmo::test::StubOpener stub;
    // An address of only spaces hides the link. A click on the hidden link must not start the
    // opener, which stub.ran(300) must report as false.
    Panel t ("   ");
    EXPECT_FALSE (t.panel.getWebsiteLink().isVisible());
    t.panel.getWebsiteLink().triggerClick();
    velmo::test::pumpMessages (50);
    EXPECT_FALSE (stub.ran (300));

    // Built with the build's setting, which is empty unless the build was given an address.
    AboutPanel fromBuild (kVersion);
    // With no address given, the link's visibility follows whether the build's website setting is
    // non-empty.
    EXPECT_EQ (fromBuild.getWebsiteLink().isVisible(), WebPages::fromBuild().website.isNotEmpty());
}

TEST (WebPages, CaptionIsTheAddressWithoutItsScheme)
{
    // captionFor trims spaces and removes an http or https scheme. A bare "://" prefix or an
    // address without a scheme stays as it is, and "" stays "".
    EXPECT_EQ (WebPages::captionFor ("https://example.com/velmo"), "example.com/velmo");
    EXPECT_EQ (WebPages::captionFor (" http://example.com "), "example.com");
    EXPECT_EQ (WebPages::captionFor ("example.com"), "example.com");
    EXPECT_EQ (WebPages::captionFor ("://example.com"), "://example.com");
    EXPECT_EQ (WebPages::captionFor (""), "");
}

//==============================================================================
using AboutPanelLook = velmo::test::ThemedWidgetTest;

TEST_P (AboutPanelLook, DrawsCardLogoAndTexts)
{
    AboutPanel panel (kVersion, "https://example.com");
    // Asserted so the logo pixel checks below have a logo to find.
    ASSERT_TRUE (panel.hasLogo());

    const auto image = velmo::test::renderComponent (panel);
    velmo::test::savePng (image, "scale1");
    // Saves renders at scales 1 and 2.
    velmo::test::savePng (velmo::test::renderComponent (panel, 2.0f), "scale2");

    // Accent strip, then the panel colour.
    EXPECT_TRUE (pixelIs (image, 5, 0, ColorPalette::primaryGreen));
    EXPECT_TRUE (pixelIs (image, 5, 1, ColorPalette::primaryGreen));
    EXPECT_TRUE (pixelIs (image, 5, 2, ColorPalette::panel));
    EXPECT_TRUE (pixelIs (image, 355, 295, ColorPalette::panel));

    // Small text is anti-aliased: its strokes come near their colour, over the panel's.
    const auto text = [] (juce::Colour c) { return ColorPalette::panel.overlaidWith (c); };
    EXPECT_TRUE (regionContains (image, { 140, 4, 80, 24 }, text (ColorPalette::panelHeading), 12)) << "title";
    EXPECT_TRUE (regionContains (image, { 100, 98, 160, 28 }, text (ColorPalette::textBright), 12)) << "product";
    EXPECT_TRUE (regionContains (image, { 60, 126, 240, 20 }, text (ColorPalette::textLight), 24)) << "subtitle";
    EXPECT_TRUE (regionContains (image, { 60, 146, 240, 18 }, text (ColorPalette::textMuted), 24)) << "version";
    EXPECT_TRUE (regionContains (image, { 60, 189, 240, 20 }, text (ColorPalette::blueAccent), 24)) << "link";
    EXPECT_TRUE (regionContains (image, { 20, 213, 320, 32 }, text (ColorPalette::textMuted), 24)) << "credits";
    EXPECT_TRUE (regionContains (image, { 143, 260, 74, 28 }, text (ColorPalette::textDimmed), 24)) << "close";
    // The band from y 30 to 60 holds only the logo, with no bright text.
    EXPECT_FALSE (regionContains (image, { 0, 30, 360, 30 }, text (ColorPalette::textBright), 24)) << "nothing else";

    // Separator x 32 .. 328 at y 176.
    EXPECT_TRUE (pixelIs (image, 40, 176, ColorPalette::border));
    EXPECT_TRUE (pixelIs (image, 320, 176, ColorPalette::border));
    EXPECT_TRUE (pixelIs (image, 28, 176, ColorPalette::panel));
    EXPECT_TRUE (pixelIs (image, 40, 177, ColorPalette::panel));

    // The logo (530 x 370) fits the 60-pixel strip at y 30: its tall second bar runs from top
    // to bottom around x 161, in green although the resource's bars are white.
    EXPECT_TRUE (pixelIs (image, 161, 32, ColorPalette::primaryGreen));
    EXPECT_TRUE (pixelIs (image, 161, 87, ColorPalette::primaryGreen));
    EXPECT_TRUE (pixelIs (image, 161, 94, ColorPalette::panel));
    EXPECT_TRUE (pixelIs (image, 150, 60, ColorPalette::panel)) << "between the first two bars";
}

TEST_P (AboutPanelLook, LogoKeepsTheGreenOfTheThemeItWasBuiltIn)
{
    // The green is captured before the panel is built and the theme is switched afterwards.
    // ASSERT_NE makes sure the two themes' greens differ, so the checks below can tell them apart.
    const auto greenWhenBuilt = ColorPalette::primaryGreen;
    AboutPanel panel (kVersion, {});
    const auto other = GetParam() == ColorPalette::Dark ? ColorPalette::Light : ColorPalette::Dark;
    ColorPalette::setTheme (other);
    ASSERT_NE (ColorPalette::primaryGreen, greenWhenBuilt);

    const auto image = velmo::test::renderComponent (panel);
    EXPECT_TRUE (pixelIs (image, 161, 60, greenWhenBuilt));
    EXPECT_TRUE (pixelIs (image, 5, 0, ColorPalette::primaryGreen)) << "the accent strip follows the palette";
}

TEST_P (AboutPanelLook, TextsFitAtTheLargestTextSize)
{
    // At the largest text scale, with a long address, every label's text width and font height
    // must fit inside that label's bounds.
    Typography::textScale = Typography::kMaxTextScale;
    AboutPanel panel (kVersion, "https://www.example-audio-maker.com/plugins");
    velmo::test::savePng (velmo::test::renderComponent (panel, 2.0f), "text13");

    for (auto* label : { &panel.getProductLabel(), &panel.getSubtitleLabel(), &panel.getVersionLabel(),
                         &panel.getCreditLabel1(), &panel.getCreditLabel2() })
    {
        const auto font = label->getFont();
        EXPECT_LE (JuceCompat::getStringWidth (font, label->getText()), (float) label->getWidth()) << label->getText();
        EXPECT_LE (font.getHeight(), (float) label->getHeight()) << label->getText();
    }
}

// One instance per theme, named by themeName.
INSTANTIATE_TEST_SUITE_P (Themes, AboutPanelLook, velmo::test::allThemes, velmo::test::themeName);
}
