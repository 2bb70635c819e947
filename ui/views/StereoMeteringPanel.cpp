/*
 * Draws a stereo meter panel from the ring history of recent left and right samples: a goniometer,
 * an overall correlation meter and per-octave correlation bars, stacked top to bottom. Each
 * processDrainedData call updates three things and repaints only the sections whose shown result
 * changed. It updates the goniometer (a fading dot image in Lissajous mode, a smoothed angle
 * histogram in Polar mode), the smoothed overall correlation and the FFT-based band correlations.
 * resized lays out the sections and rebuilds the dot image at the display's pixel scale.
 * paintContent redraws only the sections the clip reaches.
 */
#include "ui/views/StereoMeteringPanel.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kTitleHeight = 20;
constexpr int kCorrelationHeight = 62;
// Height left under the goniometer section for the correlation and band sections.
constexpr int kBelowGonio = 158;
constexpr int kMinGonioHeight = 60;
// Share of half the dot image's width that a full-scale sample reaches from the centre.
constexpr float kDotRadiusShare = 0.88f;
// Alpha of the background wash that each dot pass lays over the whole image, fading older dots.
constexpr float kFadeAlpha = 0.15f;
// Weight of the previous value in each correlation update; the new reading gets the remaining
// 0.15.
constexpr float kCorrelationSmoothing = 0.85f;
// In seconds; the polar histogram's time constant in exp(-dt / tau).
constexpr double kPolarTimeConstant = 0.12;
const juce::Colour kNegativeColour (0xffcc4444);

juce::Colour meterColour (float value)
{
    return value >= 0.0f ? ColorPalette::primaryGreen : kNegativeColour;
}

// Moves one pixel towards the opaque colour by the proportion.
void tint (juce::PixelRGB& pixel, juce::PixelARGB towards, float proportion) noexcept
{
    const auto mix = [proportion] (juce::uint8 from, juce::uint8 to)
    {
        // Linear blend, rounded and clamped: from 0 towards 200 with proportion 0.45 gives 90.
        const float v = (float) from + ((float) to - (float) from) * proportion;
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v));
    };

    pixel.setARGB (255, mix (pixel.getRed(), towards.getRed()), mix (pixel.getGreen(), towards.getGreen()),
                   mix (pixel.getBlue(), towards.getBlue()));
}

// Text with two decimals that never reads "-0.00".
juce::String twoDecimals (float value)
{
    // -0.004 would print as "-0.00", so values under half a hundredth are forced to zero first.
    if (std::abs (value) < 0.005f)
        value = 0.0f;
    return juce::String (value, 2);
}
} // namespace

// Octave band centres. updateBandCorrelation sums FFT bins from each centre / sqrt 2 to centre *
// sqrt 2.
const std::array<float, StereoMeteringPanel::kNumBands> StereoMeteringPanel::kBandCenters {
    31.5f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f
};

// Captions for the band columns, index for index with kBandCenters; paintBands draws only the even
// ones.
const std::array<const char*, StereoMeteringPanel::kNumBands> StereoMeteringPanel::kFreqLabels {
    "31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"
};

// The FFT buffers hold twice kFftSize floats, the room JUCE's real-only forward transform needs
// for its interleaved output.
StereoMeteringPanel::StereoMeteringPanel()
    : AudioVisualizerBase (8192, 8192),
      window ((size_t) kFftSize),
      fftBufferLeft ((size_t) kFftSize * 2, 0.0f),
      fftBufferRight ((size_t) kFftSize * 2, 0.0f)
{
    // paintContent fills the whole panel, so the window is not drawn under it.
    setOpaque (true);

    // Symmetric Hann, scaled to unit mean so band powers do not depend on the window.
    double sum = 0.0;
    for (int i = 0; i < kFftSize; ++i)
    {
        // Hann over i = 0..kFftSize-1 with both ends at zero; its sum is about (kFftSize - 1) / 2.
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (kFftSize - 1));
        window[(size_t) i] = (float) w;
        sum += w;
    }

    // Multiplying by kFftSize / sum makes the mean 1 (a factor of about 2). windowPower then
    // accumulates the squared scaled values for the band power normalisation.
    const double scale = kFftSize / sum;
    for (auto& w : window)
    {
        w = (float) (w * scale);
        windowPower += (double) w * (double) w;
    }
}

StereoMeteringPanel::~StereoMeteringPanel()
{
    // Stops the timer first so no tick reaches members already being destroyed.
    stopTimer();
}

void StereoMeteringPanel::pushStereoData (const juce::AudioBuffer<float>& block)
{
    AudioVisualizerBase::pushStereoData (block);
}

