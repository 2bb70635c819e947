#include "core/VelmoDSP.h"

#include "core/LRStereoStrategy.h"
#include "core/MidSideStrategy.h"
#include "core/MonoSumStrategy.h"
#include "core/TonalTransientStrategy.h"

#include <cmath>
#include <thread>

namespace
{
float toDecibels (float level) noexcept
{
    if (level > 0.0f)
    {
        const float db = 20.0f * std::log10 (level);
        if (db > -100.0f)
            return db;
    }
    return -100.0f;
}

int stepsFor (double sampleRate, double seconds) noexcept
{
    return static_cast<int> (std::floor (sampleRate * seconds));
}
}

VelmoDSP::VelmoDSP()
{
    dryWetMixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    dryWetMixer.setWetMixProportion (dryWet);
}

VelmoDSP::~VelmoDSP()
{
    delete pendingStrategy.exchange (nullptr);
    delete retiredStrategy.exchange (nullptr);
}

std::unique_ptr<IChannelModeStrategy> VelmoDSP::createStrategy (ChannelMode mode)
{
    switch (static_cast<int> (mode))
    {
        case ChannelMode::LeftRight: return std::make_unique<LRStereoStrategy>();
        case ChannelMode::TonalTransient: return std::make_unique<TonalTransientStrategy>();
        case ChannelMode::MonoSum: return std::make_unique<MonoSumStrategy>();
        default: return std::make_unique<MidSideStrategy>();
    }
}

void VelmoDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    const double sampleRate = spec.sampleRate;

    gain.setGainLinear (requestedGainLinear.load());
    gain.prepare (spec);

    dryWet = juce::jlimit (0.0f, 1.0f, requestedDryWet.load());
    dryWetMixer.setWetMixProportion (dryWet);
    dryWetMixer.prepare (spec);

    primaryGain.reset (stepsFor (sampleRate, 0.01));
    primaryGain.setCurrentAndTargetValue (primaryEnabled.load() ? 1.0f : 0.0f);
    secondaryGain.reset (stepsFor (sampleRate, 0.01));
    secondaryGain.setCurrentAndTargetValue (secondaryEnabled.load() ? 1.0f : 0.0f);

    gainRamp.reset (stepsFor (sampleRate, 0.05));
    gainRamp.setCurrentAndTargetValue (gain.getGainLinear());

    auditionFilter.prepare (spec);
    bandFilter.prepare (spec);

    delete pendingStrategy.exchange (nullptr);
    deleteRetiredStrategy();
    strategy = createStrategy (outputMode.load());
    strategy->prepare (spec);

    loudnessMeter.prepare (sampleRate);

    dcCoefficient = sampleRate > 0.0 ? 1.0 - std::exp (-1.0 / sampleRate) : 0.0;
    dcState = {};
    dcOffsetDb.store (-100.0f);

    transientLengthMs = requestedTransientMs.load();
    updateFastCoefficient();

    prepared = true;
}

void VelmoDSP::reset()
{
    if (! prepared)
        return;

    fastEnvelope = 0.0f;
    slowEnvelope = 0.0f;
    dcState = {};
    gain.reset();
    dryWetMixer.reset();
    auditionFilter.reset();
    bandFilter.reset();
    strategy->reset();
}

void VelmoDSP::setOutputMode (ChannelMode mode)
{
    deleteRetiredStrategy();
    outputMode.store (mode);

    auto next = createStrategy (mode);
    if (prepared)
        next->prepare (spec);

    // A strategy published earlier that the audio thread has not taken yet is replaced.
    delete pendingStrategy.exchange (next.release());

    // A block that ran since the first step may have retired a strategy; while the slot is
    // full the audio thread leaves the new one pending, so empty it again. A take that was
    // under way when the new strategy was published parks the old one a moment later: wait
    // for it (a few instructions on the audio thread), or the new one would stay pending.
    while (takingStrategy.load())
        std::this_thread::yield();
    deleteRetiredStrategy();
}

void VelmoDSP::deleteRetiredStrategy() noexcept
{
    delete retiredStrategy.exchange (nullptr, std::memory_order_acq_rel);
}

void VelmoDSP::setGain (float decibels)
{
    requestedGainLinear.store (decibels > -100.0f ? std::pow (10.0f, decibels / 20.0f) : 0.0f);
}

void VelmoDSP::setDryWet (float amount)
{
    requestedDryWet.store (juce::jlimit (0.0f, 1.0f, amount));
}

void VelmoDSP::setBypassed (bool shouldBypass) { bypassed.store (shouldBypass); }
void VelmoDSP::setPrimaryEnabled (bool enabled) { primaryEnabled.store (enabled); }
void VelmoDSP::setSecondaryEnabled (bool enabled) { secondaryEnabled.store (enabled); }
void VelmoDSP::setTransientLength (float milliseconds) { requestedTransientMs.store (milliseconds); }

