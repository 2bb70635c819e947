#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A pill that shows one option of a fixed list (upper-cased, with a drop-down arrow) and
// opens a popup menu of all options on a click. Message thread only.
class DropdownPill : public juce::Component
{
public:
    DropdownPill (juce::StringArray optionCaptions, juce::Colour accent);
    ~DropdownPill() override;

    // Called with the chosen index after every menu choice, also when it is already selected.
    std::function<void (int)> onSelect;

    // Caption, arrow and icon colour; the owner may change it and repaint.
    juce::Colour accentColour;

    // Stores the index without calling onSelect (owners mirror outside state with it).
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    void setAccentColour (juce::Colour colour);

    // Icon in front of the caption; a width of 0 or less derives the icon size from the height.
    void setLeftIcon (const juce::String& svgText, float width);
    bool hasLeftIcon() const noexcept { return leftIcon != nullptr; }
    float getLeftIconWidth() const noexcept { return leftIconWidth; }

    const juce::StringArray& getOptions() const noexcept { return options; }

    // The shown caption: the selected option upper-cased, empty when the index is out of range.
    juce::String getCaption() const;

    // The menu a click opens: one item per option as stored, the selected one ticked.
    juce::PopupMenu createMenu() const;

    // Millisecond counter when the menu last closed; 0 before the first close.
    juce::uint32 getLastMenuCloseTime() const noexcept { return lastMenuCloseTime; }

    static constexpr juce::uint32 kReopenGuardMs = 200;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    void menuFinished (int result);

    juce::StringArray options;
    int selectedIndex = 0;
    juce::uint32 lastMenuCloseTime = 0;
    std::unique_ptr<juce::Drawable> leftIcon;
    float leftIconWidth = 0.0f;
    juce::Colour leftIconColour { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownPill)
};
