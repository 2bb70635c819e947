/*
 * Splits the analyser's display settings into four narrower interfaces: ranges, colours, transform
 * settings and reference lines. ISpectrumDisplaySettings joins all four and adds the fill, scale,
 * interpolation, tooltip, brightness and split-view options, so a caller can depend on only the
 * part it uses. Every member is pure virtual, and each of the four bases has a virtual destructor,
 * so an implementation can be deleted through any of them.
 */
#pragma once

#include "core/SharedTypes.h"

#include <juce_graphics/juce_graphics.h>

// The analyser's display settings, as the settings store, the display-state codec, the
// hint-bar pills, the preference tabs and the editor's keys read and write them.
class IRangeSettings
{
public:
    virtual ~IRangeSettings() = default;

    virtual void setDbRange (float minDb, float maxDb) = 0;
    virtual void setFreqRange (float minHz, float maxHz) = 0;
    virtual float getMinDb() const = 0;
    virtual float getMaxDb() const = 0;
    virtual float getMinFreq() const = 0;
    virtual float getMaxFreq() const = 0; // as set, also while the top follows Nyquist
    // While following is on, getMaxFreq still returns the stored top, so switching it off again
    // restores that value.
    virtual void setFollowNyquist (bool follow) = 0;
    virtual bool getFollowNyquist() const = 0;
    // The top frequency the view actually uses, which is the one to read when mapping frequencies
    // to the screen.
    virtual float getDisplayedMaxFreq() const = 0;
};

class IColorSettings
{
public:
    virtual ~IColorSettings() = default;

    virtual void setPrimaryColour (juce::Colour) = 0;
    virtual void setSecondaryColour (juce::Colour) = 0;
    virtual void setRefPrimaryColour (juce::Colour) = 0;
    virtual void setRefSecondaryColour (juce::Colour) = 0;
    virtual juce::Colour getPrimaryColour() const = 0;
    virtual juce::Colour getSecondaryColour() const = 0;
    virtual juce::Colour getRefPrimaryColour() const = 0;
    virtual juce::Colour getRefSecondaryColour() const = 0;
};

class IFftSettings
{
public:
    virtual ~IFftSettings() = default;

    virtual void setFftOrder (int order) = 0; // clamped to 8..16
    virtual int getFftOrder() const = 0;
    virtual void setOverlapFactor (int factor) = 0;
    virtual int getOverlapFactor() const = 0;
    // Takes the SmoothingMode enum; the processor underneath takes a plain int for the same
    // choice.
    virtual void setSmoothing (SmoothingMode mode) = 0;
    virtual SmoothingMode getSmoothing() const = 0;
    virtual void setCurveDecay (float decay) = 0;
    virtual float getCurveDecay() const = 0;
    // Slope is in dB per octave, like the reference line slopes below.
    virtual void setSlope (float dbPerOctave) = 0;
    virtual float getSlope() const = 0;
};

class IReferenceLineSettings
{
public:
    virtual ~IReferenceLineSettings() = default;

    // The count and addReferenceLine both work on one list of lines, capped at six.
    virtual int getReferenceLineCount() const = 0;
    virtual void setReferenceLineCount (int count) = 0;
    virtual int addReferenceLine() = 0; // -1 when all six are in use
    virtual void removeReferenceLine (int index) = 0;
    // Each per-line call takes the index of an existing line.
    virtual void setReferenceLineSlope (int index, float dbPerOctave) = 0;
    virtual float getReferenceLineSlope (int index) const = 0;
    virtual void setReferenceLineEnabled (int index, bool enabled) = 0;
    virtual bool isReferenceLineEnabled (int index) const = 0;
    virtual void setReferenceLineAnchorDb (int index, float db) = 0;
    virtual float getReferenceLineAnchorDb (int index) const = 0;
    virtual void setReferenceLineColour (int index, juce::Colour) = 0;
    virtual juce::Colour getReferenceLineColour (int index) const = 0;
    virtual void setReferenceLineLabel (int index, const juce::String& label) = 0;
    virtual juce::String getReferenceLineLabel (int index) const = 0;
};

// One object exposes all settings, so the codec and the preference tabs can share a single
// reference to it.
class ISpectrumDisplaySettings : public IRangeSettings,
                                 public IColorSettings,
                                 public IFftSettings,
                                 public IReferenceLineSettings
{
public:
    virtual void setFillMode (SpectrumFillMode mode) = 0;
    virtual SpectrumFillMode getFillMode() const = 0;
    virtual void setHighDpiSpectrum (bool enabled) = 0;
    virtual void setShowTooltip (bool show) = 0;
    virtual bool getShowTooltip() const = 0;
    virtual void setInterpolationEnabled (bool enabled) = 0;
    virtual bool getInterpolationEnabled() const = 0;
    virtual void setCurveSimplify (bool enabled) = 0;
    virtual bool getCurveSimplify() const = 0;
    virtual void setDisplayBrightness (float brightness) = 0;
    virtual float getDisplayBrightness() const = 0;
    virtual void setFrequencyScale (FrequencyScale scale) = 0;
    virtual FrequencyScale getFrequencyScale() const = 0;
    virtual void setSplitView (bool split) = 0;
    virtual bool isSplitView() const = 0;
};
