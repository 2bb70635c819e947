/*
 * Tests the footer control bar on a real processor, with fake spectrum and oscilloscope views that
 * write every call into one shared log, so both the calls and their order across views can be
 * checked. Controls are driven with synthetic clicks, by calling a pill's onSelect directly, or by
 * setting parameters from a second thread. The tests check the views, the processor's display
 * state, the output-enable parameters and the callbacks the editor hooks up. Further groups cover
 * which controls each view shows and how the row is laid out, channel-mode captions, the reference
 * caption, hover hints in the click zones and the rendered look in every theme.
 */
#include "ui/editor/FooterBar.h"

#include "core/AnalyticsManager.h"
#include "core/AnalyzerSettings.h"
#include "core/VelmoAudioProcessor.h"
#include "ui/look/CaptionTables.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/ThemedWidgetTest.h"

#include "tests/support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using velmo::test::click;
using velmo::test::mouseEventAt;
using namespace std::chrono_literals;

using CallLog = std::vector<std::string>;

// Formats one view call as "view.what(value)" with two decimals, so a bool is logged as 0.00 or
// 1.00 and an int such as 7 as 7.00.
std::string call (const char* view, const char* what, double value)
{
    return std::string (view) + "." + what + "(" + juce::String (value, 2).toStdString() + ")";
}

// Records what the footer asks of a view, in one log shared by both views.
class FakeSpectrum : public ISpectrumControls
{
public:
    // Holds a reference to a log owned by the fixture; the fake must not outlive it.
    explicit FakeSpectrum (CallLog& sharedLog) : log (sharedLog) {}

    void setPrimaryVisible (bool v) override { log.push_back (call ("spectrum", "primary", v)); }
    void setSecondaryVisible (bool v) override { log.push_back (call ("spectrum", "secondary", v)); }
    void setGhostVisible (bool v) override { log.push_back (call ("spectrum", "ghost", v)); }
    // Stores the value so that isFrozen() reports what the footer last set.
    void setFrozen (bool v) override { frozen = v; log.push_back (call ("spectrum", "frozen", v)); }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int m) override { log.push_back (call ("spectrum", "channelMode", m)); }
    void setSidechainAvailable (bool v) override { log.push_back (call ("spectrum", "sidechain", v)); }
    void setInfinitePeak (bool v) override { peak = v; log.push_back (call ("spectrum", "infinitePeak", v)); }
    bool isInfinitePeakEnabled() const override { return peak; }
    // The filter arguments are not recorded; only the fact of the call is logged.
    void setBandFilter (bool, float, float, bool) override { log.push_back ("spectrum.bandFilter"); }

    CallLog& log;
    bool frozen = false, peak = false;
};

class FakeScope : public IOscilloscopeControls
{
public:
    // Like FakeSpectrum, it writes to the shared log, so one sequence shows which view was called
    // first.
    explicit FakeScope (CallLog& sharedLog) : log (sharedLog) {}

    void setPrimaryVisible (bool v) override { log.push_back (call ("scope", "primary", v)); }
    void setSecondaryVisible (bool v) override { log.push_back (call ("scope", "secondary", v)); }
    void setGhostVisible (bool v) override { log.push_back (call ("scope", "ghost", v)); }
    void setFrozen (bool v) override { frozen = v; log.push_back (call ("scope", "frozen", v)); }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int m) override { log.push_back (call ("scope", "channelMode", m)); }
    void setSidechainAvailable (bool v) override { log.push_back (call ("scope", "sidechain", v)); }
    void setVerticalScale (float s) override { log.push_back (call ("scope", "verticalScale", s)); }
    void setTimeDivision (int i) override { log.push_back (call ("scope", "timeDivision", i)); }
    // A fixed window; the setters for offset, BPM, split view, cursor and brightness record
    // nothing.
    float getTimeWindow() const override { return 500.0f; }
    void setTimeOffset (double) override {}
    double getTimeOffset() const override { return 0.0; }
    void setBPM (double) override {}
    void setSpectralColoring (bool v) override { log.push_back (call ("scope", "spectral", v)); }
    bool isSpectralColoringEnabled() const override { return false; }
    void setSplitView (bool) override {}
    bool isSplitView() const override { return false; }
    void setDbCursorEnabled (bool) override {}
    bool isDbCursorEnabled() const override { return true; }
    void setDisplayBrightness (float) override {}
    float getDisplayBrightness() const override { return 1.0f; }

    CallLog& log;
    bool frozen = false;
};

class FakeChannelState : public IChannelDisplayState
{
public:
    // Stands in for the processor's channel state when a footer is built on a bare parameter tree;
    // both channels start visible.
    explicit FakeChannelState (CallLog& sharedLog) : log (sharedLog) {}

    void setOutputMode (ChannelMode m) override { log.push_back (call ("state", "outputMode", (int) m)); }
    void setPrimaryChannelVisible (bool v) override { primary = v; log.push_back (call ("state", "primary", v)); }
    bool getPrimaryChannelVisible() const override { return primary; }
    void setSecondaryChannelVisible (bool v) override { secondary = v; log.push_back (call ("state", "secondary", v)); }
    bool getSecondaryChannelVisible() const override { return secondary; }

    CallLog& log;
    bool primary = true, secondary = true;
};

// A footer on a real processor (its parameter tree, channel state and DSP) with fake views.
// Each test gets a fresh settings folder and a processor whose online services are off.
class FooterBarTest : public ::testing::Test
{
protected:
    // The constructor pushes the initial visibility to both views, so the log is cleared to leave
    // only what each test causes.
    void SetUp() override
    {
        footer = std::make_unique<FooterBar> (processor, processor.getParameters(), spectrum, scope);
        footer->setSize (1100, 52);
        log.clear();
    }

    // Looks a parameter up by ID in the processor's tree and returns it by reference.
    juce::RangedAudioParameter& param (const char* id) { return *processor.getParameters().getParameter (id); }

    // Pumps messages in 5 ms steps until the condition holds. It returns false once the timeout
    // passes, so an ASSERT fails instead of the test hanging on a change that never arrives.
    bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = 2s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            velmo::test::pumpMessages (5);
        }
        return true;
    }

    // A left click at x (relative to the child), vertically centred.
    static void clickAt (juce::Component& c, float x, juce::ModifierKeys mods = {})
    {
        click (c, { x, (float) c.getHeight() * 0.5f }, mods);
    }

    velmo::test::TemporaryHome home;
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    VelmoAudioProcessor processor { ServiceEndpoints {} };
    CallLog log;
    FakeSpectrum spectrum { log };
    FakeScope scope { log };
    std::unique_ptr<FooterBar> footer;
};

