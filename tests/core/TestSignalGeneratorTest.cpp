/*
 * Tests TestSignalGenerator directly: process fills a block, reading its parameters from seven
 * atomics that setParameterPointers points it at, after restart has fixed the sample rate. Output
 * is compared sample by sample with closed forms: a sine that advances its phase before each
 * write, a linear sweep over three decades, and white and pink noise rebuilt by separate reference
 * generators. Further tests cover stereo modes, DC offset, limits, channel counts and what restart
 * keeps or resets, and one measures the spectral slope with an FFT.
 */
#include "core/TestSignalGenerator.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
// 10^(-18/20), the amplitude of the default -18 dB level.
constexpr float minus18Db = 0.12589254f;

// The seven parameters as raw values, defaults except that the generator is on.
struct Params
{
    std::atomic<float> enable { 1.0f }, type { 0.0f }, freq { 1000.0f }, levelDb { -18.0f },
        stereo { 0.0f }, sweepRate { 10.0f }, dcPercent { 0.0f };

    // Hands out the seven atomics in the order ParameterPointers takes them; since Generator
    // declares params before gen, the atomics outlive the generator that reads them.
    TestSignalGenerator::ParameterPointers pointers() const
    {
        return { &enable, &type, &freq, &levelDb, &stereo, &sweepRate, &dcPercent };
    }
};

struct Generator
{
    // Wires the generator to the fixture's atomics and restarts it at rate, so each test starts
    // with phase zero and the sweep at 20 Hz.
    explicit Generator (double rate = 48000.0)
    {
        gen.setParameterPointers (params.pointers());
        gen.restart (rate);
    }

    juce::AudioBuffer<float> run (int numSamples, int numChannels = 2, float fill = 0.5f)
    {
        juce::AudioBuffer<float> block (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), fill, numSamples);
        gen.process (block);
        return block;
    }

    Params params;
    TestSignalGenerator gen;
};

// An implementation of the 48-bit generator written apart from the framework's, so that
// a change of seed or draw shows up as a different sequence.
struct ReferenceLcg
{
    std::uint64_t state;

    float nextBipolar()
    {
        state = (state * 0x5DEECE66DULL + 11) & ((std::uint64_t (1) << 48) - 1);
        const auto u = static_cast<std::uint32_t> (state >> 16);
        // The top 32 of the 48 bits become a fraction in [0, 1); float division rounds u near 2^32
        // up to 1.0f, so the fraction is held at 1 - 2^-23, and u = 0 maps to -1.
        const auto f = std::min (static_cast<float> (u) / 4294967296.0f, 1.0f - 0x1p-23f);
        return 2.0f * f - 1.0f;
    }
};

// The refined pink filter as published, written out apart from the generator's.
struct ReferencePink
{
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;

    float next (float w)
    {
        b0 = 0.99886f * b0 + 0.0555179f * w;
        b1 = 0.99332f * b1 + 0.0750759f * w;
        b2 = 0.96900f * b2 + 0.1538520f * w;
        b3 = 0.86650f * b3 + 0.3104856f * w;
        b4 = 0.55000f * b4 + 0.5329522f * w;
        b5 = -0.7616f * b5 - 0.0168980f * w;
        const float pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w) * 0.11f;
        // b6 takes the current input only after the sum, so its term reaches the output one sample
        // late; swapping these two lines would change every value.
        b6 = 0.115926f * w;
        return pink;
    }
};

TEST (TestSignalGenerator, DefaultSineStartsOneStepInAndPeaksAtTheLevel)
{
    Generator g;
    const auto block = g.run (48000);
    const auto step = twoPi * 1000.0 / 48000.0;

    // 0.1259 · sin(2π · 1000 / 48000) ≈ 0.0164320, so the first sample is one phase step in, not
    // zero.
    EXPECT_NEAR (block.getSample (0, 0), 0.0164320f, 1.0e-6f);
    for (int i : { 0, 1, 11, 23, 1000, 47999 })
        EXPECT_NEAR (block.getSample (0, i), minus18Db * std::sin ((i + 1) * step), 1.0e-6) << i;

    // At 1 kHz and 48 kHz one cycle spans 48 samples, so index 11 lands on 12 steps, exactly π/2,
    // and the peak equals the level.
    EXPECT_NEAR (block.getMagnitude (0, 0, 48000), minus18Db, 1.0e-6f);
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (block.getSample (0, i), block.getSample (1, i)) << i;
}

