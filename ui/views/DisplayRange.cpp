/*
 * Converts between frequency, level and pixel offset using the range's stored edges and log2Span.
 */
#include "ui/views/DisplayRange.h"

#include <algorithm>
#include <cmath>

float DisplayRange::frequencyToX (float frequencyHz, float width) const noexcept
{
    // The negated test also sends NaN to 0.
    if (! (frequencyHz > 0.0f))
        return 0.0f;

    if (isLinear())
    {
        const float span = maxFreq - minFreq;
        return span > 0.0f ? (frequencyHz - minFreq) / span * width : 0.0f;
    }

    // With the defaults, 1000 Hz gives log2 (50) / 9.966, about 0.566 of the width.
    return log2Span != 0.0f ? std::log2 (frequencyHz / minFreq) / log2Span * width : 0.0f;
}

float DisplayRange::xToFrequency (float x, float width) const noexcept
{
    if (! (width > 0.0f))
        return minFreq;

    const float t = x / width;
    const float f = isLinear() ? t * (maxFreq - minFreq) + minFreq
                               : minFreq * std::exp2 (t * log2Span);
    if (! (f >= minFreq)) // a NaN lands on the lower edge
        return minFreq;
    return std::min (f, maxFreq);
}

float DisplayRange::levelToY (float levelDb, float laneTop, float laneHeight) const noexcept
{
    // Equal edges would divide by zero.
    if (maxDb == minDb)
        return laneTop;

    return laneTop + (1.0f - (levelDb - minDb) / (maxDb - minDb)) * laneHeight;
}
