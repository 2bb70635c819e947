#include "ui/views/WaterfallView.h"

#include "core/SharedTypes.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/look/UILabels.h"
#include "ui/views/SpectrumGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kFifoSize = 32768; // the largest working size: two ticks at the highest rate
constexpr int kHistorySize = 4096;
constexpr int kMinOrder = 11;
constexpr int kMaxOrder = 13;
constexpr int kDefaultOrder = 12;
constexpr int kDefaultRowsPerSecond = 120;
constexpr int kMaxRowsPerTick = 4;
constexpr float kFloorDb = -100.0f;
constexpr float kRequestedMinFreq = 20.0f;
constexpr float kRequestedMaxFreq = 20000.0f;
constexpr float kHighestTopFreq = 400000.0f;

// Plot area inside the component: room for the axis labels below and margins around.
constexpr int kPlotX = 40;
constexpr int kPlotY = 24;
constexpr int kPlotRightMargin = 22;
constexpr int kPlotBottomMargin = 26;
constexpr int kLaneGap = 4;

constexpr float kAxisFontHeight = 12.0f;
constexpr float kMinorLineAlpha = 0.72f;

// The block strip's size: large enough that few strips make a lane, small enough to stay in
// the cache between being written and being drawn.
constexpr int kStripBytes = 128 * 1024;
// The reference lane's first rows, where its caption is drawn before the grid lines over it.
constexpr int kCaptionRows = 32;

struct ColourStop
{
    float position;
    juce::uint8 red, green, blue;
};

constexpr ColourStop kHeatmapStops[] {
    { 0.00f, 0, 0, 0 },     { 0.15f, 0, 0, 160 },   { 0.35f, 0, 190, 200 }, { 0.55f, 0, 200, 40 },
    { 0.75f, 235, 220, 0 }, { 0.90f, 235, 40, 0 },  { 1.00f, 255, 255, 255 },
};

constexpr ColourStop kInfernoStops[] {
    { 0.00f, 0, 0, 4 },      { 0.20f, 40, 11, 84 },   { 0.40f, 101, 21, 110 }, { 0.60f, 159, 42, 99 },
    { 0.75f, 212, 72, 66 },  { 0.88f, 245, 130, 32 }, { 0.96f, 250, 187, 74 }, { 1.00f, 252, 255, 164 },
};

constexpr ColourStop kViridisStops[] {
    { 0.00f, 68, 1, 84 }, { 0.25f, 59, 82, 139 }, { 0.50f, 33, 145, 140 }, { 0.75f, 94, 201, 98 }, { 1.00f, 253, 231, 37 },
};

template <size_t N>
juce::Colour interpolateStops (const ColourStop (&stops)[N], float t)
{
    size_t upper = 0;
    while (upper < N - 1 && stops[upper].position < t)
        ++upper;

    const auto& hi = stops[upper];
    const auto& lo = stops[upper > 0 ? upper - 1 : 0];
    const float span = hi.position - lo.position;
    const float u = span > 0.0f ? (t - lo.position) / span : 0.0f;

    const auto channel = [u] (juce::uint8 a, juce::uint8 b)
    {
        const float value = static_cast<float> (a) + u * (static_cast<float> (b) - static_cast<float> (a));
        return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (value)));
    };
    return juce::Colour (channel (lo.red, hi.red), channel (lo.green, hi.green), channel (lo.blue, hi.blue));
}

int lutIndexFor (float level) noexcept
{
    // Written so that NaN lands on entry 0.
    if (level > 1.0f)
        return 255;
    if (level >= 0.0f)
        return static_cast<int> (255.0f * level + 0.5f);
    return 0;
}

// Writes one opaque pixel of an RGB or ARGB bitmap without the per-pixel format switch of
// setPixelColour.
inline void writePixel (juce::uint8* pixel, juce::Image::PixelFormat format, juce::PixelARGB colour) noexcept
{
    if (format == juce::Image::RGB)
        reinterpret_cast<juce::PixelRGB*> (pixel)->set (colour);
    else
        reinterpret_cast<juce::PixelARGB*> (pixel)->set (colour);
}

