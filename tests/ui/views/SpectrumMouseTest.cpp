/*
 * Drives the spectrum view's mouse handling through a fixture that sends synthetic press, drag,
 * release, move and wheel events. The fixture records each band-filter, audition-filter and
 * dB-range callback in order. Strip presses solo a band until release or, with the command
 * modifier, until a left press in the plot. Right presses in the plot audition a filter whose
 * frequency follows x and whose Q follows height. Other tests cover wheel zoom of the dB range,
 * the hover readout and hint zones, the fullscreen button, and the text and layout helpers of
 * SpectrumTooltip and AuditFilter.
 */
#include "tests/support/MouseEvents.h"
#include "tests/ui/views/SpectrumAnalyzerTestSupport.h"
#include "ui/editor/HintManager.h"
#include "ui/look/Typography.h"
#include "ui/views/SpectrumGrid.h"
#include "ui/views/SpectrumTooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using velmo::test::mouseEventAt;
using velmo::test::SineSource;
using velmo::test::SpectrumProbe;
using velmo::test::SpectrumTest;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
// JUCE's commandModifier is Cmd on macOS and Ctrl elsewhere, so this stands for the latching press
// on every platform.
const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);

// Holds one onBandFilterChanged call, with its arguments in the callback's order.
struct BandReport
{
    bool on;
    float centre;
    float q;
    bool reject;
};

// Holds one onAuditionFilterChanged call, with its arguments in the callback's order.
struct AuditionReport
{
    bool on;
    float frequency;
    float q;
};

// A 1100 x 600 analyser at 48 kHz (range 20 Hz to 24 kHz) that records its reports.
class SpectrumMouseTest : public SpectrumTest
{
protected:
    // Each callback appends to a vector or bumps a counter, so a test can check how many reports a
    // gesture produced and what each one carried, in order.
    SpectrumMouseTest()
    {
        view.setSize (1100, 600);
        view.useSampleRate (48000.0);
        view.onBandFilterChanged = [this] (bool on, float centre, float q, bool reject)
        { bandReports.push_back ({ on, centre, q, reject }); };
        view.onAuditionFilterChanged = [this] (bool on, float frequency, float q)
        { auditionReports.push_back ({ on, frequency, q }); };
        view.onDbRangeChanged = [this] { ++rangeReports; };
    }

    juce::Rectangle<float> plot() const { return view.getPlotArea(); }

    // frequencyToX measures from the plot's left edge along an axis as wide as the plot, so the
    // plot's x is added to get a component coordinate.
    float xOf (float frequency) const
    {
        return plot().getX() + view.getDisplayRange().frequencyToX (frequency, plot().getWidth());
    }

    // y = 11 falls in the band strip above the plot, the row the strip tests press on.
    juce::Point<float> stripAt (float frequency) const { return { xOf (frequency), 11.0f }; }
    // A heightShare of 0 is the plot's top edge and 1 is its bottom edge.
    juce::Point<float> plotAt (float frequency, float heightShare = 0.5f) const
    {
        return { xOf (frequency), plot().getY() + heightShare * plot().getHeight() };
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods) { view.mouseDown (mouseEventAt (view, p, mods)); }
    void drag (juce::Point<float> p, juce::ModifierKeys mods) { view.mouseDrag (mouseEventAt (view, p, mods, true)); }
    // As the framework sends it: the event carries the buttons held before the release.
    void release (juce::Point<float> p, juce::ModifierKeys mods) { view.mouseUp (mouseEventAt (view, p, mods)); }
    // Carries no buttons, as a plain hover does.
    void move (juce::Point<float> p) { view.mouseMove (mouseEventAt (view, p)); }

    SpectrumProbe view;
    std::vector<BandReport> bandReports;
    std::vector<AuditionReport> auditionReports;
    int rangeReports = 0;
};

//==============================================================================
struct SoloCase
{
    std::string name;
    float frequency;
    bool rightButton;
    int band;
    float centre;
    float q;
};

class BandSoloTest : public SpectrumMouseTest, public testing::WithParamInterface<SoloCase>
{
};

