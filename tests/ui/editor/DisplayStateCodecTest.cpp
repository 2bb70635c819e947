/*
 * Checks that DisplayStateCodec moves display state between a ValueTree and real editor parts both
 * ways: capturing fresh parts gives the init state, an applied tree is captured back unchanged and
 * drives the underlying views, and absent properties leave the parts alone. Stored text values are
 * clamped, snapped or ignored per property, and the reference panel's path, loop and source follow
 * their own rules. The fixture logs every source set and every ghost or panel toggle report, so
 * tests can check which side effects ran and in what order.
 */
#include "ui/editor/DisplayStateCodec.h"

#include "core/PresetManager.h"
#include "core/VelmoAudioProcessor.h"
#include "ui/editor/FooterBar.h"
#include "ui/editor/HintBar.h"
#include "ui/editor/ReferencePanel.h"
#include "ui/views/OscilloscopeView.h"
#include "ui/views/SpectrumAnalyzer.h"
#include "ui/views/WaterfallView.h"

#include "tests/support/TemporaryHome.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Keys = PresetManager::DisplayKeys;
using velmo::test::TemporaryHome;

// The parts the editor hands to its codec, built as the editor builds them.
class DisplayStateCodecTest : public testing::Test
{
protected:
    DisplayStateCodecTest()
    {
        // The source hook records each call as well as the value, so a test can tell an untouched
        // source from one set again to the same value.
        codec.getRefSource = [this] { return refSource; };
        codec.setRefSource = [this] (ReferenceSource s)
        {
            refSource = s;
            sourcesSet.push_back (s);
        };
        // The footer's toggle callbacks log each report, giving the number and order of calls an
        // apply caused.
        footer.onGhostToggled = [this] (bool shown) { ghostReports.push_back (shown); };
        footer.onReferenceToggled = [this] (bool shown) { panelReports.push_back (shown); };
    }

    void apply (const juce::ValueTree& state)
    {
        codec.apply (state, [this] (ViewMode mode) { shownView = mode; });
    }

    // Capture is given the view the last apply reported, so viewMode round-trips.
    juce::ValueTree capture() const { return codec.capture (shownView); }

    // One value of every property, none of them a default, all of them valid.
    static juce::ValueTree distinctState()
    {
        juce::ValueTree tree (Keys::root);
        const auto set = [&tree] (const juce::Identifier& key, const juce::var& value) { tree.setProperty (key, value, nullptr); };
        set (Keys::channelMode, 2);
        set (Keys::viewMode, 1);
        set (Keys::vScale, 3);
        set (Keys::timeDivision, 5);
        set (Keys::timeOffset, 0.5);
        set (Keys::spectralColoring, true);
        set (Keys::primaryVisible, false);
        set (Keys::secondaryVisible, false);
        set (Keys::ghostVisible, false);
        set (Keys::infinitePeak, true);
        set (Keys::wtfFftIndex, 2);
        set (Keys::wtfScrollSpeed, 1);
        set (Keys::wtfReassign, false);
        set (Keys::wtfColorScheme, 3);
        set (Keys::fftOrder, 11);
        set (Keys::overlapFactor, 16);
        set (Keys::curveDecay, (double) 0.85f); // the analyser keeps a float
        set (Keys::slope, 4.5);
        set (Keys::smoothing, 2);
        set (Keys::refPanelVisible, true);
        // An empty path loads nothing, so the stored source 1 is what the capture reports.
        set (Keys::refFilePath, juce::String());
        set (Keys::refLoopStart, 5.0);
        set (Keys::refLoopEnd, 15.0);
        set (Keys::refMatchLoudness, false);
        set (Keys::refTrimDb, -3.5);
        set (Keys::refPlaying, true);
        set (Keys::refSource, 1);
        return tree;
    }

    // A tree with only these properties, as text, the way a state chunk or preset holds them.
    static juce::ValueTree storedAsText (std::initializer_list<std::pair<juce::Identifier, const char*>> properties)
    {
        // Every value is a string, as parsed from XML, so the codec's text-to-number conversion is
        // exercised.
        juce::ValueTree tree (Keys::root);
        for (const auto& [key, text] : properties)
            tree.setProperty (key, juce::String (text), nullptr);
        return tree;
    }