// Writes each of `count` pixels of `stride` bytes `times` times side by side.
void widenRow (const juce::uint8* in, juce::uint8* out, int count, int stride, int times) noexcept
{
    if (times == 1)
    {
        std::memcpy (out, in, static_cast<size_t> (count * stride));
        return;
    }

    if (times == 2 && stride == 3 && count > 1)
    {
        // Four bytes at a time; each store runs one byte into the next pixel, which the
        // next store overwrites. The last pixel is copied on its own so nothing runs past.
        for (int i = 0; i < count - 1; ++i, in += 3, out += 6)
        {
            juce::uint32 pixel;
            std::memcpy (&pixel, in, 4);
            std::memcpy (out, &pixel, 4);
            std::memcpy (out + 3, &pixel, 4);
        }
        std::memcpy (out, in, 3);
        std::memcpy (out + 3, in, 3);
        return;
    }

    for (int i = 0; i < count; ++i, in += stride)
        for (int j = 0; j < times; ++j, out += stride)
            std::memcpy (out, in, static_cast<size_t> (stride));
}
} // namespace

WaterfallView::WaterfallView()
    : AudioVisualizerBase (kFifoSize, kHistorySize),
      ghostRing (kFifoSize, kHistorySize)
{
    takeThemeColours();
    setOpaque (true);
    rowsPerSecond = kDefaultRowsPerSecond;
    rebuildColourLut();
    applyFftOrder (kDefaultOrder);
    clearHistory();
}

WaterfallView::~WaterfallView()
{
    stopTimer();
}

void WaterfallView::pushStereoData (const juce::AudioBuffer<float>& block)
{
    AudioVisualizerBase::pushStereoData (block);
}

void WaterfallView::pushGhostData (const juce::AudioBuffer<float>& block)
{
    ghostRing.push (block);
}

void WaterfallView::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

//==============================================================================
void WaterfallView::setFftOrder (int order)
{
    order = juce::jlimit (kMinOrder, kMaxOrder, order);
    if (order != fftOrder)
        applyFftOrder (order);
}

void WaterfallView::applyFftOrder (int order)
{
    fftOrder = order;
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    updateHopSize();

    const double rate = currentSampleRate;
    for (auto* processor : { &mainProcessor, &ghostProcessor })
    {
        processor->setFftOrder (order, displayRange.minDb);
        configureProcessor (*processor);
    }
    for (auto* spectrogram : { &mainSpectrogram, &ghostSpectrogram })
        spectrogram->setup (order, rate, displayRange.minDb);

    // The histories hold exactly one frame; the FIFOs work with two frames' worth, and never
    // less than two ticks at the highest rate, or a tick at a high rate would find them full.
    // The working size changes through the ring's handshake with the audio thread.
    static_assert (kFifoSize >= std::max (2 << kMaxOrder, minFifoWorkingSize));
    for (auto* r : { &ring, &ghostRing })
    {
        r->resizeHistory (fftSize);
        r->setWorkingSize (std::max (2 * fftSize, minFifoWorkingSize));
    }

    frameLeft.assign (static_cast<size_t> (fftSize), 0.0f);
    frameRight.assign (static_cast<size_t> (fftSize), 0.0f);
    for (auto* curve : { &mainCurveA, &mainCurveB, &ghostCurveA, &ghostCurveB })
        curve->assign (static_cast<size_t> (numBins), displayRange.minDb);

    warmupRemaining = fftSize;
    recomputeRange();
    clearHistory();
}

void WaterfallView::configureProcessor (FFTProcessor& processor) const
{
    processor.channelMode = channelMode;
    processor.decay = 0.0f;
    processor.slope = 0.0f;
    processor.floorDb = displayRange.minDb;
    processor.sampleRate = currentSampleRate;
    processor.setSmoothing (static_cast<int> (SmoothingMode::Off));
    processor.precomputeSlopeGains();
}

