#pragma once

#include "core/SharedTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class FooterBar;
class HintBar;
class OscilloscopeView;
class ReferencePanel;
class SpectrumAnalyzer;
class WaterfallView;

// Turns what the window shows (footer, views, hint-bar pills, reference panel) into a
// "Display" tree and back. The tree comes from host projects and preset files, so every
// value is checked on the way in (core/StoredValue.h): indices are clamped, unknown choices
// fall back, and a number that is not finite counts as absent. It reads and drives editor
// parts, so it lives beside them rather than in the engine. Message thread only; holds no
// state between calls.
class DisplayStateCodec
{
public:
    DisplayStateCodec (FooterBar& footer, SpectrumAnalyzer& spectrum, OscilloscopeView& scope,
                       WaterfallView& waterfall, HintBar& hintBar, ReferencePanel& referencePanel);
    ~DisplayStateCodec();

    // Supplied by the owner before any use.
    std::function<ReferenceSource()> getRefSource;
    std::function<void (ReferenceSource)> setRefSource;

    // Every display property, in the order of PresetManager::makeInitDisplayState.
    juce::ValueTree capture (ViewMode mode) const;

    // Applies the properties the tree holds; those it lacks leave the parts alone.
    void apply (const juce::ValueTree& state, const std::function<void (ViewMode)>& onViewMode) const;

private:
    void applyChannelAndTraces (const juce::ValueTree& state, const std::function<void (ViewMode)>& onViewMode) const;
    void applyScopeAndWaterfall (const juce::ValueTree& state) const;
    void applyAnalyser (const juce::ValueTree& state) const;
    void applyReference (const juce::ValueTree& state) const;

    FooterBar& footer;
    SpectrumAnalyzer& spectrum;
    OscilloscopeView& scope;
    WaterfallView& waterfall;
    HintBar& hintBar;
    ReferencePanel& referencePanel;

    JUCE_DECLARE_NON_COPYABLE (DisplayStateCodec)
};
