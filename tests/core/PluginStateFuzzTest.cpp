/*
 * Saves a seed chunk from a processor with a non-default display tree and gain. It then mutates
 * that chunk over and over and restores each result into a second processor. The mutations are
 * truncation, bit flips, a cut slice of text, or a freshly generated XML document. The state
 * generation shows whether a chunk was taken: if unchanged, the whole snapshot must match; if it
 * rose by one, the checks for accepted state apply. The random seed is fixed, so the iteration
 * number in a failure message reproduces the case.
 */
#include "core/VelmoAudioProcessor.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/StateChunk.h"

#include <gtest/gtest.h>

#include <cmath>

// Feeds mutated chunks to setStateInformation: nothing may crash, a rejected chunk changes
// nothing and an accepted one leaves only finite, in-range values with the test signal off.
// VELMO_FUZZ_ITERATIONS runs more than the bounded default.
namespace
{
using namespace velmo::test;

// Mixes names the state uses with junk, including an empty name.
const char* const kNames[] = { "PluginState", "Parameters", "PARAM", "Display", "DisplaySettings", "x", "" };
const char* const kAttributes[] = { "version", "id", "value", "viewMode", "presetName", "refFilePath" };
const char* const kValues[] = { "1", "2", "0", "-1", "nan", "inf", "-inf", "1e30", "", "abc", "gain", "dryWet",
                                "bypass", "testSignalEnable", "testSignalType", "&amp;", "\xc3\xa4", "0.5" };

template <typename T, size_t N>
const T& pick (juce::Random& random, const T (&items)[N])
{
    // Draws a uniform index in 0..N-1.
    return items[static_cast<size_t> (random.nextInt (static_cast<int> (N)))];
}

juce::String randomElement (juce::Random& random, int depth)
{
    // The root always gets the PluginState name; deeper elements draw their names from kNames.
    const juce::String name = depth == 0 ? juce::String ("PluginState") : juce::String (pick (random, kNames));
    juce::String xml = "<" + name;
    // Zero to three attributes, which may repeat a name.
    for (int i = random.nextInt (4); --i >= 0;)
        xml << " " << pick (random, kAttributes) << "=\"" << juce::String::fromUTF8 (pick (random, kValues)) << "\"";

    // Nesting stops past depth 3, and any element is self-closing one time in three.
    if (depth > 3 || random.nextInt (3) == 0)
        return xml + "/>";

    xml << ">";
    // An element at depth 1 can hold up to 13 children, as many as there are parameters; others
    // hold up to 3.
    for (int i = random.nextInt (depth == 1 ? 14 : 4); --i >= 0;)
        xml << randomElement (random, depth + 1);
    return xml + "</" + name + ">";
}

juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    // Works on a copy, so the seed stays intact for later iterations.
    auto chunk = seed;
    auto* bytes = static_cast<juce::uint8*> (chunk.getData());
    const auto size = static_cast<int> (chunk.getSize());

    switch (random.nextInt (5))
    {
        case 0: // truncated
            // nextInt (size) is at most size - 1, so the chunk always loses at least one byte.
            chunk.setSize (static_cast<size_t> (random.nextInt (size)));
            break;
        case 1: // bit flips anywhere, the header included
            for (int i = 1 + random.nextInt (8); --i >= 0;)
                bytes[random.nextInt (size)] ^= static_cast<juce::uint8> (1 << random.nextInt (8));
            break;
        case 2: // bit flips inside the text only, so that the XML reader sees them
            for (int i = 1 + random.nextInt (4); --i >= 0;)
                bytes[8 + random.nextInt (size - 9)] ^= static_cast<juce::uint8> (1 << random.nextInt (8));
            break;
        case 3: // a slice of the text cut out, the header kept consistent
        {
            auto text = chunkText (seed);
            const auto start = random.nextInt (text.length());
            // Removes 0 to 39 characters starting at a random position; the substring bounds are
            // clamped at the text's end.
            text = text.substring (0, start) + text.substring (start + random.nextInt (40));
            // makeChunk rebuilds the chunk around the shortened text, so the header stays
            // consistent with it.
            chunk = makeChunk (text);
            break;
        }
        default: // random XML of the right vocabulary
            chunk = makeChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + randomElement (random, 0));
            break;
    }
    return chunk;
}

int iterations()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VELMO_FUZZ_ITERATIONS", {}).getIntValue();
    // A missing, non-numeric or non-positive value falls back to 5000, because getIntValue gives 0
    // for those.
    return fromEnvironment > 0 ? fromEnvironment : 5000;
}

TEST (PluginStateFuzz, MutatedChunksNeverCrashAndRejectedOnesChangeNothing)
{
    VelmoAudioProcessor source;
    juce::ValueTree display ("Display");
    display.setProperty ("viewMode", 1, nullptr);
    display.setProperty ("refFilePath", juce::String::fromUTF8 ("/m/\xc3\xa4 & <b>.wav"), nullptr);
    source.replaceDisplayState (display);
    setPlainValue (source.getParameters(), "gain", 4.0f);
    juce::MemoryBlock seed;
    source.getStateInformation (seed);

    VelmoAudioProcessor p;
    auto* testSignal = p.getParameters().getParameter ("testSignalEnable");
    juce::Random random (20240607);
    int accepted = 0;
    const auto count = iterations();
    for (int i = 0; i < count; ++i)
    {
        // Switched on before each restore, so that an accepted chunk is seen turning it off.
        testSignal->setValueNotifyingHost (1.0f);
        const ProcessorStateSnapshot before (p);
        const auto chunk = mutate (seed, random);
        p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

        // An unchanged generation means the chunk was refused.
        if (p.getStateGeneration() == before.generation)
        {
            ASSERT_TRUE (ProcessorStateSnapshot (p) == before) << "iteration " << i;
            continue;
        }

        ++accepted;
        // An accepted chunk advances the generation by exactly one.
        ASSERT_EQ (p.getStateGeneration(), before.generation + 1);
        ASSERT_EQ (testSignal->getValue(), 0.0f) << "iteration " << i;
        for (auto* parameter : static_cast<juce::AudioProcessor&> (p).getParameters())
        {
            const auto value = parameter->getValue();
            // NaN fails isfinite, so it cannot slip past the range check.
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "iteration " << i;
        }
        // The accepted values must also reach the DSP as finite numbers.
        ASSERT_TRUE (std::isfinite (p.getDSP().getGainLinear()));
        ASSERT_TRUE (std::isfinite (p.getDSP().getDryWet()));
    }
    // Both branches must have been exercised for the run to mean anything.
    EXPECT_GT (accepted, count / 50);
    EXPECT_LT (accepted, count);
}
}
