#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/StubOpener.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include "ui/editor/Snapshot.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::EditorFixture;
using velmo::test::pumpMessages;
using velmo::test::storeSetting;

// PNG colour type from the header chunk: 2 is RGB without alpha.
int pngColourType (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.getSize() > 25 ? static_cast<const juce::uint8*> (bytes.getData())[25] : -1;
}

juce::Array<juce::File> picturesIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    files.sort();
    return files;
}

// An editor in a home folder with a pictures folder, and an opener that only records.
class EditorSnapshot : public testing::Test
{
protected:
    void SetUp() override { f.home.path().getChildFile ("Pictures").createDirectory(); }

    VelmoAudioProcessorEditor& open()
    {
        auto& editor = f.openEditor();
        editor.getKeyboardEngagement().engaged = true;
        return editor;
    }

    // The snapshot key, as the user presses it.
    void pressE (VelmoAudioProcessorEditor& editor)
    {
        editor.getKeyboardEngagement().engaged = true;
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('e'), nullptr));
    }

    juce::File folder() const { return f.home.path().getChildFile ("Pictures/Velmo"); }

    static HintManager::HintContent hint (VelmoAudioProcessorEditor& editor)
    {
        return editor.getHintManager().getCurrentContent();
    }

    EditorFixture f;
    velmo::test::StubOpener opener;
};

//==============================================================================
struct SizeCase
{
    const char* name;
    float uiScale;
    int width, height; // unscaled
};

class EditorSnapshotSize : public EditorSnapshot, public testing::WithParamInterface<SizeCase>
{
};

TEST_P (EditorSnapshotSize, TwiceTheUnscaledContentWithTheStripWhateverTheUiScale)
{
    const auto& c = GetParam();
    storeSetting ("uiScale", (double) c.uiScale);
    storeSetting ("editorWidth", c.width);
    storeSetting ("editorHeight", c.height);
    auto& editor = open();
    ASSERT_EQ (editor.getContentRoot().getWidth(), c.width);

    pressE (editor);

    const auto files = picturesIn (folder());
    ASSERT_EQ (files.size(), 1);
    const auto& file = files.getFirst();
    EXPECT_TRUE (file.getFileName().matchesWildcard ("Velmo-????????-??????.png", false)) << file.getFileName();
    EXPECT_EQ (pngColourType (file), 2);

    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (image.getWidth(), 2 * c.width);
    ASSERT_EQ (image.getHeight(), 2 * c.height + 60);
    const int stripTop = 2 * c.height;
    EXPECT_TRUE (velmo::test::regionIs (image, { 0, stripTop, image.getWidth(), 1 }, ColorPalette::border));
    EXPECT_TRUE (velmo::test::regionIs (image, { 222, stripTop + 1, 20, 59 }, ColorPalette::background));

    EXPECT_EQ (hint (editor).title, "KEY E");
    EXPECT_EQ (hint (editor).text, "Saved to Pictures/Velmo");

    // The desktop is asked to show the folder, as one argument.
    const auto arguments = opener.waitForArguments();
    ASSERT_TRUE (arguments.has_value());
    EXPECT_EQ (*arguments, juce::StringArray (folder().getFullPathName()));
}

INSTANTIATE_TEST_SUITE_P (Scales, EditorSnapshotSize,
                          testing::Values (SizeCase { "Default", 1.0f, 1100, 600 },
                                           SizeCase { "Half", 0.5f, 1100, 600 },
                                           SizeCase { "OneAndAHalfLarger", 1.5f, 1300, 700 },
                                           SizeCase { "Double", 2.0f, 1100, 600 }),
                          [] (const testing::TestParamInfo<SizeCase>& info) { return std::string (info.param.name); });

TEST_F (EditorSnapshot, TheUiScaleDoesNotChangeThePicture)
{
    auto& editor = open();
    editor.getHeaderBar()->onSnapshot();
    f.closeEditor();

    storeSetting ("uiScale", 2.0);
    auto& scaled = open();
    ASSERT_EQ (scaled.getWidth(), 2200);
    juce::Thread::sleep (1000); // the next file gets its own second
    scaled.getHeaderBar()->onSnapshot();

    const auto files = picturesIn (folder());
    ASSERT_EQ (files.size(), 2);
    const auto plain = juce::ImageFileFormat::loadFrom (files[0]);
    const auto fromScaled = juce::ImageFileFormat::loadFrom (files[1]);
    velmo::test::savePng (plain, "scale1");
    ASSERT_EQ (fromScaled.getBounds(), plain.getBounds());

    // Header, footer, hint bar and strip. The views keep cached layers at the window's own
    // pixel density, which the picture shows as it is, so they are left out.
    for (const auto band : { juce::Rectangle<int> (0, 0, 2200, 80), juce::Rectangle<int> (0, 1048, 2200, 212) })
        EXPECT_TRUE (velmo::test::imagesMatch (fromScaled.getClippedImage (band), plain.getClippedImage (band), 0))
            << band.toString();
}

