/*
 * Tests the preset manager on a parameter tree and a fake editor display, with the home folder
 * pointed at a temporary directory. Saving writes the parameters and the captured display into a
 * file in the presets folder, and loading reads it back into the tree and hands the display part
 * to applyDisplayState. The current name and a dirty mark track which preset the state came from.
 * Parameter changes keep the mark until the next load, reset, save or name restore, while display
 * changes count only while they differ from the display at that point. Further tests cover name
 * rules, failed writes, hostile files, non-finite numbers and deleting presets.
 */
#include "core/PresetManager.h"

#include "core/ParameterLayout.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
using velmo::test::ParameterTestProcessor;
using velmo::test::setPlainValue;
using velmo::test::TemporaryHome;
using Keys = PresetManager::DisplayKeys;
using Outcome = PresetManager::SaveResult::Outcome;

float plainValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    return tree.getRawParameterValue (id)->load();
}

// Stands in for the editor's display: apply takes the properties it is given, converted to
// the types shown, as the display-state codec does, and capture reads back everything shown.
struct FakeDisplay
{
    // Starts as the init display, so an untouched display matches the defaults.
    juce::ValueTree shown = PresetManager::makeInitDisplayState();
    std::vector<juce::ValueTree> applied;

    void connect (PresetManager& manager)
    {
        manager.captureDisplayState = [this] { return shown.createCopy(); };
        manager.applyDisplayState = [this] (const juce::ValueTree& state)
        {
            applied.push_back (state.createCopy());
            for (int i = 0; i < state.getNumProperties(); ++i)
            {
                const auto key = state.getPropertyName (i);
                const auto& current = shown[key];
                const auto& value = state[key];
                // Each value is converted to the type the shown property already has. A key not
                // yet shown has a void value, matches none of the first three tests and is stored
                // as a string.
                shown.setProperty (key, current.isInt()    ? juce::var ((int) value)
                                        : current.isDouble() ? juce::var ((double) value)
                                        : current.isBool()   ? juce::var ((bool) value)
                                                             : juce::var (value.toString()), nullptr);
            }
        };
    }
};

class PresetManagerTest : public testing::Test
{
protected:
    // Display callbacks are connected first, and each onStateRestored call is counted.
    PresetManagerTest()
    {
        display.connect (manager);
        manager.onStateRestored = [this] { ++restoredCount; };
    }

    // Not getChildFile: it would take a leading '~' as a home folder.
    juce::File presetFile (const juce::String& name) const
    {
        return juce::File (manager.getPresetsFolder().getFullPathName() + "/" + name + ".xml");
    }

    void writePreset (const juce::String& name, const juce::String& content) const
    {
        // The ASSERT works here because the helper returns void, and it ends the helper if the
        // write fails.
        ASSERT_TRUE (presetFile (name).replaceWithText (content));
    }

    PresetManager::Preset entry (const juce::String& name) const { return { name, presetFile (name) }; }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        for (const auto& preset : manager.getPresets())
            names.add (preset.name);
        return names;
    }

    juce::Array<juce::File> folderContents() const
    {
        return manager.getPresetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    }

    TemporaryHome home; // first: everything below lives under it
    ParameterTestProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.tree;
    PresetManager manager { tree };
    FakeDisplay display;
    int restoredCount = 0;
};

