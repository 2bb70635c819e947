#pragma once

#include "core/IAudioDataSink.h"
#include "core/SharedTypes.h"
#include "ui/editor/HintManager.h"
#include "ui/views/AudioVisualizerBase.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The stereo view of the metering column: a goniometer (fading dots of the recent samples or
// a polar histogram of the stereo angle), a correlation meter over the last 8192 samples and
// the correlation in ten octave bands. Fed the signal as heard; analyses on every tick, also
// while hidden, so it shows current values the moment it appears. Each of the three sections
// is repainted only when what it shows changed.
class StereoMeteringPanel : public AudioVisualizerBase,
                            public IAudioDataSink
{
public:
    static constexpr int kFftOrder = 13;
    static constexpr int kFftSize = 1 << kFftOrder;
    static constexpr int kNumBands = 10;
    static constexpr int kNumPolarBins = 121;
    static constexpr int kGonioSamples = 1024;

    static const std::array<float, kNumBands> kBandCenters;
    static const std::array<const char*, kNumBands> kFreqLabels;

    StereoMeteringPanel();
    ~StereoMeteringPanel() override;

    void pushStereoData (const juce::AudioBuffer<float>& block) override;
    void setSampleRate (double rate) override;

    // Anything but Polar draws the dots. A change starts the new view from scratch.
    void setGoniometerMode (GoniometerMode mode);
    GoniometerMode getGoniometerMode() const noexcept { return goniometerMode; }

    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    float getCorrelation() const noexcept { return correlation; }
    const std::array<float, kNumBands>& getBandCorrelation() const noexcept { return bandCorrelation; }
    const std::array<float, kNumPolarBins>& getPolarBins() const noexcept { return polarBins; }
    const juce::Image& getGonioImage() const noexcept { return gonioImage; }
    juce::Rectangle<int> getGonioArea() const noexcept { return gonioArea; }
    juce::Rectangle<int> getGonioSection() const noexcept { return gonioSection; }
    juce::Rectangle<int> getCorrelationSection() const noexcept { return correlationSection; }
    juce::Rectangle<int> getBandSection() const noexcept { return bandSection; }

    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

protected:
    void paintContent (juce::Graphics& g) override;
    void processDrainedData (int numNewSamples) override;

private:
    // Keeps the image when side and scale are unchanged; otherwise makes a new one and
    // stretches the old picture into it so the persistence survives.
    void rebuildGonioImage (float scale);
    float displayScale() const;
    // Each returns whether the picture of its section changed.
    bool drawDots();
    bool updatePolarBins (double dt);
    bool updateCorrelation();
    bool updateBandCorrelation (double dt);

    juce::Rectangle<int> correlationBar() const;
    juce::Rectangle<int> bandArea() const;

    void paintGoniometer (juce::Graphics& g, juce::Font font);
    void paintCorrelation (juce::Graphics& g, juce::Font font);
    void paintBands (juce::Graphics& g, juce::Font font);

    juce::dsp::FFT fft { kFftOrder };
    std::vector<float> window;
    std::vector<float> fftBufferLeft, fftBufferRight;
    double windowPower = 0.0;

    GoniometerMode goniometerMode = GoniometerMode::Lissajous;
    std::array<float, kNumPolarBins> polarBins {};
    juce::Image gonioImage;
    juce::Rectangle<int> gonioArea;
    juce::Colour cachedBackground;
    float cachedGonioScale = 0.0f;
    int cachedGonioSize = 0;

    float correlation = 0.0f;
    std::array<float, kNumBands> bandCorrelation {};

    // What the sections show, as far as it decides their pixels, from the last tick.
    float shownCorrelation = 0.0f;
    std::array<float, kNumBands> shownBands {};
    std::array<int, kNumPolarBins> shownPolarReach {};
    bool shownPolarOutline = false;
    // The dots of the last tick, and whether fading and drawing them left the picture as it
    // was: it then stays so while the same dots keep arriving (a held or silent signal).
    std::array<juce::Point<int>, kGonioSamples / 4> dotCentres;
    int numDots = -1;
    bool dotsSettled = false;
    // The picture before a pass with the same dots, to see whether the pass changed it.
    std::vector<juce::uint8> settleCheck;

    juce::Rectangle<int> gonioSection, correlationSection, bandSection;

    HintManager* hintManager = nullptr;
    HintManager::HintHandle hint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeteringPanel)
};
