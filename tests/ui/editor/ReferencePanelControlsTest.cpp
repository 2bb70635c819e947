// The panel's row, hover hints, trim drag and look.
#include "tests/ui/editor/ReferencePanelFixture.h"

#include "ui/editor/HintManager.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::mouseEventAt;
using velmo::test::ReferencePanelTest;

// A mouse event on `component` whose press was at `down` and which is now at `now`.
juce::MouseEvent dragEvent (juce::Component& component, juce::Point<float> down, juce::Point<float> now)
{
    // Builds an event whose press was at `down` and which is now at `now`, both in `component`'s
    // coordinates, with the left button held. The press time equals the current time, there is one
    // click and the dragged flag is set, so mouseDrag measures the distance from the press.
    const auto time = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, down, time, 1, true);
}

TEST_F (ReferencePanelTest, RowPutsMatchTrimAndCloseAtTheRightAndGivesTheRestToTheWaveform)
{
    const auto& strip = panel->getWaveform();
    auto& match = button ("MATCH");
    auto& close = button ("Close");

    EXPECT_EQ (close.getRight(), kWidth - 12);
    EXPECT_EQ (close.getWidth(), 28);
    // Close starts at kWidth - 40, and the 64 px trim gap, the divider and its 8 px gaps put
    // MATCH's right edge 92 px further left.
    EXPECT_EQ (match.getRight(), kWidth - 132) << "the 64 px trim gap, 8 px, the divider, 8 px and Close follow";
    // The trim zone starts 8 px after MATCH (kWidth - 132 + 8 = kWidth - 124), spans 56 px and
    // covers the full row height, so it ends at kWidth - 68.
    EXPECT_EQ (panel->getTrimZone(), juce::Rectangle<int> (kWidth - 124, 0, 56, kHeight));
    // The waveform takes whatever room is left between the left-hand controls and MATCH, and stops
    // 8 px short of MATCH.
    EXPECT_EQ (strip.getRight(), match.getX() - 8);
    EXPECT_EQ (strip.getHeight(), 28);
    // (56 - 28) / 2 = 14 puts the 28 px strip in the middle of the row.
    EXPECT_EQ (strip.getY(), 14) << "centred in the 56 px row";

    auto& play = button ("PLAY");
    auto& pill = button ("No reference file");
    EXPECT_EQ (button ("SC").getX(), 12);
    EXPECT_EQ (play.getWidth(), 28);
    // Without a file the Clear button is hidden and takes no room, so the strip follows the file
    // pill directly.
    EXPECT_EQ (strip.getX(), pill.getRight() + 8) << "no Clear without a file";

    // Starting a load at once changes the pill's caption to the file name and puts Clear between
    // the pill and the strip.
    panel->beginLoad (writeSine ("a", 0.5));
    auto& clear = button ("Clear");
    ASSERT_TRUE (clear.isVisible());
    EXPECT_EQ (clear.getWidth(), 28);
    EXPECT_EQ (clear.getX(), button ("a.wav").getRight() + 8);
    EXPECT_EQ (strip.getX(), clear.getRight() + 8);
}

// One drag case: the trim before the drag, the vertical distance dragged and the trim expected
// afterwards.
struct TrimCase
{
    const char* name;
    float startTrim;
    float dy;   // pixels, positive downwards
    float expected;
};

class ReferencePanelTrim : public ReferencePanelTest, public testing::WithParamInterface<TrimCase> {};

TEST_P (ReferencePanelTrim, DraggingTheReadoutMovesTheTrimByATenthPerPixel)
{
    const auto& c = GetParam();
    panel->setTrimDb (c.startTrim);
    // x = kWidth - 100 lies inside the trim zone (kWidth - 124 to kWidth - 68), and y = 28 is the
    // middle of the row.
    const juce::Point<float> down ((float) kWidth - 100.0f, 28.0f);

    panel->mouseDown (mouseEventAt (*panel, down, juce::ModifierKeys::leftButtonModifier));
    panel->mouseDrag (dragEvent (*panel, down, down.translated (0.0f, c.dy)));
    EXPECT_NEAR (panel->getTrimDb(), c.expected, 1e-4f);
    // The new trim reaches the player's gain during the drag, not only on release.
    EXPECT_NEAR (player.gainDb.load(), c.expected, 1e-4f);

    const auto changes = stateChanges;
    panel->mouseUp (dragEvent (*panel, down, down.translated (0.0f, c.dy)));
    // Only the release reports a state change, and it reports once per drag.
    EXPECT_EQ (stateChanges, changes + 1);
}

