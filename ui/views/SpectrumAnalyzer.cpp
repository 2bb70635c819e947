/*
 * Draws a live and a reference ("ghost") spectrum as curves over a cached grid image, with peak
 * hold, guide lines, a sub-20 Hz glow and mouse overlays. processDrainedData has analyseNewSamples
 * run the FFT processor once per hop. updateMainPaths and updateGhostPaths ease the shown curves
 * toward the latest ones, rebuild only paths whose points moved and mark the changed device-pixel
 * strips. paintContent composes an opaque frame from grid, glow and curves, re-rendering only
 * those strips while scale, phase and layout hold, then draws the overlays. Layout, range and FFT
 * setters rebuild the grid, bin positions and paths and mark the curves dirty.
 */
#include "ui/views/SpectrumAnalyzer.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/UIScale.h"
#include "ui/look/Typography.h"
#include "ui/views/SpectrumGrid.h"
#include "ui/views/SpectrumTooltip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
// Highest frequency the axis may reach, whatever the sample rate or request; applyTopFrequency
// caps the top at it.
constexpr float kMaxTopFrequency = 400000.0f;
// applyTopFrequency uses this when the computed top is NaN or infinite, for example after an
// infinite requested maximum.
constexpr float kFallbackTopFrequency = 20000.0f;
// Square size of the fullscreen button and its placement from the right edge and the top, in
// logical pixels; resized applies them.
constexpr int kFullscreenButtonSize = 24;
constexpr int kFullscreenButtonInsetRight = 50;
constexpr int kFullscreenButtonTop = 28;
// collectPathPoints divides the width by this and rounds to get its column width. 1024 px gives
// 2-px columns, so a curve keeps about 512 points however many bins it has.
constexpr float kMaxPathColumns = 512.0f;
// Segments whose ends lie less than this many pixels apart in x are drawn straight. The bounds
// used for strip marking follow the same test.
constexpr float kCurveFitMinGap = 3.5f;
// Pixels a point may lie off the chord before simplification keeps it. markChangedSegments widens
// each simplified segment's box by the same amount.
constexpr float kSimplifyTolerance = 1.0f;
// Per-frame easing factors of the sub-bass glow. A rise moves 60% of the gap on each new frame and
// a fall 5%, so the glow flares quickly and fades over many frames.
constexpr float kGlowRise = 0.6f;
constexpr float kGlowFall = 0.05f;
constexpr juce::uint32 kGlowColour = 0xffff4400;
// A glow at or below this is not painted and counts as off in glowMovedVisibly.
constexpr float kGlowThreshold = 0.001f;
// A glow change below this moves no pixel by more than about half a level.
constexpr float kGlowStep = 0.002f;
// Device pixels a curve point may drift before it is redrawn: the rasteriser's own step, so an
// anti-aliased edge lags by at most one level; a steady tone's curve jitters by far less.
constexpr float kPathTolerance = 1.0f / 256.0f;
// Colour of a rejected solo band's shading and dashed edges; a passed band uses the blue accent.
constexpr juce::uint32 kRejectColour = 0xffe05a4f;
// How far a device scale or pixel phase may drift before cached images are treated as stale and
// rebuilt.
constexpr float kRebuildTolerance = 0.01f;
// Rounding noise in width x scale must not add a column of pixels.
constexpr float kImageSizeSlack = 0.001f;
// Cmd+wheel scales both ends of the dB range by this per wheel unit.
constexpr float kWheelZoomStep = 0.08f;
// Narrowest dB range a wheel zoom may leave; a step that would go below it is ignored.
constexpr float kMinZoomSpanDb = 12.0f;
// Width in device pixels of the strips a curve frame is redrawn and repainted in: narrow
// enough to follow the curve, wide enough to keep the host's list of rectangles short (each
// costs the host a clip and a copy of its own). In a window 64 cost less than 16 or 32 and
// about as much as 96 or 128.
constexpr int kStripWidth = 64;
// Logical pixels a curve's stroke reaches past its points: a mitred joint extends at most
// three widths beyond a segment's end, plus half a width.
constexpr float kStrokeReach = 3.5f;
// Logical rows of the frame's curves drawn at a time, so that their layer takes the memory of
// a band of the plot instead of all of it: with the opaque frame in three bytes a pixel, less
// than the curves over the whole plot took.
constexpr float kBandRows = 128.0f;

// Four corner brackets, stroked.
constexpr const char* kFullscreenIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
    R"(<path d="M0,3.5 L0,0 L3.5,0 M8.5,0 L12,0 L12,3.5 M0,8.5 L0,12 L3.5,12 M12,8.5 L12,12 L8.5,12" fill="none" )"
    R"(stroke="#000000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

// Transparent black, written straight into the rows.
void clearPixels (juce::Image& image, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    // Write-only access to just the area, so each row pointer starts at the area's left edge. Only
    // width times the pixel stride bytes are zeroed per row.
    juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                    juce::Image::BitmapData::writeOnly);
    const auto rowBytes = static_cast<size_t> (area.getWidth() * pixels.pixelStride);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memset (pixels.getLinePointer (y), 0, rowBytes);
}

// The image, premultiplied over transparency, laid on an opaque colour in place.
void layOverBackground (juce::Image& image, juce::Colour background);

int positiveModulo (int value, int modulus) noexcept
{
    // Wraps negatives into 0..modulus-1, which % alone leaves negative: -3 modulo 8 gives (-3 + 8)
    // % 8 = 5. analyseNewSamples uses it to turn a frame start before slot 0 into a slot near the
    // end of the history.
    return ((value % modulus) + modulus) % modulus;
}

void fillWith (std::vector<float>& curve, int size, float value)
{
    // assign both resizes to size and overwrites every entry, so a curve matches a new bin count
    // after an FFT order change.
    curve.assign (static_cast<size_t> (size), value);
}
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
    : AudioVisualizerBase (kFifoSize, kHistoryLength)
{
    fullscreenButton.accentColour = ColorPalette::blueAccent;
    auditFilter.labelColour = ColorPalette::textBright;

    // applyTheme runs before the view has a size, so its grid rebuild returns at once; resized
    // builds the grid later.
    applyTheme();

    // The processor takes channel mode, slope and decay before setFftOrder sizes it and every
    // curve. Order 13 gives 8192-point frames with 4097 bins.
    fftProcessor.channelMode = channelMode;
    fftProcessor.slope = slope;
    fftProcessor.precomputeSlopeGains();
    // Decay is clamped to 0..1 here, as setCurveDecay clamps it.
    fftProcessor.decay = std::clamp (curveDecay, 0.0f, 1.0f);

    setFftOrder (13);
    setOpaque (true);

    // A new curve order changes which curve covers which, so the cached frame is marked dirty and
    // the plot repainted wide.
    onDrawOrderChanged = [this]
    {
        curvesDirty = true;
        repaintWide();
    };

    // A stored order, if one loads, replaces the default.
    if (auto stored = CurveDrawOrder::load (CurveDrawOrder::kNumTypes))
        drawOrder = std::move (*stored);

    fullscreenButton.setIcon (kFullscreenIcon);
    fullscreenButton.setFramed (true);
    // The click only forwards the button's toggle state; nothing here changes the layout.
    fullscreenButton.onClick = [this]
    {
        if (onFullscreenToggled)
            onFullscreenToggled (fullscreenButton.getToggleState());
    };
    addAndMakeVisible (fullscreenButton);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    // The timer stops first so that no tick runs while the members are being destroyed. The hint
    // handle is then replaced by an empty one.
    stopTimer();
    hintHandle = HintManager::HintHandle();
}

//==============================================================================
void SpectrumAnalyzer::repaintWide (juce::Rectangle<int> area)
{
    // Marks the next paint as a wide one, so drawFrame draws the frame in one piece instead of in
    // strip slabs. paintContent clears the mark once it has painted.
    wideRepaintAsked = true;
    repaint (area);
}

void SpectrumAnalyzer::resized()
{
    // The framework repaints the resized view whole.
    wideRepaintAsked = true;
    // rebuildGridImage recomputes plotX, plotY, plotWidth, plotHeight and the bin positions. The
    // path rebuild below reads all of them, so the grid rebuild must come first.
    rebuildGridImage();
    // The paths are in plot coordinates: without new audio (stopped, frozen) they would keep
    // the old layout until the next frame.
    rebuildPathsForLayout();
    // Dirty curves make the next paint render the whole frame, rather than strips laid out for the
    // old size.
    curvesDirty = true;
    // The button sits kFullscreenButtonInsetRight from the right edge, at x 750 in an 800-px-wide
    // view.
    fullscreenButton.setBounds (getWidth() - kFullscreenButtonInsetRight, kFullscreenButtonTop,
                                kFullscreenButtonSize, kFullscreenButtonSize);
}

//==============================================================================
// Mouse: band solo on the strip, audition filter and curve clearing in the plot, level zoom.

bool SpectrumAnalyzer::inBandStrip (juce::Point<float> p) const noexcept
{
    // The band strip's rows are inclusive at both ends, from top to rule, and its columns span the
    // plot.
    return p.y >= static_cast<float> (SpectrumGrid::kBandStripTop) && p.y <= static_cast<float> (SpectrumGrid::kBandStripRule)
           && p.x >= plotX && p.x <= plotX + plotWidth;
}

bool SpectrumAnalyzer::inPlot (juce::Point<float> p) const noexcept
{
    // Half-open on the right and bottom, unlike inBandStrip, so a point at plotX + plotWidth lies
    // outside the plot.
    return p.x >= plotX && p.x < plotX + plotWidth && p.y >= plotY && p.y < plotY + plotHeight;
}

float SpectrumAnalyzer::stripFrequency (float x) const noexcept
{
    // The x is made relative to the plot first, since the display range measures from the plot's
    // left edge.
    return displayRange.xToFrequency (x - plotX, plotWidth);
}

int SpectrumAnalyzer::bandOf (float frequencyHz) noexcept
{
    // Bands are searched in order with half-open ranges, so a frequency on a shared edge belongs
    // to the upper band. A frequency outside every band gives -1, which callers treat as no band.
    for (size_t i = 0; i < kBands.size(); ++i)
        if (frequencyHz >= kBands[i].lowHz && frequencyHz < kBands[i].highHz)
            return static_cast<int> (i);
    return -1;
}

juce::Rectangle<int> SpectrumAnalyzer::bandStripArea() const noexcept
{
    // The strip spans the plot's columns, with plotX and plotWidth truncated to ints.
    return { static_cast<int> (plotX), SpectrumGrid::kBandStripTop, static_cast<int> (plotWidth),
             SpectrumGrid::kBandStripHeight };
}

juce::Rectangle<int> SpectrumAnalyzer::hoverRepaintArea() const
{
    // The piano strip lies just below the plot, and paintPianoKey draws the hovered key there. Its
    // height therefore joins the area while the keyboard is shown.
    const float extra = pianoKeyboardVisible && plotWidth > 0.0f ? static_cast<float> (kPianoStripHeight) : 0.0f;
    return { static_cast<int> (std::nearbyint (plotX)), static_cast<int> (std::nearbyint (plotY)),
             static_cast<int> (std::nearbyint (plotWidth)), static_cast<int> (std::nearbyint (plotHeight + extra)) };
}

void SpectrumAnalyzer::reportSolo() const
{
    // Without a listener there is nothing to report.
    if (! onBandFilterChanged)
        return;

    if (soloBand < 0)
    {
        // No solo sends "disabled" with neutral values of 1000 Hz and Q 1.
        onBandFilterChanged (false, 1000.0f, 1.0f, false);
        return;
    }

    // Reports the band's arithmetic centre and a Q of centre over width: a 100-200 Hz band reports
    // 150 Hz and Q 1.5.
    const float centre = (soloBandLow + soloBandHigh) * 0.5f;
    onBandFilterChanged (true, centre, centre / (soloBandHigh - soloBandLow), soloReject);
}

void SpectrumAnalyzer::startSolo (int band, bool reject, bool latched)
{
    // Reject and latch are set before moveSolo, because moveSolo reports the band to the listener
    // together with the reject flag.
    soloReject = reject;
    soloLatched = latched;
    moveSolo (band);
}

void SpectrumAnalyzer::moveSolo (int band)
{
    // The grid image draws the solo band in the band strip, so every move rebuilds it, repaints
    // the view and tells the listener.
    soloBand = band;
    soloBandLow = kBands[static_cast<size_t> (band)].lowHz;
    soloBandHigh = kBands[static_cast<size_t> (band)].highHz;
    rebuildGridImage();
    repaintWide();
    reportSolo();
}

void SpectrumAnalyzer::endSolo()
{
    // Everything returns to no solo: band -1 and zero edges, which paintSoloBand reads as nothing
    // to draw.
    soloBand = -1;
    soloBandLow = 0.0f;
    soloBandHigh = 0.0f;
    soloReject = false;
    soloLatched = false;
    rebuildGridImage();
    repaintWide();
    reportSolo();
}

void SpectrumAnalyzer::showHint (int zone)
{
    // Zone 1 is the band strip and zone 2 the plot; any other zone empties the hint handle. The
    // zone is stored even without a hint manager, so mouseMove does not ask for it again.
    hintZone = zone;
    if (hintManager != nullptr)
    {
        if (zone == 1)
            hintHandle = hintManager->setHint ("CLICK | DRAG", "L: pass  R: reject  |  Cmd: keep", HintManager::Hover);
        else if (zone == 2)
            hintHandle = hintManager->setHint ("R CLICK | DRAG", "Audition freq  |  Change Q", HintManager::Hover);
        else
            hintHandle = HintManager::HintHandle();
    }
    // The cursor follows the zone whether or not a hint manager exists.
    setMouseCursor (zone == 1 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SpectrumAnalyzer::updateAudition (juce::Point<float> p, bool pinned)
{
    // Coordinates are relative to the plot. A drag (pinned) is clamped to the plot, so dragging
    // past an edge holds that edge's frequency and Q. max with 0 keeps the clamp bounds ordered
    // for a zero-size plot.
    float x = p.x - plotX;
    float y = p.y - plotY;
    if (pinned)
    {
        x = std::clamp (x, 0.0f, std::max (plotWidth, 0.0f));
        y = std::clamp (y, 0.0f, std::max (plotHeight, 0.0f));
    }

    auditFilter.centreHz = displayRange.xToFrequency (x, plotWidth);
    // The vertical share of the plot sets Q; a zero-height plot uses share 0.
    auditFilter.q = AuditFilter::qForHeightShare (plotHeight > 0.0f ? y / plotHeight : 0.0f);
    auditFilter.updateLabel();
    // The response path is built in plot coordinates for the new centre and Q. Only then is the
    // listener told and the plot repainted.
    auditFilter.buildFilterPath (plotWidth, plotHeight, displayRange);

    if (onAuditionFilterChanged)
        onAuditionFilterChanged (true, auditFilter.centreHz, auditFilter.q);
    repaintWide();
}

void SpectrumAnalyzer::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // Hover state updates only inside the plot. Leaving the plot clears hoverActive once and
    // repaints the area the crosshair and readout used.
    if (inPlot (p))
    {
        hoverPosition = p;
        hoverFrequency = displayRange.xToFrequency (p.x - plotX, plotWidth);
        // The level under the pointer. In split view the lane is half the plot, and the lower half
        // counts from its own top. With minDb -90, maxDb 0 and one 200-px lane, 50 px below the
        // top gives -90 + (1 - 0.25) * 90 = -22.5 dB.
        float lane = plotHeight;
        float top = plotY;
        if (splitView)
        {
            lane = plotHeight * 0.5f;
            if (p.y >= plotY + lane)
                top = plotY + lane;
        }
        const float span = displayRange.maxDb - displayRange.minDb;
        hoverLevelDb = lane != 0.0f ? displayRange.minDb + (1.0f - (p.y - top) / lane) * span : displayRange.minDb;
        hoverActive = true;
        // The readout box is measured now, with room for its border, so repaintChangedStrips can
        // tell whether changed strips cross it.
        hoverReadoutArea = readoutBounds().expanded (3.0f).getSmallestIntegerContainer();
        repaintWide (hoverRepaintArea());
    }
    else if (hoverActive)
    {
        hoverActive = false;
        repaintWide (hoverRepaintArea());
    }

    // Band hints take priority over the plot hint. showHint runs only when the zone changes, so
    // moving within a zone keeps the current hint.
    int band = -1;
    if (bandHintsVisible && inBandStrip (p))
    {
        if (hintZone != 1)
            showHint (1);
        band = bandOf (stripFrequency (p.x));
    }
    else if (inPlot (p))
    {
        if (hintZone != 2)
            showHint (2);
    }
    else if (hintZone != 0)
    {
        showHint (0);
    }

    // Only a change of hovered band repaints the strip, and only the strip.
    if (band != hoveredBand)
    {
        hoveredBand = band;
        repaint (bandStripArea());
    }
}

void SpectrumAnalyzer::mouseExit (const juce::MouseEvent&)
{
    // Leaving the view clears the hover, the hint and the band highlight. Each repaints only if it
    // was shown.
    if (hoverActive)
    {
        hoverActive = false;
        repaintWide (hoverRepaintArea());
    }

    showHint (0);

    if (hoveredBand != -1)
    {
        hoveredBand = -1;
        repaint (bandStripArea());
    }
}

void SpectrumAnalyzer::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool right = e.mods.isRightButtonDown();

    // A click on a band in the strip starts a solo. The right button rejects the band, and Cmd
    // latches it so that releasing does not end it. A click on a gap between bands falls through
    // to the plot test.
    if (bandHintsVisible && inBandStrip (p))
    {
        if (const int band = bandOf (stripFrequency (p.x)); band >= 0)
        {
            startSolo (band, right, e.mods.isCommandDown());
            return;
        }
    }

    if (! inPlot (p))
        return;

    // A right click in the plot starts the audition filter and hides the hover readout. The first
    // position is not clamped, since it lies inside the plot.
    if (right)
    {
        hoverActive = false;
        auditFilter.active = true;
        updateAudition (p, false);
        return;
    }

    // A left click in the plot ends any solo, latched or not, and clears every curve and peak.
    if (soloBand >= 0)
        endSolo();
    clearAllCurves();
}