void StereoMeteringPanel::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void StereoMeteringPanel::setGoniometerMode (GoniometerMode mode)
{
    // Any mode other than Polar is treated as Lissajous, so the comparison below sees only these
    // two.
    if (mode != GoniometerMode::Polar)
        mode = GoniometerMode::Lissajous;

    if (mode == goniometerMode)
        return;

    goniometerMode = mode;
    // Switching discards the old mode's state. The histogram is cleared, the image is wiped, and
    // dotsSettled is reset so the next Lissajous pass is drawn in full.
    polarBins.fill (0.0f);
    dotsSettled = false;

    if (gonioImage.isValid())
    {
        gonioImage.clear (gonioImage.getBounds(), ColorPalette::background);
        cachedBackground = ColorPalette::background;
    }

    repaint();
}

//==============================================================================
void StereoMeteringPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The goniometer gets what kBelowGonio leaves, no wider than the panel and never under
    // kMinGonioHeight. With w = 300 and h = 500, g = 342 is cut to 300; correlation starts at 300
    // and the bands at 362 with 138 pixels.
    int g = h - kBelowGonio;
    g = g >= kMinGonioHeight ? std::min (g, w) : kMinGonioHeight;

    gonioSection = { 0, 0, w, std::min (h, g) };
    // On a short panel g stays at 60 even when h is smaller, and the later heights are clamped at
    // zero. With h = 150, correlation is 62 high at 60 and the bands 28 high at 122.
    correlationSection = { 0, g, w, std::min (kCorrelationHeight, std::max (0, h - g)) };
    bandSection = { 0, g + kCorrelationHeight, w, std::max (0, h - g - kCorrelationHeight) };

    // Square plot below the title, centred: with w = 300 and g = 300, d = 280 placed at (10, 20).
    const int d = std::max (1, std::min (w, g - kTitleHeight));
    gonioArea = { (w - d) / 2, kTitleHeight + (std::max (0, std::min (h, g) - kTitleHeight) - d) / 2, d, d };

    rebuildGonioImage (displayScale());
}

float StereoMeteringPanel::displayScale() const
{
    float scale = 1.0f;
    // Scale of the display holding the panel times the component's transform scale, i.e. physical
    // pixels per logical pixel; 1 if no display is found.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        scale = (float) display->scale;

    return scale * juce::Component::getApproximateScaleFactorForComponent (this);
}

void StereoMeteringPanel::rebuildGonioImage (float scale)
{
    const int d = gonioArea.getWidth();
    if (d < 1)
        return;

    // A bad scale would give a zero or undefined image side, so it falls back to 1.
    if (! std::isfinite (scale) || scale <= 0.0f)
        scale = 1.0f;

    // Unchanged side and scale keep the existing image and its trail.
    if (gonioImage.isValid() && d == cachedGonioSize && JuceCompat::approximatelyEqual (scale, cachedGonioScale))
        return;

    cachedGonioSize = d;
    cachedGonioScale = scale;

    // Backing side in physical pixels: a 280 point area at scale 2 gives 560.
    const int side = std::max (1, juce::roundToInt ((float) d * scale));
    // Opaque: drawn as a plain copy.
    juce::Image fresh (juce::Image::RGB, side, side, true, juce::NativeImageType());
    {
        juce::Graphics g (fresh);
        g.fillAll (ColorPalette::background);
        // The old picture is scaled into the new one so the dot trail survives resizes and scale
        // changes.
        if (gonioImage.isValid())
            g.drawImage (gonioImage, fresh.getBounds().toFloat());
    }

    gonioImage = fresh;
    cachedBackground = ColorPalette::background;
    // The stretched copy no longer matches the stored dot centres, so the next drawDots runs a
    // full pass.
    dotsSettled = false;
}

//==============================================================================
void StereoMeteringPanel::processDrainedData (int numNewSamples)
{
    if (numNewSamples <= 0)
        return;

    // Elapsed seconds for the smoothers; without a usable sample rate the raw sample count stands
    // in as dt.
    const double dt = currentSampleRate > 1.0 ? numNewSamples / currentSampleRate : (double) numNewSamples;

    bool gonioChanged = false;
    // Polar updates run even without the image; Lissajous dots need it to draw into.
    if (goniometerMode == GoniometerMode::Polar)
        gonioChanged = updatePolarBins (dt);
    else if (gonioImage.isValid())
        gonioChanged = drawDots();

    const bool correlationChanged = updateCorrelation();
    const bool bandsChanged = updateBandCorrelation (dt);

    // Each section is repainted only when the value it shows changed, so idle ticks repaint
    // nothing.
    if (gonioChanged)
        repaintUncovered (gonioArea);
    // The value marker is centred on its position and so reaches half a pixel past either end.
    if (correlationChanged)
        repaintUncovered (correlationBar().expanded (1, 0));
    if (bandsChanged)
        repaintUncovered (bandArea());
}

