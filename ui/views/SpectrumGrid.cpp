/*
 * Draws the background grid for a spectrum plot: a strip of named frequency bands, minor and major
 * vertical frequency lines with labels, horizontal dB lines with labels, and a piano keyboard
 * under the plot. Every draw function reads one Config, whose DisplayRange maps frequency to x and
 * level to y inside plotArea. The line pickers return indices, not values, so callers can read the
 * value table and the matching label table at the same position. A caller may draw these layers in
 * any order, because none of them stores state between calls.
 */
#include "ui/views/SpectrumGrid.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/look/UILabels.h"

#include <algorithm>
#include <cmath>

namespace SpectrumGrid
{
namespace
{
constexpr float kMinorFrequencyAlpha = 0.72f;
constexpr float kMinorLevelAlpha = 0.45f;
// Upper limit for the 1 kHz minor lines above 20 kHz, so a huge maxFreq cannot make that loop run
// without end.
constexpr float kMaxGridFrequency = 400000.0f;
const juce::Colour kPianoWhite { 0xff8da492 };
const juce::Colour kPianoSeparator { 0x66091209 };
const juce::Colour kPianoBlack { 0xff0f1d15 };

bool inRange (float f, const DisplayRange& r) noexcept { return f >= r.minFreq && f <= r.maxFreq; }

// DisplayRange gives an offset within the plot width, so the plot's left edge is added to get a
// screen x.
float absoluteX (const Config& c, float frequencyHz) noexcept
{
    return c.plotArea.getX() + c.range.frequencyToX (frequencyHz, c.plotArea.getWidth());
}

// Flooring snaps the line to a whole pixel so each 1 px line stays sharp instead of spreading over
// two columns.
void verticalLine (juce::Graphics& g, const Config& c, float x)
{
    const float left = std::floor (x);
    g.fillRect (juce::Rectangle<float> (left, c.plotArea.getY(), 1.0f, c.plotArea.getHeight()));
}
} // namespace

float noteToFrequency (float note) noexcept
{
    // Equal-tempered MIDI mapping: note 69 gives 440 Hz, and note 81 gives 880 Hz. Fractional
    // notes give the frequency between keys.
    return 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
}

bool isBlackKey (int note) noexcept
{
    // The double modulo keeps negative notes in 0..11 (for example -1 gives 11) before that bit of
    // the mask is tested.
    return ((0x54A >> (((note % 12) + 12) % 12)) & 1) != 0;
}

void drawBandStrip (juce::Graphics& g, const Config& c)
{
    if (! c.bandStripShown)
        return;

    const auto& r = c.range;
    g.setFont (Typography::makeBoldFont (12.0f));

    for (int i = 0; i < static_cast<int> (kBands.size()); ++i)
    {
        const auto& band = kBands[static_cast<size_t> (i)];
        // Each band is clipped to the visible range, and a band fully outside the range is
        // skipped.
        const float lo = std::max (r.minFreq, band.lowHz);
        const float hi = std::min (r.maxFreq, band.highHz);
        if (lo >= hi)
            continue;

        const float x0 = absoluteX (c, lo);
        const float x1 = absoluteX (c, hi);

        // The solo band's edges are drawn in the accent colour only where an edge is inside the
        // view, not where the view cuts the band.
        if (i == c.soloBand)
        {
            g.setColour (ColorPalette::blueAccent);
            if (lo > r.minFreq)
                g.fillRect (static_cast<int> (x0), kBandStripTop, 1, kBandStripHeight);
            if (band.highHz < r.maxFreq)
                g.fillRect (static_cast<int> (x1), kBandStripTop, 1, kBandStripHeight);
        }

        g.setColour (c.labelColour);
        g.drawText (band.name, juce::Rectangle<int> (static_cast<int> (x0), kBandStripTop,
                                                     static_cast<int> (x1 - x0), kBandStripHeight),
                    juce::Justification::centred, false);

        // A separator goes on the upper edge of each other band when that edge is strictly inside
        // the view. The solo band's edges are already drawn in the accent colour.
        if (i != c.soloBand && r.minFreq < band.highHz && band.highHz < r.maxFreq)
        {
            g.setColour (c.gridColour);
            g.fillRect (static_cast<int> (absoluteX (c, band.highHz)), kBandStripTop, 1, kBandStripHeight);
        }
    }

    g.setColour (c.gridColour);
    g.fillRect (juce::Rectangle<float> (c.plotArea.getX(), static_cast<float> (kBandStripRule),
                                        c.plotArea.getWidth(), 1.0f));
}

juce::Array<float> minorFrequencies (const DisplayRange& r)
{
    juce::Array<float> result;
    // A non-finite maxFreq gives top 0, so no lines are added above 20 kHz. For example, maxFreq
    // 24000 gives top 24000, which adds 21000 through 24000.
    const float top = std::isfinite (r.maxFreq) ? std::floor (std::clamp (r.maxFreq, 0.0f, kMaxGridFrequency)) : 0.0f;

    const auto add = [&result, &r] (float f)
    {
        if (inRange (f, r))
            result.add (f);
    };

    // Linear scales get even 250 Hz steps. Log scales get 1-9, 10-90 and 100-900 Hz, then 500 Hz
    // steps from 1 kHz. Every value is filtered by the range.
    if (r.isLinear())
    {
        for (int f = 250; f <= 20000; f += 250)
            add (static_cast<float> (f));
    }
    else
    {
        for (int decade = 1; decade <= 100; decade *= 10)
            for (int k = 1; k <= 9; ++k)
                add (static_cast<float> (k * decade));
        for (int f = 1000; f <= 20000; f += 500)
            add (static_cast<float> (f));
    }

    for (int f = 21000; static_cast<float> (f) <= top; f += 1000)
        add (static_cast<float> (f));

    return result;
}

// Returns indices into the value table chosen for the scale, so drawFrequencyGrid can use the same
// index for the label table.
juce::Array<int> majorFrequencyLines (const DisplayRange& r)
{
    juce::Array<int> result;
    const bool linear = r.isLinear();
    const float* values = linear ? linearFreqLines.data() : logFreqLines.data();
    const int count = linear ? static_cast<int> (linearFreqLines.size()) : static_cast<int> (logFreqLines.size());
    for (int j = 0; j < count; ++j)
        if (inRange (values[j], r))
            result.add (j);
    return result;
}

juce::Array<int> levelLines (const DisplayRange& r)
{
    juce::Array<int> result;
    for (int j = 0; j < static_cast<int> (dbLines.size()); ++j)
        if (dbLines[static_cast<size_t> (j)] >= r.minDb && dbLines[static_cast<size_t> (j)] <= r.maxDb)
            result.add (j);
    return result;
}

void drawFrequencyGrid (juce::Graphics& g, const Config& c)
{
    const auto& r = c.range;

    g.setColour (c.gridColour.withMultipliedAlpha (kMinorFrequencyAlpha));
    for (auto f : minorFrequencies (r))
        verticalLine (g, c, absoluteX (c, f));

    g.setFont (Typography::makeLightFont (12.0f));
    const bool linear = r.isLinear();
    const float* values = linear ? linearFreqLines.data() : logFreqLines.data();
    const auto& labels = linear ? UILabels::Spectrum::linearFrequencyLabels : UILabels::Spectrum::frequencyLabels;
    // Labels sit below the piano strip, with a 6 px gap.
    const int labelTop = static_cast<int> (c.plotArea.getBottom()) + c.pianoStripHeight + 6;

    for (const int j : majorFrequencyLines (r))
    {
        const float f = values[j];
        const float x = absoluteX (c, f);
        g.setColour (c.gridColour);
        verticalLine (g, c, x);
        g.setColour (ColorPalette::axisTextColor);
        // A 30 px label box centred on the line, clipped by the bottom margin.
        g.drawText (labels[j], juce::Rectangle<int> (static_cast<int> (x - 15.0f), labelTop, 30, c.bottomMargin - 10),
                    juce::Justification::centredTop, true);
    }
}

void drawDbGrid (juce::Graphics& g, const Config& c, float laneTop, float laneHeight)
{
    const auto& r = c.range;
    const float plotWidth = c.plotArea.getWidth();

    // Returns y even when the plot has no width, so labels still get a position.
    const auto lineAt = [&] (float level)
    {
        const float y = r.levelToY (level, laneTop, laneHeight);
        if (plotWidth > 0.0f)
            g.fillRect (juce::Rectangle<float> (c.plotArea.getX(), std::floor (y), plotWidth, 1.0f));
        return y;
    };
    const auto shown = [&r] (float level) { return level >= r.minDb && level <= r.maxDb; };

    g.setColour (c.gridColour.withMultipliedAlpha (kMinorLevelAlpha));
    // Minor levels run from -125 dB in 10 dB steps. With k = 13 the last one is 5 dB. Only levels
    // in [minDb, maxDb] are drawn.
    for (int k = 0; k < 14; ++k)
        if (const float level = -125.0f + 10.0f * static_cast<float> (k); shown (level))
            lineAt (level);

    g.setFont (Typography::makeLightFont (12.0f));
    for (const int j : levelLines (r))
    {
        g.setColour (c.gridColour);
        const float y = lineAt (dbLines[static_cast<size_t> (j)]);
        g.setColour (ColorPalette::axisTextColor);
        // Labels fill the left margin, right-aligned, in a 14 px box centred on the line.
        g.drawText (UILabels::Spectrum::dbLabels[j],
                    juce::Rectangle<int> (6, static_cast<int> (y - 7.0f), c.leftMargin - 14, 14),
                    juce::Justification::centredRight, true);
    }
}

void drawPianoStrip (juce::Graphics& g, const Config& c)
{
    const auto& r = c.range;
    const float h = static_cast<float> (c.pianoStripHeight);
    // The negated comparisons also reject NaN values.
    if (! (h > 0.0f) || ! (c.plotArea.getWidth() > 0.0f) || ! (r.minFreq < r.maxFreq))
        return;

    const juce::Rectangle<float> strip (c.plotArea.getX(), c.plotArea.getBottom(), c.plotArea.getWidth(), h);
    g.setColour (kPianoWhite);
    g.fillRect (strip);

    // Clamping to the range clips keys that are only partly visible to the plot edges.
    const auto noteX = [&] (float note)
    {
        return absoluteX (c, std::clamp (noteToFrequency (note), r.minFreq, r.maxFreq));
    };

    // Keeps log2 away from zero or negative input.
    const float lowestFreq = std::max (r.minFreq, 0.000001f);
    // Note span with one key of slack on each side, clamped to MIDI 0..127. For example, 20 Hz
    // gives floor(15.49) - 1 = 14, and 20 kHz gives ceil(135.08) + 1 = 137, which is clamped to
    // 127.
    const int low = std::clamp (static_cast<int> (std::floor (12.0f * std::log2 (lowestFreq / 440.0f) + 69.0f)) - 1, 0, 127);
    const int high = std::clamp (static_cast<int> (std::ceil (12.0f * std::log2 (r.maxFreq / 440.0f) + 69.0f)) + 1, 0, 127);

    g.setColour (kPianoSeparator);
    for (int n = low; n <= high; ++n)
    {
        if (isBlackKey (n))
            continue;

        // A white key's upper edge is the centre of the next black key, which later covers it.
        // Where no black key follows, the edge falls halfway to the next note.
        const float upper = isBlackKey (n + 1) ? static_cast<float> (n + 1) : static_cast<float> (n) + 0.5f;
        const float lower = isBlackKey (n - 1) ? static_cast<float> (n - 1) : static_cast<float> (n) - 0.5f;
        const float fu = noteToFrequency (upper);
        // A separator is drawn only inside the view and only when the key is at least 2.5 px wide,
        // so crowded low octaves do not turn into solid lines.
        if (r.minFreq < fu && fu < r.maxFreq && noteX (upper) - noteX (lower) >= 2.5f)
        {
            const float x = std::round (noteX (upper));
            g.drawVerticalLine (static_cast<int> (x), strip.getY(), strip.getBottom());
        }
    }

    const float blackHeight = kPianoBlackKeyShare * h;
    g.setColour (kPianoBlack);
    for (int n = low; n <= high; ++n)
    {
        if (! isBlackKey (n))
            continue;

        const float left = static_cast<float> (n) - kPianoBlackKeyHalfWidth;
        const float right = static_cast<float> (n) + kPianoBlackKeyHalfWidth;
        if (noteToFrequency (right) <= r.minFreq || noteToFrequency (left) >= r.maxFreq)
            continue;

        const float x0 = noteX (left);
        // Each black key is at least 1 px wide and covers the top share of the strip.
        g.fillRect (juce::Rectangle<float> (x0, strip.getY(), std::max (1.0f, noteX (right) - x0), blackHeight));
    }

    // Labels need at least 5 px of white below the black keys.
    if (h - blackHeight < 5.0f)
        return;

    const float labelHeight = std::min (h - blackHeight + 3.0f, h);
    g.setFont (Typography::makeFixedFont (std::min (labelHeight, 10.0f * Typography::textScale)));
    for (int n = low; n <= high; ++n)
    {
        if (n % 12 != 0)
            continue;

        const float x0 = noteX (static_cast<float> (n) - 0.5f);
        // A C key spans from half a note below it to the centre of C#, so the label is centred on
        // the white key. A label is drawn only if that span is at least 13 px.
        const float width = noteX (static_cast<float> (n + 1)) - x0;
        if (width >= 13.0f)
            g.drawText ("C" + juce::String (n / 12 - 1),
                        juce::Rectangle<float> (x0, strip.getY() + h - labelHeight, width, labelHeight),
                        juce::Justification::centred, false);
    }
}
}
