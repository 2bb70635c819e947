#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A draggable vertical splitter. Reports each drag step as the pointer's leftward movement in
// logical screen pixels since the press or the previous step (positive when moving left).
class PanelDivider : public juce::Component
{
public:
    PanelDivider();
    ~PanelDivider() override;

    std::function<void (float)> onDrag;

    bool isHovered() const noexcept { return hovered; }
    bool isDragging() const noexcept { return dragging; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    float lastScreenX = 0.0f;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelDivider)
};
