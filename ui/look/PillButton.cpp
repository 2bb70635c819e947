/*
 * Paints a rounded pill whose background is tinted by the toggle state, then centres either a
 * recoloured icon or the bold caption in it with a three-item flex row; getContentWidth gives the
 * matching width. The constructor turns on click-toggling and installs the pixel-aligned cache, so
 * paints are served from a cached image.
 */
#include "ui/look/PillButton.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Icons.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/PixelAlignedCachedImage.h"
#include "ui/look/Typography.h"

#include <cmath>

namespace
{
constexpr float kCornerRadius = 4.0f;
constexpr float kGap = 8.0f;
}

PillButton::PillButton (const juce::String& caption, juce::Colour accent, float captionFontHeight)
    : juce::Button (caption), accentColour (accent), fontHeight (captionFontHeight)
{
    setClickingTogglesState (true);
    setBufferedToPixelAlignedImage (*this, true);
}

PillButton::~PillButton() = default;

void PillButton::setIcon (const juce::String& svgText)
{
    Icons::install (icon, iconColour, svgText);
    repaint();
}

int PillButton::getContentWidth() const
{
    // An icon-only pill is square, and paintButton gives the icon the height less 16 on both axes.
    if (icon != nullptr)
        return juce::roundToInt ((float) getHeight());

    // Caption width plus the two 8-unit gaps, rounded up so the text is not clipped: a 53.2-wide
    // caption gives ceil(69.2) = 70.
    return (int) std::ceil (JuceCompat::getStringWidth (Typography::makeBoldFont (fontHeight), getButtonText()) + 16.0f);
}

void PillButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset by half a unit on each side and clamped, so a component under one unit gives an empty
    // rectangle rather than a negative one.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const auto stateOn = getToggleState();
    const auto background = stateOn ? accentColour.withAlpha (0.18f) : ColorPalette::pillInactiveBg;

    auto contentColour = accentColour;

    // A disabled pill draws no background at all and fades its content to 30% alpha.
    if (! isEnabled())
    {
        contentColour = accentColour.withAlpha (0.3f);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        const auto c = background.brighter (0.1f);
        g.setGradientFill (juce::ColourGradient (c.brighter (0.06f), 0.0f, 0.0f,
                                                 c.darker (0.14f), 0.0f, juce::jmax (h - 1.0f, 0.0f), false));
        g.fillRoundedRectangle (r, kCornerRadius);
    }
    else
    {
        g.setColour (background);
        g.fillRoundedRectangle (r, kCornerRadius);
    }

    const auto font = Typography::makeBoldFont (fontHeight);
    const auto contentWidth = icon != nullptr ? h - 16.0f : JuceCompat::getStringWidth (font, getButtonText());
    const auto contentHeight = icon != nullptr ? h - 16.0f : h;

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::center;
    row.alignItems = juce::FlexBox::AlignItems::center;

    const auto fixed = [] (float width, float height)
    {
        return juce::FlexItem (juce::jmax (width, 0.0f), juce::jmax (height, 0.0f)).withFlex (0.0f, 0.0f);
    };
    row.items.add (fixed (kGap, h));
    // The content keeps its measured size and the row is centred: a 40-wide caption in a 70-wide
    // pill leaves 14 spare, so it sits from x 15 to 55.
    row.items.add (fixed (contentWidth, contentHeight));
    row.items.add (fixed (kGap, h));
    row.performLayout (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    const auto contentArea = row.items[1].currentBounds;

    if (icon != nullptr)
    {
        Icons::drawRecoloured (g, *icon, iconColour, contentColour, contentArea);
        return;
    }

    g.setFont (font);
    // A pill that is on uses the bright text colour even when disabled; only an off pill uses
    // contentColour for its caption.
    g.setColour (stateOn ? ColorPalette::textBright : contentColour);
    g.drawText (getButtonText(), contentArea, juce::Justification::centred, true);
}