void SpectrumAnalyzer::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // Dragging across the strip during a solo moves it to the band under the pointer; gaps and the
    // same band leave it unchanged.
    if (bandHintsVisible && soloBand >= 0 && inBandStrip (p))
        if (const int band = bandOf (stripFrequency (p.x)); band >= 0 && band != soloBand)
            moveSolo (band);

    // While auditioning, a drag keeps the filter pinned inside the plot's edges.
    if (auditFilter.active)
        updateAudition (p, true);
}

void SpectrumAnalyzer::mouseUp (const juce::MouseEvent& e)
{
    // An unlatched solo lasts only while the button is held.
    if (soloBand >= 0 && ! soloLatched)
        endSolo();

    // A release event carries the buttons held before it, so this is the button let go.
    if (auditFilter.active && e.mods.isRightButtonDown())
    {
        auditFilter.active = false;
        auditFilter.responsePath.clear();
        if (onAuditionFilterChanged)
            onAuditionFilterChanged (false, 1000.0f, 0.5f);
        repaintWide();
    }
}

void SpectrumAnalyzer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only Cmd+wheel inside the plot zooms the levels; any other wheel goes to the base class.
    if (! e.mods.isCommandDown() || ! inPlot (e.position))
    {
        AudioVisualizerBase::mouseWheelMove (e, wheel);
        return;
    }

    // A reversed wheel is turned back so that up means the same on every device. Near-zero deltas
    // are ignored.
    const float d = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (std::abs (d) < 1.0e-5f)
        return;

    // Both ends scale toward 0 dB; wheel up narrows the range.
    const float factor = std::clamp (1.0f - kWheelZoomStep * d, 0.1f, 4.0f);
    // Both ends multiply by one factor. From -90..0 dB, one unit up gives factor 0.92 and
    // -82.8..0, and one unit down gives 1.08 and -97.2..0. A top of 0 dB never moves. The minimum
    // is held in -120..-12 and the maximum in -24..12.
    const float newMin = std::clamp (displayRange.minDb * factor, -120.0f, -12.0f);
    const float newMax = std::clamp (displayRange.maxDb * factor, -24.0f, 12.0f);
    // A step that would squeeze the range below 12 dB is dropped rather than clamped.
    if (newMax - newMin < kMinZoomSpanDb)
        return;
    // When the clamps pin both ends, nothing changed and nothing is rebuilt.
    if (std::abs (newMin - displayRange.minDb) < 1.0e-4f && std::abs (newMax - displayRange.maxDb) < 1.0e-4f)
        return;

    // setDbRange rebuilds the grid and paths; the listener hears of the change afterwards.
    setDbRange (newMin, newMax);
    if (onDbRangeChanged)
        onDbRangeChanged();
}

//==============================================================================
void SpectrumAnalyzer::setBandHintsVisible (bool visible)
{
    // The grid image holds the band strip, so toggling the hints rebuilds it.
    bandHintsVisible = visible;
    rebuildGridImage();
    repaintWide();
}

void SpectrumAnalyzer::setPianoKeyboardVisible (bool visible)
{
    // An unchanged value returns early, because a change alters plotHeight and forces a grid and
    // path rebuild.
    if (visible == pianoKeyboardVisible)
        return;

    pianoKeyboardVisible = visible;
    rebuildGridImage();
    rebuildPathsForLayout();
    curvesChanged();
}

void SpectrumAnalyzer::applyTheme()
{
    // Palette colours come first. Colours stored for the current theme, under keys suffixed with
    // the theme's number, then override them.
    backgroundColour = ColorPalette::background;
    gridColour = ColorPalette::grid.withAlpha (0.5f);
    labelColour = ColorPalette::textMuted;
    auditFilter.labelColour = ColorPalette::textBright;
    primaryColour = ColorPalette::primaryGreen;
    secondaryColour = ColorPalette::secondaryAmber;
    refPrimaryColour = ColorPalette::refPrimaryBlue;
    refSecondaryColour = ColorPalette::refSecondaryPink;

    {
        AnalyzerSettings::ScopedProperties props;
        if (props)
        {
            const auto suffix = "_" + juce::String (static_cast<int> (ColorPalette::currentTheme));
            using Setter = void (SpectrumAnalyzer::*) (juce::Colour);
            const std::pair<const char*, Setter> keys[] = {
                { "midColour", &SpectrumAnalyzer::setPrimaryColour },
                { "sideColour", &SpectrumAnalyzer::setSecondaryColour },
                { "refMidColour", &SpectrumAnalyzer::setRefPrimaryColour },
                { "refSideColour", &SpectrumAnalyzer::setRefSecondaryColour },
            };
            // A stored number must fit a 32-bit value, signed or unsigned. It passes through int64
            // to uint32, so negatives wrap: -1 becomes 0xffffffff. Each setter marks the curves
            // changed.
            for (const auto& [name, setter] : keys)
                if (const auto stored = AnalyzerSettings::readNumber (*props.get(), name + suffix))
                    if (*stored >= -2147483648.0 && *stored <= 4294967295.0)
                        (this->*setter) (juce::Colour (static_cast<juce::uint32> (static_cast<juce::int64> (*stored))));
        }
    }

    // The grid colours may have changed, so the grid image is rebuilt and the curves redrawn.
    rebuildGridImage();
    curvesChanged();
}

//==============================================================================
void SpectrumAnalyzer::pushStereoData (const juce::AudioBuffer<float>& block)
{
    // Blocks only enter the ring here; the analysis happens later, in processDrainedData.
    ring.push (block);
}

void SpectrumAnalyzer::pushGhostData (const juce::AudioBuffer<float>& block)
{
    // The reference input's ring. processDrainedData drains it itself and analyses it on its own
    // hop counter.
    ghostRing.push (block);
}

void SpectrumAnalyzer::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void SpectrumAnalyzer::onSampleRateChanged()
{
    // The processor gets the new rate first; its smoothing and slope gains are then set again.
    fftProcessor.sampleRate = currentSampleRate;
    fftProcessor.setSmoothing (fftProcessor.getSmoothingMode());
    fftProcessor.precomputeSlopeGains();

    // Following Nyquist moves the top frequency with the rate, which also rebuilds the bin
    // positions, grid and paths. Otherwise only the bin positions shift, since each bin's
    // frequency is a multiple of rate over size.
    if (followNyquist)
        applyTopFrequency();
    else if (plotWidth > 0.0f)
    {
        precomputeBinPositions();
        rebuildGridImage();
    }

    curvesDirty = true;
}

//==============================================================================
// Data path

int SpectrumAnalyzer::analyseNewSamples (const AudioRingBuffer& source, int k, int& counter,
                                          std::vector<float>& curveA, std::vector<float>& curveB,
                                          FFTProcessor::Feed feed)
{
    // A history shorter than one frame, or no new samples, yields no frame.
    const int size = source.getHistorySize();
    const int n = fftSize;
    if (size < n || k <= 0)
        return 0;

    // The k new samples end just before the write position. Sample i of them sits at
    // firstSlot + i; a frame completing at it covers the N samples ending there.
    const int firstSlot = source.getHistoryWritePos() - k;
    // Samples older than the history holds are gone; frames that would need them are skipped.
    const int oldestUsable = std::max (0, k - size + n - 1);

    // counter carries the samples since the last frame across calls, so frames fall every hopSize
    // samples whatever the block size. Example: hop 2048, counter 1900, k 512. The first step is
    // 148, so a frame ends at new sample 147, and the remaining 364 samples leave counter at 364.
    int frames = 0;
    int i = -1;
    int remaining = k;
    while (remaining > 0)
    {
        // A counter already at or past the hop gives a step of one, so a frame completes on the
        // next sample instead of stalling.
        const int step = std::max (1, hopSize - counter);
        if (step > remaining)
        {
            counter += remaining;
            break;
        }

        i += step;
        remaining -= step;
        counter = 0;

        // A skipped frame still resets the counter, which keeps later frames on the hop grid.
        if (i < oldestUsable)
            continue;

        // The frame's oldest sample lies n - 1 before sample i, wrapped into the history. With
        // write position 100, k 512, i 511 and n 8192, firstSlot + i - n + 1 is -8092, so start is
        // size - 8092.
        const int start = positiveModulo (firstSlot + i - n + 1, size);
        fftProcessor.processBlock (source.getHistoryL(), source.getHistoryR(), size, start, curveA, curveB, feed);
        ++frames;
    }

    // The count tells the caller whether any frame arrived, which decides whether the curves can
    // change.
    return frames;
}

void SpectrumAnalyzer::processDrainedData (int numNewSamples)
{
    // A frozen or hidden view shows nothing new; a repaint waits for what it draws to change.
    if (frozen || ! isVisible())
    {
        // Only the reference ring is drained here, with drainSilently, and no frame is analysed.
        ghostRing.drainSilently();
        return;
    }

    if (numNewSamples <= 0)
        return;

    // After an FFT order change, no frame runs until fftSize new samples have come in. At 8192
    // points and 512-sample blocks, the first frame comes on the sixteenth block.
    if (warmupRemaining > 0)
    {
        warmupRemaining -= numNewSamples;
        if (warmupRemaining > 0)
            return;
    }

    const int liveFrames = analyseNewSamples (ring, numNewSamples, hopCounter, latestPrimary, latestSecondary,
                                              FFTProcessor::Feed::Live);
    // Only whether any frame arrived matters to the path updates below.
    liveFrameCount += liveFrames;
    const bool liveFrame = liveFrames > 0;

    bool ghostFrame = false;
    // The reference ring is drained and analysed on its own hop counter, so the two inputs keep
    // separate hop phases.
    if (const int g = ghostRing.drain(); g > 0)
    {
        const int ghostFrames = analyseNewSamples (ghostRing, g, ghostHopCounter, ghostLatestPrimary,
                                                   ghostLatestSecondary, FFTProcessor::Feed::Reference);
        ghostFrameCount += ghostFrames;
        ghostFrame = ghostFrames > 0;
    }

    // Paths are built only once the plot has a size; before that, the curves still update.
    if (plotWidth > 0.0f && plotHeight > 0.0f)
    {
        // Point tolerance in logical pixels. At device scale 2 it is 1/512, so points are compared
        // on the finer device grid.
        pathTolerance = kPathTolerance / std::max (1.0f, currentDeviceScale());
        // Cleared on each call. rebuildIfMoved sets it when a path's point count changes or all
        // paths are forced, cases that strips cannot describe.
        wholePlotChanged = false;
        // Ghost paths take part only while shown. Each update runs whatever the other one
        // returned.
        bool moved = updateMainPaths (plotWidth, plotHeight, liveFrame);
        if (ghostVisible)
            moved = updateGhostPaths (plotWidth, plotHeight, ghostFrame) || moved;

        const bool glowMoved = glowMovedVisibly();
        // If nothing moved by a visible amount, there is no repaint at all.
        if (! moved && ! glowMoved)
            return;

        if (glowMoved)
        {
            // The glow's strip covers the wider of the glow about to be drawn and the one drawn
            // last: 18% of the plot width times the glow, plus a pixel. A 1000-px plot at glow 0.5
            // marks 91 px.
            markChanged ({ 0.0f, 0.0f, 0.18f * plotWidth * std::max (subBassGlow, drawnGlow) + 1.0f, plotHeight });
            glowChanged = true;
        }

        // A whole-plot change, or a frame that cannot take strips, falls back to dirty curves and
        // a repaint of the whole plot.
        if (wholePlotChanged || ! canRedrawInStrips())
        {
            curvesDirty = true;
            repaintWide (curveRepaintArea());
            return;
        }

        // Otherwise only the strips marked on this call are repainted.
        repaintChangedStrips();
    }
}

bool SpectrumAnalyzer::canRedrawInStrips() const noexcept
{
    // Strips need a composed frame, clean curves, a strip layout and a nonzero frame scale.
    // renderFrame and renderCurveImage set these.
    return frameComposed && ! curvesDirty && tickStrips.getNumStrips() > 0 && curveImageScale > 0.0f;
}

void SpectrumAnalyzer::markChanged (juce::Rectangle<float> area)
{
    // Without a strip frame, changes are not recorded. The callers then mark the curves dirty, and
    // the full render covers the changes.
    if (! canRedrawInStrips())
        return;

    // Into the frame's device pixels, with the stroke's reach and a pixel of anti-aliasing.
    tickStrips.add (((area.expanded (kStrokeReach) + juce::Point<float> (plotX, plotY)) * curveImageScale)
                        .translated (curveImagePhase.x, curveImagePhase.y)
                        .expanded (1.0f)
                        .getSmallestIntegerContainer());
}

void SpectrumAnalyzer::repaintChangedStrips()
{
    // What is drawn over the frame as paths is repainted whole wherever the strips reach it:
    // cut by the edge of a clip, the framework's anti-aliased edges can come out a level or two
    // apart. The audition response and a rejected band's dashed edges run across the plot,
    // which is then repainted whole; the hover readout, the dots that ride on the curves and the
    // corner button are small.
    const bool wholePlot = auditFilter.active || (soloBand >= 0 && soloReject);
    // An invisible button or a hidden readout gives an empty rectangle, which no strip intersects.
    const auto button = fullscreenButton.isVisible() ? fullscreenButton.getBounds() : juce::Rectangle<int>();
    const auto readout = hoverActive && showTooltip ? hoverReadoutArea : juce::Rectangle<int>();
    bool buttonReached = false, readoutReached = false;

    // Each changed strip rectangle, in device pixels, is mapped back to view coordinates and
    // rounded out. It is repainted unless the whole plot is repainted anyway. The loop also notes
    // whether the button or the readout was reached.
    const auto c = curveImageScale;
    const auto phase = curveImagePhase;
    tickStrips.forEachRectangle ([&] (juce::Rectangle<int> pixels)
    {
        // Back to the view's coordinates, rounded outwards.
        const auto area = ((pixels.toFloat() - phase) / c).getSmallestIntegerContainer();
        buttonReached = buttonReached || area.intersects (button);
        readoutReached = readoutReached || area.intersects (readout);
        if (! wholePlot)
            repaint (area);
    });

    if (wholePlot)
        repaintWide (curveRepaintArea());
    if (buttonReached)
        repaint (button);
    if (readoutReached)
        repaint (readout);
    // While the readout shows, its crosshair column is repainted whole, since the dots on it
    // follow the curves.
    if (hoverActive && showTooltip)
        repaint (juce::Rectangle<float> (hoverPosition.x - 4.0f, plotY - 4.0f, 8.0f, plotHeight + 8.0f)
                     .getSmallestIntegerContainer()
                     .getIntersection (getLocalBounds()));

    // Strips gathered on this call join those awaiting the next render. stripsPending tells
    // paintContent to render even when the curves are not dirty.
    frameStrips.add (tickStrips);
    stripsPending = stripsPending || ! tickStrips.isEmpty();
    tickStrips.clear();
}

