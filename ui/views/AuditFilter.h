#pragma once

#include <juce_graphics/juce_graphics.h>

// State of the audition filter that a right-drag in the spectrum's plot runs.
struct AuditFilter
{
    bool active = false;
    float centreHz = 1000.0f;
    float q = 4.0f;
    juce::Path responsePath; // plot-local
    juce::Colour labelColour;
    juce::String label;
    int labelWidth = 0;
};
