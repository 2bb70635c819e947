/*
 * Fakes for the analyser's display settings and the oscilloscope's controls that the preference
 * panel reads and writes. FakeSpectrumSettings keeps every value in public fields, so tests can
 * set them before a panel opens and check them after it acts. Its setters clamp as described, and
 * it counts range calls. Reference lines live in six fixed slots of which the first lineCount are
 * active; inactive slots hold the values a newly added line would get. FakeOscilloscope keeps only
 * split view, dB cursor and brightness, drops every other setting and returns fixed values.
 */
#pragma once

#include "core/CurveDrawOrder.h"
#include "ui/look/ColorPalette.h"
#include "ui/views/IOscilloscopeControls.h"
#include "ui/views/ISpectrumDisplaySettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <vector>

namespace velmo::test
{
// The analyser's display settings with the clamps and guide-line rules the analyser applies.
class FakeSpectrumSettings : public ISpectrumDisplaySettings
{
public:
    // One guide-line slot; the constructor and addedLine overwrite these member defaults for every
    // slot.
    struct Line
    {
        float slope = -3.0f, anchor = -30.0f;
        juce::Colour colour;
        juce::String label;
        bool enabled = false;
    };

    static Line addedLine (int index)
    {
        static const juce::uint32 palette[] = { 0xff4488aa, 0xffaa8844, 0xff88aa44, 0xffaa4488, 0xff44aaaa, 0xff8888aa };
        const int i = juce::jmax (0, index);
        return { 0.0f, -30.0f, juce::Colour (palette[i % 6]), "Line " + juce::String (i + 1), true };
    }

    // All six slots start with added-line values, then the first four are overwritten with the
    // named, disabled presets of slopes 0, -3, -4.5 and -6, matching the initial lineCount of 4.
    FakeSpectrumSettings()
    {
        for (int i = 0; i < 6; ++i)
            lines[(size_t) i] = addedLine (i);
        const Line defaults[] = { { 0.0f, -30.0f, juce::Colour (0xff888888), "Flat", false },
                                  { -3.0f, -30.0f, juce::Colour (0xff44aa88), "Pink", false },
                                  { -4.5f, -30.0f, juce::Colour (0xff8844aa), "Beige", false },
                                  { -6.0f, -30.0f, juce::Colour (0xffaa4444), "Red", false } };
        for (int i = 0; i < 4; ++i)
            lines[(size_t) i] = defaults[i];
    }

    // IRangeSettings
    void setDbRange (float lo, float hi) override { minDb = lo; maxDb = juce::jmax (hi, lo + 1.0f); ++dbRangeCalls; }
    // Like setDbRange above, which keeps the top at least 1 dB over the bottom, this keeps the
    // bottom at 1 Hz or more but stores the top unchecked; each counts its calls.
    void setFreqRange (float lo, float hi) override { minHz = juce::jmax (lo, 1.0f); maxHz = hi; ++freqRangeCalls; }
    float getMinDb() const override { return minDb; }
    float getMaxDb() const override { return maxDb; }
    float getMinFreq() const override { return minHz; }
    float getMaxFreq() const override { return maxHz; }
    void setFollowNyquist (bool f) override { followNyquist = f; }
    bool getFollowNyquist() const override { return followNyquist; }
    // Uses Nyquist when following it with a positive sample rate (48000 gives 24000). Otherwise it
    // uses maxHz, or 20000 if maxHz is not finite. The result is capped at 400000 and kept at
    // least 1 Hz above minHz.
    float getDisplayedMaxFreq() const override
    {
        const float top = (followNyquist && sampleRate > 0.0) ? (float) (sampleRate / 2.0)
                                                               : (std::isfinite (maxHz) ? maxHz : 20000.0f);
        return juce::jmax (juce::jmin (top, 400000.0f), minHz + 1.0f);
    }

