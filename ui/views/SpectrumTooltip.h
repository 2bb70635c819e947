#pragma once

#include <juce_graphics/juce_graphics.h>

// Texts and placement of the spectrum's hover readout.
namespace SpectrumTooltip
{
constexpr float kMinBoxWidth = 146.0f;
constexpr float kCursorGap = 12.0f;
constexpr float kAboveCursor = 8.0f;

// Nearest note with octave and the cents off it ("A4", "A4 +23¢", "A4 -20¢"); empty below
// the lowest MIDI note.
juce::String freqToNote (float frequencyHz);
// "2.50 kHz" from 1 kHz up, "999 Hz" below.
juce::String frequencyText (float frequencyHz);
// "-12.3 dB".
juce::String levelText (float levelDb);

// The readout box of the given size for a pointer at `hover`: right of and above the
// pointer, flipped to its left when it would pass the plot's right edge, and kept inside
// the plot where the plot is large enough.
juce::Rectangle<float> boxBounds (juce::Point<float> hover, float boxWidth, float boxHeight,
                                  const juce::Rectangle<float>& plotArea) noexcept;
}
