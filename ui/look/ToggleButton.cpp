/*
 * Paints the custom latching pill and routes its input. The mouse handlers record the hover zone
 * and the press position, and in split mode getZoneEdge divides the button into an icon zone and a
 * caption zone. With custom click handling, clicked sends modifier clicks, icon-zone presses and
 * plain clicks to separate callbacks, flipping the toggle state silently for plain clicks only.
 * paintButton picks colours from the enabled, toggle and hover state, then draws an icon-only,
 * caption-only or left-icon-plus-caption layout, the last arranged by a flex row.
 */
#include "ui/look/ToggleButton.h"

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
constexpr float kSplitSlot = 1.0f;
}

ToggleButton::ToggleButton (const juce::String& caption, juce::Colour accent, float captionFontHeight)
    : juce::Button (caption), accentColour (accent), fontHeight (captionFontHeight)
{
    setClickingTogglesState (true);
    setBufferedToPixelAlignedImage (*this, true);
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::setIcon (const juce::String& svgText)
{
    Icons::install (icon, iconColour, svgText);
    repaint();
}

void ToggleButton::setLeftIcon (const juce::String& svgText, float width)
{
    Icons::install (leftIcon, leftIconColour, svgText);
    leftIconWidth = width;
    repaint();
}

void ToggleButton::setLeftIconMuted (const juce::String& svgText)
{
    // Empty text clears the muted variant, so paint falls back to the ordinary left icon.
    if (svgText.isEmpty())
    {
        leftIconMuted.reset();
        leftIconMutedColour = juce::Colours::black;
    }
    else
    {
        Icons::install (leftIconMuted, leftIconMutedColour, svgText);
    }
    repaint();
}

void ToggleButton::setCustomClickHandling (bool shouldHandleClicks)
{
    customClickHandling = shouldHandleClicks;
    repaint();
}

void ToggleButton::setSplitMode (bool shouldSplit)
{
    splitMode = shouldSplit;
    repaint();
}

void ToggleButton::setIconFollowsZoneState (bool shouldFollow)
{
    iconFollowsZoneState = shouldFollow;
    repaint();
}

void ToggleButton::setFramed (bool shouldBeFramed)
{
    framed = shouldBeFramed;
    repaint();
}

void ToggleButton::setLeftZoneActive (bool isActive)
{
    if (leftZoneActive == isActive)
        return;

    leftZoneActive = isActive;
    repaint();
}

float ToggleButton::getZoneEdge() const noexcept
{
    // Example: with no explicit width and a 30-high button, the icon is 22 wide and the edge sits
    // at 22 + 8 + 8 = 38.
    const auto iconWidth = leftIconWidth > 0.0f ? leftIconWidth : (float) getHeight() - 8.0f;
    return iconWidth + kGap + kGap;
}

bool ToggleButton::iconStateIsOn() const noexcept
{
    // In split mode, or when asked to follow the zone, the icon shows leftZoneActive instead of
    // the button's own toggle state, so the two zones can show independent states.
    return (splitMode || iconFollowsZoneState) ? leftZoneActive : getToggleState();
}

float ToggleButton::captionWidth() const
{
    return JuceCompat::getStringWidth (Typography::makeBoldFont (fontHeight), getButtonText());
}

int ToggleButton::getContentWidth() const
{
    if (icon != nullptr)
        return juce::roundToInt ((float) getHeight());

    const auto t = captionWidth();

    if (leftIcon != nullptr)
    {
        const auto iw = leftIconWidth > 0.0f ? leftIconWidth : (float) getHeight() - 8.0f;
        // Gap, icon, gap, an optional split slot plus gap (1 + 8 = 9), caption, then a trailing
        // gap: a 60-wide caption with a 22-wide icon in split mode needs ceil(60 + 22 + 8 + 8 + 9
        // + 8) = 115.
        return (int) std::ceil (t + iw + kGap + kGap + (splitMode ? 9.0f : 0.0f) + kGap);
    }

    return (int) std::ceil (t + 16.0f);
}

void ToggleButton::updateHoverZone (const juce::MouseEvent& e)
{
    const auto edge = getZoneEdge();
    // Outside split mode the hover zone is left as it is.
    if (! splitMode || edge <= 0.0f)
        return;

    const auto zone = (float) e.getPosition().x >= edge ? 1 : 0;
    // Repainting only when the zone changes keeps pointer moves within one zone from redrawing.
    if (zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }
}

void ToggleButton::mouseMove (const juce::MouseEvent& e)
{
    updateHoverZone (e);
    juce::Button::mouseMove (e);
}

void ToggleButton::mouseEnter (const juce::MouseEvent& e)
{
    updateHoverZone (e);
    juce::Button::mouseEnter (e);
}

void ToggleButton::mouseExit (const juce::MouseEvent& e)
{
    if (hoverZone != -1)
    {
        hoverZone = -1;
        repaint();
    }
    juce::Button::mouseExit (e);
}

void ToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // The press position is kept here because clicked receives only the modifier keys, not the
    // mouse event.
    lastMouseDownX = e.getPosition().x;
    juce::Button::mouseDown (e);
}

void ToggleButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (! customClickHandling)
        return;

    // Modifier clicks take precedence over the zone split and leave the toggle state alone.
    if (modifiers.isShiftDown() || modifiers.isAltDown())
    {
        if (onModifierClicked)
            onModifierClicked (modifiers);
        return;
    }

    // The zone is decided by where the press began, not where it ended.
    const auto edge = getZoneEdge();
    if (splitMode && edge > 0.0f && (float) lastMouseDownX < edge)
    {
        if (onLeftZoneClicked)
            onLeftZoneClicked();
        return;
    }

    // The flip is made without notification, so state-change callbacks do not fire for it;
    // onToggled reports it instead.
    setToggleState (! getToggleState(), juce::dontSendNotification);

    if (onToggled)
        onToggled();
}

void ToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const auto enabled = isEnabled();
    const auto edge = getZoneEdge();
    const auto zonesActive = splitMode && edge > 0.0f;

    const auto disabledColour = ColorPalette::textMuted.withAlpha (0.3f);
    const auto captionColour = ! enabled                    ? disabledColour
                             : getToggleState()             ? ColorPalette::textLight
                             : shouldDrawButtonAsHighlighted ? ColorPalette::textDimmed
                                                            : ColorPalette::textMuted;
    // The icon colour follows the same enabled, on, hover order as the caption, but tests
    // iconStateIsOn and uses the accent colour when on.
    const auto iconColourNow = ! enabled                     ? disabledColour
                             : iconStateIsOn()               ? accentColour
                             : shouldDrawButtonAsHighlighted ? ColorPalette::textDimmed
                                                             : ColorPalette::textMuted;

    if (framed)
    {
        g.setColour (ColorPalette::panel);
        g.fillRoundedRectangle (r, kCornerRadius);
    }

    if (shouldDrawButtonAsHighlighted)
    {
        const auto top = ColorPalette::pillInactiveBg.brighter (0.1f);
        const juce::ColourGradient ramp (top, 0.0f, 0.0f, ColorPalette::halfBrightness (top), 0.0f, juce::jmax (h - 1.0f, 0.0f), false);

        {
            juce::Graphics::ScopedSaveState state (g);

            // In split mode the hover fill is clipped to the zone under the pointer: with edge 38
            // on a 120-wide button, zone 0 fills x 0 to 38 and zone 1 fills x 38 to 120.
            if (zonesActive && hoverZone >= 0)
            {
                const auto e = juce::roundToInt (edge);
                g.reduceClipRegion (hoverZone == 0 ? juce::Rectangle<int> (0, 0, e, getHeight())
                                                   : juce::Rectangle<int> (e, 0, getWidth() - e, getHeight()));
            }

            g.setGradientFill (ramp);
            g.fillRoundedRectangle (r, kCornerRadius);
        }

        // While hovered in split mode the whole button is outlined, even though only one zone is
        // filled.
        if (splitMode)
        {
            g.setColour (ColorPalette::border);
            g.drawRoundedRectangle (r, kCornerRadius, 1.0f);
        }
    }

    // The frame border is drawn after the hover fill, so the fill cannot cover it.
    if (framed)
    {
        g.setColour (ColorPalette::border);
        g.drawRoundedRectangle (r, kCornerRadius, 1.0f);
    }

    if (icon != nullptr)
    {
        // The main icon is inset by 28% of the height on every side: a 30-by-30 button gives an
        // inset of about 8.1, leaving an icon about 12.8 square.
        const auto inset = 0.28f * juce::jmax (h - 1.0f, 0.0f);
        const juce::Rectangle<float> area (r.getX() + inset, r.getY() + inset,
                                           juce::jmax (r.getWidth() - 2.0f * inset, 0.0f),
                                           juce::jmax (r.getHeight() - 2.0f * inset, 0.0f));
        Icons::drawRecoloured (g, *icon, iconColour, iconColourNow, area);
        return;
    }

    g.setFont (Typography::makeBoldFont (fontHeight));

    if (leftIcon == nullptr)
    {
        g.setColour (captionColour);
        g.drawText (getButtonText(), r, juce::Justification::centred, true);
        return;
    }

    // Very short buttons would give a negative icon width, so it is clamped to zero.
    const auto iw = juce::jmax (leftIconWidth > 0.0f ? leftIconWidth : juce::jmax (h - 1.0f, 0.0f) - 8.0f, 0.0f);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    row.alignItems = juce::FlexBox::AlignItems::center;

    const auto fixed = [] (float width, float height) { return juce::FlexItem (width, height).withFlex (0.0f, 0.0f); };
    row.items.add (fixed (kGap, h));
    row.items.add (fixed (iw, iw));
    row.items.add (fixed (kGap, h));
    if (splitMode)
    {
        // In split mode a 1-unit slot and a further gap sit between the icon and the caption; the
        // divider line itself is drawn at the zone edge further down.
        row.items.add (fixed (kSplitSlot, h));
        row.items.add (fixed (kGap, h));
    }
    row.items.add (fixed (captionWidth(), h));
    row.items.add (fixed (kGap, h));
    row.performLayout (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    const auto iconArea = row.items[1].currentBounds;
    // The caption is the second-to-last item in both layouts.
    const auto captionArea = row.items[row.items.size() - 2].currentBounds;

    const auto showMuted = ! iconStateIsOn() && leftIconMuted != nullptr;
    if (showMuted)
        Icons::drawRecoloured (g, *leftIconMuted, leftIconMutedColour, iconColourNow, iconArea);
    else
        Icons::drawRecoloured (g, *leftIcon, leftIconColour, iconColourNow, iconArea);

    g.setColour (captionColour);
    g.drawText (getButtonText(), captionArea, juce::Justification::centredLeft, true);

    if (splitMode)
    {
        g.setColour (ColorPalette::border);
        // The divider runs from 8 units below the top to 8 above the bottom at the edge rounded to
        // a whole unit, shrinking to nothing on buttons 16 or less high.
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (edge), 8.0f, 1.0f, juce::jmax (h - 16.0f, 0.0f)));
    }
}