bool SpectrumAnalyzer::glowMovedVisibly() const noexcept
{
    // Crossing the threshold either way counts as visible. While the glow shows, a change of at
    // least kGlowStep counts: drawn 0.300 moving to 0.3015 does not, to 0.302 does.
    const bool shown = subBassGlow > kGlowThreshold;
    if (shown != (drawnGlow > kGlowThreshold))
        return true;
    return shown && std::abs (subBassGlow - drawnGlow) >= kGlowStep;
}

juce::Rectangle<int> SpectrumAnalyzer::curveRepaintArea() const
{
    // The hover dots ride on the curves and reach a little past the plot's edge.
    return getPlotArea().expanded (4.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

float SpectrumAnalyzer::interpolationFactor() const noexcept
{
    // Without interpolation each frame is shown as it arrives.
    if (! interpolationEnabled)
        return 1.0f;
    if (! (currentSampleRate > 0.0))
        return 1.0f;

    // The factor is the rate over 60, divided by the hop and capped at 1. 48 kHz with a 2048 hop
    // gives 800 / 2048, about 0.39, so each update closes 39% of the gap. A 512 hop exceeds 1, so
    // the curves jump to each frame.
    return std::clamp (static_cast<float> (currentSampleRate / 60.0) / static_cast<float> (hopSize), 0.0f, 1.0f);
}

namespace
{
void easeToward (std::vector<float>& display, const std::vector<float>& latest, float f)
{
    // Each display bin moves the fraction f of its gap: f 1 copies the latest value, and f 0.25
    // from -60 toward -40 gives -55. With mismatched sizes, only the common part eases.
    const size_t count = std::min (display.size(), latest.size());
    for (size_t j = 0; j < count; ++j)
        display[j] += (latest[j] - display[j]) * f;
}

// Raises the peak curve to the latest one; returns whether any bin rose.
bool holdPeaks (std::vector<float>& peak, const std::vector<float>& latest)
{
    // Bins only rise. The result tells the caller whether the peak paths need rebuilding.
    bool rose = false;
    const size_t count = std::min (peak.size(), latest.size());
    for (size_t j = 0; j < count; ++j)
    {
        if (latest[j] > peak[j])
        {
            peak[j] = latest[j];
            rose = true;
        }
    }
    return rose;
}
} // namespace

namespace
{
// Segment k of a curve joins point k to k + 1: a quadratic standing in for the Catmull-Rom
// segment, or a straight line between close points.
bool isStraightSegment (const std::vector<juce::Point<float>>& points, int k) noexcept
{
    // Points under 3.5 px apart in x are joined straight; wider gaps get a quadratic from
    // segmentControl.
    return points[static_cast<size_t> (k + 1)].x - points[static_cast<size_t> (k)].x < kCurveFitMinGap;
}

juce::Point<float> segmentControl (const std::vector<juce::Point<float>>& points, int k, float laneTop,
                                   float laneBottom) noexcept
{
    // Neighbours are clamped to the ends, so the first and last segments reuse their end point as
    // the missing neighbour.
    const int last = static_cast<int> (points.size()) - 1;
    const auto p0 = points[static_cast<size_t> (k)];
    const auto p1 = points[static_cast<size_t> (k + 1)];
    const auto prev = points[static_cast<size_t> (std::max (k - 1, 0))];
    const auto next = points[static_cast<size_t> (std::min (k + 2, last))];
    // Catmull-Rom tangents give the cubic's two control points. (3c1 + 3c2 - p0 - p1) / 4 is the
    // quadratic control whose curve passes through the cubic's midpoint, (p0 + 3c1 + 3c2 + p1) /
    // 8.
    const auto c1 = p0 + (p1 - prev) / 6.0f;
    const auto c2 = p1 - (next - p0) / 6.0f;
    auto control = (c1 * 3.0f + c2 * 3.0f - p0 - p1) / 4.0f;
    // The curve stays within the hull of its points only while the control point does.
    control.y = std::clamp (control.y, std::min (laneTop, laneBottom), std::max (laneTop, laneBottom));
    return control;
}

// The box holding segment k: its ends and, for a quadratic, its control point.
juce::Rectangle<float> segmentBounds (const std::vector<juce::Point<float>>& points, int k, float laneTop,
                                      float laneBottom) noexcept
{
    // The two ends give the box; a curved segment adds its clamped control point, which bounds the
    // quadratic.
    const auto p0 = points[static_cast<size_t> (k)];
    const auto p1 = points[static_cast<size_t> (k + 1)];
    // A flat segment is a box without height, which a rectangle union would drop.
    auto left = std::min (p0.x, p1.x), right = std::max (p0.x, p1.x);
    auto top = std::min (p0.y, p1.y), bottom = std::max (p0.y, p1.y);
    if (! isStraightSegment (points, k))
    {
        const auto c = segmentControl (points, k, laneTop, laneBottom);
        left = std::min (left, c.x);
        right = std::max (right, c.x);
        top = std::min (top, c.y);
        bottom = std::max (bottom, c.y);
    }
    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
}

// The smallest box holding both, flat ones included.
juce::Rectangle<float> hull (juce::Rectangle<float> a, juce::Rectangle<float> b) noexcept
{
    // Built from the edges rather than by union, so a zero-width or zero-height box still widens
    // the result.
    return juce::Rectangle<float>::leftTopRightBottom (std::min (a.getX(), b.getX()), std::min (a.getY(), b.getY()),
                                                       std::max (a.getRight(), b.getRight()),
                                                       std::max (a.getBottom(), b.getBottom()));
}
} // namespace

bool SpectrumAnalyzer::updateMainPaths (float width, float height, bool newFrame)
{
    // After a clear, the first new frame is copied in, so the display curves start at it instead
    // of easing up from the floor.
    if (newFrame && resetDisplayOnNextFrame)
    {
        displayPrimary = latestPrimary;
        displaySecondary = latestSecondary;
        resetDisplayOnNextFrame = false;
    }

    // Without a new frame or easing the drawn curves are those of the last tick.
    const float f = interpolationFactor();
    // A forced full rebuild still runs without a new frame, as when rebuildPathsForLayout calls
    // this with newFrame false.
    if (! newFrame && f >= 1.0f && ! rebuildAllPaths)
        return false;

    easeToward (displayPrimary, latestPrimary, f);
    easeToward (displaySecondary, latestSecondary, f);

    // In split view each curve gets half the height, and the secondary curve sits in the lower
    // lane, offset by secondaryOffset.
    const float lane = laneHeight (height);
    bool moved = rebuildIfMoved (primaryPath, drawnPrimary, displayPrimary, width, lane, true, 0.0f);
    moved = rebuildIfMoved (secondaryPath, drawnSecondary, displaySecondary, width, lane, true, secondaryOffset (height))
            || moved;

    // The glow and peak hold advance only on new frames; easing-only updates stop here.
    if (! newFrame)
        return moved;

    // Sub-20 Hz glow: a fast rise and a slow fall of the loudest bin below 20 Hz.
    const int last = static_cast<int> (latestPrimary.size()) - 1;
    // The scan covers bins up to the first one at or above 20 Hz. At 48 kHz and 8192 points a bin
    // is 5.86 Hz wide, so t = ceil(3.41) = 4 and bins 0..4 are read. Without a rate, bins 0..20
    // are read.
    int t;
    if (currentSampleRate > 0.0)
    {
        t = static_cast<int> (std::ceil (20.0 / (currentSampleRate / fftSize)));
        t = t > 0 ? std::min (t, last) : 1;
    }
    else
        t = std::min (20, last);

    float u = 0.0f;
    if (t >= 0 && last >= 0)
    {
        // The loudest bin maps linearly: -20 dB or quieter gives 0 and -1 dB gives 1. m starts at
        // -20, so quiet lows leave u at 0.
        float m = -20.0f;
        for (int j = 0; j <= std::min (t, last); ++j)
            m = std::max (m, latestPrimary[static_cast<size_t> (j)]);
        u = std::clamp ((m + 20.0f) / 19.0f, 0.0f, 1.0f);
    }
    // The glow rises by 60% and falls by 5% of the gap on each new frame.
    subBassGlow += (u - subBassGlow) * (u > subBassGlow ? kGlowRise : kGlowFall);

    if (infinitePeak)
    {
        // Both peak curves are raised; their paths are rebuilt only when some bin rose.
        const bool primaryRose = holdPeaks (peakPrimary, latestPrimary);
        const bool secondaryRose = holdPeaks (peakSecondary, latestSecondary);
        if (primaryRose || secondaryRose)
            moved = rebuildPeakPaths (false) || moved;
    }
    return moved;
}

bool SpectrumAnalyzer::updateGhostPaths (float width, float height, bool newFrame)
{
    // The ghost copies its latest curves on the first frame after a reset and eases otherwise.
    // Unlike the live curves, it checks its paths on every call, new frame or not.
    if (newFrame && resetGhostDisplayOnNextFrame)
    {
        ghostDisplayPrimary = ghostLatestPrimary;
        ghostDisplaySecondary = ghostLatestSecondary;
        resetGhostDisplayOnNextFrame = false;
    }
    else
    {
        const float f = interpolationFactor();
        easeToward (ghostDisplayPrimary, ghostLatestPrimary, f);
        easeToward (ghostDisplaySecondary, ghostLatestSecondary, f);
    }

    const float lane = laneHeight (height);
    bool moved = rebuildIfMoved (ghostPrimaryPath, drawnGhostPrimary, ghostDisplayPrimary, width, lane, true, 0.0f);
    moved = rebuildIfMoved (ghostSecondaryPath, drawnGhostSecondary, ghostDisplaySecondary, width, lane, true,
                            secondaryOffset (height))
            || moved;

    // Reference peaks follow the same rule as the live peaks.
    if (newFrame && infinitePeak)
    {
        const bool primaryRose = holdPeaks (ghostPeakPrimary, ghostLatestPrimary);
        const bool secondaryRose = holdPeaks (ghostPeakSecondary, ghostLatestSecondary);
        if (primaryRose || secondaryRose)
            moved = rebuildPeakPaths (true) || moved;
    }
    return moved;
}

bool SpectrumAnalyzer::rebuildPeakPaths (bool ghost)
{
    // Peak paths are open lines, so they are not dropped to the lane's bottom; they use the
    // current plot size.
    const float lane = laneHeight (plotHeight);
    const float offset = secondaryOffset (plotHeight);
    if (ghost)
    {
        const bool primary = rebuildIfMoved (ghostPeakPrimaryPath, drawnGhostPeakPrimary, ghostPeakPrimary, plotWidth, lane,
                                             false, 0.0f);
        return rebuildIfMoved (ghostPeakSecondaryPath, drawnGhostPeakSecondary, ghostPeakSecondary, plotWidth, lane, false,
                               offset)
               || primary;
    }

    const bool primary = rebuildIfMoved (peakPrimaryPath, drawnPeakPrimary, peakPrimary, plotWidth, lane, false, 0.0f);
    return rebuildIfMoved (peakSecondaryPath, drawnPeakSecondary, peakSecondary, plotWidth, lane, false, offset) || primary;
}

bool SpectrumAnalyzer::rebuildIfMoved (juce::Path& path, std::vector<juce::Point<float>>& drawn,
                                       const std::vector<float>& curve, float width, float height, bool closed,
                                       float yOffset)
{
    // collectPathPoints fills the shared pathPoints, which both the comparison and pathFromPoints
    // read, so it must run first.
    collectPathPoints (curve, width, height, yOffset);

    // With the same point count, each point is compared within pathTolerance. If all are within
    // it, the path stays and nothing is marked.
    if (! rebuildAllPaths && drawn.size() == pathPoints.size())
    {
        bool same = true;
        for (size_t k = 0; k < drawn.size() && same; ++k)
            same = std::abs (drawn[k].x - pathPoints[k].x) <= pathTolerance
                   && std::abs (drawn[k].y - pathPoints[k].y) <= pathTolerance;
        if (same)
            return false;

        // Every point takes its new place, so that the frame stays the one a fresh render
        // draws; only the segments around points that moved at all change pixels.
        markChangedSegments (drawn, pathPoints, closed, yOffset, height + yOffset);
    }
    else
    {
        // A different point count, or a forced rebuild, cannot be described by segments, so the
        // whole plot counts as changed.
        wholePlotChanged = true;
    }

    // The drawn copy takes the new points and becomes the baseline for the next comparison.
    drawn.assign (pathPoints.begin(), pathPoints.end());
    pathFromPoints (path, height, closed, yOffset);
    return true;
}

void SpectrumAnalyzer::markChangedSegments (const std::vector<juce::Point<float>>& before,
                                            const std::vector<juce::Point<float>>& after, bool closed, float yOffset,
                                            float bottom)
{
    // Nothing is marked without a strip frame, and an empty curve has no segments.
    const int count = static_cast<int> (after.size());
    if (count == 0 || ! canRedrawInStrips())
        return;

    // A closed curve's ends drop to the lane's bottom: an end that moved sideways moves that edge.
    const auto markEnd = [&] (int k)
    {
        const auto a = before[static_cast<size_t> (k)];
        const auto b = after[static_cast<size_t> (k)];
        // For example, an end moving from x 10 to x 12 marks the box spanning both ends' heights
        // down to the lane bottom.
        if (closed && (count == 1 || a.x != b.x))
            markChanged (hull ({ a.x, a.y, 0.0f, bottom - a.y }, { b.x, b.y, 0.0f, bottom - b.y }));
    };
    markEnd (0);
    markEnd (count - 1);

    if (curveSimplify)
    {
        // Which points a simplified curve keeps changes along all of it; its straight lines
        // stay within the tolerance of the points they skip.
        for (int k = 0; k + 1 < count; ++k)
            markChanged (hull (segmentBounds (before, k, yOffset, bottom), segmentBounds (after, k, yOffset, bottom))
                             .expanded (kSimplifyTolerance));
        return;
    }

    // A segment's shape follows the two points either side of it.
    int firstUnmarked = 0;
    // Segment j's shape reads points j - 1 to j + 2, so a moved point k changes segments k - 2 to
    // k + 1. firstUnmarked skips segments already marked for an earlier point: points 5 and 6
    // moving mark segments 3 to 6, then only 7.
    for (int k = 0; k < count; ++k)
    {
        if (before[static_cast<size_t> (k)] == after[static_cast<size_t> (k)])
            continue;

        for (int j = std::max (k - 2, firstUnmarked); j <= std::min (k + 1, count - 2); ++j)
            markChanged (hull (segmentBounds (before, j, yOffset, bottom), segmentBounds (after, j, yOffset, bottom)));
        firstUnmarked = std::max (firstUnmarked, k + 2);
    }
}

void SpectrumAnalyzer::buildPath (juce::Path& path, const std::vector<float>& curve, float width, float height,
                                  bool closed, float yOffset) const
{
    // The same as rebuildIfMoved without the comparison: the points first, then the path.
    collectPathPoints (curve, width, height, yOffset);
    pathFromPoints (path, height, closed, yOffset);
}

void SpectrumAnalyzer::collectPathPoints (const std::vector<float>& curve, float width, float height, float yOffset) const
{
    pathPoints.clear();
    // Two or fewer bins give no curve, since bin 0 is skipped and a single point makes no segment.
    if (numBins <= 2 || binPositions.empty())
        return;

    const int n = std::min ({ static_cast<int> (curve.size()), numBins, static_cast<int> (binPositions.size()) });
    if (n <= 2)
        return;

    // At most about 512 points whatever the width; halves round to even.
    const int column = std::max (1, static_cast<int> (std::nearbyint (width / kMaxPathColumns)));
    // A zero dB span puts every point at the lane's top instead of dividing by zero.
    const float minDb = displayRange.minDb;
    const float span = displayRange.maxDb - displayRange.minDb;

    pathPoints.reserve (static_cast<size_t> (n) + 1);
    int previousColumn = std::numeric_limits<int>::min();
    for (int j = 1; j < n; ++j)
    {
        const float x = binPositions[static_cast<size_t> (j)];
        // Level to y: with -90..0 dB over 300 px, -30 dB lands at (1 - 60/90) * 300 = 100.
        float y = span != 0.0f ? (1.0f - (curve[static_cast<size_t> (j)] - minDb) / span) * height : 0.0f;
        // Levels outside the range stay on their lane's edge: in split view they would
        // otherwise run into the other lane.
        y = std::clamp (y, 0.0f, std::max (height, 0.0f)) + yOffset;
        // Bins that fall in an already-used column merge into one point, the highest on screen, so
        // each column keeps its peak.
        const int col = static_cast<int> (x) / column;

        if (col == previousColumn && ! pathPoints.empty())
        {
            if (y < pathPoints.back().y)
                pathPoints.back() = { x, y };
            continue;
        }

        pathPoints.push_back ({ x, y });
        previousColumn = col;
    }

    // If the first bin lies right of the plot's left edge, a point at x 0 at that bin's height is
    // added so the curve reaches the edge.
    if (! pathPoints.empty() && pathPoints.front().x > 0.0f)
        pathPoints.insert (pathPoints.begin(), { 0.0f, pathPoints.front().y });
}

void SpectrumAnalyzer::pathFromPoints (juce::Path& path, float height, bool closed, float yOffset) const
{
    // The path reads the points that collectPathPoints left in pathPoints.
    path.clear();
    if (pathPoints.empty())
        return;

    const auto& points = pathPoints;
    const int count = static_cast<int> (points.size());
    const float bottom = height + yOffset;

    // Room for about five coordinates per point, plus the start and closing lines.
    path.preallocateSpace (count * 5 + 16);
    if (closed)
    {
        // A closed curve starts on the lane's bottom under the first point, so the fill reaches
        // down to the lane edge.
        path.startNewSubPath (points.front().x, bottom);
        path.lineTo (points.front());
    }
    else
    {
        path.startNewSubPath (points.front());
        path.lineTo (points.front());
    }

    if (curveSimplify)
    {
        // An iterative split on a stack. Each span keeps its end points; if the farthest inner
        // point lies more than kSimplifyTolerance from the chord, that point is kept and the span
        // splits there. The stack and flags are members, so they are not reallocated once they
        // have grown.
        keepFlags.assign (static_cast<size_t> (count), 0);
        keepFlags.front() = 1;
        keepFlags.back() = 1;

        if (count > 2)
        {
            simplifyStack.clear();
            simplifyStack.emplace_back (0, count - 1);
            while (! simplifyStack.empty())
            {
                const auto [a, b] = simplifyStack.back();
                simplifyStack.pop_back();
                if (b <= a + 1)
                    continue;

                const auto pa = points[static_cast<size_t> (a)];
                const auto pb = points[static_cast<size_t> (b)];
                const float dx = pb.x - pa.x;
                const float dy = pb.y - pa.y;
                const float lengthSquared = dx * dx + dy * dy;

                float greatest = -1.0f;
                int farthest = -1;
                for (int k = a + 1; k < b; ++k)
                {
                    const auto p = points[static_cast<size_t> (k)];
                    float distance;
                    // Distance from the line through pa and pb. A chord shorter than about 0.001
                    // px uses the distance from pa instead.
                    if (lengthSquared < 1.0e-6f)
                        distance = p.getDistanceFrom (pa);
                    else
                        distance = std::abs (dy * (p.x - pa.x) - dx * (p.y - pa.y)) / std::sqrt (lengthSquared);

                    if (distance > greatest)
                    {
                        greatest = distance;
                        farthest = k;
                    }
                }

                if (farthest >= 0 && greatest > kSimplifyTolerance)
                {
                    keepFlags[static_cast<size_t> (farthest)] = 1;
                    simplifyStack.emplace_back (a, farthest);
                    simplifyStack.emplace_back (farthest, b);
                }
            }
        }

        // The kept points are joined by straight lines, starting after the first point, which the
        // path already holds.
        for (int k = 1; k < count; ++k)
            if (keepFlags[static_cast<size_t> (k)] != 0)
                path.lineTo (points[static_cast<size_t> (k)]);
    }
    else
    {
        // A quadratic standing in for each Catmull-Rom segment; close points are joined straight.
        const int last = count - 1;
        // Each segment from point k to k + 1 is either straight or a quadratic through
        // segmentControl, clamped between the lane's top (yOffset) and bottom.
        for (int k = 0; k < last; ++k)
        {
            const auto p1 = points[static_cast<size_t> (k + 1)];
            if (isStraightSegment (points, k))
                path.lineTo (p1);
            else
                path.quadraticTo (segmentControl (points, k, yOffset, bottom), p1);
        }
    }

    if (closed)
    {
        // Closing drops to the bottom under the last point and runs back along the bottom to the
        // start.
        path.lineTo (points.back().x, bottom);
        path.closeSubPath();
    }
}

void SpectrumAnalyzer::rebuildPathsForLayout()
{
    // An unsized plot has nothing to lay out; NaN sizes fail these tests too.
    if (! (plotWidth > 0.0f) || ! (plotHeight > 0.0f))
        return;

    // The layout moved every path, whatever its points.
    rebuildAllPaths = true;
    // Called with newFrame false, so the curves at most ease and neither glow nor peaks change.
    // The peak paths, live and reference, are then rebuilt explicitly.
    updateMainPaths (plotWidth, plotHeight, false);
    if (ghostVisible)
        updateGhostPaths (plotWidth, plotHeight, false);
    if (infinitePeak)
    {
        rebuildPeakPaths (false);
        rebuildPeakPaths (true);
    }
    rebuildAllPaths = false;
    curvesDirty = true;
}

void SpectrumAnalyzer::precomputeBinPositions()
{
    // Needs a positive bin width and plot width; a zero rate or size returns and keeps the old
    // positions.
    const double binHz = currentSampleRate / fftSize;
    if (! (binHz > 0.0) || ! (plotWidth > 0.0f))
        return;

    // The range's low end goes back to the requested one, and the log span is recomputed with it
    // before any positions are taken.
    displayRange.minFreq = requestedMinFreq;
    displayRange.log2Span = std::log2 (displayRange.maxFreq / requestedMinFreq);

    // Entry 0 is not computed, since curves start at bin 1. Bins below minFreq get an x below 0:
    // at 5.86 Hz per bin and a 20 Hz minimum, bin 1 lies left of the plot.
    binPositions.resize (static_cast<size_t> (numBins));
    for (int j = 1; j < numBins; ++j)
        binPositions[static_cast<size_t> (j)] =
            displayRange.frequencyToX (static_cast<float> (j * binHz), plotWidth);
}

void SpectrumAnalyzer::clearAllCurves()
{
    // Every curve (live, reference, display and peak) goes to the range's bottom, so nothing shows
    // until new frames arrive. The reset flags make the next frame replace the display curves
    // rather than ease them.
    const float floor = displayRange.minDb;
    fillWith (latestPrimary, numBins, floor);
    fillWith (latestSecondary, numBins, floor);
    fillWith (displayPrimary, numBins, floor);
    fillWith (displaySecondary, numBins, floor);
    resetDisplayOnNextFrame = true;

    // The processor's floor follows the range, as setDbRange sets it.
    fftProcessor.floorDb = floor;
    // The reference history is resized and its hop counter zeroed; the live ring is left as it is.
    ghostRing.resizeHistory (historyLength());
    ghostHopCounter = 0;
    fillWith (ghostLatestPrimary, numBins, floor);
    fillWith (ghostLatestSecondary, numBins, floor);
    fillWith (ghostDisplayPrimary, numBins, floor);
    fillWith (ghostDisplaySecondary, numBins, floor);
    resetGhostDisplayOnNextFrame = true;

    // Paths and drawn points are emptied. Empty drawn points make the next rebuild count as a
    // whole-plot change.
    for (auto* path : { &primaryPath, &secondaryPath, &ghostPrimaryPath, &ghostSecondaryPath, &peakPrimaryPath,
                        &peakSecondaryPath, &ghostPeakPrimaryPath, &ghostPeakSecondaryPath })
        path->clear();
    for (auto* points : { &drawnPrimary, &drawnSecondary, &drawnGhostPrimary, &drawnGhostSecondary, &drawnPeakPrimary,
                          &drawnPeakSecondary, &drawnGhostPeakPrimary, &drawnGhostPeakSecondary })
        points->clear();

    fillWith (peakPrimary, numBins, floor);
    fillWith (peakSecondary, numBins, floor);
    fillWith (ghostPeakPrimary, numBins, floor);
    fillWith (ghostPeakSecondary, numBins, floor);

    curvesChanged();
}

void SpectrumAnalyzer::curvesChanged()
{
    // Dirty curves force a full render, and the wide repaint draws it in one piece.
    curvesDirty = true;
    repaintWide();
}

//==============================================================================
// Grid

void SpectrumAnalyzer::rebuildGridImage()
{
    // A zero-size view leaves every plot field as it was.
    const int width = getWidth();
    const int height = getHeight();
    if (width < 1 || height < 1)
        return;

    plotX = kPlotLeft;
    plotY = kPlotTop;
    // The plot's geometry comes from the margins; when shown, the piano strip's height is taken
    // from the plot.
    plotWidth = static_cast<float> (width - kLeftMargin - kRightMargin);
    plotHeight = static_cast<float> (height - kTopMargin - kBottomMargin - (pianoKeyboardVisible ? kPianoStripHeight : 0));

    gridScale = currentDeviceScale();
    gridPhase = UIScale::devicePixelPhase (*this);

    // The image covers the view at the device scale and pixel phase: 801 px at scale 1.5 and phase
    // 0.5 gives ceil(1201.5 + 0.5) = 1202 pixels.
    const int imageWidth = std::max (1, static_cast<int> (std::ceil (static_cast<float> (width) * gridScale + gridPhase.x)));
    const int imageHeight = std::max (1, static_cast<int> (std::ceil (static_cast<float> (height) * gridScale + gridPhase.y)));
    // The grid is drawn over transparency and then laid on the background in place, as a
    // paint would lay it, so that the opaque result is the same to the last bit.
    if (! gridImage.isValid() || gridImage.getWidth() != imageWidth || gridImage.getHeight() != imageHeight
        || gridImage.getReferenceCount() > 1)
    {
        // A new image is made only when the size changed or another holder shares the old one;
        // otherwise the old one is cleared and reused.
        gridImage = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, false, juce::NativeImageType());
        JuceCompat::disableImageBackup (gridImage);
    }
    clearPixels (gridImage, gridImage.getBounds());
    // The composed frame held the old grid, so strips can no longer be used on it. A zero frame
    // scale blocks markChanged until renderFrame runs.
    frameComposed = false;
    curveImageScale = 0.0f;
    {
        juce::Graphics g (gridImage);
        g.addTransform (juce::AffineTransform::scale (gridScale).translated (gridPhase.x, gridPhase.y));
        drawGridImageInto (g);
    }
    // The transparent drawing is laid onto the background with the same over arithmetic
    // composeFrame uses, leaving an opaque grid.
    layOverBackground (gridImage, backgroundColour);
    curvesDirty = true;
    // The next frame must copy the whole grid, including the area outside the plot.
    frameNeedsWholeGrid = true;

    // Bin positions depend on the plot width just set.
    precomputeBinPositions();
}

void SpectrumAnalyzer::drawGridImageInto (juce::Graphics& g)
{
    // The config carries the plot, range, colours and strip states. The band strip and frequency
    // grid are drawn before the dB grid.
    SpectrumGrid::Config config;
    config.plotArea = { plotX, plotY, plotWidth, plotHeight };
    config.range = displayRange;
    config.gridColour = gridColour;
    config.labelColour = labelColour;
    config.soloBand = soloBand;
    config.bandStripShown = bandHintsVisible;
    config.leftMargin = kLeftMargin;
    config.bottomMargin = kBottomMargin;
    config.pianoStripHeight = pianoKeyboardVisible ? kPianoStripHeight : 0;
    config.splitView = splitView;

    SpectrumGrid::drawBandStrip (g, config);
    SpectrumGrid::drawFrequencyGrid (g, config);

    // Split view draws a dB grid for each half and a one-pixel divider at the floored middle.
    if (splitView)
    {
        const float half = plotHeight * 0.5f;
        SpectrumGrid::drawDbGrid (g, config, plotY, half);
        SpectrumGrid::drawDbGrid (g, config, plotY + half, half);
        g.setColour (gridColour);
        g.fillRect (juce::Rectangle<float> (plotX, std::floor (plotY + half), plotWidth, 1.0f));
    }
    else
    {
        SpectrumGrid::drawDbGrid (g, config, plotY, plotHeight);
    }

    SpectrumGrid::drawPianoStrip (g, config);

    g.setColour (ColorPalette::spectrumBorder);
    // The border sits half a pixel outside the plot, so its 1-px stroke covers the rows and
    // columns just outside. max with 0 keeps the rectangle valid for a tiny plot.
    g.drawRect (juce::Rectangle<float> (plotX - 0.5f, plotY - 0.5f, std::max (0.0f, plotWidth + 1.0f),
                                        std::max (0.0f, plotHeight + 1.0f)),
                1.0f);
}

//==============================================================================
// Painting: background, grid image, sub-bass glow, the cached curve image, then the overlays
// that follow the mouse.

float SpectrumAnalyzer::currentDeviceScale() const
{
    // The scale seen by the last paint wins. Before any paint, the scale comes from the display
    // under the view times the component's scale factor.
    if (paintScale > 0.0f)
        return paintScale;

    float displayScale = 1.0f;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        displayScale = static_cast<float> (display->scale);
    return displayScale * juce::Component::getApproximateScaleFactorForComponent (const_cast<SpectrumAnalyzer*> (this));
}

void SpectrumAnalyzer::keepGridImageValid()
{
    if (! gridImage.isValid())
    {
        rebuildGridImage();
        return;
    }

    // A scale or pixel phase off by more than 0.01, or lost image content, rebuilds the grid.
    if (std::abs (currentDeviceScale() - gridScale) > kRebuildTolerance
        || UIScale::devicePixelPhase (*this).getDistanceFrom (gridPhase) > kRebuildTolerance
        || UIScale::isContentLost (gridImage))
        rebuildGridImage();
}

void SpectrumAnalyzer::paintContent (juce::Graphics& g)
{
    // Records this paint's physical scale for currentDeviceScale.
    if (const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor(); scale > 0.0f)
        paintScale = scale;

    if (getWidth() < 1 || getHeight() < 1)
    {
        // An empty view drops the frame image and fills the background.
        curveImage = juce::Image();
        g.fillAll (backgroundColour);
        return;
    }

    keepGridImageValid();
    if (! gridImage.isValid() || ! (gridScale > 0.0f))
    {
        g.fillAll (backgroundColour);
        return;
    }

    // The inverse of the scale-then-translate used to draw the images, mapping device pixels back
    // to view coordinates.
    const auto toView = [] (juce::Point<float> phase, float scale)
    { return juce::AffineTransform::translation (-phase.x, -phase.y).scaled (1.0f / scale); };

    if (! (plotWidth > 0.0f) || ! (plotHeight > 0.0f))
    {
        g.drawImageTransformed (gridImage, toView (gridPhase, gridScale));
        return;
    }

    // With high DPI off, curves render at scale 1 at most. At device scale 2 that gives 1 against
    // a grid at 2, which takes the second branch below.
    const float curveScale = highDpiSpectrum ? currentDeviceScale() : std::min (1.0f, currentDeviceScale());
    // When the scales match, one composed opaque frame holds grid, glow and curves.
    if (std::abs (curveScale - gridScale) <= kRebuildTolerance)
    {
        if (UIScale::isContentLost (curveImage))
            frameComposed = false;
        if (curvesDirty || stripsPending || ! frameComposed || ! curveImage.isValid()
            || curveImage.getBounds() != gridImage.getBounds())
            renderFrame();

        drawFrame (g, toView (curveImagePhase, curveImageScale));
    }
    else
    {
        // Curves at a lower scale than the grid: their own layer, laid over the grid and the
        // glow on every paint.
        g.drawImageTransformed (gridImage, toView (gridPhase, gridScale));
        paintGlow (g, subBassGlow);

        // A composed frame would be opaque here, so frameComposed forces a fresh transparent curve
        // layer. So do dirty curves, lost content or a change of scale.
        if (curvesDirty || frameComposed || ! curveImage.isValid() || UIScale::isContentLost (curveImage)
            || std::abs (curveScale - curveImageScale) > kRebuildTolerance)
            renderCurveImage();

        if (curveImage.isValid() && curveImageScale > 0.0f)
            g.drawImageTransformed (curveImage, toView (curveImagePhase, curveImageScale));
    }

    // The overlays follow the mouse and are drawn over whichever branch ran.
    paintOverlays (g);
    wideRepaintAsked = false;
}

void SpectrumAnalyzer::drawFrame (juce::Graphics& g, const juce::AffineTransform& transform) const
{
    // drawUnder draws the part of the frame under a view rectangle. It maps the rectangle to
    // device pixels, rounds out, crops to the image and draws that sub-image at its own offset.
    const float c = curveImageScale;
    const auto phase = curveImagePhase;
    const auto drawUnder = [&] (juce::Rectangle<int> clipBounds)
    {
        const auto pixels = (clipBounds.toFloat() * c)
                                .translated (phase.x, phase.y)
                                .getSmallestIntegerContainer()
                                .getIntersection (curveImage.getBounds());
        if (! pixels.isEmpty())
            g.drawImageTransformed (curveImage.getClippedImage (pixels),
                                    juce::AffineTransform::translation (pixels.getPosition().toFloat()).followedBy (transform));
    };

    // A clip of mostly one rectangle: the frame in one piece, rows at a time.
    if (wideRepaintAsked || getPhosphorAmount() > 0.0f || drawnStrips.getNumStrips() == 0 || ! (c > 0.0f))
    {
        // A wide repaint, a nonzero phosphor amount, no strip layout or no frame scale draws the
        // whole clip's bounds in one piece.
        drawUnder (g.getClipBounds());
        return;
    }

    // The framework draws an image under a clip of several rectangles by first cutting every
    // gap between them out of the image's whole area, which cost more than the copy itself.
    // So after a tick's repaint the frame is drawn in pieces that the clip covers: a slab of
    // columns per strip, cut at the rows the last render changed, which is what the repaint
    // asked for; each piece draws the part of the image under its own clip, if any.
    const auto toViewX = [c, phase] (int x) { return static_cast<int> (std::floor ((static_cast<float> (x) - phase.x) / c)); };
    const auto toViewY = [c, phase] (int y) { return static_cast<int> (std::floor ((static_cast<float> (y) - phase.y) / c)); };
    const auto drawPiece = [&] (juce::Rectangle<int> piece)
    {
        if (piece.isEmpty())
            return;

        // Under a scaled transform the framework tests only the clip's bounds: the clip itself
        // says whether the piece is to be drawn.
        juce::Graphics::ScopedSaveState state (g);
        // reduceClipRegion returns false when the piece misses the clip, and then nothing is
        // drawn.
        if (g.reduceClipRegion (piece))
            drawUnder (g.getClipBounds());
    };
    const auto drawSlab = [&] (int left, int right, const StripRegion::Runs* runs)
    {
        // A slab spans the view's full height. A slab outside the clip is skipped before any state
        // is saved.
        const juce::Rectangle<int> slab (left, 0, right - left, getHeight());
        if (slab.isEmpty() || ! g.clipRegionIntersects (slab))
            return;

        // The pieces clip a copy of this slab's few rectangles, not of the whole region's.
        juce::Graphics::ScopedSaveState state (g);
        if (! g.reduceClipRegion (slab))
            return;

        // Each changed row run splits the slab into an unchanged piece above it and the run
        // itself; the last piece runs to the bottom. Runs are clamped, so pieces never overlap or
        // step back up.
        int top = 0;
        for (int r = 0; runs != nullptr && r < runs->count; ++r)
        {
            const auto rows = runs->rows[static_cast<size_t> (r)];
            const int runTop = std::clamp (toViewY (rows.getStart()), top, getHeight());
            const int runBottom = std::clamp (toViewY (rows.getEnd() - 1) + 1, runTop, getHeight());
            drawPiece (slab.withTop (top).withBottom (runTop));
            drawPiece (slab.withTop (runTop).withBottom (runBottom));
            top = runBottom;
        }
        drawPiece (slab.withTop (top));
    };

    // Strips are walked from left to right. The gap before each strip is one slab without runs,
    // the strip itself is cut at its runs, and whatever follows the last strip is one final slab.
    int left = 0;
    for (int strip = 0; strip < drawnStrips.getNumStrips(); ++strip)
    {
        const auto columns = drawnStrips.columnsOf (strip);
        const int start = std::clamp (toViewX (columns.getStart()), left, getWidth());
        const int right = std::clamp (toViewX (columns.getEnd()), start, getWidth());
        drawSlab (left, start, nullptr);
        drawSlab (start, right, &drawnStrips.runsOf (strip));
        left = right;
    }
    drawSlab (left, getWidth(), nullptr);
}

void SpectrumAnalyzer::paintGlow (juce::Graphics& g, float glow) const
{
    // No glow is painted at or below the threshold, matching glowMovedVisibly.
    if (glow <= kGlowThreshold)
        return;

    g.setGradientFill (glowGradient (glow));
    g.fillRect (glowArea (glow));
}

juce::ColourGradient SpectrumAnalyzer::glowGradient (float glow) const
{
    const juce::Colour colour (kGlowColour);
    // Runs from 45% of the glow's strength at the plot's left to transparent at 18% of the width
    // times the glow: 180 px at glow 1 in a 1000-px plot.
    return juce::ColourGradient (colour.withAlpha (0.45f * glow), plotX, 0.0f, colour.withAlpha (0.0f),
                                 plotX + 0.18f * plotWidth * glow, 0.0f, false);
}

juce::Rectangle<float> SpectrumAnalyzer::glowArea (float glow) const noexcept
{
    // The same width as the gradient, over the plot's full height.
    return { plotX, plotY, 0.18f * plotWidth * glow, plotHeight };
}

namespace
{
// The framework's "over" of one premultiplied pixel onto another, to the bit, so that a frame
// composed here equals the layers drawn one over the other by a paint.
inline juce::uint32 over (juce::uint32 top, juce::uint32 below) noexcept
{
    // Two of the four components sit in each masked word, with 16 bits per lane. Each component
    // below is scaled by 256 minus the top's alpha and shifted down 8 bits, then the top's
    // component is added. A transparent black top gives scale 256, leaving the pixel below
    // unchanged.
    const auto mask = [] (juce::uint32 x) { return (x >> 8) & 0x00ff00ffu; };
    // mask(x) picks bit 8 of each lane, which is set only when the lane passed 255. 0x0100 minus
    // that bit is 0xff for such lanes, which the or writes in, and 0x100 for the rest, which the
    // final mask drops.
    const auto clamp = [&mask] (juce::uint32 x) { return (x | (0x01000100u - mask (x))) & 0x00ff00ffu; };

    auto rb = top & 0x00ff00ffu;
    auto ag = (top >> 8) & 0x00ff00ffu;
    const auto alpha = 0x100u - (ag >> 16);
    rb += mask ((below & 0x00ff00ffu) * alpha);
    ag += mask (((below >> 8) & 0x00ff00ffu) * alpha);
    return clamp (rb) | (clamp (ag) << 8);
}

// Four pixels at a time; the same arithmetic: each component of the pixel below scaled by
// 256 minus the top alpha, shifted down 8 bits, plus the top's component, saturated at 255.
#if defined(__SSE2__)
inline __m128i overFour (__m128i top, __m128i below, __m128i inverseLow, __m128i inverseHigh) noexcept
{
    // Bytes are widened to 16 bits, two pixels per register, multiplied by the inverse alphas and
    // shifted down 8 bits. Packing back saturates, and the top is added with saturation, as over's
    // clamp does. Products stay within 16 bits: 255 * 256 at most.
    const auto zero = _mm_setzero_si128();
    const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (below, zero), inverseLow), 8);
    const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (below, zero), inverseHigh), 8);
    return _mm_adds_epu8 (_mm_packus_epi16 (low, high), top);
}

