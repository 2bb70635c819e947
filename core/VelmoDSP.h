#pragma once

#include "core/IDSPProcessor.h"
#include "core/LufsMeter.h"

#include <atomic>

// The signal path. For now it only records what the parameter listener hands it and
// passes audio through unchanged.
class VelmoDSP final : public IDSPProcessor
{
public:
    VelmoDSP() = default;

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

    float getPeakPrimaryDb() const override { return peakPrimaryDb.load(); }
    float getPeakSecondaryDb() const override { return peakSecondaryDb.load(); }

    float getGainDb() const noexcept { return gainDb.load(); }
    float getDryWet() const noexcept { return dryWet.load(); }
    bool isBypassed() const noexcept { return bypassed.load(); }
    bool isPrimaryEnabled() const noexcept { return primaryEnabled.load(); }
    bool isSecondaryEnabled() const noexcept { return secondaryEnabled.load(); }
    float getTransientLengthMs() const noexcept { return transientLengthMs.load(); }
    ChannelMode getOutputMode() const noexcept { return outputMode.load(); }
    bool isPrepared() const noexcept { return prepared; }

    float getDcOffsetDb() const noexcept { return dcOffsetDb.load(); }
    const LufsMeter& getLoudnessMeter() const noexcept { return loudnessMeter; }
    LufsMeter& getLoudnessMeter() noexcept { return loudnessMeter; }

private:
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    bool prepared = false;
    std::atomic<bool> bypassed { false };
    std::atomic<bool> primaryEnabled { true };
    std::atomic<bool> secondaryEnabled { true };
    std::atomic<ChannelMode> outputMode { ChannelMode::MidSide };
    std::atomic<float> gainDb { 0.0f };
    std::atomic<float> dryWet { 1.0f };
    std::atomic<float> transientLengthMs { 1.0f };
    std::atomic<float> peakPrimaryDb { -100.0f };
    std::atomic<float> peakSecondaryDb { -100.0f };
    std::atomic<float> dcOffsetDb { -100.0f };
    LufsMeter loudnessMeter;

    JUCE_DECLARE_NON_COPYABLE (VelmoDSP)
};