TEST (TestSignalGenerator, SineFrequencyAndLevelAreLimited)
{
    struct Case { float freq, level, expectedFreq, expectedAmp; };
    // Frequencies are held to 20 Hz to 20 kHz. At -100 dB the output must be fully muted: 1e-5
    // times the eighth sample's sine of about 0.44 would give 4.4e-6, above the 1e-6 tolerance.
    const Case cases[] = {
        { 5.0f, -18.0f, 20.0f, minus18Db },
        { 30000.0f, -18.0f, 20000.0f, minus18Db },
        { 440.0f, 0.0f, 440.0f, 1.0f },
        { 440.0f, -100.0f, 440.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Generator g;
        g.params.freq = c.freq;
        g.params.levelDb = c.level;
        const auto block = g.run (8);
        const auto step = twoPi * c.expectedFreq / 48000.0;
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (block.getSample (0, i), c.expectedAmp * std::sin ((i + 1) * step), 1.0e-6)
                << c.freq << " Hz, " << c.level << " dB, sample " << i;
    }
}

TEST (TestSignalGenerator, SweepStepFollowsTheRate)
{
    struct Case { double sampleRate; float rate; double stepHz; };
    // The sweep rises linearly by 19980 Hz over 3 · rate seconds, so the step is 19980 / (3 · rate
    // · sampleRate), 0.013875 Hz at 10 s and 48 kHz; rates are held to 1 to 60 s per decade.
    const Case cases[] = {
        { 48000.0, 10.0f, 0.013875 },
        { 48000.0, 1.0f, 0.13875 },
        { 44100.0, 60.0f, 19980.0 / (180.0 * 44100.0) },
        { 48000.0, 0.25f, 0.13875 },  // limited to 1 s per decade
        { 48000.0, 100.0f, 19980.0 / (180.0 * 48000.0) },
    };
    for (const auto& c : cases)
    {
        Generator g (c.sampleRate);
        g.params.type = TestSignalGenerator::sweep;
        g.params.sweepRate = c.rate;

        const auto first = g.run (1);
        EXPECT_NEAR (g.gen.getSweepFrequencyHz(), 20.0 + c.stepHz, 1.0e-9) << c.rate;
        // The frequency steps before the phase does, so the first sample uses 20 Hz plus one step.
        EXPECT_NEAR (first.getSample (0, 0), minus18Db * std::sin (twoPi * (20.0 + c.stepHz) / c.sampleRate), 1.0e-7);

        g.run (999);
        EXPECT_NEAR (g.gen.getSweepFrequencyHz(), 20.0 + 1000 * c.stepHz, 1.0e-7) << c.rate;
    }
}

TEST (TestSignalGenerator, SweepWrapsToTwentyHertzAfterThreeDecades)
{
    Generator g;
    g.params.type = TestSignalGenerator::sweep;

    // At 10 s per decade the sawtooth period is 30 s.
    const int period = 30 * 48000;
    double highest = 0.0;
    juce::AudioBuffer<float> block (2, 4800);
    // Runs 299 blocks, stopping 4800 samples short of the 1,440,000-sample period; the sweep stays
    // below 20 kHz and ends at 20 + 1435200 · 0.013875 ≈ 19933 Hz.
    for (int done = 0; done < period - 4800; done += 4800)
    {
        g.gen.process (block);
        highest = std::max (highest, g.gen.getSweepFrequencyHz());
    }
    EXPECT_LT (highest, 20000.0);
    EXPECT_GT (g.gen.getSweepFrequencyHz(), 19930.0);

    // After 4790 more samples it stands near 19999.86 Hz; the next 20 cross the period, and the
    // frequency starts again from 20 Hz, fewer than 11 steps above it.
    g.run (4800 - 10);
    EXPECT_GT (g.gen.getSweepFrequencyHz(), 19999.8);
    g.run (20);
    EXPECT_GT (g.gen.getSweepFrequencyHz(), 20.0);
    EXPECT_LT (g.gen.getSweepFrequencyHz(), 20.0 + 11 * 0.013875);
}

TEST (TestSignalGenerator, NoiseSequencesAreFixedBySeed)
{
    struct Case { int type; int stereo; };
    const Case cases[] = {
        { TestSignalGenerator::whiteNoise, TestSignalGenerator::mono },
        { TestSignalGenerator::pinkNoise, TestSignalGenerator::mono },
        { TestSignalGenerator::whiteNoise, TestSignalGenerator::decorrelated },
        { TestSignalGenerator::pinkNoise, TestSignalGenerator::quadrature },
    };
    for (const auto& c : cases)
    {
        // Two instances must produce identical samples, so the sequences depend only on the fixed
        // seeds.
        Generator a, b;
        for (auto* g : { &a, &b })
        {
            g->params.type = static_cast<float> (c.type);
            g->params.stereo = static_cast<float> (c.stereo);
        }

        ReferenceLcg left { TestSignalGenerator::kNoiseLeftSeed }, right { TestSignalGenerator::kNoiseRightSeed };
        ReferencePink pinkL, pinkR;
        const bool pink = c.type == TestSignalGenerator::pinkNoise;
        // In mono the right channel copies the left and draws nothing; in the other modes here it
        // has its own sequence from the right seed and must differ from the left on every sample.
        const bool ownRight = c.stereo != TestSignalGenerator::mono;

        // Three blocks of 256 check that each sequence carries on across calls rather than
        // restarting per block.
        for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
        {
            const auto blockA = a.run (256);
            const auto blockB = b.run (256);
            for (int i = 0; i < 256; ++i)
            {
                const auto wl = left.nextBipolar();
                const auto expectedL = minus18Db * (pink ? pinkL.next (wl) : wl);
                auto expectedR = expectedL;
                if (ownRight)
                {
                    const auto wr = right.nextBipolar();
                    expectedR = minus18Db * (pink ? pinkR.next (wr) : wr);
                }
                ASSERT_FLOAT_EQ (blockA.getSample (0, i), expectedL) << c.type << "/" << c.stereo << " at " << i;
                ASSERT_FLOAT_EQ (blockA.getSample (1, i), expectedR) << c.type << "/" << c.stereo << " at " << i;
                ASSERT_EQ (blockA.getSample (0, i), blockB.getSample (0, i));
                ASSERT_EQ (blockA.getSample (1, i), blockB.getSample (1, i));
                if (ownRight)
                {
                    ASSERT_NE (blockA.getSample (0, i), blockA.getSample (1, i)) << i;
                }
            }
        }
    }
}

TEST (TestSignalGenerator, RestartContinuesTheNoiseButClearsThePinkFilter)
{
    Generator restarted, reference;
    for (auto* g : { &restarted, &reference })
        g->params.type = TestSignalGenerator::whiteNoise;
    const auto first = restarted.run (64);
    // restart without a rate leaves the noise sequence where it was, so the next block equals the
    // second block of an instance never restarted.
    restarted.gen.restart();
    const auto afterRestart = restarted.run (64);
    reference.run (64);
    const auto second = reference.run (64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (afterRestart.getSample (0, i), second.getSample (0, i));
    EXPECT_NE (afterRestart.getSample (0, 0), first.getSample (0, 0));

    // Pink: after a restart the filter starts from zero on the continued white sequence.
    Generator pink;
    pink.params.type = TestSignalGenerator::pinkNoise;
    pink.params.stereo = TestSignalGenerator::decorrelated;
    pink.run (500);
    pink.gen.restart();
    const auto block = pink.run (4);
    ReferenceLcg lcgL { TestSignalGenerator::kNoiseLeftSeed }, lcgR { TestSignalGenerator::kNoiseRightSeed };
    // Replays the 500 draws per channel the first run used, so the fresh filters are fed from draw
    // 501 onward.
    for (int i = 0; i < 500; ++i)
    {
        lcgL.nextBipolar();
        lcgR.nextBipolar();
    }
    ReferencePink freshL, freshR;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (block.getSample (0, i), minus18Db * freshL.next (lcgL.nextBipolar())) << i;
        EXPECT_FLOAT_EQ (block.getSample (1, i), minus18Db * freshR.next (lcgR.nextBipolar())) << i;
    }
}

// Mean power density in dB of the left channel over third-octave bands from 100 Hz to 10 kHz,
// fitted by a line over log2 of frequency; returns the slope in dB per octave and the worst
// band's distance from the line.
std::pair<double, double> measureSlope (TestSignalGenerator& gen)
{
    // 2^13 = 8192-point transforms over 400 consecutive blocks, about 68 s at 48 kHz; bins are
    // 48000 / 8192 ≈ 5.86 Hz apart.
    constexpr int order = 13, size = 1 << order, segments = 400;
    constexpr double rate = 48000.0;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<float> data (2 * size);
    juce::AudioBuffer<float> block (2, size);

    for (int s = 0; s < segments; ++s)
    {
        gen.process (block);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + size, data.begin());
        window.multiplyWithWindowingTable (data.data(), size);
        // Squared magnitudes are summed per bin over all segments; window and count scale every
        // bin alike, which shifts the fitted line but not its slope.
        fft.performFrequencyOnlyForwardTransform (data.data(), true);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += double (data[k]) * data[k];
    }

    std::vector<double> xs, ys;
    // Bands start at 100 Hz and grow by 2^(1/3) while the upper edge stays within 10 kHz plus a
    // rounding margin, giving 19 bands, the last from 6400 to about 8063 Hz.
    for (double lo = 100.0; lo * std::cbrt (2.0) <= 10000.0 * 1.0001; lo *= std::cbrt (2.0))
    {
        const auto hi = lo * std::cbrt (2.0);
        double sum = 0.0;
        int bins = 0;
        // Bins from ceil(lo · size / rate) to below hi · size / rate: the first band, 100 to 126
        // Hz, spans 17.07 to 21.5 and so takes bins 18 to 21.
        for (int k = int (std::ceil (lo * size / rate)); k < hi * size / rate; ++k, ++bins)
            sum += power[size_t (k)];
        // Each band sits at log2 of its geometric centre with 10·log10 of its mean bin power, so
        // the least-squares slope comes out in dB per octave and worst is the largest residual.
        xs.push_back (std::log2 (std::sqrt (lo * hi)));
        ys.push_back (10.0 * std::log10 (sum / bins));
    }

    const auto n = double (xs.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        sx += xs[i]; sy += ys[i]; sxx += xs[i] * xs[i]; sxy += xs[i] * ys[i];
    }
    const auto slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const auto offset = (sy - slope * sx) / n;
    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
        worst = std::max (worst, std::abs (ys[i] - (offset + slope * xs[i])));
    return { slope, worst };
}