    // IColorSettings
    void setPrimaryColour (juce::Colour c) override { primary = c; }
    void setSecondaryColour (juce::Colour c) override { secondary = c; }
    void setRefPrimaryColour (juce::Colour c) override { refPrimary = c; }
    void setRefSecondaryColour (juce::Colour c) override { refSecondary = c; }
    juce::Colour getPrimaryColour() const override { return primary; }
    juce::Colour getSecondaryColour() const override { return secondary; }
    juce::Colour getRefPrimaryColour() const override { return refPrimary; }
    juce::Colour getRefSecondaryColour() const override { return refSecondary; }

    // IFftSettings
    void setFftOrder (int o) override { fftOrder = o; }
    int getFftOrder() const override { return fftOrder; }
    // Overlap is clamped to 2..64, decay to 0..1 and the global slope to -9..9.
    void setOverlapFactor (int f) override { overlap = juce::jlimit (2, 64, f); }
    int getOverlapFactor() const override { return overlap; }
    void setSmoothing (SmoothingMode m) override { smoothing = m; }
    SmoothingMode getSmoothing() const override { return smoothing; }
    void setCurveDecay (float d) override { decay = juce::jlimit (0.0f, 1.0f, d); }
    float getCurveDecay() const override { return decay; }
    void setSlope (float s) override { slope = juce::jlimit (-9.0f, 9.0f, s); }
    float getSlope() const override { return slope; }

    // IReferenceLineSettings
    int getReferenceLineCount() const override { return lineCount; }
    // n is clamped to 0..6. Every slot from n up is reset to added-line values, so lines dropped
    // by shrinking are gone. Slots between the old count and n are reset too, so growing shows
    // fresh lines. With 4 lines, setting 2 resets slots 2..5, and setting 6 refreshes slots 4 and
    // 5.
    void setReferenceLineCount (int n) override
    {
        n = juce::jlimit (0, 6, n);
        for (int i = n; i < 6; ++i)
            lines[(size_t) i] = addedLine (i);
        for (int i = lineCount; i < n; ++i)
            lines[(size_t) i] = addedLine (i);
        lineCount = n;
    }
    // Returns -1 when all six slots are used. Otherwise it fills the next slot with fresh values
    // and returns that slot's index before the count grows.
    int addReferenceLine() override
    {
        if (lineCount >= 6)
            return -1;
        lines[(size_t) lineCount] = addedLine (lineCount);
        return lineCount++;
    }
    // An index outside the active lines is ignored. Later lines shift down one slot and the freed
    // last slot gets fresh values. With 4 lines, removing 1 moves 2 and 3 to 1 and 2, refreshes
    // slot 3 and leaves 3 lines.
    void removeReferenceLine (int index) override
    {
        if (index < 0 || index >= lineCount)
            return;
        for (int i = index; i < lineCount - 1; ++i)
            lines[(size_t) i] = lines[(size_t) i + 1];
        --lineCount;
        lines[(size_t) lineCount] = addedLine (lineCount);
    }
    // Only active lines count. Per-line setters ignore other indices, and getters return 0, false,
    // mid grey or an empty label for them.
    bool valid (int i) const { return i >= 0 && i < lineCount; }
    // A line's slope is clamped to -12..12, wider than the global slope's -9..9.
    void setReferenceLineSlope (int i, float v) override { if (valid (i)) lines[(size_t) i].slope = juce::jlimit (-12.0f, 12.0f, v); }
    float getReferenceLineSlope (int i) const override { return valid (i) ? lines[(size_t) i].slope : 0.0f; }
    void setReferenceLineEnabled (int i, bool v) override { if (valid (i)) lines[(size_t) i].enabled = v; }
    bool isReferenceLineEnabled (int i) const override { return valid (i) && lines[(size_t) i].enabled; }
    void setReferenceLineAnchorDb (int i, float v) override { if (valid (i)) lines[(size_t) i].anchor = v; }
    float getReferenceLineAnchorDb (int i) const override { return valid (i) ? lines[(size_t) i].anchor : 0.0f; }
    void setReferenceLineColour (int i, juce::Colour c) override { if (valid (i)) lines[(size_t) i].colour = c; }
    juce::Colour getReferenceLineColour (int i) const override { return valid (i) ? lines[(size_t) i].colour : juce::Colour (0xff808080); }
    void setReferenceLineLabel (int i, const juce::String& s) override { if (valid (i)) lines[(size_t) i].label = s; }
    juce::String getReferenceLineLabel (int i) const override { return valid (i) ? lines[(size_t) i].label : juce::String(); }

