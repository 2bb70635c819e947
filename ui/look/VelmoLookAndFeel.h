#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's look: every font resolves to the embedded monospace typefaces, the
// framework's colour ids follow the palette, and buttons, toggles, tick boxes and sliders
// are drawn flat.
class VelmoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelmoLookAndFeel() = default;
    ~VelmoLookAndFeel() override = default;

    // Re-reads the palette and sets the framework colour ids from it.
    void applyTheme();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    int getSliderThumbRadius (juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    // Windows paint through a renderer that keeps text on the rows a whole paint gives it.
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& imageToRenderOn, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& initialClip) override;

    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour getGridColour() const noexcept { return gridColour; }
    juce::Colour getBorderColour() const noexcept { return borderColour; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    juce::Colour getMutedTextColour() const noexcept { return mutedTextColour; }
    juce::Colour getPanelColour() const noexcept { return panelColour; }

private:
    juce::Colour backgroundColour;
    juce::Colour gridColour;
    juce::Colour borderColour;
    juce::Colour accentColour;
    juce::Colour textColour;
    juce::Colour mutedTextColour;
    juce::Colour panelColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoLookAndFeel)
};

// Owns the process's one look-and-feel and keeps it the framework default while it lives.
// Shared through juce::SharedResourcePointer<VelmoLnfHolder>; message thread only.
class VelmoLnfHolder
{
public:
    VelmoLnfHolder();
    ~VelmoLnfHolder();

    VelmoLookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE (VelmoLnfHolder)
};
