#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The program's own latching pill, drawn entirely by itself. Presentations: caption only,
// icon only, left icon plus caption, and split mode, where the icon zone and the caption zone
// hover and click separately. With custom click handling the widget routes clicks to the
// three callbacks itself; otherwise the framework's click-toggling, onClick and listeners
// work as usual. Message thread only.
class ToggleButton : public juce::Button
{
public:
    ToggleButton (const juce::String& caption, juce::Colour accent, float captionFontHeight = 14.0f);
    ~ToggleButton() override;

    // Plain click with custom click handling, after the widget flipped its own state.
    std::function<void()> onToggled;
    // Click that began in the icon zone in split mode (custom click handling).
    std::function<void()> onLeftZoneClicked;
    // Click with Shift or Alt held (custom click handling); the state stays as it is.
    std::function<void (const juce::ModifierKeys&)> onModifierClicked;

    // Colour of the icon while its state is on; the owner may change it and repaint.
    juce::Colour accentColour;

    // A main icon makes the button icon-only.
    void setIcon (const juce::String& svgText);
    // Icon in front of the caption; a width of 0 or less derives the icon size from the height.
    void setLeftIcon (const juce::String& svgText, float width);
    // Variant of the left icon shown while the icon state is off; empty text removes it.
    void setLeftIconMuted (const juce::String& svgText);

    void setCustomClickHandling (bool shouldHandleClicks);
    void setSplitMode (bool shouldSplit);
    void setIconFollowsZoneState (bool shouldFollow);
    void setFramed (bool shouldBeFramed);
    void setLeftZoneActive (bool isActive);

    bool isCustomClickHandling() const noexcept { return customClickHandling; }
    bool isSplitMode() const noexcept { return splitMode; }
    bool isIconFollowingZoneState() const noexcept { return iconFollowsZoneState; }
    bool isFramed() const noexcept { return framed; }
    bool isLeftZoneActive() const noexcept { return leftZoneActive; }

    // -1 pointer elsewhere, 0 over the icon zone, 1 over the caption zone (split mode).
    int getHoverZone() const noexcept { return hoverZone; }
    float getFontHeight() const noexcept { return fontHeight; }
    float getLeftIconWidth() const noexcept { return leftIconWidth; }
    bool hasIcon() const noexcept { return icon != nullptr; }
    bool hasLeftIcon() const noexcept { return leftIcon != nullptr; }
    bool hasLeftIconMuted() const noexcept { return leftIconMuted != nullptr; }

    // Border between the icon zone (left of it) and the caption zone.
    float getZoneEdge() const noexcept;

    // The width the owner should give the button at its current height.
    int getContentWidth() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool iconStateIsOn() const noexcept;
    void updateHoverZone (const juce::MouseEvent& e);
    float captionWidth() const;

    int lastMouseDownX = 0;
    float fontHeight;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour { juce::Colours::black };
    std::unique_ptr<juce::Drawable> leftIcon;
    std::unique_ptr<juce::Drawable> leftIconMuted;
    float leftIconWidth = 0.0f;
    juce::Colour leftIconColour { juce::Colours::black };
    juce::Colour leftIconMutedColour { juce::Colours::black };
    bool customClickHandling = false;
    bool splitMode = false;
    bool iconFollowsZoneState = false;
    bool framed = false;
    bool leftZoneActive = false;
    int hoverZone = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};
