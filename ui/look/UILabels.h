#pragma once

#include <juce_core/juce_core.h>

// Axis captions of the spectrum and the waterfall, index for index with the value tables
// they caption (SpectrumGrid::logFreqLines, linearFreqLines and dbLines). Built once when
// the library is loaded.
namespace UILabels::Spectrum
{
extern const juce::StringArray frequencyLabels;       // 16, logarithmic axis
extern const juce::StringArray linearFrequencyLabels; // 17, linear axis
extern const juce::StringArray dbLabels;              // 19
}
