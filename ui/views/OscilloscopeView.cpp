#include "ui/views/OscilloscopeView.h"

#include "core/CurveDrawOrder.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"
#include "ui/look/UIScale.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace
{
constexpr float kPlotLeft = 40.0f;
constexpr float kPlotTop = 24.0f;
constexpr float kPlotRight = 22.0f;
constexpr float kPlotBottom = 26.0f;

// Width in device pixels of the strips a wide trace redraw is split into, and how far each
// strip's outlines reach past it (beyond the farthest mitre of a 1 px stroke).
constexpr int kRedrawStripWidth = 64;
constexpr int kRedrawStripMargin = 6;
constexpr float kMinZoom = 1.0f;
constexpr float kMaxZoom = 32.0f;
constexpr double kMinBpm = 20.0;
constexpr double kOffsetRange = 32.0;

constexpr float kFastEnvelope = 0.02f;
constexpr float kSlowEnvelope = 0.0003f;
constexpr float kEnvelopeGate = 1.0e-6f;

int positiveMod (int a, int b) noexcept
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

double positiveFmod (double a, double b) noexcept
{
    const double r = std::fmod (a, b);
    return r < 0.0 ? r + b : r;
}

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
    int mode;
    std::array<float, 2>& env;

    void operator() (float left, float right, float& primary, float& secondary) const noexcept
    {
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
                env[0] += (a - env[0]) * kFastEnvelope;
                env[1] += (a - env[1]) * kSlowEnvelope;
                float r = 0.0f;
                if (env[0] > kEnvelopeGate)
                    r = std::clamp ((env[0] - env[1]) / env[0], 0.0f, 1.0f);
                primary = r * mid;
                secondary = (1.0f - r) * mid;
                break;
            }
            case 3:
                primary = secondary = mid;
                break;
            default:
                primary = mid;
                secondary = (left - right) * 0.5f;
                break;
        }
    }
};

void splitInto (const float* historyL, const float* historyR, int historySize, int historyIndex,
                std::vector<float>& primary, std::vector<float>& secondary, int firstColumn, int count,
                int mode, std::array<float, 2>& env)
{
    const int columns = static_cast<int> (primary.size());
    if (count <= 0 || columns <= 0 || historySize <= 0 || static_cast<int> (secondary.size()) != columns)
        return;

    const Splitter split { mode, env };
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
    ghostRing.push (block);
}

void OscilloscopeView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void OscilloscopeView::setTransportPosition (double ppq, bool playing, double loopLength, double loopStart)
{
    ppqPosition.store (ppq, std::memory_order_relaxed);
    loopLengthPpq.store (loopLength, std::memory_order_relaxed);
    loopStartPpq.store (loopStart, std::memory_order_relaxed);
    transportPlaying.store (playing, std::memory_order_release);
}

//==============================================================================
// Controls

void OscilloscopeView::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    needsFullRedraw = true;
    repaint();
}

void OscilloscopeView::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    needsFullRedraw = true;
    repaint();
}

void OscilloscopeView::setGhostVisible (bool visible)
{
    ghostVisible = visible;
    needsFullRedraw = true;
    repaint();
}

void OscilloscopeView::setFrozen (bool shouldFreeze)
{
    frozen = shouldFreeze;
}

void OscilloscopeView::setChannelMode (int mode)
{
    needsFullRedraw = true;
    envelopes = {};
    ghostEnvelopes = {};
    channelMode = (mode >= 1 && mode <= 3) ? mode : 0;
    repaint();
}

void OscilloscopeView::setSidechainAvailable (bool available)
{
    if (available == sidechainAvailable)
        return;
    sidechainAvailable = available;
    needsFullRedraw = true;
    repaint();
}

void OscilloscopeView::setVerticalScale (float scale)
{
    if (! std::isfinite (scale))
        return;
    needsFullRedraw = true;
    verticalScale = std::clamp (scale, 0.1f, 5.0f);
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::setTimeDivision (int index)
{
    timeDivision = std::clamp (index, 0, 7);
    timeWindowMs = static_cast<float> (60000.0 / bpm * kBeatMultipliers[static_cast<size_t> (timeDivision)]);
    rebuildGridImage();
    repaint();
    clearColumns();
    repaint();
}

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

    if (traceImage.isValid())
        traceImage.clear (traceImage.getBounds());
}

