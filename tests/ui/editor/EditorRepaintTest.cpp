#include "tests/support/RecordingWindow.h"
#include "tests/support/RenderHarness.h"
#include "tests/ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

// What the window asks its host to repaint, read from a window that records the areas its
// components invalidate: an editor with nothing to show asks for nothing, a panel in front
// of a view is not repainted under it, and the components that tell the framework they are
// opaque cover every pixel.
namespace
{
using velmo::test::EditorFixture;

constexpr int kBlock = 512;
constexpr int kTicksPerSecond = 62;

// Drives the editor as its timers would, with the host's audio between the ticks.
class Driver
{
public:
    Driver (VelmoAudioProcessor& p, VelmoAudioProcessorEditor& e) : processor (p), editor (e)
    {
        processor.prepareToPlay (48000.0, kBlock);
        editor.stopTimer();
        editor.getReferencePanel().stopTimer();
        for (auto* view : views())
            view->stopTimer();
    }

    void ticks (int count, float level)
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        for (int t = 0; t < count; ++t, ++tick)
        {
            for (owed += 768; owed >= kBlock; owed -= kBlock)
            {
                for (int i = 0; i < kBlock; ++i, ++position)
                {
                    const auto v = level * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) position / 48000.0);
                    block.setSample (0, i, v + level * 0.1f * (random.nextFloat() - 0.5f));
                    block.setSample (1, i, 0.8f * v);
                }
                processor.processBlock (block, midi);
            }

            for (auto* view : views())
                view->timerCallback();
            if (tick % 2 == 0)
                editor.getReferencePanel().timerCallback();
            if (tick % 12 == 0)
                editor.timerCallback();
        }
    }

private:
    std::vector<AudioVisualizerBase*> views()
    {
        return { &editor.getSpectrumAnalyzer(), &editor.getOscilloscope(), &editor.getWaterfall(),
                 &editor.getStereoMeteringPanel(), &editor.getLufsMeterPanel() };
    }

    VelmoAudioProcessor& processor;
    VelmoAudioProcessorEditor& editor;
    juce::Random random { 4 };
    juce::int64 position = 0;
    int owed = 0;
    int tick = 0;
};

struct IdleCase
{
    const char* name;
    const char* sidePanelKey;
    bool referencePanel;
    bool preferencePanel;
};

class EditorIdle : public testing::TestWithParam<IdleCase>
{
};

// Once the silence has scrolled through the waterfall and the meters have fallen, nothing on
// screen changes: no tick of any view or panel, nor the editor's own timers, invalidate a pixel.
TEST_P (EditorIdle, SilenceSettlesAndThenNothingIsRepainted)
{
    const auto& c = GetParam();
    EditorFixture f;
    velmo::test::storeSetting (c.sidePanelKey, true);
    auto& editor = f.openEditor();
    editor.getFooterBar().setViewMode (ViewMode::Waterfall);
    editor.setViewMode (ViewMode::Waterfall);
    if (c.referencePanel)
        editor.getFooterBar().referenceToggle.onClick();
    if (c.preferencePanel)
        editor.openPreferencePanel();

    velmo::test::RecordingWindow window (editor);
    Driver driver (f.processor, editor);
    driver.ticks (kTicksPerSecond, 0.5f);
    window.paintPending();

    // The waterfall's history takes under four seconds to fill with silence.
    driver.ticks (5 * kTicksPerSecond, 0.0f);
    window.paintPending();
    for (int second = 0; second < 2; ++second)
    {
        driver.ticks (kTicksPerSecond, 0.0f);
        EXPECT_TRUE (window.pendingRegion().isEmpty()) << window.pendingRegion().getBounds().toString();
        window.paintPending();
    }

    driver.ticks (1, 0.5f);
    EXPECT_FALSE (window.pendingRegion().isEmpty()) << "music is drawn again";
}

INSTANTIATE_TEST_SUITE_P (Panels, EditorIdle,
                          testing::Values (IdleCase { "Stereo", "meteringVisible", false, false },
                                           IdleCase { "Loudness", "lufsVisible", false, false },
                                           IdleCase { "StereoAndReference", "meteringVisible", true, false },
                                           IdleCase { "StereoAndPreferences", "meteringVisible", false, true }),
                          [] (const testing::TestParamInfo<IdleCase>& info) { return std::string (info.param.name); });

struct ShownCase
{
    const char* name;
    ViewMode view;
    const char* sidePanelKey;
    float uiScale;
};

class EditorShown : public testing::TestWithParam<ShownCase>
{
};