// 37 px up adds 3.7 dB, and 200 px in either direction would be 20 dB but stops at +12 or -12.
// From 2 dB, 15.4 px down ends at 0.5 and not at 2 - 1.54 = 0.46, so the result lands on whole
// tenths.
INSTANTIATE_TEST_SUITE_P (Drags, ReferencePanelTrim, testing::Values (
    TrimCase { "Up37px", 0.0f, -37.0f, 3.7f },
    TrimCase { "UpStopsAt12", 0.0f, -200.0f, 12.0f },
    TrimCase { "DownStopsAtMinus12", 0.0f, 200.0f, -12.0f },
    TrimCase { "FromAStartValue", 2.0f, 15.4f, 0.5f }),
    [] (const testing::TestParamInfo<TrimCase>& info) { return std::string (info.param.name); });

TEST_F (ReferencePanelTest, TrimDragStartsOnlyOnThePanelsOwnReadout)
{
    // Just left of the zone, and on a child, nothing starts.
    const juce::Point<float> outside ((float) kWidth - 125.0f, 28.0f);
    // kWidth - 125 is one pixel left of where the zone starts, at kWidth - 124.
    panel->mouseDown (mouseEventAt (*panel, outside, juce::ModifierKeys::leftButtonModifier));
    panel->mouseDrag (dragEvent (*panel, outside, outside.translated (0.0f, -30.0f)));
    EXPECT_FLOAT_EQ (panel->getTrimDb(), 0.0f);

    auto& strip = panel->getWaveform();
    // A press whose event component is the waveform starts no trim drag, even though the panel
    // receives it.
    panel->mouseDown (mouseEventAt (strip, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
    panel->mouseDrag (dragEvent (strip, { 10.0f, 10.0f }, { 10.0f, -20.0f }));
    EXPECT_FLOAT_EQ (panel->getTrimDb(), 0.0f);

    // A drag from the readout ends on a release reported by a child.
    const juce::Point<float> inside ((float) kWidth - 69.0f, 1.0f);
    panel->mouseDown (mouseEventAt (*panel, inside, juce::ModifierKeys::leftButtonModifier));
    panel->mouseDrag (dragEvent (*panel, inside, inside.translated (0.0f, -10.0f)));
    // 10 px up gives +1.0 dB.
    EXPECT_NEAR (panel->getTrimDb(), 1.0f, 1e-4f);
    const auto changes = stateChanges;
    // The release names the waveform as its component, yet it still ends the drag and reports one
    // change.
    panel->mouseUp (mouseEventAt (strip, { 10.0f, 10.0f }));
    EXPECT_EQ (stateChanges, changes + 1);
    // Drag events after the release leave the trim alone.
    panel->mouseDrag (dragEvent (*panel, inside, inside.translated (0.0f, -50.0f)));
    EXPECT_NEAR (panel->getTrimDb(), 1.0f, 1e-4f) << "the drag is over";
}

TEST_F (ReferencePanelTest, ReadoutShowsTrimPlusMatchWithOneDecimal)
{
    panel->setTrimDb (-3.5f);
    EXPECT_EQ (panel->getGainReadout(), "-3.5 dB");
    panel->setTrimDb (0.0f);
    EXPECT_EQ (panel->getGainReadout(), "0.0 dB");

    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->fileLufs = -10.0f;
    player.handOverClip (std::move (clip));
    loudness.integrated = -10.04f;
    panel->updateMatchGain (true);
    // The file at -10 LUFS and the mix at -10.04 differ by 0.04 dB. The readout sums trim and
    // match gain, and that sum rounds to zero at one decimal, so it must be printed without a
    // minus sign.
    EXPECT_EQ (panel->getGainReadout(), "0.0 dB") << "no negative zero";
}

//==============================================================================
struct HintCase
{
    const char* name;
    // Chooses the component the pointer enters, taken from the panel under test.
    std::function<juce::Component& (ReferencePanel&)> target;
    const char* title;
    const char* text;
};

// Finds a button child by its caption and falls back to the panel itself, so a missing caption
// gives the panel's own hint and the check fails on the text.
juce::Component& childWithCaption (ReferencePanel& panel, const juce::String& caption)
{
    for (auto* child : panel.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == caption)
            return *b;
    return panel;
}

class ReferencePanelHints : public ReferencePanelTest, public testing::WithParamInterface<HintCase> {};

TEST_P (ReferencePanelHints, HoverShowsTheTargetsHintAndLeavingWithdrawsIt)
{
    const auto& c = GetParam();
    HintManager hints;
    panel->setHintManager (hints);

    auto& target = c.target (*panel);
    // The enter and exit events reach the panel with the target as their component, so the panel
    // picks the hint by the child the pointer is on.
    panel->mouseEnter (mouseEventAt (target, { 2.0f, 2.0f }));
    EXPECT_EQ (hints.getCurrentContent().title, c.title);
    EXPECT_EQ (hints.getCurrentContent().text, c.text);
    ASSERT_EQ (hints.getEntries().size(), 1u);
    EXPECT_EQ (hints.getEntries()[0].priority, HintManager::Hover);

    panel->mouseExit (mouseEventAt (target, { 2.0f, 2.0f }));
    // Leaving the target withdraws its hover hint completely instead of leaving it queued.
    EXPECT_TRUE (hints.getEntries().empty());
}

// The Panel case covers the pointer on the panel itself, outside any child.
INSTANTIATE_TEST_SUITE_P (Targets, ReferencePanelHints, testing::Values (
    HintCase { "EmptyWaveform", [] (ReferencePanel& p) -> juce::Component& { return p.getWaveform(); }, "CLICK", "Browse for a reference file" },
    HintCase { "Sidechain", [] (ReferencePanel& p) -> juce::Component& { return childWithCaption (p, "SC"); }, "CLICK", "Compare against the host sidechain" },
    HintCase { "File", [] (ReferencePanel& p) -> juce::Component& { return childWithCaption (p, "FILE"); }, "CLICK", "Compare against a reference file" },
    HintCase { "Close", [] (ReferencePanel& p) -> juce::Component& { return childWithCaption (p, "Close"); }, "CLICK | KEY B", "Hide the reference panel" },
    HintCase { "FilePill", [] (ReferencePanel& p) -> juce::Component& { return childWithCaption (p, "No reference file"); }, "CLICK", "Open a reference file  |  Recent files" },
    HintCase { "Clear", [] (ReferencePanel& p) -> juce::Component& { return childWithCaption (p, "Clear"); }, "CLICK", "Clear the reference file" },
    HintCase { "Match", [] (ReferencePanel& p) -> juce::Component& { return childWithCaption (p, "MATCH"); }, "CLICK", "Match reference loudness to your mix" },
    HintCase { "Play", [] (ReferencePanel& p) -> juce::Component& { return childWithCaption (p, "PLAY"); }, "CLICK", "Roll the reference  |  R hears it" },
    HintCase { "Panel", [] (ReferencePanel& p) -> juce::Component& { return p; }, "DRAG", "Reference trim  |  Drop a file to load" }),
    [] (const testing::TestParamInfo<HintCase>& info) { return std::string (info.param.name); });

TEST_F (ReferencePanelTest, WaveformHintTellsHowToEditTheLoopOnceAFileIsLoaded)
{
    HintManager hints;
    panel->setHintManager (hints);
    // Once a file is loaded, the waveform's hint changes from browsing to editing the loop.
    ASSERT_TRUE (loadAndWait (writeSine ("a", 2.0)));

    panel->mouseEnter (mouseEventAt (panel->getWaveform(), { 2.0f, 2.0f }));
    EXPECT_EQ (hints.getCurrentContent().title, "DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "Move loop  |  Edges resize  |  Click sets start");
}

//==============================================================================
class ReferencePanelLook : public velmo::test::ThemedWidgetTest
{
protected:
    // The fixture holds these so they outlive each panel made in a case.
    velmo::test::TemporaryHome home;
    velmo::test::TestAudioFiles files;
    ReferencePlayer player;
    velmo::test::FakeLoudness loudness;
};

TEST_P (ReferencePanelLook, EmptyAndLoadedPanelsDrawTheirRow)
{
    ReferencePanel panel (player, loudness);
    auto empty = velmo::test::renderComponent (panel, 1000, 56);
    velmo::test::savePng (empty, "empty");
    velmo::test::savePng (velmo::test::renderComponent (panel, 1000, 56, 2.0f), "empty-x2");

    // The check covers a 1 px border line across the full width at the top, and plain background
    // just below it in the middle.
    EXPECT_TRUE (velmo::test::regionIs (empty, { 0, 0, 1000, 1 }, ColorPalette::border)) << "top line";
    EXPECT_TRUE (velmo::test::pixelIs (empty, 500, 3, ColorPalette::background));
    EXPECT_TRUE (velmo::test::regionContains (empty, panel.getTrimZone().withTrimmedTop (2), ColorPalette::textDimmed, 40))
        << "readout dimmed without a file";

    // A loaded file with a loop, a trim and a narrow long name.
    const auto rate = 8000.0;
    // 40 s of stereo at 8 kHz is 320000 frames: a 110 Hz sine at 0.8 whose level follows sin(2t),
    // so the waveform's height changes along the clip.
    auto audio = velmo::test::TestAudioFiles::generate (2, (int) (40 * rate), [rate] (int, int frame)
    {
        const auto t = frame / rate;
        return (float) (0.8 * std::sin (t * 2.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
    });
    const auto file = files.write ("a-rather-long-reference-mix-name", velmo::test::TestAudioFiles::Format::Wav, audio, rate);
    // The loop of 8 to 20 s and the trim are set before the load starts.
    panel.setLoopRegion (8.0, 20.0);
    panel.setTrimDb (-2.5f);
    panel.beginLoad (file);
    // The timer callback is driven by hand until the file is in, for at most 10 s.
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! panel.hasLoadedFile() && juce::Time::getMillisecondCounter() < end)
    {
        panel.timerCallback();
        juce::Thread::sleep (2);
    }
    ASSERT_TRUE (panel.hasLoadedFile());
    panel.setReferencePlaying (true);
    panel.getWaveform().setPlayhead (12.0);

    auto loaded = velmo::test::renderComponent (panel, 1000, 56);
    velmo::test::savePng (loaded, "loaded");
    velmo::test::savePng (velmo::test::renderComponent (panel, 1000, 56, 2.0f), "loaded-x2");
    // The global text scale of 1.3 needs a fresh layout before the third render.
    Typography::textScale = 1.3f;
    panel.resized();
    velmo::test::savePng (velmo::test::renderComponent (panel, 1000, 56), "loaded-text13");

    EXPECT_TRUE (velmo::test::regionContains (loaded, panel.getTrimZone().withTrimmedTop (2), ColorPalette::textLight, 40))
        << "readout lit with a file";
}

// The editor builds the panel before it applies the stored theme, and the theme can change
// while the panel exists: the buttons' accents are the ones of the theme drawn in.
TEST_P (ReferencePanelLook, AccentsFollowTheThemeActiveWhenDrawn)
{
    // The panel is built under the other theme and switched to the tested theme before drawing, so
    // the pill must show the accent of the theme in force when it is drawn.
    const auto other = GetParam() == ColorPalette::Dark ? ColorPalette::Light : ColorPalette::Dark;
    ColorPalette::setTheme (other);
    ReferencePanel panel (player, loudness);
    panel.setSize (1000, 56);

    ColorPalette::setTheme (GetParam());
    const auto image = velmo::test::renderComponent (panel, 1000, 56);

    juce::Rectangle<int> pill;
    // Finds the file pill by its no-file caption, because no file is loaded.
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr
            && button->getButtonText() == ReferencePanel::kNoFileCaption)
            pill = button->getBounds();
    ASSERT_FALSE (pill.isEmpty());
    EXPECT_TRUE (velmo::test::regionContains (image, pill, ColorPalette::blueAccent, 12));
}

INSTANTIATE_TEST_SUITE_P (Themes, ReferencePanelLook, velmo::test::allThemes, velmo::test::themeName);
} // namespace