    // ISpectrumDisplaySettings
    void setFillMode (SpectrumFillMode m) override { fill = m; }
    SpectrumFillMode getFillMode() const override { return fill; }
    void setHighDpiSpectrum (bool e) override { highDpi = e; }
    void setShowTooltip (bool s) override { tooltip = s; }
    bool getShowTooltip() const override { return tooltip; }
    void setInterpolationEnabled (bool e) override { interpolation = e; }
    bool getInterpolationEnabled() const override { return interpolation; }
    void setCurveSimplify (bool e) override { simplify = e; }
    bool getCurveSimplify() const override { return simplify; }
    // Brightness is clamped to 0..2.
    void setDisplayBrightness (float b) override { brightness = juce::jlimit (0.0f, 2.0f, b); }
    float getDisplayBrightness() const override { return brightness; }
    void setFrequencyScale (FrequencyScale s) override { scale = s; }
    FrequencyScale getFrequencyScale() const override { return scale; }
    void setSplitView (bool s) override { split = s; }
    bool isSplitView() const override { return split; }

    // Public so tests can arrange state directly; these are the values an unchanged analyser
    // reports.
    float minDb = -90.0f, maxDb = 3.0f, minHz = 20.0f, maxHz = 20000.0f;
    bool followNyquist = true;
    // Read only by getDisplayedMaxFreq, where a value of 0 or less turns off Nyquist following.
    double sampleRate = 48000.0;
    juce::Colour primary = ColorPalette::primaryGreen, secondary = ColorPalette::secondaryAmber,
                 refPrimary = ColorPalette::refPrimaryBlue, refSecondary = ColorPalette::refSecondaryPink;
    int fftOrder = 13, overlap = 4;
    SmoothingMode smoothing = SmoothingMode::Off;
    float decay = 0.0f, slope = 4.5f;
    std::array<Line, 6> lines;
    // Number of active slots in lines, kept within 0..6 by the line methods.
    int lineCount = 4;
    SpectrumFillMode fill = SpectrumFillMode::NoFill;
    bool highDpi = true, tooltip = true, interpolation = false, simplify = false, split = false;
    float brightness = 1.0f;
    FrequencyScale scale = FrequencyScale::Logarithmic;
    // Bumped by setDbRange and setFreqRange so a test can tell whether the panel pushed a range at
    // all.
    int dbRangeCalls = 0, freqRangeCalls = 0;
};

// The oscilloscope's control interface with its clamps; records what the panel sets.
class FakeOscilloscope : public IOscilloscopeControls
{
public:
    // These calls are accepted and dropped, and the matching getters return fixed values.
    void setPrimaryVisible (bool) override {}
    void setSecondaryVisible (bool) override {}
    void setGhostVisible (bool) override {}
    void setFrozen (bool) override {}
    bool isFrozen() const override { return false; }
    void setChannelMode (int) override {}
    void setSidechainAvailable (bool) override {}
    void setVerticalScale (float) override {}
    void setTimeDivision (int) override {}
    float getTimeWindow() const override { return 500.0f; }
    void setTimeOffset (double) override {}
    double getTimeOffset() const override { return 0.0; }
    void setBPM (double) override {}
    void setSpectralColoring (bool) override {}
    bool isSpectralColoringEnabled() const override { return false; }
    void setSplitView (bool s) override { split = s; }
    bool isSplitView() const override { return split; }
    void setDbCursorEnabled (bool e) override { dbCursor = e; }
    bool isDbCursorEnabled() const override { return dbCursor; }
    // Clamped to 0..2 like the analyser's brightness.
    void setDisplayBrightness (float b) override { brightness = juce::jlimit (0.0f, 2.0f, b); }
    float getDisplayBrightness() const override { return brightness; }

    // The only oscilloscope state kept, public so tests can read what the panel set.
    bool split = false, dbCursor = true;
    float brightness = 1.0f;
};
}