// 256 minus each pixel's alpha, spread over its four components: pixels 0 and 1, then 2 and 3.
inline void inverseAlphas (__m128i top, __m128i& low, __m128i& high) noexcept
{
    // The top byte of each 32-bit pixel is its alpha. 256 minus it is narrowed to 16 bits and
    // spread, so each pixel's four lanes carry that pixel's own inverse.
    const auto inverse = _mm_sub_epi32 (_mm_set1_epi32 (0x100), _mm_srli_epi32 (top, 24));
    const auto pairs = _mm_packs_epi32 (inverse, inverse);
    const auto doubled = _mm_unpacklo_epi16 (pairs, pairs);
    low = _mm_unpacklo_epi32 (doubled, doubled);
    high = _mm_unpackhi_epi32 (doubled, doubled);
}
#endif

// d = top over d, for a run under one colour.
void blendRun (juce::uint32* d, int width, juce::uint32 top) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // With one top colour for the whole run, its inverse alpha is computed once. The loop blends
    // four pixels per step, and the scalar over handles the tail.
    const auto topFour = _mm_set1_epi32 (static_cast<int> (top));
    __m128i inverseLow, inverseHigh;
    inverseAlphas (topFour, inverseLow, inverseHigh);
    for (; i + 4 <= width; i += 4)
    {
        auto* p = reinterpret_cast<__m128i*> (d + i);
        _mm_storeu_si128 (p, overFour (topFour, _mm_loadu_si128 (p), inverseLow, inverseHigh));
    }
