/*
 * Records changed rows per vertical strip: setArea lays out the strips and empties them, add clips
 * rectangles to the area and merges their rows into each strip they reach, and the queries map
 * columns to strips and back. Runs::add keeps each strip's runs sorted by start, free of overlaps
 * and gaps up to kJoinGap, and never more than kMaxRuns, which getBounds relies on. setArea must
 * come before any add.
 */
#include "ui/views/StripRegion.h"

#include <algorithm>

bool StripRegion::Runs::contains (int y) const noexcept
{
    for (int r = 0; r < count; ++r)
        if (rows[static_cast<size_t> (r)].contains (y))
            return true;
    return false;
}

void StripRegion::Runs::add (juce::Range<int> range) noexcept
{
    if (range.isEmpty())
        return;

    // In order of their first row, the new one among them.
    std::array<juce::Range<int>, kMaxRuns + 1> sorted {};
    int n = 0;
    bool placed = false;
    for (int r = 0; r < count; ++r)
    {
        const auto run = rows[static_cast<size_t> (r)];
        // The existing runs are already sorted, so one pass inserts the new range; on equal starts
        // it goes after the existing run.
        if (! placed && range.getStart() < run.getStart())
        {
            sorted[static_cast<size_t> (n++)] = range;
            placed = true;
        }
        sorted[static_cast<size_t> (n++)] = run;
    }
    if (! placed)
        sorted[static_cast<size_t> (n++)] = range;

    // Overlapping and close runs join.
    int joined = 0;
    for (int r = 0; r < n; ++r)
    {
        const auto run = sorted[static_cast<size_t> (r)];
        // The index is clamped so that it stays valid while nothing has been joined yet; the
        // joined > 0 test below then keeps the first run as it is.
        auto& last = sorted[static_cast<size_t> (std::max (joined - 1, 0))];
        // A negative gap means overlap. Example: last [10, 20) and run [30, 40) are 10 rows apart,
        // at most 16, so last becomes [10, 40).
        if (joined > 0 && run.getStart() - last.getEnd() <= kJoinGap)
            last = last.getUnionWith (run);
        else
            sorted[static_cast<size_t> (joined++)] = run;
    }

    // Too many: the two with the smallest gap between them join.
    while (joined > kMaxRuns)
    {
        // At most one run is too many here, so this loop runs once. Example: gaps 20, 40 and 18
        // pick closest = 2.
        int closest = 0;
        for (int r = 1; r + 1 < joined; ++r)
            if (sorted[static_cast<size_t> (r + 1)].getStart() - sorted[static_cast<size_t> (r)].getEnd()
                < sorted[static_cast<size_t> (closest + 1)].getStart() - sorted[static_cast<size_t> (closest)].getEnd())
                closest = r;

        sorted[static_cast<size_t> (closest)] = sorted[static_cast<size_t> (closest)].getUnionWith (sorted[static_cast<size_t> (closest + 1)]);
        for (int r = closest + 1; r + 1 < joined; ++r)
            sorted[static_cast<size_t> (r)] = sorted[static_cast<size_t> (r + 1)];
        --joined;
    }

    std::copy (sorted.begin(), sorted.begin() + joined, rows.begin());
    count = joined;
}

void StripRegion::setArea (juce::Rectangle<int> newArea, int newStripWidth, int firstLeft)
{
    area = newArea;
    stripWidth = std::max (1, newStripWidth);
    // The first strip may start left of the area; columnsOf clips it.
    origin = std::min (firstLeft, area.getX());
    // Ceiling division. Example: area x 10 to 110, origin 0, width 32 gives (110 + 31) / 32 = 4
    // strips.
    const int count = area.isEmpty() ? 0 : (area.getRight() - origin + stripWidth - 1) / stripWidth;
    strips.resize (static_cast<size_t> (count));
    // Strips kept by resize would otherwise still hold their old runs.
    clear();
}

void StripRegion::clear() noexcept
{
    for (auto& strip : strips)
        strip.count = 0;
}

bool StripRegion::isEmpty() const noexcept
{
    return std::all_of (strips.begin(), strips.end(), [] (const Runs& runs) { return runs.count == 0; });
}

juce::Rectangle<int> StripRegion::getBounds() const noexcept
{
    juce::Rectangle<int> bounds;
    for (int strip = 0; strip < getNumStrips(); ++strip)
    {
        const auto& runs = strips[static_cast<size_t> (strip)];
        if (runs.count == 0)
            continue;

        const auto columns = columnsOf (strip);
        // Runs are sorted and apart, so the first and last bound the strip's rows.
        const auto rows = runs.rows[0].getUnionWith (runs.rows[static_cast<size_t> (runs.count - 1)]);
        const auto box = juce::Rectangle<int>::leftTopRightBottom (columns.getStart(), rows.getStart(), columns.getEnd(), rows.getEnd());
        // The empty start is replaced rather than joined, or the union would reach out to the
        // origin.
        bounds = bounds.isEmpty() ? box : bounds.getUnion (box);
    }
    return bounds;
}

void StripRegion::add (juce::Rectangle<int> pixels) noexcept
{
    pixels = pixels.getIntersection (area);
    if (pixels.isEmpty())
        return;

    const juce::Range<int> rows (pixels.getY(), pixels.getBottom());
    // The last covered column; pixels is clipped to the area, so this strip is valid.
    const int last = stripAt (pixels.getRight() - 1);
    for (int strip = stripAt (pixels.getX()); strip <= last; ++strip)
        strips[static_cast<size_t> (strip)].add (rows);
}

void StripRegion::add (const StripRegion& other) noexcept
{
    jassert (other.area == area && other.stripWidth == stripWidth);
    // Bounds the loop to the shorter list even when the assertion is compiled out.
    const auto count = std::min (strips.size(), other.strips.size());
    for (size_t strip = 0; strip < count; ++strip)
        for (int r = 0; r < other.strips[strip].count; ++r)
            strips[strip].add (other.strips[strip].rows[static_cast<size_t> (r)]);
}

int StripRegion::stripAt (int x) const noexcept
{
    if (x < area.getX() || x >= area.getRight())
        return -1;
    return (x - origin) / stripWidth;
}

bool StripRegion::contains (int x, int y) const noexcept
{
    const int strip = stripAt (x);
    return strip >= 0 && strips[static_cast<size_t> (strip)].contains (y);
}

juce::Range<int> StripRegion::columnsOf (int strip) const noexcept
{
    const int left = origin + strip * stripWidth;
    return { std::max (left, area.getX()), std::min (left + stripWidth, area.getRight()) };
}
