/*
 * Draws the header logo as rounded bars, a faint divider and a two-part wordmark, all scaled from
 * a design height. A click on the wordmark prefix calls onHotspotClicked, and any other click
 * toggles a timer-driven wave of the bars. paint computes the prefix hotspot and mouseDown tests
 * against it, so a click relies on the last paint's layout. While animating, the pixel-aligned
 * cache is off.
 */
#include "ui/look/Logo.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/PixelAlignedCachedImage.h"
#include "ui/look/Typography.h"

#include <cmath>

Logo::Logo()
{
    setBufferedToPixelAlignedImage (*this, true);
}

Logo::~Logo()
{
    stopTimer();
}

// The clickable width scales with the height, e.g. at twice kDesignHeight the clickable span is
// twice kClickableWidth.
bool Logo::hitTest (int x, int)
{
    // Clicks right of the wordmark fall through to the header.
    return x >= 0 && (float) x <= (float) getHeight() / kDesignHeight * kClickableWidth;
}

void Logo::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // With no onHotspotClicked set, clicks on the prefix also toggle the animation.
    if (onHotspotClicked && p.x >= hotspot.getX() && p.y >= hotspot.getY()
        && p.x < hotspot.getRight() && p.y < hotspot.getBottom())
    {
        onHotspotClicked();
        return;
    }

    animating = ! animating;

    if (onAnimationToggled)
        onAnimationToggled (animating);

    if (animating)
    {
        // While moving every frame differs, so a cache would only cost a copy.
        setBufferedToPixelAlignedImage (*this, false);
        repaint();
        // Each start restarts the wave from phase 0.
        phase = 0.0f;
        startTimer (kFrameIntervalMs);
    }
    else
    {
        setBufferedToPixelAlignedImage (*this, true);
        stopTimer();
        repaint();
    }
}

void Logo::timerCallback()
{
    phase += kPhaseStep;
    // Wrapping keeps the sine argument small as the animation runs on.
    if (phase > kPhaseWrap)
        phase -= kPhaseWrap;
    repaint();
}

void Logo::paint (juce::Graphics& g)
{
    const auto height = (float) getHeight();
    const auto s = height / kDesignHeight;

    g.setColour (animating ? ColorPalette::primaryGreen : ColorPalette::textBright);
    for (size_t i = 0; i < kBars.size(); ++i)
    {
        const auto& bar = kBars[i];
        // Neighbouring bars are 1.2 radians apart, so they move as a travelling wave with an
        // amplitude of 6 design units.
        const auto dy = animating ? std::sin (1.2f * (float) i + phase) * 6.0f * s : 0.0f;
        g.fillRoundedRectangle (bar.x * s, bar.y * s + dy, bar.width * s, bar.height * s, 3.5f * s);
    }

    g.setColour (ColorPalette::textBright.withAlpha (0.15f));
    g.fillRect (juce::Rectangle<float> (85.0f * s, 10.0f * s, 2.0f * s, 38.0f * s));

    // The wordmark keeps its size whatever the height and text scale.
    const auto font = Typography::makeFixedFont (24.0f).boldened();
    const auto x = 102.0f * s;
    const auto prefixWidth = JuceCompat::getStringWidth (font, prefix);

    g.setFont (font);
    g.setColour (ColorPalette::primaryGreen);
    // The hotspot is 2 px wider than the prefix and as tall as the logo; the suffix starts 1 px
    // after the prefix's width.
    hotspot = { x, 0.0f, prefixWidth + 2.0f, height };
    g.drawText (prefix, hotspot, juce::Justification::centredLeft, false);

    g.setColour (ColorPalette::textBright);
    g.drawText (suffix, juce::Rectangle<float> (x + prefixWidth + 1.0f, 0.0f, 150.0f, height),
                juce::Justification::centredLeft, false);
}
