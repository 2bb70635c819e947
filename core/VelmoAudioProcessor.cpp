/*
 * Hosts the audio path and its services. The constructor wires the parameter tree to the DSP
 * through a listener, hands the test generator its raw parameter pointers and starts analytics and
 * the update check. Each block picks a reference (a rendered file clip or the sidechain), fades it
 * into the main input when monitoring, lets the test generator overwrite the input, reads the
 * transport, feeds the registered sinks, then runs the DSP and records timing. The display state
 * sits beside the parameters under displayStateLock and is saved and restored with them.
 */
#include "core/VelmoAudioProcessor.h"

#include "core/PluginState.h"
#include "core/StoredValue.h"

#include "ui/editor/VelmoAudioProcessorEditor.h"

#include <chrono>
#include <cmath>

namespace
{
// steady_clock never jumps with wall-clock changes, so block timings stay meaningful.
std::int64_t nowMicros() noexcept
{
    using namespace std::chrono;
    return duration_cast<microseconds> (steady_clock::now().time_since_epoch()).count();
}
}

juce::AudioProcessor::BusesProperties VelmoAudioProcessor::makeBuses()
{
    // The sidechain bus is declared stereo but off by default.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

namespace
{
juce::String wrapperFormatName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST3:       return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:  return "AU";
        case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
        case juce::AudioProcessor::wrapperType_AAX:        return "AAX";
        default:                                           return "Unknown";
    }
}
} // namespace

VelmoAudioProcessor::VelmoAudioProcessor (const ServiceEndpoints& services)
    : juce::AudioProcessor (makeBuses()),
      parameters (*this, nullptr, "Parameters", ParameterLayout::createParameterLayout()),
      updateChecker (kVersionString, services.updateServerUrl)
{
    parameterListener = std::make_unique<ParameterListener> (parameters, dsp);
    for (auto* paramId : ParameterListener::kTrackedParameterIDs)
        parameters.addParameterListener (paramId, parameterListener.get());
    // Pushes every tracked value once so the DSP starts in step with the tree before any change
    // callback arrives.
    parameterListener->updateAllParameters();

    // The order follows ParameterPointers' fields: enable, type, frequency, level, stereo mode,
    // sweep rate, DC offset.
    testSignal.setParameterPointers ({ parameters.getRawParameterValue (ParameterIDs::testSignalEnable),
                                       parameters.getRawParameterValue (ParameterIDs::testSignalType),
                                       parameters.getRawParameterValue (ParameterIDs::testSignalFreq),
                                       parameters.getRawParameterValue (ParameterIDs::testSignalLevelDb),
                                       parameters.getRawParameterValue (ParameterIDs::testSignalStereoMode),
                                       parameters.getRawParameterValue (ParameterIDs::testSignalSweepRate),
                                       parameters.getRawParameterValue (ParameterIDs::testSignalDcOffset) });

    analytics = std::make_unique<AnalyticsManager> (services);
    analytics->startThread (juce::Thread::Priority::low);
    analytics->logEvent (AnalyticsEvent::pluginLoaded (kVersionString, wrapperFormatName (wrapperType)));

    // The result is ignored: a check that is off or already done today simply does not run.
    updateChecker.startCheck();
}

// Members go in reverse declaration order: services stop before the listener and the DSP.
VelmoAudioProcessor::~VelmoAudioProcessor() = default;

const juce::String VelmoAudioProcessor::getName() const { return "Velmo"; }
void VelmoAudioProcessor::releaseResources() {}
double VelmoAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool VelmoAudioProcessor::acceptsMidi() const { return false; }
bool VelmoAudioProcessor::producesMidi() const { return false; }
bool VelmoAudioProcessor::isMidiEffect() const { return false; }
bool VelmoAudioProcessor::hasEditor() const { return true; }
int VelmoAudioProcessor::getNumPrograms() { return 1; }
int VelmoAudioProcessor::getCurrentProgram() { return 0; }
void VelmoAudioProcessor::setCurrentProgram (int) {}
void VelmoAudioProcessor::changeProgramName (int, const juce::String&) {}

// VST3 validators reject a program without a name.
const juce::String VelmoAudioProcessor::getProgramName (int) { return "Default"; }

// Logs the opening when analytics exists; the host owns the returned editor.
juce::AudioProcessorEditor* VelmoAudioProcessor::createEditor()
{
    if (analytics != nullptr)
        analytics->logEvent (AnalyticsEvent::editorOpened());
    return new VelmoAudioProcessorEditor (*this);
}