bool StereoMeteringPanel::drawDots()
{
    bool changed = false;
    // A palette change wipes the trail to the new background and counts as a change, which also
    // rules out the settled shortcut.
    if (ColorPalette::background != cachedBackground)
    {
        gonioImage.clear (gonioImage.getBounds(), ColorPalette::background);
        cachedBackground = ColorPalette::background;
        changed = true;
    }

    const int w = gonioImage.getWidth();
    const int h = gonioImage.getHeight();
    const float halfW = (float) w / 2.0f;
    const float halfH = (float) h / 2.0f;
    const float radius = kDotRadiusShare * (float) w / 2.0f;

    const int historySize = ring.getHistorySize();
    const int oldest = ring.getHistoryWritePos();
    const float* left = ring.getHistoryL();
    const float* right = ring.getHistoryR();
    const int m = std::min (historySize, kGonioSamples);

    // Where this tick's dots go; the same dots over a settled image change nothing.
    bool sameDots = ! changed;
    int count = 0;
    for (int i = 0; i < m; i += 4)
    {
        // Walks the last m samples oldest first, every fourth one, wrapping negative offsets. With
        // historySize 8192, write position 100 and m = 2048, i = 0 reads index 6244.
        const int index = ((oldest - m + i) % historySize + historySize) % historySize;
        const float l = left[index];
        const float r = right[index];
        // Side (l - r) moves right and mid (l + r) moves up, so a mono signal draws a vertical
        // line through the centre.
        const float fx = (l - r) * 0.5f * radius + halfW;
        const float fy = halfH - (l + r) * 0.5f * radius;

        // Also rejects non-finite samples before they reach an integer conversion.
        if (! (fx > -2.0f && fx < (float) w + 2.0f && fy > -2.0f && fy < (float) h + 2.0f))
            continue;

        const juce::Point<int> centre { juce::roundToInt (fx), juce::roundToInt (fy) };
        // sameDots survives only if every centre equals the one stored at the same index last
        // tick; the stored centres are overwritten either way.
        sameDots = sameDots && count < numDots && dotCentres[(size_t) count] == centre;
        dotCentres[(size_t) count++] = centre;
    }
    // A different number of dots also breaks the match.
    sameDots = sameDots && count == numDots;
    numDots = count;
    // Only a settled image with identical dots skips the pass; dotsSettled is set by the
    // comparison at the end.
    if (sameDots && dotsSettled)
        return false;

    juce::Image::BitmapData pixels (gonioImage, juce::Image::BitmapData::readWrite);
    // The byte-wise fade and the PixelRGB casts below rely on rows of packed three-byte pixels.
    jassert (pixels.pixelStride == (int) sizeof (juce::PixelRGB));
    const auto rowBytes = (size_t) w * sizeof (juce::PixelRGB);

    // With the same dots as last tick the fade may have run its course, the dots redrawing
    // exactly what it took from them: the pass is checked against a copy of the picture, and
    // once it changes nothing it is not run again while the same dots keep coming.
    const bool check = sameDots;
    if (check)
    {
        // Snapshot of every row taken before the fade and stamping, compared after them.
        settleCheck.resize (rowBytes * (size_t) h);
        for (int y = 0; y < h; ++y)
            std::memcpy (settleCheck.data() + rowBytes * (size_t) y, pixels.getLinePointer (y), rowBytes);
    }

    // Older dots sink into the background a little every tick: each channel becomes the
    // premultiplied fade colour's plus (256 - its alpha) / 256 of its own, rounded down, as
    // PixelRGB::blend computes it; premultiplied, the sum never passes 255. Written per byte
    // in fixed runs so that it runs on whole vectors.
    const auto fade = ColorPalette::background.withAlpha (kFadeAlpha).getPixelARGB();
    juce::PixelRGB fadeColour;
    fadeColour.set (fade);
    // 48 bytes, a whole number of pixels, so each run starts on a pixel boundary and fadeBytes
    // lines up with the pixel's channel order.
    constexpr int chunk = 16 * (int) sizeof (juce::PixelRGB);
    juce::uint8 fadeBytes[chunk];
    for (int i = 0; i < chunk; i += (int) sizeof (juce::PixelRGB))
        std::memcpy (fadeBytes + i, &fadeColour, sizeof (juce::PixelRGB));
    // For an alpha of 38, keep is 218: a channel at 200 becomes its fade byte plus (200 * 218) >>
    // 8 = 170.
    const auto keep = (unsigned) (0x100 - fade.getAlpha());
    const auto fadeBytesAt = [keep, &fadeBytes] (juce::uint8* __restrict bytes, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes[i] = (juce::uint8) (fadeBytes[i] + ((bytes[i] * keep) >> 8));
    };
    for (int y = 0; y < h; ++y)
    {
        auto* line = pixels.getLinePointer (y);
        const int bytes = (int) rowBytes;
        int i = 0;
        for (; i + chunk <= bytes; i += chunk)
            fadeBytesAt (line + i, chunk);
        // The tail shorter than one run, possibly empty.
        fadeBytesAt (line + i, bytes - i);
    }

    const auto green = ColorPalette::primaryGreen.getPixelARGB();
    for (int i = 0; i < count; ++i)
    {
        const int cx = dotCentres[(size_t) i].x;
        const int cy = dotCentres[(size_t) i].y;

        for (int dy = -1; dy <= 1; ++dy)
        {
            const int y = cy + dy;
            if (y < 0 || y >= h)
                continue;

            for (int dx = -1; dx <= 1; ++dx)
            {
                const int x = cx + dx;
                if (x < 0 || x >= w)
                    continue;

                // 3 by 3 stamp: the centre takes the full green, edge neighbours move 45 % of the
                // way, corners 15 %. Pixels outside the image are skipped.
                const float proportion = (dx == 0 && dy == 0) ? 1.0f : (dx == 0 || dy == 0) ? 0.45f : 0.15f;
                tint (*reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y)), green, proportion);
            }
        }
    }

    if (check)
    {
        // A palette wipe always counts as changed; otherwise any differing row does.
        bool same = ! changed;
        for (int y = 0; y < h && same; ++y)
            same = std::memcmp (settleCheck.data() + rowBytes * (size_t) y, pixels.getLinePointer (y), rowBytes) == 0;
        changed = ! same;
    }
    else
    {
        changed = true;
    }

    // Settled once a same-dots pass leaves every byte unchanged; the next identical tick then
    // returns early.
    dotsSettled = ! changed;
    return changed;
}

