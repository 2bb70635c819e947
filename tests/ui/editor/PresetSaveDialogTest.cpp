/*
 * Tests the modal window that saves a preset. The fixture opens the window on an owner component
 * and finds it among the desktop's components by its name. It types into the name field, clicks a
 * button, then pumps the message loop so the result callback and the file write run. The cases
 * check what reached the callback, which file the preset manager wrote under a temporary home and
 * that no window stays open. A themed case renders the window at two scales to check that the
 * theme's background colour is used.
 */
#include "ui/editor/PresetSaveDialog.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using velmo::test::ParameterTestProcessor;
using velmo::test::pumpMessages;
using velmo::test::TemporaryHome;
using Outcome = PresetManager::SaveResult::Outcome;

juce::AlertWindow* openSaveWindow()
{
    // Walks the desktop components from the last one back to the first and returns the first alert
    // window named Save Preset, or null when none is open.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (window->getName() == "Save Preset")
                return window;
    return nullptr;
}

juce::Button* buttonOf (juce::AlertWindow& window, const juce::String& text)
{
    // Finds a text button child by its caption, or returns null so the caller's assertion fails.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

class PresetSaveDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A window cannot be shown without a primary display, so each case is skipped rather than
        // failed.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "the window needs a display";
    }

    void TearDown() override
    {
        // No window may outlive its test.
        if (auto* window = openSaveWindow())
            window->exitModalState (PresetSaveDialog::kCancelResult);
        pumpMessages (20);
    }

    // Opens the dialog, types `name` and presses `button`.
    void answer (const juce::String& name, const juce::String& button)
    {
        // The callback keeps the last result and counts reports, so a case can tell no report
        // apart from a report with a failed outcome.
        PresetSaveDialog::open (*owner, presets, [this] (const PresetManager::SaveResult& r) { result = r; ++reports; });
        pumpMessages (20);
        auto* window = openSaveWindow();
        ASSERT_NE (window, nullptr);
        window->getTextEditor (PresetSaveDialog::fieldName)->setText (name);
        auto* pressed = buttonOf (*window, button);
        ASSERT_NE (pressed, nullptr);
        pressed->triggerClick();
        pumpMessages (50);
    }

    juce::File presetFile (const juce::String& name) const { return presets.getPresetsFolder().getChildFile (name + ".xml"); }

    TemporaryHome home;
    ParameterTestProcessor processor;
    PresetManager presets { processor.tree };
    // The owner is held by pointer so that a case can destroy it while the window is still open.
    std::unique_ptr<juce::Component> owner = std::make_unique<juce::Component>();
    std::optional<PresetManager::SaveResult> result;
    int reports = 0;
};

TEST_F (PresetSaveDialogTest, WindowOffersTheCurrentNameExceptInit)
{
    const auto initWindow = PresetSaveDialog::create (presets, owner.get());
    EXPECT_EQ (initWindow->getName(), "Save Preset");
    EXPECT_EQ (initWindow->getAlertType(), juce::MessageBoxIconType::NoIcon);
    ASSERT_NE (initWindow->getTextEditor ("name"), nullptr);
    EXPECT_EQ (initWindow->getTextEditor ("name")->getText(), "");
    // The name field has no password character, so it shows plain text.
    EXPECT_FALSE (initWindow->getTextEditor ("name")->getPasswordCharacter() != 0);
    EXPECT_EQ (initWindow->getNumButtons(), 2);

    presets.setCurrentName ("Bright Mix");
    EXPECT_EQ (PresetSaveDialog::create (presets, owner.get())->getTextEditor ("name")->getText(), "Bright Mix");
}

TEST_F (PresetSaveDialogTest, SaveWritesTheTrimmedNameAndCancelWritesNothing)
{
    answer ("  Lead Vocal \t", "Cancel");
    // Cancel reports nothing and writes no preset.
    EXPECT_EQ (reports, 0);
    EXPECT_TRUE (presets.getPresets().isEmpty());
    EXPECT_EQ (openSaveWindow(), nullptr) << "dismissed windows are deleted";

    answer ("  Lead Vocal \t", "Save");
    ASSERT_EQ (reports, 1);
    EXPECT_EQ (result->outcome, Outcome::saved);
    // Both the reported name and the file name come without the surrounding spaces and the tab.
    EXPECT_EQ (result->name, "Lead Vocal");
    EXPECT_TRUE (presetFile ("Lead Vocal").existsAsFile());
    EXPECT_EQ (presets.getCurrentName(), "Lead Vocal");
    EXPECT_EQ (openSaveWindow(), nullptr);
}

