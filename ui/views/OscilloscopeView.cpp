/*
 * Turns drained stereo audio and sidechain audio into one value per sample column for a primary
 * and a secondary trace, split by channel mode, and sweeps them across a beat window locked to the
 * host transport or free-running. Each run fills columns and draws their pixels into a transparent
 * trace image or, on whole device pixels, an opaque plot image that already holds background and
 * grid. Wide redraws go in 64-pixel strips, or as a cheap likeness whose strips are refined over
 * later ticks or when a paint shows them. Setters raise needsFullRedraw, which the next paint
 * answers before it blits.
 */
#include "ui/views/OscilloscopeView.h"

#include "core/CurveDrawOrder.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"
#include "ui/look/UIScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// Margins in logical pixels around the plot; the left one holds the amplitude labels drawn up to
// 40 px left of the plot, and the bottom one holds the time labels drawn just under it.
constexpr float kPlotLeft = 40.0f;
constexpr float kPlotTop = 24.0f;
constexpr float kPlotRight = 22.0f;
constexpr float kPlotBottom = 26.0f;

// Width in device pixels of the strips a wide trace redraw is split into, and how far each
// strip's outlines reach past it (beyond the farthest mitre of a 1 px stroke).
constexpr int kRedrawStripWidth = 64;
constexpr int kRedrawStripMargin = 6;
// Trace pixels times bands redrawn exactly per tick while strips are pending: about 4 ms of
// drawing at UI scale 2 on a quiet machine.
constexpr juce::int64 kRefineBudget = 600000;
// Zoom bounds for the wheel: at 1 the whole window shows, at 32 a thirty-second of its columns.
constexpr float kMinZoom = 1.0f;
constexpr float kMaxZoom = 32.0f;
// setBPM raises any tempo below this to it, which keeps samples per beat and the window length
// finite.
constexpr double kMinBpm = 20.0;
// setTimeOffset wraps the time offset into [0, 32) beats.
constexpr double kOffsetRange = 32.0;

// Per-sample coefficients of the two one-pole envelopes that the tonal/transient split follows:
// the fast one moves 2% of the way to each new level, the slow one 0.03%.
constexpr float kFastEnvelope = 0.02f;
constexpr float kSlowEnvelope = 0.0003f;
// Below this fast-envelope level the split ratio stays 0, so near-silence goes wholly to the
// secondary trace and the ratio never divides by an almost-zero envelope.
constexpr float kEnvelopeGate = 1.0e-6f;

// The union of two row ranges, where an empty range adds nothing.
juce::Range<int> uniteRows (juce::Range<int> a, juce::Range<int> b) noexcept
{
    // juce's union spans from the lower start to the higher end, so an empty (0, 0) range would
    // otherwise drag the union up to row 0.
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a.getUnionWith (b);
}

// How far a band's outline reaches past its column extents: half the stroke, the longest
// mitre the stroker keeps, and a row of antialiasing.
constexpr int kInkMargin = 3;


// Remainder in [0, b) for b > 0, whatever the sign of a: positiveMod (-3, 8) is 5, where % gives
// -3.
int positiveMod (int a, int b) noexcept
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// Floating remainder moved into [0, b): positiveFmod (-0.5, 4.0) is 3.5. For a tiny negative a,
// the sum can round up to b itself.
double positiveFmod (double a, double b) noexcept
{
    const double r = std::fmod (a, b);
    return r < 0.0 ? r + b : r;
}

