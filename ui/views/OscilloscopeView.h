#pragma once

#include "core/AudioRingBuffer.h"
#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "ui/editor/HintManager.h"
#include "ui/views/AudioVisualizerBase.h"
#include "ui/views/IOscilloscopeControls.h"
#include "ui/views/SpectralColorizer.h"

#include <array>
#include <atomic>
#include <limits>
#include <optional>
#include <vector>

// The waveform view. Keeps one value per sample of a window that is a note length at the
// host's tempo, swept left to right: free-running until the host is first seen playing, then
// locked to the host's beat position so that the same musical moment always lands on the same
// column. Each sample is split into a primary and a secondary value by the channel mode; the
// reference signal is split the same way into two ghost traces.
//
// Drawing: a cached grid image of the whole view and a cached picture of the plot (background,
// grid and traces composed, on device pixels) into which each tick draws only the columns that
// changed, repainting those rows and the sweep. When the whole plot changes, the picture is
// redrawn exactly a few strips per tick: a zoom or pan moves the old picture along at once
// (columns new to the view get a quick likeness), a setting leaves it until its strips come.
// A paint the view did not ask for (a snapshot, an exposed window) finishes the strips it shows
// first. Where the plot does not sit on whole device pixels the traces are kept in an image of
// their own, blended at each paint and redrawn whole at once.
class OscilloscopeView : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public IOscilloscopeControls
{
public:
    enum CurveType : int
    {
        Ghost = 0,
        Primary = 1,
        Secondary = 2
    };

    // The eight time divisions in beats (1/16 to 8 bars).
    static constexpr std::array<double, 8> kBeatMultipliers { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };

    static constexpr int kFifoSize = 8192;
    static constexpr int kHistorySize = 1048576;
    // Samples per stretch that gets one colour.
    static constexpr int kHueBlock = 512;
    // Colour stretches analysed per tick at most. A jump of the host position can leave a
    // whole window to colour; it is caught up over the following ticks instead of in one.
    static constexpr int kMaxHueBlocksPerTick = 48;

    struct LaneRect
    {
        float centre = 0.0f;
        float halfHeight = 0.0f;
    };

    OscilloscopeView();
    ~OscilloscopeView() override;

    // Sinks (audio thread, never wait or allocate).
    void pushStereoData (const juce::AudioBuffer<float>& block) override;
    void pushGhostData (const juce::AudioBuffer<float>& block) override;
    void setSampleRate (double rate) override;
    void setTransportPosition (double ppq, bool playing, double loopLength, double loopStart) override;

    // IVisualizerControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldFreeze) override;
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setSidechainAvailable (bool available) override;

    // IOscilloscopeControls
    void setVerticalScale (float scale) override;
    void setTimeDivision (int index) override;
    float getTimeWindow() const override { return timeWindowMs; }
    void setTimeOffset (double beats) override;
    double getTimeOffset() const override { return timeOffset; }
    void setBPM (double newBpm) override;
    void setSpectralColoring (bool enabled) override;
    bool isSpectralColoringEnabled() const override { return spectralColoring; }
    void setSplitView (bool split) override;
    bool isSplitView() const override { return splitView; }
    void setDbCursorEnabled (bool enabled) override;
    bool isDbCursorEnabled() const override { return dbCursorEnabled; }
    void setDisplayBrightness (float brightness) override;
    float getDisplayBrightness() const override { return displayBrightness; }

    // Re-reads the themed colours (not the trace colours, which the owner sets).
    void applyTheme();

    // Component
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void modifierKeysChanged (const juce::ModifierKeys& keys) override;

    // The scroll bar's thumb, empty while not zoomed.
    juce::Rectangle<float> scrollBarThumbBounds() const;

    // What the level readout shows for a pointer at height y: the level and the sample value.
    struct CursorReadout
    {
        juce::String level;
        juce::String value;
    };
    CursorReadout cursorReadoutAt (float y) const;

