#pragma once

#include <cstdint>

// Channel modes as stored in settings, presets and the host state.
enum ChannelMode : int32_t
{
    MidSide = 0,
    LeftRight = 1,
    TonalTransient = 2,
    MonoSum = 3
};

enum ReferenceSource : int32_t
{
    Sidechain = 0,
    File = 1
};

// Any value outside 0..3 counts as mid/side.
inline ChannelMode sanitiseChannelMode (int value) noexcept
{
    return (value >= 1 && value <= 3) ? static_cast<ChannelMode> (value) : ChannelMode::MidSide;
}

// How the stereo panel draws its goniometer: dots or a polar histogram.
enum class GoniometerMode : int32_t
{
    Lissajous = 0,
    Polar = 1
};

// Octave smoothing of the spectrum curves, as stored in settings and the display state.
enum class SmoothingMode : int32_t
{
    Off = 0,
    ThirdOctave = 1,
    SixthOctave = 2,
    TwelfthOctave = 3
};

// Which analysis view fills the editor's view row.
enum class ViewMode : int32_t
{
    Spectrum = 0,
    Oscilloscope = 1,
    Waterfall = 2
};

// Fill under the spectrum traces.
enum class SpectrumFillMode : int32_t
{
    NoFill = 0,
    Gradient = 1,
    Solid = 2
};

// Spectrum frequency axis; any stored value other than 1 reads as logarithmic.
enum class FrequencyScale : int32_t
{
    Logarithmic = 0,
    Linear = 1
};
