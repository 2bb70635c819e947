#pragma once

#include "core/BandpassFilter.h"
#include "core/IChannelModeStrategy.h"
#include "core/IDSPProcessor.h"
#include "core/LufsMeter.h"

#include <array>
#include <atomic>
#include <memory>

// The plug-in's own signal path: meters the incoming block, then gain, dry/wet, the
// audition and band-solo filters and the channel mode with its output enables; last the
// loudness of the processed output.
//
// Threads: `process` runs on the audio thread; `prepare`, `reset` and `setOutputMode` on
// the message thread (one caller at a time); the six parameter setters on any thread.
// The setters only store atomics that the audio thread applies at the start of a block,
// so the ramps are moved by the audio thread alone.
class VelmoDSP final : public IDSPProcessor
{
public:
    VelmoDSP();
    ~VelmoDSP() override;

    void prepare (const juce::dsp::ProcessSpec& newSpec) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setOutputMode (ChannelMode mode) override;
    void setGain (float decibels) override;
    void setDryWet (float amount) override;
    void setBypassed (bool shouldBypass) override;
    void setPrimaryEnabled (bool enabled) override;
    void setSecondaryEnabled (bool enabled) override;
    void setTransientLength (float milliseconds) override;

    float getPeakPrimaryDb() const override { return peakPrimaryDb.load (std::memory_order_relaxed); }
    float getPeakSecondaryDb() const override { return peakSecondaryDb.load (std::memory_order_relaxed); }
    float getDcOffsetDb() const noexcept { return dcOffsetDb.load (std::memory_order_relaxed); }
    const LufsMeter& getLoudnessMeter() const noexcept { return loudnessMeter; }
    LufsMeter& getLoudnessMeter() noexcept { return loudnessMeter; }

    // The editor writes the analyser's filter settings straight into these.
    BandpassFilter& getAuditionFilter() noexcept { return auditionFilter; }
    BandpassFilter& getBandFilter() noexcept { return bandFilter; }

    // The values last handed to the setters.
    float getGainLinear() const noexcept { return requestedGainLinear.load (std::memory_order_relaxed); }
    float getDryWet() const noexcept { return requestedDryWet.load (std::memory_order_relaxed); }
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }
    bool isPrimaryEnabled() const noexcept { return primaryEnabled.load (std::memory_order_relaxed); }
    bool isSecondaryEnabled() const noexcept { return secondaryEnabled.load (std::memory_order_relaxed); }
    float getTransientLengthMs() const noexcept { return requestedTransientMs.load (std::memory_order_relaxed); }
    ChannelMode getOutputMode() const noexcept { return outputMode.load (std::memory_order_relaxed); }
    // True while a mode change waits for the audio thread to take it.
    bool hasPendingStrategy() const noexcept { return pendingStrategy.load() != nullptr; }
    bool isPrepared() const noexcept { return prepared; }

private:
    using Ramp = IChannelModeStrategy::Ramp;

    static std::unique_ptr<IChannelModeStrategy> createStrategy (ChannelMode mode);
    void deleteRetiredStrategy() noexcept;
    void takePendingStrategy() noexcept;
    void applyRequestedSettings() noexcept;
    void updateFastCoefficient() noexcept;
    void measurePeaks (const juce::AudioBuffer<float>& buffer) noexcept;
    void measureDcOffset (const juce::AudioBuffer<float>& buffer) noexcept;
    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;

    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    bool prepared = false;
    std::atomic<bool> bypassed { false };
    std::atomic<bool> primaryEnabled { true };
    std::atomic<bool> secondaryEnabled { true };
    std::atomic<ChannelMode> outputMode { ChannelMode::MidSide };
    std::unique_ptr<IChannelModeStrategy> strategy;
    std::atomic<IChannelModeStrategy*> pendingStrategy { nullptr };
    std::atomic<IChannelModeStrategy*> retiredStrategy { nullptr };
    // Raised by the audio thread around taking a pending strategy, so that the message thread
    // can wait for a take in flight to park the old strategy before it empties the slot.
    std::atomic<bool> takingStrategy { false };
    Ramp primaryGain, secondaryGain;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    float fastCoefficient = 0.02f;
    const float slowCoefficient = 0.0003f;

    // Written by the setters on any thread; taken over by the audio thread (or by
    // `prepare`, while no block runs). A negative transient length means none set.
    std::atomic<float> requestedGainLinear { 0.0f };
    std::atomic<float> requestedDryWet { 1.0f };
    std::atomic<float> requestedTransientMs { -1.0f };
    float transientLengthMs = -1.0f;

    juce::dsp::Gain<float> gain;
    juce::dsp::DryWetMixer<float> dryWetMixer;
    Ramp gainRamp;
    float dryWet = 1.0f;
    BandpassFilter auditionFilter;
    BandpassFilter bandFilter;
    std::atomic<float> peakPrimaryDb { -100.0f };
    std::atomic<float> peakSecondaryDb { -100.0f };
    std::array<std::array<double, 2>, 2> dcState {};
    double dcCoefficient = 0.0;
    std::atomic<float> dcOffsetDb { -100.0f };
    LufsMeter loudnessMeter;

    JUCE_DECLARE_NON_COPYABLE (VelmoDSP)
};