#endif
    for (; i < width; ++i)
        d[i] = over (top, d[i]);
}

// A premultiplied pixel's colour as a three-byte pixel of an Image::RGB, which holds the
// first three bytes of the four.
inline void storeRgb (juce::uint8* out, juce::uint32 pixel) noexcept
{
    // The first three bytes of the pixel in memory are written and the fourth dropped, so callers
    // pass opaque pixels.
    std::memcpy (out, &pixel, 3);
}

// out = top over below, pixel by pixel, into three-byte pixels.
void layOverInto (juce::uint8* out, const juce::uint32* top, const juce::uint32* below, int from, int to) noexcept
{
    // Pixels before from are left untouched. The vector loop handles four at a time and the scalar
    // loop the rest.
    int x = from;
#if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto lowHalves = _mm_set_epi32 (0, 0x00ffffff, 0, 0x00ffffff);
    const auto highHalves = _mm_set_epi32 (0x00ffffff, 0, 0x00ffffff, 0);
    // Four pixels make twelve bytes: the second of each pair moves down next to the first,
    // and each pair's six bytes are stored, the later store overwriting the earlier's spill.
    // The spill of the last pair lands on the next pixel, so it is stored whole only while
    // one follows.
    for (; x + 4 <= to; x += 4)
    {
        const auto t = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (top + x));
        auto b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (below + x));
        // Mostly nothing of the curves lies over the grid.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (t, zero)) != 0xffff)
        {
            // An all-zero top leaves the grid pixels as they are, since over with transparent
            // black changes nothing; only other groups are blended.
            __m128i inverseLow, inverseHigh;
            inverseAlphas (t, inverseLow, inverseHigh);
            b = overFour (t, b, inverseLow, inverseHigh);
        }
        // In each 64-bit half, the lower pixel's three bytes stay and the upper pixel's three move
        // down 8 bits, giving six packed bytes per half.
        const auto pairs = _mm_or_si128 (_mm_and_si128 (b, lowHalves), _mm_srli_epi64 (_mm_and_si128 (b, highHalves), 8));
        auto* p = out + 3 * x;
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), pairs);
        const auto second = _mm_srli_si128 (pairs, 8);
        if (x + 4 < to)
        {
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (p + 6), second);
        }
        else
        {
            alignas (16) juce::uint8 bytes[16];
            _mm_store_si128 (reinterpret_cast<__m128i*> (bytes), second);
            std::memcpy (p + 6, bytes, 6);
        }
    }
#endif
    for (; x < to; ++x)
        storeRgb (out + 3 * x, over (top[x], below[x]));
}

void layOverBackground (juce::Image& image, juce::Colour background)
{
    // Each pixel of the image goes over one background colour in place. The SSE loop takes the
    // image row as the top and the broadcast colour as the layer below.
    const auto below = background.getPixelARGB().getNativeARGB();
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* row = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y));
        int x = 0;
#if defined(__SSE2__)
        const auto b = _mm_set1_epi32 (static_cast<int> (below));
        for (; x + 4 <= pixels.width; x += 4)
        {
            auto* p = reinterpret_cast<__m128i*> (row + x);
            const auto t = _mm_loadu_si128 (p);
            __m128i inverseLow, inverseHigh;
            inverseAlphas (t, inverseLow, inverseHigh);
            _mm_storeu_si128 (p, overFour (t, b, inverseLow, inverseHigh));
        }
#endif
        for (; x < pixels.width; ++x)
            row[x] = over (row[x], below);
    }
}

// The opaque pixels of an ARGB image into an Image::RGB of the same size.
void copyToRgb (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    // Reads the ARGB grid and writes three-byte pixels over the same area. The grid is opaque
    // after layOverBackground, so dropping alpha loses nothing.
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image::BitmapData target (to, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                    juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* in = reinterpret_cast<const juce::uint32*> (source.getLinePointer (y));
        auto* out = target.getLinePointer (y);
        for (int x = 0; x < area.getWidth(); ++x)
            storeRgb (out + 3 * x, in[x]);
    }
}

inline juce::uint32 scaledBy (juce::uint32 pixel, juce::uint32 level) noexcept
{
    // Each component is multiplied by level over 256 and truncated: level 255 on a component of
    // 255 gives 254, where SolidFill::withLevel gives 255. SolidFill uses this for single pixels,
    // while VerticalGradientFill uses it for pixels and runs alike.
    return ((level * (pixel & 0x00ff00ffu)) >> 8 & 0x00ff00ffu) | (((level * ((pixel >> 8) & 0x00ff00ffu)) >> 8 & 0x00ff00ffu) << 8);
}

// Fills an edge table with a vertical gradient: one colour per row, so a run is blended as one
// colour in a loop the compiler vectorises, with the framework's gradient filler's arithmetic.
struct VerticalGradientFill
{
    // The destination bitmap and the gradient's row iterator; line and colour are set for each
    // row.
    const juce::Image::BitmapData& destination;
    juce::RenderingHelpers::GradientPixelIterators::Linear& gradient;
    juce::uint32* line = nullptr;
    juce::uint32 colour = 0;

    void setEdgeTableYPos (int y) noexcept
    {
        // Each row takes the colour at x 0 only, which holds for a gradient that changes only with
        // y. fillGradientDirectly uses this fill only when the iterator reports a vertical
        // gradient.
        line = reinterpret_cast<juce::uint32*> (destination.getLinePointer (y));
        gradient.setY (y);
        colour = gradient.getPixel (0).getNativeARGB();
    }

    void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
    {
        line[x] = over (scaledBy (colour, static_cast<juce::uint32> (alphaLevel)), line[x]);
    }

    void handleEdgeTablePixelFull (int x) const noexcept { line[x] = over (colour, line[x]); }

    void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        // A partly covered run scales the row colour by its coverage first; a fully covered run
        // blends the colour as it is.
        blendRun (line + x, width, alphaLevel < 0xff ? scaledBy (colour, static_cast<juce::uint32> (alphaLevel)) : colour);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept { blendRun (line + x, width, colour); }

    void handleEdgeTableRectangle (int x, int y, int width, int height, int alphaLevel) noexcept
    {
        // Rectangles are done row by row, since each row has its own colour.
        while (--height >= 0)
        {
            setEdgeTableYPos (y++);
            handleEdgeTableLine (x, width, alphaLevel);
        }
    }

    void handleEdgeTableRectangleFull (int x, int y, int width, int height) noexcept
    {
        while (--height >= 0)
        {
            setEdgeTableYPos (y++);
            handleEdgeTableLineFull (x, width);
        }
    }
};

// Fills an edge table with one colour, with the framework's solid filler's arithmetic, a run
// at a time in a loop the compiler vectorises.
struct SolidFill
{
    // The destination bitmap and one native premultiplied colour for the whole fill.
    const juce::Image::BitmapData& destination;
    juce::uint32 colour;
    juce::uint32* line = nullptr;

    // The framework's alpha multiply for partly covered runs, which rounds up.
    static juce::uint32 withLevel (juce::uint32 pixel, juce::uint32 level) noexcept
    {
        // The level is raised by one before multiplying, so a level of 255 keeps the colour whole.
        ++level;
        return ((level * ((pixel >> 8) & 0x00ff00ffu)) & 0xff00ff00u) | (((level * (pixel & 0x00ff00ffu)) >> 8) & 0x00ff00ffu);
    }

    static void run (juce::uint32* d, int width, juce::uint32 top) noexcept
    {
        // A fully opaque colour overwrites the run; anything else is blended.
        if ((top >> 24) >= 0xffu)
            std::fill (d, d + width, top);
        else
            blendRun (d, width, top);
    }