//==============================================================================
TEST_F (FooterBarTest, BuildsFromTheProcessorsChannelStateAndOutputEnables)
{
    // The old footer is dropped first and the state changed while no footer exists, so the new one
    // must read it during construction.
    footer.reset();
    processor.setPrimaryChannelVisible (false);
    // Turning the secondary output off affects only its icon: the toggle still shows the trace,
    // and the zone check below reports it as inactive.
    param (FooterBar::kSecondaryEnableID).setValueNotifyingHost (0.0f);
    log.clear();

    footer = std::make_unique<FooterBar> (processor, processor.getParameters(), spectrum, scope);

    EXPECT_FALSE (footer->primaryToggle.getToggleState());
    EXPECT_TRUE (footer->secondaryToggle.getToggleState());
    EXPECT_TRUE (footer->primaryToggle.isLeftZoneActive());
    EXPECT_FALSE (footer->secondaryToggle.isLeftZoneActive()) << "a disabled output starts with a muted icon";

    // Both toggle states go to both views, spectrum first.
    EXPECT_EQ (log, (CallLog { "spectrum.primary(0.00)", "scope.primary(0.00)",
                               "spectrum.secondary(1.00)", "scope.secondary(1.00)" }));

    // Captions are padded to five characters, so "MID" and "SIDE" take the same width as "RIGHT".
    EXPECT_EQ (footer->primaryToggle.getButtonText(), "MID  ");
    EXPECT_EQ (footer->secondaryToggle.getButtonText(), "SIDE ");
    EXPECT_EQ (footer->referenceToggle.getButtonText(), "REF  NO SOURCE");
    EXPECT_TRUE (footer->ghostToggle.getToggleState());
    EXPECT_TRUE (footer->sharpToggle.getToggleState());
    for (auto* off : { &footer->referenceToggle, &footer->freezeToggle, &footer->holdToggle, &footer->spectralToggle,
                       &footer->lufsToggle, &footer->stereoToggle })
        EXPECT_FALSE (off->getToggleState()) << off->getButtonText();

    // The pills start on their default entries: vertical scale at index 1, time window at 2,
    // waterfall resolution at 1, speed at 2 and colour at 0.
    EXPECT_EQ (footer->viewModePill.getSelectedIndex(), 0);
    EXPECT_EQ (footer->channelModePill.getSelectedIndex(), 0);
    EXPECT_EQ (footer->verticalScalePill.getSelectedIndex(), 1);
    EXPECT_EQ (footer->timeWindowPill.getSelectedIndex(), 2);
    EXPECT_EQ (footer->wtfResolutionPill.getSelectedIndex(), 1);
    EXPECT_EQ (footer->wtfSpeedPill.getSelectedIndex(), 2);
    EXPECT_EQ (footer->wtfColourPill.getSelectedIndex(), 0);
}

//==============================================================================
// The footer's direct effect of each control on the views and the processor.
TEST_F (FooterBarTest, ChannelTogglesShowAndHideTracesAndStoreTheDisplayState)
{
    // At x = 60 the click lands right of the toggle's 26-pixel icon zone, so it flips the trace,
    // not the output.
    clickAt (footer->primaryToggle, 60.0f);
    clickAt (footer->secondaryToggle, 60.0f);

    EXPECT_EQ (log, (CallLog { "spectrum.primary(0.00)", "scope.primary(0.00)",
                               "spectrum.secondary(0.00)", "scope.secondary(0.00)" }));
    EXPECT_FALSE (processor.getPrimaryChannelVisible());
    EXPECT_FALSE (processor.getSecondaryChannelVisible());
    // The footer also writes the choice into the processor's display state, and the property now
    // reads false.
    EXPECT_FALSE (processor.getDisplayState().getProperty ("primaryVisible", true));

    // The display does not touch the outputs.
    EXPECT_TRUE (processor.getDSP().isPrimaryEnabled());
    EXPECT_TRUE (processor.getDSP().isSecondaryEnabled());
}

// Covers the toggles and pills that only steer views or fire callbacks, without channel logic.
TEST_F (FooterBarTest, PlainTogglesAndPillsSteerTheViewsOrReport)
{
    int freezeCalls = 0, reassignCalls = 0;
    bool lastFrozen = false, lastReassign = true;
    std::vector<int> fft, colour, speed;
    footer->onFreezeChanged = [&] (bool f) { ++freezeCalls; lastFrozen = f; };
    footer->onWtfReassignChanged = [&] (bool on) { ++reassignCalls; lastReassign = on; };
    footer->onWtfFftIndexChanged = [&] (int i) { fft.push_back (i); };
    footer->onWtfColourSchemeChanged = [&] (int i) { colour.push_back (i); };
    footer->onWtfScrollSpeedChanged = [&] (int i) { speed.push_back (i); };

    clickAt (footer->freezeToggle, 20.0f);
    EXPECT_EQ (log, (CallLog { "spectrum.frozen(1.00)", "scope.frozen(1.00)" }));
    EXPECT_EQ (freezeCalls, 1);
    EXPECT_TRUE (lastFrozen);

    log.clear();
    // Hold is clicked in the spectrum view and the log is cleared after the switch, because
    // switching to the scope writes its vertical scale.
    clickAt (footer->holdToggle, 20.0f);
    footer->setViewMode (ViewMode::Oscilloscope);
    log.clear();
    clickAt (footer->spectralToggle, 20.0f);
    EXPECT_EQ (footer->holdToggle.getToggleState(), true);
    EXPECT_EQ (log, (CallLog { "scope.spectral(1.00)" }));
    EXPECT_TRUE (spectrum.peak);

    log.clear();
    // Mimics a user choice: the pill's index is set, then its onSelect handler is called, as a
    // real selection would do.
    const auto choose = [] (DropdownPill& pill, int index)
    {
        pill.setSelectedIndex (index);
        pill.onSelect (index);
    };
    choose (footer->verticalScalePill, 4);
    choose (footer->verticalScalePill, 0);
    choose (footer->timeWindowPill, 7);
    choose (footer->timeWindowPill, 0);
    // Scale pill indices map to factors (4 gives 5.0, 0 gives 0.5), while the time pill passes its
    // index through unchanged.
    EXPECT_EQ (log, (CallLog { "scope.verticalScale(5.00)", "scope.verticalScale(0.50)",
                               "scope.timeDivision(7.00)", "scope.timeDivision(0.00)" }));

    footer->setViewMode (ViewMode::Waterfall);
    log.clear();
    choose (footer->wtfResolutionPill, 2);
    choose (footer->wtfColourPill, 3);
    choose (footer->wtfSpeedPill, 0);
    // Sharp starts on, so one click reports false, and it does so once.
    clickAt (footer->sharpToggle, 20.0f);
    EXPECT_EQ (fft, std::vector<int> { 2 });
    EXPECT_EQ (colour, std::vector<int> { 3 });
    EXPECT_EQ (speed, std::vector<int> { 0 });
    EXPECT_EQ (reassignCalls, 1);
    EXPECT_FALSE (lastReassign);

    // The side-panel toggles belong to the editor.
    clickAt (footer->lufsToggle, 20.0f);
    clickAt (footer->stereoToggle, 20.0f);
    EXPECT_TRUE (footer->lufsToggle.getToggleState());
    EXPECT_TRUE (log.empty());
}

