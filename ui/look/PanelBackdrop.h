#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An invisible click-catcher behind an overlay panel; a press on it reports itself so the
// owner can close the overlay.
class PanelBackdrop : public juce::Component
{
public:
    PanelBackdrop();
    ~PanelBackdrop() override;

    std::function<void()> onClick;

    void mouseDown (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelBackdrop)
};