TEST (TestSignalGenerator, PinkNoiseFallsThreeDecibelsPerOctave)
{
    struct Case { int type; double slope; };
    // Power falling as 1/f drops 10·log10(2) ≈ 3.01 dB per octave; white noise stays flat.
    for (const auto& c : { Case { TestSignalGenerator::pinkNoise, -3.01 }, Case { TestSignalGenerator::whiteNoise, 0.0 } })
    {
        Generator g;
        g.params.type = static_cast<float> (c.type);
        const auto [slope, worst] = measureSlope (g.gen);
        EXPECT_NEAR (slope, c.slope, 0.15) << c.type;
        EXPECT_LT (worst, 0.5) << c.type;
    }
}

TEST (TestSignalGenerator, DcOffsetAcrossStereoModes)
{
    struct Case { int stereo; float dcPercent; float left, right; };
    // Offsets are percent of full scale, so 10 % gives 0.1. 0.00005 % gives 5e-7, which
    // ASSERT_FLOAT_EQ would not accept as 0, so the output must be exactly zero, and 300 % is held
    // at ±1.
    const Case cases[] = {
        { TestSignalGenerator::mono, 10.0f, 0.1f, 0.1f },
        { TestSignalGenerator::antiPhase, 10.0f, 0.1f, -0.1f },
        { TestSignalGenerator::leftOnly, 10.0f, 0.1f, 0.0f },
        { TestSignalGenerator::rightOnly, 10.0f, 0.0f, 0.1f },
        { TestSignalGenerator::decorrelated, 10.0f, 0.1f, 0.1f },
        { TestSignalGenerator::quadrature, -10.0f, -0.1f, -0.1f },
        { 6, 10.0f, 0.0f, 0.0f },                                   // outside the choice list
        { TestSignalGenerator::mono, 0.00005f, 0.0f, 0.0f },        // below the smallest offset
        { TestSignalGenerator::antiPhase, 300.0f, 1.0f, -1.0f },    // limited to full scale
    };
    for (const auto& c : cases)
    {
        Generator g;
        g.params.type = TestSignalGenerator::silence;
        g.params.stereo = static_cast<float> (c.stereo);
        g.params.dcPercent = c.dcPercent;
        const auto block = g.run (16);
        for (int i = 0; i < 16; ++i)
        {
            ASSERT_FLOAT_EQ (block.getSample (0, i), c.left) << c.stereo << ", " << c.dcPercent << " %";
            ASSERT_FLOAT_EQ (block.getSample (1, i), c.right) << c.stereo << ", " << c.dcPercent << " %";
        }
    }

    // A level at -100 dB leaves the offset alone; in anti-phase the offset is inverted with the sine.
    Generator quiet;
    quiet.params.levelDb = -100.0f;
    quiet.params.dcPercent = 5.0f;
    const auto q = quiet.run (32);
    for (int i = 0; i < 32; ++i)
        ASSERT_FLOAT_EQ (q.getSample (0, i), 0.05f) << i;

    Generator anti;
    anti.params.stereo = TestSignalGenerator::antiPhase;
    anti.params.dcPercent = 5.0f;
    const auto a = anti.run (32);
    for (int i = 0; i < 32; ++i)
        ASSERT_FLOAT_EQ (a.getSample (1, i), -a.getSample (0, i));
    // The left is offset plus the first sine sample, 0.05 + 0.0164320; the right is its exact
    // negative, offset included.
    EXPECT_NEAR (a.getSample (0, 0), 0.05f + 0.0164320f, 1.0e-6f);
}

