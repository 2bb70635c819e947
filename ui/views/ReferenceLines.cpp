/*
 * Keeps six guide-line slots and draws the ones in use. The constructor fills the first four from
 * the shared default table and the rest with the line a newly used slot gets. paint samples each
 * enabled line at 257 evenly spaced positions across the plot and converts its level to y in each
 * lane. It strokes the line, breaking it wherever it leaves the lane. It then lists the labelled
 * lines at the upper left, ordered by their height near the left edge.
 */
#include "ui/views/ReferenceLines.h"

#include "ui/look/Typography.h"

#include <algorithm>
#include <cmath>

ReferenceLines::ReferenceLines()
{
    const auto& defaults = defaultLineUp();
    for (int i = 0; i < kMaxLines; ++i)
        lines[static_cast<size_t> (i)] = i < kDefaultCount ? defaults[static_cast<size_t> (i)] : makeAddedLine (i);
}

const std::array<ReferenceLineConfig, ReferenceLines::kDefaultCount>& ReferenceLines::defaultLineUp()
{
    static const std::array<ReferenceLineConfig, kDefaultCount> lineUp { {
        { 0.0f, -30.0f, juce::Colour (0xff888888), "Flat", false },
        { -3.0f, -30.0f, juce::Colour (0xff44aa88), "Pink", false },
        { -4.5f, -30.0f, juce::Colour (0xff8844aa), "Beige", false },
        { -6.0f, -30.0f, juce::Colour (0xffaa4444), "Red", false },
    } };
    return lineUp;
}

ReferenceLineConfig ReferenceLines::makeAddedLine (int index)
{
    static const std::array<juce::uint32, 6> palette { 0xff4488aa, 0xffaa8844, 0xff88aa44,
                                                       0xffaa4488, 0xff44aaaa, 0xff8888aa };
    // Wraps any index, negative ones included, onto the six colours: -1 gives 5 and 7 gives 1.
    const auto slot = static_cast<size_t> (((index % 6) + 6) % 6);
    return { 0.0f, -30.0f, juce::Colour (palette[slot]), "Line " + juce::String (index + 1), true };
}

namespace
{
constexpr int kLinePoints = 257;
constexpr float kLegendAt = 0.03f; // share of the plot width where the legend reads the heights
constexpr float kLegendRowHeight = 16.0f;
constexpr float kLegendRowStep = 17.0f;
constexpr float kLegendWidth = 44.0f;
constexpr float kLegendInset = 4.0f;

float frequencyAt (const DisplayRange& range, float t) noexcept
{
    // t runs from 0 to 1 across the plot, linearly or as minFreq times 2^(t * log2Span). With 20
    // Hz to 20 kHz, t 0.5 gives about 632 Hz. The clamp absorbs rounding at both ends.
    const float f = range.isLinear() ? range.minFreq + t * (range.maxFreq - range.minFreq)
                                     : range.minFreq * std::exp2 (t * range.log2Span);
    return std::clamp (f, range.minFreq, range.maxFreq);
}

float levelAt (const ReferenceLineConfig& line, float analyserSlope, float frequencyHz) noexcept
{
    // Slope in dB per octave away from 1 kHz, plus the anchor. At -3 dB per octave with an anchor
    // of -30, 4 kHz gives -3 * 2 - 30 = -36 dB.
    return (line.slope + analyserSlope) * std::log2 (frequencyHz / 1000.0f) + line.anchorDb;
}
}

void ReferenceLines::paint (juce::Graphics& g, const juce::Rectangle<float>& plotArea, const DisplayRange& range,
                            float slope, bool splitView) const
{
    const float laneHeight = splitView ? plotArea.getHeight() * 0.5f : plotArea.getHeight();
    const int lanes = splitView ? 2 : 1;
    // A count outside 0..6 is clamped before it indexes the slots.
    const int used = std::clamp (count, 0, kMaxLines);

    juce::Path path;
    for (int lane = 0; lane < lanes; ++lane)
    {
        const float top = plotArea.getY() + static_cast<float> (lane) * laneHeight;
        for (int i = 0; i < used; ++i)
        {
            const auto& line = lines[static_cast<size_t> (i)];
            if (! line.enabled)
                continue;

            // One path object is reused; each line starts it afresh.
            path.clear();
            bool continuing = false;
            for (int k = 0; k < kLinePoints; ++k)
            {
                const float f = frequencyAt (range, static_cast<float> (k) / static_cast<float> (kLinePoints - 1));
                const float x = plotArea.getX() + range.frequencyToX (f, plotArea.getWidth());
                const float y = range.levelToY (levelAt (line, slope, f), top, laneHeight);

                // Off the lane the line breaks, so no straight segment bridges the gap.
                if (y < top - 1.0f || y > top + laneHeight + 1.0f)
                {
                    continuing = false;
                    continue;
                }

                if (continuing)
                    path.lineTo (x, y);
                else
                    path.startNewSubPath (x, y);
                continuing = true;
            }

            // A line that is off the lane everywhere leaves an empty path and is not stroked.
            if (! path.isEmpty())
            {
                g.setColour (line.colour.withAlpha (0.85f));
                g.strokePath (path, juce::PathStrokeType (1.0f));
            }
        }
    }

    struct LegendEntry
    {
        float y;
        int index;
    };
    std::array<LegendEntry, kMaxLines> legend {};
    int entries = 0;
    const float legendFrequency = frequencyAt (range, kLegendAt);
    for (int i = 0; i < used; ++i)
    {
        const auto& line = lines[static_cast<size_t> (i)];
        if (line.enabled && line.label.isNotEmpty())
            legend[static_cast<size_t> (entries++)] = { range.levelToY (levelAt (line, slope, legendFrequency),
                                                                       plotArea.getY(), laneHeight),
                                                        i };
    }
    if (entries == 0)
        return;

    // The sort is stable, so lines at the same height keep slot order; the highest line comes
    // first.
    std::stable_sort (legend.begin(), legend.begin() + entries,
                      [] (const LegendEntry& a, const LegendEntry& b) { return a.y < b.y; });

    g.setFont (Typography::makeFixedFont (14.0f * Typography::textScale));
    for (int j = 0; j < entries; ++j)
    {
        const auto& line = lines[static_cast<size_t> (legend[static_cast<size_t> (j)].index)];
        g.setColour (line.colour.withAlpha (0.9f));
        g.drawText (line.label,
                    juce::Rectangle<float> (plotArea.getX() + kLegendInset,
                                            plotArea.getY() + kLegendInset + kLegendRowStep * static_cast<float> (j),
                                            kLegendWidth, kLegendRowHeight),
                    juce::Justification::centredLeft, false);
    }
}
