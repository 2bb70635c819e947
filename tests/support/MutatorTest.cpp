#include "tests/support/Mutator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
using velmo::test::Mutator;

juce::MemoryBlock bytesOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

// As text: the framework compares two empty blocks through memcmp of null pointers.
std::vector<std::string> mutations (juce::int64 seed, const juce::MemoryBlock& input, int count)
{
    Mutator mutator (seed);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
    {
        const auto output = mutator.mutate (input);
        result.emplace_back (static_cast<const char*> (output.getData()), output.getSize());
    }
    return result;
}

// A failure names its input by seed and index, so the same seed must give the same inputs.
TEST (Mutator, SameSeedGivesTheSameInputsAndMostOfThemDiffer)
{
    const auto seed = bytesOf ("<Preset><Display viewMode=\"1\"/></Preset>");
    const auto first = mutations (42, seed, 500);
    EXPECT_EQ (first, mutations (42, seed, 500));
    EXPECT_NE (first, mutations (43, seed, 500));

    const std::string original (static_cast<const char*> (seed.getData()), seed.getSize());
    std::set<std::string> distinct (first.begin(), first.end());
    distinct.erase (original);
    EXPECT_GT (distinct.size(), 400u);
}

TEST (Mutator, EmptyAndTinyInputsAreMutatedSafely)
{
    for (const auto* text : { "", "x", "abc" })
        for (const auto& input : mutations (7, bytesOf (text), 200))
            EXPECT_LE (input.size(), std::strlen (text) + 4 * 64);
}

// A reader that hangs must end the run, naming the input, rather than stall it.
TEST (InputDeadlineDeathTest, AnInputThatOverrunsAbortsTheRunAndIsNamed)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (velmo::test::runMutations ({ bytesOf ("abc") }, 3, 11,
                                             [] (const juce::MemoryBlock&) { juce::Thread::sleep (5000); },
                                             std::chrono::milliseconds (100)),
                  "input 'mutation 0 of seed 11' took longer than 100 ms");
}

TEST (InputDeadline, InputsWithinTheLimitRunToTheEnd)
{
    int fed = 0;
    velmo::test::runMutations ({ bytesOf ("abc") }, 50, 11, [&fed] (const juce::MemoryBlock&) { ++fed; },
                               std::chrono::milliseconds (100));
    EXPECT_EQ (fed, 50);
}
}
