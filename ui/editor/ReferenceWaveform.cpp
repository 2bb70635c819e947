/*
 * Draws a reference file as a strip of min/max peaks over its length in seconds, shades and edges
 * the loop region, and draws a playhead; the mouse moves or resizes that loop. Pixels and seconds
 * are linked through timeAt and xAt, which tie the width to lengthSeconds. Mouse edits pass
 * through applyRegion, which keeps the loop inside the file and between the minimum and maximum
 * loop lengths (or the file length, if shorter) and reports through onRegionChanged. setLoopRegion
 * sets the bounds from outside without that check or report. While the length is 0, the strip
 * shows its message and a press calls onClick instead.
 */
#include "ui/editor/ReferenceWaveform.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kCornerRadius = 4.0f;
constexpr float kMinRegionWidth = 4.0f;
// During a drag, moves smaller than a microsecond are not reported.
constexpr double kUnchangedSeconds = 1.0e-6;
}

ReferenceWaveform::ReferenceWaveform() = default;
ReferenceWaveform::~ReferenceWaveform() = default;

double ReferenceWaveform::timeAt (float x) const noexcept
{
    const auto w = (double) getWidth();
    if (w <= 0.0)
        return 0.0;

    // Example: 200 px wide and 10 s long, x = 50 gives 2.5 s. A negative or NaN result becomes 0,
    // and x past the right edge gives the length.
    const auto t = ((double) x / w) * lengthSeconds;
    if (! (t >= 0.0))
        return 0.0;
    return std::min (t, lengthSeconds);
}

float ReferenceWaveform::xAt (double seconds) const noexcept
{
    if (lengthSeconds <= 0.0)
        return 0.0f;
    // Kept within a few widths of the strip: a time far past the file must not overflow a float.
    const auto w = (double) getWidth();
    const auto x = seconds / lengthSeconds * w;
    // Example: at 200 px and 10 s, 1000 s would be 20000 and is held at 400.
    return (float) (x >= -w ? std::min (x, 2.0 * w) : -w);
}

void ReferenceWaveform::applyRegion (double start, double end, bool finished)
{
    const auto length = lengthSeconds;
    if (! (length > 0.0))
        return;

    // A file shorter than the limits makes both equal its length, so it loops whole.
    const auto minLen = length < kMinLoopSeconds ? length : kMinLoopSeconds;
    const auto maxLen = length < kMaxLoopSeconds ? length : kMaxLoopSeconds;

    // Written so that a request that is not a number lands on the file's start.
    const auto newStart = start >= 0.0 ? std::min (start, length - minLen) : 0.0;
    // The start is pulled back so that minLen still fits before the file's end. An end closer than
    // minLen (or NaN) is pushed to start plus minLen; otherwise it is capped at maxLen from the
    // start and at the file end.
    const auto newEnd = end >= newStart + minLen ? std::min ({ end, newStart + maxLen, length })
                                                 : newStart + minLen;

    // A finished change is always reported, so a release reaches the listener even when nothing
    // moved.
    if (! finished && std::abs (newStart - loopStart) < kUnchangedSeconds
        && std::abs (newEnd - loopEnd) < kUnchangedSeconds)
        return;

    loopStart = newStart;
    loopEnd = newEnd;
    repaint();

    if (onRegionChanged)
        onRegionChanged (newStart, newEnd, finished);
}

void ReferenceWaveform::setPeaks (std::vector<float> newMinPeaks, std::vector<float> newMaxPeaks, double newLengthSeconds)
{
    minPeaks = std::move (newMinPeaks);
    maxPeaks = std::move (newMaxPeaks);
    // A non-finite or non-positive length becomes 0, which switches the strip to its message and
    // click-to-browse mode.
    lengthSeconds = std::isfinite (newLengthSeconds) && newLengthSeconds > 0.0 ? newLengthSeconds : 0.0;
    repaint();
}

void ReferenceWaveform::clearPeaks()
{
    // lengthSeconds is left as it was.
    minPeaks.clear();
    maxPeaks.clear();
    repaint();
}

void ReferenceWaveform::setLoopRegion (double start, double end)
{
    // No clamping and no onRegionChanged: callers fit the region themselves.
    loopStart = start;
    loopEnd = end;
    repaint();
}

void ReferenceWaveform::repaintPlayheadColumn (double seconds)
{
    // A hidden (negative) playhead or an unknown length needs no repaint.
    if (seconds < 0.0 || lengthSeconds <= 0.0)
        return;
    const auto x = (int) std::floor (xAt (seconds));
    // Three columns around the line cover its rounding to either side.
    repaint (x - 1, 0, 3, getHeight());
}

void ReferenceWaveform::setPlayhead (double seconds)
{
    // Only the two columns change, which keeps a running playhead cheap to draw.
    repaintPlayheadColumn (playheadSeconds);
    playheadSeconds = seconds;
    repaintPlayheadColumn (playheadSeconds);
}

void ReferenceWaveform::setMessage (const juce::String& newMessage)
{
    message = newMessage;
    repaint();
}

