/*
 * Tests ReassignedSpectrogram's derivative window, its moving a tone between bins to the true
 * frequency and a single column, its level gate above the floor, its channel choice and its
 * handling of silent or non-finite frames. Each row test calls setup with an order, rate and floor
 * dB, then prepareColumns, and fills a circular Frame with a sine. It then hands the frame to
 * computeRow with a DisplayRange from rangeFor. The row that comes back holds one dB value per
 * column and is scanned with litColumns.
 */
#include "ui/views/ReassignedSpectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int kColumns = 1000;

// The lowest frequency is the bin spacing, rate over 2^order, but never below 20 Hz, and the
// highest is Nyquist. At 48 kHz and order 11 that gives 23.4375 Hz to 24000 Hz, so log2Span is
// exactly 10. At order 12 the spacing of 11.7 Hz is raised to 20 Hz.
DisplayRange rangeFor (double sampleRate, int order)
{
    DisplayRange range;
    range.minFreq = std::max (20.0f, static_cast<float> (sampleRate / (1 << order)));
    range.maxFreq = static_cast<float> (sampleRate * 0.5);
    range.log2Span = std::log2 (range.maxFreq / range.minFreq);
    return range;
}

// A circular history of N samples whose oldest sample sits at readIndex.
struct Frame
{
    // right is built as a copy of left, which is declared first, so both channels start as n
    // zeros; the silence test relies on that.
    Frame (int size, int readIndexToUse) : left (static_cast<size_t> (size)), right (left), readIndex (readIndexToUse) {}

    void setSine (double frequency, double sampleRate, float leftAmplitude, float rightAmplitude)
    {
        const int n = static_cast<int> (left.size());
        for (int i = 0; i < n; ++i)
        {
            // Sample i of the tone goes i slots after readIndex, wrapping. With n 2048 and
            // readIndex 1234, sample 900 lands in slot 86.
            const auto slot = static_cast<size_t> ((readIndex + i) % n);
            const auto s = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate + 0.3));
            left[slot] = leftAmplitude * s;
            right[slot] = rightAmplitude * s;
        }
    }

    std::vector<float> left, right;
    int readIndex;
};

// Only columns strictly above floorDb count, so a column left at exactly the floor is never lit.
std::vector<int> litColumns (const std::vector<float>& row, float floorDb)
{
    std::vector<int> lit;
    for (size_t c = 0; c < row.size(); ++c)
        if (row[c] > floorDb)
            lit.push_back (static_cast<int> (c));
    return lit;
}

TEST (ReassignedSpectrogramTest, DerivativeWindowIsTheWindowsSlopePerSample)
{
    ReassignedSpectrogram spectrogram;
    spectrogram.setup (11, 48000.0, -100.0f);
    const auto& w = spectrogram.getWindow();
    const auto& dw = spectrogram.getDerivativeWindow();
    const int n = spectrogram.getFftSize();

    EXPECT_NEAR (w[0], 0.00006f, 1.0e-5f); // periodic: starts near 0, peaks at N/2
    EXPECT_NEAR (w[static_cast<size_t> (n / 2)], 1.0f, 1.0e-5f);
    for (int i = 1; i < n - 1; i += 37)
    {
        // The central difference spans two samples, so halving it gives the slope per sample.
        const float slope = (w[static_cast<size_t> (i + 1)] - w[static_cast<size_t> (i - 1)]) * 0.5f;
        EXPECT_NEAR (dw[static_cast<size_t> (i)], slope, 2.0e-6f) << "sample " << i;
    }
}

struct ToneCase
{
    std::string name;
    int order;
    double sampleRate;
    // The bin number's fraction sets how far the tone sits from a bin centre; 30.0 puts it on one.
    double bin; // tone position in bins, fractional between two bins
};

class ReassignedToneTest : public testing::TestWithParam<ToneCase>
{
};