// The view pill reports each selection, even a repeat, but lays out the bar again only when the
// mode changes; the freeze toggle's bounds stay put on the repeat.
TEST_F (FooterBarTest, ViewPillReportsEveryChoiceButOnlyAChangeRelaysTheBar)
{
    std::vector<ViewMode> reported;
    footer->onViewModeChanged = [&] (ViewMode m) { reported.push_back (m); };

    footer->viewModePill.setSelectedIndex (1);
    footer->viewModePill.onSelect (1);
    const auto scopeLayout = footer->freezeToggle.getBounds();
    footer->viewModePill.onSelect (1);

    EXPECT_EQ (reported, (std::vector<ViewMode> { ViewMode::Oscilloscope, ViewMode::Oscilloscope }));
    EXPECT_EQ (footer->viewMode, ViewMode::Oscilloscope);
    EXPECT_EQ (footer->freezeToggle.getBounds(), scopeLayout);

    // Index 7 is beyond the three modes and is reported as the spectrum.
    footer->viewModePill.onSelect (7);
    EXPECT_EQ (reported.back(), ViewMode::Spectrum) << "an unknown index counts as the spectrum";
}

// Entering the oscilloscope resends the pill's value, so an outside change to the scope is
// overwritten: index 3 gives a factor of 2.0.
TEST_F (FooterBarTest, SwitchingToTheOscilloscopeReappliesTheScalePillsValue)
{
    footer->verticalScalePill.setSelectedIndex (3);
    scope.setVerticalScale (0.75f); // changed elsewhere meanwhile
    log.clear();

    footer->setViewMode (ViewMode::Oscilloscope);
    EXPECT_EQ (log, (CallLog { "scope.verticalScale(2.00)" }));

    // Re-entering the same view and then switching to the waterfall sends nothing to the scope.
    log.clear();
    footer->setViewMode (ViewMode::Oscilloscope);
    footer->setViewMode (ViewMode::Waterfall);
    EXPECT_TRUE (log.empty());
}

// REF toggles its own state and reports each flip; GHOST splits into a trace part and a listening
// zone.
TEST_F (FooterBarTest, ReferenceAndGhostRows)
{
    std::vector<bool> panel, ghost, listen;
    footer->onReferenceToggled = [&] (bool v) { panel.push_back (v); };
    footer->onGhostToggled = [&] (bool v) { ghost.push_back (v); };
    footer->onListenToReferenceToggled = [&] (bool v) { listen.push_back (v); };

    clickAt (footer->referenceToggle, 40.0f);
    EXPECT_TRUE (footer->referencePanelVisible);
    EXPECT_TRUE (footer->referenceToggle.getToggleState());
    clickAt (footer->referenceToggle, 40.0f);
    EXPECT_FALSE (footer->referenceToggle.getToggleState());
    EXPECT_EQ (panel, (std::vector<bool> { true, false }));

    // GHOST's caption part shows and hides the trace; its icon zone switches listening.
    clickAt (footer->ghostToggle, 50.0f);
    EXPECT_FALSE (footer->ghostToggle.getToggleState());
    EXPECT_EQ (log, (CallLog { "spectrum.ghost(0.00)", "scope.ghost(0.00)" }));
    EXPECT_EQ (ghost, std::vector<bool> { false });

    log.clear();
    // At x = 10 the click lands in GHOST's icon zone, which toggles listening and marks the zone
    // active.
    clickAt (footer->ghostToggle, 10.0f);
    EXPECT_TRUE (footer->ghostToggle.isLeftZoneActive());
    clickAt (footer->ghostToggle, 10.0f);
    EXPECT_FALSE (footer->ghostToggle.isLeftZoneActive());
    EXPECT_EQ (listen, (std::vector<bool> { true, false }));
    EXPECT_FALSE (footer->ghostToggle.getToggleState()) << "listening leaves the trace state alone";

    // Shift or Alt on GHOST does nothing at all.
    clickAt (footer->ghostToggle, 50.0f, juce::ModifierKeys::shiftModifier);
    clickAt (footer->ghostToggle, 10.0f, juce::ModifierKeys::altModifier);
    EXPECT_EQ (ghost.size(), 1u);
    EXPECT_EQ (listen.size(), 2u);
    EXPECT_TRUE (log.empty());
}

//==============================================================================
struct VisibilityCase
{
    // The shown list is in namedChildren order, which the test compares exactly.
    const char* name;
    ViewMode view;
    int channelMode;
    std::vector<const char*> shown;
};

// Lists every footer child with a short name in one fixed order, so visibility results compare as
// plain string lists.
std::vector<std::pair<const char*, juce::Component*>> namedChildren (FooterBar& f)
{
    return { { "viewPill", &f.viewModePill }, { "viewDiv", &f.viewDivider }, { "channelPill", &f.channelModePill },
             { "primary", &f.primaryToggle }, { "secondary", &f.secondaryToggle }, { "channelDiv", &f.channelDivider },
             { "ref", &f.referenceToggle }, { "ghost", &f.ghostToggle }, { "refDiv", &f.referenceDivider },
             { "freeze", &f.freezeToggle }, { "hold", &f.holdToggle }, { "scopeDiv", &f.scopeDivider },
             { "scale", &f.verticalScalePill }, { "time", &f.timeWindowPill }, { "spectral", &f.spectralToggle },
             { "wtfDiv", &f.waterfallDivider }, { "resolution", &f.wtfResolutionPill }, { "colour", &f.wtfColourPill },
             { "speed", &f.wtfSpeedPill }, { "sharp", &f.sharpToggle }, { "lufs", &f.lufsToggle },
             { "stereo", &f.stereoToggle } };
}

class FooterBarVisibility : public FooterBarTest, public ::testing::WithParamInterface<VisibilityCase>
{
};

TEST_P (FooterBarVisibility, EachViewShowsItsOwnControls)
{
    const auto& c = GetParam();
    // The channel mode is set before the view, so the checks see the combined effect of both.
    footer->channelModePill.setSelectedIndex (c.channelMode);
    footer->channelModePill.onSelect (c.channelMode);
    footer->setViewMode (c.view);

    std::vector<std::string> shown;
    for (const auto& [name, child] : namedChildren (*footer))
        if (child->isVisible())
            shown.push_back (name);

    EXPECT_EQ (shown, std::vector<std::string> (c.shown.begin(), c.shown.end()));

    // Whatever is shown lies inside the bar, 28 high and centred.
    for (const auto& [name, child] : namedChildren (*footer))
    {
        if (! child->isVisible())
            continue;
        EXPECT_EQ (child->getHeight(), 28) << name;
        // A 28-pixel control centred in the 52-pixel bar starts at (52 - 28) / 2 = 12.
        EXPECT_EQ (child->getY(), 12) << name;
        EXPECT_TRUE (footer->getLocalBounds().contains (child->getBounds())) << name;
    }
}