void OscilloscopeView::setTimeOffset (double beats)
{
    double o = std::isfinite (beats) ? positiveFmod (beats, kOffsetRange) : 0.0;
    if (o >= kOffsetRange) // fmod of a tiny negative value plus the range rounds up to it
        o = 0.0;
    if (o == timeOffset)
        return;

    const double sr = currentSampleRate;
    const int c = columnCount;
    if (c > 0 && sr > 0.0 && bpm > 0.0)
    {
        const double d = positiveFmod (o - timeOffset, heldWindowBeats());
        const auto v = static_cast<long long> (std::llround (d * 60.0 * sr / bpm));
        const int w = static_cast<int> (v % c);
        if (w != 0)
        {
            for (auto* column : { &primaryColumns, &secondaryColumns, &ghostPrimaryColumns, &ghostSecondaryColumns,
                                  &primaryHues, &secondaryHues })
                if (static_cast<int> (column->size()) == c)
                    std::rotate (column->begin(), column->begin() + w, column->end());

            sweepColumn = positiveMod (sweepColumn - w, c);
            loopStartColumn = positiveMod (loopStartColumn - w, c);
            if (drawnExtent > 0)
                drawnExtent = c;
            hueCursor = 0;
        }
    }

    needsFullRedraw = true;
    timeOffset = o;
    repaint();
}

void OscilloscopeView::setBPM (double newBpm)
{
    if (! std::isfinite (newBpm))
        return;
    newBpm = std::max (kMinBpm, newBpm);
    if (std::abs (newBpm - bpm) < 0.01)
        return;
    bpm = newBpm;
    timeWindowMs = static_cast<float> (60000.0 / bpm * kBeatMultipliers[static_cast<size_t> (timeDivision)]);
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::setSpectralColoring (bool enabled)
{
    spectralColoring = enabled;
    needsFullRedraw = true;
    repaint();
}

void OscilloscopeView::setSplitView (bool split)
{
    splitView = split;
    needsFullRedraw = true;
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::setDbCursorEnabled (bool enabled)
{
    dbCursorEnabled = enabled;
    if (! enabled)
        cursorActive = false;
    repaint();
}

void OscilloscopeView::setDisplayBrightness (float brightness)
{
    if (! std::isfinite (brightness))
        return;
    displayBrightness = std::clamp (brightness, 0.0f, 2.0f);
    needsFullRedraw = true;
    repaint();
}

void OscilloscopeView::applyTheme()
{
    backgroundColour = ColorPalette::background;
    gridColour = ColorPalette::grid.withAlpha (static_cast<juce::uint8> (128));
    ghostBaseColour = ColorPalette::textMuted;
    labelColour = ColorPalette::textMuted;
    needsFullRedraw = true;
    rebuildGridImage();
    repaint();
}

//==============================================================================
// Data path

int OscilloscopeView::columnsFor (double sampleRate) const
{
    const double wanted = static_cast<double> (timeWindowMs) * sampleRate / 1000.0;
    return std::min (truncToInt (wanted), ring.getHistorySize());
}

bool OscilloscopeView::windowExceedsHistory() const
{
    const double sr = currentSampleRate;
    const int h = ring.getHistorySize();
    return sr > 0.0 && bpm > 0.0 && h > 0 && truncToInt (static_cast<double> (timeWindowMs) * sr / 1000.0) > h;
}

double OscilloscopeView::heldWindowBeats() const
{
    if (windowExceedsHistory())
        return ring.getHistorySize() * bpm / (60.0 * currentSampleRate);
    return kBeatMultipliers[static_cast<size_t> (timeDivision)];
}

double OscilloscopeView::heldWindowMs() const
{
    if (windowExceedsHistory())
        return ring.getHistorySize() * 1000.0 / currentSampleRate;
    return timeWindowMs;
}

void OscilloscopeView::onSampleRateChanged()
{
    rebuildGridImage();
}

void OscilloscopeView::processDrainedData (int numNewSamples)
{
    if (numNewSamples > 0)
        needsRepaint = true;

    if (frozen || ! isVisible() || numNewSamples == 0)
    {
        ghostRing.drainSilently();
        return;
    }
    ghostRing.drain();

    const double sr = currentSampleRate;
    const int historySize = ring.getHistorySize();
    if (sr <= 0.0 || static_cast<double> (timeWindowMs) * sr / 1000.0 <= 0.0 || historySize < 1)
        return;

    if (samplesSinceClear < historySize)
        samplesSinceClear += numNewSamples;

    const int historyPos = ring.getHistoryWritePos();
    const int ghostPos = ghostRing.getHistoryWritePos();
    const int ghostSize = ghostRing.getHistorySize();

    const int c = columnsFor (sr);
    if (c != columnCount)
    {
        columnCount = c;
        const auto size = static_cast<size_t> (std::max (0, c));
        for (auto* column : { &primaryColumns, &secondaryColumns, &ghostPrimaryColumns, &ghostSecondaryColumns,
                              &primaryHues, &secondaryHues })
            column->assign (size, 0.0f);
        needsFullRedraw = true;
        loopLengthColumns = 0;
        hueCursor = 0;
        sweepColumn = 0;
        drawnExtent = 0;
        loopStartColumn = 0;
    }
    if (c <= 0)
        return;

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

void OscilloscopeView::splitRun (int firstColumn, int count, int historyIndex)
{
    splitInto (ring.getHistoryL(), ring.getHistoryR(), ring.getHistorySize(), historyIndex, primaryColumns,
               secondaryColumns, firstColumn, count, channelMode, envelopes);
}

void OscilloscopeView::decodeGhostRun (int firstColumn, int count, int ghostIndex)
{
    if (count <= 0 || columnCount <= 0 || ghostRing.getHistorySize() <= 0)
        return;
    splitInto (ghostRing.getHistoryL(), ghostRing.getHistoryR(), ghostRing.getHistorySize(), ghostIndex,
               ghostPrimaryColumns, ghostSecondaryColumns, firstColumn, count, channelMode, ghostEnvelopes);
}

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
    const double phase = positiveFmod (ppq - timeOffset, m);
    int pos = std::clamp (truncToInt (phase * samplesPerBeat), 0, c);
    pos = std::min (pos, samplesSinceClear);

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
            loopStartColumn = std::min (c - 1, truncToInt (p * samplesPerBeat));
        }
    }

    const int old = sweepColumn;
    sweepColumn = pos;
    const int s0 = positiveMod (historyPos - pos, historySize);

    int from = old;
    bool split = false;
    const int jitter = std::max (64, truncToInt (0.01 * sr));
    if (old < pos)
    {
        splitRun (old, pos - old, positiveMod (s0 + old, historySize));
        split = true;
    }
    else if (old - pos <= jitter)
    {
        sweepColumn = old;
    }
    else
    {
        // A wrap or a jump: a new pass.
        if (channelMode == 2)
        {
            if (traceImage.isValid())
                traceImage.clear (traceImage.getBounds());
            drawnExtent = 0;
        }
        from = 0;
        if (pos > 0)
        {
            splitRun (0, pos, s0);
            split = true;
        }
    }

    if (split)
    {
        if (ghostVisible && sidechainAvailable && ghostSize > 0)
            decodeGhostRun (from, pos - from, positiveMod (positiveMod (ghostPos - pos, ghostSize) + from, ghostSize));
        drawColumnsToImage (from, pos);
    }

    drawnExtent = std::max (drawnExtent, sweepColumn);
    blankOutsideLoop();

    if (spectralColoring && pos > 0)
    {
        if (pos < hueCursor)
            hueCursor = 0;

        // Bounded per tick: after a jump the rest is coloured on the following ticks.
        for (int blocks = 0; hueCursor < pos && blocks < kMaxHueBlocksPerTick; ++blocks)
        {
            const int a = hueCursor;
            const int b = std::min (a + kHueBlock, pos);
            const int centre = (a + b) / 2;
            const float hp = colorizer.analyzeHue (primaryColumns.data(), pos, centre, sr);
            const float hs = colorizer.analyzeHue (secondaryColumns.data(), pos, centre, sr);
            std::fill (primaryHues.begin() + a, primaryHues.begin() + b, hp);
            std::fill (secondaryHues.begin() + a, secondaryHues.begin() + b, hs);
            hueCursor = b;
        }
    }
}