TEST (TestSignalGenerator, RightChannelOfTheSineModes)
{
    const auto step = twoPi * 1000.0 / 48000.0;

    Generator quad;
    quad.params.stereo = TestSignalGenerator::quadrature;
    const auto q = quad.run (100);
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR (q.getSample (1, i), -minus18Db * std::cos ((i + 1) * step), 1.0e-6) << i;

    Generator dec;
    dec.params.stereo = TestSignalGenerator::decorrelated;
    // The right channel's start phase is drawn at restart, so it is read before running and added
    // to every right-channel phase.
    const auto start = dec.gen.getPhaseRight();
    const auto d = dec.run (100);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_NEAR (d.getSample (0, i), minus18Db * std::sin ((i + 1) * step), 1.0e-6) << i;
        ASSERT_NEAR (d.getSample (1, i), minus18Db * std::sin (start + (i + 1) * step), 1.0e-6) << i;
    }

    // Each restart draws a new offset from a fixed sequence: a second instance draws the same.
    dec.gen.restart();
    // A restart draws the next offset from the sequence, so it changes; a new instance draws the
    // first one again, matching start, and each draw lies in [0, 2π).
    EXPECT_NE (dec.gen.getPhaseRight(), start);
    Generator other;
    EXPECT_EQ (other.gen.getPhaseRight(), start);
    EXPECT_GE (start, 0.0);
    EXPECT_LT (start, twoPi);
}

