/*
 * Runs the arcade game inside a component. A 16 ms timer advances the game while it is playing,
 * using the held keys from keySource, and repaints on every tick. Paint maps game field units to
 * screen pixels through one scale and offset. It draws the sprites, which are rendered once from
 * '1'/'0' row maps, along with the shots, the score, life icons and scan lines. When play has
 * ended it adds a darkening veil with the end texts. keyPressed handles Escape and Return, and it
 * consumes every key.
 */
#include "ui/look/GameOverlay.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include <array>

namespace
{
using Game = ArcadeGame;

// '1' is a lit pixel, row by row from the top.
constexpr std::array<const char*, 8> kAlienA { "00100000100", "00010001000", "00111111100", "01101110110",
                                               "11111111111", "10111111101", "10100000101", "00011011000" };
constexpr std::array<const char*, 8> kAlienB { "00100000100", "10010001001", "10111111101", "11101110111",
                                               "11111111111", "01111111110", "00100000100", "01000000010" };
constexpr std::array<const char*, 8> kPlayer { "0000001000000", "0000011100000", "0000011100000", "0111111111110",
                                               "1111111111111", "1111111111111", "1111111111111", "1111111111111" };

const juce::Colour kBackground { (juce::uint8) 5, (juce::uint8) 7, (juce::uint8) 10, (juce::uint8) 255 };
// The field fills 86% of whichever dimension limits it, leaving a margin for the HUD above it.
constexpr float kFieldScale = 0.86f;
constexpr float kLifeIconScale = 0.7f;
constexpr float kLifeIconGap = 6.0f;
constexpr float kHudOffset = 22.0f;
constexpr float kHudHeight = 18.0f;
constexpr float kScoreWidth = 160.0f;
constexpr int kScanLineSpacing = 3;
constexpr float kScanLineAlpha = 0.18f;
constexpr float kVeilAlpha = 0.55f;
// Fraction of the height where the end title ends and the replay hint begins.
constexpr float kEndSplit = 0.55f;
constexpr const char* kWinText = "YOU WIN";
constexpr const char* kLoseText = "GAME OVER";
constexpr const char* kAgainText = "PRESS ENTER TO PLAY AGAIN     ESC TO QUIT";

// Width comes from the first row's length; the image starts cleared to transparent and only '1'
// characters get the colour, e.g. an 11 x 8 image for the alien maps.
juce::Image renderSprite (const std::array<const char*, 8>& rows, juce::Colour colour)
{
    const auto width = (int) std::char_traits<char>::length (rows[0]);
    juce::Image image (juce::Image::ARGB, width, (int) rows.size(), true);
    for (int y = 0; y < (int) rows.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (rows[(size_t) y][x] == '1')
                image.setPixelAt (x, y, colour);
    return image;
}

void drawSprite (juce::Graphics& g, const juce::Image& image, float x, float y, float scale)
{
    // Scales first, then translates, so the sprite's top-left lands at (x, y) and each source
    // pixel becomes a scale x scale square.
    g.drawImageTransformed (image, juce::AffineTransform::scale (scale).translated (x, y));
}

// Drawn whole, however wide: the framework's drawText would cut a line that does not fit.
void drawWholeLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f);
    // justifyGlyphs positions the line inside the area without clipping, so a line wider than the
    // area spills over both sides when centred.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
    glyphs.draw (g);
}

// The field is near-black in every theme. A light theme's text colour is dark, so there the
// theme's (light) background colour takes its place, or the score and the end screen's hint
// could not be read.
juce::Colour textColourOnField()
{
    // Perceived brightness of 0.5 or more counts as a light text colour that reads on the dark
    // field.
    return ColorPalette::textBright.getPerceivedBrightness() >= 0.5f ? ColorPalette::textBright
                                                                     : ColorPalette::background;
}

bool hasNoModifier (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape or Return with Shift, Ctrl or Alt held does nothing here, though keyPressed still
    // consumes the key.
    return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}
}

GameOverlay::GameOverlay()
    : keySource (&GameOverlay::keysHeldNow)
{
    // Opaque is true because paint fills the whole area with an opaque colour first.
    setOpaque (true);
    setWantsKeyboardFocus (true);

    // The sprites keep the green of the moment they are made.
    alienFrameA = renderSprite (kAlienA, ColorPalette::primaryGreen);
    alienFrameB = renderSprite (kAlienB, ColorPalette::primaryGreen);
    playerImage = renderSprite (kPlayer, ColorPalette::primaryGreen);

    // 16 ms gives roughly 62 ticks per second.
    startTimer (kTickIntervalMs);
}

GameOverlay::~GameOverlay()
{
    stopTimer();
}

ArcadeGame::Keys GameOverlay::keysHeldNow()
{
    ArcadeGame::Keys keys;
    // Polling the current key state lets left or right be held together with fire, without
    // depending on key repeat.
    keys.left = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey);
    keys.right = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey);
    keys.fire = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey);
    return keys;
}

void GameOverlay::timerCallback()
{
    // The game only advances while playing, but the repaint runs on every tick, so the end screen
    // keeps being redrawn.
    if (game.getState() == ArcadeGame::playing)
        game.tick (keySource ? keySource() : ArcadeGame::Keys {});
    repaint();
}

bool GameOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey && hasNoModifier (key))
    {
        if (onClose)
            onClose();
    }
    else if (code == juce::KeyPress::returnKey && hasNoModifier (key) && game.getState() != ArcadeGame::playing)
    {
        // Reached only when play has ended, so Return during play does not restart the game.
        game.newGame();
        repaint();
    }

    // Every key stays here, so no shortcut of the editor acts while the game has the focus.
    return true;
}

void GameOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto bx = bounds.getX();
    const auto by = bounds.getY();
    const auto bw = bounds.getWidth();
    const auto bh = bounds.getHeight();

    g.fillAll (kBackground);

    // s is pixels per field unit, e.g. if bw / kFieldWidth is 4 and bh / kFieldHeight is 2.5, then
    // s = 0.86 * 2.5 = 2.15.
    const auto s = kFieldScale * juce::jmin (bw / Game::kFieldWidth, bh / Game::kFieldHeight);
    // Centres the scaled field in the component on both axes.
    const auto ox = bx + bw / 2.0f - Game::kFieldWidth * s / 2.0f;
    const auto oy = by + bh / 2.0f - Game::kFieldHeight * s / 2.0f;
    const auto toScreen = [&] (float x, float y) { return juce::Point<float> (ox + x * s, oy + y * s); };

    g.setColour (ColorPalette::primaryGreen.withAlpha (0.35f));
    g.drawRect (juce::Rectangle<float> (ox, oy, Game::kFieldWidth * s, Game::kFieldHeight * s), 2.0f);

    // Hard-edged pixels, at full strength: images take the current colour's opacity.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);

    // Tick counts 0 to 19 show frame B, 20 to 39 frame A, and so on, so the frames alternate every
    // 20 * 16 = 320 ms.
    const auto& alienImage = (game.getTickCount() / kAnimationFrameTicks) % 2 == 0 ? alienFrameB : alienFrameA;
    // Scales the sprite so its pixel width spans exactly kAlienWidth field units.
    const auto alienScale = s * Game::kAlienWidth / (float) alienImage.getWidth();
    for (const auto& a : game.getAliens())
    {
        if (a.alive)
        {
            const auto p = toScreen (a.x, a.y);
            drawSprite (g, alienImage, p.x, p.y, alienScale);
        }
    }

    const auto playerScale = s * Game::kPlayerWidth / (float) playerImage.getWidth();
    // The player only moves along x; its y is the fixed kPlayerY.
    const auto playerPos = toScreen (game.getPlayerX(), Game::kPlayerY);
    drawSprite (g, playerImage, playerPos.x, playerPos.y, playerScale);

    if (const auto& shot = game.getPlayerShot(); shot.active)
    {
        const auto p = toScreen (shot.x, shot.y);
        g.setColour (ColorPalette::primaryGreen);
        // Shots are plain rectangles with their top-left at the shot position.
        g.fillRect (juce::Rectangle<float> (p.x, p.y, Game::kShotWidth * s, Game::kShotHeight * s));
    }

    g.setColour (ColorPalette::secondaryAmber);
    for (const auto& shot : game.getAlienShots())
    {
        const auto p = toScreen (shot.x, shot.y);
        g.fillRect (juce::Rectangle<float> (p.x, p.y, Game::kShotWidth * s, Game::kShotHeight * s));
    }

    // The HUD sits kHudOffset screen pixels above the field's top edge; that offset does not scale
    // with the field.
    g.setColour (textColourOnField());
    g.setFont (Typography::makeBoldFont (14.0f));
    g.drawText ("SCORE " + juce::String (game.getScore()),
                juce::Rectangle<float> (ox, oy - kHudOffset, kScoreWidth, kHudHeight),
                juce::Justification::centredLeft, false);

    // Images take the current colour's opacity, and the last colour set was the HUD text colour.
    g.setOpacity (1.0f);
    const auto lifeScale = s * Game::kPlayerWidth * kLifeIconScale / (float) playerImage.getWidth();
    // Life icons run right to left from the field's right edge, e.g. with icons 20 px wide and a
    // gap of 6, life 1 starts 26 px left of the edge and life 2 starts 52 px left of it.
    for (int i = 1; i <= game.getLives(); ++i)
        drawSprite (g, playerImage,
                    ox + Game::kFieldWidth * s - (float) i * (kLifeIconScale * Game::kPlayerWidth * s + kLifeIconGap),
                    oy - kHudOffset, lifeScale);

    g.setColour (juce::Colours::black.withAlpha (kScanLineAlpha));
    const auto top = getLocalBounds().getY();
    const auto bottom = getLocalBounds().getBottom();
    // One 1-pixel dark line every 3 rows across the whole component, over the field and the HUD
    // but under the end-screen veil.
    for (int y = top; y < bottom; y += kScanLineSpacing)
        g.fillRect (getLocalBounds().getX(), y, getLocalBounds().getWidth(), 1);

    if (game.getState() == ArcadeGame::playing)
        return;

    // The veil darkens everything drawn so far before the end texts go on top.
    g.fillAll (juce::Colours::black.withAlpha (kVeilAlpha));

    const auto hasWon = game.getState() == ArcadeGame::won;
    g.setColour (hasWon ? ColorPalette::primaryGreen : ColorPalette::secondaryAmber);
    g.setFont (Typography::makeBoldFont (42.0f));
    // The title sits on the bottom edge of the top 55% and the hint hangs from the top edge of the
    // rest, so the two meet at the split.
    drawWholeLine (g, hasWon ? kWinText : kLoseText, { bx, by, bw, kEndSplit * bh }, juce::Justification::centredBottom);

    g.setColour (textColourOnField());
    g.setFont (Typography::makeBoldFont (16.0f));
    drawWholeLine (g, kAgainText, { bx, by + kEndSplit * bh, bw, (1.0f - kEndSplit) * bh }, juce::Justification::centredTop);
}
