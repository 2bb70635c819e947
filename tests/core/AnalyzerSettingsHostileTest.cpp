// The settings file as it arrives from outside: kept regression files and mutations of the
// file in each form the framework can store, fed to every reader that takes values from it.
#include "core/AnalyzerSettings.h"
#include "core/CurveDrawOrder.h"
#include "core/UpdateChecker.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/support/FakeSpectrumDisplaySettings.h"
#include "tests/support/HostileInputs.h"
#include "tests/support/Mutator.h"
#include "tests/support/TemporaryHome.h"
#include "ui/editor/ReferencePanel.h"
#include "ui/editor/VelmoAudioProcessorEditor.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/views/AnalyzerSettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
using velmo::test::TemporaryHome;

// Values as a long-used installation holds them, list-valued keys included.
const std::pair<const char*, const char*> kRealisticValues[] = {
    { "uiScale", "1.25" },
    { "uiTheme", "1" },
    { "editorWidth", "1180" },
    { "editorHeight", "720" },
    { "meteringPanelW", "240" },
    { "meteringVisible", "1" },
    { "lufsVisible", "0" },
    { "lufsScaleMin", "-30" },
    { "lufsScaleMax", "0" },
    { "lufsTarget", "-14" },
    { "lufsResetOnPlay", "1" },
    { "goniometerMode", "1" },
    { "bandHints", "0" },
    { "pianoKeyboard", "1" },
    { "splitView", "1" },
    { "scopeDbCursor", "0" },
    { "keyboardShortcutsEnabled", "1" },
    { "keyRemap_0", "65" },
    { "keyRemap_3", "-1" },
    { "midColour_1", "-14996932" },
    { "refLine2Slope", "-4.5" },
    { "fftOrder", "14" },
    { "slopeDb", "4.5" },
    { "curveDrawOrder", "2,0,1,3,4" },
    { "refRecentFiles", "/music/mix one.wav\n/music/caf\xc3\xa9/master.flac\n/music/ref.ogg" },
    { "refBrowseDir", "/music/caf\xc3\xa9" },
    { "latestKnownVersion", "1.4.0" },
    { "lastUpdateCheckDate", "2024-05-01" },
    { "analyticsConsent", "0" },
};

// The file in one of the framework's forms, as its own properties file writes it.
juce::MemoryBlock realisticFile (juce::PropertiesFile::StorageFormat format)
{
    const juce::TemporaryFile temporary (".settings");
    auto options = AnalyzerSettings::propertiesOptions();
    options.storageFormat = format;
    {
        juce::PropertiesFile file (temporary.getFile(), options);
        for (const auto& [key, value] : kRealisticValues)
            file.setValue (key, juce::String::fromUTF8 (value));
        EXPECT_TRUE (file.save());
    }
    juce::MemoryBlock bytes;
    temporary.getFile().loadFileAsData (bytes);
    return bytes;
}

juce::MemoryBlock storedBytes()
{
    juce::MemoryBlock bytes;
    AnalyzerSettings::settingsFile().loadFileAsData (bytes);
    return bytes;
}

void storeBytes (const juce::MemoryBlock& bytes)
{
    const auto file = AnalyzerSettings::settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

bool settingsAreReadable()
{
    AnalyzerSettings::ScopedProperties props;
    return static_cast<bool> (props);
}

// Every reader outside the editor that takes values from the file.
void readThroughEveryReader()
{
    float min = -15.0f, max = 2.0f, target = -7.0f;
    AnalyzerSettings::loadLufsScaleRange (min, max);
    AnalyzerSettings::loadLufsTarget (target);
    EXPECT_TRUE (std::isfinite (min) && std::isfinite (max) && min < max);
    EXPECT_TRUE (std::isfinite (target));
    AnalyzerSettings::loadGoniometerMode (GoniometerMode::Lissajous);
    AnalyzerSettings::loadLufsResetOnPlay (false);
    AnalyzerSettings::loadBandHints (true);
    AnalyzerSettings::loadPianoKeyboard (false);
    AnalyzerSettings::loadHighDpiSpectrum (true);
    AnalyzerSettings::loadSplitView (false);
    AnalyzerSettings::loadScopeDbCursor (true);
    const auto scale = AnalyzerSettings::loadUiScale (1.0f);
    EXPECT_TRUE (scale >= 0.5f && scale <= 2.0f);

    const auto version = AnalyzerSettings::loadLatestKnownVersion();
    EXPECT_TRUE (version.isEmpty() || UpdateChecker::isVersionNumber (version));
    UpdateChecker ("1.0.0", {}).isUpdateAvailable();

    velmo::test::FakeSpectrumDisplaySettings analyser;
    AnalyzerSettings::load (analyser);

    for (const int32_t types : { CurveDrawOrder::kNumTypes, 3 })
    {
        const auto order = CurveDrawOrder::load (types);
        EXPECT_TRUE (! order || (int32_t) order->size() == types);
    }

    const auto recent = ReferencePanel::readRecentFiles();
    EXPECT_LE (recent.size(), ReferencePanel::kMaxRecentFiles);
}

// Opening the editor and its preference panel runs the readers of the views, the tabs and
// the editor itself.
void openTheEditor()
{
    VelmoAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* velmoEditor = dynamic_cast<VelmoAudioProcessorEditor*> (editor.get());
    ASSERT_NE (velmoEditor, nullptr);
    velmoEditor->openPreferencePanel();
    editor.reset();
    ColorPalette::setTheme (ColorPalette::Balanced);
    Typography::textScale = 1.0f;
}

// A write through the accessor, as any setting changed in the window makes.
void tryToWrite()
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue ("splitView", "0");
        props->saveIfNeeded();
    }
}

