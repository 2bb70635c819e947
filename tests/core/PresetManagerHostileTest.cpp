/*
 * Tests the preset manager against preset files it did not write: a regression file, repeated
 * attributes, a FIFO in the presets folder, and thousands of mutated files. The fixture points the
 * home folder at a temporary directory, writes each file into the real presets folder under it,
 * and records every display state the manager hands to applyDisplayState. A refused load must
 * leave the normalised values of every parameter, the recorded display states and the current name
 * as they were. An accepted load must leave every parameter finite and within 0 to 1, and give
 * exactly one display state with no binary data.
 */
#include "core/GuardedXml.h"
#include "core/PresetManager.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/Mutator.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <sys/stat.h>

// Preset files left in the presets folder by anyone: a refused one changes nothing, an
// accepted one gives the parameters values they can hold and the display only numbers that are
// finite, and nothing in the folder can block the message thread.
namespace
{
using namespace velmo::test;
using Keys = PresetManager::DisplayKeys;

// The fixture has no capture callback, so the manager has no display to read from;
// applyDisplayState is set only to record what it is given.
class PresetManagerHostile : public testing::Test
{
protected:
    PresetManagerHostile()
    {
        // Each state is copied, so later changes to the passed tree do not alter the record.
        manager.applyDisplayState = [this] (const juce::ValueTree& state) { applied.push_back (state.createCopy()); };
    }

    // Writes the raw bytes unchanged as name.xml in the presets folder. It uses EXPECT rather than
    // ASSERT because the helper returns a value.
    PresetManager::Preset place (const juce::String& name, const juce::MemoryBlock& content) const
    {
        const auto file = manager.getPresetsFolder().getChildFile (name + ".xml");
        EXPECT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
        return { name, file };
    }

    // Normalised values in parameter order, so two snapshots compare equal only if no parameter
    // moved.
    std::vector<float> values() const
    {
        std::vector<float> result;
        for (auto* parameter : processor.getParameters())
            result.push_back (parameter->getValue());
        return result;
    }

    TemporaryHome home; // first: everything below lives under it
    ParameterTestProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.tree;
    PresetManager manager { tree };
    std::vector<juce::ValueTree> applied;
};

// The framework turned each "base64:" attribute into binary data and kept both copies; the
// display then compared two empty blocks through memcmp of null pointers.
TEST_F (PresetManagerHostile, DuplicateEmptyBinaryRegressionFileIsReadAsText)
{
    // Gain is moved off its default first, so a load that touched parameters would show.
    setPlainValue (tree, ParameterIDs::gain, -6.0f);
    const auto before = values();

    ASSERT_TRUE (manager.loadPreset (place ("Odd", hostileInputBytes ("preset-duplicate-empty-base64.xml"))));
    EXPECT_EQ (values(), before) << "the file has no parameter part";
    ASSERT_EQ (applied.size(), 1u);
    const juce::Identifier odd ("base64:a");
    // The attribute whose name starts with "base64:" is handed on as its plain text.
    EXPECT_EQ (applied[0][odd].toString(), "0.");
    for (int i = 0; i < applied[0].getNumProperties(); ++i)
        EXPECT_FALSE (applied[0][applied[0].getPropertyName (i)].isBinaryData());
}

TEST_F (PresetManagerHostile, RepeatedValuesCountOnceAndSaveAsApplied)
{
    const juce::String text ("<Preset><Parameters><PARAM id=\"gain\" value=\"-6\" value=\"3\"/>"
                             "<PARAM id=\"testSignalFreq\" value=\"10\"/><PARAM id=\"testSignalFreq\" value=\"500\"/>"
                             "</Parameters><Display viewMode=\"1\" viewMode=\"2\"/></Preset>");
    // The text has no XML declaration. gain and viewMode each repeat an attribute, and
    // testSignalFreq appears as two PARAM elements.
    ASSERT_TRUE (manager.loadPreset (place ("Twice", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()))));
    // The first of the repeated values counts: -6, not 3.
    EXPECT_FLOAT_EQ (tree.getRawParameterValue (ParameterIDs::gain)->load(), -6.0f);
    // The first testSignalFreq value, 10, is taken and clamped up to 20, the range minimum, and
    // the later 500 is ignored.
    EXPECT_FLOAT_EQ (tree.getRawParameterValue (ParameterIDs::testSignalFreq)->load(), 20.0f);
    EXPECT_EQ (applied.back()[Keys::viewMode].toString(), "1");