    // The offset caption, empty when the offset is a whole number of divisions.
    juce::String offsetLabelText() const;

    // The time captions under the plot and the x of the line each belongs to.
    struct TimeLabel
    {
        float x = 0.0f;
        juce::String text;
    };
    std::vector<TimeLabel> timeLabels() const;

    juce::Rectangle<float> getPlotArea() const noexcept { return plotArea; }
    int getTimeDivision() const noexcept { return timeDivision; }
    float getVerticalScale() const noexcept { return verticalScale; }
    double getBPM() const noexcept { return bpm; }
    float getZoom() const noexcept { return zoom; }
    float getScroll() const noexcept { return scroll; }

    // Written by the owner.
    juce::Colour primaryColour;
    juce::Colour secondaryColour;
    HintManager* hintManager = nullptr;
    std::vector<CurveType> drawOrder { Ghost, Primary, Secondary };

protected:
    void paintContent (juce::Graphics& g) override;
    void processDrainedData (int numNewSamples) override;
    void onSampleRateChanged() override;

    void rebuildGridImage();
    void drawColumnsToImage (int firstColumn, int endColumn);
    void clearImageRange (int firstColumn, int endColumn);
    void paintDbCursor (juce::Graphics& g);
    // Repaints an area of the view and remembers that the view asked for it.
    void invalidate (juce::Rectangle<int> area);
    void invalidateAll() { invalidate (getLocalBounds()); }
    // Strips of the plot still waiting for their exact redraw.
    int getPendingStripCount() const noexcept { return pendingCount; }

    // Columns for the current window at a rate, limited to the history.
    int columnsFor (double sampleRate) const;
    // The window the columns actually hold: the division, or the newest history when the
    // division is longer than that.
    bool windowExceedsHistory() const;
    double heldWindowBeats() const;
    double heldWindowMs() const;
    void updateHint (bool altHeld);

    double bpm = 120.0;
    int timeDivision = 2;
    float timeWindowMs = 500.0f;
    double timeOffset = 0.0;
    float verticalScale = 0.75f;
    bool spectralColoring = false;
    bool splitView = false;
    bool dbCursorEnabled = true;
    bool cursorActive = false;
    juce::Point<float> cursorPosition;
    float displayBrightness = 1.0f;
    int channelMode = 0;
    bool frozen = false;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool sidechainAvailable = false;
    juce::Colour ghostBaseColour;
    juce::Colour backgroundColour;
    juce::Colour gridColour;
    juce::Colour labelColour;
    std::vector<float> primaryColumns, secondaryColumns;
    int columnCount = 0;
    AudioRingBuffer ghostRing;
    std::vector<float> ghostPrimaryColumns, ghostSecondaryColumns;
    std::array<float, 2> ghostEnvelopes {};
    // The grid with its labels over the whole view, transparent, and the areas it drew on.
    juce::Image gridImage;
    juce::RectangleList<int> gridInk;
    // The grid's drawn areas within the columns being composed.
    std::vector<juce::Rectangle<int>> gridPieces;
    // The plot's background, grid and traces, opaque, on the device pixels the paint covers.
    juce::Image plotImage;
    // The traces alone, for a plot off the device pixel grid (then there is no plot image).
    juce::Image traceImage;
    // Scratch of a trace redraw, one strip at a time.
    juce::Image stripImage;
    bool needsFullRedraw = true;
    juce::Rectangle<float> plotArea;
    // Written by the audio thread, read by the next tick.
    std::atomic<double> ppqPosition { 0.0 };
    std::atomic<bool> transportPlaying { false };
    std::atomic<double> loopLengthPpq { 0.0 };
    std::atomic<double> loopStartPpq { 0.0 };
    bool hasPlayed = false;
    SpectralColorizer colorizer;
    std::vector<float> primaryHues, secondaryHues;
    int hueCursor = 0;
    int sweepColumn = 0;
    int drawnExtent = 0;
    int loopStartColumn = 0;
    int loopLengthColumns = 0;
    int samplesSinceClear = std::numeric_limits<int>::max();
    std::array<float, 2> envelopes {};
    float zoom = 1.0f;
    float scroll = 0.0f;
    bool panning = false;
    float panStartScroll = 0.0f;
    float panStartX = 0.0f;
    bool offsetDragging = false;
    double offsetDragStart = 0.0;
    float offsetDragStartX = 0.0f;
    bool thumbDragging = false;
    float thumbDragStartScroll = 0.0f;
    float thumbDragStartX = 0.0f;
    float cachedScale = 0.0f;
    juce::Point<float> cachedPixelPhase;
    HintManager::HintHandle hint;

private:
    struct VisibleRange
    {
        int first = 0;
        int last = 0;
    };