void WaterfallView::updateHopSize() noexcept
{
    const double hop = std::round (currentSampleRate / static_cast<double> (std::max (1, rowsPerSecond)));
    hopSize = static_cast<int> (juce::jlimit (1.0, static_cast<double> (fftSize), hop));
}

void WaterfallView::setScrollRate (int newRowsPerSecond)
{
    rowsPerSecond = juce::jlimit (1, 1000, newRowsPerSecond);
    updateHopSize();
    hopCounter = 0;
}

void WaterfallView::setReassignEnabled (bool enabled)
{
    if (enabled == reassignEnabled)
        return;

    reassignEnabled = enabled;
    clearHistory();
}

void WaterfallView::setChannelMode (int mode)
{
    const int sanitised = sanitiseChannelMode (mode);
    if (sanitised == channelMode)
        return;

    channelMode = sanitised;
    mainProcessor.channelMode = sanitised;
    ghostProcessor.channelMode = sanitised;
    clearHistory();
}

void WaterfallView::setFollowNyquist (bool follow)
{
    if (follow == followNyquist)
        return;

    followNyquist = follow;
    recomputeRange();
    clearHistory();
}

void WaterfallView::setColourScheme (int scheme)
{
    scheme = juce::jlimit (0, 3, scheme);
    if (scheme == colourScheme)
        return;

    colourScheme = scheme;
    rebuildColourLut();
    rerenderLane (mainLane);
    rerenderLane (ghostLane);
    repaint();
}

void WaterfallView::setGhostLaneVisible (bool visible)
{
    if (visible == ghostLaneVisible)
        return;

    ghostLaneVisible = visible;
    layoutLanes();
    clearHistory();
}

void WaterfallView::setDisplayBrightness (float brightness)
{
    displayBrightness = std::isfinite (brightness) ? juce::jlimit (0.0f, 2.0f, brightness) : 1.0f;
    repaint();
}

void WaterfallView::recomputeRange()
{
    mainRowIsOfSilence = ghostRowIsOfSilence = false;
    const double rate = currentSampleRate;
    const auto binWidth = static_cast<float> (rate / static_cast<double> (fftSize));
    displayRange.minFreq = binWidth > 0.0f ? std::max (binWidth, kRequestedMinFreq) : kRequestedMinFreq;

    float top = followNyquist && rate > 0.0 ? static_cast<float> (rate * 0.5) : kRequestedMaxFreq;
    if (! std::isfinite (top))
        top = kRequestedMaxFreq;
    top = std::min (top, kHighestTopFreq);

    displayRange.maxFreq = std::max (top, displayRange.minFreq + 1.0f);
    displayRange.log2Span = std::log2 (displayRange.maxFreq / displayRange.minFreq);
    rebuildGridLines();
}

void WaterfallView::rebuildGridLines()
{
    gridLines.clear();
    const auto& range = displayRange;
    const auto plotX = static_cast<float> (plotArea.getX());
    const auto plotWidth = static_cast<float> (plotArea.getWidth());
    const auto columnOf = [&] (float f) { return juce::roundToInt (plotX + range.frequencyToX (f, plotWidth)); };

    for (const float f : SpectrumGrid::minorFrequencies (range))
        gridLines.push_back ({ columnOf (f), false, -1, 0 });

    const float* lines = range.isLinear() ? SpectrumGrid::linearFreqLines.data() : SpectrumGrid::logFreqLines.data();
    for (const int i : SpectrumGrid::majorFrequencyLines (range))
        gridLines.push_back ({ columnOf (lines[i]), true, i,
                               static_cast<int> (plotX + range.frequencyToX (lines[i], plotWidth) - 18.0f) });
}