    juce::File referenceFile() const
    {
        // One second of a stereo 440 Hz sine at -12 dBFS, written as a 16-bit WAV into the
        // fixture's own folder.
        return audioFiles.write ("ref", velmo::test::TestAudioFiles::Format::Wav,
                                 velmo::test::TestAudioFiles::sine (2, 48000, 48000.0, 440.0, -12.0), 48000.0);
    }

    // HOME is redirected before the processor is built and restored only after everything declared
    // later is destroyed, since members are destroyed in reverse order.
    TemporaryHome home;
    velmo::test::TestAudioFiles audioFiles;
    VelmoAudioProcessor processor;
    SpectrumAnalyzer spectrum;
    OscilloscopeView scope;
    WaterfallView waterfall;
    FooterBar footer { processor, processor.getParameters(), spectrum, scope };
    HintBar hintBar;
    ReferencePanel referencePanel { processor.getReferencePlayer(), processor };
    DisplayStateCodec codec { footer, spectrum, scope, waterfall, hintBar, referencePanel };

    ReferenceSource refSource = ReferenceSource::Sidechain;
    std::vector<ReferenceSource> sourcesSet;
    std::vector<bool> ghostReports, panelReports;
    ViewMode shownView = ViewMode::Spectrum;
};

TEST_F (DisplayStateCodecTest, CaptureOfFreshPartsIsTheInitState)
{
    // The same properties, in the same order, with the same types as a stored default.
    EXPECT_EQ (capture().toXmlString(), PresetManager::makeInitDisplayState().toXmlString());
}

TEST_F (DisplayStateCodecTest, AppliedStateIsCapturedBackAndInitRestoresEveryDefault)
{
    apply (distinctState());
    // viewMode 1 maps to the oscilloscope.
    EXPECT_EQ (shownView, ViewMode::Oscilloscope);
    EXPECT_TRUE (capture().isEquivalentTo (distinctState())) << capture().toXmlString();

    // What the parts were driven with, not only what the footer shows.
    EXPECT_EQ (scope.getTimeDivision(), 5);
    // vScale index 3 drives the scope with a scale of 2.0.
    EXPECT_FLOAT_EQ (scope.getVerticalScale(), 2.0f);
    // wtfFftIndex 2 becomes FFT order 13 and wtfScrollSpeed 1 a rate of 60; the init state gives
    // 12 and 120.
    EXPECT_EQ (waterfall.getFftOrder(), 13);
    EXPECT_EQ (waterfall.getScrollRate(), 60);
    EXPECT_FALSE (waterfall.isReassignEnabled());
    EXPECT_EQ (waterfall.getColourScheme(), 3);
    EXPECT_EQ (waterfall.getChannelMode(), 0) << "the waterfall follows the channel only through the editor";
    // primaryVisible false reaches the processor itself, and the channel mode is mirrored into the
    // processor's display state.
    EXPECT_FALSE (processor.getPrimaryChannelVisible());
    EXPECT_EQ (processor.getDisplayState()[Keys::channelMode], juce::var (2));
    // The pills show fftOrder 11 at index 3, overlap 16 at index 3, decay 0.85 at index 1, slope
    // 4.5 at index 3 and smoothing 2 at index 2.
    EXPECT_EQ (hintBar.fftPill.getSelectedIndex(), 3);
    EXPECT_EQ (hintBar.overlapPill.getSelectedIndex(), 3);
    EXPECT_EQ (hintBar.decayPill.getSelectedIndex(), 1);
    EXPECT_EQ (hintBar.slopePill.getSelectedIndex(), 3);
    EXPECT_EQ (hintBar.smoothingPill.getSelectedIndex(), 2);
    EXPECT_TRUE (footer.referenceToggle.getToggleState());
    // Showing the panel is reported through the footer exactly once.
    EXPECT_EQ (panelReports, std::vector<bool> { true });

    apply (PresetManager::makeInitDisplayState());
    EXPECT_EQ (shownView, ViewMode::Spectrum);
    // Applying the init state must undo every distinct value, down to the XML text.
    EXPECT_EQ (capture().toXmlString(), PresetManager::makeInitDisplayState().toXmlString());
    EXPECT_EQ (waterfall.getFftOrder(), 12);
    EXPECT_EQ (waterfall.getScrollRate(), 120);
    EXPECT_EQ (hintBar.fftPill.getSelectedIndex(), 5);
}

