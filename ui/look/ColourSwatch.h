#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

// A rounded colour field with an optional caption. A click opens the framework's colour
// selector in a call-out box (inside the editor's content root when there is one) and every
// colour the selector reports is stored and passed on. Message thread only.
class ColourSwatch : public juce::Component,
                     public juce::ChangeListener
{
public:
    static constexpr const char* contentRootId = "velmo.contentRoot";
    static constexpr int selectorWidth = 200;
    static constexpr int selectorHeight = 260;

    ColourSwatch();
    ~ColourSwatch() override;

    // Called with every colour the open selector reports; never by setSwatchColour.
    std::function<void (juce::Colour)> onColourChanged;

    void setSwatchColour (juce::Colour newColour);
    juce::Colour getSwatchColour() const noexcept { return colour; }

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }

    // The selector of the open call-out box, or null while none is open.
    juce::ColourSelector* getOpenSelector() const noexcept { return openSelector.getComponent(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::Colour colour;
    juce::String label;
    // The box owns the selector; this only lets the swatch unsubscribe if it goes first.
    juce::Component::SafePointer<juce::ColourSelector> openSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatch)
};
