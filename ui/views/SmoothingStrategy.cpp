#include "ui/views/SmoothingStrategy.h"

#include <algorithm>
#include <cmath>
#include <utility>

void OctaveSmoothingStrategy::computeRanges (int numBins, double sampleRate, int fftSize,
                                             std::vector<SmoothingRange>& ranges) const
{
    if (numBins <= 0)
        return;

    ranges.resize (static_cast<size_t> (numBins));
    ranges[0] = { 0, 0 };

    const auto binHz = static_cast<float> (sampleRate / fftSize);
    const bool usable = std::isfinite (binHz) && binHz > 0.0f && bandwidthFactor > 0.0f;

    for (int j = 1; j < numBins; ++j)
    {
        if (! usable)
        {
            ranges[static_cast<size_t> (j)] = { j, j };
            continue;
        }

        const float f = static_cast<float> (j) * binHz;
        const int lo = std::max (1, static_cast<int> (f / bandwidthFactor / binHz));
        const int hi = std::min (numBins - 1, static_cast<int> (f * bandwidthFactor / binHz));
        ranges[static_cast<size_t> (j)] = { std::min (lo, j), std::max (hi, j) };
    }
}

void OctaveSmoothingStrategy::apply (std::vector<float>& curve, const std::vector<SmoothingRange>& ranges,
                                     std::vector<float>& prefix, std::vector<float>& scratch) const
{
    const size_t size = curve.size();

    // Every range must lie inside the curve; anything else is a caller out of step.
    if (size == 0 || ranges.size() != size || scratch.size() != size || prefix.size() < size + 1)
        return;

    // Summed in double: a float running sum over 32768 bins drifts by up to an eighth of a
    // decibel in the top octave; stored as float the error stays below 0.001 dB.
    double running = 0.0;
    prefix[0] = 0.0f;
    for (size_t i = 0; i < size; ++i)
    {
        running += static_cast<double> (curve[i]);
        prefix[i + 1] = static_cast<float> (running);
    }

    scratch[0] = curve[0];
    for (size_t j = 1; j < size; ++j)
    {
        const auto& range = ranges[j];
        scratch[j] = (prefix[static_cast<size_t> (range.hi) + 1] - prefix[static_cast<size_t> (range.lo)])
                     / static_cast<float> (range.hi - range.lo + 1);
    }

    std::swap (curve, scratch);
}
