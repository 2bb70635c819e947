#include "core/PluginState.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/Mutator.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/StateChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

// Host state chunks from damaged or hand-made projects, fed to a real processor: refused ones
// change nothing, and after any accepted one the state saved is the state applied.
namespace
{
using namespace velmo::test;

// A chunk around raw bytes, which need not be valid text.
juce::MemoryBlock rawChunk (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (PluginState::magic));
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock saveState (VelmoAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

void restore (VelmoAudioProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

std::string documentWith (const std::string& parameters, const std::string& display)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PluginState version=\"1\"><Parameters>" + parameters
           + "</Parameters>" + display + "</PluginState>";
}

// The parameter values and the display tree a saved chunk holds.
struct SavedState
{
    explicit SavedState (const juce::MemoryBlock& chunk)
    {
        const auto xml = juce::parseXML (chunkText (chunk));
        if (xml == nullptr)
            return;
        if (const auto* parameters = xml->getChildByName ("Parameters"))
            for (const auto* param : parameters->getChildIterator())
                values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
        // The display tree keeps the older name it may have been stored under.
        if (const auto* shown = xml->getChildElement (1))
            display = shown->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    std::map<juce::String, double> values;
    juce::String display;
};

// After a restore, the chunk saved holds each parameter at the value the parameter took and
// the display tree the processor keeps; restoring that chunk elsewhere gives the same state.
testing::AssertionResult savesWhatWasApplied (VelmoAudioProcessor& p, VelmoAudioProcessor& elsewhere)
{
    const auto chunk = saveState (p);
    const SavedState saved (chunk);
    for (auto* parameter : static_cast<juce::AudioProcessor&> (p).getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto applied = p.getParameters().getRawParameterValue (ranged->paramID)->load();
        const auto found = saved.values.find (ranged->paramID);
        if (found == saved.values.end())
            return testing::AssertionFailure() << ranged->paramID << " is not saved";
        if (static_cast<float> (found->second) != applied)
            return testing::AssertionFailure() << ranged->paramID << " applied " << applied << ", saved " << found->second;
    }
    const auto display = p.getDisplayState().createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    if (saved.display != display)
        return testing::AssertionFailure() << "display applied " << display << ", saved " << saved.display;

    restore (elsewhere, chunk);
    for (auto* parameter : static_cast<juce::AudioProcessor&> (p).getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        const auto there = elsewhere.getParameters().getRawParameterValue (id)->load();
        if (there != p.getParameters().getRawParameterValue (id)->load())
            return testing::AssertionFailure() << id << " restores elsewhere as " << there;
    }
    if (elsewhere.getDisplayState().toXmlString() != p.getDisplayState().toXmlString())
        return testing::AssertionFailure() << "the display restores elsewhere as " << elsewhere.getDisplayState().toXmlString();
    return testing::AssertionSuccess();
}

//==============================================================================
// Text that is not valid UTF-8 never becomes a string that the guard or the reader walks.
struct TextCase
{
    const char* name;
    std::string text;
    bool accepted;
};

void PrintTo (const TextCase& c, std::ostream* os) { *os << c.name; }

class PluginStateText : public testing::TestWithParam<TextCase> {};

TEST_P (PluginStateText, InvalidTextIsRefusedAndChangesNothing)
{
    VelmoAudioProcessor p;
    setPlainValue (p.getParameters(), ParameterIDs::gain, -7.0f);
    const ProcessorStateSnapshot before (p);

    restore (p, rawChunk (GetParam().text));
    if (GetParam().accepted)
    {
        EXPECT_EQ (p.getStateGeneration(), before.generation + 1);
        EXPECT_FLOAT_EQ (p.getParameters().getRawParameterValue (ParameterIDs::gain)->load(), 3.0f);
    }
    else
    {
        EXPECT_TRUE (ProcessorStateSnapshot (p) == before);
    }
}

const std::string kGainAt3 = documentWith ("<PARAM id=\"gain\" value=\"3\"/>", "");

INSTANTIATE_TEST_SUITE_P (
    PluginState, PluginStateText,
    testing::Values (
        TextCase { "Valid", kGainAt3, true },
        TextCase { "TwoByteSequenceCutAtTheEnd", kGainAt3 + "\xc3", false },
        TextCase { "ThreeByteSequenceCutAtTheEnd", kGainAt3 + "\xe2\x82", false },
        TextCase { "FourByteSequenceCutAtTheEnd", kGainAt3 + "\xf0\x9f\x98", false },
        TextCase { "LoneContinuationByte", documentWith ("<PARAM id=\"gain\" value=\"3\x80\"/>", ""), false },
        TextCase { "ByteThatStartsNoSequence", documentWith ("<PARAM id=\"g\xff\" value=\"3\"/>", ""), false },
        TextCase { "SequenceCutByTheNextCharacter", documentWith ("<PARAM id=\"gain\" value=\"3\"/>", "<Display a=\"\xe2x\"/>"), false },
        // The text ends at its first zero byte: what follows it is never read.
        TextCase { "DamageAfterAZeroByte", kGainAt3 + std::string (1, '\0') + "\xc3", true }),
    [] (const testing::TestParamInfo<TextCase>& info) { return std::string (info.param.name); });

TEST (PluginStateHostile, TruncatedUtf8RegressionFileIsRefused)
{
    VelmoAudioProcessor p;
    const ProcessorStateSnapshot before (p);
    restore (p, hostileInputBytes ("state-truncated-utf8.bin"));
    EXPECT_TRUE (ProcessorStateSnapshot (p) == before);
}

//==============================================================================
// Stored values the parameters cannot take as they are: restored twice, so that the second
// restore meets parameters already at the value the first one applied.
struct RoundTripCase
{
    const char* name;
    std::string parameters;
    std::string display;
    const char* id;
    float applied;
};

void PrintTo (const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class PluginStateRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P (PluginStateRoundTrip, SavesTheStateApplied)
{
    const auto& c = GetParam();
    VelmoAudioProcessor p, elsewhere;
    const auto chunk = rawChunk (documentWith (c.parameters, c.display));
    for (int pass = 0; pass < 2; ++pass)
    {
        restore (p, chunk);
        ASSERT_EQ (p.getStateGeneration(), pass + 1) << "accepted";
        EXPECT_FLOAT_EQ (p.getParameters().getRawParameterValue (c.id)->load(), c.applied);
        EXPECT_TRUE (savesWhatWasApplied (p, elsewhere)) << "pass " << pass;
    }
}

INSTANTIATE_TEST_SUITE_P (
    PluginState, PluginStateRoundTrip,
    testing::Values (
        // The test signal is switched off by every restore; saved on, the project would start with it.
        RoundTripCase { "TestSignalValueTwice", "<PARAM id=\"testSignalEnable\" value=\"0\" value=\"1\"/>", "", "testSignalEnable", 0.0f },
        RoundTripCase { "GainValueTwice", "<PARAM id=\"gain\" value=\"-6\" value=\"3\"/>", "", "gain", -6.0f },
        RoundTripCase { "GainParameterTwice", "<PARAM id=\"gain\" value=\"-6\"/><PARAM id=\"gain\" value=\"3\"/>", "", "gain", -6.0f },
        RoundTripCase { "FrequencyBelowItsRange", "<PARAM id=\"testSignalFreq\" value=\"10\"/>", "", "testSignalFreq", 20.0f },
        RoundTripCase { "GainAboveItsRange", "<PARAM id=\"gain\" value=\"1000\"/>", "", "gain", 12.0f },
        RoundTripCase { "GainBetweenSteps", "<PARAM id=\"gain\" value=\"-6.04\"/>", "", "gain", -6.0f },
        RoundTripCase { "ChoiceBetweenItems", "<PARAM id=\"testSignalType\" value=\"1.4\"/>", "", "testSignalType", 1.0f },
        RoundTripCase { "GainNotANumber", "<PARAM id=\"gain\" value=\"nan\"/>", "", "gain", 0.0f },
        RoundTripCase { "GainWithoutValue", "<PARAM id=\"gain\"/>", "", "gain", 0.0f },
        RoundTripCase { "DisplayPropertyTwice", "", "<Display viewMode=\"1\" viewMode=\"2\"/>", "gain", 0.0f },
        // Empty binary data given twice: the framework compared the two with memcmp of null pointers.
        RoundTripCase { "DisplayEmptyBinaryTwice", "", "<Display base64:a=\"0.\" base64:a=\"0.\"/>", "gain", 0.0f }),
    [] (const testing::TestParamInfo<RoundTripCase>& info) { return std::string (info.param.name); });

TEST (PluginStateHostile, RepeatedPropertiesCountOnceAndNeverAsBinaryData)
{
    VelmoAudioProcessor p;
    restore (p, rawChunk (documentWith ("", "<Display viewMode=\"1\" viewMode=\"2\" base64:a=\"0.\" base64:a=\"4.AAAAAA\"/>")));
    const auto display = p.getDisplayState();
    EXPECT_EQ (display.getNumProperties(), 2);
    EXPECT_EQ (display["viewMode"].toString(), "1");
    EXPECT_TRUE (display[juce::Identifier ("base64:a")].isString());
    EXPECT_EQ (display[juce::Identifier ("base64:a")].toString(), "0.");
}

//==============================================================================
TEST (PluginStateHostile, MutatedChunksAreRefusedWholeOrSaveWhatTheyApplied)
{
    VelmoAudioProcessor source;
    juce::ValueTree display ("Display");
    display.setProperty ("viewMode", 1, nullptr);
    display.setProperty ("fftOrder", 12, nullptr);
    display.setProperty ("refFilePath", juce::String::fromUTF8 ("/m/\xc3\xa4 & <b> \xe9\x9f\xb3.wav"), nullptr);
    source.replaceDisplayState (display);
    setPlainValue (source.getParameters(), ParameterIDs::gain, 4.0f);
    setPlainValue (source.getParameters(), ParameterIDs::testSignalFreq, 20.0f);
    const auto rich = saveState (source);
    const auto plain = saveState (*std::make_unique<VelmoAudioProcessor>());

    // A length field larger than the chunk lets the text run to the closing zero byte, so
    // that inserted and deleted bytes reach the XML reader instead of cutting the text short.
    const auto withOpenLength = [] (juce::MemoryBlock chunk)
    {
        static_cast<juce::uint32*> (chunk.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x7fffffffu);
        return chunk;
    };

    VelmoAudioProcessor p, elsewhere;
    auto* testSignal = p.getParameters().getParameter (ParameterIDs::testSignalEnable);
    int accepted = 0;
    runMutations ({ rich, withOpenLength (rich), plain, withOpenLength (plain), hostileInputBytes ("state-truncated-utf8.bin") },
                  4000, 20240611,
                  [&] (const juce::MemoryBlock& chunk)
                  {
                      testSignal->setValueNotifyingHost (1.0f);
                      const ProcessorStateSnapshot before (p);
                      restore (p, chunk);
                      if (p.getStateGeneration() == before.generation)
                      {
                          ASSERT_TRUE (ProcessorStateSnapshot (p) == before);
                          return;
                      }

                      ++accepted;
                      ASSERT_EQ (testSignal->getValue(), 0.0f);
                      for (auto* parameter : static_cast<juce::AudioProcessor&> (p).getParameters())
                          ASSERT_TRUE (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f
                                       && parameter->getValue() <= 1.0f);
                      ASSERT_TRUE (savesWhatWasApplied (p, elsewhere));
                  });
    // Both outcomes must occur for the run to mean anything; most mutations break the XML.
    EXPECT_GT (accepted, 150);
    EXPECT_LT (accepted, 3600);
}
}
