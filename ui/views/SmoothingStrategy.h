#pragma once

#include <vector>

// Inclusive range of input bins averaged into one output bin.
struct SmoothingRange
{
    int lo = 0;
    int hi = 0;
};

// How a spectrum curve in dB is smoothed across bins. The ranges are computed once per
// change of size or rate; apply runs every frame and must not allocate.
class ISmoothingStrategy
{
public:
    virtual ~ISmoothingStrategy() = default;

    virtual void computeRanges (int numBins, double sampleRate, int fftSize,
                                std::vector<SmoothingRange>& ranges) const = 0;

    // May exchange the storage of curve and scratch instead of copying.
    virtual void apply (std::vector<float>& curve, const std::vector<SmoothingRange>& ranges,
                        std::vector<float>& prefix, std::vector<float>& scratch) const = 0;
};

class NoSmoothingStrategy final : public ISmoothingStrategy
{
public:
    void computeRanges (int, double, int, std::vector<SmoothingRange>&) const override {}
    void apply (std::vector<float>&, const std::vector<SmoothingRange>&,
                std::vector<float>&, std::vector<float>&) const override {}
};

// Mean in dB over [f / k, f * k] around every bin, O(bins) through prefix sums.
class OctaveSmoothingStrategy final : public ISmoothingStrategy
{
public:
    explicit OctaveSmoothingStrategy (float bandwidthFactorToUse) noexcept
        : bandwidthFactor (bandwidthFactorToUse) {}

    void computeRanges (int numBins, double sampleRate, int fftSize,
                        std::vector<SmoothingRange>& ranges) const override;
    void apply (std::vector<float>& curve, const std::vector<SmoothingRange>& ranges,
                std::vector<float>& prefix, std::vector<float>& scratch) const override;

    float getBandwidthFactor() const noexcept { return bandwidthFactor; }

private:
    float bandwidthFactor;
};