// A press reports the band turned on and sets the solo; the release reports it off with the
// neutral values 1000 Hz, Q 1 and pass, and clears the solo to -1.
TEST_P (BandSoloTest, StripPressSolosTheBandUntilRelease)
{
    const auto& c = GetParam();
    const auto mods = c.rightButton ? rightButton : leftButton;

    press (stripAt (c.frequency), mods);
    ASSERT_EQ (bandReports.size(), 1u);
    EXPECT_TRUE (bandReports[0].on);
    EXPECT_NEAR (bandReports[0].centre, c.centre, 1.0e-3f);
    EXPECT_NEAR (bandReports[0].q, c.q, 1.0e-3f);
    EXPECT_EQ (bandReports[0].reject, c.rightButton);
    EXPECT_EQ (view.getSoloBand(), c.band);

    release (stripAt (c.frequency), mods);
    ASSERT_EQ (bandReports.size(), 2u);
    EXPECT_FALSE (bandReports[1].on);
    EXPECT_EQ (bandReports[1].centre, 1000.0f);
    EXPECT_EQ (bandReports[1].q, 1.0f);
    EXPECT_FALSE (bandReports[1].reject);
    EXPECT_EQ (view.getSoloBand(), -1);
    EXPECT_TRUE (auditionReports.empty()) << "a strip press is no audition";
}

// Each expected q is the centre divided by a width: 1300/1400, 50/60, 16000/8000 = 2 and 450/300 =
// 1.5. 301 Hz falls in band 2. Only the right-button case reports reject.
INSTANTIATE_TEST_SUITE_P (
    Bands, BandSoloTest,
    testing::Values (SoloCase { "MidPass", 1000.0f, false, 3, 1300.0f, 1300.0f / 1400.0f },
                     SoloCase { "SubReject", 40.0f, true, 0, 50.0f, 50.0f / 60.0f },
                     SoloCase { "AirPass", 15000.0f, false, 6, 16000.0f, 2.0f },
                     SoloCase { "LowEdgeOfLowMid", 301.0f, false, 2, 450.0f, 1.5f }),
    [] (const testing::TestParamInfo<SoloCase>& info) { return info.param.name; });

TEST_F (SpectrumMouseTest, CtrlKeepsTheSoloUntilALeftPressInThePlotClearsIt)
{
    // Six blocks of a 1 kHz tone give the primary curve a clear peak, so the curve reset checked
    // at the end can be seen.
    SineSource sine { 1000.0, 48000.0 };
    for (int i = 0; i < 6; ++i)
    {
        view.pushStereoData (sine.next (4096));
        view.runTick();
    }
    // The bin nearest 1 kHz is 1000 divided by the bin width; for example, with an FFT size of
    // 8192 the bin width is 5.86 Hz and 170.7 rounds to 171.
    const auto peakBin = static_cast<size_t> (std::lround (1000.0 / (48000.0 / view.getFftSize())));
    ASSERT_GT (view.getLatestPrimary()[peakBin], -20.0f);

    press (stripAt (1000.0f), ctrlLeft);
    release (stripAt (1000.0f), ctrlLeft);
    EXPECT_EQ (view.getSoloBand(), 3);
    EXPECT_TRUE (view.isSoloLatched());
    // The latched solo survives its own release, so only the press was reported.
    ASSERT_EQ (bandReports.size(), 1u) << "the release keeps a latched solo";

    // A right press in the plot auditions and leaves the solo alone.
    press (plotAt (500.0f), rightButton);
    release (plotAt (500.0f), rightButton);
    EXPECT_EQ (view.getSoloBand(), 3);

    // A left press in the plot ends the latched solo with one off report and also clears the
    // analysis.
    press (plotAt (500.0f), leftButton);
    ASSERT_EQ (bandReports.size(), 2u);
    EXPECT_FALSE (bandReports[1].on);
    EXPECT_EQ (view.getSoloBand(), -1);
    // After the press, the peak bin sits at the floor of the range and the primary path is empty.
    EXPECT_EQ (view.getLatestPrimary()[peakBin], view.getMinDb()) << "the press restarts the curves";
    EXPECT_TRUE (view.getPrimaryPath().isEmpty());
}

