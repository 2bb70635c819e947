/*
 * Formats the spectrum's hover readout and places its box. freqToNote rounds a frequency to the
 * nearest equal-tempered note relative to A4 at 440 Hz. boxBounds positions the box beside the
 * pointer inside the plot.
 */
#include "ui/views/SpectrumTooltip.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace SpectrumTooltip
{
namespace
{
constexpr std::array<const char*, 12> kNoteNames { "C", "C#", "D", "D#", "E", "F",
                                                   "F#", "G", "G#", "A", "A#", "B" };
constexpr float kLowestNoteHz = 8.18f;
}

juce::String freqToNote (float frequencyHz)
{
    // The negated test also turns away NaN, which fails every comparison.
    if (! (frequencyHz >= kLowestNoteHz))
        return {};

    // Fractional MIDI note. For 440 Hz, m = 69, so n = 69, name index 69 % 12 = 9 ("A"), octave 69
    // / 12 - 1 = 4, giving "A4".
    const double m = 12.0 * std::log2 (static_cast<double> (frequencyHz) / 440.0) + 69.0;
    const auto n = static_cast<int> (std::round (m));
    // m - n lies within half a note, so cents run from -50 to +50.
    const auto cents = static_cast<int> (std::round (100.0 * (m - n)));

    juce::String text (kNoteNames[static_cast<size_t> (((n % 12) + 12) % 12)]);
    text << juce::String (n / 12 - 1);
    if (cents > 0)
        text << " +" << cents << juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));
    else if (cents < 0)
        text << " " << cents << juce::String (juce::CharPointer_UTF8 ("\xc2\xa2"));
    return text;
}

juce::String frequencyText (float frequencyHz)
{
    if (frequencyHz >= 1000.0f)
        return juce::String (frequencyHz / 1000.0f, 2) + " kHz";
    // Truncates, so 999.9 Hz reads "999 Hz".
    return juce::String (static_cast<int> (frequencyHz)) + " Hz";
}

juce::String levelText (float levelDb)
{
    return juce::String (levelDb, 1) + " dB";
}

juce::Rectangle<float> boxBounds (juce::Point<float> hover, float boxWidth, float boxHeight,
                                  const juce::Rectangle<float>& plotArea) noexcept
{
    float x = hover.x + kCursorGap;
    // With the pointer at x 500, a 146 wide box and the plot's right edge at 600, 512 + 146 passes
    // 600, so the box moves to 500 - 146 - 12 = 342.
    if (x + boxWidth > plotArea.getRight())
        x = hover.x - boxWidth - kCursorGap;
    x = x < plotArea.getX() ? plotArea.getX() : std::min (x, plotArea.getRight() - boxWidth);

    float y = hover.y - boxHeight - kAboveCursor;
    y = y < plotArea.getY() ? plotArea.getY() : std::min (y, plotArea.getBottom() - boxHeight);

    return { x, y, boxWidth, boxHeight };
}
}