TEST (TestSignalGenerator, DecorrelatedSweepRunsItsRightPhaseAtTheSameSteps)
{
    Generator g;
    g.params.type = TestSignalGenerator::sweep;
    g.params.stereo = TestSignalGenerator::decorrelated;
    const auto start = g.gen.getPhaseRight();
    const auto block = g.run (64);
    // Mirrors the generator's order per sample: frequency up one step, then both phases advanced
    // by the same radians, the right keeping its drawn start.
    double left = 0.0, right = start, freq = 20.0;
    for (int i = 0; i < 64; ++i)
    {
        freq += 0.013875;
        const auto stepRad = freq * twoPi / 48000.0;
        left += stepRad;
        right += stepRad;
        ASSERT_NEAR (block.getSample (0, i), minus18Db * std::sin (left), 1.0e-6) << i;
        ASSERT_NEAR (block.getSample (1, i), minus18Db * std::sin (right), 1.0e-6) << i;
    }
}

TEST (TestSignalGenerator, OffPassesTheBlockAndKeepsThePhase)
{
    Generator g;
    g.run (100);
    const auto phase = g.gen.getPhase();
    EXPECT_TRUE (g.gen.isActive());

    g.params.enable = 0.5f;  // at most 0.5 counts as off
    const auto untouched = g.run (64, 2, 0.25f);
    EXPECT_FALSE (g.gen.isActive());
    EXPECT_EQ (g.gen.getPhase(), phase);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (untouched.getSample (c, i), 0.25f);

    g.params.enable = 1.0f;
    const auto resumed = g.run (1);
    // The phase stayed frozen while off, so the first sample after re-enabling is at 101 steps,
    // right after the 100 already run.
    EXPECT_NEAR (resumed.getSample (0, 0), minus18Db * std::sin (101 * twoPi * 1000.0 / 48000.0), 1.0e-6);
}