    void setEdgeTableYPos (int y) noexcept { line = reinterpret_cast<juce::uint32*> (destination.getLinePointer (y)); }
    void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
    {
        line[x] = over (scaledBy (colour, static_cast<juce::uint32> (alphaLevel)), line[x]);
    }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x] = over (colour, line[x]); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        run (line + x, width, withLevel (colour, static_cast<juce::uint32> (alphaLevel)));
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept { run (line + x, width, colour); }
    void handleEdgeTableRectangle (int x, int y, int width, int height, int alphaLevel) noexcept
    {
        const auto top = withLevel (colour, static_cast<juce::uint32> (alphaLevel));
        while (--height >= 0)
        {
            setEdgeTableYPos (y++);
            run (line + x, width, top);
        }
    }
    void handleEdgeTableRectangleFull (int x, int y, int width, int height) noexcept
    {
        // Full rectangles go through the partial path at level 255, which withLevel keeps exact.
        handleEdgeTableRectangle (x, y, width, height, 255);
    }
};

// Passes on only the parts of runs that lie within the changed strips.
template <typename Fill>
struct InChangedStrips
{
    // Wraps another fill and passes on only what lies in changed strips; y keeps the current row
    // for the strip tests.
    Fill& fill;
    const StripRegion& strips;
    int y = 0;

    void setEdgeTableYPos (int newY) noexcept
    {
        y = newY;
        fill.setEdgeTableYPos (newY);
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        if (strips.contains (x, y))
            fill.handleEdgeTablePixel (x, alphaLevel);
    }

    void handleEdgeTablePixelFull (int x) noexcept
    {
        if (strips.contains (x, y))
            fill.handleEdgeTablePixelFull (x);
    }

    template <typename Run>
    void forChangedParts (int x, int width, Run&& run) const noexcept
    {
        // The run is clipped to the strips' area, then cut at each strip's column end, and each
        // part goes on only if its strip has a changed row run at y. With strips 64 wide from
        // column 0, a run from 50 to 150 gives parts 50-64, 64-128 and 128-150.
        const int end = std::min (x + width, strips.getArea().getRight());
        x = std::max (x, strips.getArea().getX());
        while (x < end)
        {
            const int strip = strips.stripAt (x);
            const int partEnd = std::min (end, strips.columnsOf (strip).getEnd());
            if (strips.runsOf (strip).contains (y))
                run (x, partEnd - x);
            x = partEnd;
        }
    }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        forChangedParts (x, width, [this, alphaLevel] (int from, int w) { fill.handleEdgeTableLine (from, w, alphaLevel); });
    }

    void handleEdgeTableLineFull (int x, int width) noexcept
    {
        forChangedParts (x, width, [this] (int from, int w) { fill.handleEdgeTableLineFull (from, w); });
    }
};

// Fills the edge table, within the changed strips only when they are given.
template <typename Fill>
void iterateWithin (const juce::EdgeTable& edges, Fill& fill, const StripRegion* strips)
{
    if (strips == nullptr)
    {
        // Without strips, the whole edge table is filled.
        edges.iterate (fill);
        return;
    }

    InChangedStrips<Fill> masked { fill, *strips };
    edges.iterate (masked);
}
} // namespace

void SpectrumAnalyzer::renderFrame()
{
    // The frame is opaque, in the format a paint copies cheapest: outside the plot a copy of
    // the grid, inside it the curves laid over the grid and the glow. The curves are drawn over
    // transparency a band of rows at a time, all of the plot or only the strips that changed
    // since the last render.
    bool wholeGrid = ! frameComposed || frameNeedsWholeGrid;
    // The whole grid is copied when no frame exists or the grid was rebuilt since the last render.
    // A new three-byte frame of the grid's size always needs that copy.
    if (! curveImage.isValid() || curveImage.getBounds() != gridImage.getBounds() || curveImage.getFormat() != juce::Image::RGB)
    {
        curveImage = juce::Image (juce::Image::RGB, gridImage.getWidth(), gridImage.getHeight(), false, juce::NativeImageType());
        JuceCompat::disableImageBackup (curveImage);
        wholeGrid = true;
    }
    curveBand.setSize (curveImage.getWidth(), curveImage.getHeight());

    // The frame shares the grid's scale and phase, which paintContent has checked against the
    // device.
    const float c = gridScale;
    const auto phase = gridPhase;
    const auto toPixels = [c, phase] (juce::Rectangle<float> r)
    { return (r * c).translated (phase.x, phase.y).getSmallestIntegerContainer(); };
    const auto clip = getPlotArea().toNearestInt();
    // A pixel of margin covers the plot's rounding to device pixels.
    const auto plotPixels = toPixels (clip.toFloat()).expanded (1).getIntersection (curveImage.getBounds());
    const auto transform = juce::AffineTransform::scale (c).translated (phase.x, phase.y);
    // clipPixels is the plot's exact device box and bounds the direct fills; plotPixels carries
    // the extra pixel and bounds the render region.
    const auto clipPixels = clip.toFloat().transformedBy (transform).getSmallestIntegerContainer().getIntersection (curveImage.getBounds());

    // Strips are used only when no full render is due and strips were marked. The scale and phase
    // must also match the last frame, and the strips must lie over these same plot pixels.
    const bool inStrips = ! wholeGrid && ! curvesDirty && stripsPending && c == curveImageScale && phase == curveImagePhase
                          && plotPixels == frameStrips.getArea();
    // Band height in device rows: 128 at scale 1, 256 at scale 2.
    const int bandRows = std::max (1, static_cast<int> (std::lround (kBandRows * c)));
    juce::RectangleList<int> region;
    if (inStrips)
    {
        // The framework moves a path's edges beyond the right side of its clip into the clip's
        // last column; with each band's clip reaching the plot's right edge they land there as
        // in a whole render, which keeps the two renders equal pixel for pixel.
        const auto rows = frameStrips.getBounds();
        for (int top = rows.getY(); top < rows.getBottom(); top += bandRows)
            if (const int row = std::max (top, clipPixels.getY()); row < std::min (top + bandRows, clipPixels.getBottom()))
                frameStrips.add ({ clipPixels.getRight() - 2, row, 3, 1 });

        // The strips' rectangles become the render region without merging.
        frameStrips.forEachRectangle ([&region] (juce::Rectangle<int> r) { region.addWithoutMerging (r); });
    }
    else
    {
        region.add (plotPixels);
    }

    // The opaque copy of the grid goes under everything, the margins outside the plot included.
    if (wholeGrid)
        copyToRgb (gridImage, curveImage, curveImage.getBounds());

    // The glow lies between the grid and the curves: drawn alone over transparency, at the
    // same device pixels, and laid under the curves with the grid. It stays the one the frame
    // holds until it moves visibly, which in strips made all of it change.
    const float glow = glowChanged || (! inStrips && glowMovedVisibly()) ? subBassGlow : drawnGlow;
    juce::Rectangle<int> glowPixels;
    // The glow used is the new one when it changed visibly on a tick or, for a whole render,
    // whenever it moved visibly. Otherwise the frame keeps the glow drawn last, so changed strips
    // match the pixels around them.
    if (glow > kGlowThreshold)
    {
        glowPixels = toPixels (glowArea (glow)).getIntersection (plotPixels);
        // The glow image only grows, to at least the size of the widest glow, so it is made once.
        if (glowImage.getWidth() < glowPixels.getWidth() || glowImage.getHeight() < glowPixels.getHeight())
        {
            // Sized for the widest glow, so that it is made once.
            const auto widest = toPixels (glowArea (1.0f)).expanded (1);
            glowImage = juce::Image (juce::Image::ARGB, std::max (widest.getWidth(), glowPixels.getWidth()),
                                     std::max (widest.getHeight(), glowPixels.getHeight()), false, juce::NativeImageType());
            JuceCompat::disableImageBackup (glowImage);
        }

        // In the glow image's own pixels: only where the frame is rendered.
        auto glowRegion = region;
        glowRegion.clipTo (glowPixels);
        glowRegion.offsetAll (-glowPixels.getPosition());
        // Only the glow pixels inside the render region are cleared and redrawn, with the renderer
        // clipped to that region and the transform shifted to the glow image's origin.
        if (! glowRegion.isEmpty())
        {
            for (const auto& area : glowRegion)
                clearPixels (glowImage, area);

            juce::LowLevelGraphicsSoftwareRenderer context (glowImage, {}, glowRegion);
            juce::Graphics g (context);
            g.addTransform (juce::AffineTransform::scale (c).translated (phase.x - static_cast<float> (glowPixels.getX()),
                                                                          phase.y - static_cast<float> (glowPixels.getY())));
            paintGlow (g, glow);
        }
    }

    const auto bounds = region.getBounds();
    // The region is processed in bands of bandRows device rows, so the curve layer holds only one
    // band at a time.
    for (int top = bounds.getY(); top < bounds.getBottom(); top += bandRows)
    {
        const auto band = plotPixels.withTop (top).withHeight (std::min (bandRows, bounds.getBottom() - top));
        auto bandRegion = region;
        if (! bandRegion.clipTo (band))
            continue;

        curveBand.setBand (band);
        auto& curves = curveBand.getImage();
        // The band's curve layer is cleared only where it will be drawn.
        for (const auto& area : bandRegion)
            clearPixels (curves, area);

        {
            juce::Image::BitmapData pixels (curves, juce::Image::BitmapData::readWrite);
            // Only the band's rows; in strips, only the rows that hold a changed strip, and the
            // strips mask the runs.
            const auto rows = bandRegion.getBounds();
            // directTarget lets the curve fills write straight into the band's pixels, clipped to
            // this band's plot rows and, in strip mode, masked by frameStrips. It is cleared once
            // the band is painted.
            directTarget = { &pixels, transform,
                             clipPixels.withTop (std::max (clipPixels.getY(), rows.getY()))
                                 .withBottom (std::min (clipPixels.getBottom(), rows.getBottom())),
                             inStrips ? &frameStrips : nullptr };

            juce::LowLevelGraphicsSoftwareRenderer context (curves, {}, bandRegion);
            juce::Graphics g (context);
            g.addTransform (transform);
            // Clipping to the plot keeps fills that fall back to the graphics context inside the
            // plot, as the direct fills are.
            g.reduceClipRegion (clip);
            paintCurves (g);
            directTarget = {};
        }

        // Each rectangle of the band is composed into the frame from grid, glow and curve layer.
        for (const auto& area : bandRegion)
            composeFrame (area, glowPixels);
    }
    // The stroke outlines made during this render are dropped; the next render makes them again.
    strokeOutlineCount = 0;

    frameComposed = true;
    frameNeedsWholeGrid = false;
    // The frame now holds the curves at this scale, phase and glow, and strips describe later
    // changes against it.
    curveImageScale = c;
    curveImagePhase = phase;
    drawnGlow = glow;
    glowChanged = false;
    curvesDirty = false;

    // The strips start over at this frame's layout.
    if (inStrips)
    {
        // After a strip render, the changed strips are kept for drawFrame's slabs and the pending
        // ones start over.
        drawnStrips.clear();
        drawnStrips.add (frameStrips);
        frameStrips.clear();
    }
    else
    {
        // Strips start on a pixel of the view, so that a paint's slabs of whole view pixels
        // hold whole strips.
        const int firstLeft = static_cast<int> (std::floor (std::floor ((static_cast<float> (plotPixels.getX()) - phase.x) / c) * c + phase.x));
        // Strips start on a view pixel and span whole view pixels. At scale 2 and phase 0, a plot
        // starting at device column 121 starts its strips at 120, each 64 device pixels (32 view
        // pixels) wide.
        const int width = std::max (1, static_cast<int> (std::lround (std::round (static_cast<float> (kStripWidth) / c) * c)));
        for (auto* strips : { &tickStrips, &frameStrips, &drawnStrips })
            strips->setArea (plotPixels, width, firstLeft);
    }
    stripsPending = false;
}

void SpectrumAnalyzer::composeFrame (juce::Rectangle<int> area, juce::Rectangle<int> glowPixels)
{
    if (area.isEmpty())
        return;

    // Grid, curve band and frame are read and written over the same area in device pixels.
    const juce::Image::BitmapData grid (std::as_const (gridImage), area.getX(), area.getY(), area.getWidth(),
                                        area.getHeight());
    const juce::Image::BitmapData curves (curveBand.getImage(), area.getX(), area.getY(), area.getWidth(),
                                          area.getHeight(), juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData frame (curveImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                   juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData glow (std::as_const (glowPixels.isEmpty() ? gridImage : glowImage),
                                        juce::Image::BitmapData::readOnly);
    const int width = area.getWidth();
    // The glow's columns within the area, from the area's left.
    const int glowFrom = std::clamp (glowPixels.getX() - area.getX(), 0, width);
    const int glowTo = std::clamp (glowPixels.getRight() - area.getX(), glowFrom, width);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* below = reinterpret_cast<const juce::uint32*> (grid.getLinePointer (y));
        const auto* top = reinterpret_cast<const juce::uint32*> (curves.getLinePointer (y));
        auto* out = frame.getLinePointer (y);
        const int glowRow = y + area.getY() - glowPixels.getY();
        int x = 0;

        // Rows within the glow lay the curves over the glow over the grid; columns before and
        // after it take the plain two-layer path.
        if (glowFrom < glowTo && glowRow >= 0 && glowRow < glowPixels.getHeight())
        {
            // Column x of the area is column x + area.x - glow.x of the glow image.
            const auto* tint = reinterpret_cast<const juce::uint32*> (glow.getLinePointer (glowRow))
                               + (area.getX() - glowPixels.getX());
            layOverInto (out, top, below, 0, glowFrom);
            for (x = glowFrom; x < glowTo; ++x)
                storeRgb (out + 3 * x, over (top[x], over (tint[x], below[x])));
        }

        layOverInto (out, top, below, x, width);
    }
}

void SpectrumAnalyzer::renderCurveImage()
{
    // The curve layer at its own scale, used when curves are drawn at a lower scale than the grid.
    // An empty view drops it.
    const int width = getWidth();
    const int height = getHeight();
    if (width < 1 || height < 1)
    {
        curveImage = juce::Image();
        return;
    }

    // At the device scale and pixel phase the image lands on the screen's pixels one to one,
    // so drawing it is a plain copy; any other scale would be resampled on every repaint.
    const float deviceScale = currentDeviceScale();
    // The scale is capped at 1 unless high DPI is on, and the pixel phase is used only at device
    // scale.
    const float c = highDpiSpectrum ? deviceScale : std::min (1.0f, deviceScale);
    const auto phase = highDpiSpectrum ? UIScale::devicePixelPhase (*this) : juce::Point<float>();
    const auto clip = getPlotArea().toNearestInt();

    // The slack keeps rounding noise from adding a column: a product of 1000.0001 gives 1000, not
    // 1001.
    const int imageWidth = std::max (1, static_cast<int> (std::ceil (static_cast<float> (width) * c + phase.x - kImageSizeSlack)));
    const int imageHeight = std::max (1, static_cast<int> (std::ceil (static_cast<float> (height) * c + phase.y - kImageSizeSlack)));
    // An existing transparent layer of the same size, scale and phase only needs the plot cleared.
    // A composed frame, or any other change, needs a new cleared ARGB image.
    if (! frameComposed && curveImage.isValid() && curveImage.getWidth() == imageWidth && curveImage.getHeight() == imageHeight
        && std::abs (c - curveImageScale) <= kRebuildTolerance && phase == curveImagePhase)
    {
        // Curves are drawn only inside the plot; a pixel of margin covers its rounding.
        const auto pixels = (clip.toFloat() * c).translated (phase.x, phase.y).getSmallestIntegerContainer().expanded (1);
        clearPixels (curveImage, pixels.getIntersection (curveImage.getBounds()));
    }
    else
    {
        curveImage = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::NativeImageType());
        JuceCompat::disableImageBackup (curveImage);
    }
    // The image is now a curve layer, not a composed frame.
    frameComposed = false;
    curveImagePhase = phase;
    curveImageScale = c;

    if (c > 0.0f)
    {
        juce::Graphics g (curveImage);
        g.addTransform (juce::AffineTransform::scale (c).translated (phase.x, phase.y));
        g.reduceClipRegion (clip);
        paintCurves (g);
    }

    // In this mode the glow is painted on every paint, so the current glow counts as drawn.
    drawnGlow = subBassGlow;
    curvesDirty = false;
    // Strips describe a composed frame only.
    stripsPending = false;
}

