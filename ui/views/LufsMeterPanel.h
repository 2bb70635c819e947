#pragma once

#include "core/IAudioDataSink.h"
#include "core/ILufsSource.h"
#include "ui/editor/HintManager.h"
#include "ui/look/PillButton.h"
#include "ui/views/AudioVisualizerBase.h"

#include <array>
#include <functional>
#include <vector>

// The loudness view: a short-term bar on a LUFS scale with the integrated loudness and an
// optional target beside it, seven value cards and three maximum trackers. Values come from
// the loudness source every tick; the audio it is fed is only drained. Shows LUFS, or LU
// relative to a target that the user can drag on a badge.
class LufsMeterPanel : public AudioVisualizerBase,
                       public IAudioDataSink
{
public:
    enum Metric : int
    {
        MomentaryMax = 0,
        ShortTermMax = 1,
        PeakMax = 2
    };

    class ResetButton : public juce::Button
    {
    public:
        ResetButton();

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        juce::Path icon;
    };

    static constexpr int kNumCards = 7;
    static constexpr int kNumMetrics = 3;

    explicit LufsMeterPanel (ILufsSource& source);
    ~LufsMeterPanel() override;

    std::function<void (bool)> onRelativeModeChanged;
    std::function<void (float)> onTargetLufsChanged;

    void pushStereoData (const juce::AudioBuffer<float>& block) override;
    void setSampleRate (double rate) override;

    void setScaleRange (float low, float high);
    void setTargetLufs (float target);
    // Mirrors a stored mode into the pills; no callback.
    void setRelativeMode (bool relative);
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }
    void updateUnitToggleTooltip();

    float getScaleMin() const noexcept { return scaleMin; }
    float getScaleMax() const noexcept { return scaleMax; }
    float getTargetLufs() const noexcept { return targetLufs; }
    bool isRelativeMode() const noexcept { return relativeMode; }
    int getSelectedMetric() const noexcept { return selectedMetric; }

    juce::String formatLoudness (float v) const;
    static juce::Colour colourForLufs (float v);
    bool metricInfo (Metric metric, float& value, juce::String& text, juce::Colour& colour) const;
    juce::String targetBadgeText (int maxWidth) const;

    // What a value card (0..6) or tracker row (0..2) shows.
    struct Readout
    {
        juce::String label, value, unit;
        juce::Colour colour;
    };
    Readout cardReadout (int index) const;
    Readout trackerReadout (int index) const;

    // The box each text of the cards (owners 0..6) and tracker rows (7..9) takes: as wide as
    // the text and as tall as its font.
    struct TextBox
    {
        juce::Rectangle<float> bounds;
        juce::String text;
        int owner = 0;
    };
    std::vector<TextBox> textBoxes() const;

    // Spacing of the scale labels in dB for a scale range and bar height.
    static float scaleLabelStep (float range, float barHeight);

    juce::Rectangle<int> getBadgeBounds() const noexcept { return badgeBounds; }
    juce::Rectangle<int> getBarColumn() const noexcept { return barColumn; }
    int getDividerY() const noexcept { return dividerY; }
    juce::Rectangle<int> getCardBounds (int index) const { return cardBounds[(size_t) index]; }
    juce::Rectangle<int> getMetricBounds (int index) const { return metricBounds[(size_t) index]; }

    ResetButton& getResetButton() noexcept { return resetButton; }
    PillButton& getLufsPill() noexcept { return lufsPill; }
    PillButton& getLuPill() noexcept { return luPill; }

    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

protected:
    void paintContent (juce::Graphics& g) override;
    void processDrainedData (int numNewSamples) override;

private:
    struct Bar
    {
        juce::Rectangle<float> area;
        float levelToY (float v, float low, float high) const;
    };

    Bar barGeometry() const;
    bool isOnBadge (juce::Point<int> p) const;
    void updateHoverHint (juce::Point<int> p);
    void setBadgeHint();
    void chooseUnitMode (bool relative);

    void paintBar (juce::Graphics& g, const Bar& bar);
    void paintScale (juce::Graphics& g, const Bar& bar, float targetY);
    void paintReadouts (juce::Graphics& g);
    void paintTrackers (juce::Graphics& g);

    bool draggingTarget = false;
    float dragStartTarget = -7.0f;
    bool hintOnBadge = false;
    int selectedMetric = -1;

    ILufsSource& source;
    float scaleMin = -15.0f;
    float scaleMax = 2.0f;
    float targetLufs = -7.0f;
    bool relativeMode = false;

    ResetButton resetButton;
    PillButton lufsPill, luPill;

    juce::Rectangle<int> badgeBounds, barColumn;
    int dividerY = 0;
    // Rows between a card's label and its value, beyond the label's font height.
    float labelPadding = 4.0f;
    std::array<juce::Rectangle<int>, kNumCards> cardBounds;
    std::array<juce::Rectangle<int>, kNumMetrics> metricBounds;

    float shortTermLufs = -100.0f;
    float integratedLufs = -100.0f;
    float loudnessRangeLu = -100.0f;
    float plrDb = 0.0f;
    float crestDb = 0.0f;
    float averagePlrDb = 0.0f;
    float momentaryMaxLufs = -100.0f;
    float shortTermMaxLufs = -100.0f;
    float peakMaxDb = -100.0f;
    float dcOffsetDb = -100.0f;

    HintManager* hintManager = nullptr;
    HintManager::HintHandle hintHandle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsMeterPanel)
};