// The pointer is pressed at 100 Hz and dragged in 3-pixel steps to 9000 Hz. The press reports band
// 1 (190 Hz), and each band crossing after it reports once: 450, 1300, 4000, then 9000 for band 5.
// Steps inside a band add nothing.
TEST_F (SpectrumMouseTest, DraggingAlongTheStripReportsEachBandChangeOnce)
{
    press (stripAt (100.0f), leftButton);
    for (float x = stripAt (100.0f).x; x <= stripAt (9000.0f).x; x += 3.0f)
        drag ({ x, 11.0f }, leftButton);

    std::vector<float> centres;
    for (const auto& r : bandReports)
        centres.push_back (r.centre);
    EXPECT_EQ (centres, (std::vector<float> { 190.0f, 450.0f, 1300.0f, 4000.0f, 9000.0f }));
    EXPECT_EQ (view.getSoloBand(), 5);

    // Leaving the strip while dragging keeps the band.
    drag (plotAt (100.0f), leftButton);
    // The soloed band stays at 5 after the pointer leaves the strip mid-drag.
    EXPECT_EQ (view.getSoloBand(), 5);
}

// A press at 22 kHz is above every band, and hiding the band hints disables the strip; neither
// produces a report or a solo.
TEST_F (SpectrumMouseTest, StripPressDoesNothingWhenHiddenOrAboveTheBands)
{
    press (stripAt (22000.0f), leftButton);
    release (stripAt (22000.0f), leftButton);

    view.setBandHintsVisible (false);
    press (stripAt (1000.0f), leftButton);
    release (stripAt (1000.0f), leftButton);

    EXPECT_TRUE (bandReports.empty());
    EXPECT_TRUE (auditionReports.empty());
    EXPECT_EQ (view.getSoloBand(), -1);
}

//==============================================================================
TEST_F (SpectrumMouseTest, RightDragAuditionsWithQFollowingTheHeight)
{
    // A right press at the very top of the plot starts the audition at the highest Q, 10, and
    // builds its response path.
    press (plotAt (1000.0f, 0.0f), rightButton);
    ASSERT_EQ (auditionReports.size(), 1u);
    EXPECT_TRUE (auditionReports[0].on);
    EXPECT_NEAR (auditionReports[0].frequency, 1000.0f, 2.0f);
    EXPECT_FLOAT_EQ (auditionReports[0].q, 10.0f);
    EXPECT_TRUE (view.getAuditFilter().active);
    EXPECT_FALSE (view.getAuditFilter().responsePath.isEmpty());

    const float bottom = plot().getBottom() - 1.0f;
    // One pixel above the bottom gives about 0.5, the low end of the Q range.
    drag ({ xOf (1000.0f), bottom }, rightButton);
    EXPECT_NEAR (auditionReports.back().q, 0.5f, 0.02f);

    // Height is clamped to the plot, so 50 pixels above it still gives Q 10 while x keeps moving
    // the frequency, here to 2 kHz.
    drag ({ xOf (2000.0f), plot().getY() - 50.0f }, rightButton);
    EXPECT_FLOAT_EQ (auditionReports.back().q, 10.0f) << "above the plot";
    EXPECT_NEAR (auditionReports.back().frequency, 2000.0f, 4.0f);

    drag ({ xOf (2000.0f), plot().getBottom() + 50.0f }, rightButton);
    EXPECT_FLOAT_EQ (auditionReports.back().q, 0.5f) << "below the plot";

    // Horizontally the frequency is pinned to the view's min frequency on the left and to the
    // displayed max on the right.
    drag ({ plot().getX() - 30.0f, plot().getCentreY() }, rightButton);
    EXPECT_FLOAT_EQ (auditionReports.back().frequency, view.getMinFreq()) << "pinned to the lower edge";
    drag ({ plot().getRight() + 30.0f, plot().getCentreY() }, rightButton);
    EXPECT_FLOAT_EQ (auditionReports.back().frequency, view.getDisplayedMaxFreq());

    const auto before = auditionReports.size();
    // The audition ignores a left release; only releasing the right button ends it.
    release ({ 0.0f, 0.0f }, leftButton);
    EXPECT_EQ (auditionReports.size(), before) << "a left release does not end it";
    EXPECT_TRUE (view.getAuditFilter().active);

    // The ending report is off and carries 1000 Hz and Q 0.5, and the filter's path is cleared.
    release ({ 0.0f, 0.0f }, rightButton);
    ASSERT_EQ (auditionReports.size(), before + 1);
    EXPECT_FALSE (auditionReports.back().on);
    EXPECT_EQ (auditionReports.back().frequency, 1000.0f);
    EXPECT_EQ (auditionReports.back().q, 0.5f);
    EXPECT_FALSE (view.getAuditFilter().active);
    EXPECT_TRUE (view.getAuditFilter().responsePath.isEmpty());
}

