#include "ui/views/SpectralColorizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
std::vector<float> tone (double frequency, double rate, int count, float amplitude = 0.5f)
{
    std::vector<float> values (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t> (i)] =
            amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return values;
}

float hueOf (double centroid)
{
    return static_cast<float> ((std::log2 (centroid) - std::log2 (20.0)) / std::log2 (1000.0) * 0.83);
}

struct ToneCase
{
    const char* name;
    double frequency;
    double rate;
    float hue;
};

class SpectralColorizerToneTest : public testing::TestWithParam<ToneCase>
{
};

TEST_P (SpectralColorizerToneTest, ToneIsColouredByItsFrequencyOnALogScale)
{
    const auto& c = GetParam();
    SpectralColorizer colorizer;
    const auto values = tone (c.frequency, c.rate, 4096);
    EXPECT_NEAR (colorizer.analyzeHue (values.data(), 4096, 2048, c.rate), c.hue, 0.015f);
}

INSTANTIATE_TEST_SUITE_P (
    Tones, SpectralColorizerToneTest,
    testing::Values (ToneCase { "Hz200_48k", 200.0, 48000.0, hueOf (200.0) },
                     ToneCase { "Hz1000_48k", 1000.0, 48000.0, hueOf (1000.0) },
                     ToneCase { "Hz1000_192k", 1000.0, 192000.0, hueOf (1000.0) },
                     ToneCase { "Hz5000_44k", 5000.0, 44100.0, hueOf (5000.0) },
                     ToneCase { "Hz15000_48k", 15000.0, 48000.0, hueOf (15000.0) },
                     // Above 20 kHz the hue stays at its top.
                     ToneCase { "Hz40000_192k", 40000.0, 192000.0, 0.83f }),
    [] (const testing::TestParamInfo<ToneCase>& info) { return std::string (info.param.name); });

TEST (SpectralColorizerTest, SilenceAndBadInputGiveTheLowestHue)
{
    SpectralColorizer colorizer;
    std::vector<float> silence (4096, 0.0f);
    EXPECT_EQ (colorizer.analyzeHue (silence.data(), 4096, 2048, 48000.0), 0.0f);
    EXPECT_EQ (colorizer.analyzeHue (nullptr, 4096, 2048, 48000.0), 0.0f);
    EXPECT_EQ (colorizer.analyzeHue (silence.data(), 0, 2048, 48000.0), 0.0f);

    auto broken = tone (1000.0, 48000.0, 4096);
    broken[2000] = std::numeric_limits<float>::quiet_NaN();
    const float hue = colorizer.analyzeHue (broken.data(), 4096, 2048, 48000.0);
    EXPECT_TRUE (hue >= 0.0f && hue <= 0.83f);
}

TEST (SpectralColorizerTest, ValuesBeyondTheCountReadAsSilence)
{
    SpectralColorizer colorizer;
    // A 1 kHz tone up to column 3000, then a loud 15 kHz tone that must not be seen.
    auto values = tone (1000.0, 48000.0, 8192);
    const auto high = tone (15000.0, 48000.0, 8192, 1.0f);
    for (size_t i = 3000; i < values.size(); ++i)
        values[i] = high[i];

    // The window around column 2500 reaches 523 columns past the count; the cut edge
    // spreads the tone a little, the hidden tone would move the hue far up.
    const float limited = colorizer.analyzeHue (values.data(), 3000, 2500, 48000.0);
    EXPECT_NEAR (limited, hueOf (1000.0), 0.08f);
    const float unlimited = colorizer.analyzeHue (values.data(), 8192, 2500, 48000.0);
    EXPECT_GT (unlimited, limited + 0.1f);

    // A centre near the start reads zeros before column 0 without going out of bounds.
    const float early = colorizer.analyzeHue (values.data(), 3000, 0, 48000.0);
    EXPECT_NEAR (early, hueOf (1000.0), 0.05f);
}
} // namespace