void OscilloscopeView::blankOutsideLoop()
{
    const int c = columnCount;
    if (loopLengthColumns <= 0 || loopLengthColumns >= c)
        return;
    const int s = loopStartColumn;
    const int e = s + loopLengthColumns;
    if (e > c)
        clearImageRange (e - c, s);
    else
    {
        clearImageRange (0, s);
        clearImageRange (e, c);
    }
}

void OscilloscopeView::runFreeRunningSweep (int numNew, int historyPos, int historySize, int ghostPos, int ghostSize)
{
    const int c = columnCount;
    const int m = std::min (numNew, c);
    if (m <= 0)
        return;

    const int old = sweepColumn;
    splitRun (old, m, positiveMod (historyPos - m, historySize));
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
        drawnExtent = c;
    }

    if (spectralColoring)
        colourRun (old, m, currentSampleRate);
}

void OscilloscopeView::colourRun (int firstColumn, int count, double sr)
{
    const int c = columnCount;
    int u = firstColumn;
    for (int r = count; r > 0;)
    {
        const int k = std::min (r, kHueBlock);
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
    const float vis = 1.0f / zoom;
    return std::clamp (scroll, 0.0f, std::max (0.0f, 1.0f - vis));
}

OscilloscopeView::VisibleRange OscilloscopeView::visibleColumns() const
{
    const double vis = 1.0 / zoom;
    const double s = clampedScroll();
    const int c = columnCount;
    return { truncToInt (c * s), std::min (c, truncToInt ((vis + s) * c)) };
}

juce::Rectangle<float> OscilloscopeView::scrollTrackBounds() const
{
    return { plotArea.getX() + 1.0f, plotArea.getBottom() - 7.0f, plotArea.getWidth() - 2.0f, 6.0f };
}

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
    if (paintScale > 0.0f)
        return paintScale;

    float displayScale = 1.0f;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        displayScale = static_cast<float> (display->scale);
    return displayScale * juce::Component::getApproximateScaleFactorForComponent (this);
}

