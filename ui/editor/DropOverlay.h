#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Covers the editor's content while a file drag is over the window. Takes no clicks, so the
// editor underneath keeps working.
class DropOverlay : public juce::Component
{
public:
    DropOverlay();
    ~DropOverlay() override;

    juce::String text;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropOverlay)
};
