/*
 * Tests GameOverlay, which runs an ArcadeGame from a 16 ms timer and draws it. The Overlay helper
 * feeds the game keys that the test holds and counts onClose calls; most tests call timerCallback
 * by hand instead of waiting for the timer. The key tests check that every key press is consumed,
 * that only unmodified Escape closes and that only unmodified Return restarts a finished game,
 * with identical alien fire on the replay. The look tests stop the timer, render at 448 x 512 and
 * check pixels at positions worked out from the field scale and origin defined below.
 */
#include "ui/look/GameOverlay.h"

#include "ui/look/ColorPalette.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using velmo::test::pixelIs;
using velmo::test::regionContains;

// An overlay whose keys come from the test, with its closes counted.
struct Overlay
{
    // keySource is read on each tick, so a test can change keys between timerCallback calls and
    // the next tick sees the new set.
    Overlay()
    {
        overlay.keySource = [this] { return keys; };
        overlay.onClose = [this] { ++closes; };
    }

    // Ends the game the way a player loses it: three alien shots on the cannon.
    void loseGame()
    {
        // Each pass adds one active alien shot at the cannon's x + 8, down at y 231, then ticks.
        // The loop stops only when the game state leaves playing.
        auto& game = overlay.getGame();
        while (game.getState() == ArcadeGame::playing)
        {
            game.getAlienShotsForTest().add ({ game.getPlayerX() + 8.0f, 231.0f, true });
            overlay.timerCallback();
        }
    }

    // Declared before the overlay, so the look-and-feel holder is created first and destroyed
    // last.
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    GameOverlay overlay;
    ArcadeGame::Keys keys;
    int closes = 0;
};

// The construction checks come first: opaque, wants focus, and its timer already running at 16 ms.
TEST (GameOverlay, TicksWithTheKeysHeldAtEachTimerCall)
{
    Overlay t;
    EXPECT_TRUE (t.overlay.isOpaque());
    EXPECT_TRUE (t.overlay.getWantsKeyboardFocus());
    EXPECT_TRUE (t.overlay.isTimerRunning());
    EXPECT_EQ (t.overlay.getTimerInterval(), 16);

    t.keys.right = true;
    t.overlay.timerCallback();
    // From the start at x 103, one tick with right held moves the cannon 2.2 to 105.2.
    EXPECT_FLOAT_EQ (t.overlay.getGame().getPlayerX(), 105.2f);
    // This set moves the cannon back by 2.2 to 103.0 and fires, so the player shot becomes active.
    t.keys = { true, false, true };
    t.overlay.timerCallback();
    EXPECT_FLOAT_EQ (t.overlay.getGame().getPlayerX(), 103.0f);
    EXPECT_TRUE (t.overlay.getGame().getPlayerShot().active);
    EXPECT_EQ (t.overlay.getGame().getTickCount(), 2);
}

// Pumping messages lets the real timer tick the game at least four times.
TEST (GameOverlay, TheTimerRunsTheGameOnTheMessageThread)
{
    Overlay t;
    velmo::test::pumpMessages (200);
    EXPECT_GT (t.overlay.getGame().getTickCount(), 3);
}

// A lost game no longer ticks, even with a key held, until Return restarts it.
TEST (GameOverlay, AFinishedGameStandsStillUntilReturn)
{
    Overlay t;
    t.loseGame();
    const auto& game = t.overlay.getGame();
    EXPECT_EQ (game.getLives(), 0);
    const auto ticks = game.getTickCount();
    t.keys.left = true;
    t.overlay.timerCallback();
    EXPECT_EQ (game.getTickCount(), ticks);
}

// name only names the test case; closes and restartsAfterTheEnd are the expected outcomes for this
// key.
struct KeyCase
{
    const char* name;
    int code;
    juce::ModifierKeys mods;
    bool closes;
    bool restartsAfterTheEnd;
};

class GameOverlayKeys : public testing::TestWithParam<KeyCase>
{
};

// keyPressed must return true for every key, acting or not, so no key reaches anything behind the
// overlay.
TEST_P (GameOverlayKeys, EveryKeyIsTakenOnlySomeAct)
{
    const auto& c = GetParam();
    const juce::KeyPress key (c.code, c.mods, 0);

    // During play: nothing restarts.
    Overlay t;
    // Five ticks, so that a key which wrongly restarted during play would show up as a tick count
    // of 0.
    for (int i = 0; i < 5; ++i)
        t.overlay.timerCallback();
    EXPECT_TRUE (t.overlay.keyPressed (key));
    EXPECT_EQ (t.closes, c.closes ? 1 : 0);
    EXPECT_EQ (t.overlay.getGame().getTickCount(), 5);

    // After a loss.
    t.loseGame();
    EXPECT_TRUE (t.overlay.keyPressed (key));
    const auto& game = t.overlay.getGame();
    // A restart is a new game: tick count 0, 3 lives and 40 living aliens.
    EXPECT_EQ (game.getState() == ArcadeGame::playing, c.restartsAfterTheEnd);
    if (c.restartsAfterTheEnd)
    {
        EXPECT_EQ (game.getTickCount(), 0);
        EXPECT_EQ (game.getLives(), 3);
        EXPECT_EQ (game.countLiving(), 40);
    }

    // Without a close listener the key is taken all the same.
    t.overlay.onClose = nullptr;
    EXPECT_TRUE (t.overlay.keyPressed (key));
}

