#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The header's logo: five rounded bars, a thin separator and the two-part wordmark. A click on
// the one-letter prefix reports the hot spot; any other click switches the bars' wave
// animation on or off and reports the new state. Cached while still, repainted every 16 ms
// while it moves. Message thread only.
class Logo : public juce::Component,
             public juce::Timer
{
public:
    // Bars in design units, where the logo is 60 units high.
    struct Bar
    {
        float x, y, width, height;
    };

    static constexpr std::array<Bar, 5> kBars { {
        { 0.0f, 14.0f, 9.0f, 35.0f },
        { 15.0f, 7.0f, 9.0f, 48.0f },
        { 30.0f, 36.0f, 9.0f, 19.0f },
        { 45.0f, 8.0f, 9.0f, 41.0f },
        { 60.0f, 36.0f, 9.0f, 19.0f },
    } };
    static constexpr float kDesignHeight = 60.0f;
    static constexpr float kClickableWidth = 220.0f;
    static constexpr float kPhaseStep = 0.15f;
    static constexpr float kPhaseWrap = 628.31854f; // 200 pi: long enough to keep float steps even
    static constexpr int kFrameIntervalMs = 16;
    static constexpr const char* prefix = "q";
    static constexpr const char* suffix = "/Velmo";

    Logo();
    ~Logo() override;

    std::function<void()> onHotspotClicked;
    std::function<void (bool)> onAnimationToggled;

    bool isAnimating() const noexcept { return animating; }
    float getPhase() const noexcept { return phase; }
    // Box of the prefix letter as the last paint laid it out; empty before the first paint.
    juce::Rectangle<float> getHotspot() const noexcept { return hotspot; }

    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    // Advances the wave by one frame.
    void timerCallback() override;

private:
    bool animating = false;
    float phase = 0.0f;
    juce::Rectangle<float> hotspot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};