void WaterfallView::onSampleRateChanged()
{
    const double rate = currentSampleRate;
    for (auto* processor : { &mainProcessor, &ghostProcessor })
    {
        processor->sampleRate = rate;
        processor->setSmoothing (processor->getSmoothingMode());
        processor->precomputeSlopeGains();
    }
    mainSpectrogram.setSampleRate (rate);
    ghostSpectrogram.setSampleRate (rate);

    updateHopSize();
    recomputeRange();
    clearHistory();
}

//==============================================================================
void WaterfallView::processDrainedData (int numNewSamples)
{
    // The live ring is drained by the base on every tick; the reference ring is drained here
    // so that it never fills either.
    if (frozen || ! isVisible())
    {
        ghostRing.drainSilently();
        return;
    }

    ghostRing.drain();

    if (numNewSamples <= 0)
        return;

    // After an FFT size change the histories restart from zeros: wait for one full frame.
    if (warmupRemaining > 0)
    {
        warmupRemaining = std::max (0, warmupRemaining - numNewSamples);
        if (warmupRemaining > 0)
            return;
    }

    hopCounter += numNewSamples;
    if (hopCounter < hopSize)
        return;

    const int rows = hopCounter / hopSize;
    hopCounter %= hopSize;

    // However many hops elapsed, one frame per lane: the rows of one tick are copies.
    computeFrame (ring, mainProcessor, mainSpectrogram, mainCurveA, mainCurveB, mainRow, mainRowIsOfSilence);
    if (ghostLaneVisible)
        computeFrame (ghostRing, ghostProcessor, ghostSpectrogram, ghostCurveA, ghostCurveB, ghostRow, ghostRowIsOfSilence);

    bool changed = false;
    for (int i = 0; i < std::min (rows, kMaxRowsPerTick); ++i)
    {
        changed = pushRow (mainLane, mainRow) || changed;
        if (ghostLaneVisible)
            changed = pushRow (ghostLane, ghostRow) || changed;
    }

    // New rows move only the history; the axis captions and margins stay as they are.
    if (changed)
        repaintUncovered (plotArea);
}

void WaterfallView::computeFrame (const AudioRingBuffer& source, FFTProcessor& processor,
                                  ReassignedSpectrogram& spectrogram, std::vector<float>& curveA,
                                  std::vector<float>& curveB, std::vector<float>& row, bool& rowIsOfSilence)
{
    const int width = static_cast<int> (row.size());
    if (width < 1 || source.getHistorySize() != fftSize)
        return;

    // Neither path keeps anything from one frame to the next, so a frame of zeros gives the
    // same row every time: a host playing silence costs one frame, not one a tick.
    const bool silent = historyIsSilent (source);
    if (silent && rowIsOfSilence)
        return;
    rowIsOfSilence = silent;

    const int readIndex = source.getHistoryWritePos();

    if (reassignEnabled && channelMode != ChannelMode::TonalTransient)
    {
        spectrogram.computeRow (source.getHistoryL(), source.getHistoryR(), readIndex, channelMode, displayRange,
                                row.data(), width);
        return;
    }

    const auto bytes = static_cast<size_t> (fftSize) * sizeof (float);
    std::memcpy (frameLeft.data(), source.getHistoryL(), bytes);
    std::memcpy (frameRight.data(), source.getHistoryR(), bytes);
    processor.processBlock (frameLeft, frameRight, readIndex, curveA, curveB);

    std::fill (row.begin(), row.end(), displayRange.minDb);
    const double binWidth = currentSampleRate / static_cast<double> (fftSize);
    if (! (binWidth > 0.0))
        return;

    const float* levels = curveA.data();
    const int lastBin = numBins - 1;
    const auto range = displayRange;

    for (int c = 0; c < width; ++c)
    {
        const float t = static_cast<float> (c) / static_cast<float> (width);
        float f = range.isLinear() ? range.minFreq + t * (range.maxFreq - range.minFreq)
                                   : range.minFreq * std::exp2 (t * range.log2Span);
        f = juce::jlimit (range.minFreq, range.maxFreq, f);

        const double h = f / binWidth;
        const int i = juce::jlimit (0, lastBin, static_cast<int> (std::floor (h)));
        const int i1 = std::min (i + 1, lastBin);
        const auto u = static_cast<float> (juce::jlimit (0.0, 1.0, h - i));
        row[static_cast<size_t> (c)] = levels[i] + u * (levels[i1] - levels[i]);
    }
}

