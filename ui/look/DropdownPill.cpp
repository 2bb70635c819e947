/*
 * Draws a rounded pill holding an optional icon, the selected caption, a thin separator and an
 * arrow, placed left to right by a FlexBox that is rebuilt on every paint. A click opens an
 * asynchronous popup menu of the options. Its result comes back through menuFinished, which stores
 * the new index, repaints and calls onSelect. menuFinished also records when the menu closed, and
 * mouseUp checks that time so the click that closed the menu does not reopen it. Hover and
 * disabled states only change the colours used in paint.
 */
#include "ui/look/DropdownPill.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Icons.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/PixelAlignedCachedImage.h"
#include "ui/look/Typography.h"

namespace
{
constexpr float kCornerRadius = 4.0f;
constexpr float kGap = 8.0f;
// Built once; paint measures its width with the caption font so the arrow gets a fixed slot
// exactly that wide.
const juce::String arrowGlyph = juce::String::charToString ((juce::juce_wchar) 0x25be);
}

DropdownPill::DropdownPill (juce::StringArray optionCaptions, juce::Colour accent)
    : accentColour (accent), options (std::move (optionCaptions))
{
    setBufferedToPixelAlignedImage (*this, true);
}

DropdownPill::~DropdownPill() = default;

// Stored as given, with no range check; getCaption turns an out-of-range index into an empty
// caption, and createMenu then ticks no item.
void DropdownPill::setSelectedIndex (int index)
{
    selectedIndex = index;
    repaint();
}

void DropdownPill::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    repaint();
}

// Icons::install keeps the previous icon when the text does not parse, but the width below is
// stored either way.
void DropdownPill::setLeftIcon (const juce::String& svgText, float width)
{
    Icons::install (leftIcon, leftIconColour, svgText);
    leftIconWidth = width;
    repaint();
}

juce::String DropdownPill::getCaption() const
{
    // isPositiveAndBelow rejects negative indices and an empty list alike, e.g. index 3 of three
    // options gives an empty caption.
    return juce::isPositiveAndBelow (selectedIndex, options.size()) ? options[selectedIndex].toUpperCase()
                                                                      : juce::String();
}

juce::PopupMenu DropdownPill::createMenu() const
{
    juce::PopupMenu menu;
    // Item ids are index + 1 because the menu reports 0 for a dismissal; menuFinished undoes the
    // offset.
    for (int i = 0; i < options.size(); ++i)
        menu.addItem (i + 1, options[i], true, i == selectedIndex);
    return menu;
}

// paint picks the hover look from isMouseOver, so entering and leaving must trigger a redraw.
void DropdownPill::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void DropdownPill::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void DropdownPill::mouseUp (const juce::MouseEvent&)
{
    // The guard below compares uint32 millisecond counters by unsigned subtraction, so it stays
    // correct across counter wrap-around, e.g. a close at 1000 and a release at 1150 gives 150,
    // which is below 200 and blocked.
    if (! isEnabled())
        return;

    // The release that dismissed an open menu on the pill itself must not reopen it.
    if (juce::Time::getMillisecondCounter() - lastMenuCloseTime < kReopenGuardMs)
        return;

    // The menu returns after this call ends, and the pill may have been deleted by then; the
    // SafePointer turns into null in that case.
    juce::Component::SafePointer<DropdownPill> safeThis (this);
    // The menu is at least as wide as the pill.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                                [safeThis] (int result)
                                {
                                    if (safeThis != nullptr)
                                        safeThis->menuFinished (result);
                                });
}

void DropdownPill::menuFinished (int result)
{
    // Recorded for dismissals too, since a click outside the menu that lands on the pill is
    // exactly what the reopen guard must catch.
    lastMenuCloseTime = juce::Time::getMillisecondCounter();

    // 0 means the menu was dismissed without a choice; the selection stays and onSelect is not
    // called.
    if (result <= 0)
        return;

    selectedIndex = result - 1;
    repaint();

    if (onSelect)
        onSelect (result - 1);
}

