#pragma once

#include "ui/look/ArcadeGame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The hidden arcade game as a full-size overlay: runs the game every 16 ms with the arrow
// keys and space as held at that moment, and draws the field scaled into the component in the
// theme's green with a scan-line look. Takes every key press while focused, so the editor's
// shortcuts stay quiet; Escape asks the owner to close it, Return starts over after a win or
// loss. Message thread only.
class GameOverlay : public juce::Component,
                    public juce::Timer
{
public:
    static constexpr int kTickIntervalMs = 16;
    static constexpr int kAnimationFrameTicks = 20;

    GameOverlay();
    ~GameOverlay() override;

    // Escape.
    std::function<void()> onClose;

    // Where the held keys come from at each tick; by default the keyboard as the framework
    // reports it. Replaceable, so that the game can be driven without a keyboard.
    std::function<ArcadeGame::Keys()> keySource;

    const ArcadeGame& getGame() const noexcept { return game; }
    ArcadeGame& getGame() noexcept { return game; }

    // The keys held right now, as the framework reports them.
    static ArcadeGame::Keys keysHeldNow();

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    // One game tick with the keys from keySource, then a repaint.
    void timerCallback() override;

private:
    ArcadeGame game;
    juce::Image alienFrameA;
    juce::Image alienFrameB;
    juce::Image playerImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GameOverlay)
};
