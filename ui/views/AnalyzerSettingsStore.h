#pragma once

#include "ui/views/ISpectrumDisplaySettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// The spectrum's display settings in the per-user settings file: every analyser key written
// at once, and applied to a fresh analyser when the editor opens. Message thread.
namespace AnalyzerSettings
{
// Slopes of guide lines 0..3 in files that stored none.
inline constexpr std::array<float, 4> kLegacySlopes { 0.0f, -3.0f, -4.5f, -6.0f };

void save (const ISpectrumDisplaySettings& settings);
void load (ISpectrumDisplaySettings& settings);

// The four trace colours of the current theme: a colour equal to the theme's own leaves no key.
void writeCurveColours (juce::PropertySet& props, const IColorSettings& colours);
void readCurveColours (const juce::PropertySet& props, IColorSettings& colours);
}