OscilloscopeView::LaneRect OscilloscopeView::laneFor (bool primary, float h) const
{
    if (! splitView)
        return { 0.5f * h, 0.5f * h };
    return primary ? LaneRect { 0.25f * h, 0.25f * h } : LaneRect { 0.75f * h, 0.25f * h };
}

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
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const float scale = currentScale();
    const auto phase = UIScale::devicePixelPhase (*this);
    cachedScale = scale;
    cachedPixelPhase = phase;

    gridImage = juce::Image (juce::Image::ARGB,
                             std::max (1, static_cast<int> (std::ceil (phase.x + static_cast<float> (getWidth()) * scale))),
                             std::max (1, static_cast<int> (std::ceil (phase.y + static_cast<float> (getHeight()) * scale))),
                             true, juce::NativeImageType());

    juce::Graphics g (gridImage);
    g.addTransform (juce::AffineTransform::scale (scale).translated (phase.x, phase.y));

    const float px = plotArea.getX();
    const float py = plotArea.getY();
    const float pw = plotArea.getWidth();
    const float ph = plotArea.getHeight();
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    const auto hLine = [&g, px, pw] (float y) { g.drawHorizontalLine (static_cast<int> (y), px, px + pw); };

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
        if (verticalScale < 1.0f)
        {
            g.setColour (ColorPalette::axisTextColor.withAlpha (0.75f));
            hLine (centre - 0.5f * ph * verticalScale);
            hLine (centre + 0.5f * ph * verticalScale);
        }
    }
    else
    {
        lane (py + 0.25f * ph, 0.25f * ph, false);
        lane (py + 0.75f * ph, 0.25f * ph, false);
        g.setColour (gridColour.withAlpha (0.8f));
        hLine (centre);
    }

    // Time lines.
    const double vis = 1.0 / zoom;
    const double s = clampedScroll();
    const double window = heldWindowMs();
    const double start = window * s;
    const double end = window * (vis + s);
    const double major = window / 8.0;
    const double minor = major / 4.0;
    constexpr double eps = 1.0e-9;

    const auto xFor = [&] (double t) { return px + static_cast<float> ((t - start) / (end - start)) * pw; };

    if (major > 0.0 && end > start)
    {
        g.setColour (ColorPalette::axisTextColor.withAlpha (0.3f));
        for (auto j = static_cast<long long> (std::ceil (start / minor - eps));
             j <= static_cast<long long> (std::floor (end / minor + eps)); ++j)
            if (j % 4 != 0)
                g.drawVerticalLine (static_cast<int> (xFor (j * minor)), py, py + ph);

        g.setColour (ColorPalette::axisTextColor.withAlpha (0.5f));
        const auto firstMajor = static_cast<long long> (std::ceil (start / major - eps));
        const auto lastMajor = static_cast<long long> (std::floor (end / major + eps));
        for (auto j = firstMajor; j <= lastMajor; ++j)
            g.drawVerticalLine (static_cast<int> (xFor (j * major)), py, py + ph);

        // Labels.
        g.setFont (Typography::makeLightFont (12.0f));
        g.setColour (ColorPalette::axisTextColor);

        const auto amplitude = [&] (float value, float y)
        {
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
            amplitude (1.0f, py + 0.5f * ph);
            amplitude (0.0f, py + 0.75f * ph);
            amplitude (-1.0f, py + ph);
        }

        for (const auto& label : timeLabels())
            g.drawText (label.text, juce::Rectangle<float> (label.x - 24.0f, py + ph + 2.0f, 48.0f, 14.0f),
                        juce::Justification::centred, false);
    }
}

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
    const auto every = std::max (1LL, static_cast<long long> (std::round (2.0 / zoom)));
    for (auto j = firstMajor; j <= lastMajor; j += every)
    {
        const double t = j * major;
        const auto text = t >= 1000.0 ? juce::String (t / 1000.0, 1) + "s"
                                      : juce::String (static_cast<long long> (t)) + "ms";
        const auto x = plotArea.getX() + static_cast<float> ((t - start) / (end - start)) * plotArea.getWidth();
        labels.push_back ({ x, text });
    }
    return labels;
}

