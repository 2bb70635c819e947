#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// The pixels of an image that changed, kept as a few runs of rows in each vertical strip of a
// fixed width: a curve that moved changes a band of rows around it in every column it crosses,
// and such a band is described by a short list of rectangles. The spectrum redraws and
// repaints only these.
class StripRegion
{
public:
    // Runs a strip keeps; more are joined, the two closest first.
    static constexpr int kMaxRuns = 3;
    // Runs this many rows apart or closer are joined: one rectangle costs the host more than
    // a few rows of pixels.
    static constexpr int kJoinGap = 16;

    struct Runs
    {
        std::array<juce::Range<int>, kMaxRuns> rows {};
        int count = 0;

        bool contains (int y) const noexcept;
        void add (juce::Range<int> range) noexcept;
    };

    // Covers the area with strips of the given width, the first starting at firstLeft (at or
    // left of the area), all unchanged. Allocates only when there are more strips than before.
    void setArea (juce::Rectangle<int> newArea, int newStripWidth, int firstLeft);
    juce::Rectangle<int> getArea() const noexcept { return area; }
    int getStripWidth() const noexcept { return stripWidth; }
    int getNumStrips() const noexcept { return static_cast<int> (strips.size()); }

    void clear() noexcept;
    bool isEmpty() const noexcept;
    // The smallest rectangle holding every run.
    juce::Rectangle<int> getBounds() const noexcept;

    // Adds the rectangle's rows, within the area, to each strip it reaches into.
    void add (juce::Rectangle<int> pixels) noexcept;
    // Adds another region of the same layout.
    void add (const StripRegion& other) noexcept;

    bool contains (int x, int y) const noexcept;
    // The strip holding column x, or -1 outside the area.
    int stripAt (int x) const noexcept;
    // The columns of a strip, within the area.
    juce::Range<int> columnsOf (int strip) const noexcept;
    const Runs& runsOf (int strip) const noexcept { return strips[static_cast<size_t> (strip)]; }

    // One rectangle per run, and one for neighbouring strips' runs of the same rows.
    template <typename Callback>
    void forEachRectangle (Callback&& callback) const
    {
        // Rectangles still growing to the right, one per run of the previous strip.
        std::array<juce::Rectangle<int>, kMaxRuns> open {};
        int numOpen = 0;

        for (int strip = 0; strip < getNumStrips(); ++strip)
        {
            const auto& runs = strips[static_cast<size_t> (strip)];
            const auto columns = columnsOf (strip);
            std::array<juce::Rectangle<int>, kMaxRuns> next {};
            int numNext = 0;

            for (int r = 0; r < runs.count; ++r)
            {
                const auto rows = runs.rows[static_cast<size_t> (r)];
                juce::Rectangle<int> rect (columns.getStart(), rows.getStart(), columns.getLength(), rows.getLength());
                for (int o = 0; o < numOpen; ++o)
                {
                    auto& previous = open[static_cast<size_t> (o)];
                    if (! previous.isEmpty() && previous.getY() == rect.getY() && previous.getBottom() == rect.getBottom())
                    {
                        rect = previous.withRight (rect.getRight());
                        previous = {};
                    }
                }
                next[static_cast<size_t> (numNext++)] = rect;
            }

            for (int o = 0; o < numOpen; ++o)
                if (! open[static_cast<size_t> (o)].isEmpty())
                    callback (open[static_cast<size_t> (o)]);

            open = next;
            numOpen = numNext;
        }

        for (int o = 0; o < numOpen; ++o)
            callback (open[static_cast<size_t> (o)]);
    }

private:
    juce::Rectangle<int> area;
    int stripWidth = 1;
    int origin = 0;
    std::vector<Runs> strips;
};