// The waterfall drops the whole channel group, pill and divider included; mono sum drops only the
// secondary toggle.
INSTANTIATE_TEST_SUITE_P (
    Views, FooterBarVisibility,
    ::testing::Values (
        VisibilityCase { "Spectrum", ViewMode::Spectrum, 0,
                         { "viewPill", "viewDiv", "channelPill", "primary", "secondary", "channelDiv", "ref", "ghost",
                           "refDiv", "freeze", "hold", "lufs", "stereo" } },
        VisibilityCase { "Oscilloscope", ViewMode::Oscilloscope, 0,
                         { "viewPill", "viewDiv", "channelPill", "primary", "secondary", "channelDiv", "ref", "ghost",
                           "refDiv", "freeze", "scopeDiv", "scale", "time", "spectral", "lufs", "stereo" } },
        VisibilityCase { "Waterfall", ViewMode::Waterfall, 0,
                         { "viewPill", "viewDiv", "ref", "ghost", "refDiv", "freeze", "wtfDiv", "resolution", "colour",
                           "speed", "sharp", "lufs", "stereo" } },
        VisibilityCase { "SpectrumMonoSum", ViewMode::Spectrum, 3,
                         { "viewPill", "viewDiv", "channelPill", "primary", "channelDiv", "ref", "ghost", "refDiv",
                           "freeze", "hold", "lufs", "stereo" } },
        VisibilityCase { "WaterfallMonoSum", ViewMode::Waterfall, 3,
                         { "viewPill", "viewDiv", "ref", "ghost", "refDiv", "freeze", "wtfDiv", "resolution", "colour",
                           "speed", "sharp", "lufs", "stereo" } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (FooterBarTest, RowPacksFromTheLeftWithTheSidePanelTogglesAtTheRightEnd)
{
    // Lays the row out at the fixture's 1100-pixel width before the positions are checked.
    footer->resized();
    auto& f = *footer;

    EXPECT_EQ (f.viewModePill.getX(), 0);
    EXPECT_EQ (f.viewDivider.getX(), f.viewModePill.getRight() + 4);
    EXPECT_EQ (f.viewDivider.getWidth(), 12);
    // At the full width a toggle gets exactly its content width, with no squeezing.
    EXPECT_EQ (f.primaryToggle.getWidth(), f.primaryToggle.getContentWidth());
    EXPECT_EQ (f.holdToggle.getX(), f.freezeToggle.getRight() + 4);
    EXPECT_EQ (f.stereoToggle.getRight(), 1100);
    EXPECT_EQ (f.lufsToggle.getRight() + 4, f.stereoToggle.getX());
    // The two side-panel toggles sit at the right end and a spacer fills the gap, so LUFS starts
    // more than 100 pixels past HOLD.
    EXPECT_GT (f.lufsToggle.getX(), f.holdToggle.getRight() + 100) << "the spacer takes the room in between";

    // A pill has room for what it paints: margins, icon, caption, separator and arrow.
    const auto font = Typography::makeBoldFont (14.0f);
    const auto painted = 8.0f + 10.0f + 8.0f + JuceCompat::getStringWidth (font, "SPEC ") + 8.0f + 1.0f + 8.0f
                         + JuceCompat::getStringWidth (font, juce::String::charToString (0x25be)) + 8.0f;
    // The pill is at least as wide as what it paints and less than one pixel wider, which a
    // round-up of the fractional sum gives.
    EXPECT_GE ((float) f.viewModePill.getWidth(), painted);
    EXPECT_LT ((float) f.viewModePill.getWidth(), painted + 1.0f);

    // Mono sum hides the secondary toggle but keeps its slot.
    const auto refX = f.referenceToggle.getX();
    f.channelModePill.onSelect (3);
    EXPECT_FALSE (f.secondaryToggle.isVisible());
    EXPECT_EQ (f.referenceToggle.getX(), refX);

    // The waterfall view gives the channel group's room to the reference row.
    f.setViewMode (ViewMode::Waterfall);
    // With the channel group hidden, the reference row starts 4 pixels after the view divider.
    EXPECT_EQ (f.referenceToggle.getX(), f.viewDivider.getRight() + 4);
}

// At 500 pixels the waterfall row must fit on one line with no overlap, even if some toggles get
// less than their content width.
TEST_F (FooterBarTest, NarrowRowShrinksItemsWithoutWrapping)
{
    footer->setViewMode (ViewMode::Waterfall);
    footer->setSize (500, 52);

    std::vector<juce::Component*> shown;
    for (const auto& [name, child] : namedChildren (*footer))
        if (child->isVisible())
            shown.push_back (child);
    std::sort (shown.begin(), shown.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });

    int previousRight = 0;
    int squeezed = 0;
    for (auto* child : shown)
    {
        EXPECT_EQ (child->getY(), 12) << child->getName();
        EXPECT_GE (child->getX(), previousRight) << "overlap before x = " << child->getX();
        previousRight = child->getRight();
        // A toggle narrower than its content width counts as squeezed; at least one must be.
        if (auto* toggle = dynamic_cast<ToggleButton*> (child); toggle != nullptr && toggle->getWidth() < toggle->getContentWidth())
            ++squeezed;
    }
    EXPECT_LE (footer->stereoToggle.getRight(), 500);
    EXPECT_GT (squeezed, 0) << "the items shrink to fit";
}

//==============================================================================
struct ChannelModeCase
{
    const char* name;
    int mode;
    const char* primaryCaption;
    const char* secondaryCaption;
};

class FooterBarChannelMode : public FooterBarTest, public ::testing::WithParamInterface<ChannelModeCase>
{
};

// Each channel mode goes to both views, spectrum first, then the secondary trace is resent, then
// the change is reported and stored in the display state.
TEST_P (FooterBarChannelMode, SwitchRelabelsStepsBothViewsAndTheProcessor)
{
    const auto& c = GetParam();
    std::vector<int> reported;
    footer->onChannelModeChanged = [&] (int m) { reported.push_back (m); };

    footer->channelModePill.setSelectedIndex (c.mode);
    footer->channelModePill.onSelect (c.mode);

    // In mono sum the secondary trace is hidden even though its toggle stays on.
    const auto secondary = c.mode == 3 ? 0 : 1;
    EXPECT_EQ (log, (CallLog { call ("spectrum", "channelMode", c.mode), call ("scope", "channelMode", c.mode),
                               call ("spectrum", "secondary", secondary), call ("scope", "secondary", secondary) }));
    EXPECT_EQ (reported, std::vector<int> { c.mode });
    EXPECT_EQ (footer->primaryToggle.getButtonText(), c.primaryCaption);
    EXPECT_EQ (footer->secondaryToggle.getButtonText(), c.secondaryCaption);
    EXPECT_EQ (footer->monoSum, c.mode == 3);
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode", -1), c.mode);
    EXPECT_TRUE (footer->secondaryToggle.getToggleState()) << "the switch leaves the toggle's state alone";
}

INSTANTIATE_TEST_SUITE_P (
    Modes, FooterBarChannelMode,
    ::testing::Values (ChannelModeCase { "MidSide", 0, "MID  ", "SIDE " },
                       ChannelModeCase { "LeftRight", 1, "LEFT ", "RIGHT" },
                       ChannelModeCase { "TonalTransient", 2, "TRANS", "TONAL" },
                       ChannelModeCase { "MonoSum", 3, "L+R  ", "SIDE " }),
    [] (const auto& info) { return std::string (info.param.name); });

// Leaving mono sum resends the secondary trace according to the toggle, not as always visible.
TEST_F (FooterBarTest, LeavingMonoSumRestoresCaptionsAndTheSecondaryTracesAsTheToggleSays)
{
    auto& f = *footer;
    f.channelModePill.onSelect (3);

    // Hidden in mono sum, a key press may still flip the toggle: the traces stay hidden.
    log.clear();
    // Simulates a key-driven flip by setting the state silently and calling onToggled; in mono sum
    // both flips still send hidden, while the processor records the final toggle state.
    f.secondaryToggle.setToggleState (false, juce::dontSendNotification);
    f.secondaryToggle.onToggled();
    f.secondaryToggle.setToggleState (true, juce::dontSendNotification);
    f.secondaryToggle.onToggled();
    EXPECT_EQ (log, (CallLog { "spectrum.secondary(0.00)", "scope.secondary(0.00)",
                               "spectrum.secondary(0.00)", "scope.secondary(0.00)" }));
    EXPECT_TRUE (processor.getSecondaryChannelVisible());

    log.clear();
    f.channelModePill.onSelect (0);
    EXPECT_EQ (f.secondaryToggle.getButtonText(), "SIDE ");
    EXPECT_TRUE (f.secondaryToggle.isVisible());
    EXPECT_NE (std::find (log.begin(), log.end(), "spectrum.secondary(1.00)"), log.end());

    // Here the toggle is turned off while in mono sum, so switching to left/right must resend the
    // secondary trace as hidden.
    f.channelModePill.onSelect (3);
    f.secondaryToggle.setToggleState (false, juce::dontSendNotification);
    log.clear();
    f.channelModePill.onSelect (1);
    EXPECT_EQ (f.primaryToggle.getButtonText(), "LEFT ");
    EXPECT_EQ (f.secondaryToggle.getButtonText(), "RIGHT");
    EXPECT_NE (std::find (log.begin(), log.end(), "scope.secondary(0.00)"), log.end()) << "the toggle says hidden";
}

//==============================================================================
// The editor's handler: the waterfall only on a change, the usage event every time.
TEST (FooterBarEditorHandler, WaterfallFollowsChangesAndEverySelectionIsLogged)
{
    // A fresh home gets an analyticsConsent value of true, so the AnalyticsManager built below
    // will send events.
    velmo::test::TemporaryHome home;
    {
        AnalyzerSettings::ScopedProperties props;
        ASSERT_NE (props.get(), nullptr);
        props.get()->setValue ("analyticsConsent", true);
    }

    // Events go to a local HTTP server that records each request body.
    velmo::test::LoopbackHttpServer server;
    ServiceEndpoints endpoints;
    endpoints.analyticsUrl = server.baseUrl() + "/";
    endpoints.analyticsMeasurementId = "G-TEST0000AB";
    endpoints.analyticsApiSecret = "secret";
    AnalyticsManager analytics (endpoints);
    analytics.startThread (juce::Thread::Priority::low);

    int waterfallMode = 0;
    std::vector<int> waterfallCalls;
    const auto setWaterfall = [&] (int m)
    {
        waterfallCalls.push_back (m);
        waterfallMode = m;
    };

    // 1 calls setWaterfall(1); the repeated 1 is skipped; 7 is unknown and becomes 0; 3 calls it
    // with 3. All four selections are logged.
    for (const auto mode : { 1, 1, 7, 3 })
        FooterBar::handleChannelModeInEditor (mode, waterfallMode, setWaterfall, &analytics);

    EXPECT_EQ (waterfallCalls, (std::vector<int> { 1, 0, 3 })) << "an unknown mode counts as mid/side";

    // Sending happens on the analytics thread, so the test waits up to ten seconds for four
    // requests.
    ASSERT_TRUE (server.waitForRequests (4, 10s));
    std::vector<std::string> modes;
    for (const auto& request : server.requests())
    {
        const auto body = juce::JSON::parse (juce::String (request.body));
        EXPECT_EQ (body["events"][0]["name"].toString(), "channel_mode_changed");
        modes.push_back (body["events"][0]["params"]["mode"].toString().toStdString());
    }
    // Unknown mode 7 is logged under the mid/side name, matching the fallback above.
    EXPECT_EQ (modes, (std::vector<std::string> { "Left/Right", "Left/Right", "Mid/Side", "Mono (L+R)" }));

    // Without a sender the waterfall still follows.
    FooterBar::handleChannelModeInEditor (2, waterfallMode, setWaterfall, nullptr);
    EXPECT_EQ (waterfallMode, 2);
}

//==============================================================================
// Output enables: the toggles' left zones and modifier clicks flip them; the icons follow.
TEST_F (FooterBarTest, LeftZoneFlipsTheOutputAndLeavesTheDisplayAlone)
{
    auto& primary = footer->primaryToggle;
    // The icon zone on the left ends 26 pixels into the toggle.
    ASSERT_FLOAT_EQ (primary.getZoneEdge(), 26.0f);

    // x = 20 is inside the zone: the output parameter goes to 0 and the DSP follows at once, but
    // the icon updates later, on the message loop.
    clickAt (primary, 20.0f);
    EXPECT_EQ (param (FooterBar::kPrimaryEnableID).getValue(), 0.0f);
    EXPECT_FALSE (processor.getDSP().isPrimaryEnabled());
    EXPECT_TRUE (primary.getToggleState());
    EXPECT_TRUE (log.empty()) << "no trace changes";
    ASSERT_TRUE (pumpUntil ([&] { return ! primary.isLeftZoneActive(); }));

    // Shift or Alt anywhere on the toggle does the same.
    clickAt (footer->secondaryToggle, 60.0f, juce::ModifierKeys::shiftModifier);
    clickAt (primary, 60.0f, juce::ModifierKeys::altModifier);
    EXPECT_EQ (param (FooterBar::kSecondaryEnableID).getValue(), 0.0f);
    EXPECT_EQ (param (FooterBar::kPrimaryEnableID).getValue(), 1.0f);
    EXPECT_TRUE (footer->secondaryToggle.getToggleState());
    EXPECT_TRUE (log.empty());
    ASSERT_TRUE (pumpUntil ([&] { return primary.isLeftZoneActive() && ! footer->secondaryToggle.isLeftZoneActive(); }));

    // From a value below one half the flip switches on.
    param (FooterBar::kSecondaryEnableID).setValueNotifyingHost (0.3f);
    clickAt (footer->secondaryToggle, 5.0f);
    EXPECT_EQ (param (FooterBar::kSecondaryEnableID).getValue(), 1.0f);
    EXPECT_TRUE (processor.getDSP().isSecondaryEnabled());
}

struct AutomationCase
{
    // The case name is used as the gtest parameter name.
    const char* name;
    const char* parameterID;
    float value;
    // The on/off state the value should produce, with 0.5 and above counting as on.
    bool enabled;
};

class FooterBarAutomation : public FooterBarTest, public ::testing::WithParamInterface<AutomationCase>
{
};

// Host automation arrives on the audio thread: it must not allocate there, and the icons
// and the DSP end up agreeing on the value.
TEST_P (FooterBarAutomation, IconsAndDspFollowWithoutAllocatingOnTheAutomatingThread)
{
    const auto& c = GetParam();
    const auto primary = juce::String (c.parameterID) == FooterBar::kPrimaryEnableID;
    auto& toggle = primary ? footer->primaryToggle : footer->secondaryToggle;
    auto& p = param (c.parameterID);

    // Start from the opposite state, so the change is visible.
    p.setValueNotifyingHost (c.enabled ? 0.0f : 1.0f);
    // The starting value is set on the test thread, and the icon is allowed to settle before the
    // automated change.
    ASSERT_TRUE (pumpUntil ([&] { return toggle.isLeftZoneActive() != c.enabled; }));
    const auto displayBefore = toggle.getToggleState();

    // Starts at 99 so a count that is never written fails the check.
    size_t allocations = 99;
    std::thread audio ([&]
    {
        // Counts allocations on this thread only, while the parameter change and its listener run.
        velmo::test::ScopedAllocationCounter counter;
        p.setValueNotifyingHost (c.value);
        allocations = counter.getCount();
    });
    audio.join();

    EXPECT_EQ (allocations, 0u);
    // Right after the join the icon still shows the old state, because it is updated later on the
    // message thread.
    EXPECT_NE (toggle.isLeftZoneActive(), c.enabled) << "components are only touched on the message thread";
    ASSERT_TRUE (pumpUntil ([&] { return toggle.isLeftZoneActive() == c.enabled; }));

    const auto& dsp = processor.getDSP();
    EXPECT_EQ (primary ? dsp.isPrimaryEnabled() : dsp.isSecondaryEnabled(), c.enabled);
    // The display toggle is left unchanged by automation.
    EXPECT_EQ (toggle.getToggleState(), displayBefore);
}

// The cases place the on/off boundary at 0.5: 0.5 is on and 0.49 is off.
INSTANTIATE_TEST_SUITE_P (
    Values, FooterBarAutomation,
    ::testing::Values (AutomationCase { "PrimaryOff", FooterBar::kPrimaryEnableID, 0.0f, false },
                       AutomationCase { "PrimaryHalfIsOn", FooterBar::kPrimaryEnableID, 0.5f, true },
                       AutomationCase { "PrimaryOn", FooterBar::kPrimaryEnableID, 1.0f, true },
                       AutomationCase { "SecondaryOff", FooterBar::kSecondaryEnableID, 0.0f, false },
                       AutomationCase { "SecondaryHalfIsOn", FooterBar::kSecondaryEnableID, 0.5f, true },
                       AutomationCase { "SecondaryJustBelowHalfIsOff", FooterBar::kSecondaryEnableID, 0.49f, false },
                       AutomationCase { "SecondaryOn", FooterBar::kSecondaryEnableID, 1.0f, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (FooterBarTest, IconsSettleOnTheLastOfManyAutomatedChanges)
{
    // 1000 alternating changes end on 0, so only the last value should decide the icon.
    std::thread audio ([this]
    {
        auto& p = param (FooterBar::kPrimaryEnableID);
        for (int i = 0; i < 1000; ++i)
            p.setValueNotifyingHost ((i % 2) == 0 ? 0.0f : 1.0f);
        p.setValueNotifyingHost (0.0f);
    });
    audio.join();

    ASSERT_TRUE (pumpUntil ([this] { return ! footer->primaryToggle.isLeftZoneActive(); }));
    // Pumps through three icon poll periods after settling, to show the icon does not flip back
    // afterwards.
    velmo::test::pumpMessages (3 * FooterBar::kMuteIconPollMs);
    EXPECT_FALSE (footer->primaryToggle.isLeftZoneActive());
    EXPECT_FALSE (processor.getDSP().isPrimaryEnabled());
}

TEST_F (FooterBarTest, RefreshReadsValuesSetWithoutNotification)
{
    // A state restore may set values silently; the editor then asks for a refresh.
    param (FooterBar::kPrimaryEnableID).setValue (0.0f);
    // 0.5 is at the threshold, so the secondary icon shows active after the refresh.
    param (FooterBar::kSecondaryEnableID).setValue (0.5f);
    footer->refreshMuteIcons();
    EXPECT_FALSE (footer->primaryToggle.isLeftZoneActive());
    EXPECT_TRUE (footer->secondaryToggle.isLeftZoneActive());
}

// One change is left pending, then the footer is destroyed; messages pumped afterwards must not
// reach it.
TEST_F (FooterBarTest, ChangeAfterTheBarIsGoneReachesNothing)
{
    std::thread audio ([this] { param (FooterBar::kPrimaryEnableID).setValueNotifyingHost (0.0f); });
    audio.join();
    footer.reset();
    velmo::test::pumpMessages (3 * FooterBar::kMuteIconPollMs);

    // The DSP follows the parameter without the footer.
    param (FooterBar::kPrimaryEnableID).setValueNotifyingHost (1.0f);
    velmo::test::pumpMessages (3 * FooterBar::kMuteIconPollMs);
    EXPECT_TRUE (processor.getDSP().isPrimaryEnabled());
}

// A tree without the output enables: flips and refreshes do nothing.
TEST (FooterBarWithoutEnables, FlipAndRefreshDoNothing)
{
    // Keeps the shared look-and-feel alive while the footer exists.
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    velmo::test::ParameterTestProcessor bare (std::move (layout));

    CallLog log;
    FakeSpectrum spectrum { log };
    FakeScope scope { log };
    FakeChannelState state { log };
    // The tree holds only "bypass", so both enable IDs are missing.
    FooterBar footer (state, bare.tree, spectrum, scope);
    footer.setSize (1100, 52);

    EXPECT_FALSE (footer.primaryToggle.isLeftZoneActive());
    click (footer.primaryToggle, { 5.0f, 14.0f });
    footer.refreshMuteIcons();
    // A change to an unrelated ID is ignored, and the click in the zone leaves "bypass" at 0.
    footer.parameterChanged ("bypass", 1.0f);
    velmo::test::pumpMessages (3 * FooterBar::kMuteIconPollMs);
    EXPECT_FALSE (footer.primaryToggle.isLeftZoneActive());
    EXPECT_EQ (bare.tree.getParameter ("bypass")->getValue(), 0.0f);
}

//==============================================================================
struct CaptionCase
{
    const char* name;
    // Raw UTF-8 bytes, decoded with fromUTF8 before the comparison.
    const char* label;
    const char* caption;
};

class FooterBarReferenceCaption : public ::testing::TestWithParam<CaptionCase>
{
};

TEST_P (FooterBarReferenceCaption, LabelIsCutOrPaddedToNineCharacters)
{
    const auto& c = GetParam();
    // The label is cut to nine characters with "..." or padded with spaces, and follows "REF" plus
    // two spaces.
    EXPECT_EQ (FooterBar::makeReferenceCaption (juce::String::fromUTF8 (c.label)), juce::String::fromUTF8 (c.caption));
}

// "mixdown_v2" has ten characters, so six are kept and "..." is added; "mix" gets six spaces; an
// empty label yields nine spaces. Length counts characters, so two-byte accented letters take one
// place each.
INSTANTIATE_TEST_SUITE_P (
    Labels, FooterBarReferenceCaption,
    ::testing::Values (CaptionCase { "Sidechain", "SIDECHAIN", "REF  SIDECHAIN" },
                       CaptionCase { "NoSource", "NO SOURCE", "REF  NO SOURCE" },
                       CaptionCase { "TenCharacters", "mixdown_v2", "REF  mixdow..." },
                       CaptionCase { "ThreeCharacters", "mix", "REF  mix      " },
                       CaptionCase { "Empty", "", "REF           " },
                       CaptionCase { "CharactersNotBytes", "\xc3\xa9t\xc3\xa9 \xc3\xa0 Li\xc3\xa8ge", "REF  \xc3\xa9t\xc3\xa9 \xc3\xa0 ..." }),
    [] (const auto& info) { return std::string (info.param.name); });

// The REF accent turns green only while a file source plays; a stopped file and a sidechain source
// both get the blue accent.
TEST_F (FooterBarTest, ReferenceAccentFollowsSourceAndPlayback)
{
    struct Case { ReferenceSource source; bool playing; juce::Colour accent; };
    for (const auto& c : { Case { ReferenceSource::File, true, ColorPalette::primaryGreen },
                           Case { ReferenceSource::File, false, ColorPalette::blueAccent },
                           Case { ReferenceSource::Sidechain, true, ColorPalette::blueAccent } })
    {
        footer->referenceSource = c.source;
        footer->referencePlaying = c.playing;
        footer->applyReferenceGlyph();
        EXPECT_EQ (footer->referenceToggle.accentColour, c.accent) << (int) c.source << c.playing;
    }
}

//==============================================================================
// Hover hints.
class FooterBarHintTest : public FooterBarTest
{
protected:
    void SetUp() override
    {
        FooterBarTest::SetUp();
        // Hints are only posted once a manager is set; the NoHintsWithoutAManager test covers a
        // footer that has none.
        footer->setHintManager (hints);
    }

    HintManager::HintContent shown() const { return hints.getCurrentContent(); }

    // The helpers call the footer's own mouse handlers with an event on the child, at y = 14, the
    // middle of a 28-pixel control.
    void enter (juce::Component& c, float x) { footer->mouseEnter (mouseEventAt (c, { x, 14.0f })); }
    void move (juce::Component& c, float x) { footer->mouseMove (mouseEventAt (c, { x, 14.0f })); }
    // x = -1 puts the exit just left of the child.
    void exit (juce::Component& c) { footer->mouseExit (mouseEventAt (c, { -1.0f, 14.0f })); }

    HintManager hints;
};

TEST_F (FooterBarHintTest, EveryHintedControlShowsItsHint)
{
    auto& f = *footer;
    struct Case { juce::Component* c; const char* title; const char* text; };
    const Case cases[] = {
        { &f.viewModePill, "CLICK | KEY V", "Spectrum  |  Oscilloscope  |  Waterfall" },
        { &f.referenceToggle, "CLICK | KEY B", "Reference panel  |  Load a file to compare" },
        { &f.channelModePill, "CLICK | KEY Tab", "M/S  |  L/R  |  Transient  |  L+R" },
        { &f.freezeToggle, "CLICK | KEY Z", "Freeze / resume display" },
        { &f.holdToggle, "CLICK | KEY H", "Infinite peak hold" },
        { &f.stereoToggle, "CLICK", "Stereo metering panel" },
        { &f.lufsToggle, "CLICK", "LUFS loudness meter  |  maximize coach" },
        { &f.verticalScalePill, "CLICK", "Vertical amplitude scale" },
        { &f.timeWindowPill, "CLICK", "Time division (musical)" },
        { &f.wtfResolutionPill, "CLICK", "FFT size  |  small = sharp transients, large = fine lows" },
        { &f.wtfSpeedPill, "CLICK", "Scroll speed (rows/sec)" },
        { &f.sharpToggle, "CLICK", "Sharpen tones (reassignment)  |  off = plain" },
        { &f.wtfColourPill, "CLICK", "Colour scheme  |  Jet / Fire / Viridis / Mono" },
        { &f.spectralToggle, "CLICK | KEY C", "Spectral coloring on waveform" },
    };

    for (const auto& c : cases)
    {
        enter (*c.c, 5.0f);
        EXPECT_EQ (shown().title, c.title) << c.text;
        EXPECT_EQ (shown().text, c.text);
        // A hover posts exactly one entry with Hover priority, and leaving the control removes it.
        EXPECT_EQ (hints.getEntries().size(), 1u);
        EXPECT_EQ (hints.getEntries().front().priority, HintManager::Hover);
        exit (*c.c);
        EXPECT_TRUE (hints.getEntries().empty()) << c.text;
    }

    // With a reference available, REF's hint text changes to the source/file/loop wording.
    f.referenceAvailable = true;
    enter (f.referenceToggle, 5.0f);
    EXPECT_EQ (shown().text, "Reference panel  |  Source, file, loop");

    // The bar's own background and the dividers have no hint.
    exit (f.referenceToggle);
    enter (f.viewDivider, 5.0f);
    // The point near the right end of the bar, at y = 2, lies outside the controls.
    footer->mouseEnter (mouseEventAt (*footer, { 1090.0f, 2.0f }));
    EXPECT_TRUE (hints.getEntries().empty());
}

TEST_F (FooterBarHintTest, ChannelTogglesHintMuteOnTheirLeftFortyPercent)
{
    auto& primary = footer->primaryToggle;
    primary.setSize (90, 28);

    // On a 90-pixel toggle the mute zone ends at 40 % = 36: x = 30 gets the mute hint, and x = 36
    // is past it.
    enter (primary, 30.0f);
    EXPECT_EQ (shown().title, "CLICK | KEY Shift+1");
    EXPECT_EQ (shown().text, "Mute / unmute audio");

    move (primary, 36.0f);
    EXPECT_EQ (shown().title, "CLICK | KEY 1");
    EXPECT_EQ (shown().text, "Show / hide display");
    exit (primary);

    auto& secondary = footer->secondaryToggle;
    secondary.setSize (90, 28);
    // 35 is still below 36, so the secondary shows the Shift+2 mute hint.
    enter (secondary, 35.0f);
    EXPECT_EQ (shown().title, "CLICK | KEY Shift+2");
    move (secondary, 80.0f);
    EXPECT_EQ (shown().title, "CLICK | KEY 2");
    EXPECT_EQ (shown().text, "Show / hide display");
}

TEST_F (FooterBarHintTest, MovingInsideOneZoneSetsTheHintOnce)
{
    auto& primary = footer->primaryToggle;
    primary.setSize (90, 28);
    // Returns the id of the latest entry, or -1 when none is posted.
    const auto postedId = [this] { return hints.getEntries().empty() ? -1 : hints.getEntries().back().id; };

    enter (primary, 40.0f);
    const auto first = postedId();
    // All these x values lie at or past 36, in the display zone, so no new hint is posted.
    for (const auto x : { 50.0f, 70.0f, 37.0f, 89.0f })
        move (primary, x);
    EXPECT_EQ (postedId(), first);

    // x = 10 enters the mute zone, which replaces the entry under a new id while keeping one
    // entry.
    move (primary, 10.0f);
    const auto second = postedId();
    move (primary, 20.0f);
    EXPECT_NE (second, first);
    EXPECT_EQ (postedId(), second);
    EXPECT_EQ (hints.getEntries().size(), 1u);

    // Clearing the remembered component (the editor's reference poll) shows the zone again.
    footer->lastHintComponent = nullptr;
    move (primary, 20.0f);
    EXPECT_NE (postedId(), second);
    EXPECT_EQ (shown().title, "CLICK | KEY Shift+1");
}

TEST_F (FooterBarHintTest, GhostHintsFollowItsClickZone)
{
    auto& ghost = footer->ghostToggle;
    // GHOST switches at 26 pixels, its click-zone edge: 25 gets the listen hint and 26 the trace
    // hint.
    enter (ghost, 25.0f);
    EXPECT_EQ (shown().title, "CLICK | KEY R");
    EXPECT_EQ (shown().text, "Listen to the reference  |  CTRL toggles");
    move (ghost, 26.0f);
    EXPECT_EQ (shown().title, "CLICK | KEY G");
    EXPECT_EQ (shown().text, "Show / hide the reference trace");
}

TEST_F (FooterBarHintTest, NoHintsWithoutAManager)
{
    // The new footer never gets setHintManager, so hovering posts nothing.
    footer = std::make_unique<FooterBar> (processor, processor.getParameters(), spectrum, scope);
    footer->setSize (1100, 52);
    enter (footer->freezeToggle, 5.0f);
    enter (footer->primaryToggle, 5.0f);
    EXPECT_TRUE (hints.getEntries().empty());
}

// Real pointer events through a window: the hint and click zones of a channel toggle differ.
TEST_F (FooterBarHintTest, PointerBetweenTheClickZoneAndFortyPercentHintsMuteButTogglesTheDisplay)
{
    // A real peer is needed so that handleMouseEvent delivers the events through JUCE's own
    // routing.
    footer->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    footer->setVisible (true);
    auto* peer = footer->getPeer();
    ASSERT_NE (peer, nullptr);

    // A 90-pixel toggle, pointer 30 pixels in: left of 40 % (36) but right of the 26-pixel click zone.
    auto& primary = footer->primaryToggle;
    primary.setSize (90, 28);
    const auto x = 30.0f;
    ASSERT_FLOAT_EQ (primary.getZoneEdge(), 26.0f);

    // Converted into the footer's coordinates, because the peer gets positions relative to the
    // footer.
    const auto at = primary.getBounds().toFloat().getTopLeft() + juce::Point<float> (x, 14.0f);
    auto time = juce::Time::currentTimeMillis();
    // Each event gets a timestamp 50 ms after the previous one.
    const auto send = [&] (juce::Point<float> pos, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time += 50);
    };

    // Starting 20 pixels above the toggle makes the second event an entry into it.
    send (at - juce::Point<float> (0.0f, 20.0f), {});
    send (at, {});
    EXPECT_EQ (shown().title, "CLICK | KEY Shift+1");
    EXPECT_EQ (shown().text, "Mute / unmute audio");

    send (at, juce::ModifierKeys::leftButtonModifier);
    send (at, {});
    EXPECT_FALSE (primary.getToggleState()) << "the click toggled the display";
    EXPECT_EQ (param (FooterBar::kPrimaryEnableID).getValue(), 1.0f) << "and left the output on";

    // x - 10 puts the press at 10 pixels into the toggle, inside the icon zone.
    send (at - juce::Point<float> (x - 10.0f, 0.0f), juce::ModifierKeys::leftButtonModifier);
    send (at - juce::Point<float> (x - 10.0f, 0.0f), {});
    EXPECT_EQ (param (FooterBar::kPrimaryEnableID).getValue(), 0.0f) << "a click in the icon zone mutes";

    // Moving onto the bar background removes the hint.
    send ({ 1095.0f, 2.0f }, {});
    EXPECT_TRUE (hints.getEntries().empty());

    footer->removeFromDesktop();
}

//==============================================================================
// Looks: every view in every theme, at the default width and at UI scale 2.
class FooterBarLook : public velmo::test::ThemedWidgetTest
{
protected:
    velmo::test::TemporaryHome home;
    VelmoAudioProcessor processor { ServiceEndpoints {} };
    CallLog log;
    FakeSpectrum spectrum { log };
    FakeScope scope { log };
};

TEST_P (FooterBarLook, PaintsTheBarAndItsRowInTheTheme)
{
    // Built inside each themed case, so the accents come from the palette that is current.
    FooterBar footer (processor, processor.getParameters(), spectrum, scope);

    EXPECT_EQ (footer.ghostToggle.accentColour, ColorPalette::refPrimaryBlue);
    EXPECT_EQ (footer.spectralToggle.accentColour, ColorPalette::primaryGreen);
    EXPECT_EQ (footer.stereoToggle.accentColour, ColorPalette::primaryGreen);
    EXPECT_EQ (footer.secondaryToggle.accentColour, ColorPalette::secondaryAmber);
    EXPECT_EQ (footer.wtfColourPill.accentColour, ColorPalette::blueAccent);
    EXPECT_EQ (footer.lufsToggle.accentColour, ColorPalette::blueAccent);

    // Freeze on, a reference available, REF's zone active and the secondary output off, so more
    // states are painted.
    footer.freezeToggle.setToggleState (true, juce::dontSendNotification);
    footer.referenceAvailable = true;
    footer.referenceToggle.setLeftZoneActive (true);
    processor.getParameters().getParameter (FooterBar::kSecondaryEnableID)->setValueNotifyingHost (0.0f);
    footer.refreshMuteIcons();

    const char* names[] = { "spectrum", "scope", "waterfall" };
    for (int v = 0; v < 3; ++v)
    {
        footer.setViewMode (static_cast<ViewMode> (v));
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = velmo::test::renderComponent (footer, 1100, 52, scale);
            velmo::test::savePng (image, juce::String (names[v]) + "-x" + juce::String ((int) scale));

            const auto s = (int) scale;
            // At x = 700 the row has a gap that shows the plain background, and the top and bottom
            // rows show the border line at 30 % alpha, within a tolerance of 3.
            EXPECT_TRUE (velmo::test::pixelIs (image, 700 * s, 26 * s, ColorPalette::background));
            const auto line = ColorPalette::background.overlaidWith (ColorPalette::border.withAlpha (0.3f));
            EXPECT_TRUE (velmo::test::pixelIs (image, 700 * s, 0, line, 3));
            EXPECT_TRUE (velmo::test::pixelIs (image, 700 * s, 52 * s - 1, line, 3));
        }
    }

    // At the largest text size the widest row is squeezed a little but stays inside the bar.
    Typography::textScale = 1.3f;
    // The oscilloscope has the widest row; resized() lays it out for the larger text.
    footer.setViewMode (ViewMode::Oscilloscope);
    footer.resized();
    velmo::test::savePng (velmo::test::renderComponent (footer, 1100, 52, 1.0f), "scope-text1.3");
    EXPECT_EQ (footer.stereoToggle.getRight(), 1100);
    EXPECT_GE (footer.stereoToggle.getX(), footer.lufsToggle.getRight());
}

INSTANTIATE_TEST_SUITE_P (Themes, FooterBarLook, velmo::test::allThemes, velmo::test::themeName);
}