//==============================================================================
// Traces

void OscilloscopeView::drawColumnsToImage (int a, int b)
{
    if (! traceImage.isValid() || columnCount <= 0 || a >= b)
        return;
    const int w = traceImage.getWidth();
    const int h = traceImage.getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto range = visibleColumns();
    if (range.last - range.first <= 1)
        return;
    const double p = static_cast<double> (range.last - range.first) / w;
    if (p <= 0.0)
        return;

    const int x0 = std::clamp (truncToInt ((a - range.first) / p), 0, w);
    const int x1 = std::clamp (truncToInt (std::ceil ((b - range.first) / p)), 0, w);
    if (x0 >= x1)
        return;

    const juce::Rectangle<int> area (x0, 0, x1 - x0, h);
    traceImage.clear (area);

    const float ghostHue = ghostBaseColour.getHue();
    const float ghostBrightness = static_cast<float> (std::max ({ ghostBaseColour.getRed(), ghostBaseColour.getGreen(),
                                                                  ghostBaseColour.getBlue() }))
                                  / 255.0f;
    const auto ghostColour = juce::Colour::fromHSV (ghostHue, 0.15f, ghostBrightness, ghostBaseColour.getFloatAlpha());

    const bool spectral = spectralColoring && ! primaryHues.empty();
    const auto fh = static_cast<float> (h);

    const auto drawColumns = [&] (juce::Graphics& g, int from, int to)
    {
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
                        drawBand (g, primaryColumns, laneFor (true, fh), primaryColour, 1.0f, from, to, b, range, p);
                    break;
                case Secondary:
                    if (! secondaryVisible)
                        break;
                    if (spectral)
                        drawSpectralColumns (g, secondaryColumns, secondaryHues, laneFor (false, fh), from, to, false, range, p);
                    else
                        drawBand (g, secondaryColumns, laneFor (false, fh), secondaryColour, 0.7f, from, to, b, range, p);
                    break;
                case Ghost:
                    if (! ghostVisible || ! sidechainAvailable || ghostPrimaryColumns.empty())
                        break;
                    if (primaryVisible)
                        drawBand (g, ghostPrimaryColumns, laneFor (true, fh), ghostColour, 0.45f, from, to, b, range, p);
                    if (secondaryVisible)
                        drawBand (g, ghostSecondaryColumns, laneFor (false, fh), ghostColour, 0.3f, from, to, b, range, p);
                    break;
                default:
                    break;
            }
        }
    };

    if (x1 - x0 <= kRedrawStripWidth)
    {
        juce::Graphics g (traceImage);
        g.reduceClipRegion (area);
        drawColumns (g, x0, x1);
        return;
    }

    // A wide redraw goes in strips. A band outline crosses each pixel row once per column, and
    // the rasteriser sorts and regrows every row's crossings: one outline over the whole width
    // cost most of a full redraw. Each strip is drawn into a scratch image with a few columns
    // of the outlines on either side and only its own columns are copied, so its pixels are
    // exactly those of one outline over the whole width.
    const int scratchWidth = kRedrawStripWidth + 2 * kRedrawStripMargin;
    if (! stripImage.isValid() || stripImage.getWidth() < scratchWidth || stripImage.getHeight() != h)
        stripImage = juce::Image (juce::Image::ARGB, scratchWidth, h, true, juce::SoftwareImageType());

    const juce::Image::BitmapData target (traceImage, juce::Image::BitmapData::writeOnly);
    for (int stripStart = x0; stripStart < x1; stripStart += kRedrawStripWidth)
    {
        const int stripEnd = std::min (x1, stripStart + kRedrawStripWidth);
        const int from = std::max (x0, stripStart - kRedrawStripMargin);
        const int to = std::min (x1, stripEnd + kRedrawStripMargin);

        stripImage.clear ({ 0, 0, to - from, h });
        {
            juce::Graphics g (stripImage);
            g.setOrigin (-from, 0);
            g.reduceClipRegion ({ from, 0, to - from, h });
            drawColumns (g, from, to);
        }

        const juce::Image::BitmapData source (stripImage, juce::Image::BitmapData::readOnly);
        const auto bytes = static_cast<size_t> ((stripEnd - stripStart) * target.pixelStride);
        for (int y = 0; y < h; ++y)
            std::memcpy (target.getPixelPointer (stripStart, y), source.getPixelPointer (stripStart - from, y), bytes);
    }
}