    VisibleRange visibleColumns() const;
    float clampedScroll() const;
    juce::Rectangle<float> scrollTrackBounds() const;
    float currentScale() const;
    LaneRect laneFor (bool primary, float imageHeight) const;

    void clearColumns();
    void takeSamples (int numNewSamples);
    void splitRun (int firstColumn, int count, int historyIndex);
    void decodeGhostRun (int firstColumn, int count, int ghostIndex);
    void runHostLockedSweep (double sampleRate, int historyPos, int historySize, int ghostPos, int ghostSize);
    void runFreeRunningSweep (int numNew, int historyPos, int historySize, int ghostPos, int ghostSize);
    void blankOutsideLoop();
    // Calls fn (first, end) for each run of history columns outside the host's loop, if one is set.
    template <typename Fn>
    void forEachRangeOutsideLoop (Fn&& fn) const
    {
        const int c = columnCount;
        if (loopLengthColumns <= 0 || loopLengthColumns >= c)
            return;
        const int s = loopStartColumn;
        const int e = s + loopLengthColumns;
        if (e > c)
            fn (e - c, s);
        else
        {
            fn (0, s);
            fn (e, c);
        }
    }
    // The plot's pixel columns [x0, x1) that show history columns [a, b); false when none do.
    bool pixelsShowingColumns (int a, int b, int& x0, int& x1) const;
    void colourRun (int firstColumn, int count, double sampleRate);

    void drawBand (juce::Graphics& g, const std::vector<float>& values, LaneRect lane, juce::Colour colour,
                   float alphaFactor, int x0, int x1, int endColumn, VisibleRange range, double perPixel);
    void drawSpectralColumns (juce::Graphics& g, const std::vector<float>& values, const std::vector<float>& hues,
                              LaneRect lane, int x0, int x1, bool isPrimary, VisibleRange range, double perPixel);
    void setScrollAndRedraw (float newScroll);

    // Trace pixels of the plot and where they sit.
    void updateTraceLayout (float scale, juce::Point<float> phase);
    bool composited() const noexcept { return plotImage.isValid(); }
    bool tracesReady() const noexcept { return traceWidth > 0 && (plotImage.isValid() || traceImage.isValid()); }
    juce::Colour ghostTraceColour() const;
    juce::Colour bandColour (juce::Colour colour, float alphaFactor) const;
    int visibleBandCount() const;
    // The trace pixels [x0, x1) the drawn columns cover; false when there are none.
    bool tracePixelSpan (int& x0, int& x1) const;

    // Draws the trace pixels [x0, x1) exactly, for columns before endColumn, and puts them in
    // place: on the plot image over background and grid, or into the trace image.
    void renderTraces (int x0, int x1, int endColumn);
    void drawTraceColumns (juce::Graphics& g, int x0, int x1, int endColumn, VisibleRange range, double perPixel);
    void commitStrip (int scratchX, int x, int width, juce::Range<int> rows);
    // Background, grid and (from `traces` at tracesX) traces into the plot image's columns
    // [x, x + width) and rows.
    void composeColumns (int x, int width, juce::Range<int> rows, const juce::Image* traces, int tracesX);
    // Background and grid only, over the trace pixels [x0, x1): in every row, or in the rows that
    // held traces.
    void resetPlotColumns (int x0, int x1, bool allRows);
    void resetPlot();
    void invalidatePlotColumns (int x0, int x1, juce::Range<int> rows);

