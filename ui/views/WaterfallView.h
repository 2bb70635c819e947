#pragma once

#include "core/AudioRingBuffer.h"
#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"
#include "ui/views/AudioVisualizerBase.h"
#include "ui/views/FFTProcessor.h"
#include "ui/views/ReassignedSpectrogram.h"
#include "ui/views/DisplayRange.h"

#include <array>
#include <vector>

// The scrolling spectrogram of the analysed input, newest row on top, with an optional
// second lane for the reference signal below it. Every row is one level per pixel column,
// mapped through a 256-entry colour table into a circular image, so scrolling costs
// nothing and a change of colour scheme re-colours the kept history from stored levels.
// Rows come from the reassigned spectrogram (sharp) or from sampling a plain spectrum.
class WaterfallView : public AudioVisualizerBase,
                      public IAudioDataSink,
                      public IGhostDataSink
{
public:
    struct Lane
    {
        juce::Image image;        // RGB, one pixel per column and history row; null without area
        juce::Rectangle<int> area;
        int topRow = 0;           // image row holding the newest row
        std::vector<float> values; // normalised level behind every pixel, -1 where nothing was written
        int repeatedRows = 0;     // rows pushed in a row that equal the one before them
    };

    WaterfallView();
    ~WaterfallView() override;

    void resized() override;

    // Audio thread.
    void pushStereoData (const juce::AudioBuffer<float>& block) override;
    void pushGhostData (const juce::AudioBuffer<float>& block) override;
    // Any thread; applied on the next tick.
    void setSampleRate (double rate) override;

    // Settings, message thread. Out-of-range values are clamped.
    void setFftOrder (int order);                 // 11..13; clears the history
    void setScrollRate (int rowsPerSecond);       // 1..1000; restarts the hop count
    void setReassignEnabled (bool enabled);       // clears the history on a change
    void setChannelMode (int mode);               // clears the history on a change
    void setFollowNyquist (bool follow);          // clears the history on a change
    void setColourScheme (int scheme);            // 0..3; keeps and re-colours the history
    void setGhostLaneVisible (bool visible);      // clears the history on a change
    void setFrozen (bool shouldBeFrozen) noexcept { frozen = shouldBeFrozen; }
    void setDisplayBrightness (float brightness); // 0..2; applies to new rows

    void recomputeRange();
    void clearHistory();

    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    int getScrollRate() const noexcept { return rowsPerSecond; }
    int getHopSize() const noexcept { return hopSize; }
    bool isReassignEnabled() const noexcept { return reassignEnabled; }
    int getChannelMode() const noexcept { return channelMode; }
    bool getFollowNyquist() const noexcept { return followNyquist; }
    int getColourScheme() const noexcept { return colourScheme; }
    bool isGhostLaneVisible() const noexcept { return ghostLaneVisible; }
    bool isFrozen() const noexcept { return frozen; }
    float getDisplayBrightness() const noexcept { return displayBrightness; }
    const DisplayRange& getDisplayRange() const noexcept { return displayRange; }
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    const Lane& getMainLane() const noexcept { return mainLane; }
    const Lane& getGhostLane() const noexcept { return ghostLane; }
    const std::array<juce::Colour, 256>& getColourLut() const noexcept { return colourLut; }

    // Scheme 0, the heat map, at t in 0..1.
    static juce::Colour heatmapColour (float t);
    // Schemes 1 to 3; any other scheme is the heat map.
    static juce::Colour schemeColour (int scheme, float t);

protected:
    void paintContent (juce::Graphics& g) override;
    void processDrainedData (int numNewSamples) override;
    void onSampleRateChanged() override;

    void layoutLanes();
    void layoutLane (Lane& lane, juce::Rectangle<int> area);
    // Returns whether the lane's picture changed: a row pushed into a history that holds
    // nothing but copies of it only moves identical rows.
    bool pushRow (Lane& lane, const std::vector<float>& row);
    void rebuildColourLut();
    void rerenderLane (Lane& lane);
    // Takes the palette's colours when they differ from the ones in use; true when they did.
    bool takeThemeColours();
    void paintGridLines (juce::Graphics& g) const;
    void paintAxisLabels (juce::Graphics& g) const;
    void paintReferenceCaption (juce::Graphics& g) const;

    // One row from the N-sample circular histories of a ring. `rowIsOfSilence` says whether
    // the row holds what a frame of zeros gives; such a row is kept while the frame stays so.
    void computeFrame (const AudioRingBuffer& source, FFTProcessor& processor, ReassignedSpectrogram& spectrogram,
                       std::vector<float>& curveA, std::vector<float>& curveB, std::vector<float>& row,
                       bool& rowIsOfSilence);

    AudioRingBuffer ghostRing;
    Lane mainLane, ghostLane;
    std::vector<float> mainRow, ghostRow;
    int warmupRemaining = 0;
    int hopCounter = 0;

private:
    void applyFftOrder (int order);
    void rebuildGridLines();
    void paintLaneScaled (juce::Graphics& g, const Lane& lane) const;
    // Draws the lane at a whole-number scale with the grid lines that cross it, except in its
    // first `rowsWithoutGrid` rows.
    void paintLaneInBlocks (juce::Graphics& g, const Lane& lane, int blockSize, int rowsWithoutGrid);
    void updateHopSize() noexcept;
    void configureProcessor (FFTProcessor& processor) const;

    int fftOrder = 12;
    int fftSize = 4096;
    int numBins = 2049;
    int rowsPerSecond = 120;
    int hopSize = 368;

    FFTProcessor mainProcessor, ghostProcessor;
    ReassignedSpectrogram mainSpectrogram, ghostSpectrogram;
    std::vector<float> mainCurveA, mainCurveB, ghostCurveA, ghostCurveB;
    // The spectrum's processor reads vectors; the ring's histories are copied in per frame.
    std::vector<float> frameLeft, frameRight;
    bool mainRowIsOfSilence = false, ghostRowIsOfSilence = false;
    // A band of lane rows blown up to whole blocks of device pixels, drawn without scaling.
    juce::Image blockStrip;

    bool reassignEnabled = true;
    int channelMode = 0;
    bool ghostLaneVisible = false;
    bool frozen = false;
    // 20 Hz to 20 kHz until a rate arrives; levels from -100 to 0 dB.
    DisplayRange displayRange { 20.0f, 20000.0f, 9.9657843f, -100.0f, 0.0f };
    bool followNyquist = true;
    juce::Rectangle<int> plotArea;
    int columns = 0;

    int colourScheme = 0;
    std::array<juce::Colour, 256> colourLut {};
    // The same table as ready-made pixels, and the background's, for the per-pixel writes.
    std::array<juce::PixelARGB, 256> pixelLut {};
    juce::PixelARGB backgroundPixel;
    float displayBrightness = 1.0f;
    juce::Colour backgroundColour;
    juce::Colour labelColour;
    juce::Colour gridColour;

    // The frequency grid in drawing order, minor lines first, for the range and plot in use.
    struct GridLine
    {
        int column = 0; // component x of the one-pixel line
        bool major = false;
        int caption = -1; // index into the axis captions of a major line
        int captionX = 0;
    };
    std::vector<GridLine> gridLines;
    // The grid's pixels in a row of the block strip; kept to save an allocation a frame.
    struct StripLine
    {
        int offset = 0; // bytes into the row
        juce::PixelARGB colour;
    };
    std::vector<StripLine> stripLines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaterfallView)
};
