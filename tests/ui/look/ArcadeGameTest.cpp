#include "ui/look/ArcadeGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Keys = ArcadeGame::Keys;

constexpr Keys none {};
constexpr Keys left { true, false, false };
constexpr Keys right { false, true, false };
constexpr Keys fire { false, false, true };

// Alien shots fall on a cannon that stays put: tests that are not about them clear them.
void tickWithoutAlienShots (ArcadeGame& game, const Keys& keys)
{
    game.tick (keys);
    game.getAlienShotsForTest().clearQuick();
}

// Puts alien `index` at (x, y); with the cannon at its start (x 103) a shot fired at a tick
// is at x 111..113, y 226..232 after that tick: an alien at (108, 220) is hit at once.
void placeAlien (ArcadeGame& game, int index, float x, float y)
{
    auto& a = game.getAliensForTest().getReference (index);
    a.x = x;
    a.y = y;
}

TEST (ArcadeGame, NewGameLaysOutTheFieldAndTheCannon)
{
    ArcadeGame game;
    const auto& aliens = game.getAliens();
    ASSERT_EQ (aliens.size(), 40);
    EXPECT_FLOAT_EQ (aliens[0].x, 16.0f);
    EXPECT_FLOAT_EQ (aliens[0].y, 24.0f);
    EXPECT_FLOAT_EQ (aliens[7].x, 128.0f); // the last column of the top row
    EXPECT_EQ (aliens[8].row, 1);
    EXPECT_FLOAT_EQ (aliens[8].y, 38.0f);
    EXPECT_FLOAT_EQ (aliens[39].x, 128.0f);
    EXPECT_FLOAT_EQ (aliens[39].y, 80.0f);
    EXPECT_EQ (aliens[39].row, 4);
    EXPECT_EQ (game.countLiving(), 40);

    EXPECT_FLOAT_EQ (game.getPlayerX(), 103.0f);
    EXPECT_EQ (game.getLives(), 3);
    EXPECT_EQ (game.getScore(), 0);
    EXPECT_EQ (game.getState(), ArcadeGame::playing);
    EXPECT_FALSE (game.getPlayerShot().active);
    EXPECT_TRUE (game.getAlienShots().isEmpty());
}

TEST (ArcadeGame, CannonMovesWithTheArrowsAndStaysInTheField)
{
    struct Case
    {
        const char* name;
        Keys keys;
        int ticks;
        float expectedX;
    };
    const Case cases[] = {
        { "left", left, 1, 100.8f },
        { "right", right, 1, 105.2f },
        { "both", { true, true, false }, 10, 103.0f },
        { "none", none, 10, 103.0f },
        { "left to the edge", left, 60, 0.0f },
        { "right to the edge", right, 60, 206.0f },
    };

    for (const auto& c : cases)
    {
        ArcadeGame game;
        for (int i = 0; i < c.ticks; ++i)
            tickWithoutAlienShots (game, c.keys);
        EXPECT_NEAR (game.getPlayerX(), c.expectedX, 1.0e-4f) << c.name;
    }
}

TEST (ArcadeGame, AShotLeavesFromTheCannonsMiddleAndRises)
{
    ArcadeGame game;
    game.setPlayerX (50.0f);
    tickWithoutAlienShots (game, fire);

    // Fired at y 232 and moved once in the same tick.
    const auto shot = game.getPlayerShot();
    ASSERT_TRUE (shot.active);
    EXPECT_FLOAT_EQ (shot.x, 58.0f);
    EXPECT_FLOAT_EQ (shot.y, 226.0f);
    EXPECT_EQ (game.getFireCooldown(), 16);

    tickWithoutAlienShots (game, none);
    EXPECT_FLOAT_EQ (game.getPlayerShot().y, 220.0f);
    EXPECT_FLOAT_EQ (game.getPlayerShot().x, 58.0f) << "the shot keeps its column";
}

TEST (ArcadeGame, HoldingFireWaitsForTheShotAndTheCooldown)
{
    // The shot dies at tick 1 on an alien just above the cannon: the next one comes at tick 17,
    // 16 ticks after the first.
    ArcadeGame game;
    placeAlien (game, 0, 108.0f, 220.0f);
    std::vector<int> fired;
    for (int tick = 1; tick <= 40; ++tick)
    {
        tickWithoutAlienShots (game, fire);
        if (game.getFireCooldown() == 16)
            fired.push_back (tick);
    }
    ASSERT_GE (fired.size(), 2u);
    EXPECT_EQ (fired[0], 1);
    EXPECT_EQ (fired[1], 17);

    // A shot in flight blocks the next one for longer than the cooldown: from the start, the
    // first shot rises for 25 ticks before it meets the bottom row.
    ArcadeGame open;
    fired.clear();
    for (int tick = 1; tick <= 40; ++tick)
    {
        tickWithoutAlienShots (open, fire);
        if (open.getFireCooldown() == 16)
            fired.push_back (tick);
    }
    ASSERT_GE (fired.size(), 2u);
    EXPECT_EQ (fired[0], 1);
    EXPECT_EQ (fired[1], 26);
    EXPECT_EQ (open.getScore(), 10);
}