TEST_F (PresetManagerTest, FolderLiesInTheUsersConfigurationAndIsCreated)
{
    // The folder is .config/<vendor>/Velmo/Presets below the temporary home, and constructing the
    // manager creates it.
    const auto expected = home.path().getChildFile (".config/QuarrowAudio/Velmo/Presets");
    EXPECT_EQ (manager.getPresetsFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());
    EXPECT_EQ (manager.getCurrentName(), "Init");
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, ListsXmlFilesOfTheFolderInNameOrderIgnoringCase)
{
    EXPECT_TRUE (manager.getPresets().isEmpty());

    // Only three names are listed. notes.txt is not XML, X.XML has an upper-case extension,
    // sub/d.xml lies in a subfolder, and folder.xml is a folder.
    for (const auto* name : { "b.xml", "A.xml", "c.xml", "notes.txt", "X.XML" })
        manager.getPresetsFolder().getChildFile (name).replaceWithText ("<Preset/>");
    manager.getPresetsFolder().getChildFile ("sub").createDirectory();
    manager.getPresetsFolder().getChildFile ("sub/d.xml").replaceWithText ("<Preset/>");
    manager.getPresetsFolder().getChildFile ("folder.xml").createDirectory();

    // "A" comes before "b" because the order ignores case.
    EXPECT_EQ (listedNames().joinIntoString (","), "A,b,c");
    const auto presets = manager.getPresets();
    EXPECT_EQ (presets[0].file, presetFile ("A"));
}

TEST_F (PresetManagerTest, MissingFolderListsNothing)
{
    ASSERT_TRUE (manager.getPresetsFolder().deleteRecursively());
    EXPECT_TRUE (manager.getPresets().isEmpty());
}

TEST_F (PresetManagerTest, SavedPresetComesBackWithItsParametersAndDisplay)
{
    setPlainValue (tree, ParameterIDs::gain, -6.0f);
    setPlainValue (tree, ParameterIDs::dryWet, 40.0f);
    setPlainValue (tree, ParameterIDs::testSignalType, 3.0f);
    display.shown.setProperty (Keys::viewMode, 2, nullptr);
    display.shown.setProperty (Keys::fftOrder, 15, nullptr);
    display.shown.setProperty (Keys::refFilePath, "/music/a & b.wav", nullptr);

    // Spaces around the name are trimmed, so the preset is saved and named "Bass".
    const auto result = manager.savePreset ("  Bass  ");
    EXPECT_EQ (result.outcome, Outcome::saved);
    EXPECT_EQ (result.name, "Bass");
    EXPECT_EQ (manager.getCurrentName(), "Bass");
    EXPECT_FALSE (manager.isDirty());
    ASSERT_TRUE (presetFile ("Bass").existsAsFile());
    EXPECT_EQ (listedNames().joinIntoString (","), "Bass") << "nothing else is left in the folder";
    // A single entry in the folder means no temporary file was left behind by the write.
    EXPECT_EQ (folderContents().size(), 1);

    // Move everything away, then load it back.
    setPlainValue (tree, ParameterIDs::gain, 3.0f);
    setPlainValue (tree, ParameterIDs::dryWet, 100.0f);
    setPlainValue (tree, ParameterIDs::testSignalType, 0.0f);
    display.shown = PresetManager::makeInitDisplayState();
    // The reset and the fresh gain change come before the load, so the load has to move every
    // value back.
    manager.resetToInit();
    setPlainValue (tree, ParameterIDs::gain, 3.0f);

    ASSERT_TRUE (manager.loadPreset (entry ("Bass")));
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::gain), -6.0f);
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::dryWet), 40.0f);
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::testSignalType), 3.0f);
    EXPECT_EQ (restoredCount, 1);

    ASSERT_FALSE (display.applied.empty());
    const auto& applied = display.applied.back();
    EXPECT_EQ ((int) applied[Keys::viewMode], 2);
    EXPECT_EQ ((int) applied[Keys::fftOrder], 15);
    EXPECT_EQ (applied[Keys::refFilePath].toString(), "/music/a & b.wav");
    EXPECT_EQ (manager.getCurrentName(), "Bass");
    EXPECT_FALSE (manager.isDirty()) << "values read back as text equal the captured numbers";
}