TEST_F (PresetSaveDialogTest, BlankNameSavesAndReportsNothing)
{
    // An all-blank name trims to empty, and it is neither saved nor reported as a failure.
    answer ("   ", "Save");
    EXPECT_EQ (reports, 0);
    EXPECT_TRUE (presets.getPresets().isEmpty());
}

TEST_F (PresetSaveDialogTest, ReadOnlyFolderIsReportedAsAFailure)
{
    const auto folder = presets.getPresetsFolder();
    ASSERT_TRUE (folder.setReadOnly (true));
    answer ("Lead", "Save");
    folder.setReadOnly (false);

    // The process could write into the folder despite the read-only flag, so the failure path
    // cannot be checked here.
    if (presetFile ("Lead").existsAsFile())
        GTEST_SKIP() << "running with rights that ignore a read-only folder";
    ASSERT_EQ (reports, 1);
    EXPECT_EQ (result->outcome, Outcome::writeFailed);
    // A failed write leaves the current name at Init.
    EXPECT_EQ (presets.getCurrentName(), "Init");
    // The listing covers files only, without recursion, so even a leftover temporary file would
    // show up.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*").isEmpty()) << "no temporary file is left";
}

TEST_F (PresetSaveDialogTest, FolderThatIsNoFolderIsReportedAsAFailure)
{
    // Blocks the write whatever rights the tests run with.
    const auto folder = presets.getPresetsFolder();
    // A plain file at the folder's path blocks the write whatever rights the process has.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    answer ("Lead", "Save");
    ASSERT_EQ (reports, 1);
    EXPECT_EQ (result->outcome, Outcome::writeFailed);
    EXPECT_EQ (result->name, "Lead");
    EXPECT_EQ (presets.getCurrentName(), "Init");
    // The failed save did not touch the blocking file.
    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
}

TEST_F (PresetSaveDialogTest, OwnerClosedMeanwhileDropsTheSave)
{
    PresetSaveDialog::open (*owner, presets, [this] (const PresetManager::SaveResult&) { ++reports; });
    pumpMessages (20);
    auto* window = openSaveWindow();
    ASSERT_NE (window, nullptr);
    window->getTextEditor ("name")->setText ("Late");

    // The owner is destroyed while the window is open; the later Save must then neither write nor
    // report, and the window must still go away.
    owner.reset();
    buttonOf (*window, "Save")->triggerClick();
    pumpMessages (50);

    EXPECT_EQ (reports, 0);
    EXPECT_FALSE (presetFile ("Late").existsAsFile());
    EXPECT_EQ (openSaveWindow(), nullptr);
}

class PresetSaveDialogLook : public velmo::test::ThemedWidgetTest
{
};

TEST_P (PresetSaveDialogLook, FieldAndButtonsInThePluginsLook)
{
    TemporaryHome home;
    ParameterTestProcessor processor;
    PresetManager presets { processor.tree };
    presets.setCurrentName ("Bright Mix");

    // A null owner is enough for rendering, and the window's own size gives the area to render.
    auto window = PresetSaveDialog::create (presets, nullptr);
    window->setLookAndFeel (&holder->lookAndFeel);
    const auto width = window->getWidth();
    const auto height = window->getHeight();
    ASSERT_GT (width, 0);

    // The window is rendered at scale 1 and 2, and each image is saved under a name built from its
    // scale.
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = velmo::test::renderComponent (*window, width, height, scale);
        velmo::test::savePng (image, "x" + juce::String ((int) scale));
        // The window is drawn in the theme's colours, not the framework's.
        EXPECT_TRUE (velmo::test::regionContains (image, { 0, 0, image.getWidth(), image.getHeight() },
                                                  window->findColour (juce::AlertWindow::backgroundColourId)));
    }
    // The window's look-and-feel pointer is cleared before the window is destroyed.
    window->setLookAndFeel (nullptr);
}

// Runs the look test once for each theme, and each instance is named after its theme.
INSTANTIATE_TEST_SUITE_P (Themes, PresetSaveDialogLook, velmo::test::allThemes, velmo::test::themeName);
}