void OscilloscopeView::drawBand (juce::Graphics& g, const std::vector<float>& values, LaneRect lane,
                                 juce::Colour colour, float alphaFactor, int x0, int x1, int endColumn,
                                 VisibleRange range, double p)
{
    const int size = static_cast<int> (values.size());
    const float k = lane.halfHeight * verticalScale;
    const float laneTop = lane.centre - lane.halfHeight;
    const float laneBottom = lane.centre + lane.halfHeight;

    juce::Path outline;
    std::vector<float> bottoms;
    std::vector<float> xs;
    bottoms.reserve (static_cast<size_t> (x1 - x0));
    xs.reserve (static_cast<size_t> (x1 - x0));

    for (int x = x0; x < x1; ++x)
    {
        const int i0 = range.first + truncToInt (x * p);
        const int i1 = std::min ({ range.first + truncToInt ((x + 1) * p), range.last, endColumn });
        if (i0 >= i1 || i0 < 0 || i1 > size)
            continue;

        const auto [lo, hi] = std::minmax_element (values.begin() + i0, values.begin() + i1);
        float top = std::clamp (lane.centre - *hi * k, laneTop, laneBottom);
        float bottom = std::clamp (lane.centre - *lo * k, laneTop, laneBottom);
        if (top > bottom)
            std::swap (top, bottom);
        bottom = std::max (bottom, top + 1.0f);

        const auto fx = static_cast<float> (x);
        if (xs.empty())
            outline.startNewSubPath (fx, top);
        else
            outline.lineTo (fx, top);
        xs.push_back (fx);
        bottoms.push_back (bottom);
    }

    if (xs.empty())
        return;

    for (size_t i = xs.size(); i-- > 0;)
        outline.lineTo (xs[i], bottoms[i]);
    outline.closeSubPath();

    g.setColour (colour.withMultipliedBrightness (std::max (1.0f, displayBrightness))
                     .withAlpha (std::min (1.0f, alphaFactor * displayBrightness)));
    g.fillPath (outline);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void OscilloscopeView::drawSpectralColumns (juce::Graphics& g, const std::vector<float>& values,
                                            const std::vector<float>& hues, LaneRect lane, int x0, int x1,
                                            bool isPrimary, VisibleRange range, double p) const
{
    if (! traceImage.isValid() || columnCount < 1 || x0 >= x1 || (isPrimary ? ! primaryVisible : ! secondaryVisible))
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
        const int i1 = std::min (range.first + truncToInt ((x + 1) * p), range.last);
        if (i0 >= i1 || i0 < 0 || i1 > size || hueCount <= 0)
            continue;

        const auto [lo, hi] = std::minmax_element (values.begin() + i0, values.begin() + i1);
        float top = std::clamp (lane.centre - *hi * k, laneTop, laneBottom);
        float bottom = std::clamp (lane.centre - *lo * k, laneTop, laneBottom);
        if (top > bottom)
            std::swap (top, bottom);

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

        havePrevious = true;
        previousTop = top;
        previousBottom = bottom;
    }
}

void OscilloscopeView::clearImageRange (int a, int b)
{
    if (! traceImage.isValid() || columnCount <= 0)
        return;
    const int w = traceImage.getWidth();
    const int h = traceImage.getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto range = visibleColumns();
    if (range.last - range.first <= 1 || b - range.first < 0)
        return;
    const double p = static_cast<double> (range.last - range.first) / w;
    if (p <= 0.0)
        return;

    const int x0 = std::clamp (truncToInt ((a - range.first) / p), 0, w);
    const int x1 = std::min (w, truncToInt ((b - range.first) / p));
    if (x1 > x0)
        traceImage.clear ({ x0, 0, x1 - x0, h });
}

//==============================================================================
// Painting