bool VelmoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();
    if (mainOut != juce::AudioChannelSet::stereo())
        return false;

    // The main input must match the stereo output, so a mono main bus is refused; a sidechain may
    // be stereo or off.
    if (layouts.getMainInputChannelSet() != mainOut)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (! sidechain.isDisabled() && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

void VelmoAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int numInputChannels = getTotalNumInputChannels();
    // A host's zero block size still yields buffers of one sample.
    const int maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    dsp.prepare ({ sampleRate, static_cast<juce::uint32> (maxBlock), static_cast<juce::uint32> (numInputChannels) });

    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    testSignal.restart (rate);
    referencePlayer.prepare (sampleRate);

    referenceBuffer.setSize (2, maxBlock);
    referenceBuffer.clear();
    // At least two channels, so the copy fits a stereo main bus even when fewer inputs are
    // reported.
    inputCopyBuffer.setSize (juce::jmax (2, numInputChannels), maxBlock);
    inputCopyBuffer.clear();

    // Ten milliseconds of ramp: 480 steps at 48 kHz.
    monitorRamp.reset (static_cast<int> (std::floor (sampleRate * 0.01)));
    monitorRamp.setCurrentAndTargetValue (0.0f);
    // The first playing block after prepare then counts as a start of playback.
    wasPlaying = false;

    // Sinks get the host's rate as passed, while the generator above falls back to 44100 for a
    // rate not above 0.
    sinkRegistry.forEachAudioSink ([sampleRate] (const SinkRegistry::AudioSinkEntry& entry)
                                   { entry.sink->setSampleRate (sampleRate); });
}

void VelmoAudioProcessor::reset()
{
    // The DSP is reset only once prepare has run.
    if (dsp.isPrepared())
        dsp.reset();
    testSignal.restart();
}

bool VelmoAudioProcessor::referenceClipLoaded() const noexcept
{
    return referencePlayer.hasClip.load() >= 1;
}

bool VelmoAudioProcessor::renderReference (int numSamples) noexcept
{
    return referencePlayer.render (referenceBuffer, numSamples);
}

void VelmoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    // Returns before timing, so empty blocks do not enter the figures.
    if (numSamples == 0)
        return;

    const auto startMicros = nowMicros();
    const juce::ScopedNoDenormals noDenormals;

    // Output channels with no input counterpart are cleared before anything reads the buffer.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // Bus views refer to the block's channels without copying (inline pointers, no allocation).
    auto mainView = getBusBuffer (buffer, true, 0);
    auto sidechainView = getBusCount (true) > 1 ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();
    // A missing or disabled sidechain bus yields a view with no channels.
    const bool sidechainPresent = sidechainView.getNumChannels() > 0;
    sidechainActive.store (sidechainPresent);

    // Reference: the rendered file when it may and can be used, else the sidechain.
    bool hasReference = sidechainPresent;
    juce::AudioBuffer<float>* reference = &sidechainView;
    juce::AudioBuffer<float> referenceView;
    const bool fileSelected = ! sidechainPresent || referenceSource.load() == ReferenceSource::File;
    // The file clip needs real-time processing, a loaded clip, the file choice or no sidechain,
    // and a block that fits the prepared buffer; if rendering fails, the sidechain, when present,
    // stays the reference.
    if (! isNonRealtime() && referenceClipLoaded() && fileSelected
        && numSamples <= referenceBuffer.getNumSamples() && referenceBuffer.getNumChannels() >= 2
        && renderReference (numSamples))
    {
        referenceView.setDataToReferTo (referenceBuffer.getArrayOfWritePointers(), 2, numSamples);
        reference = &referenceView;
        hasReference = true;
    }
    referenceActive.store (hasReference);

    // Monitoring blend: the reference replaces the input over a 10 ms ramp.
    bool copyValid = false;
    monitorRamp.setTargetValue (referenceMonitoring.load() && hasReference ? 1.0f : 0.0f);
    const int numMainChannels = mainView.getNumChannels();
    // With the ramp resting at 0 the whole blend, including the input copy, is skipped.
    if (monitorRamp.isSmoothing() || monitorRamp.getCurrentValue() > 0.0f)
    {
        // The copy keeps the input as it was before the blend, for sinks that do not take the
        // heard signal.
        if (inputCopyBuffer.getNumSamples() >= numSamples && inputCopyBuffer.getNumChannels() >= numMainChannels)
        {
            for (int c = 0; c < numMainChannels; ++c)
                inputCopyBuffer.copyFrom (c, 0, mainView, c, 0, numSamples);
            copyValid = true;
        }

        // A reference shorter than the block supplies no channels, so the main channels only fade,
        // down to silence at v = 1; otherwise v = 0.25 gives a quarter reference and three
        // quarters input.
        const int refChannels = reference->getNumSamples() >= numSamples ? reference->getNumChannels() : 0;
        const int blended = juce::jmin (refChannels, numMainChannels);
        auto* const* x = mainView.getArrayOfWritePointers();
        const auto* const* ref = reference->getArrayOfReadPointers();
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = monitorRamp.getNextValue();
            for (int c = 0; c < blended; ++c)
                x[c][i] = ref[c][i] * v + x[c][i] * (1.0f - v);
            for (int c = blended; c < numMainChannels; ++c)
                x[c][i] = x[c][i] * (1.0f - v);
        }
    }

    // Test signal: the generator overwrites mainView while it is on, so every feed gets it.
    const bool testSignalOn = testSignal.process (mainView);
    // Sinks that normally take the pre-blend copy then get the test signal as well.
    if (testSignalOn)
        copyValid = false;

    // Transport.
    double ppqAtBlockEnd = 0.0, loopStartPpq = 0.0, loopLengthPpq = 0.0;
    bool playing = false;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                hostBpm.store (*bpm);
                const auto ppq = position->getPpqPosition();
                const double rate = getSampleRate();
                if (ppq && rate > 0.0)
                    ppqAtBlockEnd = *ppq + numSamples * *bpm / (60.0 * rate);
            }
            const auto loop = position->getLoopPoints();
            // Loop points count only while looping; otherwise start and length stay 0.
            if (position->getIsLooping() && loop)
            {
                loopStartPpq = loop->ppqStart;
                loopLengthPpq = loop->ppqEnd - loop->ppqStart;
            }
            playing = position->getIsPlaying();
        }
    }
    // Only a stopped-to-playing edge triggers the reset, and only when that option is on.
    if (playing && ! wasPlaying && resetLoudnessOnPlay.load())
        resetIntegratedLoudness();
    wasPlaying = playing;

    // Feeds; a busy registry costs each section this block only.
    {
        juce::AudioBuffer<float> copyView;
        if (copyValid)
            copyView.setDataToReferTo (inputCopyBuffer.getArrayOfWritePointers(), numMainChannels, numSamples);

        sinkRegistry.tryForEachAudioSink ([&] (const SinkRegistry::AudioSinkEntry& entry)
        {
            const bool heard = entry.feed == SinkRegistry::Feed::Heard;
            // Heard sinks get the main view after blend and test signal; the others get the
            // pre-blend copy when it is valid.
            entry.sink->pushStereoData (copyValid && ! heard ? copyView : mainView);
        });
        sinkRegistry.tryForEachAudioSink ([&] (const SinkRegistry::AudioSinkEntry& entry)
        {
            entry.sink->setTransportPosition (ppqAtBlockEnd, playing, loopLengthPpq, loopStartPpq);
        });
        // Ghost sinks are fed only while some reference exists.
        if (hasReference)
            sinkRegistry.tryForEachGhostSink ([&] (IGhostDataSink& sink) { sink.pushGhostData (*reference); });
    }

    // The sinks have already been fed, so they see the buffer before this DSP pass.
    if (dsp.isPrepared() && ! dsp.isBypassed())
        dsp.process (buffer);

    updateTimingFigures (startMicros, numSamples);
}