TEST (AnalyzerSettingsHostile, KeptFilesReadAsDefaultsAndAreNeverWrittenOver)
{
    for (const char* name : { "settings-curveDrawOrder-lone-continuation-byte.settings",
                              "settings-binary-count-intmin.settings", "settings-gzip-64MB.settings" })
    {
        SCOPED_TRACE (name);
        TemporaryHome home;
        const auto original = velmo::test::hostileInputBytes (name);
        ASSERT_GT (original.getSize(), 0u);
        storeBytes (original);

        velmo::test::InputDeadline deadline (std::chrono::seconds (20));
        deadline.begin (name);
        const auto parsesBefore = AnalyzerSettings::fileParseCount();
        EXPECT_FALSE (settingsAreReadable());
        EXPECT_EQ (AnalyzerSettings::loadUiScale (1.0f), 1.0f);
        EXPECT_FALSE (CurveDrawOrder::load (CurveDrawOrder::kNumTypes));
        readThroughEveryReader();
        openTheEditor();
        tryToWrite();
        deadline.end();

        EXPECT_EQ (storedBytes(), original) << "the file is left as it was";
        // Every accessor read the file, and its text was looked at once.
        EXPECT_EQ (AnalyzerSettings::fileParseCount() - parsesBefore, 1);
    }
}

TEST (AnalyzerSettingsHostile, OpeningTheEditorParsesTheFileOnce)
{
    TemporaryHome home;
    storeBytes (realisticFile (juce::PropertiesFile::storeAsXML));

    const auto parsesBefore = AnalyzerSettings::fileParseCount();
    openTheEditor();
    EXPECT_EQ (AnalyzerSettings::fileParseCount() - parsesBefore, 1);
}

// Each mutation is read through every reader (the editor's only when the file is taken: a
// refused file gives every reader its defaults), then changed through the accessor. A file
// the accessor refused stays byte for byte; one it took reads back with the change.
// Returns how many mutations the accessor took.
int feedMutations (const juce::MemoryBlock& seed, int count, juce::int64 randomSeed)
{
    TemporaryHome home;
    int taken = 0;
    velmo::test::runMutations ({ seed }, count, randomSeed, [&] (const juce::MemoryBlock& input)
    {
        storeBytes (input);
        readThroughEveryReader();

        const bool readable = settingsAreReadable();
        if (readable)
            openTheEditor();
        tryToWrite();
        if (readable)
        {
            ++taken;
            AnalyzerSettings::ScopedProperties props;
            ASSERT_TRUE (props) << "a file written by the accessor reads back";
            EXPECT_EQ (props->getValue ("splitView"), "0");
        }
        else
        {
            ASSERT_EQ (storedBytes(), input) << "a refused file is never written over";
        }
    });
    return taken;
}

TEST (AnalyzerSettingsHostile, MutatedXmlFile)
{
    const int taken = feedMutations (realisticFile (juce::PropertiesFile::storeAsXML), 2000, 20240501);
    EXPECT_GT (taken, 100) << "the values reach the readers, not only the door's checks";
}

TEST (AnalyzerSettingsHostile, MutatedBinaryAndGzipFiles)
{
    // Velmo writes XML only: no form of these is taken.
    EXPECT_EQ (feedMutations (realisticFile (juce::PropertiesFile::storeAsBinary), 500, 20240502), 0);
    EXPECT_EQ (feedMutations (realisticFile (juce::PropertiesFile::storeAsCompressedBinary), 500, 20240503), 0);
}
}
