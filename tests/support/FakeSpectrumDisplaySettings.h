/*
 * A test double for ISpectrumDisplaySettings that keeps its state in public fields: setters write
 * them, getters read them back, and a test can also preset or inspect the fields directly. Only
 * the five FFT-related setters append a tag to calls, so a test can check which of those were
 * applied and in what order. Reference lines hold no state: the count stays zero, adding one
 * yields -1, and their getters return fixed values.
 */
#pragma once

#include "ui/views/ISpectrumDisplaySettings.h"

#include <vector>

namespace velmo::test
{
// Analyser settings without an analyser: stores what it is given with the analyser's clamps,
// starts from the analyser's built-in values and records the FFT setters called, in order.
class FakeSpectrumDisplaySettings : public ISpectrumDisplaySettings
{
public:
    // One tag per call to setFftOrder, setOverlapFactor, setSmoothing, setCurveDecay or setSlope,
    // repeats included; this class never clears it.
    std::vector<juce::String> calls;

    // minDb is stored as given and maxDb is raised to stay at least 1 dB above it, so setDbRange
    // (-60, -80) stores -60 and -59.
    void setDbRange (float minDb, float maxDb) override { this->minDb = minDb; this->maxDb = juce::jmax (maxDb, minDb + 1.0f); }
    // Only the lower bound is clamped, to 1 Hz. setFreqRange (0, 20000) stores 1 and 20000, and
    // maxHz is never checked against minHz, unlike the dB range.
    void setFreqRange (float minHz, float maxHz) override { minFreq = juce::jmax (minHz, 1.0f); maxFreq = maxHz; }
    float getMinDb() const override { return minDb; }
    float getMaxDb() const override { return maxDb; }
    float getMinFreq() const override { return minFreq; }
    float getMaxFreq() const override { return maxFreq; }
    void setFollowNyquist (bool follow) override { followNyquist = follow; }
    bool getFollowNyquist() const override { return followNyquist; }
    // Returns maxFreq whatever followNyquist holds, because no sample rate is involved here.
    float getDisplayedMaxFreq() const override { return maxFreq; }

    // colours holds primary, secondary, reference primary and reference secondary at indexes 0 to
    // 3, the same slots the getters below read.
    void setPrimaryColour (juce::Colour c) override { colours[0] = c; }
    void setSecondaryColour (juce::Colour c) override { colours[1] = c; }
    void setRefPrimaryColour (juce::Colour c) override { colours[2] = c; }
    void setRefSecondaryColour (juce::Colour c) override { colours[3] = c; }
    juce::Colour getPrimaryColour() const override { return colours[0]; }
    juce::Colour getSecondaryColour() const override { return colours[1]; }
    juce::Colour getRefPrimaryColour() const override { return colours[2]; }
    juce::Colour getRefSecondaryColour() const override { return colours[3]; }

    void setFftOrder (int order) override { fftOrder = order; calls.push_back ("fftOrder"); }
    int getFftOrder() const override { return fftOrder; }
    // The tag is recorded even when the value is clamped, so setOverlapFactor (1) stores 2 and
    // setOverlapFactor (100) stores 64, and each still logs "overlap".
    void setOverlapFactor (int factor) override { overlap = juce::jlimit (2, 64, factor); calls.push_back ("overlap"); }
    int getOverlapFactor() const override { return overlap; }
    void setSmoothing (SmoothingMode mode) override { smoothing = mode; calls.push_back ("smoothing"); }
    SmoothingMode getSmoothing() const override { return smoothing; }
    // Decay is kept within 0 to 1 and slope within -9 to 9. For example, 1.5 stores 1 and -12
    // stores -9.
    void setCurveDecay (float d) override { decay = juce::jlimit (0.0f, 1.0f, d); calls.push_back ("decay"); }
    float getCurveDecay() const override { return decay; }
    void setSlope (float s) override { slope = juce::jlimit (-9.0f, 9.0f, s); calls.push_back ("slope"); }
    float getSlope() const override { return slope; }

    // The count stays 0 whatever setReferenceLineCount receives, and addReferenceLine returns -1
    // rather than an index.
    int getReferenceLineCount() const override { return 0; }
    void setReferenceLineCount (int) override {}
    int addReferenceLine() override { return -1; }
    void removeReferenceLine (int) override {}
    void setReferenceLineSlope (int, float) override {}
    float getReferenceLineSlope (int) const override { return 0.0f; }
    void setReferenceLineEnabled (int, bool) override {}
    bool isReferenceLineEnabled (int) const override { return false; }
    void setReferenceLineAnchorDb (int, float) override {}
    float getReferenceLineAnchorDb (int) const override { return 0.0f; }
    void setReferenceLineColour (int, juce::Colour) override {}
    juce::Colour getReferenceLineColour (int) const override { return juce::Colour (0xff808080); }
    void setReferenceLineLabel (int, const juce::String&) override {}
    juce::String getReferenceLineLabel (int) const override { return {}; }

    void setFillMode (SpectrumFillMode mode) override { fillMode = mode; }
    SpectrumFillMode getFillMode() const override { return fillMode; }
    // The value is discarded, and this class has no getter for it.
    void setHighDpiSpectrum (bool) override {}
    void setShowTooltip (bool show) override { showTooltip = show; }
    bool getShowTooltip() const override { return showTooltip; }
    void setInterpolationEnabled (bool enabled) override { interpolation = enabled; }
    bool getInterpolationEnabled() const override { return interpolation; }
    void setCurveSimplify (bool enabled) override { simplify = enabled; }
    bool getCurveSimplify() const override { return simplify; }
    // Kept within 0 to 2, so 3 stores 2 and -1 stores 0.
    void setDisplayBrightness (float b) override { brightness = juce::jlimit (0.0f, 2.0f, b); }
    float getDisplayBrightness() const override { return brightness; }
    void setFrequencyScale (FrequencyScale scale) override { frequencyScale = scale; }
    FrequencyScale getFrequencyScale() const override { return frequencyScale; }
    void setSplitView (bool split) override { splitView = split; }
    bool isSplitView() const override { return splitView; }

    // These are the values before any setter runs. Writing the fields directly skips both the
    // clamps and the calls log.
    float minDb = -90.0f, maxDb = 3.0f, minFreq = 20.0f, maxFreq = 20000.0f;
    bool followNyquist = true;
    juce::Colour colours[4] { juce::Colours::green, juce::Colours::orange, juce::Colours::blue, juce::Colours::pink };
    int fftOrder = 13, overlap = 4;
    // Value-initialised enums hold the enumerator whose value is zero.
    SmoothingMode smoothing {};
    float decay = 0.95f, slope = 0.0f;
    SpectrumFillMode fillMode {};
    bool showTooltip = true, interpolation = false, simplify = false, splitView = false;
    float brightness = 1.0f;
    FrequencyScale frequencyScale {};
};
}
