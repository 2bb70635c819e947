/*
 * Tests how the display state travels between the editor and the processor. The editor's timer
 * tick pushes a captured tree of view settings into the processor. A host restore sets a new tree
 * there, and the editor applies it only once a message is delivered. The cases check that pushes
 * never overwrite a pending restore, how a missing or empty preset name is read, that non-finite
 * numbers are ignored, and which reference source a load selects. A parameterised group checks the
 * footer's nine-character reference caption.
 */
#include "core/PresetManager.h"
#include "ui/editor/FooterBar.h"

#include "tests/support/StateChunk.h"
#include "tests/support/TestAudioFiles.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Keys = PresetManager::DisplayKeys;
using velmo::test::EditorFixture;
using velmo::test::makeChunk;
using velmo::test::pumpMessages;
using velmo::test::TestAudioFiles;

// Wraps the attributes into a minimal plugin state with empty parameters and one Display element;
// for example, "viewMode=\"2\"" yields <Display viewMode="2"/>.
juce::MemoryBlock projectShowing (const juce::String& displayAttributes)
{
    return makeChunk ("<PluginState version=\"1\"><Parameters/><Display " + displayAttributes + "/></PluginState>");
}

class EditorDisplayState : public testing::Test,
                           protected EditorFixture
{
protected:
    void restore (const juce::MemoryBlock& chunk)
    {
        // Goes through the same entry point a host uses, so the restore takes the real path.
        processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    // The tree the processor holds now; the cases compare it as XML so that every property is
    // checked at once.
    juce::ValueTree held() const { return processor.getDisplayState(); }
};

TEST_F (EditorDisplayState, PushCapturesTheWindowWithThePresetName)
{
    auto& window = openEditor();
    window.setViewMode (ViewMode::Waterfall);
    window.getPresetManager().setCurrentName ("Mix Bus");
    // Calling the timer callback directly performs the push at once instead of waiting for the
    // real timer.
    window.timerCallback();

    // The expected tree is the init state with only the two changed keys, Waterfall being stored
    // as 2.
    auto expected = PresetManager::makeInitDisplayState();
    expected.setProperty (Keys::viewMode, 2, nullptr);
    expected.setProperty (Keys::presetName, "Mix Bus", nullptr);
    EXPECT_EQ (held().toXmlString(), expected.toXmlString());
}

TEST_F (EditorDisplayState, HostRestoreWhileOpenIsAppliedAndNotOverwrittenBeforehand)
{
    auto& window = openEditor();
    window.timerCallback();

    restore (projectShowing ("viewMode=\"2\" fftOrder=\"11\" presetName=\"Mix A\""));
    // A snapshot of the restored tree, taken before the editor has seen the change message.
    const auto restored = held().toXmlString();

    // Ticks before the change message arrives leave the restored tree alone.
    window.timerCallback();
    // Neither the tick nor an explicit push may replace the restore until it has been applied.
    window.pushDisplayStateToProcessor();
    EXPECT_EQ (held().toXmlString(), restored);

    // Delivering the change message applies the restored tree to the view, the footer, the
    // analyser and the preset manager, and it leaves the preset clean.
    pumpMessages (50);
    EXPECT_EQ (window.getViewMode(), ViewMode::Waterfall);
    EXPECT_EQ (window.getFooterBar().viewMode, ViewMode::Waterfall);
    EXPECT_EQ (window.getSpectrumAnalyzer().getFftOrder(), 11);
    EXPECT_EQ (window.getPresetManager().getCurrentName(), "Mix A");
    EXPECT_FALSE (window.getPresetManager().isDirty());

    // Only the next tick updates the header pill. It also pushes the window's whole state again,
    // including keys the restore left out such as refSource.
    window.timerCallback();
    EXPECT_EQ (window.getHeaderBar()->presetPill.getButtonText(), "Mix A");
    EXPECT_EQ (held()[Keys::viewMode], juce::var (2));
    EXPECT_EQ (held()[Keys::fftOrder], juce::var (11));
    EXPECT_EQ (held()[Keys::presetName], juce::var ("Mix A"));
    EXPECT_TRUE (held().hasProperty (Keys::refSource)) << "the whole display is pushed again";
}

TEST_F (EditorDisplayState, EditorClosedBeforeTheRestoreArrivesLeavesItForTheNextOne)
{
    auto& window = openEditor();
    window.setViewMode (ViewMode::Oscilloscope);
    restore (projectShowing ("viewMode=\"2\" presetName=\"Mix A\""));
    const auto restored = held().toXmlString();

    // Closing happens while the restore is still undelivered, so nothing has applied it yet.
    closeEditor();
    pumpMessages (50);
    EXPECT_EQ (held().toXmlString(), restored) << "the closing capture must not replace the restore";

    // The new editor applies the tree still held, so it shows Waterfall and Mix A rather than the
    // Oscilloscope view set on the old window.
    auto& next = openEditor();
    EXPECT_EQ (next.getViewMode(), ViewMode::Waterfall);
    EXPECT_EQ (next.getPresetManager().getCurrentName(), "Mix A");
}

TEST_F (EditorDisplayState, RestoredPresetNameEmptyMeansInitAndMissingKeepsTheName)
{
    auto& window = openEditor();
    window.getPresetManager().setCurrentName ("Vocals");
    // Moving a parameter marks the named preset dirty.
    processor.getParameters().getParameter ("gain")->setValueNotifyingHost (0.2f);
    ASSERT_TRUE (window.getPresetManager().isDirty());

    // No presetName attribute at all: the current name and its dirty flag are kept.
    restore (projectShowing ("viewMode=\"1\""));
    pumpMessages (50);
    EXPECT_EQ (window.getViewMode(), ViewMode::Oscilloscope);
    EXPECT_EQ (window.getPresetManager().getCurrentName(), "Vocals");
    EXPECT_TRUE (window.getPresetManager().isDirty()) << "no name in the state: the record stays";

    // An empty presetName is read as the init preset, which also clears the dirty flag.
    restore (projectShowing ("viewMode=\"1\" presetName=\"\""));
    pumpMessages (50);
    EXPECT_EQ (window.getPresetManager().getCurrentName(), "Init");
    EXPECT_FALSE (window.getPresetManager().isDirty());
}

TEST_F (EditorDisplayState, ApplyingDoesNotPushHalfAppliedStates)
{
    TestAudioFiles files;
    // A short stereo WAV file written on disk, so the panel has a real file to start loading.
    const auto file = files.write ("ref", TestAudioFiles::Format::Wav, TestAudioFiles::sine (2, 4800, 48000.0, 440.0, -12.0), 48000.0);

    auto& window = openEditor();
    window.timerCallback();
    const auto before = held().toXmlString();

    // Starting the file's load reports a state change in the middle of the apply.
    auto state = PresetManager::makeInitDisplayState();
    state.setProperty (Keys::refFilePath, file.getFullPathName(), nullptr);
    state.setProperty (Keys::refTrimDb, 6.0, nullptr);
    // The state is applied directly, without a restore, so the held tree can be read right after
    // the apply.
    window.applyDisplayStateToUI (state);

    EXPECT_EQ (window.getReferencePanel().getFilePath(), file.getFullPathName());
    // The state change that the load reports during the apply is not pushed, so the held tree is
    // still the one from before.
    EXPECT_EQ (held().toXmlString(), before);

    // The next tick pushes the fully applied state, with the file path and the 6 dB trim.
    window.timerCallback();
    EXPECT_EQ (held()[Keys::refFilePath].toString(), file.getFullPathName());
    EXPECT_EQ (static_cast<double> (held()[Keys::refTrimDb]), 6.0);
}

TEST_F (EditorDisplayState, StateWithNonFiniteNumbersKeepsTheWindowAsItIs)
{
    auto& window = openEditor();
    // Every numeric key is non-finite, in several spellings and signs; each one is skipped, so the
    // window keeps the values it had.
    restore (projectShowing ("viewMode=\"nan\" fftOrder=\"inf\" timeOffset=\"-inf\" refTrimDb=\"nan\" channelMode=\"NaN\""));
    pumpMessages (50);

    EXPECT_EQ (window.getViewMode(), ViewMode::Spectrum);
    // 13 is the FFT order the window already had, and the following push writes back 13 and a trim
    // of 0.
    EXPECT_EQ (window.getSpectrumAnalyzer().getFftOrder(), 13);
    window.timerCallback();
    EXPECT_EQ (held()[Keys::fftOrder], juce::var (13));
    EXPECT_EQ (static_cast<double> (held()[Keys::refTrimDb]), 0.0);
}

TEST_F (EditorDisplayState, RestoredLoadKeepsTheRestoredSourceAndAUserLoadTakesTheFile)
{
    TestAudioFiles files;
    const auto file = files.write ("ref", TestAudioFiles::Format::Wav, TestAudioFiles::sine (2, 4800, 48000.0, 440.0, -12.0), 48000.0);
    auto& window = openEditor();
    auto& panel = window.getReferencePanel();
    // Runs the panel's timer every 2 ms for up to 10 seconds until a file is loaded, then reports
    // whether one was.
    const auto scanned = [&panel]
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (! panel.hasLoadedFile() && juce::Time::getMillisecondCounter() < end)
        {
            panel.timerCallback();
            juce::Thread::sleep (2);
        }
        return panel.hasLoadedFile();
    };

    // The restored state names the file together with refSource 0, which the expectation below
    // shows to be Sidechain.
    restore (projectShowing ("refFilePath=\"" + file.getFullPathName() + "\" refSource=\"0\""));
    pumpMessages (50);
    ASSERT_TRUE (scanned());
    // A load started by a restore keeps the source the restore chose.
    EXPECT_EQ (processor.referenceSource.load(), ReferenceSource::Sidechain);

    // Clearing the panel and loading the same file again by hand is the user's own load, which
    // switches the source to File.
    panel.clearFile();
    panel.beginLoad (file);
    ASSERT_TRUE (scanned());
    EXPECT_EQ (processor.referenceSource.load(), ReferenceSource::File);
}