//==============================================================================
void WaterfallView::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    plotArea = { kPlotX, kPlotY, std::max (0, width - kPlotX - kPlotRightMargin),
                 std::max (0, height - kPlotY - kPlotBottomMargin) };

    if (plotArea.getWidth() != columns)
    {
        columns = plotArea.getWidth();
        mainRow.assign (static_cast<size_t> (columns), kFloorDb);
        ghostRow.assign (static_cast<size_t> (columns), kFloorDb);
        mainSpectrogram.prepareColumns (columns);
        ghostSpectrogram.prepareColumns (columns);
    }

    layoutLanes();
    recomputeRange();
}

void WaterfallView::layoutLanes()
{
    const int w = plotArea.getWidth();
    const int h = plotArea.getHeight();

    if (! ghostLaneVisible)
    {
        layoutLane (mainLane, { kPlotX, kPlotY, w, h });
        layoutLane (ghostLane, {});
        return;
    }

    const int ghostHeight = juce::jlimit (0, h, (h - kLaneGap) / 2);
    const int mainHeight = h - ghostHeight - std::min (h - ghostHeight, kLaneGap);
    layoutLane (mainLane, { kPlotX, kPlotY, w, mainHeight });
    layoutLane (ghostLane, { kPlotX, kPlotY + h - ghostHeight, w, ghostHeight });
}

void WaterfallView::layoutLane (Lane& lane, juce::Rectangle<int> area)
{
    lane.area = area;

    if (lane.image.isValid() && lane.image.getWidth() == area.getWidth() && lane.image.getHeight() == area.getHeight())
        return;

    if (area.getWidth() <= 0 || area.getHeight() <= 0)
    {
        lane.image = {};
        lane.values.clear();
    }
    else
    {
        lane.image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::NativeImageType());
        lane.image.clear (lane.image.getBounds(), backgroundColour);
        lane.values.assign (static_cast<size_t> (area.getWidth() * area.getHeight()), -1.0f);
    }
    lane.topRow = 0;
    lane.repeatedRows = 0;
}

void WaterfallView::clearHistory()
{
    for (auto* lane : { &mainLane, &ghostLane })
    {
        if (lane->image.isValid())
            lane->image.clear (lane->image.getBounds(), backgroundColour);
        std::fill (lane->values.begin(), lane->values.end(), -1.0f);
        lane->topRow = 0;
        lane->repeatedRows = 0;
    }
    // The settings that clear the history also change what a row of silence looks like.
    mainRowIsOfSilence = ghostRowIsOfSilence = false;
    repaint();
}

