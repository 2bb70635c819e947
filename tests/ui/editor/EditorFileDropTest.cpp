/*
 * Tests dragging files onto the editor. It covers whether a drag is accepted, the overlay shown
 * while a drag hovers, and what a drop does to the reference panel, the layout, the reference
 * source and the stored recent files. A fixture builds the dragged paths on disk from short
 * descriptions and sends them in the enter-then-drop order the framework uses. A drop's load is
 * awaited by pumping messages until the panel reports a loaded file.
 */
#include "tests/support/TestAudioFiles.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using velmo::test::EditorFixture;
using velmo::test::pumpMessages;
using velmo::test::storedSetting;
using velmo::test::TestAudioFiles;

// Files to drag: a name ending in ".wav" (any case) becomes a short WAV, "missing-..." is not
// created, a trailing "/" makes a folder, "rel:" passes the name as a relative path, and
// anything else becomes a small text file.
juce::String makeEntry (const TestAudioFiles& files, const juce::String& entry)
{
    // A relative name is returned as it stands, and nothing is created on disk.
    if (entry.startsWith ("rel:"))
        return entry.fromFirstOccurrenceOf ("rel:", false, false);

    // Trailing slashes are removed first, so "takes.wav/" names a folder called takes.wav.
    const auto file = files.path().getChildFile (entry.trimCharactersAtEnd ("/"));
    // The missing- rule is checked before the folder and extension rules, so "missing-mix.wav"
    // yields a path with nothing behind it.
    if (entry.startsWith ("missing-"))
        return file.getFullPathName();
    if (entry.endsWith ("/"))
        file.createDirectory();
    else if (entry.endsWithIgnoreCase (".wav"))
        files.write (file.getFileNameWithoutExtension(), TestAudioFiles::Format::Wav,
                     TestAudioFiles::sine (2, 22050, 44100.0, 440.0, -12.0), 44100.0)
            .moveFileTo (file);
    else
        file.replaceWithText ("not audio");
    return file.getFullPathName();
}

class EditorFileDrop : public testing::Test
{
protected:
    // Every case starts with the editor already open.
    void SetUp() override { editor = &f.openEditor(); }

    juce::StringArray drag (std::initializer_list<const char*> entries)
    {
        juce::StringArray paths;
        for (const auto* entry : entries)
            paths.add (makeEntry (files, entry));
        return paths;
    }

    void drop (const juce::StringArray& paths)
    {
        // The framework offers only drags the editor is interested in.
        if (editor->isInterestedInFileDrag (paths))
        {
            // Enter comes before the drop, as a host sends it, so the overlay is shown first and
            // the drop then has to hide it.
            editor->fileDragEnter (paths, 100, 100);
            editor->filesDropped (paths, 100, 100);
        }
    }

    // Pumps messages repeatedly until the panel has a loaded file or the timeout passes, then
    // reports the final state; the default wait is 5 seconds.
    bool waitForLoad (int timeoutMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! editor->getReferencePanel().hasLoadedFile() && juce::Time::getMillisecondCounter() < deadline)
            pumpMessages (20);
        return editor->getReferencePanel().hasLoadedFile();
    }

    // The fixture owns the editor; the editor member only points into it.
    EditorFixture f;
    TestAudioFiles files;
    VelmoAudioProcessorEditor* editor = nullptr;
};

//==============================================================================
struct InterestCase
{
    const char* name;
    std::vector<const char*> entries;
    bool interested;
};

class EditorFileDragInterest : public EditorFileDrop, public testing::WithParamInterface<InterestCase>
{
};

TEST_P (EditorFileDragInterest, AcceptsADragWithAtLeastOneOfferedAudioFile)
{
    // The paths are built and only the interest is asked for, without entering or dropping, so
    // just the decision is tested.
    juce::StringArray paths;
    for (const auto* entry : GetParam().entries)
        paths.add (makeEntry (files, entry));
    EXPECT_EQ (editor->isInterestedInFileDrag (paths), GetParam().interested);
}

// A drag is accepted when an existing file with an absolute path has an offered extension: an mp3
// counts even if it cannot be read, while a missing file, a folder named like audio, or a relative
// path does not.
INSTANTIATE_TEST_SUITE_P (
    Drags, EditorFileDragInterest,
    testing::Values (InterestCase { "PictureAndWav", { "cover.png", "mix.wav" }, true },
                     InterestCase { "UpperCaseExtension", { "MIX.WAV" }, true },
                     InterestCase { "OfferedButUnreadable", { "song.mp3" }, true },
                     InterestCase { "TextOnly", { "notes.txt", "readme" }, false },
                     InterestCase { "UnknownExtension", { "clip.xyz" }, false },
                     InterestCase { "Nothing", {}, false },
                     InterestCase { "MissingFile", { "missing-mix.wav" }, false },
                     InterestCase { "FolderNamedLikeAudio", { "takes.wav/" }, false },
                     InterestCase { "RelativePath", { "rel:mix.wav" }, false }),
    [] (const testing::TestParamInfo<InterestCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (EditorFileDrop, OverlayCoversTheContentWhileADragIsOver)
{
    auto& overlay = editor->getDropOverlay();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.text, "Drop to load as reference");

    // The about panel is opened first, so the overlay has to cover it as well.
    editor->openAboutPanel();
    const auto paths = drag ({ "mix.wav" });
    editor->fileDragEnter (paths, 10, 10);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), editor->getContentRoot().getLocalBounds());
    EXPECT_EQ (editor->getContentRoot().getChildren().getLast(), &overlay) << "in front of every panel";
    // The overlay must not take the keyboard focus when it appears.
    EXPECT_FALSE (overlay.hasKeyboardFocus (true));

    editor->fileDragExit (paths);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (editor->isReferencePanelShown()) << "passing over changes nothing";
    EXPECT_TRUE (editor->getReferencePanel().getFilePath().isEmpty());
}