    // The tree copy must hold the values that were applied, not any of the raw duplicates, so a
    // later save writes what is in effect.
    const auto saved = tree.copyState();
    EXPECT_FLOAT_EQ ((float) saved.getChildWithProperty ("id", ParameterIDs::gain)["value"], -6.0f);
    EXPECT_FLOAT_EQ ((float) saved.getChildWithProperty ("id", ParameterIDs::testSignalFreq)["value"], 20.0f);
}

// A FIFO named like a preset would block the message thread in open() or read() for good.
TEST_F (PresetManagerHostile, FifoIsNeitherListedNorReadAndNeverBlocks)
{
    const auto fifo = manager.getPresetsFolder().getChildFile ("Stuck.xml");
    // mkfifo returns 0 on success, with read and write rights for the owner only.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    place ("Real", juce::MemoryBlock ("<Preset/>", 9));
    setPlainValue (tree, ParameterIDs::gain, -6.0f);
    const auto before = values();

    // Both the listing and the load of the FIFO run between begin and end, under a 5000 ms limit.
    InputDeadline deadline (std::chrono::milliseconds (5000));
    deadline.begin ("a FIFO as a preset");
    const auto presets = manager.getPresets();
    const auto loaded = manager.loadPreset ({ "Stuck", fifo });
    deadline.end();

    // Only the regular file is listed, and the FIFO is skipped.
    ASSERT_EQ (presets.size(), 1);
    EXPECT_EQ (presets[0].name, "Real");
    EXPECT_FALSE (loaded);
    EXPECT_EQ (values(), before);
    EXPECT_TRUE (applied.empty());
    // The refused load keeps the name from construction.
    EXPECT_EQ (manager.getCurrentName(), PresetManager::initPresetName);
}

TEST_F (PresetManagerHostile, MutatedFilesAreRefusedWholeOrApplyOnlyWhatTheStateCanHold)
{
    setPlainValue (tree, ParameterIDs::gain, -6.0f);
    setPlainValue (tree, ParameterIDs::testSignalType, 2.0f);
    // The seed preset gets a display that differs from the defaults, including a path with a
    // non-ASCII letter and the XML specials & and <.
    manager.captureDisplayState = []
    {
        auto shown = PresetManager::makeInitDisplayState();
        shown.setProperty (Keys::viewMode, 2, nullptr);
        shown.setProperty (Keys::refFilePath, juce::String::fromUTF8 ("/m/\xc3\xa4 & <b>.wav"), nullptr);
        return shown;
    };
    ASSERT_EQ (manager.savePreset ("Seed").outcome, PresetManager::SaveResult::Outcome::saved);
    // The capture is cleared once the seed is saved, so only applyDisplayState is used while the
    // mutants load.
    manager.captureDisplayState = nullptr;
    juce::MemoryBlock seed;
    ASSERT_TRUE (manager.getPresetsFolder().getChildFile ("Seed.xml").loadFileAsData (seed));

    int accepted = 0;
    // Mutants are built from two starting files, 2000 in all, from a fixed random seed so every
    // run sees the same inputs.
    runMutations ({ seed, hostileInputBytes ("preset-duplicate-empty-base64.xml") }, 2000, 20240612,
                  [&] (const juce::MemoryBlock& content)
                  {
                      const auto preset = place ("Mutant", content);
                      // Gain -12 and the name "Before" are set fresh for each mutant, so a refusal
                      // can be checked against them.
                      setPlainValue (tree, ParameterIDs::gain, -12.0f);
                      manager.setCurrentName ("Before");
                      const auto before = values();
                      applied.clear();

                      if (! manager.loadPreset (preset))
                      {
                          ASSERT_EQ (values(), before);
                          ASSERT_TRUE (applied.empty());
                          ASSERT_EQ (manager.getCurrentName(), "Before");
                          return;
                      }

                      ++accepted;
                      for (auto* parameter : processor.getParameters())
                          ASSERT_TRUE (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f
                                       && parameter->getValue() <= 1.0f);
                      ASSERT_EQ (applied.size(), 1u);
                      const auto defaults = PresetManager::makeInitDisplayState();
                      for (int i = 0; i < applied[0].getNumProperties(); ++i)
                      {
                          const auto key = applied[0].getPropertyName (i);
                          const auto& value = applied[0][key];
                          ASSERT_FALSE (value.isBinaryData());
                          // A key counts as a number when the defaults have it with a non-string
                          // value; such values must be finite, while string keys may hold any
                          // text.
                          const bool number = defaults.hasProperty (key) && ! defaults[key].isString();
                          ASSERT_TRUE (! number || std::isfinite (static_cast<double> (value))) << key.toString();
                      }
                  });
    // With 2000 mutants, more than 100 and fewer than 1900 accepted means the mutations give both
    // outcomes.
    EXPECT_GT (accepted, 100);
    EXPECT_LT (accepted, 1900);
}
}