bool WaterfallView::pushRow (Lane& lane, const std::vector<float>& row)
{
    if (! lane.image.isValid())
        return false;

    const int width = lane.image.getWidth();
    const int height = lane.image.getHeight();
    if (width < 1 || height <= 0 || static_cast<int> (row.size()) != width
        || lane.values.size() != static_cast<size_t> (width * height))
        return false;

    // The new row replaces the oldest one.
    const float* previous = lane.values.data() + static_cast<size_t> (lane.topRow * width);
    lane.topRow = (lane.topRow - 1 + height) % height;

    const float span = displayRange.maxDb - displayRange.minDb;
    float* values = lane.values.data() + static_cast<size_t> (lane.topRow * width);
    bool sameAsPrevious = true;

    juce::Image::BitmapData pixels (lane.image, 0, lane.topRow, width, 1, juce::Image::BitmapData::writeOnly);
    auto* pixel = pixels.getLinePointer (0);
    const auto format = pixels.pixelFormat;

    for (int c = 0; c < width; ++c, pixel += pixels.pixelStride)
    {
        float level = 0.0f;
        if (span > 0.0f)
            level = (row[static_cast<size_t> (c)] - displayRange.minDb) / span * displayBrightness;

        const int index = span > 0.0f ? lutIndexFor (level) : 0;
        writePixel (pixel, format, pixelLut[static_cast<size_t> (index)]);
        const float stored = level >= 0.0f ? std::min (level, 1.0f) : 0.0f;
        // A pixel follows from its stored level, so equal levels draw an equal row. Read
        // before the write: a one-row history replaces the row it compares with.
        sameAsPrevious = sameAsPrevious && stored == previous[c];
        values[c] = stored;
    }

    lane.repeatedRows = sameAsPrevious ? std::min (lane.repeatedRows + 1, height) : 0;
    return lane.repeatedRows < height;
}

juce::Colour WaterfallView::heatmapColour (float t)
{
    return interpolateStops (kHeatmapStops, t);
}

juce::Colour WaterfallView::schemeColour (int scheme, float t)
{
    switch (scheme)
    {
        case 1: return interpolateStops (kInfernoStops, t);
        case 2: return interpolateStops (kViridisStops, t);
        case 3:
        {
            const auto v = static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (255.0f * t)));
            return juce::Colour (v, v, v);
        }
        default: return heatmapColour (t);
    }
}

void WaterfallView::rebuildColourLut()
{
    for (int i = 0; i < 256; ++i)
    {
        const float t = static_cast<float> (i) / 255.0f;
        const auto colour = colourScheme >= 1 && colourScheme <= 3 ? schemeColour (colourScheme, t) : heatmapColour (t);
        colourLut[static_cast<size_t> (i)] = colour;
        pixelLut[static_cast<size_t> (i)] = colour.getPixelARGB();
    }
}

void WaterfallView::rerenderLane (Lane& lane)
{
    if (! lane.image.isValid())
        return;

    const int width = lane.image.getWidth();
    const int height = lane.image.getHeight();
    if (lane.values.size() != static_cast<size_t> (width * height))
        return;

    juce::Image::BitmapData pixels (lane.image, juce::Image::BitmapData::writeOnly);
    const auto format = pixels.pixelFormat;
    const float* values = lane.values.data();

    for (int y = 0; y < height; ++y)
    {
        auto* pixel = pixels.getLinePointer (y);
        for (int x = 0; x < width; ++x, pixel += pixels.pixelStride)
        {
            const float v = *values++;
            writePixel (pixel, format,
                        v >= 0.0f ? pixelLut[static_cast<size_t> (std::min (255, static_cast<int> (255.0f * v + 0.5f)))]
                                  : backgroundPixel);
        }
    }
}

//==============================================================================
bool WaterfallView::takeThemeColours()
{
    const auto grid = ColorPalette::grid.withAlpha (0.5f);
    if (backgroundColour == ColorPalette::background && labelColour == ColorPalette::textMuted && gridColour == grid)
        return false;

    backgroundColour = ColorPalette::background;
    labelColour = ColorPalette::textMuted;
    gridColour = grid;
    backgroundPixel = backgroundColour.getPixelARGB();
    return true;
}