TEST_F (EditorFileDrop, DroppedWavAmongOtherFilesLoadsAsTheReference)
{
    auto& footer = editor->getFooterBar();
    auto& panel = editor->getReferencePanel();
    const int viewHeight = editor->getSpectrumAnalyzer().getHeight();
    panel.loadingFromState = true; // left over from a restore: a drop is the user's own load

    const auto paths = drag ({ "cover.png", "notes.txt", "mix.wav" });
    drop (paths);

    EXPECT_FALSE (editor->getDropOverlay().isVisible());
    EXPECT_TRUE (editor->isReferencePanelShown());
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (footer.referencePanelVisible);
    EXPECT_TRUE (footer.referenceToggle.getToggleState());
    // Showing the panel takes 56 pixels from the view's height.
    EXPECT_EQ (editor->getSpectrumAnalyzer().getHeight(), viewHeight - 56);
    EXPECT_FALSE (panel.loadingFromState);
    // paths[2] is the WAV, the only audio file among the three.
    EXPECT_EQ (panel.getFilePath(), paths[2]);

    ASSERT_TRUE (waitForLoad());
    EXPECT_EQ (panel.getFileInfo().path, paths[2]);
    EXPECT_EQ (f.processor.referenceSource.load(), ReferenceSource::File) << "the user's load selects the file";
    // A finished load is recorded in the recent-files setting.
    EXPECT_TRUE (storedSetting ("refRecentFiles").contains (paths[2]));
}

TEST_F (EditorFileDrop, OnlyTheFirstOfTwoAudioFilesLoads)
{
    // Both files are audio, but only the first in the list loads, and the second never reaches the
    // recent files.
    const auto paths = drag ({ "first.wav", "second.wav" });
    drop (paths);
    ASSERT_TRUE (waitForLoad());
    EXPECT_EQ (editor->getReferencePanel().getFileInfo().path, paths[0]);
    EXPECT_FALSE (storedSetting ("refRecentFiles").contains (paths[1]));
}

TEST_F (EditorFileDrop, DropOntoAShownPanelKeepsTheLayout)
{
    // The panel is opened through the footer button first, so the drop finds it already shown.
    editor->getFooterBar().referenceToggle.onClick();
    ASSERT_TRUE (editor->isReferencePanelShown());
    const auto viewBounds = editor->getSpectrumAnalyzer().getBounds();
    const auto panelBounds = editor->getReferencePanel().getBounds();

    drop (drag ({ "mix.wav" }));
    EXPECT_EQ (editor->getSpectrumAnalyzer().getBounds(), viewBounds);
    EXPECT_EQ (editor->getReferencePanel().getBounds(), panelBounds);
    EXPECT_TRUE (editor->getFooterBar().referenceToggle.getToggleState());
    EXPECT_TRUE (waitForLoad());
}

TEST_F (EditorFileDrop, FilesThatAreNoAudioChangeNothing)
{
    const int viewHeight = editor->getSpectrumAnalyzer().getHeight();
    // The three refused groups are dropped in turn, and after each one nothing may have changed.
    for (const auto& paths : { drag ({ "notes.txt" }), drag ({ "clip.xyz", "readme" }), drag ({ "missing-mix.wav" }) })
    {
        // Dropped even though the drag was refused, as a careless host might.
        editor->filesDropped (paths, 5, 5);
        EXPECT_FALSE (editor->isReferencePanelShown());
        EXPECT_FALSE (editor->getFooterBar().referenceToggle.getToggleState());
        EXPECT_TRUE (editor->getReferencePanel().getFilePath().isEmpty());
        EXPECT_EQ (editor->getSpectrumAnalyzer().getHeight(), viewHeight);
        EXPECT_FALSE (editor->getDropOverlay().isVisible());
    }
    // Pumping gives any stray load time to finish before checking that none happened; "<absent>"
    // is what storedSetting returns for a key never written.
    pumpMessages (100);
    EXPECT_FALSE (editor->getReferencePanel().hasLoadedFile());
    EXPECT_EQ (storedSetting ("refRecentFiles"), "<absent>");
}
}