void OscilloscopeView::paintContent (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    paintScale = scale;

    if (gridImage.isValid())
    {
        const auto phase = UIScale::devicePixelPhase (*this);
        if (std::abs (scale - cachedScale) > 0.01f || phase.getDistanceFrom (cachedPixelPhase) > 0.01f
            || UIScale::isContentLost (gridImage))
        {
            rebuildGridImage();
            needsFullRedraw = true;
        }
    }
    else
    {
        rebuildGridImage();
        needsFullRedraw = true;
    }

    if (gridImage.isValid())
        g.drawImageTransformed (gridImage,
                                juce::AffineTransform::scale (cachedScale)
                                    .translated (cachedPixelPhase.x, cachedPixelPhase.y)
                                    .inverted());

    const float pw = plotArea.getWidth();
    const float ph = plotArea.getHeight();

    if (! primaryColumns.empty())
    {
        const int w = juce::roundToInt (pw);
        const int h = juce::roundToInt (ph);
        if ((needsFullRedraw || UIScale::isContentLost (traceImage)) && w > 0 && h > 0)
        {
            const int iw = std::max (1, juce::roundToInt (static_cast<float> (w) * scale));
            const int ih = std::max (1, juce::roundToInt (static_cast<float> (h) * scale));
            if (traceImage.isValid() && traceImage.getWidth() == iw && traceImage.getHeight() == ih)
                traceImage.clear (traceImage.getBounds());
            else
                traceImage = juce::Image (juce::Image::ARGB, iw, ih, true, juce::SoftwareImageType());

            drawColumnsToImage (0, drawnExtent);
            blankOutsideLoop();
            needsFullRedraw = false;
        }

        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (plotArea.getSmallestIntegerContainer());
            g.setOrigin (plotArea.getPosition().toInt());
            // The plot sits on whole logical pixels; the image spans its width and height.
            if (traceImage.isValid())
                g.drawImageTransformed (traceImage,
                                        juce::AffineTransform::scale (pw / static_cast<float> (traceImage.getWidth()),
                                                                      ph / static_cast<float> (traceImage.getHeight())));

            const int c = columnCount;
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
        if (zoom > 1.0f && track.getWidth() > 0.0f)
        {
            g.setColour (gridColour.withAlpha (0.35f));
            g.fillRoundedRectangle (track, 3.0f);
            g.setColour (labelColour.withAlpha (thumbDragging ? 0.95f : 0.6f));
            g.fillRoundedRectangle (scrollBarThumbBounds(), 3.0f);
        }

        const auto offsetText = offsetLabelText();
        if (offsetText.isNotEmpty())
        {
            g.setFont (Typography::makeLightFont (12.0f));
            g.setColour (labelColour);
            g.drawText (offsetText,
                        juce::Rectangle<float> (plotArea.getX() + 6.0f, plotArea.getY() + 4.0f, 120.0f, 14.0f),
                        juce::Justification::centredLeft, true);
        }
    }

    paintDbCursor (g);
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
        if (std::abs (value) >= 1.0e-5f)
        {
            const float v = 20.0f * std::log10 (std::abs (value));
            level = (v > 0.0f ? "+" : "") + juce::String (v, 1) + " dB";
        }
    }
    return { level, juce::String (value, 3) };
}

juce::String OscilloscopeView::offsetLabelText() const
{
    const double m = heldWindowBeats();
    const double wBeats = std::fmod (timeOffset, m);
    const double ms = 60000.0 * wBeats / bpm;
    if (ms < 0.5 || m - wBeats < 1.0e-6)
        return {};
    return "Offset " + (ms < 100.0 ? juce::String (ms, 1) : juce::String (ms)) + " ms";
}