void SpectrumAnalyzer::paintCurves (juce::Graphics& g) const
{
    // Curves paint in the stored draw order, later ones over earlier ones; unknown types draw
    // nothing.
    for (const auto type : drawOrder)
    {
        switch (type)
        {
            case CurveDrawOrder::Primary:
                if (primaryVisible)
                    paintSinglePath (g, primaryPath, primaryColour);
                break;
            case CurveDrawOrder::Secondary:
                if (secondaryVisible)
                    paintSinglePath (g, secondaryPath, secondaryColour);
                break;
            case CurveDrawOrder::Ghost:
                paintGhost (g);
                break;
            case CurveDrawOrder::PeakHold:
                paintPeaks (g);
                break;
            case CurveDrawOrder::ReferenceLines:
                referenceLines.paint (g, getPlotArea(), displayRange, slope, splitView);
                break;
            default:
                break;
        }
    }
}

bool SpectrumAnalyzer::fillDirectly (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& pathTransform,
                                     juce::Colour colour) const
{
    // Without a direct target, or with a non-ARGB one, the graphics context fills and false is
    // returned. true means the fill was handled here, including when the path misses the clip and
    // nothing is drawn.
    if (directTarget.pixels == nullptr || directTarget.pixels->pixelFormat != juce::Image::ARGB)
    {
        g.setColour (colour);
        g.fillPath (path, pathTransform);
        return false;
    }

    // The steps of the framework's own path fill: the same edge table, clipped the same way.
    const auto transform = pathTransform.followedBy (directTarget.transform);
    if (path.isEmpty() || directTarget.clip.isEmpty()
        || ! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (directTarget.clip))
        return true;

    // The edge table covers the clip as the framework's fill would, and SolidFill blends the
    // colour into each covered run.
    const juce::EdgeTable edges (directTarget.clip, path, transform);
    SolidFill fill { *directTarget.pixels, colour.getPixelARGB().getNativeARGB() };
    iterateWithin (edges, fill, directTarget.strips);
    return true;
}

void SpectrumAnalyzer::strokeDirectly (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& pathTransform,
                                       juce::Colour colour) const
{
    // Without a direct target, the graphics context strokes the path at width 1.
    if (directTarget.pixels == nullptr)
    {
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.0f), pathTransform);
        return;
    }

    // The outline is made once per render and filled in each band.
    for (size_t i = 0; i < strokeOutlineCount; ++i)
    {
        // A path already stroked in an earlier band reuses its outline, matched by the path's
        // address.
        if (strokeOutlines[i].source == &path)
        {
            fillDirectly (g, strokeOutlines[i].outline, {}, colour);
            return;
        }
    }

    // Takes a free slot from the fixed array, or the spare when all are used; the spare is
    // overwritten each time.
    auto& slot = strokeOutlineCount < strokeOutlines.size() ? strokeOutlines[strokeOutlineCount++] : spareStrokeOutline;
    slot.source = &path;
    // As the graphics context strokes: the outline at the device's accuracy, then filled.
    const auto& t = directTarget.transform;
    // Outline accuracy follows the target's scale: a uniform scale of 2 has determinant 4, giving
    // accuracy 2.
    const float accuracy = t.isOnlyTranslation() ? 1.0f : std::sqrt (std::abs (t.getDeterminant()));
    juce::PathStrokeType (1.0f).createStrokedPath (slot.outline, path, pathTransform, accuracy);
    fillDirectly (g, slot.outline, {}, colour);
}

bool SpectrumAnalyzer::fillGradientDirectly (const juce::Path& path, const juce::AffineTransform& pathTransform,
                                             const juce::ColourGradient& gradient) const
{
    // false sends the caller back to the graphics context's gradient fill.
    if (directTarget.pixels == nullptr || directTarget.pixels->pixelFormat != juce::Image::ARGB || directTarget.clip.isEmpty())
        return false;

    // The steps of the framework's own gradient fill: the same edge table, lookup table and
    // row colours; only the blending of a row's runs is done here.
    const auto transform = pathTransform.followedBy (directTarget.transform);
    if (! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (directTarget.clip))
        return true;

    auto g2 = gradient;
    // Half a pixel is taken off. A transform that only translates is folded into the gradient's
    // points, leaving the identity.
    auto t = directTarget.transform.translated (-0.5f, -0.5f);
    if (t.isOnlyTranslation())
    {
        g2.point1.applyTransform (t);
        g2.point2.applyTransform (t);
        t = juce::AffineTransform();
    }

    juce::HeapBlock<juce::PixelARGB> lookupTable;
    const int entries = g2.createLookupTable (t, lookupTable);
    juce::RenderingHelpers::GradientPixelIterators::Linear rows (g2, t, lookupTable, entries - 1);
    // Only a vertical gradient can be filled one row colour at a time; anything else falls back.
    if (! rows.vertical || entries <= 0)
        return false;

    const juce::EdgeTable edges (directTarget.clip, path, transform);
    VerticalGradientFill fill { *directTarget.pixels, rows };
    iterateWithin (edges, fill, directTarget.strips);
    return true;
}

void SpectrumAnalyzer::paintSinglePath (juce::Graphics& g, const juce::Path& path, const juce::Colour& colour) const
{
    // Brightness above 1 brightens the colour, while below 1 it only lowers alpha. At brightness 1
    // a solid fill has alpha 0.5 and the stroke keeps the colour's own alpha; at 2 the fill is
    // opaque.
    const float b = displayBrightness;
    const auto bright = colour.withMultipliedBrightness (std::max (b, 1.0f));
    const auto origin = juce::AffineTransform::translation (plotX, plotY);

    if (fillMode == SpectrumFillMode::Solid)
    {
        fillDirectly (g, path, origin, bright.withAlpha (std::min (0.5f * b, 1.0f)));
    }
    else if (fillMode == SpectrumFillMode::Gradient)
    {
        // A vertical gradient is filled a whole row at a time; a stretched image fill would
        // be resampled pixel by pixel, which at device resolution took most of a frame.
        const juce::ColourGradient gradient (bright.withAlpha (std::min (0.3f * b, 1.0f)), 0.0f, plotY,
                                             colour.withAlpha (0.0f), 0.0f, plotY + plotHeight, false);
        // The gradient runs from 30% alpha times brightness at the plot's top to transparent at
        // its bottom. When the direct fill declines, the context fills it.
        if (! fillGradientDirectly (path, origin, gradient))
        {
            g.setGradientFill (gradient);
            g.fillPath (path, origin);
        }
    }

    // The outline stroke is drawn last, over the fill.
    strokeDirectly (g, path, origin, bright.withMultipliedAlpha (b));
}

void SpectrumAnalyzer::paintGhost (juce::Graphics& g) const
{
    // Nothing is drawn while the ghost is hidden or its primary path is empty.
    if (! ghostVisible || ghostPrimaryPath.isEmpty())
        return;

    const auto origin = juce::AffineTransform::translation (plotX, plotY);
    const auto draw = [&] (const juce::Path& path, juce::Colour colour)
    {
        // Reference curves get a faint fill and a stronger stroke, secondary first so that primary
        // lies on top.
        fillDirectly (g, path, origin, colour.withAlpha (0.08f));
        strokeDirectly (g, path, origin, colour.withAlpha (0.35f));
    };

    if (secondaryVisible)
        draw (ghostSecondaryPath, refSecondaryColour);
    if (primaryVisible)
        draw (ghostPrimaryPath, refPrimaryColour);
}

void SpectrumAnalyzer::paintPeakHold (juce::Graphics& g, const juce::Path& path, juce::Colour colour) const
{
    const float b = displayBrightness;
    // Peak lines use the curve colour moved 45% toward white, brightened above brightness 1, at
    // alpha 0.8 times brightness.
    strokeDirectly (g, path, juce::AffineTransform::translation (plotX, plotY),
                    colour.interpolatedWith (juce::Colours::white, 0.45f)
                        .withMultipliedBrightness (std::max (b, 1.0f))
                        .withAlpha (std::min (0.8f * b, 1.0f)));
}

void SpectrumAnalyzer::paintPeaks (juce::Graphics& g) const
{
    if (! infinitePeak)
        return;

    // Reference peaks are drawn first, then live peaks, each secondary before primary.
    if (ghostVisible)
    {
        if (secondaryVisible)
            paintPeakHold (g, ghostPeakSecondaryPath, refSecondaryColour);
        if (primaryVisible)
            paintPeakHold (g, ghostPeakPrimaryPath, refPrimaryColour);
    }
    if (secondaryVisible)
        paintPeakHold (g, peakSecondaryPath, secondaryColour);
    if (primaryVisible)
        paintPeakHold (g, peakPrimaryPath, primaryColour);
}

//==============================================================================
// Overlays

namespace
{
// The framework fills a path over the whole clip's bounds and then cuts out every gap between
// its rectangles, which under the strips of a curve frame's repaint cost far more than the
// path. Clipped first to the area it draws in (and a pixel around it), a path's fill sees
// only the rectangles there and gives the same pixels.
struct ClipTo
{
    // The clip shrinks to the area plus two pixels around it for the object's lifetime and is
    // restored when it is destroyed.
    ClipTo (juce::Graphics& graphics, juce::Rectangle<float> area) : state (graphics)
    {
        graphics.reduceClipRegion (area.getSmallestIntegerContainer().expanded (2));
    }

    juce::Graphics::ScopedSaveState state;
};
} // namespace

void SpectrumAnalyzer::paintOverlays (juce::Graphics& g) const
{
    // The audition filter comes first, then band hover, solo band, hover readout and piano key,
    // each over the last.
    if (auditFilter.active && ! auditFilter.responsePath.isEmpty())
        auditFilter.paint (g, getPlotArea(), displayRange, backgroundColour);

    paintBandHover (g);
    paintSoloBand (g);
    paintHoverReadout (g);
    paintPianoKey (g);
}

void SpectrumAnalyzer::paintBandHover (juce::Graphics& g) const
{
    // Band hover hides during a solo.
    if (! bandHintsVisible || hoveredBand < 0 || hoveredBand >= static_cast<int> (kBands.size()) || soloBand >= 0)
        return;

    const auto& band = kBands[static_cast<size_t> (hoveredBand)];
    // The band is cut to the visible frequency range; a band entirely outside the range draws
    // nothing.
    const float low = std::max (band.lowHz, displayRange.minFreq);
    const float high = std::min (band.highHz, displayRange.maxFreq);
    if (! (low < high))
        return;

    const float x0 = plotX + displayRange.frequencyToX (low, plotWidth);
    const float x1 = plotX + displayRange.frequencyToX (high, plotWidth);
    g.setColour (ColorPalette::blueAccent.withAlpha (0.18f));
    g.fillRect (juce::Rectangle<float> (x0, static_cast<float> (SpectrumGrid::kBandStripTop), x1 - x0,
                                        static_cast<float> (SpectrumGrid::kBandStripHeight)));
}

void SpectrumAnalyzer::paintSoloBand (juce::Graphics& g) const
{
    if (soloBand < 0 || ! (soloBandLow < soloBandHigh))
        return;

    const float low = std::max (soloBandLow, displayRange.minFreq);
    const float high = std::min (soloBandHigh, displayRange.maxFreq);
    if (! (low < high))
        return;

    const auto k = soloReject ? juce::Colour (kRejectColour) : ColorPalette::blueAccent;
    const float x0 = plotX + displayRange.frequencyToX (low, plotWidth);
    const float x1 = plotX + displayRange.frequencyToX (high, plotWidth);
    const float bottom = plotY + plotHeight;

    // A vertical tint across the band, from clear at the top to 15% at the bottom.
    g.setGradientFill (juce::ColourGradient (k.withAlpha (0.0f), 0.0f, plotY, k.withAlpha (0.15f), 0.0f, bottom, false));
    g.fillRect (juce::Rectangle<float> (x0, plotY, x1 - x0, plotHeight));

    g.setColour (k.withAlpha (0.6f));
    const auto edge = [&] (float x)
    {
        // Rejected bands get dashed edges clipped to a 2-px column; passed bands get a solid pixel
        // at the truncated x.
        if (soloReject)
        {
            const ClipTo clipTo (g, { x - 1.0f, plotY, 2.0f, plotHeight });
            const float dashes[] = { 4.0f, 3.0f };
            g.drawDashedLine (juce::Line<float> (x, plotY, x, bottom), dashes, 2, 1.0f);
        }
        else
        {
            g.fillRect (juce::Rectangle<float> (std::trunc (x), plotY, 1.0f, plotHeight));
        }
    };

    // An edge is drawn only where the band's own edge lies inside the range, so a band cut by the
    // range shows no edge at the cut.
    if (soloBandLow > displayRange.minFreq)
        edge (x0);
    if (soloBandHigh < displayRange.maxFreq)
        edge (x1);
}

juce::Rectangle<float> SpectrumAnalyzer::readoutBounds() const
{
    const auto font = Typography::makeFixedFont (14.0f * Typography::textScale);
    const float h = std::ceil (font.getHeight());
    // The box fits the widest of the three lines plus 20 px of padding, at least kMinBoxWidth, and
    // three rows tall plus 26 px. boxBounds places it near the pointer within the plot.
    const float textWidth = std::max ({ JuceCompat::getStringWidth (font, SpectrumTooltip::frequencyText (hoverFrequency)),
                                        JuceCompat::getStringWidth (font, SpectrumTooltip::levelText (hoverLevelDb)),
                                        JuceCompat::getStringWidth (font, SpectrumTooltip::freqToNote (hoverFrequency)) });
    const float w = std::max (SpectrumTooltip::kMinBoxWidth, textWidth + 20.0f);
    return SpectrumTooltip::boxBounds (hoverPosition, w, 3.0f * h + 26.0f, getPlotArea());
}

void SpectrumAnalyzer::paintHoverReadout (juce::Graphics& g) const
{
    if (! hoverActive)
        return;

    const float lane = laneHeight (plotHeight);
    g.setColour (ColorPalette::textMuted.withAlpha (0.4f));
    // A one-pixel vertical line marks the pointer. In split view the horizontal line sits at the
    // hovered level in both lanes; otherwise it sits at the pointer.
    g.fillRect (juce::Rectangle<float> (std::trunc (hoverPosition.x), plotY, 1.0f, plotHeight));
    if (splitView)
    {
        for (const float top : { plotY, plotY + lane })
            g.fillRect (juce::Rectangle<float> (plotX, std::trunc (displayRange.levelToY (hoverLevelDb, top, lane)),
                                                plotWidth, 1.0f));
    }
    else
    {
        g.fillRect (juce::Rectangle<float> (plotX, std::trunc (hoverPosition.y), plotWidth, 1.0f));
    }

    if (! showTooltip)
        return;

    // Dots sit on each visible display curve at the bin nearest the hover frequency: 1000 Hz at
    // 5.86 Hz per bin is bin 171. The bin is kept within 1..numBins-1.
    if (currentSampleRate > 0.0 && numBins > 1)
    {
        const double binHz = currentSampleRate / fftSize;
        const int bin = std::clamp (static_cast<int> (std::lround (hoverFrequency / binHz)), 1, numBins - 1);
        const auto dot = [&] (const std::vector<float>& levels, float top, juce::Colour colour)
        {
            if (static_cast<size_t> (bin) >= levels.size())
                return;
            const float y = displayRange.levelToY (levels[static_cast<size_t> (bin)], top, lane);
            const juce::Rectangle<float> area (hoverPosition.x - 3.0f, y - 3.0f, 6.0f, 6.0f);
            const ClipTo clipTo (g, area);
            g.setColour (colour.withAlpha (0.9f));
            g.fillEllipse (area);
        };
        if (primaryVisible)
            dot (displayPrimary, plotY, primaryColour);
        if (secondaryVisible)
            dot (displaySecondary, plotY + secondaryOffset (plotHeight), secondaryColour);
    }

    const auto font = Typography::makeFixedFont (14.0f * Typography::textScale);
    const float h = std::ceil (font.getHeight());
    const auto box = readoutBounds();

    {
        const ClipTo clipTo (g, box);
        g.setColour (backgroundColour.withAlpha (0.9f));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (ColorPalette::border.withAlpha (0.5f));
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }

    // Frequency and level rows are drawn in light text and the note in green, each row the font
    // height plus 4 px below the last.
    g.setFont (font);
    const juce::String rows[] = { SpectrumTooltip::frequencyText (hoverFrequency),
                                  SpectrumTooltip::levelText (hoverLevelDb),
                                  SpectrumTooltip::freqToNote (hoverFrequency) };
    for (int k = 0; k < 3; ++k)
    {
        g.setColour (k < 2 ? ColorPalette::textLight : ColorPalette::primaryGreen);
        g.drawText (rows[k],
                    juce::Rectangle<float> (std::trunc (box.getX()) + 10.0f,
                                            std::trunc (box.getY()) + 7.0f + static_cast<float> (k) * (h + 4.0f),
                                            box.getWidth() - 20.0f, h + 4.0f),
                    juce::Justification::centredLeft, true);
    }
}