TEST_F (PresetManagerTest, FileHoldsParametersThenDisplayInTheFrameworksTextLayout)
{
    display.shown.setProperty (Keys::presetName, "Leaked", nullptr);
    ASSERT_EQ (manager.savePreset ("Layout").outcome, Outcome::saved);

    const auto text = presetFile ("Layout").loadFileAsString();
    // The file starts with the framework's default declaration, followed by a CR LF line end,
    // unlike the single-line state chunk.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Preset");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Parameters");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 13);
    const auto* shown = xml->getChildElement (1);
    EXPECT_EQ (shown->getTagName(), "Display");
    // All 27 init display keys are written, but presetName is left out even though the capture
    // holds it.
    EXPECT_EQ (shown->getNumAttributes(), 27);
    EXPECT_FALSE (shown->hasAttribute ("presetName")) << "presets never carry the processor's name";
}

TEST_F (PresetManagerTest, WithoutACaptureThePresetCarriesTheDefaultDisplay)
{
    manager.captureDisplayState = nullptr;
    ASSERT_EQ (manager.savePreset ("Plain").outcome, Outcome::saved);

    const auto xml = juce::parseXML (presetFile ("Plain"));
    ASSERT_NE (xml, nullptr);
    const auto stored = juce::ValueTree::fromXml (*xml->getChildByName ("Display"));
    // Without a capture, the stored Display is equivalent to makeInitDisplayState.
    EXPECT_TRUE (stored.isEquivalentTo (PresetManager::makeInitDisplayState()));
}