// Truncates toward zero but saturates: values at or beyond the int limits, and NaN (which fails
// the first test), give the nearest limit instead of an undefined cast. 3.9 gives 3, -3.9 gives
// -3, and 1e12 gives the int maximum.
int truncToInt (double v) noexcept
{
    if (! (v > static_cast<double> (std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (! (v < static_cast<double> (std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int> (v);
}

// "curveDrawOrder" as the oscilloscope reads it: the ghost, primary and secondary entries in
// their stored order.
std::vector<OscilloscopeView::CurveType> readDrawOrder()
{
    // Ghost comes first by default, so it is drawn under both traces; a stored order replaces the
    // entries front to back, each stored int taken as a CurveType.
    std::vector<OscilloscopeView::CurveType> order { OscilloscopeView::Ghost, OscilloscopeView::Primary,
                                                     OscilloscopeView::Secondary };
    if (const auto stored = CurveDrawOrder::load (static_cast<int32_t> (order.size())))
        std::transform (stored->begin(), stored->end(), order.begin(),
                        [] (int32_t type) { return static_cast<OscilloscopeView::CurveType> (type); });
    return order;
}

// One sample split by channel mode; the tonal/transient split keeps its two envelopes.
struct Splitter
{
    // 1 is left/right, 2 the tonal/transient split, 3 mid in both traces, anything else mid/side.
    int mode;
    // The owner's envelope pair, fast then slow, held by reference so the split's state carries
    // from one call and one run to the next.
    std::array<float, 2>& env;

    void operator() (float left, float right, float& primary, float& secondary) const noexcept
    {
        // Mid is the average of the two channels; in mode 2 its magnitude drives both envelopes.
        const float mid = (left + right) * 0.5f;
        switch (mode)
        {
            case 1:
                primary = left;
                secondary = right;
                break;
            case 2:
            {
                const float a = std::abs (mid);
                // Both envelopes move on every sample, even when the gate below keeps the ratio at
                // 0.
                env[0] += (a - env[0]) * kFastEnvelope;
                env[1] += (a - env[1]) * kSlowEnvelope;
                // A rise in level lifts the fast envelope above the slow one, so r = (fast - slow)
                // / fast is near 1 at an onset and falls toward 0 as the slow one catches up. Fast
                // 0.5 and slow 0.1 give r = 0.8: primary gets 0.8 of mid and secondary 0.2.
                float r = 0.0f;
                if (env[0] > kEnvelopeGate)
                    r = std::clamp ((env[0] - env[1]) / env[0], 0.0f, 1.0f);
                primary = r * mid;
                secondary = (1.0f - r) * mid;
                break;
            }
            case 3:
                // Both traces show the same mid signal, one per lane in split view.
                primary = secondary = mid;
                break;
            default:
                primary = mid;
                // Side is half the channel difference, so a mono signal shows a flat secondary
                // trace.
                secondary = (left - right) * 0.5f;
                break;
        }
    }
};

// Splits count samples into the column arrays, reading history from historyIndex and writing from
// firstColumn, each index wrapping at its own size. With a history of 8, 4 columns, historyIndex
// -1 and firstColumn 3, a count of 3 reads samples 7, 0, 1 into columns 3, 0, 1.
void splitInto (const float* historyL, const float* historyR, int historySize, int historyIndex,
                std::vector<float>& primary, std::vector<float>& secondary, int firstColumn, int count,
                int mode, std::array<float, 2>& env)
{
    const int columns = static_cast<int> (primary.size());
    // Nothing is written for an empty run or ring, or when the two column arrays differ in length.
    if (count <= 0 || columns <= 0 || historySize <= 0 || static_cast<int> (secondary.size()) != columns)
        return;

    const Splitter split { mode, env };
    // Both start indices are normalised first, so callers can pass a negative offset from a write
    // position.
    int h = positiveMod (historyIndex, historySize);
    int c = positiveMod (firstColumn, columns);
    for (int i = 0; i < count; ++i)
    {
        split (historyL[h], historyR[h], primary[static_cast<size_t> (c)], secondary[static_cast<size_t> (c)]);
        if (++h == historySize)
            h = 0;
        if (++c == columns)
            c = 0;
    }
}
} // namespace

// The ghost ring takes the same FIFO and history sizes as the main ring, so a column index counts
// back the same number of samples in both.
OscilloscopeView::OscilloscopeView()
    : AudioVisualizerBase (kFifoSize, kHistorySize),
      primaryColour (ColorPalette::primaryGreen),
      secondaryColour (ColorPalette::secondaryAmber),
      ghostRing (kFifoSize, kHistorySize)
{
    applyTheme();
    setOpaque (true);
    drawOrder = readDrawOrder();
}

OscilloscopeView::~OscilloscopeView()
{
    // The timer is stopped first so that no tick reaches the view's state while its members are
    // torn down; then the hint handle is replaced by an empty one.
    stopTimer();
    hint = HintManager::HintHandle();
}

//==============================================================================
// Sinks

void OscilloscopeView::pushStereoData (const juce::AudioBuffer<float>& block)
{
    AudioVisualizerBase::pushStereoData (block);
}

void OscilloscopeView::pushGhostData (const juce::AudioBuffer<float>& block)
{
    // Sidechain audio waits in its own ring; takeSamples drains it on each tick, silently when
    // nothing is taken.
    ghostRing.push (block);
}

void OscilloscopeView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void OscilloscopeView::setTransportPosition (double ppq, bool playing, double loopLength, double loopStart)
{
    // The position and loop values are stored relaxed and the playing flag last with release.
    // takeSamples loads the flag with acquire, so once it sees the flag it also sees the values
    // stored before it.
    ppqPosition.store (ppq, std::memory_order_relaxed);
    loopLengthPpq.store (loopLength, std::memory_order_relaxed);
    loopStartPpq.store (loopStart, std::memory_order_relaxed);
    transportPlaying.store (playing, std::memory_order_release);
}

//==============================================================================
// Controls

void OscilloscopeView::setPrimaryVisible (bool visible)
{
    // Visibility changes what every column shows, so the whole plot is redrawn at the next paint.
    primaryVisible = visible;
    needsFullRedraw = true;
    invalidateAll();
}

void OscilloscopeView::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    needsFullRedraw = true;
    invalidateAll();
}

void OscilloscopeView::setGhostVisible (bool visible)
{
    ghostVisible = visible;
    needsFullRedraw = true;
    invalidateAll();
}

void OscilloscopeView::setFrozen (bool shouldFreeze)
{
    // While frozen, takeSamples drops incoming audio and the drawn sweep stays as it is.
    frozen = shouldFreeze;
}

void OscilloscopeView::setChannelMode (int mode)
{
    needsFullRedraw = true;
    // The tonal/transient envelopes restart from zero in the new mode. Columns already taken keep
    // their old-mode values until the sweep passes them again.
    envelopes = {};
    ghostEnvelopes = {};
    // Any mode outside 1..3 falls back to 0, the mid/side split.
    channelMode = (mode >= 1 && mode <= 3) ? mode : 0;
    invalidateAll();
}

void OscilloscopeView::setSidechainAvailable (bool available)
{
    // Repeated calls with the same state redraw nothing.
    if (available == sidechainAvailable)
        return;
    sidechainAvailable = available;
    needsFullRedraw = true;
    invalidateAll();
}

void OscilloscopeView::setVerticalScale (float scale)
{
    // A non-finite scale is ignored; others are held to 0.1..5. The grid is rebuilt too, since its
    // amplitude labels divide by the scale and a scale below 1 adds full-scale marker lines.
    if (! std::isfinite (scale))
        return;
    needsFullRedraw = true;
    verticalScale = std::clamp (scale, 0.1f, 5.0f);
    rebuildGridImage();
    invalidateAll();
}

void OscilloscopeView::setTimeDivision (int index)
{
    timeDivision = std::clamp (index, 0, 7);
    // Window length in ms is one beat (60000 / bpm) times the division's multiplier: at 120 BPM a
    // multiplier of 4 gives 2000 ms. Columns are cleared, since the column count and the meaning
    // of each column change with the window.
    timeWindowMs = static_cast<float> (60000.0 / bpm * kBeatMultipliers[static_cast<size_t> (timeDivision)]);
    rebuildGridImage();
    clearColumns();
    invalidateAll();
}

// Zeros every column and hue array and sends the sweep, drawn extent, loop and hue cursor back to
// column 0, then clears the plot image; the arrays keep their size.
void OscilloscopeView::clearColumns()
{
    for (auto* column : { &primaryColumns, &secondaryColumns, &ghostPrimaryColumns, &ghostSecondaryColumns,
                          &primaryHues, &secondaryHues })
        std::fill (column->begin(), column->end(), 0.0f);

    hueCursor = 0;
    sweepColumn = 0;
    drawnExtent = 0;
    loopStartColumn = 0;
    loopLengthColumns = 0;
    samplesSinceClear = 0;

    resetPlot();
}

void OscilloscopeView::setTimeOffset (double beats)
{
    // Non-finite offsets become 0.
    double o = std::isfinite (beats) ? positiveFmod (beats, kOffsetRange) : 0.0;
    if (o >= kOffsetRange) // fmod of a tiny negative value plus the range rounds up to it
        o = 0.0;
    if (o == timeOffset)
        return;

    const double sr = currentSampleRate;
    const int c = columnCount;
    if (c > 0 && sr > 0.0 && bpm > 0.0)
    {
        // The change in offset, in beats wrapped to the held window, becomes a column shift of one
        // column per sample. At 48 kHz and 120 BPM a change of 0.25 beat is 0.25 × 60 × 48000 /
        // 120 = 6000 columns. The arrays rotate left by that many and the sweep and loop start
        // follow, so the picture moves without new audio.
        const double d = positiveFmod (o - timeOffset, heldWindowBeats());
        const auto v = static_cast<long long> (std::llround (d * 60.0 * sr / bpm));
        const int w = static_cast<int> (v % c);
        if (w != 0)
        {
            // Only arrays already sized to the current column count are rotated.
            for (auto* column : { &primaryColumns, &secondaryColumns, &ghostPrimaryColumns, &ghostSecondaryColumns,
                                  &primaryHues, &secondaryHues })
                if (static_cast<int> (column->size()) == c)
                    std::rotate (column->begin(), column->begin() + w, column->end());

            sweepColumn = positiveMod (sweepColumn - w, c);
            loopStartColumn = positiveMod (loopStartColumn - w, c);
            // After a rotation the drawn columns can sit anywhere, so a plot with anything drawn
            // counts as drawn across its whole width.
            if (drawnExtent > 0)
                drawnExtent = c;
            // Hues are worked out again from column 0.
            hueCursor = 0;
        }
    }

    needsFullRedraw = true;
    timeOffset = o;
    invalidateAll();
}

void OscilloscopeView::setBPM (double newBpm)
{
    if (! std::isfinite (newBpm))
        return;
    // Changes under 0.01 BPM are ignored, so a tempo with tiny drift does not rebuild the grid on
    // every tick. Unlike setTimeDivision, the columns are kept; takeSamples resizes them once the
    // column count it computes differs.
    newBpm = std::max (kMinBpm, newBpm);
    if (std::abs (newBpm - bpm) < 0.01)
        return;
    bpm = newBpm;
    timeWindowMs = static_cast<float> (60000.0 / bpm * kBeatMultipliers[static_cast<size_t> (timeDivision)]);
    rebuildGridImage();
    invalidateAll();
}

void OscilloscopeView::setSpectralColoring (bool enabled)
{
    spectralColoring = enabled;
    needsFullRedraw = true;
    invalidateAll();
}

void OscilloscopeView::setSplitView (bool split)
{
    splitView = split;
    needsFullRedraw = true;
    rebuildGridImage();
    invalidateAll();
}

void OscilloscopeView::setDbCursorEnabled (bool enabled)
{
    invalidateDbCursor();
    dbCursorEnabled = enabled;
    if (! enabled)
        cursorActive = false;
    invalidateDbCursor();
}

void OscilloscopeView::setDisplayBrightness (float brightness)
{
    // Non-finite brightness is ignored, and other values are held to 0..2 before the comparison.
    if (! std::isfinite (brightness))
        return;
    // The owner re-applies the stored brightness on every one of its ticks.
    if (std::clamp (brightness, 0.0f, 2.0f) == displayBrightness)
        return;
    displayBrightness = std::clamp (brightness, 0.0f, 2.0f);
    needsFullRedraw = true;
    invalidateAll();
}

void OscilloscopeView::applyTheme()
{
    // Colours come from the palette on every call; the comparison below decides whether anything
    // is redrawn.
    backgroundColour = ColorPalette::background;
    gridColour = ColorPalette::grid.withAlpha (static_cast<juce::uint8> (128));
    ghostBaseColour = ColorPalette::textMuted;
    labelColour = ColorPalette::textMuted;

    // The owner re-applies the theme and trace colours on every one of its ticks; the same
    // look as last time redraws nothing.
    const bool sameLook = lookApplied && appliedLook.primary == primaryColour && appliedLook.secondary == secondaryColour
                          && appliedLook.ghost == ghostBaseColour && appliedLook.background == backgroundColour
                          && appliedLook.grid == gridColour && appliedLook.label == labelColour
                          && appliedLook.axis == ColorPalette::axisTextColor
                          && appliedLook.textScale == Typography::textScale && appliedLook.order == drawOrder;
    if (sameLook)
        return;
    appliedLook.primary = primaryColour;
    appliedLook.secondary = secondaryColour;
    appliedLook.ghost = ghostBaseColour;
    appliedLook.background = backgroundColour;
    appliedLook.grid = gridColour;
    appliedLook.label = labelColour;
    appliedLook.axis = ColorPalette::axisTextColor;
    appliedLook.textScale = Typography::textScale;
    appliedLook.order = drawOrder;
    lookApplied = true;

    // A new look changes the grid and every trace colour: the grid is rebuilt and the plot
    // redrawn.
    needsFullRedraw = true;
    rebuildGridImage();
    invalidateAll();
}

//==============================================================================
// Data path

int OscilloscopeView::columnsFor (double sampleRate) const
{
    // One column per sample of the window, capped at the history size: 2000 ms at 48 kHz wants
    // 96000 columns, and a shorter history gives its own length instead.
    const double wanted = static_cast<double> (timeWindowMs) * sampleRate / 1000.0;
    return std::min (truncToInt (wanted), ring.getHistorySize());
}

// True when the chosen window holds more samples than the history, so the window actually shown is
// the history's length.
bool OscilloscopeView::windowExceedsHistory() const
{
    const double sr = currentSampleRate;
    const int h = ring.getHistorySize();
    return sr > 0.0 && bpm > 0.0 && h > 0 && truncToInt (static_cast<double> (timeWindowMs) * sr / 1000.0) > h;
}

double OscilloscopeView::heldWindowBeats() const
{
    // The history's length in beats: 65536 samples at 48 kHz and 120 BPM is 65536 × 120 / (60 ×
    // 48000), about 2.73 beats.
    if (windowExceedsHistory())
        return ring.getHistorySize() * bpm / (60.0 * currentSampleRate);
    return kBeatMultipliers[static_cast<size_t> (timeDivision)];
}

double OscilloscopeView::heldWindowMs() const
{
    // The same length in ms: 65536 samples at 48 kHz is about 1365 ms.
    if (windowExceedsHistory())
        return ring.getHistorySize() * 1000.0 / currentSampleRate;
    return timeWindowMs;
}

void OscilloscopeView::onSampleRateChanged()
{
    // The time labels and lines depend on the held window, which depends on the sample rate.
    rebuildGridImage();
    invalidateAll();
}

void OscilloscopeView::processDrainedData (int numNewSamples)
{
    // Pending strips are redrawn before new columns go over them, as a redraw of the whole plot
    // would have been; frozen or not, the picture becomes exact.
    if (isVisible())
        refinePendingStrips();

    takeSamples (numNewSamples);
    // The sweep line moves with every run, so its overlay area is repainted after the columns are
    // taken.
    updateSweepOverlay();
}

void OscilloscopeView::takeSamples (int numNewSamples)
{
    // Frozen, hidden or empty ticks take nothing; the ghost ring is still drained, so it does not
    // fill up while the main ring moves on.
    if (frozen || ! isVisible() || numNewSamples == 0)
    {
        ghostRing.drainSilently();
        return;
    }
    ghostRing.drain();

    const double sr = currentSampleRate;
    const int historySize = ring.getHistorySize();
    // Without a sample rate, a positive window or any history, there is nothing to map to columns.
    if (sr <= 0.0 || static_cast<double> (timeWindowMs) * sr / 1000.0 <= 0.0 || historySize < 1)
        return;

    // Counts samples since the last clear until it reaches the history size. The host-locked sweep
    // never reaches past this count, so columns are not filled from history older than the clear.
    if (samplesSinceClear < historySize)
        samplesSinceClear += numNewSamples;

    // Each run reads its samples backwards from these write positions.
    const int historyPos = ring.getHistoryWritePos();
    const int ghostPos = ghostRing.getHistoryWritePos();
    const int ghostSize = ghostRing.getHistorySize();

    const int c = columnsFor (sr);
    // A new column count (window, tempo or sample rate changed) reallocates all six arrays zeroed,
    // restarts the sweep and loop markers, and redraws the plot in full.
    if (c != columnCount)
    {
        columnCount = c;
        const auto size = static_cast<size_t> (std::max (0, c));
        for (auto* column : { &primaryColumns, &secondaryColumns, &ghostPrimaryColumns, &ghostSecondaryColumns,
                              &primaryHues, &secondaryHues })
            column->assign (size, 0.0f);
        needsFullRedraw = true;
        invalidateAll();
        loopLengthColumns = 0;
        hueCursor = 0;
        sweepColumn = 0;
        drawnExtent = 0;
        loopStartColumn = 0;
    }
    // A zero or negative count leaves nothing to draw.
    if (c <= 0)
        return;

    // Playing, the sweep follows the host position, or runs free without a tempo. Stopped before
    // ever playing, it runs free so the view shows audio anyway. Stopped after playing, nothing is
    // taken.
    if (transportPlaying.load (std::memory_order_acquire))
    {
        hasPlayed = true;
        if (bpm > 0.0)
            runHostLockedSweep (sr, historyPos, historySize, ghostPos, ghostSize);
        else
            runFreeRunningSweep (numNewSamples, historyPos, historySize, ghostPos, ghostSize);
    }
    else if (! hasPlayed)
    {
        runFreeRunningSweep (numNewSamples, historyPos, historySize, ghostPos, ghostSize);
    }
    // else: the transport stopped after playing; the last sweep stays on screen.
}

// Main-ring samples from historyIndex go into the primary and secondary columns from firstColumn,
// using the main envelopes.
void OscilloscopeView::splitRun (int firstColumn, int count, int historyIndex)
{
    splitInto (ring.getHistoryL(), ring.getHistoryR(), ring.getHistorySize(), historyIndex, primaryColumns,
               secondaryColumns, firstColumn, count, channelMode, envelopes);
}

// The same for the sidechain into the ghost columns, with its own envelopes so the two splits do
// not share state.
void OscilloscopeView::decodeGhostRun (int firstColumn, int count, int ghostIndex)
{
    if (count <= 0 || columnCount <= 0 || ghostRing.getHistorySize() <= 0)
        return;
    splitInto (ghostRing.getHistoryL(), ghostRing.getHistoryR(), ghostRing.getHistorySize(), ghostIndex,
               ghostPrimaryColumns, ghostSecondaryColumns, firstColumn, count, channelMode, ghostEnvelopes);
}

// Places the sweep at the host's position within the held window and fills the columns between the
// last position and the new one.
void OscilloscopeView::runHostLockedSweep (double sr, int historyPos, int historySize, int ghostPos, int ghostSize)
{
    const int c = columnCount;
    // A window longer than the history wraps where the history ends, so the sweep crosses
    // what is held at the pace of the audio instead of waiting at the right edge.
    const double m = heldWindowBeats();
    const double samplesPerBeat = 60.0 * sr / bpm;

    double ppq = ppqPosition.load (std::memory_order_relaxed);
    if (! std::isfinite (ppq))
        ppq = 0.0;
    // Phase in beats within the window, after the time offset. At 48 kHz and 120 BPM (24000
    // samples per beat), ppq 5.5 with offset 0 and a 4-beat window gives phase 1.5 and column
    // 36000.
    const double phase = positiveFmod (ppq - timeOffset, m);
    int pos = std::clamp (truncToInt (phase * samplesPerBeat), 0, c);
    // The sweep never passes the samples taken since the last clear.
    pos = std::min (pos, samplesSinceClear);

    // Loop markers are recomputed on every run and stay 0 unless the host loop is shorter than the
    // window.
    loopStartColumn = 0;
    loopLengthColumns = 0;
    const double loopLength = loopLengthPpq.load (std::memory_order_relaxed);
    const double loopStart = loopStartPpq.load (std::memory_order_relaxed);
    if (loopLength > 0.0 && std::isfinite (loopLength) && std::isfinite (loopStart))
    {
        const int l = truncToInt (loopLength * samplesPerBeat);
        if (l > 0 && l < c)
        {
            loopLengthColumns = l;
            const double p = positiveFmod (loopStart - timeOffset, m);
            // The loop start is wrapped into the window like the position and held below the last
            // column.
            loopStartColumn = std::min (c - 1, truncToInt (p * samplesPerBeat));
        }
    }

    const int old = sweepColumn;
    sweepColumn = pos;
    // History index of the sample for column 0: the newest sample sits just before historyPos and
    // belongs at column pos - 1, so column j reads history s0 + j.
    const int s0 = positiveMod (historyPos - pos, historySize);

    int from = old;
    bool split = false;
    // Backward steps of up to 10 ms of samples, and at least 64, count as host jitter; at 48 kHz
    // that is 480 columns. The sweep then stays where it was rather than starting a new pass.
    const int jitter = std::max (64, truncToInt (0.01 * sr));
    // Forward, only the columns between the old and the new position are filled.
    if (old < pos)
    {
        splitRun (old, pos - old, positiveMod (s0 + old, historySize));
        split = true;
    }
    else if (old - pos <= jitter)
    {
        // A small step back keeps the old sweep column and fills nothing.
        sweepColumn = old;
    }
    else
    {
        // A wrap or a jump: a new pass.
        if (channelMode == 2)
        {
            // In the tonal/transient mode the whole previous pass is cleared; in the other modes
            // it stays to the right of the sweep until overwritten.
            resetPlot();
            invalidatePlotColumns (0, traceWidth, { 0, traceHeight });
            drawnExtent = 0;
        }
        // The new pass fills from column 0 up to the position.
        from = 0;
        if (pos > 0)
        {
            splitRun (0, pos, s0);
            split = true;
        }
    }

    if (split)
    {
        // The ghost write position is counted back by the same amount, so ghost column from reads
        // the sidechain sample taken at the same time as main column from.
        if (ghostVisible && sidechainAvailable && ghostSize > 0)
            decodeGhostRun (from, pos - from, positiveMod (positiveMod (ghostPos - pos, ghostSize) + from, ghostSize));
        drawColumnsToImage (from, pos);
    }

    // Here drawnExtent only grows; full redraws and strips stop at it.
    drawnExtent = std::max (drawnExtent, sweepColumn);
    // Columns outside the host loop are blanked on every run; clearImageRange skips pixels it
    // already blanked.
    blankOutsideLoop();

    if (spectralColoring && pos > 0)
    {
        // A position behind the hue cursor means a new pass, so hues restart from 0.
        if (pos < hueCursor)
            hueCursor = 0;

        // Bounded per tick: after a jump the rest is coloured on the following ticks.
        for (int blocks = 0; hueCursor < pos && blocks < kMaxHueBlocksPerTick; ++blocks)
        {
            const int a = hueCursor;
            const int b = std::min (a + kHueBlock, pos);
            const int centre = (a + b) / 2;
            // Each block takes the hue analysed at its centre over columns 0..pos, written to
            // every column of the block.
            const float hp = colorizer.analyzeHue (primaryColumns.data(), pos, centre, sr);
            const float hs = colorizer.analyzeHue (secondaryColumns.data(), pos, centre, sr);
            std::fill (primaryHues.begin() + a, primaryHues.begin() + b, hp);
            std::fill (secondaryHues.begin() + a, secondaryHues.begin() + b, hs);
            hueCursor = b;
        }
    }
}

// Blanks each column range that forEachRangeOutsideLoop passes.
void OscilloscopeView::blankOutsideLoop()
{
    forEachRangeOutsideLoop ([this] (int a, int b) { clearImageRange (a, b); });
}

void OscilloscopeView::runFreeRunningSweep (int numNew, int historyPos, int historySize, int ghostPos, int ghostSize)
{
    const int c = columnCount;
    // At most a window's worth of the newest samples is written; older ones in the same run would
    // only be overwritten.
    const int m = std::min (numNew, c);
    if (m <= 0)
        return;

    const int old = sweepColumn;
    // The m newest samples end just before historyPos, so they start m back from it.
    splitRun (old, m, positiveMod (historyPos - m, historySize));
    // Wraps at the window: with 1000 columns, the sweep at 950 and 100 new samples, the next
    // column is 50, and columns 950..1000 and 0..50 are drawn. A run of exactly the column count
    // lands back on its start and draws the whole width.
    const int next = (old + m) % c;
    sweepColumn = next;

    if (ghostVisible && sidechainAvailable && ghostSize > 0)
        decodeGhostRun (old, m, positiveMod (ghostPos - m, ghostSize));

    if (next > old)
    {
        drawColumnsToImage (old, next);
        drawnExtent = std::max (drawnExtent, next);
    }
    else
    {
        drawColumnsToImage (old, c);
        drawColumnsToImage (0, next);
        // After a wrap every column has been drawn at least once.
        drawnExtent = c;
    }

    if (spectralColoring)
        colourRun (old, m, currentSampleRate);
}

// Hues for a free-running run, in blocks of kHueBlock columns that wrap at the column count. Each
// block's hue is analysed around its centre over all columns and written to each column of the
// block.
void OscilloscopeView::colourRun (int firstColumn, int count, double sr)
{
    const int c = columnCount;
    int u = firstColumn;
    for (int r = count; r > 0;)
    {
        const int k = std::min (r, kHueBlock);
        // The centre wraps like the columns: a block of 20 starting at c - 10 is centred on column
        // 0.
        const int centre = (u + k / 2) % c;
        const float hp = colorizer.analyzeHue (primaryColumns.data(), c, centre, sr);
        const float hs = colorizer.analyzeHue (secondaryColumns.data(), c, centre, sr);
        for (int i = 0; i < k; ++i)
        {
            const auto index = static_cast<size_t> ((u + i) % c);
            primaryHues[index] = hp;
            secondaryHues[index] = hs;
        }
        u = (u + k) % c;
        r -= k;
    }
}

//==============================================================================
// Geometry

float OscilloscopeView::clampedScroll() const
{
    // The visible fraction is 1 / zoom, so scroll can go from 0 to 1 - 1/zoom: at zoom 4 it is
    // held to 0..0.75.
    const float vis = 1.0f / zoom;
    return std::clamp (scroll, 0.0f, std::max (0.0f, 1.0f - vis));
}

OscilloscopeView::VisibleRange OscilloscopeView::visibleColumns() const
{
    // Columns [first, last) on screen: 96000 columns at zoom 4 and scroll 0.5 give 48000..72000.
    const double vis = 1.0 / zoom;
    const double s = clampedScroll();
    const int c = columnCount;
    return { truncToInt (c * s), std::min (c, truncToInt ((vis + s) * c)) };
}

juce::Rectangle<float> OscilloscopeView::scrollTrackBounds() const
{
    // A 6 px strip 1 px inside the plot's left, right and bottom edges.
    return { plotArea.getX() + 1.0f, plotArea.getBottom() - 7.0f, plotArea.getWidth() - 2.0f, 6.0f };
}

// Thumb width is the track over zoom, at least 16 px, and its left edge moves over the track minus
// the thumb as scroll goes over 0..1-1/zoom. A 500 px track at zoom 4 has a 125 px thumb; scroll
// 0.375 is half of 0.75, so the thumb starts 187.5 px in. At zoom 1 there is no thumb.
juce::Rectangle<float> OscilloscopeView::scrollBarThumbBounds() const
{
    const auto track = scrollTrackBounds();
    if (zoom <= 1.0f || track.getWidth() <= 0.0f)
        return {};

    const float vis = 1.0f / zoom;
    const float thumbWidth = std::max (16.0f, track.getWidth() / zoom);
    float left = track.getX();
    if (1.0f - vis > 0.0f)
        left += clampedScroll() / (1.0f - vis) * (track.getWidth() - thumbWidth);
    return { left, track.getY(), thumbWidth, track.getHeight() };
}

float OscilloscopeView::currentScale() const
{
    // Device pixels per logical pixel: the last paint's physical scale once a paint has set it,
    // else the display's scale times the component's approximate scale factor.
    if (paintScale > 0.0f)
        return paintScale;

    float displayScale = 1.0f;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        displayScale = static_cast<float> (display->scale);
    return displayScale * juce::Component::getApproximateScaleFactorForComponent (this);
}

// Centre and half height of a trace's lane in trace-image rows: the whole height unsplit, else
// primary in the top half and secondary in the bottom. For 400 rows split, primary is centred at
// 100 and secondary at 300, each reaching 100 rows either side.
OscilloscopeView::LaneRect OscilloscopeView::laneFor (bool primary, float h) const
{
    if (! splitView)
        return { 0.5f * h, 0.5f * h };
    return primary ? LaneRect { 0.25f * h, 0.25f * h } : LaneRect { 0.75f * h, 0.25f * h };
}

// The column data are kept, but the sweep, drawn extent and loop restart, and the grid rebuild
// lays out new trace images for the new plot size.
void OscilloscopeView::resized()
{
    plotArea = { kPlotLeft, kPlotTop, std::max (0.0f, static_cast<float> (getWidth()) - (kPlotLeft + kPlotRight)),
                 std::max (0.0f, static_cast<float> (getHeight()) - (kPlotTop + kPlotBottom)) };
    needsFullRedraw = true;
    sweepColumn = 0;
    drawnExtent = 0;
    loopStartColumn = 0;
    loopLengthColumns = 0;
    rebuildGridImage();
}

//==============================================================================
// Grid

void OscilloscopeView::rebuildGridImage()
{
    // A view with no size has nothing to build; the cached scale and images stay as they are.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const float scale = currentScale();
    const auto phase = UIScale::devicePixelPhase (*this);
    cachedScale = scale;
    cachedPixelPhase = phase;

    // The grid image is in device pixels and includes the pixel phase: 800 px wide at scale 2 with
    // a phase of 0.5 is ceil(1600.5) = 1601 pixels.
    const int gridWidth = std::max (1, static_cast<int> (std::ceil (phase.x + static_cast<float> (getWidth()) * scale)));
    const int gridHeight = std::max (1, static_cast<int> (std::ceil (phase.y + static_cast<float> (getHeight()) * scale)));
    // Rebuilt on every zoom and pan step: the same size keeps its memory, and only what the
    // last build drew is cleared.
    if (gridImage.isValid() && gridImage.getWidth() == gridWidth && gridImage.getHeight() == gridHeight
        && ! UIScale::isContentLost (gridImage))
    {
        for (const auto& drawn : gridInk)
            gridImage.clear (drawn);
    }
    else
    {
        // A new size or lost content starts from a new cleared image; the old one is released
        // first, so both are not held at once.
        gridImage = {};
        gridImage = juce::Image (juce::Image::ARGB, gridWidth, gridHeight, true, juce::NativeImageType());
    }
    // gridInk is refilled by mark below, one rectangle per line or label area drawn.
    gridInk.clear();

    // The plot image holds the grid under the traces: a new grid is a redraw of the plot.
    updateTraceLayout (scale, phase);
    needsFullRedraw = true;

    // Grid drawing is in logical coordinates; this maps them to the image's device pixels.
    const auto toGrid = juce::AffineTransform::scale (scale).translated (phase.x, phase.y);
    juce::Graphics g (gridImage);
    g.addTransform (toGrid);
    const auto mark = [this, &toGrid] (juce::Rectangle<float> area)
    {
        // Each drawn area, in device pixels, widened by 2 for antialiasing and held inside the
        // image, goes into gridInk: the next rebuild clears only these, and composeColumns blends
        // only these.
        gridInk.add (area.transformedBy (toGrid).getSmallestIntegerContainer().expanded (2).getIntersection (gridImage.getBounds()));
    };

    const float px = plotArea.getX();
    const float py = plotArea.getY();
    const float pw = plotArea.getWidth();
    const float ph = plotArea.getHeight();
    // With no plot area the image stays cleared.
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    const auto hLine = [&g, &mark, px, pw] (float y)
    {
        // Lines sit on whole logical rows; the recorded area is the one-pixel row the line lands
        // on.
        g.drawHorizontalLine (static_cast<int> (y), px, px + pw);
        mark ({ px, static_cast<float> (static_cast<int> (y)), pw, 1.0f });
    };
    const auto vLine = [&g, &mark, py, ph] (float x)
    {
        g.drawVerticalLine (static_cast<int> (x), py, py + ph);
        mark ({ static_cast<float> (static_cast<int> (x)), py, 1.0f, ph });
    };

    // One lane's horizontal lines: its centre a little dimmer, then either lines at each eighth of
    // its half height (quarters at full grid colour, odd eighths at 60%) or just its two edges.
    const auto lane = [&] (float c, float r, bool detailed)
    {
        g.setColour (gridColour.withAlpha (0.8f));
        hLine (c);
        g.setColour (gridColour);
        if (detailed)
        {
            for (float d : { 0.25f, 0.5f, 0.75f, 1.0f })
            {
                hLine (c - r * d);
                hLine (c + r * d);
            }
            g.setColour (gridColour.withMultipliedAlpha (0.6f));
            for (float d : { 0.125f, 0.375f, 0.625f, 0.875f })
            {
                hLine (c - r * d);
                hLine (c + r * d);
            }
        }
        else
        {
            hLine (c - r);
            hLine (c + r);
        }
    };

    const float centre = py + 0.5f * ph;
    if (! splitView)
    {
        lane (centre, 0.5f * ph, true);
        // Below unit scale a full-scale value no longer reaches the lane edge; these lines mark
        // where ±1 lands, a quarter of the plot height from the centre at scale 0.5.
        if (verticalScale < 1.0f)
        {
            g.setColour (ColorPalette::axisTextColor.withAlpha (0.75f));
            hLine (centre - 0.5f * ph * verticalScale);
            hLine (centre + 0.5f * ph * verticalScale);
        }
    }
    else
    {
        // Split view: two plain lanes and a divider through the middle.
        lane (py + 0.25f * ph, 0.25f * ph, false);
        lane (py + 0.75f * ph, 0.25f * ph, false);
        g.setColour (gridColour.withAlpha (0.8f));
        hLine (centre);
    }

    // Time lines.
    const double vis = 1.0 / zoom;
    // Visible time span in ms, with major lines at eighths of the window and minor lines at
    // quarters of those. A 2000 ms window at zoom 2 and scroll 0.25 shows 500..1500 ms, with
    // majors every 250 ms and minors every 62.5 ms.
    const double s = clampedScroll();
    const double window = heldWindowMs();
    const double start = window * s;
    const double end = window * (vis + s);
    const double major = window / 8.0;
    const double minor = major / 4.0;
    // Keeps a line that lies exactly on the span's edge from being lost to rounding.
    constexpr double eps = 1.0e-9;

    const auto xFor = [&] (double t) { return px + static_cast<float> ((t - start) / (end - start)) * pw; };

    if (major > 0.0 && end > start)
    {
        g.setColour (ColorPalette::axisTextColor.withAlpha (0.3f));
        // Every fourth minor line is a major one, drawn afterwards brighter, so those are skipped
        // here.
        for (auto j = static_cast<long long> (std::ceil (start / minor - eps));
             j <= static_cast<long long> (std::floor (end / minor + eps)); ++j)
            if (j % 4 != 0)
                vLine (xFor (j * minor));

        g.setColour (ColorPalette::axisTextColor.withAlpha (0.5f));
        const auto firstMajor = static_cast<long long> (std::ceil (start / major - eps));
        const auto lastMajor = static_cast<long long> (std::floor (end / major + eps));
        for (auto j = firstMajor; j <= lastMajor; ++j)
            vLine (xFor (j * major));

        // Labels, in the left and bottom margins.
        const auto bounds = getLocalBounds().toFloat();
        // The label margins are marked whole, so the next rebuild clears the old labels.
        mark (bounds.withWidth (px));
        mark (bounds.withTop (py + ph));
        g.setFont (Typography::makeLightFont (12.0f));
        g.setColour (ColorPalette::axisTextColor);

        const auto amplitude = [&] (float value, float y)
        {
            // Labels give the signal value at each line: with a vertical scale of 2 the top line
            // reads 0.50.
            const auto text = value == 0.0f ? juce::String ("0") : juce::String (value / verticalScale, 2);
            g.drawText (text, juce::Rectangle<float> (px - 40.0f, y - 6.0f, 36.0f, 12.0f),
                        juce::Justification::centredRight, false);
        };

        if (! splitView)
        {
            amplitude (0.0f, centre);
            amplitude (1.0f, py);
            amplitude (-1.0f, py + ph);
            amplitude (0.5f, py + 0.25f * ph);
            amplitude (-0.5f, py + 0.75f * ph);
        }
        else
        {
            amplitude (1.0f, py);
            amplitude (0.0f, py + 0.25f * ph);
            amplitude (-1.0f, py + 0.5f * ph);
            // At the divider the upper lane's -1 and the lower lane's +1 meet, so both labels are
            // drawn there.
            amplitude (1.0f, py + 0.5f * ph);
            amplitude (0.0f, py + 0.75f * ph);
            amplitude (-1.0f, py + ph);
        }

        for (const auto& label : timeLabels())
            g.drawText (label.text, juce::Rectangle<float> (label.x - 24.0f, py + ph + 2.0f, 48.0f, 14.0f),
                        juce::Justification::centred, false);
    }
}

// Text and x position of the time labels under the major lines in view; rebuildGridImage draws
// them.
std::vector<OscilloscopeView::TimeLabel> OscilloscopeView::timeLabels() const
{
    std::vector<TimeLabel> labels;
    const double s = clampedScroll();
    const double window = heldWindowMs();
    const double start = window * s;
    const double end = window * (1.0 / zoom + s);
    const double major = window / 8.0;
    if (! (major > 0.0) || ! (end > start) || plotArea.getWidth() <= 0.0f)
        return labels;

    constexpr double eps = 1.0e-9;
    const auto firstMajor = static_cast<long long> (std::ceil (start / major - eps));
    const auto lastMajor = static_cast<long long> (std::floor (end / major + eps));
    // Every major line gets a label, or every second one up to zoom 4/3: round(2 / zoom) is 2 at
    // zoom 1 and 1 at zoom 1.5. Counting starts at the first major line in view.
    const auto every = std::max (1LL, static_cast<long long> (std::round (2.0 / zoom)));
    for (auto j = firstMajor; j <= lastMajor; j += every)
    {
        const double t = j * major;
        // From 1000 ms on, labels are seconds with one decimal; below that they are whole
        // milliseconds, truncated.
        const auto text = t >= 1000.0 ? juce::String (t / 1000.0, 1) + "s"
                                      : juce::String (static_cast<long long> (t)) + "ms";
        const auto x = plotArea.getX() + static_cast<float> ((t - start) / (end - start)) * plotArea.getWidth();
        labels.push_back ({ x, text });
    }
    return labels;
}

//==============================================================================
// Trace layout

void OscilloscopeView::updateTraceLayout (float scale, juce::Point<float> phase)
{
    // Sizes the trace pixels to the plot in device pixels and chooses between the composited plot
    // image and a separate trace image.
    const int w = juce::roundToInt (plotArea.getWidth());
    const int h = juce::roundToInt (plotArea.getHeight());
    // With no plot or no positive scale, both images are released and the trace size is 0.
    if (w <= 0 || h <= 0 || ! (scale > 0.0f))
    {
        traceWidth = 0;
        traceHeight = 0;
        plotImage = {};
        traceImage = {};
        return;
    }

    const int iw = std::max (1, juce::roundToInt (static_cast<float> (w) * scale));
    const int ih = std::max (1, juce::roundToInt (static_cast<float> (h) * scale));

    // The renderer blits an image whose transform is a translation within an eighth of a pixel
    // (and a scale within 0.002 of 1) onto whole device pixels. Where the trace pixels land so,
    // the plot is composed beforehand into one opaque image with the same pixels.
    const float vx = scale * plotArea.getX() + phase.x;
    const float vy = scale * plotArea.getY() + phase.y;
    // A position counts as landing on a device pixel when it is not negative and its fraction is
    // under 1/8; the bits 224 of v × 256 hold the fraction's halves, quarters and eighths. 80.05 ×
    // 256 truncates to 20492, whose low byte 12 has none of them; 80.5 gives 128 and fails.
    const auto blitted = [] (float v) { return v >= 0.0f && (static_cast<int> (v * 256.0f) & 224) == 0; };
    const bool onDevicePixels = std::abs (scale * plotArea.getWidth() / static_cast<float> (iw) - 1.0f) < 0.002f
                                && std::abs (scale * plotArea.getHeight() / static_cast<float> (ih) - 1.0f) < 0.002f
                                && blitted (vx) && blitted (vy);

    if (onDevicePixels)
    {
        // The plot image starts at the device pixel holding the plot's top left and reaches its
        // far edges, which can make it a column or row larger than the trace pixels.
        plotOrigin = { static_cast<int> (std::floor (vx)), static_cast<int> (std::floor (vy)) };
        const int pw = std::max (iw, static_cast<int> (std::ceil (scale * plotArea.getRight() + phase.x)) - plotOrigin.x);
        const int ph = std::max (ih, static_cast<int> (std::ceil (scale * plotArea.getBottom() + phase.y)) - plotOrigin.y);
        traceImage = {};
        // Reallocated only on a size change; a new image holds nothing valid, so the next full
        // redraw must be exact.
        if (! plotImage.isValid() || plotImage.getWidth() != pw || plotImage.getHeight() != ph)
        {
            plotImage = {};
            // Opaque RGB: background and grid are composed into it, so paint blits it without
            // blending.
            plotImage = juce::Image (juce::Image::RGB, pw, ph, false, juce::SoftwareImageType());
            exactRedrawRequired = true;
        }
    }
    else
    {
        plotImage = {};
        if (! traceImage.isValid() || traceImage.getWidth() != iw || traceImage.getHeight() != ih)
        {
            traceImage = {};
            // Otherwise traces go into a transparent image that paint scales over the plot, with
            // background and grid painted underneath.
            traceImage = juce::Image (juce::Image::ARGB, iw, ih, true, juce::SoftwareImageType());
            exactRedrawRequired = true;
        }
    }

    traceWidth = iw;
    traceHeight = ih;
    const auto columns = static_cast<size_t> (composited() ? plotImage.getWidth() : iw);
    // With the same sizes and nothing to redraw exactly, the bookkeeping stays valid.
    if (! exactRedrawRequired && inkRows.size() == columns && columnMap.size() == static_cast<size_t> (iw))
        return;

    // New images: nothing in them yet, and the redraw that follows writes every row.
    inkRows.assign (columns, {});
    inkBuffer.reserve (columns);
    columnMap.assign (static_cast<size_t> (iw), -1);
    rowBuffer.assign (composited() ? static_cast<size_t> (plotImage.getWidth() * 3) : size_t { 0 }, juce::uint8 { 0 });
    // One pending flag per 64-pixel strip, rounded up: 1000 trace pixels make 16 strips.
    pendingStrips.assign (static_cast<size_t> ((iw + kRedrawStripWidth - 1) / kRedrawStripWidth), 0);
    pendingCount = 0;
    refineCursor = 0;
    // No blanked range is remembered for the new images.
    blankedValid = false;
}

juce::Colour OscilloscopeView::ghostTraceColour() const
{
    // Ghost keeps the muted text colour's hue and alpha, with its brightest channel as value and a
    // low saturation of 0.15.
    const float brightness = static_cast<float> (std::max ({ ghostBaseColour.getRed(), ghostBaseColour.getGreen(),
                                                             ghostBaseColour.getBlue() }))
                             / 255.0f;
    return juce::Colour::fromHSV (ghostBaseColour.getHue(), 0.15f, brightness, ghostBaseColour.getFloatAlpha());
}

juce::Colour OscilloscopeView::bandColour (juce::Colour colour, float alphaFactor) const
{
    // Brightness above 1 brightens the colour and leaves alpha at alphaFactor times brightness,
    // capped at 1; below 1 only alpha falls. At brightness 0.5 the secondary's 0.7 becomes alpha
    // 0.35; at 1.5 its colour is 1.5 times as bright at alpha 1.
    return colour.withMultipliedBrightness (std::max (1.0f, displayBrightness))
        .withAlpha (std::min (1.0f, alphaFactor * displayBrightness));
}

int OscilloscopeView::visibleBandCount() const
{
    // Bands a redraw paints, for costing: one per visible lane, doubled when the ghost is shown.
    // Both lanes with the ghost make 4.
    const int lanes = (primaryVisible ? 1 : 0) + (secondaryVisible ? 1 : 0);
    const bool ghost = ghostVisible && sidechainAvailable && ! ghostPrimaryColumns.empty();
    return ghost ? 2 * lanes : lanes;
}

bool OscilloscopeView::tracePixelSpan (int& x0, int& x1) const
{
    // False before any column is drawn, or while the trace images are not ready.
    if (! tracesReady() || columnCount <= 0 || drawnExtent <= 0)
        return false;
    const auto range = visibleColumns();
    if (range.last - range.first <= 1)
        return false;
    // Columns per trace pixel: 96000 visible columns over 1600 pixels is 60, so a drawnExtent of
    // 30000 ends at pixel 500.
    const double p = static_cast<double> (range.last - range.first) / traceWidth;
    x0 = std::clamp (truncToInt ((0 - range.first) / p), 0, traceWidth);
    x1 = std::clamp (truncToInt (std::ceil ((drawnExtent - range.first) / p)), 0, traceWidth);
    return x0 < x1;
}

//==============================================================================
// Traces

void OscilloscopeView::drawColumnsToImage (int a, int b)
{
    // Draws columns [a, b) onto the trace pixels that show them, and invalidates only the rows
    // that changed.
    if (! tracesReady() || columnCount <= 0 || a >= b)
        return;
    const int w = traceWidth;

    const auto range = visibleColumns();
    if (range.last - range.first <= 1)
        return;
    const double p = static_cast<double> (range.last - range.first) / w;
    if (p <= 0.0)
        return;

    const int x0 = std::clamp (truncToInt ((a - range.first) / p), 0, w);
    // The start pixel is truncated and the end rounded up, so pixels that show part of the range
    // are redrawn too.
    const int x1 = std::clamp (truncToInt (std::ceil ((b - range.first) / p)), 0, w);
    if (x0 >= x1)
        return;

    // A jump of the host can leave most of the window to draw in one tick. In a window, where
    // a long frame stalls the host's interface, a stretch that would take more than two ticks'
    // redrawing gets a likeness now and its exact strips over the next ticks.
    const auto cost = static_cast<juce::int64> (x1 - x0) * traceHeight * std::max (1, visibleBandCount());
    // Cost is trace pixels times rows times bands: 1600 pixels × 800 rows × 2 bands is 2.56
    // million, over twice the budget. Such a stretch gets a likeness only in the composited plot
    // image, only while shown in a window, and only when no full redraw is already due.
    if (cost > 2 * kRefineBudget && composited() && ! needsFullRedraw && getPeer() != nullptr)
    {
        drawLikenessRange (x0, x1);
        // Each strip the stretch touches is flagged; pendingCount counts only newly flagged ones.
        for (int strip = x0 / kRedrawStripWidth; strip * kRedrawStripWidth < x1; ++strip)
        {
            auto& flag = pendingStrips[static_cast<size_t> (strip)];
            pendingCount += flag == 0 ? 1 : 0;
            flag = 1;
        }
        invalidatePlotColumns (x0, x1, { 0, traceHeight });
        return;
    }

    // commitStrip collects the rows it touched here, so the repaint covers only them.
    changedRows = {};
    renderTraces (x0, x1, b);
    invalidatePlotColumns (x0, x1, changedRows);
}

// Draws the trace pixels [x0, x1) for columns up to endColumn.
void OscilloscopeView::renderTraces (int x0, int x1, int endColumn)
{
    const auto range = visibleColumns();
    const double p = static_cast<double> (range.last - range.first) / traceWidth;

    if (x1 - x0 <= kRedrawStripWidth)
    {
        renderStrip (x0, x1, x0, x1, endColumn, range, p);
        return;
    }

    // A wide redraw goes in strips. A band outline crosses each pixel row once per column, and
    // the rasteriser sorts and regrows every row's crossings: one outline over the whole width
    // cost most of a full redraw. Each strip is drawn with a few columns of the outlines on
    // either side and only its own columns are kept, so its pixels are exactly those of one
    // outline over the whole width.
    for (int stripStart = x0; stripStart < x1; stripStart += kRedrawStripWidth)
        renderStrip (stripStart, std::min (x1, stripStart + kRedrawStripWidth), x0, x1, endColumn, range, p);
}

// Draws one strip's pixels in a scratch image and commits them. The outlines are drawn from a
// margin either side, held inside [lo, hi), so the strip's pixels match those of one outline over
// [lo, hi).
void OscilloscopeView::renderStrip (int stripStart, int stripEnd, int lo, int hi, int endColumn, VisibleRange range,
                                    double p)
{
    const int h = traceHeight;
    const int from = std::max (lo, stripStart - kRedrawStripMargin);
    const int to = std::min (hi, stripEnd + kRedrawStripMargin);
    if (from >= to || h <= 0)
        return;

    // The scratch holds a full strip plus both margins: 76 pixels.
    const int scratchWidth = kRedrawStripWidth + 2 * kRedrawStripMargin;
    if (! stripImage.isValid() || stripImage.getWidth() < scratchWidth || stripImage.getHeight() != h)
    {
        stripImage = {};
        stripImage = juce::Image (juce::Image::ARGB, scratchWidth, h, true, juce::SoftwareImageType());
        // A new scratch image starts cleared, so no rows need clearing.
        scratchRows = {};
    }

    // Only the rows the last strip reached hold anything.
    if (! scratchRows.isEmpty())
        stripImage.clear ({ 0, scratchRows.getStart(), stripImage.getWidth(), scratchRows.getLength() });
    drawnRows = {};
    {
        juce::Graphics g (stripImage);
        // Trace x coordinates stay those of the plot; pixel from lands on scratch column 0.
        g.setOrigin (-from, 0);
        g.reduceClipRegion ({ from, 0, to - from, h });
        drawTraceColumns (g, from, to, endColumn, range, p);
    }
    // Rows the strip's outlines reached, inside the image: both what is committed now and what the
    // next strip clears.
    scratchRows = drawnRows.getIntersectionWith ({ 0, h });
    // Only the strip's own columns are kept, from scratch column stripStart - from, which skips
    // the left margin.
    commitStrip (stripStart - from, stripStart, stripEnd - stripStart, scratchRows);
}

void OscilloscopeView::drawTraceColumns (juce::Graphics& g, int from, int to, int endColumn, VisibleRange range, double p)
{
    // Spectral colouring applies only once hue arrays exist.
    const bool spectral = spectralColoring && ! primaryHues.empty();
    const auto fh = static_cast<float> (traceHeight);

    // Curves are drawn in drawOrder, so later entries lie over earlier ones.
    for (auto type : drawOrder)
    {
        switch (type)
        {
            case Primary:
                if (! primaryVisible)
                    break;
                if (spectral)
                    drawSpectralColumns (g, primaryColumns, primaryHues, laneFor (true, fh), from, to, true, range, p);
                else
                    drawBand (g, primaryColumns, laneFor (true, fh), primaryColour, 1.0f, from, to, endColumn, range, p);
                break;
            case Secondary:
                if (! secondaryVisible)
                    break;
                if (spectral)
                    drawSpectralColumns (g, secondaryColumns, secondaryHues, laneFor (false, fh), from, to, false, range, p);
                else
                    drawBand (g, secondaryColumns, laneFor (false, fh), secondaryColour, 0.7f, from, to, endColumn, range, p);
                break;
            case Ghost:
            {
                if (! ghostVisible || ! sidechainAvailable || ghostPrimaryColumns.empty())
                    break;
                // Ghost bands use the lanes of the traces they shadow, at lower alpha, and are
                // drawn only for lanes that are visible.
                const auto ghostColour = ghostTraceColour();
                if (primaryVisible)
                    drawBand (g, ghostPrimaryColumns, laneFor (true, fh), ghostColour, 0.45f, from, to, endColumn, range, p);
                if (secondaryVisible)
                    drawBand (g, ghostSecondaryColumns, laneFor (false, fh), ghostColour, 0.3f, from, to, endColumn, range, p);
                break;
            }
            default:
                break;
        }
    }
}

// Copies a strip's columns into the trace or plot image. Rows are rewritten only where this strip
// or the previous content of those columns had ink; the rest keep their background and grid.
void OscilloscopeView::commitStrip (int scratchX, int x, int width, juce::Range<int> rows)
{
    // Drawing here ends any remembered blanking of these pixels.
    forgetBlankedIfTouched (x, x + width);
    const int imageWidth = composited() ? plotImage.getWidth() : traceWidth;
    // The last strip can reach past the image; its width is cut to fit.
    width = std::min (width, imageWidth - x);
    if (width <= 0 || x < 0)
        return;

    // Rows that held traces before or do now; the others keep background and grid.
    auto touched = composeAllRows ? juce::Range<int> (0, std::numeric_limits<int>::max()) : rows;
    // A full redraw composes every row, so the grid is written under the whole height of those
    // columns.
    for (int i = x; i < x + width; ++i)
    {
        touched = uniteRows (touched, inkRows[static_cast<size_t> (i)]);
        // Each column remembers the rows now inked, for the next commit or reset.
        inkRows[static_cast<size_t> (i)] = rows;
    }
    touched = touched.getIntersectionWith ({ 0, composited() ? plotImage.getHeight() : traceHeight });
    changedRows = uniteRows (changedRows, touched);
    if (touched.isEmpty())
        return;

    // Trace image: each touched row is copied over, transparent pixels included, so old ink there
    // is erased.
    if (! composited())
    {
        const juce::Image::BitmapData target (traceImage, juce::Image::BitmapData::writeOnly);
        const juce::Image::BitmapData source (stripImage, juce::Image::BitmapData::readOnly);
        const auto bytes = static_cast<size_t> (width * target.pixelStride);
        for (int y = touched.getStart(); y < touched.getEnd(); ++y)
            std::memcpy (target.getPixelPointer (x, y), source.getPixelPointer (scratchX, y), bytes);
        return;
    }

    composeColumns (x, width, touched, &stripImage, scratchX);
}

// Writes background, then the grid where gridInk says it drew, then traces if given (read from
// column tracesX), for plot-image columns [x, x + width) and the given rows.
void OscilloscopeView::composeColumns (int x, int width, juce::Range<int> rows, const juce::Image* traces, int tracesX)
{
    static_assert (sizeof (juce::PixelRGB) == 3, "the plot image's pixels are indexed as PixelRGB");

    // The same three layers, blended in the same order, as a paint of background, grid image and
    // trace image lays on each pixel; the grid only where it drew (elsewhere it is transparent,
    // and reading it costs more than the rest).
    const juce::Image::BitmapData target (plotImage, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData grid (gridImage, juce::Image::BitmapData::readOnly);
    juce::PixelRGB background;
    background.set (backgroundColour.getPixelARGB());

    gridPieces.clear();
    // The plot image sits at plotOrigin inside the grid image, so grid pieces are found in grid
    // coordinates and moved back by it.
    const juce::Rectangle<int> columns (plotOrigin.x + x, plotOrigin.y + rows.getStart(), width, rows.getLength());
    for (const auto& drawn : gridInk)
    {
        const auto piece = drawn.getIntersection (columns).getIntersection ({ 0, 0, grid.width, grid.height });
        if (! piece.isEmpty())
            gridPieces.push_back (piece - plotOrigin);
    }

    std::optional<juce::Image::BitmapData> source;
    if (traces != nullptr)
        source.emplace (*traces, juce::Image::BitmapData::readOnly);

    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
    {
        auto* out = reinterpret_cast<juce::PixelRGB*> (target.getPixelPointer (x, y));
        for (int i = 0; i < width; ++i)
            out[i] = background;

        for (const auto& piece : gridPieces)
        {
            if (y < piece.getY() || y >= piece.getBottom())
                continue;
            const auto* under = reinterpret_cast<const juce::PixelARGB*> (
                grid.getPixelPointer (piece.getX() + plotOrigin.x, y + plotOrigin.y));
            for (int c = piece.getX(); c < piece.getRight(); ++c)
                out[c - x].blend (under[c - piece.getX()]);
        }

        // The plot image can be a row taller than the trace pixels; rows past them get no traces.
        if (source.has_value() && y < traceHeight)
        {
            const auto* trace = reinterpret_cast<const juce::PixelARGB*> (source->getPixelPointer (tracesX, y));
            // Fully transparent trace pixels are skipped, since blending them would change
            // nothing.
            for (int i = 0; i < width; ++i)
                if (trace[i].getAlpha() != 0)
                    out[i].blend (trace[i]);
        }
    }
}

// Returns columns [x0, x1) to background and grid, in the rows that held ink or in all rows when
// allRows is set, and forgets their ink.
void OscilloscopeView::resetPlotColumns (int x0, int x1, bool allRows)
{
    const int imageWidth = composited() ? plotImage.getWidth() : traceWidth;
    const int imageHeight = composited() ? plotImage.getHeight() : traceHeight;
    x0 = std::max (0, x0);
    x1 = std::min (imageWidth, x1);
    // In the uncomposited case there is nothing to reset without a trace image.
    if (x1 <= x0 || (! composited() && ! traceImage.isValid()))
        return;

    juce::Range<int> rows = allRows ? juce::Range<int> (0, imageHeight) : juce::Range<int>();
    for (int i = x0; i < x1; ++i)
    {
        auto& ink = inkRows[static_cast<size_t> (i)];
        rows = uniteRows (rows, ink);
        ink = {};
    }
    rows = rows.getIntersectionWith ({ 0, imageHeight });
    changedRows = uniteRows (changedRows, rows);
    if (rows.isEmpty())
        return;

    if (! composited())
    {
        traceImage.clear ({ x0, rows.getStart(), x1 - x0, rows.getLength() });
        return;
    }
    composeColumns (x0, x1 - x0, rows, nullptr, 0);
}

// Clears the whole plot and drops the pending strips, since nothing is left to refine.
void OscilloscopeView::resetPlot()
{
    resetPlotColumns (0, composited() ? plotImage.getWidth() : traceWidth, true);
    std::fill (pendingStrips.begin(), pendingStrips.end(), juce::uint8 { 0 });
    pendingCount = 0;
}

// Maps trace pixels and rows to component pixels, one pixel wider on each side, held within the
// plot. With the plot at x 40 and 800 wide over 1600 trace pixels, pixels 100..164 become
// component x 89..123.
void OscilloscopeView::invalidatePlotColumns (int x0, int x1, juce::Range<int> rows)
{
    if (traceWidth <= 0 || traceHeight <= 0 || rows.isEmpty())
        return;
    const float kx = plotArea.getWidth() / static_cast<float> (traceWidth);
    const float ky = plotArea.getHeight() / static_cast<float> (traceHeight);
    const int left = static_cast<int> (std::floor (plotArea.getX() + static_cast<float> (x0) * kx)) - 1;
    const int right = static_cast<int> (std::ceil (plotArea.getX() + static_cast<float> (x1) * kx)) + 1;
    const int top = static_cast<int> (std::floor (plotArea.getY() + static_cast<float> (rows.getStart()) * ky)) - 1;
    const int bottom = static_cast<int> (std::ceil (plotArea.getY() + static_cast<float> (rows.getEnd()) * ky)) + 1;
    const auto plot = plotArea.getSmallestIntegerContainer();
    invalidate (juce::Rectangle<int>::leftTopRightBottom (std::max (left, plot.getX()), std::max (top, plot.getY()),
                                                         std::min (right, plot.getRight()),
                                                         std::min (bottom, plot.getBottom())));
}

// Repaints an area, keeping a record of the window's own repaints and widening the repaint over
// any overlay it cuts.
void OscilloscopeView::invalidate (juce::Rectangle<int> area)
{
    area = area.getIntersection (getLocalBounds());
    if (area.isEmpty())
        return;

    // Off the device pixel grid the traces are resampled at each paint, and a clip through
    // them is a level off: the plot goes whole.
    const auto plot = plotArea.getSmallestIntegerContainer();
    if (! composited() && area.intersects (plot))
        area = area.getUnion (plot);

    // Repaints requested while on screen are recorded, so that paintContent can tell its own
    // repaint from any other.
    const bool fromWindow = getPeer() != nullptr;
    const auto add = [this, fromWindow] (juce::Rectangle<int> r)
    {
        // Only a window's paint answers these; any other paint finishes the strips it shows.
        if (fromWindow)
            ownInvalidations.add (r);
        repaint (r);
    };
    add (area);

    // A translucent overlay painted in two clipped parts is a level off where the clip cuts
    // it: an area that reaches one repaints all of it.
    const juce::Rectangle<int> overlays[] = { shownSweepOverlay, paintedCursorLine, paintedCursorBox, paintedScrollBar,
                                              paintedOffsetLabel };
    for (const auto& overlay : overlays)
        if (! overlay.isEmpty() && area.intersects (overlay) && ! area.contains (overlay))
            add (overlay.getIntersection (getLocalBounds()));
}

// Fills and strokes one band: the min-to-max extent of each trace pixel's columns, with its tops
// joined left to right and its bottoms right to left into one closed outline. Positive values
// rise: in a lane centred at 200 with half height 200 and scale 1, columns from -0.25 to 0.5 span
// rows 100 to 250.
void OscilloscopeView::drawBand (juce::Graphics& g, const std::vector<float>& values, LaneRect lane,
                                 juce::Colour colour, float alphaFactor, int x0, int x1, int endColumn,
                                 VisibleRange range, double p)
{
    const int size = static_cast<int> (values.size());
    // k is rows per unit value; values are held inside the lane.
    const float k = lane.halfHeight * verticalScale;
    const float laneTop = lane.centre - lane.halfHeight;
    const float laneBottom = lane.centre + lane.halfHeight;

    auto& outline = bandOutline;
    outline.clear();
    bandBottoms.clear();
    bandXs.clear();
    bandBottoms.reserve (static_cast<size_t> (x1 - x0));
    bandXs.reserve (static_cast<size_t> (x1 - x0));

    float highest = laneBottom;
    float lowest = laneTop;
    for (int x = x0; x < x1; ++x)
    {
        const int i0 = range.first + truncToInt (x * p);
        // Columns at or past endColumn are not drawn yet, so a pixel showing them takes only the
        // columns before it.
        const int i1 = std::min ({ range.first + truncToInt ((x + 1) * p), range.last, endColumn });
        // Pixels with no columns are skipped, and the outline joins the pixels on either side.
        if (i0 >= i1 || i0 < 0 || i1 > size)
            continue;

        const auto [lo, hi] = std::minmax_element (values.begin() + i0, values.begin() + i1);
        float top = std::clamp (lane.centre - *hi * k, laneTop, laneBottom);
        float bottom = std::clamp (lane.centre - *lo * k, laneTop, laneBottom);
        if (top > bottom)
            std::swap (top, bottom);
        // Every extent is at least one row, so a flat signal still shows a line.
        bottom = std::max (bottom, top + 1.0f);
        highest = std::min (highest, top);
        lowest = std::max (lowest, bottom);

        const auto fx = static_cast<float> (x);
        if (bandXs.empty())
            outline.startNewSubPath (fx, top);
        else
            outline.lineTo (fx, top);
        bandXs.push_back (fx);
        bandBottoms.push_back (bottom);
    }

    if (bandXs.empty())
        return;

    for (size_t i = bandXs.size(); i-- > 0;)
        outline.lineTo (bandXs[i], bandBottoms[i]);
    outline.closeSubPath();
    // The rows this band reached, widened by the ink margin, tell renderStrip and commitStrip what
    // to clear and copy.
    drawnRows = uniteRows (drawnRows, { static_cast<int> (std::floor (highest)) - kInkMargin,
                                        static_cast<int> (std::ceil (lowest)) + kInkMargin });

    g.setColour (bandColour (colour, alphaFactor));
    g.fillPath (outline);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

// Spectral traces are 2-pixel rectangles per trace pixel, each coloured by the hue at the middle
// of its columns, at the same alpha and brightness gain as the plain bands.
void OscilloscopeView::drawSpectralColumns (juce::Graphics& g, const std::vector<float>& values,
                                            const std::vector<float>& hues, LaneRect lane, int x0, int x1,
                                            bool isPrimary, VisibleRange range, double p)
{
    if (! tracesReady() || columnCount < 1 || x0 >= x1 || (isPrimary ? ! primaryVisible : ! secondaryVisible))
        return;

    const int size = static_cast<int> (values.size());
    const int hueCount = static_cast<int> (hues.size());
    const float k = lane.halfHeight * verticalScale;
    const float laneTop = lane.centre - lane.halfHeight;
    const float laneBottom = lane.centre + lane.halfHeight;
    const float alpha = std::min (1.0f, (isPrimary ? 1.0f : 0.7f) * displayBrightness);
    const float brightnessGain = std::max (1.0f, displayBrightness);

    bool havePrevious = false;
    float previousTop = 0.0f;
    float previousBottom = 0.0f;

    for (int x = x0; x < x1; ++x)
    {
        const int i0 = range.first + truncToInt (x * p);
        // Unlike drawBand, columns are not held to an end column here.
        const int i1 = std::min (range.first + truncToInt ((x + 1) * p), range.last);
        if (i0 >= i1 || i0 < 0 || i1 > size || hueCount <= 0)
            continue;

        const auto [lo, hi] = std::minmax_element (values.begin() + i0, values.begin() + i1);
        float top = std::clamp (lane.centre - *hi * k, laneTop, laneBottom);
        float bottom = std::clamp (lane.centre - *lo * k, laneTop, laneBottom);
        if (top > bottom)
            std::swap (top, bottom);

        // The hue index is held to the last hue.
        const float hue = hues[static_cast<size_t> (std::min ((i0 + i1) / 2, hueCount - 1))];
        g.setColour (juce::Colour::fromHSV (hue, 0.85f, 0.95f, 1.0f)
                         .withMultipliedBrightness (brightnessGain)
                         .withAlpha (alpha));

        // Reach the previous column's extent so that neighbouring columns join.
        float drawTop = top;
        float drawBottom = bottom;
        if (havePrevious)
        {
            if (previousBottom < top)
                drawTop = previousBottom;
            if (previousTop > bottom)
                drawBottom = previousTop;
        }
        g.fillRect (static_cast<float> (x), drawTop, 2.0f, std::max (2.0f, drawBottom - drawTop));
        // Rows reached, with one row of margin either side.
        drawnRows = uniteRows (drawnRows, { static_cast<int> (std::floor (drawTop)) - 1,
                                            static_cast<int> (std::ceil (drawTop + std::max (2.0f, drawBottom - drawTop))) + 1 });

        havePrevious = true;
        previousTop = top;
        previousBottom = bottom;
    }
}

// Blanks the pixels showing columns [a, b) back to background and grid, unless those pixels were
// already blanked since the last drawing there.
void OscilloscopeView::clearImageRange (int a, int b)
{
    int x0 = 0, x1 = 0;
    if (! tracesReady() || columnCount <= 0 || ! pixelsShowingColumns (a, b, x0, x1))
        return;

    // A host loop blanks the same pixels on every tick: once is enough until something is drawn there.
    const juce::Range<int> pixels (x0, x1);
    if (blankedValid)
        for (const auto& blanked : blankedRanges)
            if (blanked.contains (pixels))
                return;

    changedRows = {};
    resetPlotColumns (x0, x1, false);
    invalidatePlotColumns (x0, x1, changedRows);
    if (! blankedValid)
    {
        blankedRanges = {};
        blankedValid = true;
    }
    // Two ranges are remembered: the first slot takes the new one while it is empty; otherwise the
    // second is overwritten.
    auto& slot = blankedRanges[0].isEmpty() ? blankedRanges[0] : blankedRanges[1];
    slot = pixels;
}

// Any drawing that overlaps a remembered blanked range drops the whole record, so the next
// blanking runs again.
void OscilloscopeView::forgetBlankedIfTouched (int x0, int x1)
{
    if (! blankedValid)
        return;
    const juce::Range<int> touched (x0, x1);
    for (const auto& blanked : blankedRanges)
        if (blanked.intersects (touched))
        {
            blankedValid = false;
            return;
        }
}

// Pixels that show only columns before b: x1 is truncated, so a pixel that also shows column b or
// later is kept. False when nothing is in view or b lies left of it.
bool OscilloscopeView::pixelsShowingColumns (int a, int b, int& x0, int& x1) const
{
    const auto range = visibleColumns();
    if (traceWidth <= 0 || range.last - range.first <= 1 || b - range.first < 0)
        return false;
    const double p = static_cast<double> (range.last - range.first) / traceWidth;
    x0 = std::clamp (truncToInt ((a - range.first) / p), 0, traceWidth);
    x1 = std::min (traceWidth, truncToInt ((b - range.first) / p));
    return x1 > x0;
}

// Blanks the outside-loop pixels, but only within trace pixels [lo, hi); used after a redraw of
// that span.
void OscilloscopeView::blankLoopWithin (int lo, int hi)
{
    if (! tracesReady())
        return;

    forEachRangeOutsideLoop ([this, lo, hi] (int a, int b)
    {
        int x0 = 0, x1 = 0;
        if (! pixelsShowingColumns (a, b, x0, x1))
            return;
        const int from = std::max (x0, lo);
        const int to = std::min (x1, hi);
        if (to > from)
            resetPlotColumns (from, to, false);
    });
}

//==============================================================================
// Redrawing the whole plot

void OscilloscopeView::redrawAllExactly()
{
    // Redraws every trace pixel exactly now, as a sequence of strips, and invalidates the whole
    // plot.
    int x0 = 0, x1 = 0;
    const bool any = tracePixelSpan (x0, x1);
    if (! any)
        x0 = x1 = 0;
    // Columns with traces are composed whole as they are drawn; only the rest is reset here.
    resetPlotColumns (0, x0, true);
    resetPlotColumns (x1, composited() ? plotImage.getWidth() : traceWidth, true);
    std::fill (pendingStrips.begin(), pendingStrips.end(), juce::uint8 { 0 });
    pendingCount = 0;
    if (any)
    {
        // composeAllRows makes each committed column write background and grid into every row,
        // since those columns were not reset.
        composeAllRows = true;
        renderTraces (x0, x1, drawnExtent);
        composeAllRows = false;
    }
    blankLoopWithin (0, traceWidth);
    // The record of blanked pixels is dropped; the next run blanks afresh.
    blankedValid = false;
    // Drawn during a paint that may not be the window's (a snapshot): the window gets it too.
    invalidatePlotColumns (0, traceWidth, { 0, traceHeight });
}

// Keeps the current picture and flags every strip to be redrawn exactly on the following ticks.
// Without the composited image or any trace to draw, it redraws exactly at once instead.
void OscilloscopeView::markAllStripsPending()
{
    int x0 = 0, x1 = 0;
    if (! composited() || ! tracePixelSpan (x0, x1))
    {
        redrawAllExactly();
        return;
    }

    // The picture stays as it is and each strip is redrawn exactly on the following ticks,
    // background and grid included. The plot image's last partial column belongs to no strip:
    // it takes the new grid now.
    resetPlotColumns (traceWidth, plotImage.getWidth(), true);
    std::fill (pendingStrips.begin(), pendingStrips.end(), juce::uint8 { 1 });
    pendingCount = static_cast<int> (pendingStrips.size());
    refineCursor = 0;
    blankedValid = false;
}

// Resets pixels [xa, xb) and draws a cheap likeness of the traces in them straight into the plot
// image, in draw order and in the same colours as the exact bands.
void OscilloscopeView::drawLikenessRange (int xa, int xb)
{
    resetPlotColumns (xa, xb, true);
    blankedValid = false;
    int x0 = 0, x1 = 0;
    if (! tracePixelSpan (x0, x1))
        return;
    x0 = std::max (x0, xa);
    x1 = std::min (x1, xb);
    if (x0 < x1)
    {
        const auto range = visibleColumns();
        const double p = static_cast<double> (range.last - range.first) / traceWidth;
        const bool spectral = spectralColoring && ! primaryHues.empty();
        const auto fh = static_cast<float> (traceHeight);
        // Likenesses reach the drawn extent, as a full redraw would.
        const int b = drawnExtent;

        for (auto type : drawOrder)
        {
            switch (type)
            {
                case Primary:
                    if (! primaryVisible)
                        break;
                    if (spectral)
                        drawLikenessSpectral (primaryColumns, primaryHues, laneFor (true, fh), true, x0, x1, range, p);
                    else
                        drawLikenessBand (primaryColumns, laneFor (true, fh), bandColour (primaryColour, 1.0f), x0, x1, b,
                                          range, p);
                    break;
                case Secondary:
                    if (! secondaryVisible)
                        break;
                    if (spectral)
                        drawLikenessSpectral (secondaryColumns, secondaryHues, laneFor (false, fh), false, x0, x1, range, p);
                    else
                        drawLikenessBand (secondaryColumns, laneFor (false, fh), bandColour (secondaryColour, 0.7f), x0, x1,
                                          b, range, p);
                    break;
                case Ghost:
                {
                    if (! ghostVisible || ! sidechainAvailable || ghostPrimaryColumns.empty())
                        break;
                    const auto ghostColour = ghostTraceColour();
                    if (primaryVisible)
                        drawLikenessBand (ghostPrimaryColumns, laneFor (true, fh), bandColour (ghostColour, 0.45f), x0, x1,
                                          b, range, p);
                    if (secondaryVisible)
                        drawLikenessBand (ghostSecondaryColumns, laneFor (false, fh), bandColour (ghostColour, 0.3f), x0,
                                          x1, b, range, p);
                    break;
                }
                default:
                    break;
            }
        }
        // Until its strip is redrawn exactly, a likeness may reach anywhere in its columns.
        std::fill (inkRows.begin() + x0, inkRows.begin() + x1, juce::Range<int> (0, traceHeight));
    }
    // Pixels outside the loop are blanked again after the likeness.
    blankLoopWithin (xa, xb);
}

// Moves the plot image's pixels to the new zoom or scroll, gives a likeness to pixels that were
// not on screen, and flags every strip for an exact redraw. False when either view shows no more
// than one column or there are no trace pixels.
bool OscilloscopeView::moveTraces (VisibleRange before)
{
    static_assert (sizeof (juce::PixelRGB) == 3, "the plot image's pixels are indexed as PixelRGB");
    const auto after = visibleColumns();
    const int w = traceWidth;
    if (after.last - after.first <= 1 || before.last - before.first <= 1 || w <= 0)
        return false;
    const double pb = static_cast<double> (before.last - before.first) / w;
    const double pa = static_cast<double> (after.last - after.first) / w;

    // Each new pixel takes the old pixel that showed the column at its centre.
    int firstKept = w, lastKept = -1, shift = 0;
    bool uniform = true;
    for (int x = 0; x < w; ++x)
    {
        // A zoom-in from columns 0..1600 to 400..1200 over 1600 pixels maps new pixels 0 and 1
        // both to old pixel 400, so the shift varies; a pan to 100..1700 maps each pixel x to x +
        // 100, a uniform shift.
        const double column = after.first + (x + 0.5) * pa;
        const double old = std::floor ((column - before.first) / pb);
        const int from = (old >= 0.0 && old < w) ? static_cast<int> (old) : -1;
        columnMap[static_cast<size_t> (x)] = from;
        if (from < 0)
            continue;
        if (lastKept < 0)
        {
            firstKept = x;
            shift = from - x;
        }
        else if (from - x != shift)
            uniform = false;
        lastKept = x;
    }

    if (lastKept >= firstKept)
    {
        const juce::Image::BitmapData target (plotImage, juce::Image::BitmapData::readWrite);
        const int kept = lastKept - firstKept + 1;
        for (int y = 0; y < target.height; ++y)
        {
            auto* row = target.getLinePointer (y);
            // A uniform shift is one overlapping move per row. Otherwise the row is copied to
            // rowBuffer first, since reading in place would pick up pixels already moved.
            if (uniform)
            {
                std::memmove (row + firstKept * target.pixelStride, row + (firstKept + shift) * target.pixelStride,
                              static_cast<size_t> (kept * target.pixelStride));
                continue;
            }
            std::memcpy (rowBuffer.data(), row, static_cast<size_t> (w * target.pixelStride));
            const auto* source = reinterpret_cast<const juce::PixelRGB*> (rowBuffer.data());
            auto* out = reinterpret_cast<juce::PixelRGB*> (row);
            for (int x = firstKept; x <= lastKept; ++x)
                out[x] = source[columnMap[static_cast<size_t> (x)]];
        }

        // Ink rows move with their pixels, read from a copy for the same reason.
        inkBuffer.assign (inkRows.begin(), inkRows.begin() + w);
        for (int x = 0; x < w; ++x)
        {
            const int from = columnMap[static_cast<size_t> (x)];
            inkRows[static_cast<size_t> (x)] = from >= 0 ? inkBuffer[static_cast<size_t> (from)] : juce::Range<int>();
        }
    }

    // What was not on screen before gets a likeness; everything is redrawn exactly later.
    if (lastKept < firstKept)
        drawLikenessRange (0, w);
    else
    {
        if (firstKept > 0)
            drawLikenessRange (0, firstKept);
        if (lastKept + 1 < w)
            drawLikenessRange (lastKept + 1, w);
    }
    // The plot image's columns past the trace pixels belong to no strip and take the new grid now.
    resetPlotColumns (w, plotImage.getWidth(), true);
    std::fill (pendingStrips.begin(), pendingStrips.end(), juce::uint8 { 1 });
    pendingCount = static_cast<int> (pendingStrips.size());
    refineCursor = 0;
    blankedValid = false;
    return true;
}

// Changes zoom and scroll. Whether the picture can move is decided before the grid rebuild, which
// always raises needsFullRedraw; a successful move lowers it again, since the flagged strips stand
// in for the full redraw.
void OscilloscopeView::moveView (float newZoom, float newScroll)
{
    const auto before = visibleColumns();
    const bool movable = composited() && ! needsFullRedraw && ! exactRedrawRequired && columnCount > 0;
    zoom = newZoom;
    scroll = newScroll;
    rebuildGridImage();
    // The picture moves with the view at once, and its strips are redrawn exactly over the
    // next ticks; a zoom or pan step costs about one copy of the plot.
    if (movable && composited() && ! exactRedrawRequired && moveTraces (before))
        needsFullRedraw = false;
    invalidateAll();
}

namespace
{
// Likeness pixels are blended in batches of 64 columns.
constexpr int kLikenessTile = 64;

// Lays each column's colour over its rows [tops[i], bottoms[i]) of the pixel columns
// x0 .. x0 + count, going row by row so that the image is read in order.
void blendSpans (const juce::Image::BitmapData& target, int x0, int count, const int* tops, const int* bottoms,
                 const juce::PixelARGB* colours)
{
    // Batches reaching past the image are cut to it; empty spans (bottom not below top) are left
    // out of the row range.
    count = std::min (count, target.width - x0);
    int first = target.height;
    int last = 0;
    for (int i = 0; i < count; ++i)
        if (bottoms[i] > tops[i])
        {
            first = std::min (first, tops[i]);
            last = std::max (last, bottoms[i]);
        }
    first = std::max (first, 0);
    last = std::min (last, target.height);

    for (int y = first; y < last; ++y)
    {
        auto* row = target.getPixelPointer (x0, y);
        for (int i = 0; i < count; ++i)
            if (y >= tops[i] && y < bottoms[i])
                reinterpret_cast<juce::PixelRGB*> (row + i * target.pixelStride)->blend (colours[i]);
    }
}
} // namespace

void OscilloscopeView::drawLikenessBand (const std::vector<float>& values, LaneRect lane, juce::Colour colour, int x0,
                                         int x1, int endColumn, VisibleRange range, double p)
{
    // Each column's extent joined to its neighbour's, filled once on whole pixels: close to the
    // band's outline and fill at a fraction of their cost.
    const int size = static_cast<int> (values.size());
    const float k = lane.halfHeight * verticalScale;
    const float laneTop = lane.centre - lane.halfHeight;
    const float laneBottom = lane.centre + lane.halfHeight;
    const juce::Image::BitmapData target (plotImage, juce::Image::BitmapData::readWrite);
    // Likenesses are written straight into the plot image, whose columns match trace pixels.
    x1 = std::min (x1, target.width);

    std::array<int, kLikenessTile> tops {}, bottoms {};
    std::array<juce::PixelARGB, kLikenessTile> colours;
    colours.fill (colour.getPixelARGB());

    bool havePrevious = false;
    float previousTop = 0.0f;
    float previousBottom = 0.0f;
    for (int tile = x0; tile < x1; tile += kLikenessTile)
    {
        const int count = std::min (kLikenessTile, x1 - tile);
        for (int i = 0; i < count; ++i)
        {
            const int x = tile + i;
            // A pixel with no columns gets an empty span; the next pixel still joins to the last
            // one that had columns.
            tops[static_cast<size_t> (i)] = bottoms[static_cast<size_t> (i)] = 0;
            const int i0 = range.first + truncToInt (x * p);
            const int i1 = std::min ({ range.first + truncToInt ((x + 1) * p), range.last, endColumn });
            if (i0 >= i1 || i0 < 0 || i1 > size)
                continue;

            const auto extent = juce::FloatVectorOperations::findMinAndMax (values.data() + i0, i1 - i0);
            float top = std::clamp (lane.centre - extent.getEnd() * k, laneTop, laneBottom);
            float bottom = std::clamp (lane.centre - extent.getStart() * k, laneTop, laneBottom);
            if (top > bottom)
                std::swap (top, bottom);
            bottom = std::max (bottom, top + 1.0f);

            // Joining to the neighbour's extent closes gaps between steep columns; floor and ceil
            // make the span whole pixels.
            tops[static_cast<size_t> (i)] = static_cast<int> (std::floor (havePrevious ? std::min (top, previousTop) : top));
            bottoms[static_cast<size_t> (i)] = static_cast<int> (std::ceil (havePrevious ? std::max (bottom, previousBottom) : bottom));
            havePrevious = true;
            previousTop = top;
            previousBottom = bottom;
        }
        blendSpans (target, tile, count, tops.data(), bottoms.data(), colours.data());
    }
}

void OscilloscopeView::drawLikenessSpectral (const std::vector<float>& values, const std::vector<float>& hues, LaneRect lane,
                                             bool isPrimary, int x0, int x1, VisibleRange range, double p)
{
    const int size = static_cast<int> (values.size());
    const int hueCount = static_cast<int> (hues.size());
    const float k = lane.halfHeight * verticalScale;
    const float laneTop = lane.centre - lane.halfHeight;
    const float laneBottom = lane.centre + lane.halfHeight;
    const float alpha = std::min (1.0f, (isPrimary ? 1.0f : 0.7f) * displayBrightness);
    const float brightnessGain = std::max (1.0f, displayBrightness);
    const juce::Image::BitmapData target (plotImage, juce::Image::BitmapData::readWrite);
    x1 = std::min (x1, target.width);

    std::array<int, kLikenessTile> tops {}, bottoms {};
    std::array<juce::PixelARGB, kLikenessTile> colours;
    colours.fill (juce::PixelARGB (0, 0, 0, 0));

    // Each column's rectangle is two pixels wide: a pixel column takes its own and its left
    // neighbour's extent, and its neighbour's colour when it has none of its own.
    bool havePrevious = false;
    float previousTop = 0.0f;
    float previousBottom = 0.0f;
    // The carried span and colour live outside the batch loop, so they cross batch borders.
    int carriedTop = 0, carriedBottom = 0;
    auto carriedColour = juce::PixelARGB (0, 0, 0, 0);
    for (int tile = x0; tile < x1; tile += kLikenessTile)
    {
        const int count = std::min (kLikenessTile, x1 - tile);
        for (int i = 0; i < count; ++i)
        {
            const int x = tile + i;
            auto& spanTop = tops[static_cast<size_t> (i)];
            auto& spanBottom = bottoms[static_cast<size_t> (i)];
            spanTop = carriedTop;
            spanBottom = carriedBottom;
            colours[static_cast<size_t> (i)] = carriedColour;
            carriedTop = carriedBottom = 0;

            const int i0 = range.first + truncToInt (x * p);
            const int i1 = std::min (range.first + truncToInt ((x + 1) * p), range.last);
            if (i0 >= i1 || i0 < 0 || i1 > size || hueCount <= 0)
                continue;

            const auto extent = juce::FloatVectorOperations::findMinAndMax (values.data() + i0, i1 - i0);
            float top = std::clamp (lane.centre - extent.getEnd() * k, laneTop, laneBottom);
            float bottom = std::clamp (lane.centre - extent.getStart() * k, laneTop, laneBottom);
            if (top > bottom)
                std::swap (top, bottom);

            const float hue = hues[static_cast<size_t> (std::min ((i0 + i1) / 2, hueCount - 1))];
            colours[static_cast<size_t> (i)] = juce::Colour::fromHSV (hue, 0.85f, 0.95f, 1.0f)
                                                   .withMultipliedBrightness (brightnessGain)
                                                   .withAlpha (alpha)
                                                   .getPixelARGB();

            float drawTop = top;
            float drawBottom = bottom;
            if (havePrevious)
            {
                if (previousBottom < top)
                    drawTop = previousBottom;
                if (previousTop > bottom)
                    drawBottom = previousTop;
            }
            const int rectTop = static_cast<int> (std::floor (drawTop));
            const int rectBottom = static_cast<int> (std::ceil (drawTop + std::max (2.0f, drawBottom - drawTop)));
            // The pixel's own rectangle is joined with the carried one, or stands alone when
            // nothing was carried.
            if (spanBottom > spanTop)
            {
                spanTop = std::min (spanTop, rectTop);
                spanBottom = std::max (spanBottom, rectBottom);
            }
            else
            {
                spanTop = rectTop;
                spanBottom = rectBottom;
            }
            carriedTop = rectTop;
            carriedBottom = rectBottom;
            carriedColour = colours[static_cast<size_t> (i)];

            havePrevious = true;
            previousTop = top;
            previousBottom = bottom;
        }
        blendSpans (target, tile, count, tops.data(), bottoms.data(), colours.data());
    }
}

// Redraws one 64-pixel strip exactly as a full redraw would leave it, and unflags it.
void OscilloscopeView::redrawStrip (int strip)
{
    auto& flag = pendingStrips[static_cast<size_t> (strip)];
    if (flag != 0)
    {
        flag = 0;
        --pendingCount;
    }

    // Exactly what a redraw of the whole plot leaves in these pixels.
    const int s0 = strip * kRedrawStripWidth;
    const int s1 = std::min (traceWidth, s0 + kRedrawStripWidth);
    changedRows = {};
    resetPlotColumns (s0, s1, true);

    int x0 = 0, x1 = 0;
    if (tracePixelSpan (x0, x1))
    {
        const auto range = visibleColumns();
        const double p = static_cast<double> (range.last - range.first) / traceWidth;
        // A span of at most 64 pixels is drawn whole by the strip holding its start, as
        // renderTraces would; a wider span is drawn strip by strip with outlines bounded by the
        // span.
        if (x1 - x0 <= kRedrawStripWidth)
        {
            if (s0 <= x0 && x0 < s1)
                renderStrip (x0, x1, x0, x1, drawnExtent, range, p);
        }
        else if (s0 >= x0 && s0 < x1)
            renderStrip (s0, std::min (x1, s1), x0, x1, drawnExtent, range, p);
    }
    blankLoopWithin (s0, s1);

    invalidatePlotColumns (s0, s1, changedRows);
}

// Redraws pending strips round-robin from refineCursor while the tick's budget lasts, at least
// one. With 800 rows and 2 bands a strip costs 64 × 800 × 2 = 102400, so 600000 pays for 5 strips.
void OscilloscopeView::refinePendingStrips()
{
    // Nothing is refined outside the composited image, or while a full redraw is due, which covers
    // every strip anyway.
    if (pendingCount <= 0 || needsFullRedraw || ! composited())
        return;

    const int strips = static_cast<int> (pendingStrips.size());
    const auto stripCost = static_cast<juce::int64> (kRedrawStripWidth) * traceHeight * std::max (1, visibleBandCount());
    // At least one strip per tick, more while they fit the budget.
    auto budget = std::max (kRefineBudget, stripCost);
    for (int visited = 0; visited < strips && pendingCount > 0 && budget >= stripCost; ++visited)
    {
        const int strip = refineCursor;
        refineCursor = (refineCursor + 1) % strips;
        if (pendingStrips[static_cast<size_t> (strip)] == 0)
            continue;
        redrawStrip (strip);
        budget -= stripCost;
    }
}

// Redraws at once the pending strips that a paint's clip reaches, each strip widened by a pixel.
void OscilloscopeView::finishPendingStripsIn (juce::Rectangle<int> area)
{
    if (pendingCount <= 0 || traceWidth <= 0)
        return;
    const float k = plotArea.getWidth() / static_cast<float> (traceWidth);
    for (int strip = 0; strip < static_cast<int> (pendingStrips.size()); ++strip)
    {
        if (pendingStrips[static_cast<size_t> (strip)] == 0)
            continue;
        const float left = plotArea.getX() + static_cast<float> (strip * kRedrawStripWidth) * k;
        const float right = plotArea.getX() + static_cast<float> ((strip + 1) * kRedrawStripWidth) * k;
        // Repainted too: a window that still shows the likeness there gets the exact strip.
        if (area.toFloat().intersects (juce::Rectangle<float> (left - 1.0f, plotArea.getY(), right - left + 2.0f, plotArea.getHeight())))
            redrawStrip (strip);
    }
}

// True when this paint's clip lies inside the repaints the view asked for while on screen, with a
// pixel of slack; the paint is then the window's own, and pending strips may show as likenesses.
// Any other paint, such as a snapshot, gets exact strips.
bool OscilloscopeView::mayShowPendingStrips (const juce::Graphics& g) const
{
    return composited() && ! ownInvalidations.isEmpty()
           && ownInvalidations.getBounds().expanded (1).contains (g.getClipBounds());
}

//==============================================================================
// Overlays that move

juce::Rectangle<int> OscilloscopeView::sweepOverlayBounds() const
{
    // Component pixels the sweep line and its fade cover: empty when the sweep is at column 0, at
    // the end, or out of view. The fade is 2% of the plot width, and the box reaches one pixel
    // before the line and one past the fade.
    const int c = columnCount;
    if (primaryColumns.empty() || c <= 0 || sweepColumn <= 0 || sweepColumn >= c)
        return {};

    const float pw = plotArea.getWidth();
    const float vis = 1.0f / zoom;
    const float s = clampedScroll();
    const double v = static_cast<double> (sweepColumn) / c;
    const double f = static_cast<double> (truncToInt (c * static_cast<double> (s))) / c;
    const double l = static_cast<double> (std::min (c, truncToInt ((vis + s) * static_cast<double> (c)))) / c;
    if (! (f <= v && v <= l && l > f))
        return {};

    const auto x = static_cast<float> ((v - f) / (l - f) * pw);
    const float fadeWidth = 0.02f * pw;
    const int left = static_cast<int> (plotArea.getX()) + static_cast<int> (x) - 1;
    const int right = static_cast<int> (std::ceil (plotArea.getX() + x + 1.0f + fadeWidth)) + 1;
    return juce::Rectangle<int>::leftTopRightBottom (left, static_cast<int> (std::floor (plotArea.getY())), right,
                                                     static_cast<int> (std::ceil (plotArea.getBottom())));
}

// When the sweep's box moves, both the old and the new box are repainted, and the new one is kept
// for invalidate's overlay rule.
void OscilloscopeView::updateSweepOverlay()
{
    const auto now = sweepOverlayBounds();
    if (now == shownSweepOverlay)
        return;
    invalidate (shownSweepOverlay);
    invalidate (now);
    shownSweepOverlay = now;
}

//==============================================================================
// Painting

void OscilloscopeView::paintContent (juce::Graphics& g)
{
    // The physical scale of this paint replaces the display guess in currentScale from now on.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    paintScale = scale;

    const auto phase = UIScale::devicePixelPhase (*this);
    // A new scale or pixel phase, or lost image content, rebuilds the grid and trace layout.
    if (! gridImage.isValid() || std::abs (scale - cachedScale) > 0.01f || phase.getDistanceFrom (cachedPixelPhase) > 0.01f
        || UIScale::isContentLost (gridImage) || UIScale::isContentLost (plotImage) || UIScale::isContentLost (traceImage))
    {
        rebuildGridImage();
        // A new scale is often a picture of the view for somewhere else: it is exact at once.
        exactRedrawRequired = true;
    }

    // Asked before any redraw: whether this paint answers the window's own repaints.
    const bool pendingMayShow = mayShowPendingStrips (g);
    if (! primaryColumns.empty() && needsFullRedraw && tracesReady())
    {
        // A due full redraw keeps the picture and flags strips when this is the window's own paint
        // and no exact picture is required; otherwise it is drawn exactly here.
        if (pendingMayShow && ! exactRedrawRequired)
            markAllStripsPending();
        else
            redrawAllExactly();
        needsFullRedraw = false;
        exactRedrawRequired = false;
    }
    // A paint that is not the window's own finishes the strips it shows.
    if (! pendingMayShow && pendingCount > 0)
        finishPendingStripsIn (g.getClipBounds());

    // Maps the device-pixel grid image back onto logical coordinates.
    const auto gridTransform = juce::AffineTransform::scale (cachedScale)
                                   .translated (cachedPixelPhase.x, cachedPixelPhase.y)
                                   .inverted();
    const bool showPlotImage = composited() && ! primaryColumns.empty() && ! needsFullRedraw;
    const auto paintBackground = [&] (juce::Rectangle<int> area)
    {
        if (! g.clipRegionIntersects (area))
            return;
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        g.fillAll (backgroundColour);
        if (gridImage.isValid())
            g.drawImageTransformed (gridImage, gridTransform);
    };
    if (showPlotImage)
    {
        // The plot image covers the plot with its background and grid: only the margins need them.
        auto rest = getLocalBounds();
        const auto plot = plotArea.toNearestInt();
        paintBackground (rest.removeFromTop (plot.getY()));
        paintBackground (rest.removeFromBottom (std::max (0, rest.getBottom() - plot.getBottom())));
        paintBackground (rest.removeFromLeft (plot.getX()));
        paintBackground (rest.removeFromRight (std::max (0, rest.getRight() - plot.getRight())));
    }
    else
        paintBackground (getLocalBounds());
    // The plot image is placed at its device-pixel origin, then mapped through the same inverse as
    // the grid.
    if (showPlotImage)
        g.drawImageTransformed (plotImage, juce::AffineTransform::translation (static_cast<float> (plotOrigin.x),
                                                                               static_cast<float> (plotOrigin.y))
                                               .followedBy (gridTransform));

    const float pw = plotArea.getWidth();
    const float ph = plotArea.getHeight();

    if (! primaryColumns.empty())
    {
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (plotArea.getSmallestIntegerContainer());
            g.setOrigin (plotArea.getPosition().toInt());
            // The plot sits on whole logical pixels; the image spans its width and height.
            if (! composited() && traceImage.isValid())
                g.drawImageTransformed (traceImage,
                                        juce::AffineTransform::scale (pw / static_cast<float> (traceImage.getWidth()),
                                                                      ph / static_cast<float> (traceImage.getHeight())));

            const int c = columnCount;
            // The sweep line is a white line at the sweep column, then a band of background colour
            // fading from 70% to clear over 2% of the plot width to its right; its position
            // follows the same steps as sweepOverlayBounds.
            if (c > 0 && sweepColumn > 0 && sweepColumn < c)
            {
                const float vis = 1.0f / zoom;
                const float s = clampedScroll();
                const double v = static_cast<double> (sweepColumn) / c;
                const double f = static_cast<double> (truncToInt (c * static_cast<double> (s))) / c;
                const double l = static_cast<double> (std::min (c, truncToInt ((vis + s) * static_cast<double> (c)))) / c;
                if (f <= v && v <= l && l > f)
                {
                    const auto x = static_cast<float> ((v - f) / (l - f) * pw);
                    g.setColour (juce::Colours::white.withAlpha (0.8f));
                    g.drawVerticalLine (static_cast<int> (x), 0.0f, ph);

                    const float fadeWidth = 0.02f * pw;
                    g.setGradientFill (juce::ColourGradient (backgroundColour.withAlpha (0.7f), x + 1.0f, 0.0f,
                                                             backgroundColour.withAlpha (0.0f), x + fadeWidth, 0.0f,
                                                             false));
                    g.fillRect (x + 1.0f, 0.0f, fadeWidth, ph);
                }
            }
        }

        const auto track = scrollTrackBounds();
        // The painted areas of the scroll bar, the offset label and the cursor are kept for
        // invalidate's overlay rule.
        paintedScrollBar = {};
        if (zoom > 1.0f && track.getWidth() > 0.0f)
        {
            paintedScrollBar = track.getSmallestIntegerContainer().expanded (1);
            g.setColour (gridColour.withAlpha (0.35f));
            g.fillRoundedRectangle (track, 3.0f);
            g.setColour (labelColour.withAlpha (thumbDragging ? 0.95f : 0.6f));
            g.fillRoundedRectangle (scrollBarThumbBounds(), 3.0f);
        }

        const auto offsetText = offsetLabelText();
        paintedOffsetLabel = {};
        if (offsetText.isNotEmpty())
        {
            const juce::Rectangle<float> label (plotArea.getX() + 6.0f, plotArea.getY() + 4.0f, 120.0f, 14.0f);
            paintedOffsetLabel = label.getSmallestIntegerContainer().expanded (1);
            g.setFont (Typography::makeLightFont (12.0f));
            g.setColour (labelColour);
            g.drawText (offsetText, label, juce::Justification::centredLeft, true);
        }
    }

    paintDbCursor (g);
    // This paint has answered the repaints recorded so far.
    ownInvalidations.clear();
}

OscilloscopeView::CursorReadout OscilloscopeView::cursorReadoutAt (float y) const
{
    const float py = plotArea.getY();
    const float ph = plotArea.getHeight();
    y = std::clamp (y, py, plotArea.getBottom());
    float r = 0.5f * ph;
    float centreOffset = 0.5f * ph;
    if (splitView)
    {
        r = 0.25f * ph;
        centreOffset = y >= py + 0.5f * ph ? 0.75f * ph : 0.25f * ph;
    }
    const float k = verticalScale * r;

    float value = 0.0f;
    juce::String level = "-inf dB";
    if (k > 0.0f)
    {
        value = (py + centreOffset - y) / k;
        // Values under 1e-5 read -inf dB.
        if (std::abs (value) >= 1.0e-5f)
        {
            const float v = 20.0f * std::log10 (std::abs (value));
            // Positive levels get a plus sign.
            level = (v > 0.0f ? "+" : "") + juce::String (v, 1) + " dB";
        }
    }
    return { level, juce::String (value, 3) };
}

// Offset shown in ms within the window: at 120 BPM an offset of 0.25 beat is 125 ms, and under 100
// ms one decimal is shown. Offsets under 0.5 ms, or within a millionth of a beat of a full window,
// are hidden.
juce::String OscilloscopeView::offsetLabelText() const
{
    const double m = heldWindowBeats();
    const double wBeats = std::fmod (timeOffset, m);
    const double ms = 60000.0 * wBeats / bpm;
    if (ms < 0.5 || m - wBeats < 1.0e-6)
        return {};
    return "Offset " + (ms < 100.0 ? juce::String (ms, 1) : juce::String (ms)) + " ms";
}

// Where the cursor line and readout box go, or nothing when the cursor is off, inactive or the
// plot is empty.
std::optional<OscilloscopeView::DbCursorLayout> OscilloscopeView::dbCursorLayout() const
{
    const float pw = plotArea.getWidth();
    const float ph = plotArea.getHeight();
    if (! dbCursorEnabled || ! cursorActive || pw <= 0.0f || ph <= 0.0f)
        return std::nullopt;

    const float py = plotArea.getY();
    DbCursorLayout layout { std::clamp (cursorPosition.y, py, plotArea.getBottom()),
                            Typography::makeFixedFont (14.0f * Typography::textScale), {}, 0.0f, {} };
    layout.readout = cursorReadoutAt (layout.y);

    const float fontHeight = std::ceil (layout.font.getHeight());
    layout.lineHeight = fontHeight + 2.0f;
    const float widest = std::max (std::ceil (JuceCompat::getStringWidth (layout.font, layout.readout.level)),
                                   std::ceil (JuceCompat::getStringWidth (layout.font, layout.readout.value)));
    // Box width fits the wider text line plus 16 px of padding, at least 64.
    const float boxWidth = std::max (64.0f, 16.0f + widest);
    const float boxHeight = 2.0f * fontHeight + 14.0f;

    // The box sits 12 px right of the pointer, flips to its left when it would leave the plot, and
    // is then held inside the plot; vertically it sits 6 px above the line, also held inside.
    float bx = cursorPosition.x + 12.0f;
    if (bx + boxWidth > plotArea.getRight())
        bx = cursorPosition.x - boxWidth - 12.0f;
    bx = bx < plotArea.getX() ? plotArea.getX() : std::min (bx, plotArea.getRight() - boxWidth);

    float by = layout.y - boxHeight - 6.0f;
    by = by < py ? py : std::min (by, plotArea.getBottom() - boxHeight);

    layout.box = { bx, by, boxWidth, boxHeight };
    return layout;
}

// The one-row line at y across the plot, one pixel larger all round.
juce::Rectangle<int> OscilloscopeView::cursorLineBounds (float y) const
{
    return juce::Rectangle<float> (plotArea.getX(), std::floor (y), plotArea.getWidth(), 1.0f)
        .getSmallestIntegerContainer()
        .expanded (1);
}

// Repaints where the cursor is now; callers call it before and after a change so that both the old
// and the new place repaint.
void OscilloscopeView::invalidateDbCursor()
{
    if (const auto layout = dbCursorLayout())
    {
        invalidate (cursorLineBounds (layout->y));
        invalidate (layout->box.getSmallestIntegerContainer().expanded (1));
    }
}

void OscilloscopeView::paintDbCursor (juce::Graphics& g)
{
    const auto layout = dbCursorLayout();
    paintedCursorLine = {};
    paintedCursorBox = {};
    if (! layout)
        return;
    paintedCursorLine = cursorLineBounds (layout->y);
    paintedCursorBox = layout->box.getSmallestIntegerContainer().expanded (1);

    g.setColour (labelColour.withAlpha (0.45f));
    g.drawHorizontalLine (static_cast<int> (layout->y), plotArea.getX(), plotArea.getRight());

    const auto& box = layout->box;
    g.setColour (backgroundColour.withAlpha (0.9f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (ColorPalette::border.withAlpha (0.5f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    const float bx = box.getX();
    const float by = box.getY();
    const float lineHeight = layout->lineHeight;
    g.setFont (layout->font);
    g.setColour (ColorPalette::textLight);
    g.drawText (layout->readout.level, juce::Rectangle<float> (bx + 8.0f, by + 5.0f, box.getWidth() - 16.0f, lineHeight),
                juce::Justification::centredLeft, false);
    g.setColour (labelColour);
    g.drawText (layout->readout.value,
                juce::Rectangle<float> (bx + 8.0f, by + 5.0f + lineHeight, box.getWidth() - 16.0f, lineHeight),
                juce::Justification::centredLeft, false);
}

//==============================================================================
// Mouse

void OscilloscopeView::setScrollAndRedraw (float newScroll)
{
    // A scroll change is a view move at the same zoom.
    moveView (zoom, newScroll);
}

void OscilloscopeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! plotArea.contains (e.position))
        return;

    // The horizontal wheel scrolls by twice the delta in visible widths, and only when zoomed.
    if (zoom > 1.0f && std::abs (wheel.deltaX) > 0.001f)
        setScrollAndRedraw (std::clamp (scroll - 2.0f * wheel.deltaX / zoom, 0.0f, 1.0f - 1.0f / zoom));

    if (std::abs (wheel.deltaY) >= 0.001f)
    {
        // The vertical wheel scales zoom by 1 + 2 × delta, held to 1..32, and keeps the column
        // under the pointer in place: going from zoom 1 to 2 with the pointer in the middle gives
        // scroll 0 + 0.5 - 0.25 = 0.25, so column 0.5 stays under it.
        const float newZoom = std::clamp ((1.0f + 2.0f * wheel.deltaY) * zoom, kMinZoom, kMaxZoom);
        const float q = plotArea.getWidth() > 0.0f ? (e.position.x - plotArea.getX()) / plotArea.getWidth() : 0.0f;
        const float newScroll = std::clamp (scroll + q / zoom - q / newZoom, 0.0f, 1.0f - 1.0f / newZoom);
        moveView (newZoom, newScroll);
    }
}

void OscilloscopeView::mouseDown (const juce::MouseEvent& e)
{
    const auto track = scrollTrackBounds();
    // A click on the track outside the thumb first centres the thumb under the pointer; a drag
    // then continues from the scroll it set.
    if (zoom > 1.0f && track.getWidth() > 0.0f && track.contains (e.position))
    {
        thumbDragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        const auto thumb = scrollBarThumbBounds();
        if (! thumb.contains (e.position))
        {
            const float t = thumb.getWidth();
            const float a = track.getWidth() - t;
            const float newScroll = a > 0.0f ? (1.0f - 1.0f / zoom)
                                                   * std::clamp (e.position.x - (plotArea.getX() + 1.0f) - t / 2.0f, 0.0f, a) / a
                                             : 0.0f;
            setScrollAndRedraw (newScroll);
        }
        thumbDragStartScroll = scroll;
        thumbDragStartX = e.position.x;
        return;
    }

    // Alt-click in the plot starts an offset drag or an offset click.
    if (e.mods.isAltDown() && plotArea.contains (e.position))
    {
        offsetDragging = true;
        offsetDragStart = timeOffset;
        offsetDragStartX = e.position.x;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        return;
    }

    // Otherwise a zoomed plot pans on drag.
    if (zoom > 1.0f && plotArea.contains (e.position))
    {
        panning = true;
        panStartScroll = scroll;
        panStartX = e.position.x;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

void OscilloscopeView::mouseDrag (const juce::MouseEvent& e)
{
    const float pw = plotArea.getWidth();
    const double m = heldWindowBeats();

    if (offsetDragging)
    {
        // Dragging right lowers the offset: the whole plot width is one held window at zoom 1, a
        // quarter of one at zoom 4.
        if (e.mouseWasDraggedSinceMouseDown() && pw > 0.0f)
            setTimeOffset (offsetDragStart - (e.position.x - offsetDragStartX) * m / zoom / pw);
        return;
    }

    const auto track = scrollTrackBounds();
    if (thumbDragging && zoom > 1.0f && track.getWidth() > 0.0f)
    {
        const float a = track.getWidth() - scrollBarThumbBounds().getWidth();
        // Pointer travel over the track's free length maps to the full scroll range.
        const float delta = a > 0.0f ? (e.position.x - thumbDragStartX) / a * (1.0f - 1.0f / zoom) : 0.0f;
        setScrollAndRedraw (std::clamp (thumbDragStartScroll + delta, 0.0f, 1.0f - 1.0f / zoom));
        return;
    }

    // Dragging right by the plot width scrolls back one visible width.
    if (panning && pw > 0.0f)
        setScrollAndRedraw (std::clamp (panStartScroll - (e.position.x - panStartX) / pw / zoom, 0.0f, 1.0f - 1.0f / zoom));
}

void OscilloscopeView::mouseUp (const juce::MouseEvent& e)
{
    if (offsetDragging)
    {
        offsetDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        // An Alt-click without dragging makes the clicked column the new start: the offset grows
        // by the clicked fraction of the held window, so a click in the middle at zoom 1 adds half
        // a window.
        if (! e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() <= 1)
        {
            const float pw = plotArea.getWidth();
            if (pw > 0.0f)
            {
                const double m = heldWindowBeats();
                const double q = std::clamp ((e.position.x - plotArea.getX()) / pw, 0.0f, 1.0f);
                const double d = clampedScroll() + q / zoom;
                setTimeOffset (timeOffset + m * d);
            }
        }
        return;
    }

    if (thumbDragging)
    {
        thumbDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        invalidate (scrollTrackBounds().getSmallestIntegerContainer().expanded (1));
    }
    if (panning)
    {
        panning = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void OscilloscopeView::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Alt double-click resets the offset.
    if (e.mods.isAltDown() && plotArea.contains (e.position))
        setTimeOffset (0.0);
}

void OscilloscopeView::mouseMove (const juce::MouseEvent& e)
{
    if (dbCursorEnabled && plotArea.contains (e.position))
    {
        // Only an actual move repaints, and then both the old and the new place repaint.
        if (! (cursorActive && cursorPosition.getDistanceFrom (e.position) < 1.0e-3f))
        {
            invalidateDbCursor();
            cursorActive = true;
            cursorPosition = e.position;
            invalidateDbCursor();
        }
    }
    else if (cursorActive)
    {
        invalidateDbCursor();
        cursorActive = false;
    }
}

void OscilloscopeView::mouseEnter (const juce::MouseEvent& e)
{
    updateHint (e.mods.isAltDown());
    // Entering also places the cursor at once.
    mouseMove (e);
}

void OscilloscopeView::mouseExit (const juce::MouseEvent&)
{
    // Leaving drops the hint and hides the cursor.
    hint = HintManager::HintHandle();
    if (cursorActive)
    {
        invalidateDbCursor();
        cursorActive = false;
    }
}

void OscilloscopeView::modifierKeysChanged (const juce::ModifierKeys& keys)
{
    // The hint follows Alt while the pointer is over the view.
    if (isMouseOver())
        updateHint (keys.isAltDown());

    // The editor listens for Ctrl too.
    juce::Component::modifierKeysChanged (keys);
}

// Alt shows the offset gestures, else the zoom and split keys; the returned handle is kept until
// the pointer leaves or the hint changes.
void OscilloscopeView::updateHint (bool altHeld)
{
    if (hintManager == nullptr)
        return;

    if (altHeld)
        hint = hintManager->setHint ("CLICK | DRAG", "Click: Set start  |  Drag: Slide  |  Dbl: Reset", HintManager::Hover);
    else
        hint = hintManager->setHint ("KEY | SCROLL", "X: Split  |  Wheel: Zoom  |  Alt: Offset", HintManager::Hover);
}