void DropdownPill::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset by half a pixel so the 1-pixel outline falls on pixel centres; jmax keeps the size
    // non-negative for a component narrower or shorter than 1 px.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    const auto caption = getCaption();
    const auto font = Typography::makeBoldFont (14.0f);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    row.alignItems = juce::FlexBox::AlignItems::center;

    // Fixed items neither grow nor shrink, so only the caption absorbs spare width or gives up
    // width when the pill is too narrow.
    const auto fixed = [] (float width, float height)
    {
        return juce::FlexItem (juce::jmax (width, 0.0f), juce::jmax (height, 0.0f)).withFlex (0.0f, 0.0f);
    };

    // Item order: gap, [icon, gap], caption, gap, separator, gap, arrow, gap; the indices taken
    // below depend on this order.
    row.items.add (fixed (kGap, h));
    if (leftIcon != nullptr)
    {
        // Without a given width the icon is a square 8 px shorter than the pill, e.g. 22 x 22 at a
        // height of 30.
        const auto s = leftIconWidth > 0.0f ? leftIconWidth : h - 8.0f;
        row.items.add (fixed (s, s));
        row.items.add (fixed (kGap, h));
    }
    // Taken at insertion time because the icon items shift the caption's position by two.
    const auto captionItem = row.items.size();
    row.items.add (juce::FlexItem (JuceCompat::getStringWidth (font, caption), h).withFlex (1.0f, 1.0f));
    row.items.add (fixed (kGap, h));
    const auto separatorItem = row.items.size();
    row.items.add (fixed (1.0f, h));
    row.items.add (fixed (kGap, h));
    const auto arrowItem = row.items.size();
    row.items.add (fixed (JuceCompat::getStringWidth (font, arrowGlyph), h));
    row.items.add (fixed (kGap, h));
    row.performLayout (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    juce::Colour contentColour;

    // Disabled: flat background, a faint outline, and muted content; hover: a gradient from a
    // brightened top to half brightness at the bottom; otherwise flat background; both enabled
    // states draw content in the accent colour.
    if (! isEnabled())
    {
        contentColour = ColorPalette::textMuted.withAlpha (0.3f);
        g.setColour (ColorPalette::pillInactiveBg);
        g.fillRoundedRectangle (r, kCornerRadius);
        g.setColour (contentColour);
        g.drawRoundedRectangle (r, kCornerRadius, 1.0f);
    }
    else if (isMouseOver (false))
    {
        const auto top = ColorPalette::pillInactiveBg.brighter (0.1f);
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, ColorPalette::halfBrightness (top), 0.0f,
                                                 juce::jmax (h - 1.0f, 0.0f), false));
        g.fillRoundedRectangle (r, kCornerRadius);
        contentColour = accentColour;
    }
    else
    {
        g.setColour (ColorPalette::pillInactiveBg);
        g.fillRoundedRectangle (r, kCornerRadius);
        contentColour = accentColour;
    }

    // The separator is a 1 px line at the centre of its slot, stopping 8 px short of the top and
    // bottom.
    const auto separator = row.items[separatorItem].currentBounds;
    g.setColour (contentColour.withAlpha (0.25f));
    g.drawLine (separator.getX() + separator.getWidth() * 0.5f, 8.0f,
                separator.getX() + separator.getWidth() * 0.5f, h - 8.0f, 1.0f);

    // Item 1 is the icon, right after the leading gap, which holds only when an icon was added.
    if (leftIcon != nullptr)
        Icons::drawRecoloured (g, *leftIcon, leftIconColour, contentColour, row.items[1].currentBounds);

    g.setFont (font);
    g.setColour (contentColour);
    // The caption may use an ellipsis when its slot is too narrow; the arrow is drawn without one.
    g.drawText (caption, row.items[captionItem].currentBounds, juce::Justification::centredLeft, true);
    g.drawText (arrowGlyph, row.items[arrowItem].currentBounds, juce::Justification::centred, false);
}
