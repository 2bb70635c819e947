#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// Turns a stretch of a waveform into a hue by its spectral centroid: 0 for 20 Hz and below,
// 0.83 for 20 kHz and above, logarithmic in between. Message thread only.
class SpectralColorizer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;

    SpectralColorizer();

    // The hue of the fftSize values of `values` centred on `centre`; only the first `count`
    // values are taken as signal, everything outside them reads as silence.
    float analyzeHue (const float* values, int count, int centre, double sampleRate);

    static constexpr float kMaxHue = 0.83f;

private:
    juce::dsp::FFT fft;
    std::array<float, fftSize> window {};
    std::vector<float> work;

    JUCE_DECLARE_NON_COPYABLE (SpectralColorizer)
};
