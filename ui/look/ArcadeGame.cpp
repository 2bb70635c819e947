/*
 * Runs the game's rules one tick at a time. tick first counts down the two timers, then moves the
 * cannon and its shot, marches the aliens, may fire an alien shot and moves the alien shots, and
 * only then checks for a win or an invasion. The living count is taken once per tick, after the
 * player's shot has struck, and that one count drives both the march speed and the choice of which
 * alien fires. Every random draw comes from one xorshift state that newGame resets, so the same
 * keys replay the same game.
 */
#include "ui/look/ArcadeGame.h"

namespace
{
// Strict overlap of two boxes given as left, top, width, height.
bool overlaps (float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh) noexcept
{
    // Edges that only touch do not count: a shot whose top equals an alien's bottom edge misses.
    return ax + aw > bx && bx + bw > ax && ay + ah > by && by + bh > ay;
}
}

ArcadeGame::ArcadeGame()
{
    newGame();
}

uint32_t ArcadeGame::nextRandom (uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

int ArcadeGame::pointsForRow (int row) noexcept
{
    // Row 0 gives (5 - 1 - 0) * 5 + 10 = 30 and row 4 gives 10, so each lower row is worth 5
    // fewer.
    return (kAlienRows - 1 - row) * 5 + 10;
}

void ArcadeGame::newGame()
{
    // xorshift stays at 0 forever from a zero state.
    randomState = kSeed != 0 ? kSeed : 1u;

    // Aliens are added row by row and left to right, so column c starts at x 16 + 16c and row r at
    // y 24 + 14r. The hit order in movePlayerShot and the pick in alienFire both follow this array
    // order.
    aliens.clearQuick();
    for (int row = 0; row < kAlienRows; ++row)
        for (int column = 0; column < kAlienColumns; ++column)
            aliens.add ({ kFirstColumnX + (kAlienWidth + kAlienGapX) * (float) column,
                          kFirstRowY + (kAlienHeight + kAlienGapY) * (float) row, row, true });

    playerShot = { 0.0f, 0.0f, false };
    playerX = (kFieldWidth - kPlayerWidth) / 2.0f;
    alienShots.clearQuick();

    marchDirection = 1;
    score = 0;
    lives = kStartingLives;
    tickCount = 0;
    fireCooldown = 0;
    alienFireTimer = 0;
    state = playing;
}

int ArcadeGame::countLiving() const noexcept
{
    int n = 0;
    for (const auto& a : aliens)
        n += a.alive ? 1 : 0;
    return n;
}

void ArcadeGame::tick (const Keys& keys)
{
    if (state != playing)
        return;

    ++tickCount;
    if (fireCooldown > 0)
        --fireCooldown;
    if (alienFireTimer > 0)
        --alienFireTimer;

    movePlayer (keys);
    movePlayerShot (keys);

    // Counted after the player's shot, so an alien killed this tick neither marches nor fires, and
    // the won check below uses the same count.
    const auto living = countLiving();
    march (living);
    alienFire (living);
    moveAlienShots();

    // moveAlienShots may have set lost by taking the last life, and that outcome stands even if
    // the field was cleared this tick.
    if (state != playing)
        return;

    if (living == 0)
    {
        state = won;
        return;
    }

    // An alien whose bottom edge reaches y 238 (256 - 18) loses the game however many lives
    // remain.
    for (const auto& a : aliens)
    {
        if (a.alive && a.y + kAlienHeight >= kPlayerY)
        {
            state = lost;
            return;
        }
    }
}

void ArcadeGame::movePlayer (const Keys& keys)
{
    // Holding both directions cancels out.
    if (keys.left && ! keys.right)
        playerX -= kPlayerSpeed;
    else if (keys.right && ! keys.left)
        playerX += kPlayerSpeed;

    // Clamped to 0..206 (224 - 18) so the cannon stays inside the field.
    playerX = juce::jlimit (0.0f, kFieldWidth - kPlayerWidth, playerX);
}

void ArcadeGame::movePlayerShot (const Keys& keys)
{
    // Only one player shot exists at a time, and shots are at least 16 ticks apart even when the
    // previous one ended early.
    if (keys.fire && ! playerShot.active && fireCooldown == 0)
    {
        // The shot starts centred on the cannon with its top at y 232 (256 - 18 - 6) and moves up
        // in this same tick.
        playerShot = { playerX + kPlayerWidth / 2.0f - kShotWidth / 2.0f, kFieldHeight - kPlayerRowOffset - kShotHeight, true };
        fireCooldown = kFireCooldownTicks;
    }

    if (! playerShot.active)
        return;

    playerShot.y -= kPlayerShotSpeed;
    if (playerShot.y + kShotHeight < 0.0f)
    {
        playerShot.active = false;
        return;
    }

    // Array order: the top row before lower ones, left before right.
    for (auto& a : aliens)
    {
        // The first overlapping alien takes the shot and the loop stops, so one shot never kills
        // two aliens.
        if (a.alive && overlaps (a.x, a.y, kAlienWidth, kAlienHeight, playerShot.x, playerShot.y, kShotWidth, kShotHeight))
        {
            a.alive = false;
            playerShot.active = false;
            score += pointsForRow (a.row);
            return;
        }
    }
}

void ArcadeGame::march (int living)
{
    if (living == 0)
        return;

    // Speed grows with kills. With all 40 alive dx is 0.35, with 20 alive it is (1 + 1.5 * 20 /
    // 40) * 0.35 = 0.6125, and with one left it is about 0.86, signed by the direction.
    const auto dx = (1.0f + 1.5f * (float) (kAlienCount - living) / (float) kAlienCount) * kMarchSpeed * (float) marchDirection;

    // Only living aliens set the extents, so the formation turns on its current outer columns.
    auto left = kFieldWidth;
    auto right = 0.0f;
    for (const auto& a : aliens)
    {
        if (a.alive)
        {
            left = juce::jmin (left, a.x);
            right = juce::jmax (right, a.x + kAlienWidth);
        }
    }

    // The test uses the step about to be taken: a step that would push the right edge past 216
    // (224 - 8), or the left edge below 8, turns the formation instead.
    const bool turn = marchDirection > 0 ? right + dx > kFieldWidth - kMarchMargin
                                         : left + dx < kMarchMargin;
    if (turn)
        marchDirection = -marchDirection;

    for (auto& a : aliens)
    {
        if (! a.alive)
            continue;
        // A turning tick only drops every row by 8 and moves none sideways; the next tick marches
        // the new way.
        if (turn)
            a.y += kMarchDrop;
        else
            a.x += dx;
    }
}

void ArcadeGame::alienFire (int living)
{
    // At most 3 alien shots are in flight at once. When the list is full the timer is not
    // restarted, so a shot is fired as soon as a slot frees.
    if (alienFireTimer > 0 || alienShots.size() >= kMaxAlienShots || living <= 0)
        return;

    randomState = nextRandom (randomState);
    // pick counts living aliens only. With 3 alive and a draw of 7, pick is 1, and the second
    // living alien in array order fires.
    auto pick = (int) (randomState % (uint32_t) living);

    for (const auto& a : aliens)
    {
        if (! a.alive)
            continue;
        if (pick-- == 0)
        {
            // The shot starts centred under the alien, with its top at the alien's bottom edge.
            alienShots.add ({ a.x + kAlienWidth / 2.0f - kShotWidth / 2.0f, a.y + kAlienHeight, true });
            break;
        }
    }

    // Set only after a shot, so the next shot comes 45 ticks later at the earliest.
    alienFireTimer = kAlienFireIntervalTicks;
}

void ArcadeGame::moveAlienShots()
{
    for (auto& shot : alienShots)
    {
        shot.y += kAlienShotSpeed;

        // A hit removes the shot and costs one life, and the loop goes on, so two shots landing in
        // the same tick cost two lives.
        if (overlaps (playerX, kPlayerY, kPlayerWidth, kPlayerHeight, shot.x, shot.y, kShotWidth, kShotHeight))
        {
            shot.active = false;
            // Lives are held at 0 even if more shots land after the last life.
            if (--lives <= 0)
            {
                lives = 0;
                state = lost;
            }
        }
        else if (shot.y > kFieldHeight)
        {
            shot.active = false;
        }
    }

    // Spent shots are dropped after the loop rather than inside it, so the iteration over the
    // array stays valid.
    alienShots.removeIf ([] (const Bullet& b) { return ! b.active; });
}
