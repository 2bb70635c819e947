/*
 * The plug-in's look. applyTheme copies the palette into member colours and sets the framework
 * colour ids from them. Most drawing overrides read those members directly; toggle text, tick and
 * bar-slider colours are looked up on the component, so per-component overrides of those ids still
 * take effect. getTypefaceForFont sends every font to the embedded faces and uses the installed
 * monospace family only when that fails. VelmoLnfHolder applies the theme, clears the typeface
 * cache and installs the look as the default on construction, and reverses this on destruction;
 * windows paint through WindowRenderer.
 */
#include "ui/look/VelmoLookAndFeel.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/look/WindowRenderer.h"

// The members are filled first because every id below is derived from them. Since the drawing
// methods read the members rather than the ids, both must be refreshed together whenever the
// palette changes.
void VelmoLookAndFeel::applyTheme()
{
    backgroundColour = ColorPalette::background;
    gridColour = ColorPalette::grid;
    borderColour = ColorPalette::border;
    accentColour = ColorPalette::blueAccent;
    textColour = ColorPalette::textLight;
    mutedTextColour = ColorPalette::textMuted;
    panelColour = ColorPalette::panel;

    setColour (juce::ResizableWindow::backgroundColourId, backgroundColour);
    setColour (juce::Slider::thumbColourId, accentColour);
    setColour (juce::Slider::trackColourId, borderColour);
    setColour (juce::Slider::backgroundColourId, gridColour);
    setColour (juce::Slider::textBoxTextColourId, textColour);
    setColour (juce::Slider::textBoxBackgroundColourId, panelColour);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, textColour);
    setColour (juce::ToggleButton::textColourId, textColour);
    setColour (juce::ToggleButton::tickColourId, accentColour);
    setColour (juce::ToggleButton::tickDisabledColourId, mutedTextColour);
    setColour (juce::ComboBox::backgroundColourId, panelColour);
    setColour (juce::ComboBox::textColourId, textColour);
    setColour (juce::ComboBox::outlineColourId, borderColour);
    // The combo box button and arrow are derived from the accent, 22% opacity and 0.35 brighter,
    // so they follow any change to blueAccent.
    setColour (juce::ComboBox::buttonColourId, accentColour.withAlpha (0.22f));
    setColour (juce::ComboBox::arrowColourId, accentColour.brighter (0.35f));
    setColour (juce::PopupMenu::backgroundColourId, backgroundColour.brighter (0.08f));
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColour.withAlpha (0.3f));
    setColour (juce::PopupMenu::highlightedTextColourId, textColour);
    setColour (juce::AlertWindow::backgroundColourId, backgroundColour);
    setColour (juce::AlertWindow::textColourId, textColour);
    setColour (juce::AlertWindow::outlineColourId, panelColour);
    setColour (juce::TextEditor::backgroundColourId, panelColour);
    setColour (juce::TextEditor::textColourId, textColour);
    setColour (juce::TextEditor::highlightColourId, accentColour.withAlpha (0.4f));
    setColour (juce::TextEditor::outlineColourId, borderColour);
    setColour (juce::TextEditor::focusedOutlineColourId, accentColour);
    setColour (juce::ListBox::backgroundColourId, panelColour);
    setColour (juce::ListBox::textColourId, textColour);
    setColour (juce::ListBox::outlineColourId, borderColour);
    // drawButtonBackground ignores the colour it is given and always fills pillInactiveBg, so this
    // id only matters to code that reads it directly.
    setColour (juce::TextButton::buttonColourId, accentColour);
    setColour (juce::TextButton::textColourOffId, textColour);
    setColour (juce::TextButton::textColourOnId, textColour);
}

juce::Typeface::Ptr VelmoLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The family a font names is ignored: everything is drawn in the embedded faces.
    if (auto typeface = Typography::getEmbeddedTypefaceForFont (font))
        return typeface;

    // The copy keeps the font's height and style but names the installed monospace family, so the
    // base look resolves a system face of the same style.
    auto installed = font;
    installed.setTypefaceName (Typography::resolveMonospaceTypefaceName());
    return juce::LookAndFeel_V4::getTypefaceForFont (installed);
}

void VelmoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool shouldDrawButtonAsHighlighted, bool)
{
    // The half-pixel inset and one-pixel shrink keep the rounded fill inside the button's bounds;
    // jmax keeps a button under one pixel wide or high from producing a negative size.
    const auto bounds = juce::Rectangle<float> (0.5f, 0.5f,
                                                juce::jmax (0.0f, (float) button.getWidth() - 1.0f),
                                                juce::jmax (0.0f, (float) button.getHeight() - 1.0f));
    // The colour argument and the down state are ignored: every button gets the same pill colour,
    // brightened by 0.1 only while the pointer is over it.
    auto fill = ColorPalette::pillInactiveBg;
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.1f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);
}

void VelmoLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The height is 14 scaled by textScale, so 14 px at 1.0 and 18.2 px at 1.3. The text is always
    // the accent colour; the TextButton text colour ids set in applyTheme are not read here.
    // drawFittedText keeps it to a single line.
    g.setFont (Typography::makeFixedFont (14.0f * Typography::textScale).boldened());
    g.setColour (accentColour);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void VelmoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Example: a 24-pixel-high toggle gives fontSize min(15, 18) = 15 and a 16.5-pixel tick box at
    // y 3.75. A 16-pixel toggle gives fontSize 12 and a 13.2-pixel box.
    const auto height = (float) button.getHeight();
    const auto fontSize = juce::jmin (15.0f, height * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, (height - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    // The tick box follows the button height, but the text is also multiplied by textScale, so at
    // larger scales it can outgrow the row and rely on drawFittedText to fit it.
    g.setFont (Typography::makeFixedFont (fontSize * Typography::textScale));

    // The opacity is applied after the tick box has been drawn, so only the text of a disabled
    // toggle is dimmed.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts at round(tickWidth) + 10. For example, a 13.2-pixel box starting at x 4 ends
    // at 17.2, and the text begins at 23.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

void VelmoLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                    bool ticked, bool, bool, bool)
{
    // The box is drawn in the grid colour whatever the enabled or pointer state;
    // tickDisabledColourId is not read here.
    g.setColour (gridColour);
    g.fillRoundedRectangle (x, y, w, h, 3.0f);

    if (! ticked)
        return;

    // The tick is inset 4 pixels on each side, so a box of 8 pixels or less leaves an empty area
    // and gets no tick. A 13.2-pixel box gives a 5.2-pixel tick area.
    const auto tickArea = juce::Rectangle<float> (x + 4.0f, y + 4.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 8.0f));
    if (tickArea.isEmpty())
        return;

    g.setColour (component.findColour (juce::ToggleButton::tickColourId));
    const auto tick = getTickShape (0.75f);
    // Passing false to getTransformToScaleToFit stretches the tick shape to fill the area rather
    // than keeping its proportions.
    g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, false));
}

juce::Font VelmoLookAndFeel::getPopupMenuFont()
{
    // The base menu font is kept and only its height is multiplied by textScale.
    const auto font = juce::LookAndFeel_V4::getPopupMenuFont();
    return font.withHeight (font.getHeight() * Typography::textScale);
}

juce::Font VelmoLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The font is 16 scaled by textScale, capped at 85% of the box height. A 20-pixel box gives
    // min(17, 16) = 16 at scale 1.0 and min(17, 20.8) = 17 at 1.3.
    return juce::Font (juce::jmin ((float) box.getHeight() * 0.85f, 16.0f * Typography::textScale));
}

void VelmoLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    const auto horizontal = slider.isHorizontal();

    // A bar slider is drawn as a single track-coloured rectangle: from x to sliderPos when
    // horizontal, or from sliderPos down to the bottom when vertical. It sits half a pixel inside
    // the long edges and has no thumb.
    if (slider.isBar())
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRect (horizontal ? juce::Rectangle<float> ((float) x, (float) y + 0.5f, sliderPos - (float) x, (float) height - 1.0f)
                               : juce::Rectangle<float> ((float) x + 0.5f, sliderPos, (float) width - 1.0f, (float) (y + height) - sliderPos));
        return;
    }

    const auto isTwoValue = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
    const auto isThreeValue = style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;

    // The track is a quarter of the slider's cross size, capped at 6 pixels: a 16-pixel-high
    // horizontal slider gets 4, a 40-pixel one gets 6.
    const auto trackWidth = juce::jmin (6.0f, horizontal ? (float) height * 0.25f : (float) width * 0.25f);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // A vertical track runs from the bottom up to the top, so the filled part grows upward with
    // the value.
    const juce::Point<float> start (horizontal ? (float) x : (float) x + (float) width * 0.5f,
                                    horizontal ? (float) y + (float) height * 0.5f : (float) (y + height));
    const juce::Point<float> end (horizontal ? (float) (x + width) : start.x,
                                  horizontal ? start.y : (float) y);

    juce::Path backgroundTrack;
    backgroundTrack.startNewSubPath (start);
    backgroundTrack.lineTo (end);
    g.setColour (gridColour);
    g.strokePath (backgroundTrack, stroke);

    juce::Point<float> minPoint, maxPoint, valuePoint;

    if (isTwoValue || isThreeValue)
    {
        // Relative to the slider, as the framework's own drawing does for these styles.
        const auto across = horizontal ? (float) height * 0.5f : (float) width * 0.5f;
        const auto at = [horizontal, across] (float pos) { return horizontal ? juce::Point<float> (pos, across)
                                                                             : juce::Point<float> (across, pos); };
        minPoint = at (minSliderPos);
        maxPoint = at (maxSliderPos);
        valuePoint = at (sliderPos);
    }
    else
    {
        // Single-value styles fill from the start of the track to the thumb, and the thumb sits at
        // the value point.
        minPoint = start;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, (float) y + (float) height * 0.5f)
                              : juce::Point<float> ((float) x + (float) width * 0.5f, sliderPos);
        valuePoint = maxPoint;
    }

    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    // Three-value sliders fill from the minimum thumb to the value thumb; two-value sliders fill
    // the whole span between their two thumbs.
    valueTrack.lineTo (isThreeValue ? valuePoint : maxPoint);
    // The gradient runs from a brighter accent at the minimum end to the plain accent at the
    // maximum end.
    g.setGradientFill (juce::ColourGradient (accentColour.brighter (0.3f), minPoint, accentColour, maxPoint, false));
    g.strokePath (valueTrack, stroke);

    // Two-value sliders get no circle. The others get one centred on the value point, whose
    // diameter equals getSliderThumbRadius, with a darker inner disc 0.6 of that size.
    if (! isTwoValue)
    {
        const auto thumb = (float) getSliderThumbRadius (slider);
        g.setColour (accentColour.brighter (0.5f));
        g.fillEllipse (juce::Rectangle<float> (thumb, thumb).withCentre (valuePoint));
        g.setColour (accentColour.darker (0.2f));
        g.fillEllipse (juce::Rectangle<float> (thumb * 0.6f, thumb * 0.6f).withCentre (valuePoint));
    }
}

void VelmoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider&)
{
    // Example: start -2.4, end 2.4 radians and proportion 0.5 give angle 0, which points straight
    // up.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    // Below 8 pixels there is no room for a disc; a negative radius would draw an inverted one.
    const auto radius = (float) juce::jmax (0, juce::jmin (width / 2, height / 2) - 4);
    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);

    g.setColour (gridColour);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));

    // At radius 0 the arc is skipped, and the pointer below has zero length.
    if (radius > 0.0f)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotaryStartAngle, angle, true);
        g.setColour (accentColour);
        g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Path pointer;
    // The pointer is a 3-pixel-wide bar running from the rim inward for 60% of the radius. It is
    // built pointing up around the origin, then rotated and only then translated, so it pivots on
    // the centre.
    pointer.addRectangle (-1.5f, -radius, 3.0f, radius * 0.6f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (accentColour.brighter (0.5f));
    g.fillPath (pointer);
}

int VelmoLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // Half the cross size, capped at 12: a 30-pixel-high horizontal slider gives 12, a 16-pixel
    // one gives 8. drawLinearSlider uses this value as the thumb's diameter.
    return juce::jmin (12, slider.isHorizontal() ? (int) ((float) slider.getHeight() * 0.5f)
                                                 : (int) ((float) slider.getWidth() * 0.5f));
}

juce::Label* VelmoLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The label is used exactly as the base creates it; only its font height is multiplied by
    // textScale.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    const auto font = label->getFont();
    label->setFont (font.withHeight (font.getHeight() * Typography::textScale));
    return label;
}

std::unique_ptr<juce::LowLevelGraphicsContext> VelmoLookAndFeel::createGraphicsContext (const juce::Image& imageToRenderOn, juce::Point<int> origin,
                                                                                    const juce::RectangleList<int>& initialClip)
{
    // A new renderer is made for each call, and it decides from this origin alone whether glyphs
    // need adjusting.
    return std::make_unique<WindowRenderer> (imageToRenderOn, origin, initialClip);
}

VelmoLnfHolder::VelmoLnfHolder()
{
    // The theme is applied before the look becomes the default, so nothing draws with unset member
    // colours.
    lookAndFeel.applyTheme();
    // Faces resolved through the previous default would otherwise stay in the framework's
    // typeface cache.
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

VelmoLnfHolder::~VelmoLnfHolder()
{
    // The default is removed before the cache is cleared, and both happen before the member look
    // is destroyed, so neither the framework nor the cache keeps a reference to it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