// The whole main lobe of a tone between two bins moves to the tone's true frequency and
// lands in one column, instead of lighting the columns of the neighbouring bins.
TEST_P (ReassignedToneTest, MainLobeMovesToTheTrueFrequencyAndOneColumn)
{
    const auto& param = GetParam();
    ReassignedSpectrogram spectrogram;
    spectrogram.setup (param.order, param.sampleRate, -100.0f);
    spectrogram.prepareColumns (kColumns);
    const int n = spectrogram.getFftSize();
    const double binHz = param.sampleRate / n;
    const double frequency = param.bin * binHz;
    const auto range = rangeFor (param.sampleRate, param.order);

    // An oldest sample in the middle of the buffer makes computeRow unwrap the circle rather than
    // read it in order.
    Frame frame (n, 1234 % n);
    frame.setSine (frequency, param.sampleRate, 0.5f, 0.5f);
    std::vector<float> row (kColumns);
    spectrogram.computeRow (frame.left.data(), frame.right.data(), frame.readIndex, 0, range, row.data(), kColumns);

    // This checks six bins around the lobe, for example bins 38 to 43 for bin 40.5. Each must be
    // reassigned to within 1% of a bin; at 48 kHz and order 11 that is about 0.23 Hz.
    const int centre = static_cast<int> (std::floor (param.bin));
    for (int k = centre - 2; k <= centre + 3; ++k)
        EXPECT_NEAR (spectrogram.getReassignedFrequencies()[static_cast<size_t> (k)], frequency, 0.01 * binHz)
            << "bin " << k;

    // Everything of the main lobe within 40 dB of its peak lands in the tone's column; the
    // faint bins by the lobe's nulls, where the phase is least reliable, at most next to it.
    const float x = range.frequencyToX (static_cast<float> (frequency), kColumns);
    // A tone near a column boundary could round to either neighbour, so the column test is
    // meaningful only away from it.
    ASSERT_GT (std::abs (x - std::floor (x) - 0.5f), 0.05f) << "tone too close to a column edge for this check";
    const auto strong = litColumns (row, -50.0f);
    ASSERT_EQ (strong.size(), 1u);
    EXPECT_EQ (strong[0], juce::roundToInt (x));
    for (int c : litColumns (row, -100.0f))
        EXPECT_LE (std::abs (c - strong[0]), 1) << "column " << c << " at " << row[static_cast<size_t> (c)] << " dB";

    // The strongest bin of a 0.5 tone: -6 dB less the window's loss between bins (< 0.9 dB).
    EXPECT_LE (row[static_cast<size_t> (strong[0])], -5.9f);
    EXPECT_GE (row[static_cast<size_t> (strong[0])], -7.0f);
}

INSTANTIATE_TEST_SUITE_P (Tones, ReassignedToneTest,
                          testing::Values (ToneCase { "Order11_48k_HalfBin", 11, 48000.0, 40.5 },
                                           ToneCase { "Order12_48k_QuarterBin", 12, 48000.0, 85.25 },
                                           ToneCase { "Order13_48k_ThirdBin", 13, 48000.0, 700.33 },
                                           ToneCase { "Order12_44k_HalfBin", 12, 44100.0, 500.5 },
                                           ToneCase { "Order13_192k_HalfBin", 13, 192000.0, 60.5 },
                                           ToneCase { "Order11_192k_OnBin", 11, 192000.0, 30.0 }),
                          [] (const testing::TestParamInfo<ToneCase>& info) { return info.param.name; });

struct GateCase
{
    std::string name;
    float levelDb; // of the tone on a bin centre
    // Whether the tone is expected to light exactly one column.
    bool lit;
};

class ReassignedGateTest : public testing::TestWithParam<GateCase>
{
};