bool StereoMeteringPanel::updatePolarBins (double dt)
{
    // This tick's raw histogram of energy over stereo angle, before normalising and smoothing.
    std::array<float, kNumPolarBins> fresh {};

    const int historySize = ring.getHistorySize();
    const int oldest = ring.getHistoryWritePos();
    const float* left = ring.getHistoryL();
    const float* right = ring.getHistoryR();
    const int m = std::min (historySize, kGonioSamples);
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr int lastBin = kNumPolarBins - 1;

    for (int i = 0; i < m; ++i)
    {
        const int index = ((oldest - m + i) % historySize + historySize) % historySize;
        float mid = (left[index] + right[index]) * 0.5f;
        float side = (left[index] - right[index]) * 0.5f;
        // mid² + side² equals (l² + r²) / 2; silent or non-finite samples are skipped.
        const float energy = mid * mid + side * side;

        if (! (energy > 0.0f) || ! std::isfinite (energy))
            continue;

        // Opposite directions are the same stereo angle: fold onto the upper half-plane.
        if (mid < 0.0f)
        {
            mid = -mid;
            side = -side;
        }

        const float angle = std::atan2 (side, mid);
        // After folding, angle lies in -pi/2..pi/2 and maps linearly onto 0..lastBin. A mono
        // sample (side 0) falls in the middle, l > r towards lastBin, and pure l = -r at an end.
        const int bin = juce::jlimit (0, lastBin, juce::roundToInt ((angle + pi / 2.0f) / pi * (float) lastBin));
        fresh[(size_t) bin] += energy;
    }

    // Scaled so the fullest bin is 1, then square-rooted, which lifts weaker directions: a quarter
    // of the peak energy reads 0.5.
    const float peak = *std::max_element (fresh.begin(), fresh.end());
    if (peak > 0.0f)
        for (auto& b : fresh)
            b = std::sqrt (b / peak);

    // Exponential smoothing toward the fresh shape. dt = 0.01 s gives keep ≈ 0.92, so bins move 8
    // % of the way; with no elapsed time nothing moves.
    const float keep = dt > 0.0 ? (float) std::exp (-dt / kPolarTimeConstant) : 1.0f;
    for (size_t k = 0; k < fresh.size(); ++k)
        polarBins[k] += (1.0f - keep) * (fresh[k] - polarBins[k]);

    // The outline's reach in steps of 1/1024 pixel, well below what an anti-aliased edge
    // shows even at four times the size: a histogram decaying in silence soon stops moving.
    const float ring90 = 0.9f * 0.5f * (float) gonioArea.getWidth();
    const bool outline = std::any_of (polarBins.begin(), polarBins.end(), [] (float b) { return b > 0.0f; });
    // Changed when the outline appears or vanishes, or when any bin's quantised reach differs from
    // the last one shown.
    bool changed = outline != shownPolarOutline;
    for (size_t k = 0; k < polarBins.size(); ++k)
    {
        const int reach = juce::roundToInt (juce::jlimit (0.0f, 1.0e6f, ring90 * polarBins[k] * 1024.0f));
        changed = changed || reach != shownPolarReach[k];
        shownPolarReach[k] = reach;
    }
    shownPolarOutline = outline;
    return changed;
}