void VelmoAudioProcessor::updateTimingFigures (std::int64_t startMicros, int numSamples) noexcept
{
    const double ms = static_cast<double> (nowMicros() - startMicros) / 1000.0;
    // The maximum never decays; the average weights each new block by 0.01.
    blockTimeMaxMs.store (juce::jmax (blockTimeMaxMs.load(), ms));
    blockTimeAvgMs.store (blockTimeAvgMs.load() * 0.99 + ms * 0.01);
    // A host that never told a rate would otherwise poison the average with infinity.
    if (const double rate = getSampleRate(); rate > 0.0)
    {
        // Load is time spent over the block's duration: 2 ms for 512 samples at 48 kHz (10.67 ms)
        // is about 18.75 %.
        const double load = ms / (numSamples * 1000.0 / rate) * 100.0;
        loadAvgPercent.store (loadAvgPercent.load() * 0.99 + load * 0.01);
    }
    blockCount.fetch_add (1);
}

void VelmoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Only on the message thread may the editor be asked for what its window shows.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        if (auto* editor = dynamic_cast<VelmoAudioProcessorEditor*> (getActiveEditor()))
            editor->pushDisplayStateToProcessor();

    // Both parts are copies, so no lock is held while the chunk is written.
    PluginState::serialize (parameters.copyState(), getDisplayState(), destData);
}

void VelmoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto current = getDisplayState();
    auto restored = current;
    // A rejected chunk returns here, leaving the display state and the test-signal switch as they
    // were.
    if (! PluginState::deserialize (parameters, restored, data, sizeInBytes))
        return;

    // Replace the display state only when the chunk carried one, so that a push made
    // meanwhile is not reverted to the copy taken above.
    if (restored != current)
        replaceDisplayState (restored);

    // A restored project never starts with the test signal on.
    if (auto* enable = parameters.getParameter (ParameterIDs::testSignalEnable); enable != nullptr && enable->getValue() > 0.0f)
        enable->setValueNotifyingHost (0.0f);

    // Pushes the restored values on to the DSP.
    if (parameterListener != nullptr)
        parameterListener->updateAllParameters();

    // The generation count and change message tell listeners a new state arrived.
    ++stateGeneration;
    sendChangeMessage();
}