TEST_F (DisplayStateCodecTest, TreeWithoutPropertiesChangesNothing)
{
    apply (distinctState());
    // Cleared so only calls made by the empty applies below are counted.
    sourcesSet.clear();
    shownView = ViewMode::Waterfall;

    apply (juce::ValueTree (Keys::root));
    // Both a root with no properties and an invalid tree are tried.
    apply (juce::ValueTree());
    EXPECT_EQ (shownView, ViewMode::Waterfall);
    EXPECT_TRUE (sourcesSet.empty());
    auto expected = distinctState();
    // viewMode in the capture follows the view forced to Waterfall above, since neither empty
    // apply called back.
    expected.setProperty (Keys::viewMode, 2, nullptr);
    EXPECT_TRUE (capture().isEquivalentTo (expected));
}

//==============================================================================
// One stored property over the distinct state: what the parts show afterwards.
struct StoredValueCase
{
    // `name` becomes the test name's suffix, `stored` is the text put in the tree, and `expected`
    // is what capture returns for that key afterwards.
    const char* name;
    juce::Identifier key;
    const char* stored;
    double expected;
};

class DisplayStateCodecValues : public DisplayStateCodecTest,
                                public testing::WithParamInterface<StoredValueCase>
{
};

TEST_P (DisplayStateCodecValues, IsValidatedOnTheWayIn)
{
    const auto& c = GetParam();
    apply (distinctState());
    // The distinct state goes in first, so a value that is ignored shows as the distinct value,
    // not a default.
    apply (storedAsText ({ { c.key, c.stored } }));

    const auto captured = capture()[c.key];
    // Booleans capture as 0 or 1, so every case compares as a double within 1e-6.
    EXPECT_NEAR (static_cast<double> (captured), c.expected, 1e-6) << c.key.toString() << " = " << c.stored;
}