bool StereoMeteringPanel::updateCorrelation()
{
    const int historySize = ring.getHistorySize();
    const float* left = ring.getHistoryL();
    const float* right = ring.getHistoryR();

    double sLL = 0.0, sLR = 0.0, sRR = 0.0;
    // Sums over the whole history, not only the goniometer's last samples, and without removing
    // the mean.
    for (int i = 0; i < historySize; ++i)
    {
        const double l = left[i];
        const double r = right[i];
        sLL += l * l;
        sLR += l * r;
        sRR += r * r;
    }

    // Normalised cross product: identical channels give 1, inverted ones -1.
    const double denominator = std::sqrt (sLL * sRR);
    double c = 0.0;
    // A non-finite sample in the window reads as no correlation until it has left it.
    if (denominator >= 1.0e-10 && std::isfinite (denominator) && std::isfinite (sLR))
        c = juce::jlimit (-1.0, 1.0, sLR / denominator);

    // One-pole smoothing per call: a jump from 0 to 1 reads 0.15 after one call and about 0.28
    // after two.
    correlation = kCorrelationSmoothing * correlation + (1.0f - kCorrelationSmoothing) * (float) c;

    // Below half a hundredth the meter reads "0.00" and draws no bar, whatever the value.
    const float shown = std::abs (correlation) < 0.005f ? 0.0f : correlation;
    // Only a change in what is displayed triggers a repaint of the correlation bar.
    const bool changed = shown != shownCorrelation;
    shownCorrelation = shown;
    return changed;
}

