/*
 * Checks OctaveSmoothingStrategy and NoSmoothingStrategy in their two-step use. computeRanges
 * fills one SmoothingRange per bin from the bin count, sample rate and FFT size. apply then
 * replaces each bin of a decibel curve with the mean over that bin's range, using caller-owned
 * prefix and scratch buffers; prefix is one entry longer than the curve and scratch is the same
 * length. The cases trace exact range bounds, the averaged value at one bin, bin 0 left alone, the
 * exchange of storage and a constant curve at the largest size.
 */
#include "ui/views/SmoothingStrategy.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RangeCase
{
    float k;
    int bin, lo, hi;
};

// Each expected pair equals bin/k and bin*k rounded down, with lo kept at 1 or more and hi at the
// last bin or less. For example, 100/1.1224620 ≈ 89.09 gives 89 and 100*1.1224620 ≈ 112.2 gives
// 112, while bin 1 gives lo 1 rather than 0. At 4097 bins, bin 0's range stays {0, 0}.
TEST (SmoothingStrategyTest, OctaveRangesSpanTheBandAroundEachBin)
{
    const RangeCase cases[] = {
        { 1.1224620f, 100, 89, 112 },  // 1/3 octave
        { 1.1224620f, 3, 2, 3 },
        { 1.1224620f, 1, 1, 1 },
        { 1.1224620f, 4096, 3649, 4096 }, // clipped at the last bin
        { 1.0594631f, 100, 94, 105 },  // 1/6 octave
        { 1.0293022f, 100, 97, 102 },  // 1/12 octave
        { 1.0293022f, 10, 9, 10 },
    };

    for (const auto& c : cases)
    {
        std::vector<SmoothingRange> ranges;
        OctaveSmoothingStrategy (c.k).computeRanges (4097, 48000.0, 8192, ranges);
        ASSERT_EQ (ranges.size(), 4097u);
        EXPECT_EQ (ranges[0].lo, 0);
        EXPECT_EQ (ranges[0].hi, 0);
        EXPECT_EQ (ranges[static_cast<size_t> (c.bin)].lo, c.lo) << "k " << c.k << " bin " << c.bin;
        EXPECT_EQ (ranges[static_cast<size_t> (c.bin)].hi, c.hi) << "k " << c.k << " bin " << c.bin;
    }
}

TEST (SmoothingStrategyTest, MeanInDecibelsOverEachRange)
{
    // The width is hi - lo + 1 at bin 100: 112-89+1 = 24, 105-94+1 = 12 and 102-97+1 = 6. One 0 dB
    // bin among -90 dB bins then averages to -90*23/24 ≈ -86.25 for the first case.
    struct Case { float k; float width; };  // width of bin 100's range
    for (const auto& c : { Case { 1.1224620f, 24.0f }, Case { 1.0594631f, 12.0f }, Case { 1.0293022f, 6.0f } })
    {
        const OctaveSmoothingStrategy strategy (c.k);
        std::vector<SmoothingRange> ranges;
        strategy.computeRanges (1025, 44100.0, 2048, ranges);

        std::vector<float> curve (1025, -90.0f), prefix (1026), scratch (1025);
        curve[0] = 12.0f;     // bin 0 is never averaged
        curve[100] = 0.0f;
        const auto* original = curve.data();
        strategy.apply (curve, ranges, prefix, scratch);

        EXPECT_EQ (curve[0], 12.0f);
        EXPECT_NEAR (curve[100], -90.0f * (c.width - 1.0f) / c.width, 1.0e-3f) << "k " << c.k;
        EXPECT_EQ (curve[300], -90.0f);
        EXPECT_EQ (curve[1], -90.0f); // bin 0's value stays out of bin 1's range
        // The result is handed back by exchanging the storage.
        EXPECT_EQ (scratch.data(), original);
        EXPECT_EQ (scratch[100], 0.0f);
    }
}

TEST (SmoothingStrategyTest, ConstantCurveIsUnchangedAtTheLargestSize)
{
    const OctaveSmoothingStrategy strategy (1.1224620f);
    std::vector<SmoothingRange> ranges;
    strategy.computeRanges (32769, 96000.0, 65536, ranges);
    std::vector<float> curve (32769, -87.3f), prefix (32770), scratch (32769);
    strategy.apply (curve, ranges, prefix, scratch);
    for (size_t i = 0; i < curve.size(); ++i)
        ASSERT_NEAR (curve[i], -87.3f, 1.0e-3f) << "bin " << i;
}

// The ranges are pre-filled with {1, 2} to show that computeRanges writes nothing, and apply must
// return the curve unchanged.
TEST (SmoothingStrategyTest, NoSmoothingLeavesCurveAndRangesAlone)
{
    const NoSmoothingStrategy strategy;
    std::vector<SmoothingRange> ranges (5, SmoothingRange { 1, 2 });
    strategy.computeRanges (5, 44100.0, 8, ranges);
    EXPECT_EQ (ranges[3].hi, 2);

    std::vector<float> curve { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f }, prefix (6), scratch (5);
    strategy.apply (curve, ranges, prefix, scratch);
    EXPECT_EQ (curve, (std::vector<float> { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f }));
}
} // namespace
