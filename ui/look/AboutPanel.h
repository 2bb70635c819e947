#pragma once

#include "ui/look/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The overlay card of the help menu's About entry: logo mark, product name, subtitle, version,
// a link to the maker's site, two credit lines and a Close button. Built anew each time it
// opens; its owner removes it when onClose fires. Message thread only.
class AboutPanel : public juce::Component
{
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 300;

    // websiteAddress is opened by the link; an empty one hides the link.
    explicit AboutPanel (const juce::String& versionText);
    AboutPanel (const juce::String& versionText, const juce::String& websiteAddress);
    ~AboutPanel() override;

    // Close button, Escape or Return.
    std::function<void()> onClose;

    bool hasLogo() const noexcept { return logo != nullptr; }
    const juce::String& getWebsiteAddress() const noexcept { return websiteAddress; }
    juce::Rectangle<int> getSeparatorBounds() const noexcept { return separatorBounds; }

    juce::Label& getProductLabel() noexcept { return productLabel; }
    juce::Label& getSubtitleLabel() noexcept { return subtitleLabel; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getCreditLabel1() noexcept { return creditLabel1; }
    juce::Label& getCreditLabel2() noexcept { return creditLabel2; }
    juce::HyperlinkButton& getWebsiteLink() noexcept { return websiteLink; }
    PillButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    juce::String websiteAddress;
    std::unique_ptr<juce::Drawable> logo;
    juce::Label productLabel;
    juce::Label subtitleLabel;
    juce::Label versionLabel;
    juce::Label creditLabel1;
    juce::Label creditLabel2;
    juce::HyperlinkButton websiteLink;
    PillButton closeButton;
    juce::Rectangle<int> separatorBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
