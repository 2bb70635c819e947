/*
 * Tests ParameterListener, which is given the processor's tree and an IDSPProcessor and turns
 * parameter changes into DSP setter calls. RecordingDSP logs each setter call as text. The fixture
 * registers the listener for every ID in kTrackedParameterIDs, and each test compares the log with
 * the calls it expects: default values, unit conversions, the on/off thresholds of the bools,
 * silence for untracked IDs and silence after the listener is destroyed.
 */
#include "core/ParameterListener.h"
#include "tests/support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Records every setter call as "name=value".
class RecordingDSP : public IDSPProcessor
{
public:
    // Peak readings are fixed values; no test here reads them.
    float getPeakPrimaryDb() const override { return -100.0f; }
    float getPeakSecondaryDb() const override { return -100.0f; }
    void prepare (const juce::dsp::ProcessSpec&) override { calls.add ("prepare"); }
    void process (juce::AudioBuffer<float>&) override { calls.add ("process"); }
    void reset() override { calls.add ("reset"); }
    void setOutputMode (ChannelMode m) override { record ("outputMode", (float) m); }
    void setGain (float v) override { record ("gain", v); }
    void setDryWet (float v) override { record ("dryWet", v); }
    void setBypassed (bool v) override { record ("bypassed", v ? 1.0f : 0.0f); }
    void setPrimaryEnabled (bool v) override { record ("primary", v ? 1.0f : 0.0f); }
    void setSecondaryEnabled (bool v) override { record ("secondary", v ? 1.0f : 0.0f); }
    void setTransientLength (float v) override { record ("transient", v); }

    // Three decimals make the log exact to compare: 0.5 logs as "0.500" and a true bool as
    // "1.000".
    void record (const char* name, float v) { calls.add (juce::String (name) + "=" + juce::String (v, 3)); }

    juce::StringArray calls;
};

class ParameterListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Held through unique_ptr so that a test can destroy the listener while the tree and dsp
        // live on.
        listener = std::make_unique<ParameterListener> (processor.tree, dsp);
        // Registration uses the listener's own ID list, so an ID missing from it never reaches the
        // DSP through the tree.
        for (auto* id : ParameterListener::kTrackedParameterIDs)
            processor.tree.addParameterListener (id, listener.get());
    }

    velmo::test::ParameterTestProcessor processor;
    RecordingDSP dsp;
    // Declared last, so it is destroyed before the dsp and tree it was given.
    std::unique_ptr<ParameterListener> listener;
};

TEST_F (ParameterListenerTest, UpdateAllPushesTheSixDefaultsInOrder)
{
    listener->updateAllParameters();
    // Gain 0 dB is passed through as 0, and dryWet at its 100 % default arrives as 1.000, so gain
    // stays in dB while dryWet is divided by 100.
    EXPECT_EQ (dsp.calls, juce::StringArray ({ "gain=0.000", "dryWet=1.000", "bypassed=0.000", "primary=1.000",
                                               "secondary=1.000", "transient=1.000" }));
}

TEST_F (ParameterListenerTest, HostChangesAreForwardedWithTheirConversions)
{
    struct Case { const char* id; float plain; const char* expected; };
    const Case cases[] = {
        { "gain", -12.5f, "gain=-12.500" },
        { "dryWet", 50.0f, "dryWet=0.500" },
        { "bypass", 1.0f, "bypassed=1.000" },
        { "outputPrimaryEnable", 0.0f, "primary=0.000" },
        { "outputSecondaryEnable", 0.0f, "secondary=0.000" },
        { "transientLength", 4.2f, "transient=4.200" },
    };
    for (const auto& c : cases)
    {
        // Cleared each pass, so that each host change must produce exactly one setter call.
        dsp.calls.clear();
        velmo::test::setPlainValue (processor.tree, c.id, c.plain);
        EXPECT_EQ (dsp.calls, juce::StringArray (c.expected)) << c.id;
    }
}

TEST_F (ParameterListenerTest, BypassSwitchesOnStrictlyAboveHalf)
{
    // Called directly, without the tree: 0.5 counts as off for bypass but as on for the output
    // enables in the next test.
    listener->parameterChanged ("bypass", 0.5f);
    listener->parameterChanged ("bypass", 0.5001f);
    EXPECT_EQ (dsp.calls, juce::StringArray ({ "bypassed=0.000", "bypassed=1.000" }));
}

// The same rule as the framework's boolean parameter, the footer and the keys.
TEST_F (ParameterListenerTest, OutputEnablesAreOnFromHalfUp)
{
    listener->parameterChanged ("outputPrimaryEnable", 0.4999f);
    listener->parameterChanged ("outputPrimaryEnable", 0.5f);
    listener->parameterChanged ("outputSecondaryEnable", 0.4999f);
    listener->parameterChanged ("outputSecondaryEnable", 0.5f);
    EXPECT_EQ (dsp.calls, juce::StringArray ({ "primary=0.000", "primary=1.000", "secondary=0.000", "secondary=1.000" }));
}

TEST_F (ParameterListenerTest, TestSignalAndUnknownParametersReachNothing)
{
    for (auto* id : { "testSignalEnable", "testSignalType", "testSignalFreq", "testSignalLevelDb",
                      "testSignalStereoMode", "testSignalSweepRate", "testSignalDcOffset" })
    {
        auto* p = processor.tree.getParameter (id);
        // Moving each value to the far end of its normalised range guarantees a change, so any
        // forwarding would show in the log.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.0f : 1.0f);
    }
    // An unknown ID sent straight to the listener must also produce no call.
    listener->parameterChanged ("somethingElse", 1.0f);
    EXPECT_TRUE (dsp.calls.isEmpty());
}

TEST_F (ParameterListenerTest, DestroyedListenerNoLongerHears)
{
    // Destroys the listener while the tree still exists; the change below must not reach dsp.
    listener.reset();
    velmo::test::setPlainValue (processor.tree, "gain", 6.0f);
    EXPECT_TRUE (dsp.calls.isEmpty());
}
}
