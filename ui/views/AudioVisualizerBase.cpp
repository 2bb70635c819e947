/*
 * Each timer tick runs runTick, which applies a posted sample rate, drains the ring into the view,
 * moves the phosphor amount one step toward its target, and reports whether a repaint is due. That
 * repaint goes through repaintUncovered, which skips any part hidden by an opaque sibling in
 * front. While the phosphor amount is above zero, paint draws the view's content into an offscreen
 * image. applyPhosphorEffect then recolours that image in place before it reaches the screen. The
 * image, the contrast table and the column vignette terms are kept between frames and rebuilt only
 * when needed.
 */
#include "ui/views/AudioVisualizerBase.h"

#include <algorithm>
#include <cmath>

namespace
{
// Posted rates below this, above maxSampleRate or not finite are dropped in runTick.
constexpr double kMinSampleRate = 1000.0;
// At one step per tick, a full fade from 0 to 1 takes 20 ticks, about 320 ms at 16 ms each.
constexpr float kPhosphorStep = 0.05f;
} // namespace

AudioVisualizerBase::AudioVisualizerBase (int fifoSize, int historySize)
    : ring (fifoSize, historySize)
{
    // Each instance gets its own noise sequence, so two views do not flicker in step.
    phosphorRandom.setSeedRandomly();
    // The timer runs from construction, so the ring is drained before the view is ever shown.
    startTimer (tickIntervalMs);
}

AudioVisualizerBase::~AudioVisualizerBase()
{
    stopTimer();
}

void AudioVisualizerBase::pushStereoData (const juce::AudioBuffer<float>& block)
{
    ring.push (block);
}

void AudioVisualizerBase::setSampleRate (double rate)
{
    // A later store overwrites an earlier one, so only the last rate posted before a tick is
    // applied; 0 means nothing posted.
    pendingSampleRate.store (rate);
}

void AudioVisualizerBase::setPhosphorEnabled (bool on)
{
    // Restarting the frame counter starts the wobble at the same phase on every switch-on.
    if (on)
        phosphorFrame = 0;

    phosphorTarget = on ? 1.0f : 0.0f;
    needsRepaint = true;
}

void AudioVisualizerBase::timerCallback()
{
    if (runTick())
        repaintUncovered (getLocalBounds());
}

void AudioVisualizerBase::repaintUncovered (juce::Rectangle<int> area)
{
    auto* parent = getParentComponent();
    // Without a parent there are no siblings to subtract, and a transformed component's bounds do
    // not map to the parent by a plain offset, so the whole area is repainted.
    if (parent == nullptr || isTransformed())
    {
        repaint (area);
        return;
    }

    // In the parent's coordinates; the siblings in front are the ones after this one. The
    // list keeps its storage, so a steady tick allocates nothing here.
    uncoveredArea.clear();
    uncoveredArea.add (area.getIntersection (getLocalBounds()) + getPosition());
    // Children with a higher index are painted later, so these are the ones in front of this view.
    for (int i = parent->getIndexOfChildComponent (this) + 1; i < parent->getNumChildComponents(); ++i)
    {
        const auto* sibling = parent->getChildComponent (i);
        // As the framework decides what a sibling hides when it paints.
        if (sibling->isVisible() && sibling->isOpaque() && ! sibling->isTransformed() && sibling->getAlpha() >= 1.0f)
            uncoveredArea.subtract (sibling->getBounds());
    }

    // Each rectangle left is moved back into local coordinates; if the siblings cover everything,
    // nothing is repainted.
    for (const auto& r : uncoveredArea)
        repaint (r - getPosition());
}

bool AudioVisualizerBase::runTick()
{
    // The exchange consumes the posted value, so each rate is applied at most once. A positive
    // rate that fails the checks still forces one repaint through posted > 0.0.
    const double posted = pendingSampleRate.exchange (0.0);
    if (std::isfinite (posted) && posted >= kMinSampleRate && posted <= maxSampleRate)
    {
        currentSampleRate = posted;
        onSampleRateChanged();
    }

    // Draining happens on every tick, and processDrainedData is called even when 0 samples
    // arrived.
    const int drained = ring.drain();
    processDrainedData (drained);

    const float amountBefore = phosphorAmount;
    // The step is clamped at the target: 0.97 rising becomes 1.0, not 1.02.
    if (phosphorAmount < phosphorTarget)
        phosphorAmount = std::min (phosphorAmount + kPhosphorStep, phosphorTarget);
    else if (phosphorAmount > phosphorTarget)
        phosphorAmount = std::max (phosphorAmount - kPhosphorStep, phosphorTarget);

    // The tick on which a fade-out reaches 0 repaints too, or the last faint frame of the
    // effect would stay on screen until something else changes.
    const bool repaintNeeded = phosphorAmount > 0.0f || phosphorTarget > 0.0f || phosphorAmount != amountBefore
                               || posted > 0.0 || needsRepaint;
    // The flag is cleared only on a tick that reports a repaint, so a request is never lost.
    if (repaintNeeded)
        needsRepaint = false;

    return repaintNeeded;
}