//==============================================================================
// What REF says for a source; the caption is always nine characters after "REF" and two blanks.
struct CaptionCase
{
    const char* name;
    const char* fileName; // without extension; empty: no file
    // Value stored into the processor's sidechainActive flag before the tick.
    bool sidechain;
    // Value stored into the processor's referenceActive flag before the tick.
    bool available;
    // The footer button text expected, compared as UTF-8.
    const char* caption;
};

class EditorReferenceCaption : public testing::TestWithParam<CaptionCase>,
                               protected EditorFixture
{
};

TEST_P (EditorReferenceCaption, ShowsTheSourceInNineCharacters)
{
    const auto& c = GetParam();
    TestAudioFiles files;
    processor.prepareToPlay (48000.0, 512);
    auto& window = openEditor();
    auto& panel = window.getReferencePanel();

    // A file case loads the file and waits up to 10 seconds for the player to report a clip, so
    // the caption can name it.
    if (juce::String (c.fileName).isNotEmpty())
    {
        const auto file = files.write (juce::String::fromUTF8 (c.fileName), TestAudioFiles::Format::Wav,
                                       TestAudioFiles::sine (2, 4800, 48000.0, 440.0, -12.0), 48000.0);
        panel.beginLoad (file);
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (processor.getReferencePlayer().hasClip.load() == 0 && juce::Time::getMillisecondCounter() < end)
        {
            panel.timerCallback();
            juce::Thread::sleep (2);
        }
        ASSERT_GT (processor.getReferencePlayer().hasClip.load(), 0);
    }

    // The flags are set after the load, so the tick and the explicit update both read them.
    processor.sidechainActive.store (c.sidechain);
    processor.referenceActive.store (c.available);
    window.timerCallback();
    window.updateReferenceSourceUi();

    auto& footer = window.getFooterBar();
    EXPECT_EQ (footer.referenceToggle.getButtonText(), juce::String::fromUTF8 (c.caption));
    const bool fileActive = juce::String (c.fileName).isNotEmpty();
    EXPECT_EQ (panel.fileButton.getToggleState(), fileActive);
    // The sidechain button is toggled only with a sidechain present and no file loaded, but it is
    // enabled whenever a sidechain is present.
    EXPECT_EQ (panel.sidechainButton.getToggleState(), c.sidechain && ! fileActive);
    EXPECT_EQ (panel.sidechainButton.isEnabled(), c.sidechain);
    EXPECT_EQ (footer.referenceSource, fileActive ? ReferenceSource::File : ReferenceSource::Sidechain);
}