TEST_F (PresetManagerTest, SavingUnderAnExistingNameReplacesTheWholeFile)
{
    // The old content is far longer than a preset, so any of it left after the new text would
    // break the parse below.
    writePreset ("Bass", juce::String::repeatedString ("old content that is longer than a preset ", 200));
    ASSERT_EQ (manager.savePreset ("Bass").outcome, Outcome::saved);

    const auto xml = juce::parseXML (presetFile ("Bass"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Preset");
}

TEST_F (PresetManagerTest, BlankNameSavesNothing)
{
    setPlainValue (tree, ParameterIDs::gain, -3.0f);
    // Empty, space-only and tab-space names are all nothing to save. No message and no file
    // result, and the dirty mark from the gain change stays.
    for (const auto* name : { "", "   ", "\t " })
    {
        const auto result = manager.savePreset (name);
        EXPECT_EQ (result.outcome, Outcome::nothingToSave) << name;
        EXPECT_TRUE (result.message.isEmpty());
    }
    EXPECT_TRUE (folderContents().isEmpty());
    EXPECT_EQ (manager.getCurrentName(), "Init");
    EXPECT_TRUE (manager.isDirty());
}

struct NameCase
{
    const char* name;
    juce::String presetName;
    const char* messagePart; // empty: the name is accepted
};

class PresetNames : public PresetManagerTest, public testing::WithParamInterface<NameCase> {};

// An accepted name must give exactly one file, named by the trimmed name. A refused name must
// leave the folder empty and write nothing one level up, where "../x" would have landed.
TEST_P (PresetNames, StayInsideThePresetsFolder)
{
    const auto& c = GetParam();
    setPlainValue (tree, ParameterIDs::gain, -3.0f);
    const auto result = manager.savePreset (c.presetName);

    if (juce::String (c.messagePart).isEmpty())
    {
        EXPECT_EQ (result.outcome, Outcome::saved) << result.message;
        EXPECT_TRUE (presetFile (c.presetName.trim()).existsAsFile());
        EXPECT_EQ (listedNames().joinIntoString ("|"), c.presetName.trim());
        return;
    }

    EXPECT_EQ (result.outcome, Outcome::refused);
    EXPECT_TRUE (result.message.contains (c.messagePart)) << result.message;
    EXPECT_TRUE (folderContents().isEmpty());
    EXPECT_FALSE (home.path().getChildFile (".config/QuarrowAudio/Velmo/x.xml").exists());
    EXPECT_EQ (manager.getCurrentName(), "Init");
    EXPECT_TRUE (manager.isDirty()) << "a refused save leaves the record";
}

// 61 characters are refused and 60 accepted. Sixty characters from outside the Basic Multilingual
// Plane, four UTF-8 bytes each, are also accepted, so the limit counts characters, not bytes. A
// name of "~x" stays in the folder.
INSTANTIATE_TEST_SUITE_P (
    PresetManager, PresetNames,
    testing::Values (
        NameCase { "Slash", "../x", "/" },
        NameCase { "SlashInside", "Drums/Kick", "/" },
        NameCase { "AbsolutePath", "/tmp/x", "/" },
        NameCase { "Backslash", "..\\x", "\\" },
        NameCase { "LeadingDot", ".hidden", "dot" },
        NameCase { "TwoDots", "..", "dot" },
        NameCase { "Tab", "Bass\tline", "control" },
        NameCase { "Newline", "Bass\nline", "control" },
        NameCase { "Escape", "Bass\x1b[31m", "control" },
        NameCase { "Delete", juce::String ("Bass") + juce::String::charToString (0x7f), "control" },
        NameCase { "C1Control", juce::String ("Bass") + juce::String::charToString (0x85), "control" },
        NameCase { "TooLong", juce::String::repeatedString ("a", 61), "60" },
        NameCase { "LongestAccepted", juce::String::repeatedString ("a", 60), "" },
        NameCase { "WideCharactersAccepted", juce::String::repeatedString (juce::String::charToString (0x1f3b5), 60), "" },
        NameCase { "TildeStaysInTheFolder", "~x", "" },
        NameCase { "InnerDotsAccepted", "Mix v1.2 (final)", "" },
        NameCase { "NamedLikeInit", "Init", "" }),
    [] (const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F (PresetManagerTest, FailedWriteKeepsTheRecordAndLeavesNoTemporaryFile)
{
    writePreset ("Lead", "<Preset/>");
    ASSERT_TRUE (manager.loadPreset (entry ("Lead")));
    // A folder in the way of the file: the replace fails.
    ASSERT_TRUE (presetFile ("Bass").createDirectory());
    ASSERT_TRUE (presetFile ("Bass").getChildFile ("keep").replaceWithText ("x"));
    setPlainValue (tree, ParameterIDs::gain, -3.0f);

    const auto result = manager.savePreset ("Bass");
    EXPECT_EQ (result.outcome, Outcome::writeFailed);
    EXPECT_EQ (result.name, "Bass");
    // The failed save keeps the earlier name, Lead, and the dirty mark from the gain change.
    EXPECT_EQ (manager.getCurrentName(), "Lead");
    EXPECT_TRUE (manager.isDirty());
    // Exactly two entries means the failed write left no temporary file beside them.
    EXPECT_EQ (folderContents().size(), 2) << "only Lead.xml and the folder in the way";
    EXPECT_TRUE (presetFile ("Bass").getChildFile ("keep").existsAsFile());
}

TEST_F (PresetManagerTest, MissingFolderFailsTheWrite)
{
    ASSERT_TRUE (manager.getPresetsFolder().deleteRecursively());
    // The folder is not recreated by the save, and the name stays Init.
    EXPECT_EQ (manager.savePreset ("Bass").outcome, Outcome::writeFailed);
    EXPECT_EQ (manager.getCurrentName(), "Init");
}

// Files that are not presets, some built to harm the reader: each is refused and changes nothing.
struct HostileCase
{
    const char* name;
    std::function<juce::String()> content; // null: no file at all
};

class HostilePresetFiles : public PresetManagerTest, public testing::WithParamInterface<HostileCase> {};

TEST_P (HostilePresetFiles, AreRefusedWithoutAnyChange)
{
    // Loading Lead first gives a current name, and the gain change after it makes the state dirty,
    // so a refusal must keep both.
    writePreset ("Lead", "<Preset/>");
    ASSERT_TRUE (manager.loadPreset (entry ("Lead")));
    setPlainValue (tree, ParameterIDs::gain, -6.0f);
    display.applied.clear();
    restoredCount = 0;

    if (GetParam().content)
        writePreset ("Evil", GetParam().content());

    EXPECT_FALSE (manager.loadPreset (entry ("Evil")));
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::gain), -6.0f);
    EXPECT_TRUE (display.applied.empty());
    EXPECT_EQ (restoredCount, 0);
    EXPECT_EQ (manager.getCurrentName(), "Lead");
    EXPECT_TRUE (manager.isDirty());
}

juce::String gainAt (const char* value)
{
    return juce::String ("<Parameters><PARAM id=\"gain\" value=\"") + value + "\"/></Parameters>";
}

INSTANTIATE_TEST_SUITE_P (
    PresetManager, HostilePresetFiles,
    testing::Values (
        HostileCase { "Missing", nullptr },
        HostileCase { "Empty", [] { return juce::String(); } },
        HostileCase { "NotXml", [] { return juce::String ("gain = -3"); } },
        HostileCase { "EntityExpansion", []
        {
            // a0 is 10 characters, and each later entity repeats the one before ten times, so a11
            // would expand to 10^12 characters.
            juce::String doc ("<?xml version=\"1.0\"?><!DOCTYPE Preset [<!ENTITY a0 \"xxxxxxxxxx\">");
            for (int i = 1; i < 12; ++i)
                doc << "<!ENTITY a" << i << " \"" << juce::String::repeatedString ("&a" + juce::String (i - 1) + ";", 10) << "\">";
            return doc + "]><Preset>" + gainAt ("-3") + "<Display viewMode=\"&a11;\"/></Preset>";
        } },
        HostileCase { "DeeplyNested", []
        {
            // 200000 nested tags that are never closed follow a valid parameter part.
            return "<Preset>" + gainAt ("-3") + juce::String::repeatedString ("<a>", 200000) + "</Preset>";
        } },
        HostileCase { "ManySiblings", []
        {
            // 300 empty PARAM siblings next to a valid parameter part are enough to have the whole
            // file refused.
            return "<Preset>" + gainAt ("-3") + juce::String::repeatedString ("<PARAM/>", 300) + "</Preset>";
        } },
        // The parameter part comes first and is fine: nothing of it may be applied either.
        HostileCase { "DisplayWithTooManyAttributes", []
        {
            juce::String display ("<Display");
            for (int i = 0; i < 300; ++i)
                display << " a" << i << "=\"" << i << "\"";
            return "<Preset>" + gainAt ("-3") + display + "/></Preset>";
        } },
        HostileCase { "Huge", []
        {
            // A single attribute value of 2 MiB makes the file too large to accept.
            return "<Preset>" + gainAt ("-3") + "<Display refFilePath=\""
                   + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\"/></Preset>";
        } }),
    [] (const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST_F (PresetManagerTest, NonFiniteNumbersCountAsAbsent)
{
    setPlainValue (tree, ParameterIDs::gain, -6.0f);
    setPlainValue (tree, ParameterIDs::dryWet, 40.0f);
    writePreset ("Odd", "<Preset><Parameters>"
                        "<PARAM id=\"gain\" value=\"nan\"/><PARAM id=\"dryWet\" value=\"-inf\"/>"
                        "<PARAM id=\"transientLength\" value=\"2.5\"/>"
                        "</Parameters>"
                        "<Display curveDecay=\"nan\" fftOrder=\"inf\" slope=\"1.5\" vScale=\"INF\" timeOffset=\"NaN\""
                        " viewMode=\"1\" refFilePath=\"nan\"/></Preset>");

    // The load succeeds: non-finite numbers make single values absent, but the file is still
    // accepted.
    ASSERT_TRUE (manager.loadPreset (entry ("Odd")));

    // A parameter without a value takes its default, never NaN.
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::gain), ParameterDefaults::Gain::defaultValue);
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::dryWet), ParameterDefaults::DryWet::defaultValue);
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::transientLength), 2.5f);

    const auto& applied = display.applied.back();
    // Absent or non-finite analyser keys such as curveDecay and fftOrder are left out of the
    // applied state. Other keys, such as vScale and timeOffset, get their defaults instead.
    EXPECT_FALSE (applied.hasProperty (Keys::curveDecay)) << "the analyser keeps its decay";
    EXPECT_FALSE (applied.hasProperty (Keys::fftOrder));
    EXPECT_DOUBLE_EQ ((double) applied[Keys::slope], 1.5);
    EXPECT_EQ ((int) applied[Keys::vScale], 1) << "the default";
    EXPECT_DOUBLE_EQ ((double) applied[Keys::timeOffset], 0.0);
    EXPECT_EQ ((int) applied[Keys::viewMode], 1);
    EXPECT_EQ (applied[Keys::refFilePath].toString(), "nan") << "a path is text, not a number";
    for (int i = 0; i < applied.getNumProperties(); ++i)
    {
        const auto key = applied.getPropertyName (i);
        if (key != Keys::refFilePath)
        {
            EXPECT_TRUE (std::isfinite ((double) applied[key])) << key.toString();
        }
    }
}