void WaterfallView::paintContent (juce::Graphics& g)
{
    // The editor builds its views before it applies the stored theme, and the theme can change
    // while the view exists: the history's empty rows take the new background.
    if (takeThemeColours())
    {
        rerenderLane (mainLane);
        rerenderLane (ghostLane);
    }

    const bool ghostShown = ghostLaneVisible && ghostLane.image.isValid();
    {
        // The lanes' opaque history covers their areas; the framework keeps the pixels that
        // they cover only in part, so those still get the background under them.
        juce::Graphics::ScopedSaveState state (g);
        if (mainLane.image.isValid())
            g.excludeClipRegion (mainLane.area);
        if (ghostShown)
            g.excludeClipRegion (ghostLane.area);
        g.fillAll (backgroundColour);
    }

    // Each history pixel is one logical pixel; at a higher scale it stays a crisp block and
    // the seam between the two halves of the circular image does not blur.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const bool hasPlot = plotArea.getWidth() > 0 && plotArea.getHeight() > 0;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int blockSize = juce::roundToInt (scale);

    if (blockSize < 1 || std::abs (scale - static_cast<float> (blockSize)) > 1.0e-4f)
    {
        // At a fractional scale the framework scales the history and draws every line.
        paintLaneScaled (g, mainLane);
        if (ghostShown)
        {
            paintLaneScaled (g, ghostLane);
            paintReferenceCaption (g);
        }
        if (hasPlot)
            paintGridLines (g);
    }
    else
    {
        // Whole blocks are copied, with the grid lines that cross a lane blended into its rows
        // while they are at hand; the caption goes over the reference lane's first rows before
        // the lines do, and the framework draws the lines outside the lanes.
        paintLaneInBlocks (g, mainLane, blockSize, 0);
        if (ghostShown)
        {
            paintLaneInBlocks (g, ghostLane, blockSize, kCaptionRows);
            paintReferenceCaption (g);
        }
        if (hasPlot)
        {
            juce::Graphics::ScopedSaveState state (g);
            if (mainLane.image.isValid())
                g.excludeClipRegion (mainLane.area);
            if (ghostShown)
                g.excludeClipRegion (ghostLane.area.withTrimmedTop (kCaptionRows));
            paintGridLines (g);
        }
    }

    if (hasPlot)
        paintAxisLabels (g);
}

void WaterfallView::paintReferenceCaption (juce::Graphics& g) const
{
    g.setColour (ColorPalette::refPrimaryBlue);
    g.setFont (Typography::makeFixedFont (12.0f * Typography::textScale));
    g.drawText ("REF", juce::Rectangle<int> (ghostLane.area.getX() + 4, ghostLane.area.getY() + 2, 40, 14),
                juce::Justification::centredLeft, false);
}

void WaterfallView::paintLaneScaled (juce::Graphics& g, const Lane& lane) const
{
    // Newest row (topRow) at the top, down to the oldest at the bottom.
    const int width = lane.image.getWidth();
    const int height = lane.image.getHeight();
    const int firstPart = height - lane.topRow;
    const int x = lane.area.getX();
    const int y = lane.area.getY();

    g.drawImage (lane.image, x, y, width, firstPart, 0, lane.topRow, width, firstPart);
    if (lane.topRow > 0)
        g.drawImage (lane.image, x, y + firstPart, width, lane.topRow, 0, 0, width, lane.topRow);
}

