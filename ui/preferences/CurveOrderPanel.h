#pragma once

#include "core/CurveDrawOrder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The draw orders the stacking list edits, as the editor hands them over: the spectrum
// analyser's order with the call that makes it restack, and the oscilloscope's when there is one.
struct CurveOrderViews
{
    CurveDrawOrder* spectrumOrder = nullptr;
    // Restacks the analyser at once, also while it is frozen or silent.
    std::function<void()> spectrumOrderChanged;
    // Gives the oscilloscope its ghost, primary and secondary entries, in order, and redraws
    // its traces. Empty without an oscilloscope.
    std::function<void (const std::vector<int32_t>&)> setScopeOrder;
};

// The rows of the ghost, primary and secondary curves, frontmost on top, which the user drags
// into another stacking. A release writes the new order into the views and the settings file
// at once.
class CurveOrderPanel : public juce::Component
{
public:
    explicit CurveOrderPanel (CurveOrderViews views);
    ~CurveOrderPanel() override;

    // Rows from the analyser's current order.
    void refreshDisplayOrder();
    // The oscilloscope takes the main-curve entries of `order`.
    void syncScopeView (const std::vector<int32_t>& order);

    const std::vector<int32_t>& getDisplayOrder() const noexcept { return displayOrder; }
    int getDragIndex() const noexcept { return dragIndex; }
    int getTargetIndex() const noexcept { return targetIndex; }

    static juce::String captionFor (int32_t curveType);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;

private:
    int rowAt (int y) const;

    CurveOrderViews views;
    std::vector<int32_t> displayOrder;
    int dragIndex = -1;
    int targetIndex = -1;
    int dragAnchorY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveOrderPanel)
};