TEST (ArcadeGame, AShotThatLeavesTheTopIsGone)
{
    ArcadeGame game;
    game.setPlayerX (0.0f); // left of every column
    tickWithoutAlienShots (game, fire);
    int ticks = 1;
    while (game.getPlayerShot().active && ticks < 100)
    {
        tickWithoutAlienShots (game, none);
        ++ticks;
    }
    // From y 226 by 6 a tick, y + 6 < 0 first at y -8, at tick 40.
    EXPECT_EQ (ticks, 40);
    EXPECT_EQ (game.getScore(), 0);
    EXPECT_EQ (game.countLiving(), 40);
}

TEST (ArcadeGame, AShotCrossingTwoAliensKillsOnlyTheFirstInArrayOrder)
{
    ArcadeGame game;
    // A row-1 alien and a row-0 alien on the same spot: the top-row one is first in the array.
    placeAlien (game, 9, 108.0f, 220.0f);
    placeAlien (game, 0, 108.0f, 220.0f);
    tickWithoutAlienShots (game, fire);

    EXPECT_FALSE (game.getAliens()[0].alive);
    EXPECT_TRUE (game.getAliens()[9].alive);
    EXPECT_FALSE (game.getPlayerShot().active);
    EXPECT_EQ (game.getScore(), 30);
}

struct RowCase
{
    int row;
    int points;
};

class ArcadeGameScore : public testing::TestWithParam<RowCase>
{
};

TEST_P (ArcadeGameScore, AHitScoresByTheAliensRow)
{
    ArcadeGame game;
    const auto index = GetParam().row * ArcadeGame::kAlienColumns + 3;
    placeAlien (game, index, 108.0f, 220.0f);
    tickWithoutAlienShots (game, fire);
    EXPECT_FALSE (game.getAliens()[index].alive);
    EXPECT_EQ (game.getScore(), GetParam().points);
    EXPECT_EQ (game.countLiving(), 39);
}

INSTANTIATE_TEST_SUITE_P (Rows, ArcadeGameScore,
                          testing::Values (RowCase { 0, 30 }, RowCase { 1, 25 }, RowCase { 2, 20 },
                                           RowCase { 3, 15 }, RowCase { 4, 10 }),
                          [] (const testing::TestParamInfo<RowCase>& info) { return "Row" + std::to_string (info.param.row); });

TEST (ArcadeGame, MarchSpeedsUpAsAliensDie)
{
    ArcadeGame full;
    tickWithoutAlienShots (full, none);
    for (int i = 0; i < 40; ++i)
        EXPECT_NEAR (full.getAliens()[i].x - (16.0f + 16.0f * (float) (i % 8)), 0.35f, 1.0e-5f) << i;

    ArcadeGame last;
    for (int i = 1; i < 40; ++i)
        last.getAliensForTest().getReference (i).alive = false;
    const auto before = last.getAliens()[0].x;
    tickWithoutAlienShots (last, none);
    EXPECT_NEAR (last.getAliens()[0].x - before, 0.35f * (1.0f + 1.5f * 39.0f / 40.0f), 1.0e-5f);
}

TEST (ArcadeGame, MarchTurnsAtTheMarginsWithADropAndNoSideStep)
{
    ArcadeGame game;
    // The rightmost edge starts at 140 and turns once it would pass 216.
    int turnTick = 0;
    float xBefore = 0.0f;
    for (int tick = 1; tick < 400 && turnTick == 0; ++tick)
    {
        xBefore = game.getAliens()[7].x;
        tickWithoutAlienShots (game, none);
        if (game.getMarchDirection() < 0)
            turnTick = tick;
    }
    ASSERT_GT (turnTick, 0);
    EXPECT_FLOAT_EQ (game.getAliens()[7].x, xBefore) << "no sideways step in the turning tick";
    EXPECT_FLOAT_EQ (game.getAliens()[7].y, 32.0f);
    EXPECT_LE (game.getAliens()[7].x + 12.0f, 216.0f);
    EXPECT_GT (game.getAliens()[7].x + 12.0f + 0.35f, 216.0f);

    tickWithoutAlienShots (game, none);
    EXPECT_NEAR (game.getAliens()[7].x, xBefore - 0.35f, 1.0e-4f);

    // And back at the left margin.
    for (int tick = 0; tick < 400 && game.getMarchDirection() < 0; ++tick)
        tickWithoutAlienShots (game, none);
    EXPECT_EQ (game.getMarchDirection(), 1);
    EXPECT_FLOAT_EQ (game.getAliens()[0].y, 40.0f);
    EXPECT_GE (game.getAliens()[0].x, 8.0f);
    EXPECT_LT (game.getAliens()[0].x - 0.35f, 8.0f);
}