TEST (TestSignalGenerator, MissingParametersKeepTheLastValues)
{
    Generator g;
    g.params.freq = 2000.0f;
    g.run (1);

    // Without pointers except the enable, the last copied frequency stays in use.
    Params& p = g.params;
    // Only enable is pointed at here; restart resets the phase but keeps the last copied 2000 Hz,
    // so the 5000 Hz written afterwards is never seen.
    g.gen.setParameterPointers ({ &p.enable });
    p.freq = 5000.0f;
    g.gen.restart();
    const auto block = g.run (1);
    EXPECT_NEAR (block.getSample (0, 0), minus18Db * std::sin (twoPi * 2000.0 / 48000.0), 1.0e-6);

    // Without an enable the generator stays off.
    g.gen.setParameterPointers ({});
    const auto off = g.run (4, 2, 0.3f);
    EXPECT_FALSE (g.gen.isEnabled());
    EXPECT_EQ (off.getSample (1, 3), 0.3f);
}

TEST (TestSignalGenerator, ChannelLayouts)
{
    // Channels beyond the second are silenced.
    Generator wide;
    // The 0.7 fill in channels 2 and 3 is overwritten with silence, while channel 1 carries the
    // usual first sine sample.
    const auto four = wide.run (32, 4, 0.7f);
    EXPECT_EQ (four.getMagnitude (2, 0, 32), 0.0f);
    EXPECT_EQ (four.getMagnitude (3, 0, 32), 0.0f);
    EXPECT_NEAR (four.getSample (1, 0), 0.0164320f, 1.0e-6f);

    // A one-channel view gets the left value only; "R Only" leaves it silent.
    Generator single;
    single.params.stereo = TestSignalGenerator::rightOnly;
    single.params.dcPercent = 10.0f;
    // With one channel only the left value is written, and right-only puts both sine and offset on
    // the right, so the single channel reads zero.
    const auto one = single.run (32, 1, 0.7f);
    EXPECT_EQ (one.getMagnitude (0, 0, 32), 0.0f);

    // An empty view leaves the state alone.
    Generator empty;
    juce::AudioBuffer<float> none (2, 0);
    // A zero-length block still returns true and leaves the phase at zero.
    EXPECT_TRUE (empty.gen.process (none));
    EXPECT_EQ (empty.gen.getPhase(), 0.0);
}

TEST (TestSignalGenerator, RestartAdoptsTheRate)
{
    TestSignalGenerator gen;
    // Before any restart the rate is 44100. A rate of zero or below becomes 44100 rather than
    // keeping the previous 96000, and each restart puts the sweep back at 20 Hz.
    EXPECT_EQ (gen.getSampleRate(), 44100.0);
    gen.restart (96000.0);
    EXPECT_EQ (gen.getSampleRate(), 96000.0);
    EXPECT_EQ (gen.getSweepFrequencyHz(), 20.0);
    gen.restart (0.0);
    EXPECT_EQ (gen.getSampleRate(), 44100.0);
    gen.restart (-1.0);
    EXPECT_EQ (gen.getSampleRate(), 44100.0);
}
}