void OscilloscopeView::paintDbCursor (juce::Graphics& g)
{
    const float pw = plotArea.getWidth();
    const float ph = plotArea.getHeight();
    if (! dbCursorEnabled || ! cursorActive || pw <= 0.0f || ph <= 0.0f)
        return;

    const float py = plotArea.getY();
    const float y = std::clamp (cursorPosition.y, py, plotArea.getBottom());

    g.setColour (labelColour.withAlpha (0.45f));
    g.drawHorizontalLine (static_cast<int> (y), plotArea.getX(), plotArea.getRight());

    const auto font = Typography::makeFixedFont (14.0f * Typography::textScale);
    const auto readout = cursorReadoutAt (y);
    const auto& level = readout.level;
    const auto& valueText = readout.value;

    const float fontHeight = std::ceil (font.getHeight());
    const float lineHeight = fontHeight + 2.0f;
    const float widest = std::max (std::ceil (JuceCompat::getStringWidth (font, level)),
                                   std::ceil (JuceCompat::getStringWidth (font, valueText)));
    const float boxWidth = std::max (64.0f, 16.0f + widest);
    const float boxHeight = 2.0f * fontHeight + 14.0f;

    float bx = cursorPosition.x + 12.0f;
    if (bx + boxWidth > plotArea.getRight())
        bx = cursorPosition.x - boxWidth - 12.0f;
    bx = bx < plotArea.getX() ? plotArea.getX() : std::min (bx, plotArea.getRight() - boxWidth);

    float by = y - boxHeight - 6.0f;
    by = by < py ? py : std::min (by, plotArea.getBottom() - boxHeight);

    const juce::Rectangle<float> box (bx, by, boxWidth, boxHeight);
    g.setColour (backgroundColour.withAlpha (0.9f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (ColorPalette::border.withAlpha (0.5f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setFont (font);
    g.setColour (ColorPalette::textLight);
    g.drawText (level, juce::Rectangle<float> (bx + 8.0f, by + 5.0f, boxWidth - 16.0f, lineHeight),
                juce::Justification::centredLeft, false);
    g.setColour (labelColour);
    g.drawText (valueText, juce::Rectangle<float> (bx + 8.0f, by + 5.0f + lineHeight, boxWidth - 16.0f, lineHeight),
                juce::Justification::centredLeft, false);
}

//==============================================================================
// Mouse

void OscilloscopeView::setScrollAndRedraw (float newScroll)
{
    scroll = newScroll;
    needsFullRedraw = true;
    rebuildGridImage();
    repaint();
}

void OscilloscopeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! plotArea.contains (e.position))
        return;

    if (zoom > 1.0f && std::abs (wheel.deltaX) > 0.001f)
        setScrollAndRedraw (std::clamp (scroll - 2.0f * wheel.deltaX / zoom, 0.0f, 1.0f - 1.0f / zoom));

    if (std::abs (wheel.deltaY) >= 0.001f)
    {
        const float newZoom = std::clamp ((1.0f + 2.0f * wheel.deltaY) * zoom, kMinZoom, kMaxZoom);
        const float q = plotArea.getWidth() > 0.0f ? (e.position.x - plotArea.getX()) / plotArea.getWidth() : 0.0f;
        const float newScroll = std::clamp (scroll + q / zoom - q / newZoom, 0.0f, 1.0f - 1.0f / newZoom);
        zoom = newZoom;
        setScrollAndRedraw (newScroll);
    }
}

void OscilloscopeView::mouseDown (const juce::MouseEvent& e)
{
    const auto track = scrollTrackBounds();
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

    if (e.mods.isAltDown() && plotArea.contains (e.position))
    {
        offsetDragging = true;
        offsetDragStart = timeOffset;
        offsetDragStartX = e.position.x;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        return;
    }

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
        if (e.mouseWasDraggedSinceMouseDown() && pw > 0.0f)
            setTimeOffset (offsetDragStart - (e.position.x - offsetDragStartX) * m / zoom / pw);
        return;
    }

    const auto track = scrollTrackBounds();
    if (thumbDragging && zoom > 1.0f && track.getWidth() > 0.0f)
    {
        const float a = track.getWidth() - scrollBarThumbBounds().getWidth();
        const float delta = a > 0.0f ? (e.position.x - thumbDragStartX) / a * (1.0f - 1.0f / zoom) : 0.0f;
        setScrollAndRedraw (std::clamp (thumbDragStartScroll + delta, 0.0f, 1.0f - 1.0f / zoom));
        return;
    }

    if (panning && pw > 0.0f)
        setScrollAndRedraw (std::clamp (panStartScroll - (e.position.x - panStartX) / pw / zoom, 0.0f, 1.0f - 1.0f / zoom));
}

void OscilloscopeView::mouseUp (const juce::MouseEvent& e)
{
    if (offsetDragging)
    {
        offsetDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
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
        repaint();
    }
    if (panning)
    {
        panning = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void OscilloscopeView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && plotArea.contains (e.position))
        setTimeOffset (0.0);
}

void OscilloscopeView::mouseMove (const juce::MouseEvent& e)
{
    if (dbCursorEnabled && plotArea.contains (e.position))
    {
        if (! (cursorActive && cursorPosition.getDistanceFrom (e.position) < 1.0e-3f))
        {
            cursorActive = true;
            cursorPosition = e.position;
            repaint();
        }
    }
    else if (cursorActive)
    {
        cursorActive = false;
        repaint();
    }
}

void OscilloscopeView::mouseEnter (const juce::MouseEvent& e)
{
    updateHint (e.mods.isAltDown());
    mouseMove (e);
}

void OscilloscopeView::mouseExit (const juce::MouseEvent&)
{
    hint = HintManager::HintHandle();
    if (cursorActive)
    {
        cursorActive = false;
        repaint();
    }
}

void OscilloscopeView::modifierKeysChanged (const juce::ModifierKeys& keys)
{
    if (isMouseOver())
        updateHint (keys.isAltDown());

    // The editor listens for Ctrl too.
    juce::Component::modifierKeysChanged (keys);
}

void OscilloscopeView::updateHint (bool altHeld)
{
    if (hintManager == nullptr)
        return;

    if (altHeld)
        hint = hintManager->setHint ("CLICK | DRAG", "Click: Set start  |  Drag: Slide  |  Dbl: Reset", HintManager::Hover);
    else
        hint = hintManager->setHint ("KEY | SCROLL", "X: Split  |  Wheel: Zoom  |  Alt: Offset", HintManager::Hover);
}
