#include "tests/support/PictureReference.h"
#include "tests/support/RenderHarness.h"
#include "tests/ui/editor/EditorTestSupport.h"
#include "ui/editor/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

// The whole window, and the snapshot made of it, against references rendered by the earlier
// drawing: the waterfall with the stereo panel and the reference panel, before any audio, in
// two themes at UI scale 1, 1.5 and 2. Only anti-aliased edges may differ, by one level.
namespace
{
using velmo::test::EditorFixture;

const char* const kFolder = "editor-pictures";

struct PictureCase
{
    const char* name;
    ColorPalette::Theme theme;
    float uiScale;
};

class EditorPicture : public testing::TestWithParam<PictureCase>
{
};

TEST_P (EditorPicture, WindowAndSnapshot)
{
    const auto& c = GetParam();
    EditorFixture f;
    velmo::test::storeSetting ("uiTheme", (int) c.theme);
    velmo::test::storeSetting ("uiScale", (double) c.uiScale);
    velmo::test::storeSetting ("meteringVisible", true);

    auto& editor = f.openEditor();
    editor.getFooterBar().setViewMode (ViewMode::Waterfall);
    editor.setViewMode (ViewMode::Waterfall);
    editor.getFooterBar().referenceToggle.onClick();

    const auto window = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (velmo::test::matchesReference (window, kFolder, juce::String (c.name) + "-window"));

    const auto snapshot = Snapshot::compose (Snapshot::renderContent (editor.getContentRoot()), "1.0.0", "Waterfall");
    EXPECT_TRUE (velmo::test::matchesReference (snapshot, kFolder, juce::String (c.name) + "-snapshot"));
}

INSTANTIATE_TEST_SUITE_P (ThemesAndScales, EditorPicture,
                          testing::Values (PictureCase { "Balanced1", ColorPalette::Balanced, 1.0f },
                                           PictureCase { "Balanced1Point5", ColorPalette::Balanced, 1.5f },
                                           PictureCase { "Balanced2", ColorPalette::Balanced, 2.0f },
                                           PictureCase { "Light1", ColorPalette::Light, 1.0f }),
                          [] (const testing::TestParamInfo<PictureCase>& info) { return std::string (info.param.name); });
} // namespace