TEST_F (PresetManagerTest, DisplayWithOnlyAViewModeKeepsTheAnalyserSettings)
{
    writePreset ("Waterfall", "<Preset><Display viewMode=\"2\"/></Preset>");
    setPlainValue (tree, ParameterIDs::gain, -6.0f);

    ASSERT_TRUE (manager.loadPreset (entry ("Waterfall")));
    EXPECT_EQ (restoredCount, 0) << "no parameter part, parameters untouched";
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::gain), -6.0f);

    auto expected = PresetManager::makeInitDisplayState();
    expected.setProperty (Keys::viewMode, "2", nullptr);
    // A Display element that lacks fftOrder, overlapFactor, curveDecay, slope and smoothing leaves
    // them out, so the analyser keeps its settings. Every other key gets its default, and viewMode
    // comes back as the text "2".
    for (const auto& key : { Keys::fftOrder, Keys::overlapFactor, Keys::curveDecay, Keys::slope, Keys::smoothing })
        expected.removeProperty (key, nullptr);
    EXPECT_TRUE (display.applied.back().isEquivalentTo (expected));

    // Nothing moved since the load: the analyser settings kept from before are part of the
    // loaded state, not a change to it.
    EXPECT_FALSE (manager.isDirty());
    display.shown.setProperty (Keys::fftOrder, 14, nullptr);
    EXPECT_TRUE (manager.isDirty()) << "a later change still shows";
}

