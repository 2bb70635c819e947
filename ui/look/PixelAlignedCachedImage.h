#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component cache whose pixel grid sits on the device's, so cached thin lines and small
// text stay crisp at fractional display scales and positions. It re-renders fully when the
// size, the context scale or the device-pixel phase (by more than 0.01) changes, or the
// image lost its content; otherwise only what was invalidated.
class PixelAlignedCachedImage : public juce::CachedComponentImage
{
public:
    explicit PixelAlignedCachedImage (juce::Component& componentToCache) noexcept;
    ~PixelAlignedCachedImage() override = default;

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    static constexpr float kPhaseTolerance = 0.01f;

    const juce::Image& getImage() const noexcept { return image; }
    const juce::RectangleList<int>& getValidArea() const noexcept { return validArea; }
    float getLastScale() const noexcept { return lastScale; }
    juce::Point<float> getLastPhase() const noexcept { return lastPhase; }

private:
    juce::Image image;
    juce::RectangleList<int> validArea;
    juce::Component& owner;
    float lastScale = 0.0f;
    juce::Point<float> lastPhase;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PixelAlignedCachedImage)
};

// Installs a pixel-aligned cache on the component (replacing any other cache), or removes
// the component's cache.
void setBufferedToPixelAlignedImage (juce::Component& c, bool shouldBeBuffered);