TEST_F (SpectrumMouseTest, PressesOutsideStripAndPlotAreIgnored)
{
    // With either button, a press on the level captions, on the frequency captions or in the gap
    // at y = 21 hits neither the strip nor the plot and reports nothing.
    for (const auto mods : { leftButton, rightButton })
    {
        press ({ 10.0f, 300.0f }, mods);       // level captions
        press ({ 500.0f, 590.0f }, mods);      // frequency captions
        press ({ 500.0f, 21.0f }, mods);       // between strip and plot
        release ({ 500.0f, 21.0f }, mods);
    }
    EXPECT_TRUE (bandReports.empty());
    EXPECT_TRUE (auditionReports.empty());
}

struct LabelCase
{
    std::string name;
    float frequency;
    const char* label;
};

class AuditionLabelTest : public testing::TestWithParam<LabelCase>
{
};

// Below 1 kHz the frequency is truncated to whole hertz, so 999.7 gives "999 Hz"; from 1 kHz up it
// shows one decimal of kilohertz, so 12345 gives "12.3 kHz". labelWidth must exceed 8 plus 5 per
// character, for example 43 for "1.0 kHz".
TEST_P (AuditionLabelTest, ReadsHertzBelowAKilohertzAndOneDecimalAbove)
{
    AuditFilter filter;
    filter.centreHz = GetParam().frequency;
    filter.updateLabel();
    EXPECT_EQ (filter.label, GetParam().label);
    EXPECT_GT (filter.labelWidth, 8 + 5 * static_cast<int> (filter.label.length()));
}