TEST (ArcadeGame, RandomNumbersAreXorshiftFromTheSeed)
{
    // Reference values of 32-bit xorshift (13, 17, 5) from 0x1234567.
    auto x = ArcadeGame::kSeed;
    for (const uint32_t expected : { 1484629408u, 1978903364u, 335432233u })
    {
        x = ArcadeGame::nextRandom (x);
        EXPECT_EQ (x, expected);
    }
}

TEST (ArcadeGame, AlienShotsFollowTheSeededSequenceAtMostThreeAtATime)
{
    ArcadeGame game;
    game.setPlayerX (206.0f); // out of the way of the first shots
    int previousSpawnTick = -1000;
    int spawned = 0;
    for (int tick = 1; tick <= 300; ++tick)
    {
        const auto before = game.getAlienShots().size();
        const auto timer = game.getAlienFireTimer();
        game.tick (none);
        ASSERT_LE (game.getAlienShots().size(), 3);
        if (game.getAlienFireTimer() == 45 && timer != 45)
        {
            EXPECT_GE (tick - previousSpawnTick, 45) << "tick " << tick;
            previousSpawnTick = tick;
            ++spawned;
            EXPECT_GE (game.getAlienShots().size(), before) << "tick " << tick;
        }

        if (tick == 1)
        {
            // The first draw picks the ninth living alien (row 1, column 0) after its step.
            ASSERT_EQ (game.getAlienShots().size(), 1);
            EXPECT_FLOAT_EQ (game.getAlienShots()[0].x, 16.35f + 5.0f);
            EXPECT_FLOAT_EQ (game.getAlienShots()[0].y, 46.0f + 2.2f);
        }
        if (tick == 46)
        {
            // The second picks the fifth (row 0, column 4), 45 ticks later.
            ASSERT_EQ (game.getAlienShots().size(), 2);
            EXPECT_NEAR (game.getAlienShots()[1].x, 80.0f + 46.0f * 0.35f + 5.0f, 1.0e-3f);
            EXPECT_FLOAT_EQ (game.getAlienShots()[1].y, 32.0f + 2.2f);
        }
        if (game.getState() != ArcadeGame::playing)
            break;
    }
    EXPECT_GE (spawned, 5);
}

TEST (ArcadeGame, NoNewAlienShotWhileThreeAreInFlight)
{
    ArcadeGame game;
    game.setPlayerX (206.0f);
    for (int i = 0; i < 3; ++i)
        game.getAlienShotsForTest().add ({ 2.0f + 4.0f * (float) i, 100.0f, true });

    // They fall 2.2 a tick and leave the field (y > 256) in tick 71.
    for (int tick = 1; tick <= 70; ++tick)
    {
        game.tick (none);
        ASSERT_EQ (game.getAlienShots().size(), 3) << "tick " << tick;
        EXPECT_EQ (game.getAlienFireTimer(), 0);
    }
    // They leave after the fire step of this tick, so the next shot comes one tick later.
    game.tick (none);
    EXPECT_EQ (game.getAlienShots().size(), 0);
    game.tick (none);
    EXPECT_EQ (game.getAlienShots().size(), 1);
    EXPECT_EQ (game.getAlienFireTimer(), 45);
}

TEST (ArcadeGame, AlienShotsHitTheCannonOnlyWhenTheyOverlapIt)
{
    struct Case
    {
        const char* name;
        float x, y; // before the tick's fall of 2.2
        bool hit;
    };
    // Cannon box: x 103..121, y 238..246.
    const Case cases[] = {
        { "centre", 111.0f, 231.0f, true },
        { "just inside the left edge", 101.1f, 231.0f, true },
        { "touching the left edge", 101.0f, 231.0f, false },
        { "touching the right edge", 121.0f, 231.0f, false },
        { "just above", 111.0f, 229.8f, false },
        { "just below", 111.0f, 243.8f, false },
    };

    for (const auto& c : cases)
    {
        ArcadeGame game;
        game.getAlienShotsForTest().add ({ c.x, c.y, true });
        // Keep the timer from adding an alien shot in this tick.
        game.tick (none);
        const bool ourShotLeft = std::none_of (game.getAlienShots().begin(), game.getAlienShots().end(),
                                               [&] (const ArcadeGame::Bullet& b) { return b.x == c.x; });
        EXPECT_EQ (game.getLives(), c.hit ? 2 : 3) << c.name;
        EXPECT_EQ (ourShotLeft, c.hit) << c.name;
    }
}

