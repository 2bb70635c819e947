#pragma once

#include "core/AudioRingBuffer.h"
#include "core/CurveDrawOrder.h"
#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "ui/editor/HintManager.h"
#include "ui/look/ToggleButton.h"
#include "ui/views/AudioVisualizerBase.h"
#include "ui/views/AuditFilter.h"
#include "ui/views/BandImage.h"
#include "ui/views/DisplayRange.h"
#include "ui/views/FFTProcessor.h"
#include "ui/views/ISpectrumControls.h"
#include "ui/views/ISpectrumDisplaySettings.h"
#include "ui/views/ReferenceLines.h"
#include "ui/views/StripRegion.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

// The spectrum view: analyses the input and the reference signal on its timer, keeps the
// live, reference and peak-hold curves as paths, and draws them over a cached grid. Its
// display settings and controls are reached through the interfaces it implements.
// Everything but the two pushes runs on the message thread.
class SpectrumAnalyzer : public AudioVisualizerBase,
                         public IAudioDataSink,
                         public IGhostDataSink,
                         public ISpectrumControls,
                         public ISpectrumDisplaySettings
{
public:
    static constexpr int kFifoSize = 131072; // 2N at the largest order
    static constexpr int kHistoryLength = 8192;
    static constexpr int kMinOrder = 8;
    static constexpr int kMaxOrder = 16;
    static constexpr float kPlotLeft = 40.0f;
    static constexpr float kPlotTop = 24.0f;
    static constexpr int kLeftMargin = 40;
    static constexpr int kRightMargin = 22;
    static constexpr int kBottomMargin = 26;
    static constexpr int kTopMargin = 24;
    static constexpr int kPianoStripHeight = 16;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    // Callback ports, assigned by the owner; unassigned ones are skipped.
    std::function<void (bool on, float frequencyHz, float q)> onAuditionFilterChanged;
    std::function<void (bool on, float centreHz, float q, bool reject)> onBandFilterChanged;
    std::function<void (bool)> onFullscreenToggled;
    std::function<void()> onDbRangeChanged;

    // The corner fullscreen button's state, set without calling onFullscreenToggled.
    void setFullscreenButtonState (bool on) { fullscreenButton.setToggleState (on, juce::dontSendNotification); }
    bool getFullscreenButtonState() const noexcept { return fullscreenButton.getToggleState(); }

    // Whoever changes it calls onDrawOrderChanged, so a frozen or silent view restacks too.
    CurveDrawOrder drawOrder { CurveDrawOrder::Primary, CurveDrawOrder::Secondary, CurveDrawOrder::Ghost,
                               CurveDrawOrder::PeakHold, CurveDrawOrder::ReferenceLines };
    std::function<void()> onDrawOrderChanged;

    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The area a hover move repaints: the plot and, when shown, the piano strip under it.
    juce::Rectangle<int> hoverRepaintArea() const;
    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }
    void setBandHintsVisible (bool visible);
    void setPianoKeyboardVisible (bool visible);
    void applyTheme();

    // Whether the reference is monitored in place of the mix; stored only (nothing draws it).
    void setReferenceMonitoring (bool monitoring) noexcept { referenceMonitoring = monitoring; }
    bool isReferenceMonitoring() const noexcept { return referenceMonitoring; }

    // Sinks.
    void pushStereoData (const juce::AudioBuffer<float>& block) override;
    void pushGhostData (const juce::AudioBuffer<float>& block) override;
    void setSampleRate (double rate) override;

    // Called after several settings were changed at once.
    void rebuildGridImage();
    void rebuildPathsForLayout();
    void precomputeBinPositions();
    void clearAllCurves();
    void applyFreqRange();

    // IVisualizerControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldFreeze) override;
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setSidechainAvailable (bool available) override { sidechainAvailable = available; }

    // ISpectrumControls
    void setInfinitePeak (bool enabled) override;
    bool isInfinitePeakEnabled() const override { return infinitePeak; }
    void setBandFilter (bool enabled, float centreHz, float q, bool reject) override;

    // IRangeSettings
    void setDbRange (float minDb, float maxDb) override;
    void setFreqRange (float minHz, float maxHz) override;
    float getMinDb() const override { return displayRange.minDb; }
    float getMaxDb() const override { return displayRange.maxDb; }
    float getMinFreq() const override { return displayRange.minFreq; }
    float getMaxFreq() const override { return requestedMaxFreq; }
    void setFollowNyquist (bool follow) override;
    bool getFollowNyquist() const override { return followNyquist; }
    float getDisplayedMaxFreq() const override { return displayRange.maxFreq; }

    // ISpectrumDisplaySettings
    void setFillMode (SpectrumFillMode mode) override;
    SpectrumFillMode getFillMode() const override { return fillMode; }
    void setHighDpiSpectrum (bool enabled) override;
    void setShowTooltip (bool show) override;
    bool getShowTooltip() const override { return showTooltip; }
    void setInterpolationEnabled (bool enabled) override { interpolationEnabled = enabled; }
    bool getInterpolationEnabled() const override { return interpolationEnabled; }
    void setCurveSimplify (bool enabled) override;
    bool getCurveSimplify() const override { return curveSimplify; }
    void setDisplayBrightness (float brightness) override;
    float getDisplayBrightness() const override { return displayBrightness; }
    void setFrequencyScale (FrequencyScale scale) override;
    FrequencyScale getFrequencyScale() const override { return displayRange.scale; }
    void setSplitView (bool split) override;
    bool isSplitView() const override { return splitView; }

    // IColorSettings
    void setPrimaryColour (juce::Colour c) override;
    void setSecondaryColour (juce::Colour c) override;
    void setRefPrimaryColour (juce::Colour c) override;
    void setRefSecondaryColour (juce::Colour c) override;
    juce::Colour getPrimaryColour() const override { return primaryColour; }
    juce::Colour getSecondaryColour() const override { return secondaryColour; }
    juce::Colour getRefPrimaryColour() const override { return refPrimaryColour; }
    juce::Colour getRefSecondaryColour() const override { return refSecondaryColour; }

    // IFftSettings
    void setFftOrder (int order) override;
    int getFftOrder() const override { return fftOrder; }
    void setOverlapFactor (int factor) override;
    int getOverlapFactor() const override { return overlapFactor; }
    void setSmoothing (SmoothingMode mode) override;
    SmoothingMode getSmoothing() const override { return smoothingMode; }
    void setCurveDecay (float decay) override;
    float getCurveDecay() const override { return curveDecay; }
    void setSlope (float dbPerOctave) override;
    float getSlope() const override { return slope; }

    // IReferenceLineSettings
    int getReferenceLineCount() const override { return referenceLines.count; }
    void setReferenceLineCount (int count) override;
    int addReferenceLine() override;
    void removeReferenceLine (int index) override;
    void setReferenceLineSlope (int index, float dbPerOctave) override;
    float getReferenceLineSlope (int index) const override;
    void setReferenceLineEnabled (int index, bool enabled) override;
    bool isReferenceLineEnabled (int index) const override;
    void setReferenceLineAnchorDb (int index, float db) override;
    float getReferenceLineAnchorDb (int index) const override;
    void setReferenceLineColour (int index, juce::Colour c) override;
    juce::Colour getReferenceLineColour (int index) const override;
    void setReferenceLineLabel (int index, const juce::String& label) override;
    juce::String getReferenceLineLabel (int index) const override;

    // Read access for the owner, the painting and the tests.
    const DisplayRange& getDisplayRange() const noexcept { return displayRange; }
    juce::Rectangle<float> getPlotArea() const noexcept { return { plotX, plotY, plotWidth, plotHeight }; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getHopSize() const noexcept { return hopSize; }
    const std::vector<float>& getLatestPrimary() const noexcept { return latestPrimary; }
    const std::vector<float>& getLatestSecondary() const noexcept { return latestSecondary; }
    const std::vector<float>& getDisplayPrimary() const noexcept { return displayPrimary; }
    const std::vector<float>& getGhostLatestPrimary() const noexcept { return ghostLatestPrimary; }
    const std::vector<float>& getGhostLatestSecondary() const noexcept { return ghostLatestSecondary; }
    const std::vector<float>& getPeakPrimary() const noexcept { return peakPrimary; }
    const std::vector<float>& getBinPositions() const noexcept { return binPositions; }
    const juce::Path& getPrimaryPath() const noexcept { return primaryPath; }
    const juce::Path& getSecondaryPath() const noexcept { return secondaryPath; }
    const juce::Path& getPeakPrimaryPath() const noexcept { return peakPrimaryPath; }
    const juce::Image& getGridImage() const noexcept { return gridImage; }
    float getSubBassGlow() const noexcept { return subBassGlow; }
    // Whether the frame is to be rendered again, in whole or in part.
    bool isCurvesDirty() const noexcept { return curvesDirty || stripsPending; }
    const juce::Image& getCurveImage() const noexcept { return curveImage; }
    ToggleButton& getFullscreenButton() noexcept { return fullscreenButton; }
    bool isHoverActive() const noexcept { return hoverActive; }
    juce::Point<float> getHoverPosition() const noexcept { return hoverPosition; }
    float getHoverFrequency() const noexcept { return hoverFrequency; }
    float getHoverLevelDb() const noexcept { return hoverLevelDb; }
    int getSoloBand() const noexcept { return soloBand; }
    bool isSoloRejecting() const noexcept { return soloReject; }
    bool isSoloLatched() const noexcept { return soloLatched; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    int getHintZone() const noexcept { return hintZone; }
    const AuditFilter& getAuditFilter() const noexcept { return auditFilter; }
    // The hover readout box for the current pointer and text size.
    juce::Rectangle<float> readoutBounds() const;
    // Frames analysed since construction.
    int getLiveFrameCount() const noexcept { return liveFrameCount; }
    int getGhostFrameCount() const noexcept { return ghostFrameCount; }

protected:
    void paintContent (juce::Graphics& g) override;
    void processDrainedData (int numNewSamples) override;
    void onSampleRateChanged() override;

    // Both return whether a path moved visibly.
    bool updateMainPaths (float width, float height, bool newFrame);
    bool updateGhostPaths (float width, float height, bool newFrame);
    void buildPath (juce::Path& path, const std::vector<float>& curve, float width, float height, bool closed,
                    float yOffset) const;

private:
    // Circular history of a ring: N for the frame plus the FIFO's working size, the most a
    // tick can drain, so every frame of a tick finds the samples of its own time span.
    int historyLength() const noexcept { return fftSize + ringCapacity; }
    // Runs the frames that complete within the k newest samples of the ring's history;
    // returns how many ran.
    int analyseNewSamples (const AudioRingBuffer& source, int k, int& counter, std::vector<float>& curveA,
                            std::vector<float>& curveB, FFTProcessor::Feed feed);
    void applyTopFrequency();
    bool rebuildPeakPaths (bool ghost);
    // The curve's points, at most one per column of about 2 pixels, into pathPoints.
    void collectPathPoints (const std::vector<float>& curve, float width, float height, float yOffset) const;
    void pathFromPoints (juce::Path& path, float height, bool closed, float yOffset) const;
    // Rebuilds the path unless no point moved by more than a fraction of a device pixel since
    // it was last built; `drawn` keeps the points it was built from. Returns whether it did.
    bool rebuildIfMoved (juce::Path& path, std::vector<juce::Point<float>>& drawn, const std::vector<float>& curve,
                         float width, float height, bool closed, float yOffset);
    // Marks the area each changed segment of a curve covers, before and after, as changed.
    void markChangedSegments (const std::vector<juce::Point<float>>& before, const std::vector<juce::Point<float>>& after,
                              bool closed, float yOffset, float bottom);
    bool glowMovedVisibly() const noexcept;
    juce::Rectangle<int> curveRepaintArea() const;
    // Whether a change can be redrawn and repainted in strips over the composed frame.
    bool canRedrawInStrips() const noexcept;
    // An area of the plot (plot coordinates) whose pixels may have changed this tick.
    void markChanged (juce::Rectangle<float> area);
    // Repaints what this tick changed and keeps it for the next frame render.
    void repaintChangedStrips();
    // Repaints much of the view (all of it by default), which a paint then draws in one piece.
    void repaintWide (juce::Rectangle<int> area);
    void repaintWide() { repaintWide (getLocalBounds()); }
    float interpolationFactor() const noexcept;
    float laneHeight (float height) const noexcept { return splitView ? height * 0.5f : height; }
    float secondaryOffset (float height) const noexcept { return splitView ? height * 0.5f : 0.0f; }
    void curvesChanged();
    bool validLine (int index) const noexcept { return index >= 0 && index < referenceLines.count; }
    void drawGridImageInto (juce::Graphics& g);
    float currentDeviceScale() const;
    void keepGridImageValid();
    void renderFrame();
    void drawFrame (juce::Graphics& g, const juce::AffineTransform& transform) const;
    // Lays the curves, and the glow under them, over the grid within the area of the frame.
    void composeFrame (juce::Rectangle<int> area, juce::Rectangle<int> glowPixels);
    void renderCurveImage();
    void paintGlow (juce::Graphics& g, float glow) const;
    juce::ColourGradient glowGradient (float glow) const;
    juce::Rectangle<float> glowArea (float glow) const noexcept;
    void paintCurves (juce::Graphics& g) const;
    void paintSinglePath (juce::Graphics& g, const juce::Path& path, const juce::Colour& colour) const;
    // Fill and stroke into the frame being rendered, the same pixels as through the graphics
    // context but with each run blended at once; without such a frame, through the context.
    // The gradient fill returns false when the caller is to fill through the context.
    bool fillDirectly (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& pathTransform,
                       juce::Colour colour) const;
    void strokeDirectly (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& pathTransform,
                         juce::Colour colour) const;
    bool fillGradientDirectly (const juce::Path& path, const juce::AffineTransform& pathTransform,
                               const juce::ColourGradient& gradient) const;
    void paintPeakHold (juce::Graphics& g, const juce::Path& path, juce::Colour colour) const;
    void paintGhost (juce::Graphics& g) const;
    void paintPeaks (juce::Graphics& g) const;
    void paintOverlays (juce::Graphics& g) const;
    void paintBandHover (juce::Graphics& g) const;
    void paintSoloBand (juce::Graphics& g) const;
    void paintHoverReadout (juce::Graphics& g) const;
    void paintPianoKey (juce::Graphics& g) const;

    // Mouse helpers.
    bool inBandStrip (juce::Point<float> p) const noexcept;
    bool inPlot (juce::Point<float> p) const noexcept;
    float stripFrequency (float x) const noexcept;
    static int bandOf (float frequencyHz) noexcept;
    juce::Rectangle<int> bandStripArea() const noexcept;
    void startSolo (int band, bool reject, bool latched);
    void moveSolo (int band);
    void endSolo();
    void reportSolo() const;
    void showHint (int zone);
    void updateAudition (juce::Point<float> p, bool pinned);

    ToggleButton fullscreenButton { "FS", juce::Colour() };

    int fftOrder = 13;
    int fftSize = 8192;
    int ringCapacity = 16384;
    int numBins = 4097;
    int overlapFactor = 4;
    int hopSize = 2048;
    FFTProcessor fftProcessor;
    int hopCounter = 0;
    int warmupRemaining = 8192;
    std::vector<float> latestPrimary, latestSecondary, displayPrimary, displaySecondary;
    bool resetDisplayOnNextFrame = true;
    juce::Path primaryPath, secondaryPath;

    // Curve image (painting), redrawn only where the curves moved. Normally the whole frame: the
    // curves laid over the grid and the glow, opaque and without alpha, so that a paint is a
    // plain copy of it. With the curves at a lower scale than the grid (high resolution off)
    // the curves alone, over transparency.
    juce::Image curveImage;
    float curveImageScale = 1.0f;
    juce::Point<float> curveImagePhase;
    bool curvesDirty = true;
    bool frameComposed = false;
    // The grid changed outside the plot too.
    bool frameNeedsWholeGrid = true;
    // The pixels the curves are drawn into while a frame renders, in device pixels.
    struct DirectTarget
    {
        juce::Image::BitmapData* pixels = nullptr;
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;
        // When only some strips are redrawn: runs outside them are skipped.
        const StripRegion* strips = nullptr;
    };
    DirectTarget directTarget;
    // The curves of the frame being rendered, over transparency, a band of rows at a time.
    BandImage curveBand;
    // The strokes' outlines of the render under way, made once for all its bands.
    struct StrokeOutline
    {
        const juce::Path* source = nullptr;
        juce::Path outline;
    };
    mutable std::array<StrokeOutline, 8> strokeOutlines;
    mutable StrokeOutline spareStrokeOutline;
    mutable size_t strokeOutlineCount = 0;
    // A curve frame changes pixels only between the old and the new curve, so only those are
    // rendered again and repainted, in strips of the plot's device pixels: tickStrips holds
    // this tick's changes, frameStrips all since the frame was last rendered, drawnStrips
    // those of the last render (a paint draws the frame along them). All three are laid out
    // by a whole render for the frame's scale, phase and plot pixels, which any change of
    // them forces.
    StripRegion tickStrips, frameStrips, drawnStrips;
    bool stripsPending = false;
    // Much of the view was asked to be repainted since the last paint.
    bool wideRepaintAsked = true;
    // A change this tick that strips cannot describe: the whole plot is redrawn.
    bool wholePlotChanged = false;
    // The glow alone, over transparency, while it is composed into the frame.
    juce::Image glowImage;
    // The glow the frame holds, and whether it moved visibly since.
    float drawnGlow = 0.0f;
    bool glowChanged = false;
    // Logical pixels a point may move before its path is rebuilt; follows the device scale.
    float pathTolerance = 0.0f;
    bool rebuildAllPaths = false;
    std::vector<juce::Point<float>> drawnPrimary, drawnSecondary, drawnGhostPrimary, drawnGhostSecondary;
    std::vector<juce::Point<float>> drawnPeakPrimary, drawnPeakSecondary, drawnGhostPeakPrimary, drawnGhostPeakSecondary;

    float plotX = 0.0f, plotY = 0.0f, plotWidth = 0.0f, plotHeight = 0.0f;
    DisplayRange displayRange;
    float requestedMinFreq = 20.0f;
    float requestedMaxFreq = 20000.0f;
    bool followNyquist = true;

    mutable std::vector<juce::Point<float>> pathPoints;
    mutable std::vector<uint8_t> keepFlags;
    mutable std::vector<std::pair<int, int>> simplifyStack;
    std::vector<float> binPositions;

    juce::Colour primaryColour, secondaryColour, refPrimaryColour, refSecondaryColour;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool sidechainAvailable = false;
    bool referenceMonitoring = false;
    juce::Colour backgroundColour, gridColour, labelColour;
    float subBassGlow = 0.0f;

    // Mouse state (hover readout, band solo).
    bool hoverActive = false;
    juce::Point<float> hoverPosition;
    // What a hover readout covers, with a pixel or two around it.
    juce::Rectangle<int> hoverReadoutArea;
    float hoverFrequency = 0.0f;
    float hoverLevelDb = 0.0f;
    bool bandHintsVisible = true;
    bool pianoKeyboardVisible = false;
    int soloBand = -1;
    float soloBandLow = 0.0f;
    float soloBandHigh = 0.0f;
    bool soloLatched = false;
    bool soloReject = false;
    int hoveredBand = -1;

    bool frozen = false;
    ReferenceLines referenceLines;
    bool infinitePeak = false;
    std::vector<float> peakPrimary, peakSecondary, ghostPeakPrimary, ghostPeakSecondary;
    juce::Path peakPrimaryPath, peakSecondaryPath, ghostPeakPrimaryPath, ghostPeakSecondaryPath;
    float slope = 0.0f;
    SpectrumFillMode fillMode = SpectrumFillMode::NoFill;
    bool highDpiSpectrum = true;
    bool showTooltip = true;
    bool interpolationEnabled = false;
    bool curveSimplify = false;
    float displayBrightness = 1.0f;
    AuditFilter auditFilter;
    bool splitView = false;
    SmoothingMode smoothingMode = SmoothingMode::Off;
    float curveDecay = 0.95f;

    AudioRingBuffer ghostRing { kFifoSize, 1 };
    int ghostHopCounter = 0;
    std::vector<float> ghostLatestPrimary, ghostLatestSecondary, ghostDisplayPrimary, ghostDisplaySecondary;
    bool resetGhostDisplayOnNextFrame = true;
    juce::Path ghostPrimaryPath, ghostSecondaryPath;

    ChannelMode channelMode = ChannelMode::MidSide;
    HintManager* hintManager = nullptr;
    HintManager::HintHandle hintHandle;
    int hintZone = 0;

    // Background and grid, opaque, rendered at device resolution.
    juce::Image gridImage;
    float gridScale = 1.0f;
    // Pixel scale of the last paint's drawing context; 0 until the first paint. A snapshot
    // paints at its own scale, which the caches then follow.
    float paintScale = 0.0f;
    juce::Point<float> gridPhase;

    int liveFrameCount = 0;
    int ghostFrameCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
