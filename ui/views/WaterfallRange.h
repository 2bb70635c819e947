#pragma once

#include "core/SharedTypes.h"

#include <algorithm>
#include <cmath>

// The waterfall's frequency and level range: maps frequencies to columns and back on a
// logarithmic or a linear axis. Whoever changes an edge keeps log2Span in step; nothing
// here validates.
struct WaterfallRange
{
    float minFreq = 20.0f;
    float maxFreq = 20000.0f;
    float log2Span = 9.9657843f; // log2 (20000 / 20)
    float minDb = -100.0f;
    float maxDb = 0.0f;
    FrequencyScale scale = FrequencyScale::Logarithmic;

    bool isLinear() const noexcept { return scale == FrequencyScale::Linear; }

    // Offset from the left edge of an axis `width` wide; not clamped, so frequencies outside
    // the range land outside [0, width].
    float frequencyToX (float frequencyHz, float width) const noexcept
    {
        if (frequencyHz <= 0.0f)
            return 0.0f;

        if (isLinear())
        {
            const float span = maxFreq - minFreq;
            return span > 0.0f ? (frequencyHz - minFreq) / span * width : 0.0f;
        }

        return log2Span != 0.0f ? std::log2 (frequencyHz / minFreq) / log2Span * width : 0.0f;
    }

    // Always within [minFreq, maxFreq].
    float xToFrequency (float x, float width) const noexcept
    {
        if (width <= 0.0f)
            return minFreq;

        const float t = x / width;
        const float f = isLinear() ? t * (maxFreq - minFreq) + minFreq : minFreq * std::exp2 (t * log2Span);
        return std::clamp (f, minFreq, maxFreq);
    }
};