bool StereoMeteringPanel::updateBandCorrelation (double dt)
{
    const int historySize = ring.getHistorySize();
    const int oldest = ring.getHistoryWritePos();
    const float* left = ring.getHistoryL();
    const float* right = ring.getHistoryR();

    // A window of zeros transforms to zeros: silence needs no transform.
    if (historyIsSilent (ring))
    {
        // Zeroed spectra put every band below the power threshold, so each band eases toward 0.
        std::fill (fftBufferLeft.begin(), fftBufferLeft.end(), 0.0f);
        std::fill (fftBufferRight.begin(), fftBufferRight.end(), 0.0f);
    }
    else
    {
        for (int k = 0; k < kFftSize; ++k)
        {
            // Starting at the write position reads the history in time order from the oldest
            // sample.
            const int index = (oldest + k) % historySize;
            fftBufferLeft[(size_t) k] = left[index] * window[(size_t) k];
            fftBufferRight[(size_t) k] = right[index] * window[(size_t) k];
        }
        // The upper half is zeroed because the transform works in place on 2 * kFftSize floats.
        std::fill (fftBufferLeft.begin() + kFftSize, fftBufferLeft.end(), 0.0f);
        std::fill (fftBufferRight.begin() + kFftSize, fftBufferRight.end(), 0.0f);

        // With only non-negative frequencies, bin k's real and imaginary parts sit at 2k and 2k +
        // 1, up to kFftSize / 2.
        fft.performRealOnlyForwardTransform (fftBufferLeft.data(), true);
        fft.performRealOnlyForwardTransform (fftBufferRight.data(), true);
    }

    const double rate = currentSampleRate;
    const double binWidth = rate / kFftSize;
    // Turns summed bin power into a window-independent power for the silence threshold below; the
    // correlation ratio itself does not use it.
    const double norm = 2.0 / (kFftSize * windowPower);
    constexpr int lastBin = kFftSize / 2;

    for (int j = 0; j < kNumBands; ++j)
    {
        const double centre = kBandCenters[(size_t) j];
        // Bins from centre / sqrt 2 to centre * sqrt 2, skipping DC and capped at kFftSize / 2.
        // With a 6 Hz bin width, the 1000 Hz band spans bins 118 to 236.
        const int lo = std::max (1, juce::roundToInt (centre / juce::MathConstants<double>::sqrt2 / binWidth));
        const int hi = std::min (lastBin, juce::roundToInt (centre * juce::MathConstants<double>::sqrt2 / binWidth));

        double powerL = 0.0, powerR = 0.0, cross = 0.0;
        for (int k = lo; k <= hi; ++k)
        {
            const double reL = fftBufferLeft[(size_t) (2 * k)], imL = fftBufferLeft[(size_t) (2 * k + 1)];
            const double reR = fftBufferRight[(size_t) (2 * k)], imR = fftBufferRight[(size_t) (2 * k + 1)];
            powerL += reL * reL + imL * imL;
            powerR += reR * reR + imR * imR;
            // Real part of L times conj(R). By Cauchy-Schwarz the ratio below stays within -1..1;
            // the clamp catches rounding.
            cross += reL * reR + imL * imR;
        }

        double v = 0.0;
        // A band too quiet in either channel reads 0.
        if (norm * powerL > 1.0e-9 && norm * powerR > 1.0e-9)
            v = juce::jlimit (-1.0, 1.0, cross / std::sqrt (powerL * powerR));
        if (! std::isfinite (v))
            v = 0.0;

        if (dt > 0.0)
        {
            // Lower bands smooth more slowly: 6 / 31.5 gives 0.19 s and 63 Hz gives 0.095 s. From
            // 125 Hz up, the 0.05 s floor applies.
            const double tau = juce::jlimit (0.05, 0.3, 6.0 / centre);
            auto& band = bandCorrelation[(size_t) j];
            // Moves the band value by 1 - exp(-dt / tau) of the gap; dt 0.01 s at tau 0.05 covers
            // about 18 %.
            band += (float) ((1.0 - std::exp (-dt / tau)) * (v - band));
        }
    }

    // A bar under half a pixel is not drawn, whatever its value.
    const float height = (float) bandArea().getHeight();
    bool changed = false;
    for (size_t j = 0; j < bandCorrelation.size(); ++j)
    {
        const float v = juce::jlimit (-1.0f, 1.0f, bandCorrelation[j]);
        // Mirrors paintBands' barHeight > 0.5 test, so undrawably small values count as 0 and
        // trigger no repaint.
        const float shown = std::abs (v) * 0.5f * height > 0.5f ? v : 0.0f;
        changed = changed || shown != shownBands[j];
        shownBands[j] = shown;
    }
    return changed;
}

//==============================================================================
// A section's drawing between its title and its axis labels.
static juce::Rectangle<int> sectionBody (juce::Rectangle<int> s)
{
    // Title on top, an axis-label row of up to kTitleHeight at the bottom, 2 pixel gaps and a 4
    // pixel side inset. A 62 high section yields a body 18 high, starting 22 below its top.
    const int t = std::min (kTitleHeight, s.getHeight());
    const int r = s.getHeight() - t;
    const int l = std::min (kTitleHeight, r);
    return { s.getX() + 4, s.getY() + t + 2, std::max (0, s.getWidth() - 8), std::max (0, r - l - 4) };
}

juce::Rectangle<int> StereoMeteringPanel::correlationBar() const
{
    return sectionBody (correlationSection);
}

juce::Rectangle<int> StereoMeteringPanel::bandArea() const
{
    return sectionBody (bandSection);
}

void StereoMeteringPanel::paintContent (juce::Graphics& g)
{
    // The one background fill: the sections draw on it without filling their parts again.
    g.fillAll (ColorPalette::background);

    if (gonioImage.isValid())
    {
        // After a move to a display with another pixel scale, the dot image is rebuilt at the next
        // paint.
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (std::abs (scale - cachedGonioScale) > 0.01f)
            rebuildGonioImage (scale);
    }

    // A tick repaints one section at a time: the others are left out, with a margin for
    // text that reaches past its section and the border line drawn under each one.
    const auto near = [&g] (juce::Rectangle<int> section) { return g.clipRegionIntersects (section.expanded (0, kTitleHeight)); };
    const auto font = Typography::makeFixedFont (14.0f * Typography::textScale);
    if (near (gonioSection))
        paintGoniometer (g, font);
    if (near (correlationSection))
        paintCorrelation (g, font);
    if (near (bandSection))
        paintBands (g, font);
}

