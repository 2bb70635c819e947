#pragma once

#include "core/SharedTypes.h"

// The frequency and level axes of a spectrum view: maps frequencies to horizontal offsets and
// back, on a logarithmic or a linear axis. A plain value; it validates nothing, so whoever
// changes an edge keeps log2Span in step and the ranges non-empty.
struct DisplayRange
{
    float minFreq = 20.0f;
    float maxFreq = 20000.0f;
    float log2Span = 9.965784f; // log2 (maxFreq / minFreq)
    float minDb = -90.0f;
    float maxDb = 3.0f;
    FrequencyScale scale = FrequencyScale::Logarithmic;

    bool isLinear() const noexcept { return scale == FrequencyScale::Linear; }

    // Offset from the left edge of an axis `width` pixels wide; not clamped, so frequencies
    // outside the range land outside [0, width]. 0 for f <= 0 and for an empty range.
    float frequencyToX (float frequencyHz, float width) const noexcept;

    // Frequency at offset x, always within [minFreq, maxFreq].
    float xToFrequency (float x, float width) const noexcept;

    // Height of a level in a lane of the given top and height; the lane top for an empty range.
    float levelToY (float levelDb, float laneTop, float laneHeight) const noexcept;
};