TEST_F (PresetManagerTest, PresetWithoutDisplayAppliesEveryDefault)
{
    writePreset ("Params", "<Anything>" + gainAt ("-12") + "</Anything>");
    display.shown.setProperty (Keys::fftOrder, 16, nullptr);

    ASSERT_TRUE (manager.loadPreset (entry ("Params")));
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::gain), -12.0f) << "the root's name does not matter";
    // With no Display element at all, every default is applied, the analyser keys too, so fftOrder
    // goes from 16 back to 13.
    EXPECT_TRUE (display.applied.back().isEquivalentTo (PresetManager::makeInitDisplayState()));
    EXPECT_EQ ((int) display.shown[Keys::fftOrder], 13);
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, InitResetsParametersAndDisplay)
{
    setPlainValue (tree, ParameterIDs::gain, -6.0f);
    setPlainValue (tree, ParameterIDs::dryWet, 30.0f);
    setPlainValue (tree, ParameterIDs::testSignalEnable, 1.0f);
    display.shown.setProperty (Keys::viewMode, 1, nullptr);
    // The saved preset makes "Before" the current name, and the gain change after it makes the
    // state dirty, so the reset has to clear both.
    ASSERT_EQ (manager.savePreset ("Before").outcome, Outcome::saved);
    setPlainValue (tree, ParameterIDs::gain, -7.0f);

    manager.resetToInit();
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::gain), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::dryWet), 100.0f);
    EXPECT_FLOAT_EQ (plainValue (tree, ParameterIDs::testSignalEnable), 0.0f);
    EXPECT_TRUE (display.applied.back().isEquivalentTo (PresetManager::makeInitDisplayState()));
    EXPECT_EQ ((int) display.shown[Keys::viewMode], 0);
    EXPECT_EQ (manager.getCurrentName(), "Init");
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, DeletingTheCurrentPresetRenamesTheStateAndKeepsItsDirtyMark)
{
    writePreset ("Keep", "<Preset/>");
    writePreset ("Lead", "<Preset/>");
    ASSERT_TRUE (manager.loadPreset (entry ("Lead")));
    setPlainValue (tree, ParameterIDs::gain, -3.0f);

    // Another preset: only the list changes.
    EXPECT_TRUE (manager.deletePreset (entry ("Keep")));
    EXPECT_EQ (manager.getCurrentName(), "Lead");
    EXPECT_EQ (listedNames().joinIntoString (","), "Lead");

    EXPECT_TRUE (manager.deletePreset (entry ("Lead")));
    EXPECT_EQ (manager.getCurrentName(), "Init");
    EXPECT_TRUE (manager.isDirty()) << "shown as Init*";
    EXPECT_TRUE (manager.getPresets().isEmpty());

    // Gone already: nothing happens.
    EXPECT_FALSE (manager.deletePreset (entry ("Lead")));
}