void AudioVisualizerBase::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();

    // With no effect or no area, the content is drawn straight to the screen.
    if (phosphorAmount <= 0.0f || width <= 0 || height <= 0)
    {
        paintContent (g);
        return;
    }

    // The image is reallocated only on a size change; otherwise it is cleared to transparent and
    // reused.
    if (! phosphorImage.isValid() || phosphorImage.getWidth() != width || phosphorImage.getHeight() != height)
    {
        phosphorImage = juce::Image (juce::Image::ARGB, width, height, true, juce::NativeImageType());
        // The column terms depend on the height too; rebuilt with the new size.
        vignetteColumns.clear();
    }
    else
        phosphorImage.clear (phosphorImage.getBounds());

    {
        // This Graphics is destroyed at the end of the block, before applyPhosphorEffect edits the
        // image's pixels.
        juce::Graphics imageGraphics (phosphorImage);
        paintContent (imageGraphics);
    }

    if (phosphorImage.getWidth() > 0 && phosphorImage.getHeight() > 0)
        applyPhosphorEffect();

    g.drawImageTransformed (phosphorImage, juce::AffineTransform());
}

void AudioVisualizerBase::applyPhosphorEffect()
{
    const float a = std::min (phosphorAmount, 1.0f);
    const int width = phosphorImage.getWidth();
    const int height = phosphorImage.getHeight();

    // Flicker: a slow wobble with the frame counter and a little noise.
    ++phosphorFrame;
    // The wobble lies in -1..1, so the first factor of flicker spans 1 - 0.13a..1. Noise is kept
    // below 1, so the second factor stays above 1 - 0.08a. At a = 1, the row gain ranges from
    // about 0.80 to 1.
    const float wobble = std::sin (static_cast<float> (phosphorFrame) * 0.55f);
    const float noise = std::min (phosphorRandom.nextFloat(), 0.9999999f);
    const float flicker = (1.0f - (0.5f * wobble + 0.5f) * 0.13f * a) * (1.0f - noise * 0.08f * a);

    // Raised contrast, built once.
    if (! phosphorLutReady)
    {
        for (int i = 0; i < 256; ++i)
        {
            // Contrast is raised by 1.45 around mid-grey, then scaled by 1.3. Index 0 gives 0,
            // index 128 about 167, and index 255 gives 331.5. Values above 255 are cut later by
            // the alpha limit.
            const float v = juce::jlimit (0.0f, 1.0f, (static_cast<float> (i) / 255.0f - 0.5f) * 1.45f + 0.5f);
            phosphorLut[static_cast<size_t> (i)] = v * 1.3f * 255.0f;
        }
        phosphorLutReady = true;
    }

    const float cx = static_cast<float> (width) * 0.5f;
    const float cy = static_cast<float> (height) * 0.5f;
    // This normalises the squared distance by the squared half-diagonal, so the vignette factor is
    // 1 at the centre and 1 - 0.55 = 0.45 at the corners.
    const float inv = 1.0f / (cx * cx + cy * cy);

    // Cached by width only; paint clears the cache when the size changes, because inv depends on
    // the height too.
    if (static_cast<int> (vignetteColumns.size()) != width)
    {
        vignetteColumns.resize (static_cast<size_t> (width));
        for (int x = 0; x < width; ++x)
        {
            const float dx = static_cast<float> (x) - cx;
            vignetteColumns[static_cast<size_t> (x)] = dx * dx * 0.55f * inv;
        }
    }

    juce::Image::BitmapData pixels (phosphorImage, juce::Image::BitmapData::readWrite);
    const bool full = a >= 1.0f;

    for (int y = 0; y < height; ++y)
    {
        const float dy = static_cast<float> (y) - cy;
        // Odd rows are 10% dimmer, which draws scanlines.
        const float rowGain = (y % 2 == 1) ? flicker * 0.9f : flicker;
        const float rowVignette = 1.0f - dy * dy * 0.55f * inv;
        auto* line = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line + x * pixels.pixelStride);
            const auto alpha = pixel->getAlpha();
            const float red = pixel->getRed();
            const float green = pixel->getGreen();
            const float blue = pixel->getBlue();

            // The min guards the case where the weighted sum rounds up past 255, the last index of
            // the table.
            const int luma = std::min (255, static_cast<int> (0.587f * green + 0.299f * red + 0.114f * blue));
            const float level = phosphorLut[static_cast<size_t> (luma)] * rowGain
                                * (rowVignette - vignetteColumns[static_cast<size_t> (x)]);
            const float targetGreen = level;
            const float targetBlue = 0.45f * level;
            const float targetRed = 0.3f * level;

            // Colour stays within alpha so that the premultiplied pixel remains valid; for the
            // opaque pixels views draw this is the plain 0..255 limit.
            const float limit = static_cast<float> (alpha);
            const auto channel = [&] (float current, float target)
            {
                // Below full strength, each channel moves by the fraction a toward its target:
                // with a = 0.5, a current value of 200 and a target of 100 give 150.
                const float value = full ? target : current + (target - current) * a;
                return static_cast<juce::uint8> (juce::jlimit (0.0f, limit, value));
            };

            // Alpha is kept as it was; only the colour is replaced.
            pixel->setARGB (alpha, channel (red, targetRed), channel (green, targetGreen), channel (blue, targetBlue));
        }
    }
}

// The test is exact: any value that is not equal to 0, a NaN included, makes the history count as
// not silent. An empty history counts as silent.
bool AudioVisualizerBase::historyIsSilent (const AudioRingBuffer& source) noexcept
{
    const int n = source.getHistorySize();
    const float* left = source.getHistoryL();
    const float* right = source.getHistoryR();
    for (int i = 0; i < n; ++i)
        if (left[i] != 0.0f || right[i] != 0.0f)
            return false;
    return true;
}