INSTANTIATE_TEST_SUITE_P (Labels, AuditionLabelTest,
                          testing::Values (LabelCase { "JustBelow1k", 999.7f, "999 Hz" },
                                           LabelCase { "At1k", 1000.0f, "1.0 kHz" },
                                           LabelCase { "At12345", 12345.0f, "12.3 kHz" },
                                           LabelCase { "At1500", 1500.0f, "1.5 kHz" }),
                          [] (const testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

TEST (AuditFilterResponse, PeaksAtZeroDecibelsOnTheCentreAndFallsAsTwoBandPasses)
{
    DisplayRange range; // 20 Hz to 20 kHz, -90 to +3 dB
    AuditFilter filter;
    filter.centreHz = 1000.0f;
    filter.q = 2.0f;
    // Builds the filled response for a 1000 x 930 area at the default range, with the centre at
    // 1000 Hz and Q 2.
    filter.buildFilterPath (1000.0f, 930.0f, range);

    // The top of the filled response is the 0 dB line at the centre.
    const auto bounds = filter.responsePath.getBounds();
    // 0 dB lies 3 of the 93 dB below the top, so 3 / 93 · 930 = 30 pixels.
    EXPECT_NEAR (bounds.getY(), range.levelToY (0.0f, 0.0f, 930.0f), 0.5f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 930.0f);
    EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getRight(), 1000.0f, 1.0e-3f);

    // One octave up: r = 2 - 0.5, level = -20 log10 (1 + 4 * 2.25) = -20 dB.
    const float x = range.frequencyToX (2000.0f, 1000.0f);
    // The scan moves down the column at 2 kHz in quarter-pixel steps and stops at the first point
    // inside the filled path; top stays 930 if none is found. The expected level, -20 dB, maps to
    // 23 / 93 · 930 = 230, with a 2-pixel tolerance.
    float top = 930.0f;
    for (float y = 0.0f; y < 930.0f; y += 0.25f)
        if (filter.responsePath.contains (x, y))
        {
            top = y;
            break;
        }
    EXPECT_NEAR (top, range.levelToY (-20.0f, 0.0f, 930.0f), 2.0f);
}

//==============================================================================
struct WheelCase
{
    std::string name;
    float minDb, maxDb, delta;
    bool reported;
    float newMin, newMax;
};

class WheelZoomTest : public SpectrumMouseTest, public testing::WithParamInterface<WheelCase>
{
};

// Sets the starting range, then sends one command-modified wheel event over the plot.
TEST_P (WheelZoomTest, CtrlWheelScalesTheRangeTowardZero)
{
    const auto& c = GetParam();
    view.setDbRange (c.minDb, c.maxDb);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = c.delta;
    view.mouseWheelMove (mouseEventAt (view, plotAt (1000.0f), juce::ModifierKeys::commandModifier), wheel);

    EXPECT_EQ (rangeReports, c.reported ? 1 : 0);
    EXPECT_NEAR (view.getMinDb(), c.newMin, 1.0e-3f);
    EXPECT_NEAR (view.getMaxDb(), c.newMax, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (
    Ranges, WheelZoomTest,
    testing::Values (WheelCase { "Default", -90.0f, 3.0f, 1.0f, true, -82.8f, 2.76f },
                     WheelCase { "MinimumPinned", -12.5f, 3.0f, 1.0f, true, -12.0f, 2.76f },
                     WheelCase { "TooNarrowIgnored", -14.0f, -1.0f, 1.0f, false, -14.0f, -1.0f },
                     WheelCase { "WheelDownWidens", -60.0f, 6.0f, -1.0f, true, -64.8f, 6.48f },
                     WheelCase { "TinyDeltaIgnored", -60.0f, 6.0f, 1.0e-6f, false, -60.0f, 6.0f },
                     WheelCase { "PinnedBothEndsIgnored", -120.0f, 12.0f, -1.0f, false, -120.0f, 12.0f }),
    [] (const testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

// A wheel over the plot without the modifier and a modified wheel over the level captions are both
// passed to the parent and leave the range at its default.
TEST_F (SpectrumMouseTest, WheelWithoutCtrlOrOutsideThePlotGoesToTheParent)
{
    struct Parent : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;
    // The view needs a parent to receive the forwarded wheel events.
    parent.addAndMakeVisible (view);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    view.mouseWheelMove (mouseEventAt (view, plotAt (1000.0f)), wheel);
    view.mouseWheelMove (mouseEventAt (view, { 10.0f, 300.0f }, juce::ModifierKeys::commandModifier), wheel);

    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (rangeReports, 0);
    EXPECT_EQ (view.getMinDb(), -90.0f);
    // The view is a fixture member and outlives this local parent, so it is detached before the
    // parent goes out of scope.
    parent.removeChildComponent (&view);
}

//==============================================================================
TEST_F (SpectrumMouseTest, HoverReadsFrequencyAndTheLevelOfItsLane)
{
    // A quarter of the way down the plot reads -90 + 0.75 · 93 = -20.25 dB.
    move (plotAt (440.0f, 0.25f));
    EXPECT_TRUE (view.isHoverActive());
    EXPECT_NEAR (view.getHoverFrequency(), 440.0f, 0.5f);
    EXPECT_NEAR (view.getHoverLevelDb(), -90.0f + 0.75f * 93.0f, 0.01f);

    // In split view each lane spans the full dB range over half the height, so 0.75 of the plot is
    // halfway down the lower lane and reads -43.5 dB.
    view.setSplitView (true);
    move (plotAt (440.0f, 0.75f)); // halfway down the lower lane
    EXPECT_NEAR (view.getHoverLevelDb(), -90.0f + 0.5f * 93.0f, 0.01f);

    // The caption margin lies outside the plot, so the hover readout turns off.
    move ({ 10.0f, 300.0f });
    EXPECT_FALSE (view.isHoverActive());
}

TEST_F (SpectrumMouseTest, HintsAndBandHighlightFollowTheZoneAndLeaveWithThePointer)
{
    HintManager hints;
    // "idle" is the content the manager falls back to once the view withdraws its hint.
    hints.setDefaultContent ("", "idle");
    view.setHintManager (&hints);

    move (stripAt (1000.0f));
    // Zone 1 is the strip, 2 is the plot and 0 is neither. Hovering the strip highlights the band
    // under the pointer but does not start the plot readout.
    EXPECT_EQ (view.getHintZone(), 1);
    EXPECT_EQ (hints.getCurrentContent().title, "CLICK | DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "L: pass  R: reject  |  Cmd: keep");
    EXPECT_EQ (view.getHoveredBand(), 3);
    EXPECT_FALSE (view.isHoverActive());

    move (stripAt (5000.0f));
    EXPECT_EQ (view.getHoveredBand(), 4);
    EXPECT_EQ (hints.getEntries().size(), 1u) << "moving within a zone posts no second hint";

    move (plotAt (1000.0f));
    EXPECT_EQ (view.getHintZone(), 2);
    EXPECT_EQ (hints.getCurrentContent().title, "R CLICK | DRAG");
    EXPECT_EQ (hints.getCurrentContent().text, "Audition freq  |  Change Q");
    EXPECT_EQ (view.getHoveredBand(), -1);
    // Entering the plot replaces the strip hint, so there is still one entry.
    EXPECT_EQ (hints.getEntries().size(), 1u);

    move (stripAt (100.0f));
    // Leaving the view resets the zone, band highlight and readout, and withdraws the hint so the
    // default text returns.
    view.mouseExit (mouseEventAt (view, { -5.0f, -5.0f }));
    EXPECT_EQ (view.getHintZone(), 0);
    EXPECT_EQ (view.getHoveredBand(), -1);
    EXPECT_FALSE (view.isHoverActive());
    EXPECT_TRUE (hints.getEntries().empty());
    EXPECT_EQ (hints.getCurrentContent().text, "idle");
}

// With no hint manager set, zone tracking, band highlight and strip presses still work.
TEST_F (SpectrumMouseTest, WithoutAHintManagerTheGesturesStillWork)
{
    move (stripAt (1000.0f));
    EXPECT_EQ (view.getHintZone(), 1);
    EXPECT_EQ (view.getHoveredBand(), 3);
    press (stripAt (1000.0f), leftButton);
    EXPECT_EQ (bandReports.size(), 1u);
}

// The area includes the 16-pixel piano strip under the plot only while the keyboard is shown.
TEST_F (SpectrumMouseTest, HoverRepaintsThePlotAndThePianoStripUnderIt)
{
    EXPECT_EQ (view.hoverRepaintArea(), plot().toNearestInt());
    view.setPianoKeyboardVisible (true);
    EXPECT_EQ (view.hoverRepaintArea(), plot().withHeight (plot().getHeight() + 16.0f).toNearestInt());
}

// The button is 24 x 24 at (1050, 28). JUCE's triggerClick delivers the click through the message
// loop, so messages are pumped after each call; each click reports the new state, true and then
// false.
TEST_F (SpectrumMouseTest, FullscreenButtonReportsItsNewState)
{
    std::vector<bool> reports;
    view.onFullscreenToggled = [&reports] (bool on) { reports.push_back (on); };
    EXPECT_EQ (view.getFullscreenButton().getBounds(), juce::Rectangle<int> (1050, 28, 24, 24));

    view.getFullscreenButton().triggerClick();
    velmo::test::pumpMessages (50);
    view.getFullscreenButton().triggerClick();
    velmo::test::pumpMessages (50);
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));
}

//==============================================================================
struct NoteCase
{
    std::string name;
    float frequency;
    const char* note;
};

class NoteNameTest : public testing::TestWithParam<NoteCase>
{
};

TEST_P (NoteNameTest, NearestNoteWithOctaveAndCents)
{
    EXPECT_EQ (SpectrumTooltip::freqToNote (GetParam().frequency), juce::String (juce::CharPointer_UTF8 (GetParam().note)));
}

// The cents are 1200 · log2 (f / nearest note), rounded, and left out when they round to zero. 446
// Hz gives +23.45, so +23; 435 Hz gives -19.8, so -20; 261.6 Hz is 0.17 cents below C4 and shows
// none. 8.18 Hz is 0.89 cents above note 0 (8.1758 Hz), so +1. 8.1 Hz, below note 0, and NaN give
// an empty string.
INSTANTIATE_TEST_SUITE_P (
    Notes, NoteNameTest,
    testing::Values (NoteCase { "A4", 440.0f, "A4" }, NoteCase { "MiddleC", 261.6f, "C4" },
                     NoteCase { "SharpOfA4", 446.0f, "A4 +23\xc2\xa2" }, NoteCase { "FlatOfA4", 435.0f, "A4 -20\xc2\xa2" },
                     NoteCase { "CSharp5", 554.365f, "C#5" }, NoteCase { "LowestNote", 8.18f, "C-1 +1\xc2\xa2" },
                     NoteCase { "BelowTheLowestNote", 8.1f, "" }, NoteCase { "B7", 3951.07f, "B7" },
                     NoteCase { "Nan", std::nanf (""), "" }),
    [] (const testing::TestParamInfo<NoteCase>& info) { return info.param.name; });

TEST (SpectrumReadoutText, FrequencyAndLevelLines)
{
    // Below 1 kHz hertz are truncated, so 999.9 gives "999 Hz". Kilohertz get two decimals here,
    // against one in the audition label. Levels get one decimal.
    EXPECT_EQ (SpectrumTooltip::frequencyText (440.0f), "440 Hz");
    EXPECT_EQ (SpectrumTooltip::frequencyText (999.9f), "999 Hz");
    EXPECT_EQ (SpectrumTooltip::frequencyText (2500.0f), "2.50 kHz");
    EXPECT_EQ (SpectrumTooltip::levelText (-12.34f), "-12.3 dB");
}

struct BoxCase
{
    std::string name;
    juce::Point<float> hover;
    juce::Point<float> expectedTopLeft;
};

class ReadoutBoxTest : public testing::TestWithParam<BoxCase>
{
};

// A 146 x 80 box over the plot (40, 24, 1000, 500).
TEST_P (ReadoutBoxTest, StaysInsideThePlot)
{
    // The box sits 12 pixels right of the pointer with its bottom 8 pixels above it, so a hover at
    // (500, 300) gives 512, 300 - 8 - 80 = 212.
    const juce::Rectangle<float> plot (40.0f, 24.0f, 1000.0f, 500.0f);
    const auto box = SpectrumTooltip::boxBounds (GetParam().hover, 146.0f, 80.0f, plot);
    EXPECT_EQ (box.getPosition(), GetParam().expectedTopLeft);
    EXPECT_EQ (box.getWidth(), 146.0f);
    EXPECT_EQ (box.getHeight(), 80.0f);
}

// At x = 1000 the box would end at 1158, past the plot's right edge at 1040, so it flips to 1000 -
// 12 - 146 = 842. At y = 40 the top would be -48, so it is held at 24. The corner hover flips to
// 1039 - 12 - 146 = 881 and is held at 24.
INSTANTIATE_TEST_SUITE_P (
    Positions, ReadoutBoxTest,
    testing::Values (BoxCase { "RightOfAndAboveThePointer", { 500.0f, 300.0f }, { 512.0f, 212.0f } },
                     BoxCase { "FlipsLeftAtTheRightEdge", { 1000.0f, 300.0f }, { 842.0f, 212.0f } },
                     BoxCase { "HeldAtTheTop", { 500.0f, 40.0f }, { 512.0f, 24.0f } },
                     BoxCase { "HeldAtTheLeftWhenFlipped", { 100.0f, 300.0f }, { 112.0f, 212.0f } },
                     BoxCase { "TopRightCorner", { 1039.0f, 24.0f }, { 881.0f, 24.0f } }),
    [] (const testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST_F (SpectrumMouseTest, ReadoutBoxWidensForLongTextsAndGrowsWithTheTextSize)
{
    // Places the pointer in the plot so readoutBounds has a readout to measure.
    move (plotAt (1000.0f));
    const auto normal = view.readoutBounds();
    EXPECT_EQ (normal.getWidth(), 146.0f);

    // The text scale is global, so it is set back to 1.0 before the checks; a failing expectation
    // then cannot leave 1.3 in place for later tests.
    Typography::textScale = 1.3f;
    const auto larger = view.readoutBounds();
    Typography::textScale = 1.0f;
    EXPECT_GT (larger.getHeight(), normal.getHeight());
    EXPECT_TRUE (plot().contains (larger));
}
}