const juce::ValueTree VelmoAudioProcessor::getDisplayState() const
{
    const juce::ScopedLock lock (displayStateLock);
    // The copy shares no data with displayState, so callers read it without the lock.
    return displayState.createCopy();
}

void VelmoAudioProcessor::replaceDisplayState (const juce::ValueTree& newState)
{
    // Copying before taking the lock keeps the locked section short.
    auto copy = newState.createCopy();
    const juce::ScopedLock lock (displayStateLock);
    displayState = copy;
}

float VelmoAudioProcessor::getPeakPrimaryDb() const { return dsp.getPeakPrimaryDb(); }
float VelmoAudioProcessor::getPeakSecondaryDb() const { return dsp.getPeakSecondaryDb(); }

float VelmoAudioProcessor::getMomentaryLufs() const { return dsp.getLoudnessMeter().getMomentaryLufs(); }
float VelmoAudioProcessor::getShortTermLufs() const { return dsp.getLoudnessMeter().getShortTermLufs(); }
float VelmoAudioProcessor::getIntegratedLufs() const { return dsp.getLoudnessMeter().getIntegratedLufs(); }
float VelmoAudioProcessor::getLoudnessPeakDb() const { return dsp.getLoudnessMeter().getPeakDb(); }
float VelmoAudioProcessor::getPlrDb() const { return dsp.getLoudnessMeter().getPlrDb(); }
float VelmoAudioProcessor::getCrestFactorDb() const { return dsp.getLoudnessMeter().getCrestDb(); }
float VelmoAudioProcessor::getLoudnessRangeLu() const { return dsp.getLoudnessMeter().getLoudnessRangeLu(); }
float VelmoAudioProcessor::getMomentaryMaxLufs() const { return dsp.getLoudnessMeter().getMomentaryMaxLufs(); }
float VelmoAudioProcessor::getShortTermMaxLufs() const { return dsp.getLoudnessMeter().getShortTermMaxLufs(); }
float VelmoAudioProcessor::getPeakMaxDb() const { return dsp.getLoudnessMeter().getPeakMaxDb(); }
float VelmoAudioProcessor::getAveragePlrDb() const { return dsp.getLoudnessMeter().getAveragePlrDb(); }
float VelmoAudioProcessor::getDcOffsetDb() const { return dsp.getDcOffsetDb(); }

float VelmoAudioProcessor::getHeadroomDb() const
{
    const auto peak = getLoudnessPeakDb();
    // A peak of -3 dB gives 3 dB of headroom; at or below the silence floor it reports 0.
    return peak <= LufsMeter::kSilenceFloor ? 0.0f : -peak;
}

int VelmoAudioProcessor::snapshotShortTermHistory (float* out, int maxCount) const
{
    return dsp.getLoudnessMeter().snapshotShortTermHistory (out, maxCount);
}

// The audio thread performs the reset at its next block.
void VelmoAudioProcessor::resetIntegratedLoudness() { dsp.getLoudnessMeter().requestReset(); }

void VelmoAudioProcessor::setOutputMode (ChannelMode mode)
{
    dsp.setOutputMode (mode);
    const juce::ScopedLock lock (displayStateLock);
    // The DSP gets the mode as passed; the display state stores the sanitised value as an int.
    displayState.setProperty ("channelMode", static_cast<int> (sanitiseChannelMode (static_cast<int> (mode))), nullptr);
}

void VelmoAudioProcessor::setPrimaryChannelVisible (bool visible)
{
    const juce::ScopedLock lock (displayStateLock);
    displayState.setProperty ("primaryVisible", visible, nullptr);
}

bool VelmoAudioProcessor::getPrimaryChannelVisible() const
{
    const juce::ScopedLock lock (displayStateLock);
    // A missing or unreadable value counts as visible.
    return StoredValue::readBool (displayState, "primaryVisible").value_or (true);
}

void VelmoAudioProcessor::setSecondaryChannelVisible (bool visible)
{
    const juce::ScopedLock lock (displayStateLock);
    displayState.setProperty ("secondaryVisible", visible, nullptr);
}

bool VelmoAudioProcessor::getSecondaryChannelVisible() const
{
    const juce::ScopedLock lock (displayStateLock);
    return StoredValue::readBool (displayState, "secondaryVisible").value_or (true);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plugin wrapper calls this for each instance and owns the result.
    return new VelmoAudioProcessor();
}
