#include "core/VelmoAudioProcessor.h"

#include "ui/editor/VelmoAudioProcessorEditor.h"

juce::AudioProcessor::BusesProperties VelmoAudioProcessor::makeBuses()
{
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
    parameterListener->updateAllParameters();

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
    const auto channels = static_cast<juce::uint32> (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()));
    dsp.prepare ({ sampleRate, static_cast<juce::uint32> (juce::jmax (1, maximumExpectedSamplesPerBlock)), channels });
    testSignal.restart (sampleRate);
}

void VelmoAudioProcessor::reset()
{
    dsp.reset();
    testSignal.restart();
}

void VelmoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumSamples() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    sidechainActive.store (getBusCount (true) > 1 && getChannelCountOfBus (true, 1) > 0);

    // The views and the signal path get the test signal in place of the input.
    auto mainView = getBusBuffer (buffer, true, 0);
    testSignal.process (mainView);

    auto mainBuffer = getBusBuffer (buffer, false, 0);
    dsp.process (mainBuffer);
}

void VelmoAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void VelmoAudioProcessor::setStateInformation (const void*, int)
{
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
    displayState.setProperty ("channelMode", static_cast<int> (sanitiseChannelMode (static_cast<int> (mode))), nullptr);
}

void VelmoAudioProcessor::setPrimaryChannelVisible (bool visible)
{
    displayState.setProperty ("primaryVisible", visible, nullptr);
}

bool VelmoAudioProcessor::getPrimaryChannelVisible() const
{
    return displayState.getProperty ("primaryVisible", true);
}

void VelmoAudioProcessor::setSecondaryChannelVisible (bool visible)
{
    displayState.setProperty ("secondaryVisible", visible, nullptr);
}

bool VelmoAudioProcessor::getSecondaryChannelVisible() const
{
    return displayState.getProperty ("secondaryVisible", true);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoAudioProcessor();
}