// Bins quieter than 12 dB above the floor contribute nothing.
TEST_P (ReassignedGateTest, OnlyBinsTwelveDecibelsAboveTheFloorTakePart)
{
    const auto& param = GetParam();
    ReassignedSpectrogram spectrogram;
    spectrogram.setup (12, 48000.0, -100.0f);
    spectrogram.prepareColumns (kColumns);
    const auto range = rangeFor (48000.0, 12);

    Frame frame (4096, 0);
    const auto amplitude = juce::Decibels::decibelsToGain (param.levelDb);
    // Bin 200 of 4096 at 48 kHz is 2343.75 Hz, on a bin centre, so the column shows the tone's
    // level with no loss between bins. With a -100 dB floor the gate sits at -88 dB, which is why
    // -89 stays dark and -86 is lit.
    frame.setSine (200.0 * 48000.0 / 4096.0, 48000.0, amplitude, amplitude);
    std::vector<float> row (kColumns);
    spectrogram.computeRow (frame.left.data(), frame.right.data(), 0, 0, range, row.data(), kColumns);

    const auto lit = litColumns (row, -100.0f);
    if (! param.lit)
    {
        EXPECT_TRUE (lit.empty());
        return;
    }
    ASSERT_EQ (lit.size(), 1u);
    // A lit column reports the tone's own level within 0.1 dB.
    EXPECT_NEAR (row[static_cast<size_t> (lit[0])], param.levelDb, 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Levels, ReassignedGateTest,
                          testing::Values (GateCase { "Minus95dB", -95.0f, false },
                                           GateCase { "Minus89dB", -89.0f, false },
                                           GateCase { "Minus86dB", -86.0f, true },
                                           GateCase { "Minus40dB", -40.0f, true },
                                           GateCase { "FullScale", 0.0f, true }),
                          [] (const testing::TestParamInfo<GateCase>& info) { return info.param.name; });

// Mode 1 analyses the left channel alone; every other mode the mono sum.
TEST (ReassignedSpectrogramTest, ChannelModeChoosesLeftOrTheSum)
{
    ReassignedSpectrogram spectrogram;
    spectrogram.setup (12, 48000.0, -100.0f);
    spectrogram.prepareColumns (kColumns);
    const auto range = rangeFor (48000.0, 12);

    Frame frame (4096, 0);
    // The tone is only on the right channel at full scale, so mode 1 sees silence. Modes 0 and 3
    // expect -6.02 dB, which is 20·log10(0.5), the level a mono sum of (L+R)/2 gives.
    frame.setSine (300.0 * 48000.0 / 4096.0, 48000.0, 0.0f, 1.0f); // right only
    std::vector<float> row (kColumns);

    spectrogram.computeRow (frame.left.data(), frame.right.data(), 0, 1, range, row.data(), kColumns);
    EXPECT_TRUE (litColumns (row, -100.0f).empty());

    for (int mode : { 0, 3 })
    {
        spectrogram.computeRow (frame.left.data(), frame.right.data(), 0, mode, range, row.data(), kColumns);
        const auto lit = litColumns (row, -100.0f);
        ASSERT_EQ (lit.size(), 1u) << "mode " << mode;
        EXPECT_NEAR (row[static_cast<size_t> (lit[0])], -6.02f, 0.1f) << "mode " << mode;
    }
}

TEST (ReassignedSpectrogramTest, SilenceAndNonFiniteFramesStayAtTheFloor)
{
    ReassignedSpectrogram spectrogram;
    spectrogram.setup (11, 48000.0, -100.0f);
    spectrogram.prepareColumns (kColumns);
    const auto range = rangeFor (48000.0, 11);

    Frame frame (2048, 0);
    // The row is prefilled above the floor, so an empty result proves computeRow rewrote every
    // column for a silent frame.
    std::vector<float> row (kColumns, 5.0f);
    spectrogram.computeRow (frame.left.data(), frame.right.data(), 0, 0, range, row.data(), kColumns);
    EXPECT_TRUE (litColumns (row, -100.0f).empty());

    frame.setSine (1000.0, 48000.0, 0.5f, 0.5f);
    // A single NaN on the left and an infinity on the right, in an otherwise valid tone, must
    // leave every column at exactly the floor. No bin of that frame takes part.
    frame.left[100] = std::numeric_limits<float>::quiet_NaN();
    frame.right[200] = std::numeric_limits<float>::infinity();
    spectrogram.computeRow (frame.left.data(), frame.right.data(), 0, 0, range, row.data(), kColumns);
    for (float level : row)
        EXPECT_EQ (level, -100.0f);
}
} // namespace