// A name longer than nine characters keeps six and ends in three dots, so "My Reference Mix"
// becomes "My Ref...". A shorter name is padded with blanks to nine, so "kick" gets five.
// Multi-byte names are cut and padded by character, not by byte.
INSTANTIATE_TEST_SUITE_P (
    Editor, EditorReferenceCaption,
    testing::Values (
        CaptionCase { "LongFileName", "My Reference Mix", false, true, "REF  My Ref..." },
        CaptionCase { "ShortFileName", "kick", false, true, "REF  kick     " },
        CaptionCase { "MultiByteLongName", u8"Übermäßig été", false, true, u8"REF  Übermä..." },
        CaptionCase { "MultiByteShortName", u8"été", false, true, u8"REF  été      " },
        CaptionCase { "NothingAvailable", "", false, false, "REF  NO SOURCE" },
        CaptionCase { "SidechainOnly", "", true, true, "REF  SIDECHAIN" }),
    [] (const testing::TestParamInfo<CaptionCase>& info) { return std::string (info.param.name); });

TEST_F (EditorDisplayState, FileLoadedWhileRenderingOfflineIsNoFileReference)
{
    TestAudioFiles files;
    processor.prepareToPlay (48000.0, 512);
    // While the processor renders offline, a loaded file is not taken as the reference: the
    // caption shows the sidechain and the file button stays off.
    processor.setNonRealtime (true);
    auto& window = openEditor();
    auto& panel = window.getReferencePanel();
    panel.beginLoad (files.write ("kick", TestAudioFiles::Format::Wav, TestAudioFiles::sine (2, 4800, 48000.0, 440.0, -12.0), 48000.0));
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (processor.getReferencePlayer().hasClip.load() == 0 && juce::Time::getMillisecondCounter() < end)
    {
        panel.timerCallback();
        juce::Thread::sleep (2);
    }

    processor.sidechainActive.store (true);
    processor.referenceActive.store (true);
    window.timerCallback();
    EXPECT_EQ (window.getFooterBar().referenceToggle.getButtonText(), "REF  SIDECHAIN");
    EXPECT_FALSE (panel.fileButton.getToggleState());
}
}
