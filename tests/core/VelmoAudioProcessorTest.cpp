/*
 * Tests the processor's host-facing behaviour: fixed answers to host queries, a stereo main input
 * and output plus an optional stereo sidechain, which layouts are accepted, parameter values
 * reaching the DSP before prepare, the "Display" state tree that stores channel visibility and
 * mode, unity pass-through at default settings, and the plugin factory.
 */
#include "core/VelmoAudioProcessor.h"
#include "tests/support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// The main input goes first and the optional sidechain second, matching the processor's bus order;
// nullopt leaves a single input bus.
juce::AudioProcessor::BusesLayout makeLayout (Set input, Set output, std::optional<Set> sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    if (sidechain)
        layout.inputBuses.add (*sidechain);
    layout.outputBuses.add (output);
    return layout;
}

TEST (VelmoAudioProcessor, HostFacingAnswers)
{
    VelmoAudioProcessor p;
    EXPECT_EQ (p.getName(), "Velmo");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getParameters().state.getType().toString(), "Parameters");
    EXPECT_EQ (p.getDisplayState().getType().toString(), "Display");
    EXPECT_EQ (p.getDisplayState().getNumProperties(), 0);
    // A fresh instance starts at state generation 0 with an empty display tree.
    EXPECT_EQ (p.getStateGeneration(), 0);
}

TEST (VelmoAudioProcessor, BusesAndTheirDefaults)
{
    VelmoAudioProcessor p;
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
    // The sidechain bus exists but starts disabled, so a plain stereo insert needs no sidechain
    // routing.
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

TEST (VelmoAudioProcessor, BusLayoutRules)
{
    // Only stereo main buses are accepted. The sidechain may be absent, disabled or stereo, but
    // not mono or quad, and a layout with no output bus is rejected.
    struct Case { const char* what; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    const Case cases[] = {
        { "stereo, no sidechain", makeLayout (Set::stereo(), Set::stereo(), std::nullopt), true },
        { "stereo, sidechain disabled", makeLayout (Set::stereo(), Set::stereo(), Set::disabled()), true },
        { "stereo, stereo sidechain", makeLayout (Set::stereo(), Set::stereo(), Set::stereo()), true },
        { "mono main buses", makeLayout (Set::mono(), Set::mono(), std::nullopt), false },
        { "mono in, stereo out", makeLayout (Set::mono(), Set::stereo(), std::nullopt), false },
        { "stereo in, mono out", makeLayout (Set::stereo(), Set::mono(), std::nullopt), false },
        { "mono sidechain", makeLayout (Set::stereo(), Set::stereo(), Set::mono()), false },
        { "quad sidechain", makeLayout (Set::stereo(), Set::stereo(), Set::quadraphonic()), false },
        { "no output bus", juce::AudioProcessor::BusesLayout {}, false },
    };
    VelmoAudioProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST (VelmoAudioProcessor, SignalPathParametersReachTheDspBeforePrepare)
{
    VelmoAudioProcessor p;
    auto& dsp = p.getDSP();
    EXPECT_FALSE (dsp.isPrepared());
    // The parameter defaults already sit in the DSP right after construction, before any prepare.
    EXPECT_FLOAT_EQ (dsp.getDryWet(), 1.0f);
    EXPECT_FALSE (dsp.isBypassed());
    EXPECT_TRUE (dsp.isPrimaryEnabled());
    EXPECT_TRUE (dsp.isSecondaryEnabled());
    EXPECT_FLOAT_EQ (dsp.getTransientLengthMs(), 1.0f);

    // The dryWet parameter is in percent: 50 arrives in the DSP as 0.5.
    velmo::test::setPlainValue (p.getParameters(), "dryWet", 50.0f);
    velmo::test::setPlainValue (p.getParameters(), "gain", -20.0f);
    EXPECT_FLOAT_EQ (dsp.getDryWet(), 0.5f);

    // Both take effect at once with the first block: half dry plus half of the wet at -20 dB.
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
    {
        // Half dry plus half wet at -20 dB (0.1) is 0.5 + 0.05 = 0.55 of the 0.5 input. The first
        // and last samples match, so no ramp runs from the defaults.
        EXPECT_NEAR (buffer.getSample (ch, 0), 0.5f * 0.55f, 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (ch, 255), 0.5f * 0.55f, 1.0e-6f);
    }
}

TEST (VelmoAudioProcessor, ChannelDisplayState)
{
    VelmoAudioProcessor p;
    EXPECT_TRUE (p.getPrimaryChannelVisible());
    EXPECT_TRUE (p.getSecondaryChannelVisible());

    p.setSecondaryChannelVisible (false);
    EXPECT_TRUE (p.getPrimaryChannelVisible());
    EXPECT_FALSE (p.getSecondaryChannelVisible());
    // Visibility is kept as a property of the display tree, not as a parameter.
    EXPECT_FALSE ((bool) p.getDisplayState()["secondaryVisible"]);

    struct Case { int mode; int stored; };
    // Modes 0 to 3 are stored as given, while out-of-range values such as 7 and -1 are stored as
    // 0. The DSP still receives the raw cast value.
    for (const auto& c : { Case { 2, 2 }, Case { 3, 3 }, Case { 7, 0 }, Case { -1, 0 }, Case { 1, 1 } })
    {
        p.setOutputMode (static_cast<ChannelMode> (c.mode));
        EXPECT_EQ ((int) p.getDisplayState()["channelMode"], c.stored) << c.mode;
        EXPECT_EQ ((int) p.getDSP().getOutputMode(), c.mode) << "the DSP receives the raw value";
    }
}

TEST (VelmoAudioProcessor, DefaultBlockPassesThroughUnchanged)
{
    VelmoAudioProcessor p;
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256), original (2, 256);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            original.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    buffer.makeCopyOf (original);

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block has to be accepted without failing.
    p.processBlock (empty, midi);
}

TEST (VelmoAudioProcessor, FactoryCreatesTheProcessor)
{
    // createPluginFilter is the plugin entry point and has to return this processor type.
    std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
    ASSERT_NE (dynamic_cast<VelmoAudioProcessor*> (p.get()), nullptr);
}
}
