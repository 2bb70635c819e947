#pragma once

#include "ui/views/DisplayRange.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// One named band of the spectrum's band strip.
struct SpectrumBand
{
    const char* name;
    float lowHz;
    float highHz;
};

// The band strip's bands, left to right; the strip's clicks and hover use the same indices.
inline constexpr std::array<SpectrumBand, 7> kBands { {
    { "Sub", 20.0f, 80.0f },
    { "Low", 80.0f, 300.0f },
    { "Low-Mid", 300.0f, 600.0f },
    { "Mid", 600.0f, 2000.0f },
    { "Hi-Mid", 2000.0f, 6000.0f },
    { "High", 6000.0f, 12000.0f },
    { "Air", 12000.0f, 20000.0f },
} };

// The static layer behind the spectrum's curves: band strip, frequency and level grids with
// their captions, piano-key strip. Drawn in component coordinates into the cached grid image.
namespace SpectrumGrid
{
// Values captioned by UILabels::Spectrum, index for index.
inline constexpr std::array<float, 16> logFreqLines { 2.0f, 5.0f, 10.0f, 20.0f, 40.0f, 80.0f, 120.0f, 200.0f,
                                                      500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f,
                                                      30000.0f, 40000.0f };
inline constexpr std::array<float, 17> linearFreqLines { 2000.0f, 4000.0f, 6000.0f, 8000.0f, 10000.0f, 12000.0f,
                                                         14000.0f, 16000.0f, 18000.0f, 20000.0f, 24000.0f,
                                                         28000.0f, 32000.0f, 36000.0f, 40000.0f, 44000.0f,
                                                         48000.0f };
inline constexpr std::array<float, 19> dbLines { -130.0f, -120.0f, -110.0f, -100.0f, -90.0f, -80.0f, -70.0f,
                                                 -60.0f, -50.0f, -40.0f, -30.0f, -20.0f, -10.0f, -6.0f, -3.0f,
                                                 0.0f, 3.0f, 6.0f, 10.0f };

constexpr int kBandStripTop = 3;
constexpr int kBandStripHeight = 16;
constexpr int kBandStripRule = 19;
constexpr float kPianoBlackKeyShare = 0.62f;
constexpr float kPianoBlackKeyHalfWidth = 0.34f; // in semitones

struct Config
{
    juce::Rectangle<float> plotArea;
    DisplayRange range;
    juce::Colour gridColour;
    juce::Colour labelColour;
    int soloBand = -1;
    bool bandStripShown = true;
    int leftMargin = 40;
    int bottomMargin = 26;
    int pianoStripHeight = 0;
    bool splitView = false;
};

void drawBandStrip (juce::Graphics& g, const Config& config);
// Minor and major vertical lines with the frequency captions under the plot.
void drawFrequencyGrid (juce::Graphics& g, const Config& config);
// Horizontal lines with their captions for one lane.
void drawDbGrid (juce::Graphics& g, const Config& config, float laneTop, float laneHeight);
void drawPianoStrip (juce::Graphics& g, const Config& config);

// Minor line frequencies within the range, in drawing order.
juce::Array<float> minorFrequencies (const DisplayRange& range);
// Indices of the captioned lines within the range: into logFreqLines or linearFreqLines
// (by the range's scale), and into dbLines.
juce::Array<int> majorFrequencyLines (const DisplayRange& range);
juce::Array<int> levelLines (const DisplayRange& range);

// MIDI note helpers of the piano strip (fractional notes allowed).
float noteToFrequency (float note) noexcept;
bool isBlackKey (int note) noexcept;
}