void SpectrumAnalyzer::paintPianoKey (juce::Graphics& g) const
{
    const auto& r = displayRange;
    if (! pianoKeyboardVisible || ! hoverActive || ! (plotWidth > 0.0f) || ! (r.minFreq < r.maxFreq)
        || hoverFrequency < r.minFreq || hoverFrequency > r.maxFreq)
        return;

    const float f = hoverFrequency;
    // The note number counts from 440 Hz at note 69 and is clamped to 0..127: 261.6 Hz gives 12 *
    // log2(0.595) + 69 = 60.
    const int n = f > 0.000001f ? std::clamp (static_cast<int> (std::lround (12.0f * std::log2 (f / 440.0f) + 69.0f)), 0, 127)
                                : 0;

    float lower, upper, keyHeight;
    const auto stripHeight = static_cast<float> (kPianoStripHeight);
    // A black key spans its half-width either side of the note, at a share of the strip's height.
    // A white key reaches to the neighbouring black key's centre, or half a step where there is
    // none, at full height.
    if (SpectrumGrid::isBlackKey (n))
    {
        lower = static_cast<float> (n) - SpectrumGrid::kPianoBlackKeyHalfWidth;
        upper = static_cast<float> (n) + SpectrumGrid::kPianoBlackKeyHalfWidth;
        keyHeight = SpectrumGrid::kPianoBlackKeyShare * stripHeight;
    }
    else
    {
        lower = SpectrumGrid::isBlackKey (n - 1) ? static_cast<float> (n - 1) : static_cast<float> (n) - 0.5f;
        upper = SpectrumGrid::isBlackKey (n + 1) ? static_cast<float> (n + 1) : static_cast<float> (n) + 0.5f;
        keyHeight = stripHeight;
    }

    const auto noteX = [&] (float note)
    {
        return plotX + r.frequencyToX (std::clamp (SpectrumGrid::noteToFrequency (note), r.minFreq, r.maxFreq), plotWidth);
    };

    const float stripTop = plotY + plotHeight;
    const juce::Rectangle<float> strip (plotX, stripTop, plotWidth, stripHeight);
    float x0 = noteX (lower);
    float x1 = noteX (upper);
    // A key narrower than 2 px is widened to 2 px about its centre.
    if (x1 - x0 < 2.0f)
    {
        const float centre = (x0 + x1) * 0.5f;
        x0 = centre - 1.0f;
        x1 = centre + 1.0f;
    }

    g.setColour (ColorPalette::blueAccent.withAlpha (0.55f));
    g.fillRect (juce::Rectangle<float> (x0, stripTop, x1 - x0, keyHeight).getIntersection (strip));
    g.setColour (ColorPalette::blueAccent);
    // A full-height 1-px line marks the exact hover frequency.
    g.fillRect (juce::Rectangle<float> (std::round (plotX + r.frequencyToX (f, plotWidth)), stripTop, 1.0f, stripHeight));
}

//==============================================================================
// IVisualizerControls and ISpectrumControls

void SpectrumAnalyzer::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    // Visibility changes what the frame holds, so the curves are redrawn.
    curvesChanged();
}

void SpectrumAnalyzer::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    curvesChanged();
}

void SpectrumAnalyzer::setGhostVisible (bool visible)
{
    // Shown again: start from the newest reference curves instead of easing in from stale ones.
    if (visible && ! ghostVisible)
    {
        ghostDisplayPrimary = ghostLatestPrimary;
        ghostDisplaySecondary = ghostLatestSecondary;
    }

    ghostVisible = visible;
    curvesChanged();
}

void SpectrumAnalyzer::setFrozen (bool shouldFreeze)
{
    // Freezing only stops analysis: processDrainedData then drains the reference ring and shows
    // nothing new.
    frozen = shouldFreeze;
}

void SpectrumAnalyzer::setChannelMode (int mode)
{
    // The sanitised mode goes to the processor, and every curve is cleared, since the old curves
    // came from another channel mix.
    channelMode = sanitiseChannelMode (mode);
    fftProcessor.channelMode = channelMode;
    clearAllCurves();
}

void SpectrumAnalyzer::setInfinitePeak (bool enabled)
{
    // Turning peak hold on or off clears the curves, so peaks start from the floor.
    infinitePeak = enabled;
    clearAllCurves();
}

void SpectrumAnalyzer::setBandFilter (bool enabled, float centreHz, float q, bool reject)
{
    // Passes the request straight to the listener and leaves the solo state here untouched.
    if (onBandFilterChanged)
        onBandFilterChanged (enabled, centreHz, q, reject);
}

//==============================================================================
// Range settings

void SpectrumAnalyzer::setDbRange (float minDb, float maxDb)
{
    displayRange.minDb = minDb;
    // The processor's floor follows the new minimum, and the maximum stays at least 1 dB above it:
    // -60 and -80 give -60..-59.
    fftProcessor.floorDb = minDb;
    displayRange.maxDb = std::max (maxDb, minDb + 1.0f);
    rebuildGridImage();
    rebuildPathsForLayout();
    repaintWide();
}

void SpectrumAnalyzer::applyTopFrequency()
{
    // Following Nyquist takes half the rate, so 96 kHz gives 48 kHz; otherwise the requested top
    // is used. A NaN or infinite top falls back to 20 kHz, and 400 kHz caps it.
    float top = (followNyquist && currentSampleRate > 0.0) ? static_cast<float> (currentSampleRate * 0.5)
                                                           : requestedMaxFreq;
    if (! std::isfinite (top))
        top = kFallbackTopFrequency;
    top = std::min (top, kMaxTopFrequency);

    // The top stays at least 1 Hz above the bottom, and the log span is recomputed for it.
    displayRange.maxFreq = std::max (top, displayRange.minFreq + 1.0f);
    displayRange.log2Span = std::log2 (displayRange.maxFreq / displayRange.minFreq);

    if (plotWidth > 0.0f)
        precomputeBinPositions();
    rebuildGridImage();
    rebuildPathsForLayout();
    repaintWide();
}

void SpectrumAnalyzer::setFreqRange (float minHz, float maxHz)
{
    // max() with a NaN first keeps 1 Hz.
    requestedMinFreq = std::max (1.0f, minHz);
    // An infinite minimum also falls back to 1 Hz.
    if (! std::isfinite (requestedMinFreq))
        requestedMinFreq = 1.0f;
    displayRange.minFreq = requestedMinFreq;
    // The maximum is stored as asked and bounded in applyTopFrequency.
    requestedMaxFreq = maxHz;
    applyTopFrequency();
}

void SpectrumAnalyzer::setFollowNyquist (bool follow)
{
    // An unchanged setting returns without a rebuild.
    if (follow == followNyquist)
        return;

    followNyquist = follow;
    applyTopFrequency();
}

void SpectrumAnalyzer::applyFreqRange()
{
    applyTopFrequency();
}

void SpectrumAnalyzer::setFillMode (SpectrumFillMode mode)
{
    fillMode = mode;
    curvesChanged();
}

void SpectrumAnalyzer::setHighDpiSpectrum (bool enabled)
{
    highDpiSpectrum = enabled;
    curvesChanged();
}

void SpectrumAnalyzer::setShowTooltip (bool show)
{
    showTooltip = show;
    repaintWide();
}

void SpectrumAnalyzer::setCurveSimplify (bool enabled)
{
    curveSimplify = enabled;
    curvesChanged();
}

void SpectrumAnalyzer::setDisplayBrightness (float brightness)
{
    // NaN lands on 0.
    displayBrightness = brightness > 0.0f ? std::min (brightness, 2.0f) : 0.0f;
    curvesChanged();
}

void SpectrumAnalyzer::setFrequencyScale (FrequencyScale scale)
{
    // Anything other than Linear counts as logarithmic, and the same scale again does nothing.
    const auto wanted = scale == FrequencyScale::Linear ? FrequencyScale::Linear : FrequencyScale::Logarithmic;
    if (wanted == displayRange.scale)
        return;

    displayRange.scale = wanted;
    if (plotWidth > 0.0f)
        precomputeBinPositions();
    rebuildGridImage();
    rebuildPathsForLayout();
    repaintWide();
}

void SpectrumAnalyzer::setSplitView (bool split)
{
    if (split == splitView)
        return;

    splitView = split;
    rebuildGridImage();
    rebuildPathsForLayout();
    repaintWide();
}

//==============================================================================
// Colours

void SpectrumAnalyzer::setPrimaryColour (juce::Colour c)
{
    primaryColour = c;
    curvesChanged();
}

void SpectrumAnalyzer::setSecondaryColour (juce::Colour c)
{
    secondaryColour = c;
    curvesChanged();
}

void SpectrumAnalyzer::setRefPrimaryColour (juce::Colour c)
{
    refPrimaryColour = c;
    curvesChanged();
}

void SpectrumAnalyzer::setRefSecondaryColour (juce::Colour c)
{
    refSecondaryColour = c;
    curvesChanged();
}

//==============================================================================
// FFT settings

void SpectrumAnalyzer::setFftOrder (int order)
{
    // The rings' storage is sized for the largest order, so nothing outside 8..16 may pass.
    fftOrder = std::clamp (order, kMinOrder, kMaxOrder);
    // Size, bins and hop follow the order: order 13 gives 8192 points, 4097 bins and, with overlap
    // 4, a 2048 hop.
    fftSize = 1 << fftOrder;
    // Two frames, and never less than two ticks at the highest rate: at small sizes 2N is
    // shorter than one tick and the rings would drop samples on every tick.
    ringCapacity = std::max (2 * fftSize, minFifoWorkingSize);
    numBins = fftSize / 2 + 1;
    hopSize = std::max (1, fftSize / overlapFactor);

    // The processor is resized at the current floor and rate before its smoothing and slope gains
    // are set again.
    fftProcessor.setFftOrder (fftOrder, displayRange.minDb);
    fftProcessor.sampleRate = currentSampleRate;
    fftProcessor.setSmoothing (fftProcessor.getSmoothingMode());
    fftProcessor.precomputeSlopeGains();

    ring.resizeHistory (historyLength());
    // No frame runs until a full frame of new samples has arrived.
    warmupRemaining = fftSize;
    hopCounter = 0;

    const float floor = displayRange.minDb;
    fillWith (latestPrimary, numBins, floor);
    fillWith (latestSecondary, numBins, floor);
    fillWith (displayPrimary, numBins, floor);
    fillWith (displaySecondary, numBins, floor);
    resetDisplayOnNextFrame = true;

    ghostRing.resizeHistory (historyLength());
    ghostHopCounter = 0;
    fillWith (ghostLatestPrimary, numBins, floor);
    fillWith (ghostLatestSecondary, numBins, floor);
    fillWith (ghostDisplayPrimary, numBins, floor);
    fillWith (ghostDisplaySecondary, numBins, floor);
    resetGhostDisplayOnNextFrame = true;

    fillWith (peakPrimary, numBins, floor);
    fillWith (peakSecondary, numBins, floor);
    fillWith (ghostPeakPrimary, numBins, floor);
    fillWith (ghostPeakSecondary, numBins, floor);

    // The rings' own handshake with the audio thread; waiting samples of the old size are dropped.
    ring.setWorkingSize (ringCapacity);
    ghostRing.setWorkingSize (ringCapacity);

    if (plotWidth > 0.0f)
    {
        precomputeBinPositions();
        rebuildGridImage();
    }

    curvesChanged();
}

void SpectrumAnalyzer::setOverlapFactor (int factor)
{
    hopCounter = 0;
    // The factor is clamped to 2..64, so the hop lies between half and 1/64 of a frame and is at
    // least one sample; the counter restarts.
    overlapFactor = std::clamp (factor, 2, 64);
    hopSize = std::max (1, fftSize / overlapFactor);
}

void SpectrumAnalyzer::setSmoothing (SmoothingMode mode)
{
    // The processor takes the mode as its integer value.
    smoothingMode = mode;
    fftProcessor.setSmoothing (static_cast<int> (mode));
    curvesChanged();
}

void SpectrumAnalyzer::setCurveDecay (float decay)
{
    // Decay is kept in 0..1, with NaN giving 0. It acts on later frames only, so no redraw is
    // asked for.
    curveDecay = decay > 0.0f ? std::min (decay, 1.0f) : 0.0f;
    fftProcessor.decay = curveDecay;
}

void SpectrumAnalyzer::setSlope (float dbPerOctave)
{
    // The slope is clamped to ±9 dB per octave, with non-finite values giving 0. The processor
    // recomputes its gains, and the guide lines tilt with it on the next paint.
    slope = std::isfinite (dbPerOctave) ? std::clamp (dbPerOctave, -9.0f, 9.0f) : 0.0f;
    fftProcessor.slope = slope;
    fftProcessor.precomputeSlopeGains();
    curvesChanged();
}

//==============================================================================
// Guide lines

void SpectrumAnalyzer::setReferenceLineCount (int count)
{
    if (count == referenceLines.count)
        return;

    const int target = std::clamp (count, 0, ReferenceLines::kMaxLines);
    while (referenceLines.count < target)
    {
        referenceLines[referenceLines.count] = ReferenceLines::makeAddedLine (referenceLines.count);
        ++referenceLines.count;
    }
    while (referenceLines.count > target)
    {
        --referenceLines.count;
        referenceLines[referenceLines.count] = ReferenceLines::makeAddedLine (referenceLines.count);
    }

    curvesChanged();
}

int SpectrumAnalyzer::addReferenceLine()
{
    // Returns -1 when all six slots are in use, and otherwise the new slot's index.
    if (referenceLines.count >= ReferenceLines::kMaxLines)
        return -1;

    const int index = referenceLines.count;
    referenceLines[index] = ReferenceLines::makeAddedLine (index);
    ++referenceLines.count;
    curvesChanged();
    return index;
}

void SpectrumAnalyzer::removeReferenceLine (int index)
{
    if (! validLine (index))
        return;

    // Later lines shift down one slot in order, and the freed last slot goes back to the default.
    for (int i = index; i + 1 < referenceLines.count; ++i)
        referenceLines[i] = referenceLines[i + 1];

    --referenceLines.count;
    referenceLines[referenceLines.count] = ReferenceLines::makeAddedLine (referenceLines.count);
    curvesChanged();
}

void SpectrumAnalyzer::setReferenceLineSlope (int index, float dbPerOctave)
{
    if (! validLine (index))
        return;

    // The slope is kept within ±12 dB per octave, with a non-finite value giving 0.
    referenceLines[index].slope = std::isfinite (dbPerOctave) ? std::clamp (dbPerOctave, -12.0f, 12.0f) : 0.0f;
    curvesChanged();
}

float SpectrumAnalyzer::getReferenceLineSlope (int index) const
{
    // Invalid indices read as 0 dB per octave here, and as 0 dB, grey, an empty label or disabled
    // in the getters below.
    return validLine (index) ? referenceLines[index].slope : 0.0f;
}

void SpectrumAnalyzer::setReferenceLineEnabled (int index, bool enabled)
{
    if (! validLine (index))
        return;

    referenceLines[index].enabled = enabled;
    curvesChanged();
}

bool SpectrumAnalyzer::isReferenceLineEnabled (int index) const
{
    return validLine (index) && referenceLines[index].enabled;
}

void SpectrumAnalyzer::setReferenceLineAnchorDb (int index, float db)
{
    if (! validLine (index))
        return;

    referenceLines[index].anchorDb = db;
    curvesChanged();
}

float SpectrumAnalyzer::getReferenceLineAnchorDb (int index) const
{
    return validLine (index) ? referenceLines[index].anchorDb : 0.0f;
}

void SpectrumAnalyzer::setReferenceLineColour (int index, juce::Colour c)
{
    if (! validLine (index))
        return;

    referenceLines[index].colour = c;
    curvesChanged();
}

juce::Colour SpectrumAnalyzer::getReferenceLineColour (int index) const
{
    return validLine (index) ? referenceLines[index].colour : juce::Colours::grey;
}

void SpectrumAnalyzer::setReferenceLineLabel (int index, const juce::String& label)
{
    if (! validLine (index))
        return;

    referenceLines[index].label = label;
    curvesChanged();
}

juce::String SpectrumAnalyzer::getReferenceLineLabel (int index) const
{
    return validLine (index) ? referenceLines[index].label : juce::String();
}
