#pragma once

#include "ui/views/DisplayRange.h"

#include <juce_graphics/juce_graphics.h>

// State of the audition filter that a right-drag in the spectrum's plot runs, with the
// response curve and the frequency label that the spectrum draws while it runs.
struct AuditFilter
{
    static constexpr int kResponsePoints = 256;
    static constexpr float kMinQ = 0.5f;
    static constexpr float kMaxQ = 10.0f;

    bool active = false;
    float centreHz = 1000.0f;
    float q = 4.0f;
    juce::Path responsePath; // plot-local
    juce::Colour labelColour;
    juce::String label;
    int labelWidth = 0;

    // Q for a pointer at share r of the plot's height from the top: the top gives the
    // narrowest band, the bottom the widest; outside the plot the nearest edge's value.
    static float qForHeightShare (float r) noexcept;

    // The response of two cascaded band-pass sections, across the range on a log spacing.
    void buildFilterPath (float width, float height, const DisplayRange& range);
    void updateLabel();
    // Response and label over the given plot area.
    void paint (juce::Graphics& g, const juce::Rectangle<float>& plotArea, const DisplayRange& range,
                const juce::Colour& backgroundColour) const;

    static const juce::Font& labelFont();
};