void ReferenceWaveform::mouseMove (const juce::MouseEvent& e)
{
    if (lengthSeconds <= 0.0)
    {
        // Without a length, the hand cursor shows only when a click would call something.
        setMouseCursor (onClick ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        return;
    }

    const auto x = e.position.x;
    const auto sx = xAt (loopStart);
    const auto ex = xAt (loopEnd);

    // Edge grabs win over the inside of the loop.
    if (std::abs (x - sx) <= kGrabDistance || std::abs (x - ex) <= kGrabDistance)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (x > sx && x < ex)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void ReferenceWaveform::mouseDown (const juce::MouseEvent& e)
{
    if (lengthSeconds <= 0.0)
    {
        if (onClick)
            onClick();
        return;
    }

    const auto x = e.position.x;
    const auto t = timeAt (x);
    const auto sx = xAt (loopStart);
    const auto ex = xAt (loopEnd);

    // The start edge is tested first, so on a loop narrower than the grab distance a press near
    // both edges takes the start.
    if (std::abs (x - sx) <= kGrabDistance)
        dragMode = StartEdge;
    else if (std::abs (x - ex) <= kGrabDistance)
        dragMode = EndEdge;
    else if (x > sx && x < ex)
        dragMode = Move;
    else
        dragMode = None;

    if (dragMode != None)
    {
        // The press point's offset into the loop is kept, so a move keeps that point under the
        // mouse.
        dragOffset = t - loopStart;
        return;
    }

    // A press outside the loop moves it there, and a drag that follows moves it on.
    applyRegion (t, t + (loopEnd - loopStart), true);
    dragMode = Move;
    dragOffset = 0.0;
}

void ReferenceWaveform::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == None || lengthSeconds <= 0.0)
        return;

    const auto t = timeAt (e.position.x);
    switch (dragMode)
    {
        case StartEdge:
            // The start stops 1 ms short of the end, and applyRegion then restores the minimum
            // length.
            applyRegion (std::min (t, loopEnd - 0.001), loopEnd, false);
            break;
        case EndEdge:
            // An end dragged below start plus the minimum length is held there.
            applyRegion (loopStart, t, false);
            break;
        case Move:
        {
            const auto newStart = t - dragOffset;
            applyRegion (newStart, newStart + (loopEnd - loopStart), false);
            break;
        }
        default:
            break;
    }
}

void ReferenceWaveform::mouseUp (const juce::MouseEvent&)
{
    if (dragMode == None)
        return;

    dragMode = None;
    // Re-applied as finished, so the listener gets the final region once.
    applyRegion (loopStart, loopEnd, true);
}

void ReferenceWaveform::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (ColorPalette::pillInactiveBg);
    g.fillRoundedRectangle (bounds, kCornerRadius);

    const auto length = lengthSeconds;
    if (hasPeaks() && length > 0.0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path rounded;
        rounded.addRoundedRectangle (bounds, kCornerRadius);
        g.reduceClipRegion (rounded);

        const auto sx = xAt (loopStart);
        // The shaded region is at least 4 px wide, so a very short loop stays visible.
        const auto regionEnd = std::max (sx + kMinRegionWidth, xAt (loopEnd));

        g.setColour (ColorPalette::refPrimaryBlue.withAlpha (0.1f));
        g.fillRect (juce::Rectangle<float> (sx, 0.0f, regionEnd - sx, (float) h));

        const auto mid = (float) h / 2.0f;
        const auto amp = (float) h / 2.0f - 2.0f;
        const auto bins = (juce::int64) std::min (minPeaks.size(), maxPeaks.size());
        const auto inLoop = ColorPalette::refPrimaryBlue.withAlpha (0.85f);
        const auto outside = ColorPalette::textMuted.withAlpha (0.35f);

        // Only the columns inside the area being repainted.
        const auto clip = g.getClipBounds();
        const auto firstColumn = std::max (0, clip.getX());
        const auto lastColumn = std::min (w - 1, clip.getRight());

        for (int j = firstColumn; j <= lastColumn; ++j)
        {
            // Column j takes bins j*bins/w to (j+1)*bins/w - 1. With 1000 bins and 200 px, column
            // 3 covers 15 to 19; with 100 bins, column 2's end would be 0, below its start, so it
            // reuses bin 1.
            const auto b0 = std::min ((juce::int64) j * bins / w, bins - 1);
            auto b1 = ((juce::int64) j + 1) * bins / w - 1;
            b1 = b1 < b0 ? b0 : std::min (b1, bins - 1);

            // Both start at 0, so every bar includes the centre line.
            auto lo = 0.0f;
            auto hi = 0.0f;
            for (auto b = b0; b <= b1; ++b)
            {
                lo = std::min (lo, minPeaks[(size_t) b]);
                hi = std::max (hi, maxPeaks[(size_t) b]);
            }
            lo = juce::jlimit (-1.0f, 1.0f, lo);
            hi = juce::jlimit (-1.0f, 1.0f, hi);

            g.setColour ((float) j >= sx && (float) j < regionEnd ? inLoop : outside);
            const auto top = mid - hi * amp;
            // At least 1 px tall, so silence still draws a line.
            const auto bottom = std::max (top + 1.0f, mid - lo * amp);
            g.fillRect (juce::Rectangle<float> ((float) j, top, 1.0f, bottom - top));
        }

        g.setColour (ColorPalette::refPrimaryBlue);
        g.fillRect (juce::Rectangle<float> (sx, 0.0f, 1.0f, (float) h));
        // The end line sits just inside the shaded region's right edge.
        g.fillRect (juce::Rectangle<float> (regionEnd - 1.0f, 0.0f, 1.0f, (float) h));

        if (playheadSeconds >= 0.0)
        {
            g.setColour (ColorPalette::primaryGreen);
            g.fillRect (juce::Rectangle<float> ((float) w * (float) (playheadSeconds / length), 0.0f, 1.0f, (float) h));
        }
    }
    else
    {
        if (message.isNotEmpty())
        {
            g.setColour (ColorPalette::textMuted);
            g.setFont (Typography::makeFixedFont (12.0f * Typography::textScale));
            g.drawText (message, getLocalBounds(), juce::Justification::centred, true);
        }
        return;
    }

    // The border is drawn only over peaks, because the message branch returned above.
    g.setColour (ColorPalette::border);
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, (float) w - 1.0f),
                                                    std::max (0.0f, (float) h - 1.0f)),
                            kCornerRadius, 1.0f);
}