void WaterfallView::paintLaneInBlocks (juce::Graphics& g, const Lane& lane, int blockSize, int rowsWithoutGrid)
{
    if (! lane.image.isValid() || lane.area.isEmpty())
        return;

    const int width = lane.image.getWidth();
    const int height = lane.image.getHeight();

    // Only the rows and columns being repainted, in lane pixels.
    const auto visible = g.getClipBounds().getIntersection (lane.area) - lane.area.getPosition();
    if (visible.isEmpty())
        return;

    const juce::Image::BitmapData source (lane.image, juce::Image::BitmapData::readOnly);
    const int stride = source.pixelStride;
    const int rowsPerStrip = juce::jlimit (1, height, kStripBytes / (width * stride * blockSize * blockSize));
    if (! blockStrip.isValid() || blockStrip.getFormat() != lane.image.getFormat()
        || blockStrip.getWidth() != width * blockSize || blockStrip.getHeight() != rowsPerStrip * blockSize)
        blockStrip = juce::Image (lane.image.getFormat(), width * blockSize, rowsPerStrip * blockSize, false,
                                  juce::NativeImageType());

    const int firstColumn = visible.getX();
    const int visibleColumns = visible.getWidth();
    const auto bytesPerLine = static_cast<size_t> (visibleColumns * blockSize * stride);

    // The strip pixels of the lines that cross the visible columns, in drawing order, with
    // their colours as the framework fills a rectangle with them.
    const auto minorPixel = gridColour.withMultipliedAlpha (kMinorLineAlpha).getPixelARGB();
    const auto majorPixel = gridColour.getPixelARGB();
    stripLines.clear();
    for (const auto& gridLine : gridLines)
    {
        const int column = gridLine.column - lane.area.getX();
        if (column >= firstColumn && column < firstColumn + visibleColumns)
            for (int i = 0; i < blockSize; ++i)
                stripLines.push_back ({ (column * blockSize + i) * stride, gridLine.major ? majorPixel : minorPixel });
    }
    const auto blendLines = [this, stride] (juce::uint8* line)
    {
        if (stride == 3)
            for (const auto& l : stripLines)
                reinterpret_cast<juce::PixelRGB*> (line + l.offset)->blend (l.colour);
        else
            for (const auto& l : stripLines)
                reinterpret_cast<juce::PixelARGB*> (line + l.offset)->blend (l.colour);
    };

    for (int row = visible.getY(); row < visible.getBottom(); row += rowsPerStrip)
    {
        const int rows = std::min (rowsPerStrip, visible.getBottom() - row);
        {
            juce::Image::BitmapData strip (blockStrip, juce::Image::BitmapData::writeOnly);
            for (int r = 0; r < rows; ++r)
            {
                // Newest row (topRow) at the top, down to the oldest at the bottom.
                const auto* in = source.getPixelPointer (firstColumn, (lane.topRow + row + r) % height);
                auto* first = strip.getLinePointer (r * blockSize);
                auto* firstVisible = first + firstColumn * blockSize * stride;
                widenRow (in, firstVisible, visibleColumns, stride, blockSize);

                if (row + r >= rowsWithoutGrid)
                    blendLines (first);

                for (int copy = 1; copy < blockSize; ++copy)
                    std::memcpy (strip.getLinePointer (r * blockSize + copy) + firstColumn * blockSize * stride, firstVisible,
                                 bytesPerLine);
            }
        }

        // One strip pixel to one device pixel: a copy, clipped to the rows just written.
        juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (lane.area.getX() + firstColumn, lane.area.getY() + row, visibleColumns, rows))
            g.drawImageTransformed (blockStrip, juce::AffineTransform::scale (1.0f / static_cast<float> (blockSize))
                                                    .translated (static_cast<float> (lane.area.getX()),
                                                                 static_cast<float> (lane.area.getY() + row)));
    }
}

void WaterfallView::paintGridLines (juce::Graphics& g) const
{
    const int top = plotArea.getY();
    const int height = plotArea.getHeight();

    g.setColour (gridColour.withMultipliedAlpha (kMinorLineAlpha));
    for (const auto& line : gridLines)
    {
        if (line.major)
            g.setColour (gridColour);
        g.fillRect (line.column, top, 1, height);
    }
}

void WaterfallView::paintAxisLabels (juce::Graphics& g) const
{
    // Under the plot, each centred under its major line.
    const int labelY = plotArea.getBottom() + 2;
    if (! g.clipRegionIntersects ({ 0, labelY, getWidth(), 14 }))
        return;

    const auto& captions = displayRange.isLinear() ? UILabels::Spectrum::linearFrequencyLabels
                                                   : UILabels::Spectrum::frequencyLabels;
    g.setFont (Typography::makeFixedFont (kAxisFontHeight * Typography::textScale));
    g.setColour (labelColour);
    for (const auto& line : gridLines)
        if (line.major)
            g.drawText (captions[line.caption], juce::Rectangle<int> (line.captionX, labelY, 36, 14),
                        juce::Justification::centred, false);
}
