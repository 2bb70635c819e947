/*
 * The plug-in's host-facing audio processor, which also serves the editor as its source of peak
 * levels, loudness figures and channel display state. It owns the VelmoDSP signal path, the
 * parameter tree, a lock-guarded display ValueTree, the sink registry and the online, test-signal
 * and reference-playback helpers. The editor reaches these through the getters below. The timing
 * and reference figures are public atomics that the editor and the audio thread share without a
 * lock.
 */
#pragma once

#include "core/AnalyticsManager.h"
#include "core/IChannelDisplayState.h"
#include "core/ILufsSource.h"
#include "core/IPeakLevelSource.h"
#include "core/ParameterLayout.h"
#include "core/ParameterListener.h"
#include "core/ReferencePlayer.h"
#include "core/ServiceEndpoints.h"
#include "core/SharedTypes.h"
#include "core/SinkRegistry.h"
#include "core/TestSignalGenerator.h"
#include "core/UpdateChecker.h"
#include "core/VelmoDSP.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

// Besides the host interface, the processor is the editor's peak, loudness and channel-display
// source through the three interfaces, and a ChangeBroadcaster that listeners can register with.
class VelmoAudioProcessor : public juce::AudioProcessor,
                            public juce::ChangeBroadcaster,
                            public IPeakLevelSource,
                            public ILufsSource,
                            public IChannelDisplayState
{
public:
    static constexpr const char* kVersionString = "1.3.3";

    // The online services' addresses default to the build's; tests point them elsewhere.
    explicit VelmoAudioProcessor (const ServiceEndpoints& services = ServiceEndpoints::fromBuild());
    ~VelmoAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // IPeakLevelSource
    float getPeakPrimaryDb() const override;
    float getPeakSecondaryDb() const override;

    // ILufsSource
    float getMomentaryLufs() const override;
    float getShortTermLufs() const override;
    float getIntegratedLufs() const override;
    float getLoudnessPeakDb() const override;
    float getPlrDb() const override;
    float getCrestFactorDb() const override;
    float getHeadroomDb() const override;
    float getLoudnessRangeLu() const override;
    float getMomentaryMaxLufs() const override;
    float getShortTermMaxLufs() const override;
    float getPeakMaxDb() const override;
    float getAveragePlrDb() const override;
    float getDcOffsetDb() const override;
    int snapshotShortTermHistory (float* out, int maxCount) const override;
    void resetIntegratedLoudness() override;

    // IChannelDisplayState
    void setOutputMode (ChannelMode mode) override;
    void setPrimaryChannelVisible (bool visible) override;
    bool getPrimaryChannelVisible() const override;
    void setSecondaryChannelVisible (bool visible) override;
    bool getSecondaryChannelVisible() const override;

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    // The processor's copy of the display state. The message thread replaces it and a host
    // thread may copy it for the state chunk at the same time, so it is only reached through
    // these two, which take a lock (never on the audio thread). The copy is deep.
    const juce::ValueTree getDisplayState() const;
    void replaceDisplayState (const juce::ValueTree& newState);
    int getStateGeneration() const noexcept { return stateGeneration.load(); }
    // The signal path's setters only store atomics, so any thread may call them. Its prepare,
    // reset and setOutputMode expect one message-thread caller at a time.
    VelmoDSP& getDSP() noexcept { return dsp; }
    ParameterListener* getParameterListener() noexcept { return parameterListener.get(); }
    AnalyticsManager* getAnalytics() noexcept { return analytics.get(); }
    UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }
    SinkRegistry& getSinkRegistry() noexcept { return sinkRegistry; }
    // Handed out read-only, so callers outside the processor cannot change the test signal through
    // this getter.
    const TestSignalGenerator& getTestSignal() const noexcept { return testSignal; }
    ReferencePlayer& getReferencePlayer() noexcept { return referencePlayer; }

private:
    static BusesProperties makeBuses();

    // Members are built in declaration order and destroyed in reverse, so the tree exists before
    // the DSP and the listener and outlives both.
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree displayState { "Display" };
    // Mutable so that the const getDisplayState can still take it.
    mutable juce::CriticalSection displayStateLock;
    // Kept atomic so that getStateGeneration can read it without taking the display lock.
    std::atomic<int> stateGeneration { 0 };
    VelmoDSP dsp;
    std::unique_ptr<ParameterListener> parameterListener;
    SinkRegistry sinkRegistry { 8, 4 };

public:
    // Single words shared with the editor and the audio thread; no lock guards them.
    std::atomic<double> blockTimeAvgMs { 0.0 };
    std::atomic<double> blockTimeMaxMs { 0.0 };
    std::atomic<double> loadAvgPercent { 0.0 };
    std::atomic<int> blockCount { 0 };

private:
    // Destroyed in reverse: the update checker stops before the usage-event sender.
    std::unique_ptr<AnalyticsManager> analytics;
    UpdateChecker updateChecker;
    TestSignalGenerator testSignal;
    ReferencePlayer referencePlayer;

public:

    std::atomic<bool> referenceMonitoring { false };
    // Defaults to the sidechain until something stores another source.
    std::atomic<ReferenceSource> referenceSource { ReferenceSource::Sidechain };
    std::atomic<bool> sidechainActive { false };
    std::atomic<bool> referenceActive { false };
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<bool> resetLoudnessOnPlay { false };

private:
    bool referenceClipLoaded() const noexcept;
    bool renderReference (int numSamples) noexcept;
    void updateTimingFigures (std::int64_t startMicros, int numSamples) noexcept;

    juce::AudioBuffer<float> referenceBuffer;
    juce::AudioBuffer<float> inputCopyBuffer;
    // Starts at zero. As a linear SmoothedValue it moves toward a new target by equal steps per
    // sample, over the length given to its reset.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> monitorRamp { 0.0f };
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoAudioProcessor)
};