void VelmoDSP::updateFastCoefficient() noexcept
{
    if (transientLengthMs >= 0.0f)
        fastCoefficient = 1.0f - std::exp (-1.0f / (static_cast<float> (spec.sampleRate) * transientLengthMs * 0.001f));
}

// Audio thread. The retired slot holds at most one strategy: a new one is taken only once
// the message thread has emptied it, and only the audio thread fills it.
void VelmoDSP::takePendingStrategy() noexcept
{
    if (pendingStrategy.load (std::memory_order_relaxed) == nullptr)
        return;

    takingStrategy.store (true);
    if (retiredStrategy.load() == nullptr)
    {
        if (auto* taken = pendingStrategy.exchange (nullptr))
        {
            retiredStrategy.store (strategy.release());
            strategy.reset (taken);
        }
    }
    takingStrategy.store (false);
}

// Audio thread: the setters' latest values reach the ramps here, so nothing else moves them.
void VelmoDSP::applyRequestedSettings() noexcept
{
    const float gainTarget = requestedGainLinear.load (std::memory_order_relaxed);
    if (gainTarget != gainRamp.getTargetValue())
    {
        gainRamp.setTargetValue (gainTarget);
        gain.setGainLinear (gainTarget);
    }

    const float dryWetTarget = requestedDryWet.load (std::memory_order_relaxed);
    if (dryWetTarget != dryWet)
    {
        dryWet = dryWetTarget;
        dryWetMixer.setWetMixProportion (dryWet);
    }

    const float transientMs = requestedTransientMs.load (std::memory_order_relaxed);
    if (transientMs != transientLengthMs)
    {
        transientLengthMs = transientMs;
        updateFastCoefficient();
    }
}

void VelmoDSP::process (juce::AudioBuffer<float>& buffer)
{
    if (! prepared || bypassed.load (std::memory_order_relaxed))
        return;

    takePendingStrategy();
    applyRequestedSettings();
    measurePeaks (buffer);
    measureDcOffset (buffer);

    // Never more channels or samples than prepared for: the mixer's dry storage and the
    // filters' states are sized when prepared, and some hosts exceed the announced block size.
    const auto numChannels = juce::jmin (static_cast<size_t> (buffer.getNumChannels()), static_cast<size_t> (spec.numChannels));
    const auto numSamples = static_cast<size_t> (buffer.getNumSamples());
    const auto chunkSize = static_cast<size_t> (juce::jmax (1u, spec.maximumBlockSize));

    if (numChannels > 0)
    {
        juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), numChannels, numSamples);
        for (size_t start = 0; start < numSamples; start += chunkSize)
            processChunk (whole.getSubBlock (start, juce::jmin (chunkSize, numSamples - start)));
    }

    // Last step (it takes a pending reset request first): the loudness of the block as it
    // leaves the signal path.
    loudnessMeter.process (buffer);
}

void VelmoDSP::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    dryWetMixer.pushDrySamples (block);

    if (gainRamp.isSmoothing())
    {
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float value = gainRamp.getNextValue();
            for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
                block.getChannelPointer (ch)[i] *= value;
        }
    }
    else
    {
        gain.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    dryWetMixer.mixWetSamples (block);

    juce::dsp::ProcessContextReplacing<float> context (block);
    auditionFilter.process (context);
    bandFilter.process (context);
    strategy->process (context, primaryEnabled, secondaryEnabled, primaryGain, secondaryGain,
                       fastCoefficient, slowCoefficient, fastEnvelope, slowEnvelope);
}

void VelmoDSP::measurePeaks (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    float mid = 0.0f, side = 0.0f;
    for (int i = 0, n = buffer.getNumSamples(); i < n; ++i)
    {
        mid = juce::jmax (mid, std::abs ((left[i] + right[i]) * 0.5f));
        side = juce::jmax (side, std::abs ((left[i] - right[i]) * 0.5f));
    }

    peakPrimaryDb.store (toDecibels (mid), std::memory_order_relaxed);
    peakSecondaryDb.store (toDecibels (side), std::memory_order_relaxed);
}

// Two cascaded one-pole low-passes with a one-second time constant leave the DC part.
void VelmoDSP::measureDcOffset (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), 2);
    const double c = dcCoefficient;
    double largest = 0.0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        double y1 = dcState[(size_t) ch][0];
        double y2 = dcState[(size_t) ch][1];
        const auto* samples = buffer.getReadPointer (ch);
        for (int i = 0, n = buffer.getNumSamples(); i < n; ++i)
        {
            y1 += (static_cast<double> (samples[i]) - y1) * c;
            y2 += (y1 - y2) * c;
        }

        if (! std::isfinite (y1) || ! std::isfinite (y2))
        {
            dcState[(size_t) ch] = { 0.0, 0.0 };
            continue;
        }
        dcState[(size_t) ch] = { y1, y2 };
        largest = juce::jmax (largest, std::abs (y2));
    }

    dcOffsetDb.store (toDecibels (static_cast<float> (largest)), std::memory_order_relaxed);
}