TEST_F (PresetManagerTest, DeletingTheCleanCurrentPresetLeavesItClean)
{
    writePreset ("Lead", "<Preset/>");
    ASSERT_TRUE (manager.loadPreset (entry ("Lead")));
    display.shown.setProperty (Keys::viewMode, 2, nullptr);

    ASSERT_TRUE (manager.deletePreset (entry ("Lead")));
    EXPECT_EQ (manager.getCurrentName(), "Init");
    // The viewMode change would have made the state dirty against the loaded preset, but the
    // delete takes the current display as its new baseline.
    EXPECT_FALSE (manager.isDirty()) << "the display shown now is the new baseline";
}

TEST_F (PresetManagerTest, DeletesNothingOutsideTheFolder)
{
    const auto outside = home.path().getChildFile ("Lead.xml");
    ASSERT_TRUE (outside.replaceWithText ("<Preset/>"));
    const auto notPreset = manager.getPresetsFolder().getChildFile ("notes.txt");
    ASSERT_TRUE (notPreset.replaceWithText ("x"));

    EXPECT_FALSE (manager.deletePreset ({ "Lead", outside }));
    // A path that climbs out of the folder with ".." is refused even though it is given through
    // the presets folder.
    EXPECT_FALSE (manager.deletePreset ({ "Lead", manager.getPresetsFolder().getChildFile ("../../../../Lead.xml") }));
    EXPECT_FALSE (manager.deletePreset ({ "notes", notPreset }));
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (notPreset.existsAsFile());
}

TEST_F (PresetManagerTest, AnyParameterChangeMarksThePresetUntilTheNextLoad)
{
    writePreset ("Lead", "<Preset>" + gainAt ("-3") + "</Preset>");
    ASSERT_TRUE (manager.loadPreset (entry ("Lead")));
    EXPECT_FALSE (manager.isDirty());

    setPlainValue (tree, ParameterIDs::gain, -4.0f);
    EXPECT_TRUE (manager.isDirty());
    setPlainValue (tree, ParameterIDs::gain, -3.0f);
    // Parameter changes are not compared with a baseline: once marked, the state stays dirty until
    // a load.
    EXPECT_TRUE (manager.isDirty()) << "moving back does not make it clean";

    // Loading the same preset again clears the mark.
    ASSERT_TRUE (manager.loadPreset (entry ("Lead")));
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, DisplayChangesMarkThePresetOnlyWhileTheyLast)
{
    writePreset ("Lead", "<Preset/>");
    ASSERT_TRUE (manager.loadPreset (entry ("Lead")));

    display.shown.setProperty (Keys::viewMode, 1, nullptr);
    EXPECT_TRUE (manager.isDirty());
    display.shown.setProperty (Keys::viewMode, 0, nullptr);
    // Display changes are compared with the baseline, so moving viewMode back to 0 clears the
    // mark.
    EXPECT_FALSE (manager.isDirty());

    // Without a capture only parameters count.
    display.shown.setProperty (Keys::viewMode, 1, nullptr);
    manager.captureDisplayState = nullptr;
    // With the capture removed, the display is no longer compared, and only the parameters,
    // unchanged since the load, count.
    EXPECT_FALSE (manager.isDirty());
}

