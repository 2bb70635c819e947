#pragma once

#include "ui/views/DisplayRange.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// One guide line: a straight slope through a level at 1 kHz.
struct ReferenceLineConfig
{
    float slope = 0.0f;     // dB per octave
    float anchorDb = -30.0f; // level at 1000 Hz
    juce::Colour colour;
    juce::String label;
    bool enabled = false;
};

// The spectrum's six guide-line slots, of which the first `count` are in use. Slots at or
// beyond the count always hold the line that a newly used slot gets.
class ReferenceLines
{
public:
    static constexpr int kMaxLines = 6;
    static constexpr int kDefaultCount = 4;

    ReferenceLines();

    // "Flat", "Pink", "Beige" and "Red", all disabled.
    static const std::array<ReferenceLineConfig, kDefaultCount>& defaultLineUp();
    // The line a newly used slot gets: "Line " + (index + 1), flat at -30 dB, enabled.
    static ReferenceLineConfig makeAddedLine (int index);

    ReferenceLineConfig& operator[] (int index) noexcept { return lines[static_cast<size_t> (index)]; }
    const ReferenceLineConfig& operator[] (int index) const noexcept { return lines[static_cast<size_t> (index)]; }

    // Draws the enabled lines over the plot (in each lane in split view), tilted further by
    // the analyser's own slope, and the legend of the labelled ones at the upper left.
    void paint (juce::Graphics& g, const juce::Rectangle<float>& plotArea, const DisplayRange& range, float slope,
                bool splitView) const;

    std::array<ReferenceLineConfig, kMaxLines> lines;
    int count = kDefaultCount;
};