// Non-finite cases expect the distinct state's value: such a number counts as absent.
INSTANTIATE_TEST_SUITE_P (
    DisplayStateCodec, DisplayStateCodecValues,
    testing::Values (
        StoredValueCase { "ChannelModeAboveRange", Keys::channelMode, "7", 3 },
        StoredValueCase { "ChannelModeBelowRange", Keys::channelMode, "-1", 0 },
        StoredValueCase { "ChannelModeNan", Keys::channelMode, "nan", 2 },
        StoredValueCase { "ChannelModeInf", Keys::channelMode, "inf", 2 },
        StoredValueCase { "ViewModeUnknown", Keys::viewMode, "5", 0 },
        StoredValueCase { "ViewModeWaterfall", Keys::viewMode, "2", 2 },
        StoredValueCase { "ViewModeNan", Keys::viewMode, "nan", 1 },
        StoredValueCase { "VScaleAboveRange", Keys::vScale, "9", 4 },
        StoredValueCase { "VScaleBelowRange", Keys::vScale, "-3", 0 },
        StoredValueCase { "VScaleNegativeInf", Keys::vScale, "-inf", 3 },
        StoredValueCase { "TimeDivisionAboveRange", Keys::timeDivision, "12", 7 },
        StoredValueCase { "TimeDivisionNan", Keys::timeDivision, "NaN", 5 },
        StoredValueCase { "TimeOffsetNan", Keys::timeOffset, "nan", 0.5 },
        StoredValueCase { "TimeOffsetInf", Keys::timeOffset, "inf", 0.5 },
        StoredValueCase { "SpectralColoringNan", Keys::spectralColoring, "nan", 1 },
        StoredValueCase { "PrimaryVisibleText", Keys::primaryVisible, "true", 1 },
        StoredValueCase { "InfinitePeakNan", Keys::infinitePeak, "nan", 1 },
        StoredValueCase { "InfinitePeakOff", Keys::infinitePeak, "0", 0 },
        StoredValueCase { "WtfFftIndexBelowRange", Keys::wtfFftIndex, "-1", 0 },
        StoredValueCase { "WtfFftIndexInf", Keys::wtfFftIndex, "inf", 2 },
        StoredValueCase { "WtfScrollSpeedAboveRange", Keys::wtfScrollSpeed, "10", 3 },
        StoredValueCase { "WtfColorSchemeBelowRange", Keys::wtfColorScheme, "-2", 0 },
        StoredValueCase { "FftOrderAboveRange", Keys::fftOrder, "20", 16 },
        StoredValueCase { "FftOrderBelowRange", Keys::fftOrder, "3", 8 },
        StoredValueCase { "FftOrderWithDecimals", Keys::fftOrder, "13.0", 13 },
        StoredValueCase { "FftOrderInf", Keys::fftOrder, "inf", 11 },
        StoredValueCase { "FftOrderHuge", Keys::fftOrder, "1e400", 11 },
        StoredValueCase { "OverlapUnknown", Keys::overlapFactor, "12", 4 },
        StoredValueCase { "OverlapLargest", Keys::overlapFactor, "64", 64 },
        StoredValueCase { "OverlapNan", Keys::overlapFactor, "nan", 16 },
        StoredValueCase { "DecayBetweenOptions", Keys::curveDecay, "0.9", 0.9 },
        StoredValueCase { "DecayBelowRange", Keys::curveDecay, "-0.5", 0 },
        StoredValueCase { "DecayAboveRange", Keys::curveDecay, "3", 1 },
        StoredValueCase { "DecayNan", Keys::curveDecay, "nan", 0.85 },
        StoredValueCase { "SlopeNegative", Keys::slope, "-3", -3 },
        StoredValueCase { "SlopeAboveRange", Keys::slope, "20", 9 },
        StoredValueCase { "SlopeInf", Keys::slope, "inf", 4.5 },
        StoredValueCase { "SmoothingAboveRange", Keys::smoothing, "9", 3 },
        StoredValueCase { "SmoothingNan", Keys::smoothing, "nan", 2 },
        StoredValueCase { "PanelVisibleNan", Keys::refPanelVisible, "nan", 1 },
        StoredValueCase { "TrimAboveRange", Keys::refTrimDb, "40", 12 },
        StoredValueCase { "TrimBelowRange", Keys::refTrimDb, "-40", -12 },
        StoredValueCase { "TrimNan", Keys::refTrimDb, "nan", -3.5 },
        StoredValueCase { "PlayingInf", Keys::refPlaying, "inf", 1 },
        StoredValueCase { "SourceUnknown", Keys::refSource, "7", 0 },
        StoredValueCase { "SourceNan", Keys::refSource, "nan", 1 }),
    [] (const testing::TestParamInfo<StoredValueCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (DisplayStateCodecTest, HintBarPillsFollowTheStoredAnalyserValues)
{
    // The FFT pill's callback fails the test: applying must show the value without running
    // onSelect.
    hintBar.fftPill.onSelect = [] (int) { ADD_FAILURE() << "pills are shown, not chosen"; };

    apply (storedAsText ({ { Keys::fftOrder, "20" }, { Keys::overlapFactor, "12" }, { Keys::curveDecay, "0.9" },
                           { Keys::slope, "-3" }, { Keys::smoothing, "9" } }));
    // fftOrder 20 is clamped to 16, the pill's last option; overlap 12 falls back to 4 at index 1;
    // decay 0.9 shows index 2, slope -3 index 0, and smoothing 9 is clamped to index 3.
    EXPECT_EQ (hintBar.fftPill.getSelectedIndex(), hintBar.fftPill.getOptions().size() - 1);
    EXPECT_EQ (hintBar.overlapPill.getSelectedIndex(), 1);
    EXPECT_EQ (hintBar.decayPill.getSelectedIndex(), 2);
    EXPECT_EQ (hintBar.slopePill.getSelectedIndex(), 0);
    EXPECT_EQ (hintBar.smoothingPill.getSelectedIndex(), 3);

    // Values between options still pick a pill: decay 0.9905 shows index 3 and slope 1.495 index
    // 1.
    apply (storedAsText ({ { Keys::curveDecay, "0.9905" }, { Keys::slope, "1.495" } }));
    EXPECT_EQ (hintBar.decayPill.getSelectedIndex(), 3);
    EXPECT_EQ (hintBar.slopePill.getSelectedIndex(), 1);
}

TEST_F (DisplayStateCodecTest, LoopRegionNeedsBothEndsAndIsKeptWithinOneToSixtySeconds)
{
    const auto loop = [this] { return std::make_pair (referencePanel.getLoopStart(), referencePanel.getLoopEnd()); };

    // A start of -5 is raised to 0 and an end of 100 is cut back to 60, sixty seconds after the
    // start.
    apply (storedAsText ({ { Keys::refLoopStart, "-5" }, { Keys::refLoopEnd, "100" } }));
    EXPECT_EQ (loop(), std::make_pair (0.0, 60.0));

    // An end only 0.5 s after the start is pushed out to start + 1.
    apply (storedAsText ({ { Keys::refLoopStart, "10" }, { Keys::refLoopEnd, "10.5" } }));
    EXPECT_EQ (loop(), std::make_pair (10.0, 11.0));

    // None of these three applies changes the loop: a start alone, a NaN start, an infinite end.
    apply (storedAsText ({ { Keys::refLoopStart, "30" } }));
    apply (storedAsText ({ { Keys::refLoopStart, "nan" }, { Keys::refLoopEnd, "40" } }));
    apply (storedAsText ({ { Keys::refLoopStart, "30" }, { Keys::refLoopEnd, "inf" } }));
    EXPECT_EQ (loop(), std::make_pair (10.0, 11.0)) << "half a region or a non-finite end is no region";
}

TEST_F (DisplayStateCodecTest, SourceFollowsThePathOnlyWithoutAStoredSource)
{
    const auto file = referenceFile();

    // A stored source 0 wins over the path: the file loads but the source stays Sidechain, and the
    // panel is marked as loading from state.
    apply (storedAsText ({ { Keys::refFilePath, file.getFullPathName().toRawUTF8() }, { Keys::refSource, "0" } }));
    EXPECT_EQ (referencePanel.getFilePath(), file.getFullPathName());
    EXPECT_TRUE (referencePanel.loadingFromState) << "a restored load keeps the restored source";
    EXPECT_EQ (refSource, ReferenceSource::Sidechain);

    // Without a stored source, a path selects File.
    apply (storedAsText ({ { Keys::refFilePath, file.getFullPathName().toRawUTF8() } }));
    EXPECT_EQ (refSource, ReferenceSource::File);

    // An empty path unloads the file and selects Sidechain.
    apply (storedAsText ({ { Keys::refFilePath, "" } }));
    EXPECT_TRUE (referencePanel.getFilePath().isEmpty());
    EXPECT_EQ (refSource, ReferenceSource::Sidechain);

    sourcesSet.clear();
    apply (storedAsText ({ { Keys::refPlaying, "0" } }));
    EXPECT_TRUE (sourcesSet.empty()) << "neither path nor source: the source is left";
}

TEST_F (DisplayStateCodecTest, PathThatIsNotAbsoluteLoadsNothing)
{
    // A valid absolute load comes first, so the clearing below can be seen.
    const auto file = referenceFile();
    apply (storedAsText ({ { Keys::refFilePath, file.getFullPathName().toRawUTF8() } }));
    ASSERT_FALSE (referencePanel.getFilePath().isEmpty());

    // A relative path, a tilde path and a parent-relative path each clear the loaded file instead
    // of keeping it.
    for (const char* path : { "ref.wav", "~/ref.wav", "../ref.wav" })
    {
        apply (storedAsText ({ { Keys::refFilePath, path } }));
        EXPECT_TRUE (referencePanel.getFilePath().isEmpty()) << path;
    }
}

TEST_F (DisplayStateCodecTest, GhostStaysHiddenWhileNoReferenceIsAvailable)
{
    // A disabled ghost toggle still shows the stored state but reports false; once enabled, the
    // same value reports true.
    footer.ghostToggle.setEnabled (false);
    apply (storedAsText ({ { Keys::ghostVisible, "1" } }));
    EXPECT_TRUE (footer.ghostToggle.getToggleState());
    EXPECT_EQ (ghostReports, std::vector<bool> { false });

    footer.ghostToggle.setEnabled (true);
    apply (storedAsText ({ { Keys::ghostVisible, "1" } }));
    EXPECT_EQ (ghostReports, (std::vector<bool> { false, true }));
}

TEST_F (DisplayStateCodecTest, ChannelChoiceRunsTheFootersSwitch)
{
    int reported = -1;
    // Applying channelMode 3 runs the footer's own switch: its callback fires, monoSum is set, the
    // secondary toggle hides, and the processor's display state is updated.
    footer.onChannelModeChanged = [&reported] (int mode) { reported = mode; };

    apply (storedAsText ({ { Keys::channelMode, "3" } }));
    EXPECT_EQ (reported, 3);
    EXPECT_TRUE (footer.monoSum);
    EXPECT_FALSE (footer.secondaryToggle.isVisible());
    EXPECT_EQ (processor.getDisplayState()[Keys::channelMode], juce::var (3));
}
}
