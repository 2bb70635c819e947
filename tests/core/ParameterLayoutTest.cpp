/*
 * Checks the parameter layout of ParameterTestProcessor. It covers the thirteen IDs in host order
 * with version hint 1, and each float's range, skew, default, label and automation flag against
 * the kFloats table. It also covers the bool defaults and choice lists, the mapping of the two
 * skewed ranges around their centre, and that the saved state tree holds plain rather than
 * normalised values. Each test gets a freshly built processor, and tree aliases its state.
 */
#include "tests/support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row per float parameter: start, end, interval and skew are compared with the parameter's
// NormalisableRange, and defaultValue is in plain units.
struct ExpectedFloat
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue;
    const char* label;
    bool automatable;
};

// Holds only the float parameters; bools and choices are checked in BoolsAndChoices. The frequency
// skew is confirmed again in MidpointsOfSkewedRanges, where 0.5 of the travel must map to about
// 1000 Hz.
const ExpectedFloat kFloats[] = {
    { "gain", "Gain", -60.0f, 12.0f, 0.1f, 1.0f, 0.0f, " dB", true },
    { "dryWet", "Dry/Wet", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%", true },
    { "transientLength", "Transient Length", 0.1f, 10.0f, 0.1f, 1.0f, 1.0f, " ms", true },
    { "testSignalFreq", "Test Freq", 20.0f, 20000.0f, 0.0f, 0.2299045473f, 1000.0f, " Hz", false },
    { "testSignalLevelDb", "Test Level", -60.0f, 0.0f, 0.1f, 1.0f, -18.0f, " dBFS", false },
    { "testSignalSweepRate", "Sweep Rate", 1.0f, 60.0f, 0.5f, 1.0f, 10.0f, " s/dec", false },
    { "testSignalDcOffset", "DC Offset", -10.0f, 10.0f, 0.01f, 0.4f, 0.0f, " %", false },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    velmo::test::ParameterTestProcessor processor;
    // Safe to bind here because processor is declared first and so is built before this reference
    // is initialised.
    juce::AudioProcessorValueTreeState& tree = processor.tree;
};

TEST_F (ParameterLayoutTest, ThirteenParametersInHostOrder)
{
    // Compared index by index, so adding, removing or moving any parameter fails this test.
    const juce::StringArray expected { "gain", "dryWet", "bypass", "outputPrimaryEnable", "outputSecondaryEnable",
                                       "transientLength", "testSignalEnable", "testSignalType", "testSignalFreq",
                                       "testSignalLevelDb", "testSignalStereoMode", "testSignalSweepRate",
                                       "testSignalDcOffset" };
    const auto& params = processor.getParameters();
    // ASSERT rather than EXPECT, so that the loop below never indexes past the end of expected.
    ASSERT_EQ (params.size(), expected.size());
    for (int i = 0; i < params.size(); ++i)
    {
        // A parameter without an ID would make this cast null and stop the test at the next line.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected[i]) << "index " << i;
        EXPECT_EQ (withId->getVersionHint(), 1);
    }
}

TEST_F (ParameterLayoutTest, FloatRangesDefaultsLabelsAndAutomation)
{
    for (const auto& e : kFloats)
    {
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter (e.id));
        ASSERT_NE (p, nullptr);
        // The length limit of 100 is far above any name here, so the full name is compared.
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_FLOAT_EQ (p->range.start, e.start);
        EXPECT_FLOAT_EQ (p->range.end, e.end);
        EXPECT_FLOAT_EQ (p->range.interval, e.interval);
        // An absolute tolerance lets the long frequency skew constant match to 1e-7, a check that
        // FLOAT_EQ would not make for skews near 1.
        EXPECT_NEAR (p->range.skew, e.skew, 1.0e-7);
        // The default is checked twice: first the normalised default converted back to plain
        // units, then the live value of a fresh processor. The cast reaches getDefaultValue
        // through the base parameter interface.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (p->get(), e.defaultValue);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_EQ (p->isAutomatable(), e.automatable);
    }
}

TEST_F (ParameterLayoutTest, BoolsAndChoices)
{
    struct ExpectedBool { const char* id; const char* name; bool value; bool automatable; };
    for (const auto& e : { ExpectedBool { "bypass", "Bypass", false, true },
                           ExpectedBool { "outputPrimaryEnable", "mid", true, true },
                           ExpectedBool { "outputSecondaryEnable", "Side", true, true },
                           ExpectedBool { "testSignalEnable", "Test Signal", false, false } })
    {
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::AudioParameterBool*> (tree.getParameter (e.id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->get(), e.value);
        EXPECT_EQ (p->isAutomatable(), e.automatable);
    }

    auto* type = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("testSignalType"));
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->getName (100), "Test Type");
    // The list order is the index order, so index 0 and the default both mean "Sine".
    EXPECT_EQ (type->choices, juce::StringArray ({ "Sine", "Sweep", "White Noise", "Pink Noise", "Silence" }));
    EXPECT_EQ (type->getIndex(), 0);
    EXPECT_FALSE (type->isAutomatable());

    auto* stereo = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("testSignalStereoMode"));
    ASSERT_NE (stereo, nullptr);
    EXPECT_EQ (stereo->getName (100), "Stereo");
    EXPECT_EQ (stereo->choices,
               juce::StringArray ({ "Mono", "Anti-Phase", "L Only", "R Only", "Decorrelated", "Quadrature" }));
    EXPECT_EQ (stereo->getIndex(), 0);
    EXPECT_FALSE (stereo->isAutomatable());
}

TEST_F (ParameterLayoutTest, MidpointsOfSkewedRanges)
{
    auto* freq = tree.getParameter ("testSignalFreq");
    // A tolerance of 0.05 Hz: the skew must put the centre of the travel at 1000 Hz, far from the
    // linear midpoint of 10010 Hz.
    EXPECT_NEAR (freq->convertFrom0to1 (0.5f), 1000.0f, 0.05f);

    auto* dc = tree.getParameter ("testSignalDcOffset");
    EXPECT_NEAR (dc->convertFrom0to1 (0.5f), 0.0f, 1.0e-4f);
    // Symmetric skew: equal travel either side of the centre gives equal and opposite offsets,
    // and small offsets get more than their linear share of the travel.
    EXPECT_NEAR (dc->convertFrom0to1 (0.75f), -dc->convertFrom0to1 (0.25f), 0.011f);
    // A linear map of -10..10 would give 5 at 0.75; staying below 2.5 shows the travel near zero
    // is widened.
    EXPECT_LT (dc->convertFrom0to1 (0.75f), 2.5f);
}

TEST_F (ParameterLayoutTest, StateTreeHoldsPlainValues)
{
    // Index 3 is "R Only"; the value is given in plain units.
    velmo::test::setPlainValue (tree, "testSignalStereoMode", 3.0f);
    velmo::test::setPlainValue (tree, "dryWet", 40.0f);
    const auto state = tree.copyState();
    EXPECT_EQ (state.getType().toString(), "Parameters");
    // The tree must store 3 and 40, not the normalised 0.6 (3 of 0..5) or 0.4 (40 of 0..100).
    EXPECT_FLOAT_EQ ((float) state.getChildWithProperty ("id", "testSignalStereoMode")["value"], 3.0f);
    EXPECT_FLOAT_EQ ((float) state.getChildWithProperty ("id", "dryWet")["value"], 40.0f);
}
}