TEST_F (PresetManagerTest, AutomationOnAnotherThreadOnlyMarksThePreset)
{
    ASSERT_FALSE (manager.isDirty());
    // A parameter change from another thread only sets the mark. No display is applied and the
    // name does not change.
    std::thread automation ([this] { setPlainValue (tree, ParameterIDs::dryWet, 50.0f); });
    automation.join();

    EXPECT_TRUE (manager.isDirty());
    EXPECT_TRUE (display.applied.empty());
    EXPECT_EQ (manager.getCurrentName(), "Init");

    // What the audio thread runs of it neither allocates nor frees.
    velmo::test::ScopedAllocationCounter allocations;
    // The parameter callback runs under an allocation counter, which must stay at zero.
    manager.parameterValueChanged (0, 0.25f);
    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST_F (PresetManagerTest, RestoredNameBecomesCurrentAndClean)
{
    setPlainValue (tree, ParameterIDs::gain, -4.0f);
    display.shown.setProperty (Keys::viewMode, 2, nullptr);

    // The given name becomes current and the present parameters and display become the clean
    // baseline.
    manager.setCurrentName ("Restored");
    EXPECT_EQ (manager.getCurrentName(), "Restored");
    EXPECT_FALSE (manager.isDirty()) << "the display shown now is the baseline";

    // An empty name falls back to "Init".
    manager.setCurrentName ({});
    EXPECT_EQ (manager.getCurrentName(), "Init");
}

TEST (PresetManagerDisplay, InitStateHoldsTheTwentySevenDefaultsInOrder)
{
    const auto tree = PresetManager::makeInitDisplayState();
    EXPECT_EQ (tree.getType(), juce::Identifier ("Display"));

    // The order of the 27 keys is part of the rule, since the saved Display writes its attributes
    // in this order.
    const char* expected[] = { "channelMode", "viewMode", "vScale", "timeDivision", "timeOffset", "spectralColoring",
                               "primaryVisible", "secondaryVisible", "ghostVisible", "infinitePeak", "wtfFftIndex",
                               "wtfScrollSpeed", "wtfReassign", "wtfColorScheme", "fftOrder", "overlapFactor",
                               "curveDecay", "slope", "smoothing", "refPanelVisible", "refFilePath", "refLoopStart",
                               "refLoopEnd", "refMatchLoudness", "refTrimDb", "refPlaying", "refSource" };
    ASSERT_EQ (tree.getNumProperties(), 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expected[i]);

    EXPECT_TRUE (tree[PresetManager::DisplayKeys::timeDivision].isInt());
    EXPECT_EQ ((int) tree[PresetManager::DisplayKeys::timeDivision], 2);
    EXPECT_TRUE (tree[PresetManager::DisplayKeys::curveDecay].isDouble());
    // The double is compared as a float, so the check does not depend on how 0.95 is stored as a
    // double.
    EXPECT_EQ ((float) (double) tree[PresetManager::DisplayKeys::curveDecay], 0.95f);
    EXPECT_TRUE (tree[PresetManager::DisplayKeys::wtfReassign].isBool());
    EXPECT_TRUE ((bool) tree[PresetManager::DisplayKeys::wtfReassign]);
    EXPECT_DOUBLE_EQ ((double) tree[PresetManager::DisplayKeys::refLoopEnd], 20.0);
    EXPECT_TRUE (tree[PresetManager::DisplayKeys::refFilePath].isString());
}
}
