#include "ui/views/StripRegion.h"

#include <gtest/gtest.h>

#include <vector>

// The changed area of the spectrum's frame: runs of rows per strip, and the rectangles they make.
namespace
{
std::vector<juce::Rectangle<int>> rectanglesOf (const StripRegion& region)
{
    std::vector<juce::Rectangle<int>> rectangles;
    region.forEachRectangle ([&] (juce::Rectangle<int> r) { rectangles.push_back (r); });
    return rectangles;
}

StripRegion makeRegion()
{
    // Strips 10 wide from x = 5, the first of them partly outside the area.
    StripRegion region;
    region.setArea ({ 8, 0, 40, 500 }, 10, 5);
    return region;
}

TEST (StripRegionTest, RectanglesClipToTheAreaAndFillEveryStripTheyTouch)
{
    auto region = makeRegion();
    EXPECT_EQ (region.getNumStrips(), 5); // 5..15, 15..25, 25..35, 35..45, 45..55 cut at 48
    EXPECT_TRUE (region.isEmpty());

    region.add ({ 0, 100, 18, 20 }); // reaches into strips 0 and 1
    EXPECT_FALSE (region.isEmpty());
    EXPECT_EQ (rectanglesOf (region), (std::vector<juce::Rectangle<int>> { { 8, 100, 17, 20 } }));
    EXPECT_TRUE (region.contains (24, 100));
    EXPECT_FALSE (region.contains (25, 100));
    EXPECT_FALSE (region.contains (24, 120));
    EXPECT_FALSE (region.contains (7, 110)) << "outside the area";

    region.add ({ 46, 300, 50, 10 });
    EXPECT_EQ (rectanglesOf (region).back(), juce::Rectangle<int> (45, 300, 3, 10));

    region.clear();
    EXPECT_TRUE (region.isEmpty());
    EXPECT_TRUE (rectanglesOf (region).empty());
}

// Runs a few rows apart join; far apart ones stay separate, up to the limit, past which the
// two closest join.
TEST (StripRegionTest, CloseRunsJoinAndTheClosestJoinPastTheLimit)
{
    struct Case
    {
        const char* name;
        std::vector<juce::Range<int>> added;
        std::vector<juce::Range<int>> expected;
    };
    const auto gap = StripRegion::kJoinGap;
    const Case cases[] = {
        { "overlapping", { { 10, 30 }, { 20, 40 } }, { { 10, 40 } } },
        { "within the gap", { { 10, 20 }, { 20 + gap, 50 } }, { { 10, 50 } } },
        { "beyond the gap", { { 10, 20 }, { 21 + gap, 50 } }, { { 10, 20 }, { 21 + gap, 50 } } },
        { "out of order", { { 300, 310 }, { 10, 20 }, { 150, 160 } }, { { 10, 20 }, { 150, 160 }, { 300, 310 } } },
        { "bridging two", { { 10, 20 }, { 100, 110 }, { 15, 105 } }, { { 10, 110 } } },
        { "one too many", { { 0, 10 }, { 100, 110 }, { 200, 210 }, { 240, 250 } }, { { 0, 10 }, { 100, 110 }, { 200, 250 } } },
    };

    for (const auto& c : cases)
    {
        StripRegion::Runs runs;
        for (const auto range : c.added)
            runs.add (range);
        const std::vector<juce::Range<int>> actual (runs.rows.begin(), runs.rows.begin() + runs.count);
        EXPECT_EQ (actual, c.expected) << c.name;
    }
}

// Neighbouring strips holding the same rows make one rectangle; the rectangles never overlap
// and cover exactly the runs.
TEST (StripRegionTest, EqualRunsOfNeighbouringStripsMakeOneRectangle)
{
    auto region = makeRegion();
    region.add ({ 8, 50, 40, 10 });  // every strip
    region.add ({ 20, 200, 10, 30 }); // strips 1 and 2
    region.add ({ 40, 400, 2, 2 });   // strip 3

    const auto rectangles = rectanglesOf (region);
    ASSERT_EQ (rectangles.size(), 3u);
    EXPECT_EQ (rectangles[0], juce::Rectangle<int> (15, 200, 20, 30));
    EXPECT_EQ (rectangles[1], juce::Rectangle<int> (35, 400, 10, 2));
    EXPECT_EQ (rectangles[2], juce::Rectangle<int> (8, 50, 40, 10));

    juce::RectangleList<int> covered;
    int area = 0;
    for (const auto& r : rectangles)
    {
        EXPECT_FALSE (covered.intersectsRectangle (r)) << r.toString();
        covered.add (r);
        area += r.getWidth() * r.getHeight();
    }
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (covered.containsPoint ({ x, y }), region.contains (x, y)) << x << ", " << y;
    EXPECT_EQ (area, 40 * 10 + 20 * 30 + 10 * 2);
}

TEST (StripRegionTest, AddingARegionJoinsItsRunsStripByStrip)
{
    auto a = makeRegion();
    auto b = makeRegion();
    a.add ({ 8, 10, 10, 10 });
    b.add ({ 8, 15, 30, 10 });
    a.add (b);

    EXPECT_TRUE (a.contains (10, 24));
    EXPECT_TRUE (a.contains (10, 10));
    EXPECT_TRUE (a.contains (30, 15));
    EXPECT_FALSE (a.contains (30, 10));
    EXPECT_FALSE (a.contains (46, 15));
}
}
