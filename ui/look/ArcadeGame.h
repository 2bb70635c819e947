#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The rules of the hidden arcade game, apart from its drawing: marching rows of aliens, a
// cannon that moves and fires, alien shots, score and lives. Everything happens in a fixed
// field of 224 x 256 units in 32-bit floats, one tick at a time; the owner supplies the clock
// (a tick every 16 ms) and the keys held at each tick. Each new game restarts the random
// generator from the same seed, so the same inputs play the same game.
class ArcadeGame
{
public:
    struct Alien
    {
        float x;   // left edge
        float y;   // top edge
        int row;   // 0 = top row
        bool alive;
    };

    struct Bullet
    {
        float x;
        float y;
        bool active;
    };

    // Keys held down at a tick.
    struct Keys
    {
        bool left = false;
        bool right = false;
        bool fire = false;
    };

    enum State : int
    {
        playing = 0,
        won = 1,
        lost = 2
    };

    static constexpr float kFieldWidth = 224.0f;
    static constexpr float kFieldHeight = 256.0f;
    static constexpr int kAlienRows = 5;
    static constexpr int kAlienColumns = 8;
    static constexpr int kAlienCount = kAlienRows * kAlienColumns;
    static constexpr float kAlienWidth = 12.0f;
    static constexpr float kAlienHeight = 8.0f;
    static constexpr float kAlienGapX = 4.0f;
    static constexpr float kAlienGapY = 6.0f;
    static constexpr float kFirstColumnX = 16.0f;
    static constexpr float kFirstRowY = 24.0f;
    static constexpr float kMarchMargin = 8.0f;
    static constexpr float kMarchSpeed = 0.35f;
    static constexpr float kMarchDrop = 8.0f;
    static constexpr float kPlayerWidth = 18.0f;
    static constexpr float kPlayerHeight = 8.0f;
    static constexpr float kPlayerRowOffset = 18.0f;
    static constexpr float kPlayerY = kFieldHeight - kPlayerRowOffset;
    static constexpr float kPlayerSpeed = 2.2f;
    static constexpr float kShotWidth = 2.0f;
    static constexpr float kShotHeight = 6.0f;
    static constexpr float kPlayerShotSpeed = 6.0f;
    static constexpr float kAlienShotSpeed = 2.2f;
    static constexpr int kFireCooldownTicks = 16;
    static constexpr int kAlienFireIntervalTicks = 45;
    static constexpr int kMaxAlienShots = 3;
    static constexpr int kStartingLives = 3;
    static constexpr uint32_t kSeed = 0x1234567u;

    ArcadeGame();

    // Back to the start: all aliens, full lives, score 0, the random generator at the seed.
    void newGame();

    // One 16 ms step. Does nothing once the game is won or lost.
    void tick (const Keys& keys);

    const juce::Array<Alien>& getAliens() const noexcept { return aliens; }
    const juce::Array<Bullet>& getAlienShots() const noexcept { return alienShots; }
    const Bullet& getPlayerShot() const noexcept { return playerShot; }
    float getPlayerX() const noexcept { return playerX; }
    int getMarchDirection() const noexcept { return marchDirection; }
    int getScore() const noexcept { return score; }
    int getLives() const noexcept { return lives; }
    int getTickCount() const noexcept { return tickCount; }
    int getFireCooldown() const noexcept { return fireCooldown; }
    int getAlienFireTimer() const noexcept { return alienFireTimer; }
    State getState() const noexcept { return state; }
    int countLiving() const noexcept;

    // Points for an alien of the given row: 30 for the top row down to 10 for the bottom one.
    static int pointsForRow (int row) noexcept;

    // 32-bit xorshift (13, 17, 5): the new state, which is also the number drawn.
    static uint32_t nextRandom (uint32_t state) noexcept;

    // Test hooks: place the cannon or the aliens where a case needs them.
    void setPlayerX (float x) noexcept { playerX = x; }
    juce::Array<Alien>& getAliensForTest() noexcept { return aliens; }
    juce::Array<Bullet>& getAlienShotsForTest() noexcept { return alienShots; }

private:
    void movePlayer (const Keys& keys);
    void movePlayerShot (const Keys& keys);
    void march (int living);
    void alienFire (int living);
    void moveAlienShots();

    juce::Array<Alien> aliens;
    juce::Array<Bullet> alienShots;
    Bullet playerShot { 0.0f, 0.0f, false };
    float playerX = 0.0f;
    int marchDirection = 1;
    int score = 0;
    int lives = kStartingLives;
    int tickCount = 0;
    int fireCooldown = 0;
    int alienFireTimer = 0;
    State state = playing;
    uint32_t randomState = kSeed;
};
