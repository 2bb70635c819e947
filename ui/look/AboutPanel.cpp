/*
 * An about box: centred labels for the product, subtitle, version and two credit lines, an
 * optional website link, a close button and an embedded SVG logo tinted to the palette's green.
 * The constructor builds and styles the children once. resized stacks the rows top to bottom at
 * fixed heights, pins the close button in a bottom strip and records the separator rectangle that
 * paint fills. The owner supplies onClose; the close button and a bare Escape or Return both call
 * it, and nothing here hides or deletes the panel itself.
 */
#include "ui/look/AboutPanel.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/DesktopOpener.h"
#include "ui/look/Typography.h"
#include "ui/look/WebPages.h"

#include <BinaryData.h>

namespace
{
constexpr int kMargin = 12;
constexpr int kTitleHeight = 30;
constexpr int kLogoTop = 30;
constexpr int kLogoHeight = 60;
constexpr int kSeparatorIndent = 20;
constexpr int kCloseWidth = 74;
constexpr int kCloseHeight = 28;

constexpr const char* kProductName = "Velmo";
constexpr const char* kSubtitle = "Spectrum Analyzer";
constexpr const char* kCredit1 = "Design and development: QuarrowAudio";
constexpr const char* kCredit2 = "Typeface: JetBrains Mono";

// Labels ignore mouse clicks, so clicks fall through to the panel beneath them.
void setUpLabel (juce::Component& owner, juce::Label& label, const juce::String& text,
                 const juce::Font& font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    owner.addAndMakeVisible (label);
}

// Returns null when the embedded SVG fails to parse or convert; paint then leaves the logo band
// empty.
std::unique_ptr<juce::Drawable> makeLogo()
{
    const auto svgText = juce::String::fromUTF8 (BinaryData::logoicon_svg, BinaryData::logoicon_svgSize);
    const auto xml = juce::XmlDocument::parse (svgText);
    if (xml == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::white, ColorPalette::primaryGreen);
    return drawable;
}
}

AboutPanel::AboutPanel (const juce::String& versionText)
    : AboutPanel (versionText, WebPages::fromBuild().website)
{
}

// The address is trimmed, so an address of only spaces counts as empty and leaves the link hidden.
AboutPanel::AboutPanel (const juce::String& versionText, const juce::String& websiteAddressToOpen)
    : websiteAddress (websiteAddressToOpen.trim()),
      closeButton ("Close", ColorPalette::textDimmed, 14.0f)
{
    // The text scale is read once, here, and multiplies only the fixed fonts; the bold product
    // title stays at 20 points.
    const auto scale = Typography::textScale;

    setUpLabel (*this, productLabel, kProductName, Typography::makeBoldFont (20.0f), ColorPalette::textBright);
    setUpLabel (*this, subtitleLabel, kSubtitle, Typography::makeFixedFont (14.0f * scale), ColorPalette::textLight);
    setUpLabel (*this, versionLabel, versionText, Typography::makeFixedFont (12.0f * scale), ColorPalette::textMuted);
    setUpLabel (*this, creditLabel1, kCredit1, Typography::makeFixedFont (12.0f * scale), ColorPalette::textMuted);
    setUpLabel (*this, creditLabel2, kCredit2, Typography::makeFixedFont (12.0f * scale), ColorPalette::textMuted);

    // No URL is given to the button itself: the framework would start the browser through a
    // shell command line. The desktop opener takes the address as a single argument instead.
    websiteLink.setButtonText (WebPages::captionFor (websiteAddress));
    websiteLink.setFont (Typography::makeFixedFont (14.0f * scale), false, juce::Justification::centred);
    websiteLink.setColour (juce::HyperlinkButton::textColourId, ColorPalette::blueAccent);
    websiteLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    websiteLink.onClick = [this] { DesktopOpener::open (websiteAddress); };
    addChildComponent (websiteLink);
    websiteLink.setVisible (websiteAddress.isNotEmpty());

    // The close button acts as a plain push button and never keeps a toggled state.
    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    setOpaque (true);
    logo = makeLogo();

    // Keyboard focus is what lets keyPressed receive Escape and Return.
    setWantsKeyboardFocus (true);
    setSize (kWidth, kHeight);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::resized()
{
    auto area = juce::Rectangle<int> (kMargin, kMargin, juce::jmax (getWidth() - 2 * kMargin, 0),
                                      juce::jmax (getHeight() - 2 * kMargin, 0));
    // The strip is the bottom kCloseHeight of the inset area, or all of it when shorter. For a
    // height of 300 the area runs from 12 to 288, so the strip spans 260 to 288.
    const auto buttonStrip = area.withTop (area.getBottom() - juce::jmin (kCloseHeight, area.getHeight()));

    // removeFromTop never takes more than is left, so a short panel gives the later rows zero height.
    area.removeFromTop (18);
    area.removeFromTop (60); // the logo, drawn by paint
    area.removeFromTop (8);
    productLabel.setBounds (area.removeFromTop (28));
    subtitleLabel.setBounds (area.removeFromTop (20));
    versionLabel.setBounds (area.removeFromTop (18));
    area.removeFromTop (12);
    // Its top is 12+18+60+8+28+20+18+12 = 176 pixels down, and it is inset 20 on each side; paint
    // fills this rectangle.
    separatorBounds = area.removeFromTop (1).reduced (kSeparatorIndent, 0);
    area.removeFromTop (12);
    websiteLink.setBounds (area.removeFromTop (20));
    area.removeFromTop (4);
    creditLabel1.setBounds (area.removeFromTop (16));
    creditLabel2.setBounds (area.removeFromTop (16));

    // When the strip is shorter than the button, the centring offset goes negative and the button
    // extends above the strip.
    closeButton.setBounds (buttonStrip.getX() + (buttonStrip.getWidth() - kCloseWidth) / 2,
                           buttonStrip.getY() + (buttonStrip.getHeight() - kCloseHeight) / 2,
                           kCloseWidth, kCloseHeight);
}

void AboutPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (ColorPalette::panel);

    g.setColour (ColorPalette::primaryGreen);
    g.fillRect (0, 0, w, 2);

    g.setColour (ColorPalette::panelHeading);
    g.setFont (Typography::makeBoldFont (14.0f));
    g.drawText ("About", juce::Rectangle<int> (0, 0, w, juce::jmin (h, kTitleHeight)), juce::Justification::centred, true);

    // The band from 30 to 90 matches the 18 and 60 pixel rows that resized skips after the top
    // margin.
    if (logo != nullptr)
        logo->drawWithin (g, juce::Rectangle<float> (0.0f, (float) kLogoTop, (float) w, (float) kLogoHeight),
                          juce::RectanglePlacement::centred, 1.0f);

    g.setColour (ColorPalette::border);
    g.fillRect (separatorBounds);
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // Only bare Escape or Return close the panel; with Shift, Ctrl or Alt held the key is passed
    // on.
    if ((code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey)
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onClose)
            onClose();
        // The key is reported handled even when no onClose is set.
        return true;
    }
    return false;
}
