#pragma once

#include "ui/editor/HintManager.h"
#include "ui/look/DropdownPill.h"
#include "ui/look/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class IFftSettings;
class ISpectrumDisplaySettings;

// The strip along the bottom of the editor: the hint on top of the hint stack on the left,
// the analyser's five FFT pills (size, overlap, decay, slope, smoothing) on the right.
// Message thread only.
class HintBar : public juce::Component
{
public:
    static constexpr int kNumPills = 5;
    static constexpr int kPillWidth = 64;
    static constexpr int kPillHeight = 20;
    static constexpr int kLabelWidth = 28;
    static constexpr int kDividerWidth = 12;
    static constexpr int kGroupWidth = 116; // label, gap, pill, gap, divider
    static constexpr int kRightMargin = 20;
    static constexpr int kHintInset = 12;

    HintBar();
    ~HintBar() override;

    // The hint shown, written by the editor's hint route (showHint).
    juce::String title;
    juce::String text;

    // Index i of each pill selects entry i of its PillValues table (smoothing: SmoothingMode i).
    DropdownPill fftPill;
    DropdownPill overlapPill;
    DropdownPill decayPill;
    DropdownPill slopePill;
    DropdownPill smoothingPill;

    // Registers the bar for the pills' hover hints; hover events before this are ignored.
    void setHintManager (HintManager& manager);

    // The editor's hint route: takes the stack's top content, repainting only when it differs
    // from what is shown. Returns whether it did.
    bool showHint (const HintManager::HintContent& content);

    // The pills with their labels and dividers are shown only in the spectrum view.
    void setAnalyserPillsVisible (bool visible);

    // Shows the analyser's FFT settings on the pills without calling their handlers; a value
    // that no option holds shows the pill's fallback.
    void showAnalyserSettings (const IFftSettings& analyser);

    // showAnalyserSettings, then gives each pill the handler that sets its value on the
    // analyser and writes the analyser's settings to the settings file.
    void wireAnalyserPills (ISpectrumDisplaySettings& analyser);

    // The pill index that shows an analyser value.
    static int fftIndexFor (int fftOrder) noexcept;
    static int overlapIndexFor (int overlapFactor) noexcept;
    static int decayIndexFor (float decay) noexcept;
    static int slopeIndexFor (float dbPerOctave) noexcept;
    static int smoothingIndexFor (int mode) noexcept;

    // Where the hint text goes at the current size and pill visibility.
    juce::Rectangle<int> getHintArea() const;
    // The label boxes of FFT, OVL, DCY, SLP and SMT, in that order.
    juce::Rectangle<int> getLabelBounds (int pill) const;
    const VerticalDivider& getDivider (int leftPill) const; // 0: FFT | OVL ... 3: SLP | SMT

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::array<DropdownPill*, kNumPills> pills() noexcept;
    int reservedWidth() const;

    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;

    std::array<juce::Rectangle<int>, kNumPills> labelBounds;

    VerticalDivider slopeSmoothingDivider;
    VerticalDivider decaySlopeDivider;
    VerticalDivider overlapDecayDivider;
    VerticalDivider fftOverlapDivider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};