TEST (ArcadeGame, AShotBelowTheFieldIsRemoved)
{
    ArcadeGame game;
    game.getAlienShotsForTest().add ({ 0.0f, 253.7f, true });
    game.tick (none); // at 255.9: still inside
    EXPECT_EQ (game.getAlienShots().size(), 2);
    game.tick (none); // at 258.1: gone
    EXPECT_EQ (game.getAlienShots().size(), 1);
}

TEST (ArcadeGame, TheThirdHitEndsTheGameAndFreezesIt)
{
    ArcadeGame game;
    for (int hit = 1; hit <= 3; ++hit)
    {
        game.getAlienShotsForTest().add ({ 111.0f, 231.0f, true });
        game.tick (none);
        EXPECT_EQ (game.getLives(), 3 - hit);
    }
    EXPECT_EQ (game.getState(), ArcadeGame::lost);

    const auto ticks = game.getTickCount();
    const auto x = game.getPlayerX();
    game.tick (left);
    EXPECT_EQ (game.getTickCount(), ticks);
    EXPECT_EQ (game.getPlayerX(), x);
}

TEST (ArcadeGame, TwoHitsInOneTickOnTheLastLifeLeaveNoLives)
{
    ArcadeGame game;
    game.getAlienShotsForTest().add ({ 111.0f, 231.0f, true });
    game.tick (none);
    game.getAlienShotsForTest().add ({ 105.0f, 231.0f, true });
    game.getAlienShotsForTest().add ({ 115.0f, 231.0f, true });
    game.tick (none);
    EXPECT_EQ (game.getLives(), 0);
    EXPECT_EQ (game.getState(), ArcadeGame::lost);
}

TEST (ArcadeGame, AnAlienReachingTheCannonsRowEndsTheGame)
{
    struct Case
    {
        float y;
        ArcadeGame::State state;
    };
    for (const auto& c : { Case { 229.9f, ArcadeGame::playing }, Case { 230.0f, ArcadeGame::lost } })
    {
        ArcadeGame game;
        placeAlien (game, 20, 40.0f, c.y);
        tickWithoutAlienShots (game, none);
        EXPECT_EQ (game.getState(), c.state) << c.y;
    }

    // A dead alien there does not count.
    ArcadeGame game;
    placeAlien (game, 20, 40.0f, 235.0f);
    game.getAliensForTest().getReference (20).alive = false;
    tickWithoutAlienShots (game, none);
    EXPECT_EQ (game.getState(), ArcadeGame::playing);
}

TEST (ArcadeGame, ShootingTheLastAlienWins)
{
    ArcadeGame game;
    for (int i = 0; i < 39; ++i)
        game.getAliensForTest().getReference (i).alive = false;
    placeAlien (game, 39, 108.0f, 220.0f);
    tickWithoutAlienShots (game, fire);
    EXPECT_EQ (game.getState(), ArcadeGame::won);
    EXPECT_EQ (game.getScore(), 10);
    EXPECT_EQ (game.countLiving(), 0);
}

TEST (ArcadeGame, ANewGameReplaysTheSameGameForTheSameKeys)
{
    // A scripted player: sweeps and fires, until the game ends.
    const auto keysAt = [] (int tick)
    {
        Keys k;
        k.left = (tick / 90) % 2 == 1;
        k.right = (tick / 90) % 2 == 0;
        k.fire = tick % 3 != 0;
        return k;
    };

    struct Trace
    {
        std::vector<float> alienShotX;
        std::vector<int> scores, lives;
        ArcadeGame::State end;
        bool operator== (const Trace& o) const
        {
            return alienShotX == o.alienShotX && scores == o.scores && lives == o.lives && end == o.end;
        }
    };

    const auto play = [&] (ArcadeGame& game)
    {
        Trace t;
        for (int tick = 1; tick <= 20000 && game.getState() == ArcadeGame::playing; ++tick)
        {
            game.tick (keysAt (tick));
            for (const auto& s : game.getAlienShots())
                t.alienShotX.push_back (s.x);
            t.scores.push_back (game.getScore());
            t.lives.push_back (game.getLives());
        }
        t.end = game.getState();
        return t;
    };

    ArcadeGame game;
    const auto first = play (game);
    ASSERT_NE (first.end, ArcadeGame::playing) << "the script should finish a game";
    EXPECT_GT (first.scores.back(), 0);

    game.newGame();
    EXPECT_EQ (game.getScore(), 0);
    EXPECT_EQ (game.getLives(), 3);
    const auto second = play (game);
    EXPECT_TRUE (first == second);
}
}
