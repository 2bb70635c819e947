#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A thin vertical separator between groups of controls. It takes no clicks, so they reach
// whatever lies behind it.
class VerticalDivider : public juce::Component
{
public:
    static constexpr float verticalInset = 8.0f;
    static constexpr float horizontalInset = 4.0f;

    VerticalDivider();
    ~VerticalDivider() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalDivider)
};