    // A redraw of the whole plot: at once, or strip by strip over the next ticks.
    void redrawAllExactly();
    void markAllStripsPending();
    void drawLikenessRange (int x0, int x1);
    // Moves the picture to the zoom and scroll just set from the columns it showed before.
    bool moveTraces (VisibleRange before);
    void moveView (float newZoom, float newScroll);
    void drawLikenessBand (const std::vector<float>& values, LaneRect lane, juce::Colour colour, int x0, int x1,
                           int endColumn, VisibleRange range, double perPixel);
    void drawLikenessSpectral (const std::vector<float>& values, const std::vector<float>& hues, LaneRect lane,
                               bool isPrimary, int x0, int x1, VisibleRange range, double perPixel);
    void redrawStrip (int strip);
    void renderStrip (int stripStart, int stripEnd, int lo, int hi, int endColumn, VisibleRange range, double perPixel);
    void refinePendingStrips();
    void finishPendingStripsIn (juce::Rectangle<int> area);
    bool mayShowPendingStrips (const juce::Graphics& g) const;

    // The loop's blanked pixels; kept so that a tick that changes nothing there does nothing.
    void blankLoopWithin (int x0, int x1);
    void forgetBlankedIfTouched (int x0, int x1);

    juce::Rectangle<int> sweepOverlayBounds() const;
    void updateSweepOverlay();

    struct DbCursorLayout
    {
        float y = 0.0f;
        juce::Font font;
        CursorReadout readout;
        float lineHeight = 0.0f;
        juce::Rectangle<float> box;
    };
    std::optional<DbCursorLayout> dbCursorLayout() const;
    juce::Rectangle<int> cursorLineBounds (float y) const;
    void invalidateDbCursor();
    // Where the last paint put the translucent overlays.
    juce::Rectangle<int> paintedCursorLine, paintedCursorBox, paintedScrollBar, paintedOffsetLabel;

    // The physical pixel scale of the last paint; the grid and trace images follow it.
    float paintScale = 0.0f;

    int traceWidth = 0;
    int traceHeight = 0;
    // The plot image's top left in grid image pixels.
    juce::Point<int> plotOrigin;
    // The next redraw of the whole plot is exact: the images are new or drawn at a new scale.
    bool exactRedrawRequired = true;

    // Per column of the plot image, the rows that hold traces; the others hold background and
    // grid only, so a tick composes and repaints just the rows a band reaches or left.
    std::vector<juce::Range<int>> inkRows;
    // Rows reached by the traces of the strip being drawn, and by those in the scratch image.
    juce::Range<int> drawnRows, scratchRows;
    // Rows of the plot image changed since the caller began counting.
    juce::Range<int> changedRows;
    // Strips compose every row, not just those with traces (the grid under them is new).
    bool composeAllRows = false;

    // Scratch of a picture move.
    std::vector<int> columnMap;
    std::vector<juce::uint8> rowBuffer;
    std::vector<juce::Range<int>> inkBuffer;

    std::vector<juce::uint8> pendingStrips;
    int pendingCount = 0;
    int refineCursor = 0;

    std::array<juce::Range<int>, 2> blankedRanges {};
    bool blankedValid = false;

    juce::RectangleList<int> ownInvalidations;
    juce::Rectangle<int> shownSweepOverlay;

    // What the picture was last drawn with, so that re-applying the same theme redraws nothing.
    struct TraceLook
    {
        juce::Colour primary, secondary, ghost, background, grid, label, axis;
        float textScale = 0.0f;
        std::vector<CurveType> order;
    };
    TraceLook appliedLook;
    bool lookApplied = false;

    // Reused by every band so that drawing allocates nothing of ours.
    juce::Path bandOutline;
    std::vector<float> bandBottoms, bandXs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeView)
};