void StereoMeteringPanel::paintGoniometer (juce::Graphics& g, juce::Font font)
{
    g.setFont (font);
    g.setColour (ColorPalette::textMuted);
    g.drawText ("Goniometer", gonioSection.withHeight (kTitleHeight), juce::Justification::centred, true);

    const auto area = gonioArea.toFloat();
    const int d = gonioArea.getWidth();
    // Centre of the square plot. The ring at 90 % of its half side marks full scale.
    const float cx = (float) (gonioArea.getX() + d / 2);
    const float cy = (float) (gonioArea.getY() + d / 2);
    const float half = 0.5f * (float) d;
    const float ring90 = 0.9f * half;
    const auto guide = ColorPalette::grid.withAlpha (0.6f);
    const bool polar = goniometerMode == GoniometerMode::Polar;

    if (! polar)
    {
        // The dot image is drawn stretched from its physical size into the logical area.
        if (gonioImage.isValid())
            g.drawImage (gonioImage, area);

        g.setColour (guide);
        g.drawLine (cx, area.getY(), cx, area.getBottom(), 0.5f);
        g.drawLine (area.getX(), cy, area.getRight(), cy, 0.5f);
    }
    else
    {
        const bool anyBin = std::any_of (polarBins.begin(), polarBins.end(), [] (float b) { return b > 0.0f; });
        if (anyBin && ring90 > 0.0f)
        {
            juce::Path outline;
            // The outline starts and ends at the centre and passes through each bin at its angle.
            // Bin 0 points left, the last bin right, and the middle straight up for mono.
            outline.startNewSubPath (cx, cy);
            for (int k = 0; k < kNumPolarBins; ++k)
            {
                const float t = (float) k * juce::MathConstants<float>::pi / (float) (kNumPolarBins - 1)
                                - juce::MathConstants<float>::halfPi;
                const float reach = ring90 * polarBins[(size_t) k];
                outline.lineTo (cx + reach * std::sin (t), cy - reach * std::cos (t));
            }
            outline.closeSubPath();

            g.setColour (ColorPalette::primaryGreen.withAlpha (0.35f));
            g.fillPath (outline);
            g.setColour (ColorPalette::primaryGreen);
            g.strokePath (outline, juce::PathStrokeType (1.0f));
        }

        g.setColour (ColorPalette::grid);
        g.drawLine (cx, area.getY(), cx, cy, 1.0f);

        // q puts the diagonal ends on the 90 % ring, at 45 degrees either side of the vertical
        // mono line.
        const float q = ring90 * juce::MathConstants<float>::sqrt2 * 0.5f;
        g.setColour (guide);
        g.drawLine (area.getX(), cy, area.getRight(), cy, 0.5f);
        g.drawLine (cx, cy, cx - q, cy - q, 0.5f);
        g.drawLine (cx, cy, cx + q, cy - q, 0.5f);
    }

    g.setColour (guide);
    g.drawEllipse (cx - ring90, cy - ring90, 2.0f * ring90, 2.0f * ring90, 0.5f);

    const int ax = gonioArea.getX();
    const int ay = gonioArea.getY();
    const int icy = (int) cy;
    g.setColour (ColorPalette::textMuted);
    // M above, R at the left and L at the right as in the dot mapping, S or Polar below.
    g.drawText ("M", ax, ay - 6, d, 18, juce::Justification::centred, true);
    g.drawText ("R", ax - 6, icy - 9, 18, 18, juce::Justification::centred, true);
    g.drawText ("L", ax + d - 12, icy - 9, 18, 18, juce::Justification::centred, true);
    g.drawText (polar ? "Polar" : "S", ax, ay + d - 18, d, 18, juce::Justification::centred, true);

    g.setColour (ColorPalette::border);
    // One-pixel border along the section's bottom, spanning the whole panel.
    g.fillRect (0, gonioSection.getBottom(), getWidth(), 1);
}