// The window is painted only where components invalidated it, tick after tick; what it shows
// must still be exactly the whole editor painted afresh, while music plays and after it stops.
TEST_P (EditorShown, WhatTheWindowShowsIsTheWholeEditorPaintedAfresh)
{
    const auto& c = GetParam();
    EditorFixture f;
    velmo::test::storeSetting (c.sidePanelKey, true);
    velmo::test::storeSetting ("uiScale", (double) c.uiScale);
    auto& editor = f.openEditor();
    editor.getFooterBar().setViewMode (c.view);
    editor.setViewMode (c.view);

    velmo::test::RecordingWindow window (editor);
    Driver driver (f.processor, editor);
    const auto compare = [&] (const char* when)
    {
        juce::Image fresh (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (fresh);
            window.paintEntireComponent (g, true);
        }
        // A repaint's image starts at the changed area, so the framework's float sums for an
        // anti-aliased edge can come out a few levels apart; stale or shifted pixels differ
        // by far more.
        EXPECT_TRUE (velmo::test::imagesMatch (window.image(), fresh, 16)) << when;
    };

    for (const auto& [level, seconds, when] : { std::tuple { 0.5f, 2, "playing" }, std::tuple { 0.0f, 1, "after the music stopped" } })
    {
        for (int t = 0; t < seconds * kTicksPerSecond; ++t)
        {
            driver.ticks (1, level);
            window.paintPending();
        }
        compare (when);
    }
}

INSTANTIATE_TEST_SUITE_P (Views, EditorShown,
                          testing::Values (ShownCase { "Spectrum", ViewMode::Spectrum, "lufsVisible", 1.0f },
                                           ShownCase { "SpectrumScale2", ViewMode::Spectrum, "lufsVisible", 2.0f },
                                           ShownCase { "Oscilloscope", ViewMode::Oscilloscope, "lufsVisible", 1.0f },
                                           ShownCase { "OscilloscopeScale2", ViewMode::Oscilloscope, "lufsVisible", 2.0f },
                                           ShownCase { "Waterfall", ViewMode::Waterfall, "meteringVisible", 1.0f },
                                           ShownCase { "WaterfallScale2", ViewMode::Waterfall, "meteringVisible", 2.0f }),
                          [] (const testing::TestParamInfo<ShownCase>& info) { return std::string (info.param.name); });

// The preference panel is opaque and in front of the view: the view's ticks repaint around it.
TEST (EditorRepaint, ViewIsNotRepaintedUnderThePreferencePanel)
{
    EditorFixture f;
    velmo::test::storeSetting ("meteringVisible", true);
    auto& editor = f.openEditor();
    editor.getFooterBar().setViewMode (ViewMode::Waterfall);
    editor.setViewMode (ViewMode::Waterfall);
    editor.openPreferencePanel();
    auto* panel = editor.getPreferencePanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->isOpaque());

    velmo::test::RecordingWindow window (editor);
    Driver driver (f.processor, editor);
    driver.ticks (kTicksPerSecond, 0.5f);
    window.paintPending();
    driver.ticks (1, 0.5f);

    const auto underPanel = editor.getLocalArea (panel, panel->getLocalBounds());
    EXPECT_TRUE (window.pendingRegion().intersects (editor.getLocalArea (&editor.getWaterfall(), editor.getWaterfall().getPlotArea())));
    EXPECT_FALSE (window.pendingRegion().intersects (underPanel)) << window.pendingRegion().getBounds().toString();
}

// The framework paints nothing under a component that says it is opaque, so every pixel of
// such a component must be painted by the component itself.
TEST (EditorRepaint, OpaqueBarsAndPanelsCoverEveryPixel)
{
    EditorFixture f;
    velmo::test::storeSetting ("meteringVisible", true);
    auto& editor = f.openEditor();
    editor.getFooterBar().setViewMode (ViewMode::Waterfall);
    editor.setViewMode (ViewMode::Waterfall);
    editor.getFooterBar().referenceToggle.onClick();

    const std::pair<const char*, juce::Component*> components[] = {
        { "header", editor.getHeaderBar() },
        { "footer", &editor.getFooterBar() },
        { "reference panel", &editor.getReferencePanel() },
        { "stereo panel", &editor.getStereoMeteringPanel() },
        { "loudness panel", &editor.getLufsMeterPanel() },
        { "waterfall", &editor.getWaterfall() },
    };

    for (const auto& [name, component] : components)
    {
        ASSERT_NE (component, nullptr) << name;
        if (component->getWidth() == 0)
            component->setSize (180, 484); // the panel not shown beside this view
        EXPECT_TRUE (component->isOpaque()) << name;
        for (const float scale : { 1.0f, 1.5f })
        {
            const auto image = velmo::test::renderComponent (*component, scale);
            int uncovered = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    uncovered += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
            EXPECT_EQ (uncovered, 0) << name << " at " << scale;
        }
    }
}
} // namespace
