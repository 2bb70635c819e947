/*
 * Holds the audition filter's drawing: qForHeightShare turns a pointer height into a Q,
 * buildFilterPath samples the response into a closed, plot-local path, and updateLabel formats the
 * centre frequency and measures it. paint draws the path, filled and stroked, with the label box
 * above the 0 dB line. The path and label must be rebuilt after the centre frequency, Q or range
 * change, because paint only draws what they hold.
 */
#include "ui/views/AuditFilter.h"

#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"

#include <algorithm>
#include <cmath>

float AuditFilter::qForHeightShare (float r) noexcept
{
    if (r < 0.0f)
        return kMaxQ;
    if (r > 1.0f)
        return kMinQ;
    // The mapping is linear: r = 0.5 gives 0.5 + 0.5 × 9.5 = 5.25.
    return kMinQ + (1.0f - r) * (kMaxQ - kMinQ);
}

void AuditFilter::buildFilterPath (float width, float height, const DisplayRange& range)
{
    responsePath.clear();

    const float a = std::log2 (range.minFreq);
    const float b = std::log2 (range.maxFreq);
    const float levelSpan = range.maxDb - range.minDb;
    responsePath.preallocateSpace (3 * (kResponsePoints + 3));
    // Starting at the bottom-left and closing at the bottom-right makes the path enclose the area
    // under the curve, so it can be filled.
    responsePath.startNewSubPath (0.0f, height);

    for (int j = 0; j < kResponsePoints; ++j)
    {
        // The points are spaced evenly in log2 whatever range.scale is; on a linear axis
        // frequencyToX crowds them toward the left.
        const float f = std::exp2 (a + (b - a) * static_cast<float> (j) / static_cast<float> (kResponsePoints - 1));
        const float x = range.frequencyToX (f, width);
        const float r = f / centreHz - centreHz / f;
        // This is twice a single section's attenuation. At the centre r = 0, giving 0 dB. With q =
        // 4 at twice the centre, r = 1.5 and the level is -20 log10 37, about -31.4 dB.
        const float level = -20.0f * std::log10 (1.0f + q * q * r * r);
        // Levels below minDb rest on the bottom edge; a zero span puts every point at the top.
        const float y = levelSpan != 0.0f ? (1.0f - (std::max (level, range.minDb) - range.minDb) / levelSpan) * height
                                          : 0.0f;
        responsePath.lineTo (x, y);
    }

    responsePath.lineTo (width, height);
    responsePath.closeSubPath();
}

const juce::Font& AuditFilter::labelFont()
{
    // Built on the first call and shared by every filter afterwards.
    static const juce::Font font = Typography::makeBoldFont (12.0f);
    return font;
}

void AuditFilter::updateLabel()
{
    // For example, 2500 Hz reads "2.5 kHz", while 999.9 Hz is truncated to "999 Hz".
    if (centreHz >= 1000.0f)
        label = juce::String (centreHz / 1000.0f, 1) + " kHz";
    else
        label = juce::String (static_cast<int> (centreHz)) + " Hz";

    labelWidth = static_cast<int> (std::ceil (JuceCompat::getStringWidth (labelFont(), label))) + 8;
}

void AuditFilter::paint (juce::Graphics& g, const juce::Rectangle<float>& plotArea, const DisplayRange& range,
                         const juce::Colour& backgroundColour) const
{
    if (responsePath.isEmpty())
        return;

    const auto origin = juce::AffineTransform::translation (plotArea.getX(), plotArea.getY());
    g.setColour (labelColour.withAlpha (0.15f));
    g.fillPath (responsePath, origin);
    g.setColour (labelColour.withAlpha (0.8f));
    g.strokePath (responsePath, juce::PathStrokeType (1.5f), origin);

    // The label box is centred on the centre frequency, with its bottom 6 px above the 0 dB line.
    const float x = plotArea.getX() + range.frequencyToX (centreHz, plotArea.getWidth());
    const float y0 = range.levelToY (0.0f, plotArea.getY(), plotArea.getHeight());
    const float w = static_cast<float> (labelWidth);
    const juce::Rectangle<float> box (x - w * 0.5f, y0 - 22.0f, w, 16.0f);

    g.setColour (backgroundColour.withAlpha (0.75f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (labelColour);
    g.setFont (labelFont());
    // Truncated coordinates put the text on whole pixels; true shortens text that does not fit
    // with an ellipsis.
    g.drawText (label, juce::Rectangle<float> (std::trunc (box.getX()), std::trunc (box.getY()), w, 16.0f),
                juce::Justification::centred, true);
}