//==============================================================================
struct CaptionCase
{
    const char* name;
    ViewMode view;
    int tabPresses;   // channel mode
    int slopePresses; // slope
    const char* summary;
};

class EditorSnapshotCaption : public EditorSnapshot, public testing::WithParamInterface<CaptionCase>
{
};

TEST_P (EditorSnapshotCaption, StripNamesWhatTheWindowShows)
{
    const auto& c = GetParam();
    auto& editor = open();
    for (int i = 0; i < c.tabPresses; ++i)
        editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), nullptr);
    for (int i = 0; i < c.slopePresses; ++i)
        editor.keyPressed (juce::KeyPress ('s'), nullptr);
    editor.setViewMode (c.view);

    pressE (editor);
    const auto files = picturesIn (folder());
    ASSERT_EQ (files.size(), 1);
    const auto written = juce::ImageFileFormat::loadFrom (files.getFirst());
    velmo::test::savePng (written, "snapshot");

    // The same picture under the strip that this summary gives, pixel for pixel.
    const auto picture = written.getClippedImage ({ 0, 0, written.getWidth(), written.getHeight() - 60 });
    EXPECT_TRUE (velmo::test::imagesMatch (written, Snapshot::compose (picture, "1.3.3", c.summary), 0));
}

INSTANTIATE_TEST_SUITE_P (
    Views, EditorSnapshotCaption,
    testing::Values (
        CaptionCase { "SpectrumStart", ViewMode::Spectrum, 0, 0,
                      "Spectrum  |  Mid/Side  |  FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB" },
        CaptionCase { "SpectrumLeftRightHalfStepSlope", ViewMode::Spectrum, 1, 3,
                      "Spectrum  |  Left/Right  |  FFT 8192  |  Slope 4.5 dB/oct  |  -90..3 dB" },
        CaptionCase { "SpectrumWholeSlope", ViewMode::Spectrum, 2, 2,
                      "Spectrum  |  Tonal/Transient  |  FFT 8192  |  Slope 3.0 dB/oct  |  -90..3 dB" },
        CaptionCase { "Oscilloscope", ViewMode::Oscilloscope, 0, 3, "Oscilloscope  |  Mid/Side" },
        CaptionCase { "Waterfall", ViewMode::Waterfall, 1, 0, "Waterfall  |  Left/Right" }),
    [] (const testing::TestParamInfo<CaptionCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (EditorSnapshot, TwoInOneSecondAreNumbered)
{
    auto& editor = open();
    while (juce::Time::getCurrentTime().toMilliseconds() % 1000 > 300)
        juce::Thread::sleep (10);
    pressE (editor);
    pressE (editor);

    const auto files = picturesIn (folder());
    ASSERT_EQ (files.size(), 2);
    // "(" sorts before ".": the numbered name comes first.
    EXPECT_TRUE (files[1].getFileName().matchesWildcard ("Velmo-????????-??????.png", false)) << files[1].getFileName();
    EXPECT_EQ (files[0].getFileName(), files[1].getFileNameWithoutExtension() + "(2).png");
}

struct FolderCase
{
    const char* name;
    bool pictures, desktop;
    const char* folder; // under the home folder
};

class EditorSnapshotFolder : public testing::TestWithParam<FolderCase>
{
};

TEST_P (EditorSnapshotFolder, PicturesThenDesktopThenHome)
{
    const auto& c = GetParam();
    EditorFixture f;
    velmo::test::StubOpener opener;
    if (c.pictures)
        f.home.path().getChildFile ("Pictures").createDirectory();
    if (c.desktop)
        f.home.path().getChildFile ("Desktop").createDirectory();
    auto& editor = f.openEditor();
    editor.getHeaderBar()->onSnapshot();

    const auto expected = f.home.path().getChildFile (c.folder);
    EXPECT_EQ (picturesIn (expected).size(), 1);
    EXPECT_EQ (editor.getHintManager().getCurrentContent().text,
               "Saved to " + expected.getParentDirectory().getFileName() + "/Velmo");
}

INSTANTIATE_TEST_SUITE_P (Fallbacks, EditorSnapshotFolder,
                          testing::Values (FolderCase { "Pictures", true, true, "Pictures/Velmo" },
                                           FolderCase { "Desktop", false, true, "Desktop/Velmo" },
                                           FolderCase { "Home", false, false, "Velmo" }),
                          [] (const testing::TestParamInfo<FolderCase>& info) { return std::string (info.param.name); });

TEST_F (EditorSnapshot, NoFolderAtAllFails)
{
    auto& editor = open();
    const auto missing = f.home.path().getChildFile ("gone");
    f.home.pointAt (missing);
    editor.getHeaderBar()->onSnapshot();
    f.home.pointAt (f.home.path());

    EXPECT_EQ (hint (editor).title, "KEY E");
    EXPECT_EQ (hint (editor).text, "Snapshot failed to save");
    EXPECT_FALSE (missing.exists());
    EXPECT_FALSE (folder().exists());
    EXPECT_FALSE (opener.ran (200));
}

//==============================================================================
TEST_F (EditorSnapshot, RefusedWhileAPanelIsOpenThenSavedOnceItCloses)
{
    auto& editor = open();

    editor.openAboutPanel();
    pressE (editor);
    EXPECT_EQ (hint (editor).text, "Close the panel first");
    editor.getAboutPanel()->onClose();
    pumpMessages();
    pressE (editor);
    EXPECT_EQ (hint (editor).text, "Saved to Pictures/Velmo") << "the refusal is replaced";
    EXPECT_EQ (picturesIn (folder()).size(), 1);
    folder().deleteRecursively();

    editor.openPreferencePanel();
    editor.getHeaderBar()->onSnapshot();
    EXPECT_EQ (hint (editor).text, "Close the panel first");
    editor.getPreferencePanel()->cancel();
    pumpMessages();

    editor.toggleGameOverlay();
    editor.getHeaderBar()->onSnapshot();
    EXPECT_EQ (hint (editor).text, "Close the panel first");
    pressE (editor);
    EXPECT_EQ (hint (editor).text, "Close the panel first") << "the game takes the key itself";
    editor.closeGameOverlay();
    pumpMessages();

    EXPECT_FALSE (folder().exists()) << "nothing rendered or written while a panel was open";
}

TEST_F (EditorSnapshot, FailureStaysAndSuccessClearsAfterTwoAndAHalfSeconds)
{
    auto& editor = open();
    const auto fallback = hint (editor);

    {
        velmo::test::ReadOnlyFolder locked (folder());
        ASSERT_FALSE (locked.isWritable());
        pressE (editor);
    }
    EXPECT_EQ (hint (editor).text, "Snapshot failed to save");
    EXPECT_EQ (picturesIn (folder()).size(), 0) << "no partial file, hidden or not";

    pressE (editor);
    EXPECT_EQ (hint (editor).text, "Saved to Pictures/Velmo");
    EXPECT_EQ (picturesIn (folder()).size(), 1);

    // The framework's one-shot timers may run a little early after the message thread was
    // busy (as it is while writing the picture): only the two sides of 2.5 s are checked.
    pumpMessages (1500);
    EXPECT_EQ (hint (editor).text, "Saved to Pictures/Velmo");
    pumpMessages (1500);
    EXPECT_EQ (hint (editor).title, fallback.title);
    EXPECT_EQ (hint (editor).text, fallback.text);
    EXPECT_EQ (editor.getHintBar().text, fallback.text);

    // A failure hint has no timer: it is still there long after.
    {
        velmo::test::ReadOnlyFolder locked (folder());
        pressE (editor);
    }
    pumpMessages (2700);
    EXPECT_EQ (hint (editor).text, "Snapshot failed to save");
}

TEST_F (EditorSnapshot, ClosingTheEditorBeforeTheHintClearsIsSafe)
{
    auto& editor = open();
    pressE (editor);
    f.closeEditor();
    pumpMessages (2700);
    EXPECT_EQ (picturesIn (folder()).size(), 1);
}
}