void StereoMeteringPanel::paintCorrelation (juce::Graphics& g, juce::Font font)
{
    const auto s = correlationSection;
    const int t = std::min (kTitleHeight, s.getHeight());

    g.setFont (font);
    g.setColour (ColorPalette::textMuted);
    g.drawText ("Correlation", s.getX(), s.getY(), s.getWidth(), t, juce::Justification::centred, true);

    const int r = s.getHeight() - t;
    const int l = std::min (kTitleHeight, r);
    const auto bar = correlationBar();

    const auto barF = bar.toFloat();
    const float centre = barF.getX() + 0.5f * barF.getWidth();
    // Maps -1..1 onto the bar's width: correlation 0.5 lands three quarters of the way across.
    const float valueX = barF.getX() + (1.0f + correlation) * 0.5f * barF.getWidth();

    if (std::abs (correlation) > 0.01f)
    {
        const auto colour = meterColour (correlation);
        // The fill fades from transparent at the centre to 30 % at the value.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.0f), centre, 0.0f,
                                                 colour.withAlpha (0.3f), valueX, 0.0f, false));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (centre, valueX), barF.getY(),
                                                                 std::max (centre, valueX), barF.getBottom()));
        g.setColour (colour);
        // One-pixel marker centred on the value; processDrainedData widens the repainted rectangle
        // by one pixel to cover it.
        g.fillRect (juce::Rectangle<float> (valueX - 0.5f, barF.getY(), 1.0f, barF.getHeight()));
    }

    g.setColour (ColorPalette::textMuted);
    g.fillRect (juce::roundToInt (centre), bar.getY(), 1, bar.getHeight());

    // Axis-label row at the section's bottom, l pixels high.
    const int rowY = s.getY() + s.getHeight() - l;
    // Width of the wider end caption plus one, rounded up, so "-1" and "+1" both fit their end
    // boxes.
    const float e = 1.0f + std::ceil (std::max (JuceCompat::getStringWidth (font, "+1"), JuceCompat::getStringWidth (font, "-1")));
    const int right = (int) ((float) s.getWidth() - e);
    g.drawText ("-1", s.getX(), rowY, std::max (0, (int) e), l, juce::Justification::centredLeft, true);
    g.drawText ("0", s.getX(), rowY, s.getWidth(), l, juce::Justification::centred, true);
    g.drawText ("+1", s.getX() + right, rowY, s.getWidth() - right, l, juce::Justification::centredRight, true);

    g.setColour (ColorPalette::textLight);
    g.drawText (twoDecimals (correlation), bar, juce::Justification::centred, true);

    g.setColour (ColorPalette::border);
    g.fillRect (0, s.getBottom(), getWidth(), 1);
}

void StereoMeteringPanel::paintBands (juce::Graphics& g, juce::Font font)
{
    const auto s = bandSection;
    const int t = std::min (kTitleHeight, s.getHeight());

    g.setFont (font);
    g.setColour (ColorPalette::textMuted);
    g.drawText ("Correlation / Oct", s.getX(), s.getY() + 2, s.getWidth(), std::max (0, t - 2), juce::Justification::centred, true);

    const int r = s.getHeight() - t;
    const int l = std::min (kTitleHeight, r);
    const auto area = bandArea();
    const float columnWidth = (float) area.getWidth() / (float) kNumBands;
    const float top = (float) area.getY();
    const float height = (float) area.getHeight();
    // Zero lies on the middle line; ±1 reaches the body's top or bottom edge.
    const float baseline = top + 0.5f * height;

    for (int j = 0; j < kNumBands; ++j)
    {
        const float columnX = (float) area.getX() + (float) j * columnWidth;
        const float barX = columnX + 1.0f;
        const float barWidth = columnWidth - 2.0f;

        const float v = juce::jlimit (-1.0f, 1.0f, bandCorrelation[(size_t) j]);
        const float barHeight = std::abs (v) * 0.5f * height;
        if (barHeight > 0.5f)
        {
            const auto colour = meterColour (v);
            const float outer = v >= 0.0f ? baseline - barHeight : baseline + barHeight;
            // The gradient is strongest at the bar's outer end and fades to nothing at the
            // baseline.
            g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x4c), 0.0f, outer,
                                                     colour.withAlpha (0.0f), 0.0f, baseline, false));
            g.fillRect (juce::Rectangle<float> (barX, std::min (outer, baseline), barWidth, barHeight));
            g.setColour (colour);
            // A one-pixel cap at the outer end, placed inside the bar for negative values.
            g.fillRect (juce::Rectangle<float> (barX, v >= 0.0f ? outer : outer - 1.0f, barWidth, 1.0f));
        }

        // Every other caption, in a box two columns wide, centred on the line between column j and
        // j + 1.
        if (j % 2 == 0)
        {
            g.setColour (ColorPalette::textMuted);
            g.drawText (kFreqLabels[(size_t) j], juce::Rectangle<float> (columnX, (float) (s.getY() + s.getHeight() - l), 2.0f * columnWidth, 20.0f),
                        juce::Justification::centred, true);
        }
    }

    g.setColour (ColorPalette::textMuted);
    g.fillRect (area.getX(), area.getY() + area.getHeight() / 2, area.getWidth(), 1);
}

//==============================================================================
void StereoMeteringPanel::mouseEnter (const juce::MouseEvent&)
{
    // Only with a hint manager. The returned handle is kept in hint until mouseExit replaces it
    // with a default one.
    if (hintManager != nullptr)
        hint = hintManager->setHint ("DRAG", "Divider resize  |  Gonio  |  Correlation / Octave", HintManager::Hover);
}

void StereoMeteringPanel::mouseExit (const juce::MouseEvent&)
{
    hint = HintManager::HintHandle();
}