// Modifiers matter: shifted or ctrl-Escape does not close and alt-Return does not restart; Space,
// ctrl-S and F1 are consumed but do nothing.
INSTANTIATE_TEST_SUITE_P (
    Keys, GameOverlayKeys,
    testing::Values (KeyCase { "Escape", juce::KeyPress::escapeKey, {}, true, false },
                     KeyCase { "ShiftEscape", juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, false, false },
                     KeyCase { "CtrlEscape", juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, false, false },
                     KeyCase { "Return", juce::KeyPress::returnKey, {}, false, true },
                     KeyCase { "AltReturn", juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, false, false },
                     KeyCase { "Space", juce::KeyPress::spaceKey, {}, false, false },
                     KeyCase { "CtrlS", 's', juce::ModifierKeys::ctrlModifier, false, false },
                     KeyCase { "F1", juce::KeyPress::F1Key, {}, false, false }),
    [] (const testing::TestParamInfo<KeyCase>& info) { return std::string (info.param.name); });

// Records the x of every alien shot on each of 200 ticks with no keys held. The same sequence
// after Return shows the alien fire is set afresh on restart rather than carried on.
TEST (GameOverlay, ReturnReplaysTheSameAlienFire)
{
    Overlay t;
    std::vector<float> firstShots;
    for (int i = 0; i < 200; ++i)
    {
        t.overlay.timerCallback();
        for (const auto& s : t.overlay.getGame().getAlienShots())
            firstShots.push_back (s.x);
    }
    t.loseGame();
    t.overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    std::vector<float> secondShots;
    for (int i = 0; i < 200; ++i)
    {
        t.overlay.timerCallback();
        for (const auto& s : t.overlay.getGame().getAlienShots())
            secondShots.push_back (s.x);
    }
    EXPECT_FALSE (firstShots.empty());
    EXPECT_EQ (firstShots, secondShots);
}

//==============================================================================
// Field geometry of a 448 x 512 overlay: scale 1.72, origin (31.36, 35.84).
constexpr float kS = 1.72f;
// With a 224 x 256 field, 0.86 x 512 / 256 = 1.72, the field is 385.28 x 440.32 pixels, and
// centring gives (448 - 385.28) / 2 = 31.36 and (512 - 440.32) / 2 = 35.84.
constexpr float kOx = 31.36f;
constexpr float kOy = 35.84f;

// Field coordinates to pixels, truncated towards zero.
juce::Point<int> toPixel (float x, float y)
{
    return { (int) (kOx + x * kS), (int) (kOy + y * kS) };
}

// A pixel wholly inside a sprite's cell and off the scan-line rows.
juce::Point<int> cellPixel (float spriteX, float spriteY, float cellSize, int column, int row)
{
    // Left and top of the given cell, counting whole cells from the sprite's top-left corner.
    const auto left = kOx + spriteX * kS + (float) column * cellSize;
    const auto top = kOy + spriteY * kS + (float) row * cellSize;
    // Tries each row that starts inside the cell and ends before its bottom, skipping every third
    // row, which holds the darkened scan lines. For alien 0's cell at row 4, top = 84.63, so row
    // 85 fits (86 <= 86.5) and 85 % 3 is 1.
    for (auto y = (int) std::ceil (top); (float) y + 1.0f <= top + cellSize; ++y)
        if (y % 3 != 0)
            return { (int) std::ceil (left), y };
    // Reached only when no whole, non-scan-line row fits in the cell.
    ADD_FAILURE() << "cells too small for a whole pixel";
    return {};
}

// The near-black field colour, compared with zero tolerance outside the sprites.
const juce::Colour kBackground (5, 7, 10);

// Texts on the near-black field: the theme's bright text, or in the light theme (whose text
// is dark) its white background colour, so that they stay readable.
juce::Colour fieldText()
{
    // Chooses the text colour that the overlay is expected to draw on the field in the current
    // theme.
    return ColorPalette::currentTheme == ColorPalette::Light ? ColorPalette::background : ColorPalette::textBright;
}

using GameOverlayLook = velmo::test::ThemedWidgetTest;

// The timer is stopped so that the rendered frame is the freshly built game at tick 0.
TEST_P (GameOverlayLook, DrawsTheFieldInTheThemesGreenWithScanLines)
{
    Overlay t;
    t.overlay.stopTimer();
    const auto image = velmo::test::renderComponent (t.overlay, 448, 512);
    velmo::test::savePng (image, "play");

    // Background, with every third row darkened.
    EXPECT_TRUE (pixelIs (image, 5, 1, kBackground, 0));
    // Row 3 is a scan line: the background blended 18 % towards black.
    EXPECT_TRUE (pixelIs (image, 5, 3, kBackground.interpolatedWith (juce::Colours::black, 0.18f), 1));

    // Frame at alpha 0.35, 2 pixels wide inside (31.36, 35.84, 385.28, 440.32).
    EXPECT_TRUE (pixelIs (image, 32, 200, kBackground.interpolatedWith (ColorPalette::primaryGreen, 0.35f), 4));
    // x 40 lies past the 2-pixel frame, inside the field, on plain background.
    EXPECT_TRUE (pixelIs (image, 40, 200, kBackground, 0));

    // Alien 0: cells of 1.72 x 12 / 11 pixels. Its fifth row is lit in both frames; the first
    // cell of its second row only in frame B, shown while (ticks / 20) is even.
    const auto alienCell = kS * 12.0f / 11.0f;
    const auto fullRow = cellPixel (16.0f, 24.0f, alienCell, 5, 4);
    EXPECT_TRUE (pixelIs (image, fullRow.x, fullRow.y, ColorPalette::primaryGreen, 3));
    const auto frameBOnly = cellPixel (16.0f, 24.0f, alienCell, 0, 1);
    EXPECT_TRUE (pixelIs (image, frameBOnly.x, frameBOnly.y, ColorPalette::primaryGreen, 3));

    // Cannon at x 103, y 238: its solid lower rows.
    const auto playerCell = kS * 18.0f / 13.0f;
    const auto cannon = cellPixel (103.0f, 238.0f, playerCell, 6, 6);
    EXPECT_TRUE (pixelIs (image, cannon.x, cannon.y, ColorPalette::primaryGreen, 3));

    // Score above the field's left edge, three small cannons above its right edge.
    EXPECT_TRUE (regionContains (image, { 32, 14, 120, 18 }, fieldText(), 3)) << "score";
    // 31.36 + 224 x 1.72 = 416.64, truncated to 416.
    const auto fieldRight = (int) (kOx + 224.0f * kS);
    EXPECT_TRUE (regionContains (image, { fieldRight - 80, 14, 80, 12 }, ColorPalette::primaryGreen, 3)) << "lives";
}

// Frame B shows while ticks / 20 is even: 19 gives 0 (B), 20 gives 1 (A), and 40 gives 2 (B). The
// alien's current position is read each time because the aliens move.
TEST_P (GameOverlayLook, AliensSwitchFramesEveryTwentyTicks)
{
    Overlay t;
    t.overlay.stopTimer();
    const auto alienCell = kS * 12.0f / 11.0f;
    for (const auto& [ticks, frameB] : { std::pair { 19, true }, std::pair { 20, false }, std::pair { 40, true } })
    {
        while (t.overlay.getGame().getTickCount() < ticks)
            t.overlay.timerCallback();
        const auto& alien = t.overlay.getGame().getAliens()[0];
        const auto image = velmo::test::renderComponent (t.overlay, 448, 512);
        const auto p = cellPixel (alien.x, alien.y, alienCell, 0, 1);
        EXPECT_EQ (pixelIs (image, p.x, p.y, ColorPalette::primaryGreen, 3), frameB) << ticks << " ticks";
        EXPECT_EQ (pixelIs (image, p.x, p.y, kBackground, 0), ! frameB) << ticks << " ticks";
    }
}

// The trailing comment holds the positions that one tick with fire held gives the two shots; each
// is looked for in a 4 x 10 pixel box.
TEST_P (GameOverlayLook, DrawsShotsInGreenAndAmber)
{
    Overlay t;
    t.overlay.stopTimer();
    t.keys.fire = true;
    t.overlay.timerCallback(); // player shot at (111, 226), first alien shot at (21.35, 48.2)
    const auto image = velmo::test::renderComponent (t.overlay, 448, 512);

    const auto playerShot = toPixel (111.0f, 226.0f);
    EXPECT_TRUE (regionContains (image, { playerShot.x, playerShot.y, 4, 10 }, ColorPalette::primaryGreen, 3));
    const auto alienShot = toPixel (21.35f, 48.2f);
    EXPECT_TRUE (regionContains (image, { alienShot.x, alienShot.y, 4, 10 }, ColorPalette::secondaryAmber, 3));
}

// A finished game draws a veil that darkens the field by 55 %, with the end text and its hint in
// the rows below the middle.
TEST_P (GameOverlayLook, EndScreensVeilTheFieldAndShowNoLivesAfterALoss)
{
    Overlay t;
    t.overlay.stopTimer();
    t.loseGame();
    auto image = velmo::test::renderComponent (t.overlay, 448, 512);
    velmo::test::savePng (image, "lost");

    // "GAME OVER" sits on the line at 0.55 of the height, the hint below it.
    EXPECT_TRUE (regionContains (image, { 0, 230, 448, 52 }, ColorPalette::secondaryAmber, 3)) << "game over";
    EXPECT_FALSE (regionContains (image, { 0, 100, 448, 120 }, ColorPalette::secondaryAmber, 3));
    EXPECT_TRUE (regionContains (image, { 0, 282, 448, 24 }, fieldText(), 3)) << "play again";
    EXPECT_TRUE (pixelIs (image, 5, 1, kBackground.interpolatedWith (juce::Colours::black, 0.55f), 1));

    const auto fieldRight = (int) (kOx + 224.0f * kS);
    // The lives box, already veiled, must hold no green, because a lost game has no lives to show.
    EXPECT_EQ (velmo::test::fractionNear (image, { fieldRight - 80, 14, 80, 12 },
                                          ColorPalette::primaryGreen.interpolatedWith (juce::Colours::black, 0.55f), 12),
               0.0f) << "no lives left to show";

    // A win says so in green.
    t.overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // Restarts, kills 39 aliens and puts the last at (108, 220), above the cannon, so that one
    // shot fired this tick ends the game as a win.
    auto& game = t.overlay.getGame();
    for (int i = 0; i < 39; ++i)
        game.getAliensForTest().getReference (i).alive = false;
    game.getAliensForTest().getReference (39).x = 108.0f;
    game.getAliensForTest().getReference (39).y = 220.0f;
    t.keys.fire = true;
    t.overlay.timerCallback();
    ASSERT_EQ (game.getState(), ArcadeGame::won);
    image = velmo::test::renderComponent (t.overlay);
    velmo::test::savePng (image, "won");
    EXPECT_TRUE (regionContains (image, { 0, 230, 448, 52 }, ColorPalette::primaryGreen, 3)) << "you win";
}

// The sprite colour is fixed when the overlay is built, while the frame and texts read the palette
// at paint time.
TEST_P (GameOverlayLook, SpritesKeepTheirGreenWhileTheRestFollowsThePalette)
{
    Overlay t;
    t.overlay.stopTimer();
    const auto greenWhenBuilt = ColorPalette::primaryGreen;
    // Switches to the other theme; the ASSERT makes sure the two greens differ, or the test would
    // prove nothing.
    ColorPalette::setTheme (GetParam() == ColorPalette::Dark ? ColorPalette::Light : ColorPalette::Dark);
    ASSERT_NE (ColorPalette::primaryGreen, greenWhenBuilt);

    const auto image = velmo::test::renderComponent (t.overlay, 448, 512);
    const auto alien = cellPixel (16.0f, 24.0f, kS * 12.0f / 11.0f, 5, 4);
    EXPECT_TRUE (pixelIs (image, alien.x, alien.y, greenWhenBuilt, 3));
    EXPECT_TRUE (pixelIs (image, 32, 200, kBackground.interpolatedWith (ColorPalette::primaryGreen, 0.35f), 4));
    EXPECT_TRUE (regionContains (image, { 32, 14, 120, 18 }, fieldText(), 3));
}

// At 1000 x 560 the height limits the scale, so the field is centred horizontally. Each check is
// made at both 1x and 2x rendering scales, with positions multiplied by the scale.
TEST_P (GameOverlayLook, CentresTheFieldInAWideArea)
{
    Overlay t;
    t.overlay.stopTimer();
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (t.overlay, 1000, 560, scale);
        velmo::test::savePng (image, "wide-x" + juce::String (scale, 0));

        // Height-bound: the frame's left edge at 500 - 0.86 x 560 / 256 x 112 = 289.3.
        const auto frame = kBackground.interpolatedWith (ColorPalette::primaryGreen, 0.35f);
        const auto y = (int) (280.0f * scale) + 1;
        EXPECT_TRUE (pixelIs (image, (int) (290.0f * scale), y, frame, 4)) << scale;
        EXPECT_TRUE (pixelIs (image, (int) (286.0f * scale), y, kBackground, 0)) << scale;
        // The right edge mirrors the left, 1000 - 1 - 290 = 709 at 1x, which shows the field is
        // centred.
        EXPECT_TRUE (pixelIs (image, (int) (1000.0f * scale) - 1 - (int) (290.0f * scale), y, frame, 4)) << scale;
    }
}

// Runs every look test once per theme.
INSTANTIATE_TEST_SUITE_P (Themes, GameOverlayLook, velmo::test::allThemes, velmo::test::themeName);
}
