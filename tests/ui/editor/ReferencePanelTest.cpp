// Loading, the timer's hand-over to the player, playback, loop edits and loudness matching.
#include "tests/ui/editor/ReferencePanelFixture.h"

#include "tests/support/MouseEvents.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using velmo::test::mouseEventAt;
using velmo::test::ReferencePanelTest;
using velmo::test::TestAudioFiles;
using Format = TestAudioFiles::Format;

struct FormatCase
{
    // Used only as the test-name suffix.
    const char* name;
    Format format;
};

class ReferencePanelFormats : public ReferencePanelTest, public testing::WithParamInterface<FormatCase> {};

TEST_P (ReferencePanelFormats, ScanShowsTheFileAndItsFirstClipReachesThePlayer)
{
    const auto file = files.write ("take", GetParam().format, stereoSine (3.0, 44100.0, -12.0), 44100.0);
    ASSERT_TRUE (file.existsAsFile());

    panel->beginLoad (file);
    EXPECT_EQ (panel->getWaveform().getMessage(), "Reading...");
    EXPECT_FALSE (panel->hasLoadedFile());
    // beginLoad reports false at once, before any decoding has finished.
    EXPECT_EQ (fileLoadedReports, std::vector<bool> { false });

    // The scan runs off the message thread; only the ticks move its result into the panel and the
    // player.
    ASSERT_TRUE (tickUntil ([this] { return player.hasClip.load() == 1; }));

    EXPECT_TRUE (panel->hasLoadedFile());
    EXPECT_EQ (fileLoadedReports, (std::vector<bool> { false, true }));
    EXPECT_TRUE (panel->getWaveform().hasPeaks());
    EXPECT_NEAR (panel->getWaveform().getLengthSeconds(), 3.0, 0.01);
    EXPECT_NEAR (panel->getLoopStart(), 0.0, 1e-9);
    EXPECT_NEAR (panel->getLoopEnd(), 3.0, 0.01) << "a short file loops whole";
    // A -12 dBFS sine in both channels reads close to -12 LUFS; the player knows it now.
    EXPECT_NEAR (player.clipLufs.load(), -12.0f, 0.5f);
    // The player's reference loudness is the same figure the panel shows for the file.
    EXPECT_NEAR (player.clipLufs.load(), panel->getFileInfo().integratedLufs, 1e-6f);

    // Something plays once PLAY is on.
    player.prepare (44100.0);
    panel->setReferencePlaying (true);
    // 8192 frames is about 0.19 s at 44100 Hz. A magnitude above 0.05 shows that audio is playing,
    // against a -12 dBFS peak of about 0.25.
    const auto block = render (8192);
    EXPECT_GT (block.getMagnitude (0, 0, block.getNumSamples()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P (Files, ReferencePanelFormats, testing::Values (
    FormatCase { "Wav", Format::Wav }, FormatCase { "Flac", Format::Flac }, FormatCase { "Ogg", Format::Ogg }),
    [] (const testing::TestParamInfo<FormatCase>& info) { return std::string (info.param.name); });

TEST_F (ReferencePanelTest, PlaysTheLoopRegionAtTheHostRateAndPlaysTheNewRegionAfterAnEdit)
{
    // 6 s at 8 kHz, one constant value per second; the host runs at twice the file's rate.
    const auto file = files.write ("steps", Format::Wav, staircase (6, 8000), 8000.0, true);
    // Set before the load because the panel asks for the host rate when it decodes the clip.
    hostRate = 16000.0;
    player.prepare (hostRate);
    // With match off the gain is only the trim, so the rendered samples keep the staircase values.
    panel->setMatchEnabled (false);
    // Set before loading; the 1 to 3 s region fits the 6 s file and is kept.
    panel->setLoopRegion (1.0, 3.0);
    ASSERT_TRUE (loadAndWait (file));
    EXPECT_DOUBLE_EQ (panel->getLoopStart(), 1.0);
    EXPECT_DOUBLE_EQ (panel->getLoopEnd(), 3.0);

    panel->setReferencePlaying (true);
    EXPECT_TRUE (player.playing.load());

    // 1.5 s of host samples into a 2 s loop: the clip was made at the host rate, so this is
    // the loop's second second (file second 2), not a wrap into its first.
    const auto block = render (24000);
    // 24000 frames at 16 kHz is 1.5 s. Starting from loop start 1.0, that is file time 2.5 s,
    // which falls in the third second, whose value is 0.3.
    EXPECT_NEAR (lastSample (block, 0), 0.3f, 1e-4f);
    EXPECT_NEAR (lastSample (block, 1), 0.3f, 1e-4f);

    panel->timerCallback();
    EXPECT_NEAR (panel->getWaveform().getPlayhead(), 2.5, 0.02) << "loop start plus the played time";

    // Drag the whole loop 2 s later and let go: the new region is decoded and handed over.
    auto& strip = panel->getWaveform();
    // Maps seconds to an x position in the strip; on the 6 s file, 2 s lands at a third of the
    // width.
    const auto xAt = [&strip] (double s) { return (float) (s / strip.getLengthSeconds() * strip.getWidth()); };
    // The press at 2 s lands inside the 1 to 3 s loop, so the drag moves the whole loop instead of
    // an edge, and +2 s of drag gives a start of 3.0.
    strip.mouseDown (mouseEventAt (strip, { xAt (2.0), 14.0f }, juce::ModifierKeys::leftButtonModifier));
    strip.mouseDrag (mouseEventAt (strip, { xAt (4.0), 14.0f }, juce::ModifierKeys::leftButtonModifier, true));
    strip.mouseUp (mouseEventAt (strip, { xAt (4.0), 14.0f }));
    EXPECT_NEAR (panel->getLoopStart(), 3.0, 0.02);

    // Rendering inside the wait lets the player take the new clip at a block boundary.
    // playRegionStart matching the loop start marks the hand-over.
    ASSERT_TRUE (tickUntil ([this]
    {
        render (512);
        return std::abs (player.playRegionStart.load() - panel->getLoopStart()) < 1e-9;
    }));
    const auto after = render (4000);   // a quarter second into the new loop
    // 4000 frames at 16 kHz is 0.25 s after the new start of 3.0, which is in file second 4, with
    // value 0.4.
    EXPECT_NEAR (lastSample (after), 0.4f, 1e-4f);
}

struct FitCase
{
    const char* name;
    double previousFileSeconds;   // 0: no file before
    double presetStart, presetEnd; // < 0: the loop as it is
    double fileSeconds;
    double expectStart, expectEnd;
};

class ReferencePanelLoopFit : public ReferencePanelTest, public testing::WithParamInterface<FitCase> {};

TEST_P (ReferencePanelLoopFit, NewFileKeepsThePreviousLoopAsFarAsItFits)
{
    const auto& c = GetParam();
    if (c.previousFileSeconds > 0.0)
    {
        ASSERT_TRUE (loadAndWait (writeSine ("previous", c.previousFileSeconds)));
    }
    if (c.presetStart >= 0.0)
        panel->setLoopRegion (c.presetStart, c.presetEnd);

    ASSERT_TRUE (loadAndWait (writeSine ("next", c.fileSeconds)));
    EXPECT_NEAR (panel->getLoopStart(), c.expectStart, 1e-6);
    EXPECT_NEAR (panel->getLoopEnd(), c.expectEnd, 1e-6);
}

// LoopMovedEarlierToFit shifts a 30 s loop (20 to 50) back to 15 to 45 so it ends at the 45 s
// file's end and keeps its length. After a 0.5 s file leaves a 0 to 0.5 loop, a 90 s file gets 0
// to 20.
INSTANTIATE_TEST_SUITE_P (Lengths, ReferencePanelLoopFit, testing::Values (
    FitCase { "HalfSecondFileLoopsWhole", 0.0, -1.0, -1.0, 0.5, 0.0, 0.5 },
    FitCase { "TenSecondsAfterTheInitialLoop", 0.0, -1.0, -1.0, 10.0, 0.0, 10.0 },
    FitCase { "LoopMovedEarlierToFit", 0.0, 20.0, 50.0, 45.0, 15.0, 45.0 },
    FitCase { "LongFileAfterATinyLoopGets20s", 0.5, -1.0, -1.0, 90.0, 0.0, 20.0 },
    FitCase { "LongFileKeepsALongLoop", 0.0, 30.0, 75.0, 90.0, 30.0, 75.0 }),
    [] (const testing::TestParamInfo<FitCase>& info) { return std::string (info.param.name); });

//==============================================================================
struct MatchCase
{
    const char* name;
    float output, reference;
    float trim;
    float expectedMatch;
};

class ReferencePanelMatch : public ReferencePanelTest, public testing::WithParamInterface<MatchCase> {};

TEST_P (ReferencePanelMatch, GainIsOutputMinusReferenceWithin24dBPlusTrim)
{
    const auto& c = GetParam();
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->fileLufs = c.reference;
    // A clip with only fileLufs set gives the player a reference loudness without decoding any
    // file.
    player.handOverClip (std::move (clip));
    loudness.integrated = c.output;
    panel->setTrimDb (c.trim);

    // Not forced. With no isMonitoringReference set, the match still runs.
    panel->updateMatchGain (false);
    // Match gain is output minus reference, clamped to ±24 dB, and the trim is added after the
    // clamp. For TrimAddsOnTopOfTheLimit, -40 - -8 = -32 clamps to -24, and -2 of trim gives -26.
    EXPECT_NEAR (player.gainDb.load(), c.expectedMatch + c.trim, 1e-4f);
    EXPECT_EQ (panel->getGainReadout(), juce::String (c.expectedMatch + c.trim, 1) + " dB");
}

INSTANTIATE_TEST_SUITE_P (Loudness, ReferencePanelMatch, testing::Values (
    MatchCase { "QuieterMix", -14.0f, -9.0f, 0.0f, -5.0f },
    MatchCase { "LimitedBelow", -40.0f, -8.0f, 0.0f, -24.0f },
    MatchCase { "LimitedAbove", -6.0f, -60.0f, 0.0f, 24.0f },
    MatchCase { "TrimAddsOnTop", -20.0f, -10.0f, 3.5f, -10.0f },
    MatchCase { "TrimAddsOnTopOfTheLimit", -40.0f, -8.0f, -2.0f, -24.0f }),
    [] (const testing::TestParamInfo<MatchCase>& info) { return std::string (info.param.name); });

TEST_F (ReferencePanelTest, UnmeasuredLoudnessKeepsTheLastMatch)
{
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->fileLufs = -10.0f;
    player.handOverClip (std::move (clip));
    loudness.integrated = -16.0f;
    panel->updateMatchGain (true);
    ASSERT_NEAR (player.gainDb.load(), -6.0f, 1e-4f);

    // -100, anything below it and NaN all count as an unmeasured output and leave the -6 dB match
    // in place.
    for (const auto unmeasured : { -100.0f, -120.0f, std::nanf ("") })
    {
        loudness.integrated = unmeasured;
        panel->updateMatchGain (true);
        EXPECT_NEAR (player.gainDb.load(), -6.0f, 1e-4f) << unmeasured;
    }

    loudness.integrated = -16.0f;
    // An unmeasured reference also keeps the last match, even though the output is measured.
    player.clipLufs.store (-100.0f);
    panel->updateMatchGain (true);
    EXPECT_NEAR (player.gainDb.load(), -6.0f, 1e-4f);
}

TEST_F (ReferencePanelTest, MatchPausesWhileTheReferenceIsHeardUnlessForced)
{
    auto monitoring = true;
    panel->isMonitoringReference = [&monitoring] { return monitoring; };
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->fileLufs = -10.0f;
    player.handOverClip (std::move (clip));
    loudness.integrated = -16.0f;

    // The reference is being heard, so an unforced update leaves the starting 0 dB gain.
    panel->updateMatchGain (false);
    EXPECT_FLOAT_EQ (player.gainDb.load(), 0.0f);

    panel->updateMatchGain (true);
    EXPECT_NEAR (player.gainDb.load(), -6.0f, 1e-4f);

    monitoring = false;
    loudness.integrated = -12.0f;
    panel->updateMatchGain (false);
    // Once the mix is heard again, the unforced update gives -12 - -10 = -2.
    EXPECT_NEAR (player.gainDb.load(), -2.0f, 1e-4f);
}

TEST_F (ReferencePanelTest, MatchOffLeavesTheTrimAloneAndOnMatchesAtOnce)
{
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->fileLufs = -10.0f;
    player.handOverClip (std::move (clip));
    loudness.integrated = -16.0f;
    panel->setTrimDb (1.5f);
    panel->updateMatchGain (true);
    ASSERT_NEAR (player.gainDb.load(), -4.5f, 1e-4f);

    panel->setMatchEnabled (false);
    EXPECT_FALSE (panel->isMatchEnabled());
    // With match off the gain is the trim alone.
    EXPECT_NEAR (player.gainDb.load(), 1.5f, 1e-6f);
    EXPECT_EQ (panel->getGainReadout(), "1.5 dB");

    panel->setMatchEnabled (true);
    // Turning the match back on gives -6 + 1.5 = -4.5 at once, without waiting for a timer tick.
    EXPECT_NEAR (player.gainDb.load(), -4.5f, 1e-4f);
}

TEST_F (ReferencePanelTest, MatchClickSwitchesTheMatchAndReportsTheChange)
{
    ASSERT_TRUE (loadAndWait (writeSine ("a", 2.0)));
    // Puts the output 7 dB below whatever the sine measured, so the match comes out at exactly -7.
    loudness.integrated = player.clipLufs.load() - 7.0f;
    panel->updateMatchGain (true);
    ASSERT_NEAR (player.gainDb.load(), -7.0f, 1e-4f);
    const auto changes = stateChanges;

    // Each click toggles the match and fires onStateChanged once.
    velmo::test::click (button ("MATCH"), { 10.0f, 14.0f });
    EXPECT_FALSE (panel->isMatchEnabled());
    EXPECT_FLOAT_EQ (player.gainDb.load(), 0.0f);
    EXPECT_EQ (stateChanges, changes + 1);

    velmo::test::click (button ("MATCH"), { 10.0f, 14.0f });
    EXPECT_TRUE (panel->isMatchEnabled());
    EXPECT_NEAR (player.gainDb.load(), -7.0f, 1e-4f) << "matched at once";
    EXPECT_EQ (stateChanges, changes + 2);
}

TEST_F (ReferencePanelTest, TimerMatchesOnItsFirstTickAndThenEveryThirtieth)
{
    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->fileLufs = -10.0f;
    player.handOverClip (std::move (clip));
    loudness.integrated = -20.0f;

    panel->timerCallback();
    // The first tick matches -20 - -10 = -10.
    EXPECT_NEAR (player.gainDb.load(), -10.0f, 1e-4f);

    loudness.integrated = -30.0f;
    for (int tick = 2; tick <= 30; ++tick)
        panel->timerCallback();
    EXPECT_NEAR (player.gainDb.load(), -10.0f, 1e-4f) << "ticks 2 to 30 leave the match alone";

    panel->timerCallback();
    // The 31st tick is 30 ticks after the first and matches -30 - -10 = -20.
    EXPECT_NEAR (player.gainDb.load(), -20.0f, 1e-4f);
}

TEST_F (ReferencePanelTest, NewFileIsMatchedWhenItsFirstClipArrives)
{
    // A -9 dBFS sine in both channels reads -9 LUFS; the output reads -14.
    const auto file = files.write ("loud", Format::Wav, stereoSine (3.0, 48000.0, -9.0), 48000.0);
    loudness.integrated = -14.0f;
    panel->timerCallback();   // the first tick's match, before any file

    ASSERT_TRUE (loadAndWait (file));
    EXPECT_NEAR (player.clipLufs.load(), -9.0f, 0.3f);
    // The clip's arrival triggers a match: -14 minus a reading near -9 gives about -5.
    EXPECT_NEAR (player.gainDb.load(), -14.0f - player.clipLufs.load(), 1e-4f);
    EXPECT_NEAR (player.gainDb.load(), -5.0f, 0.3f);

    // Another load starts from no match until its clip arrives.
    panel->beginLoad (file);
    EXPECT_FLOAT_EQ (player.gainDb.load(), 0.0f);
}

//==============================================================================
TEST_F (ReferencePanelTest, PlayClickDrivesThePlayerAndSurvivesAnotherLoadButNotAClear)
{
    ASSERT_TRUE (loadAndWait (writeSine ("a", 2.0)));
    const auto before = stateChanges;

    velmo::test::click (button ("PLAY"), { 14.0f, 14.0f });
    EXPECT_TRUE (panel->isReferencePlaying());
    EXPECT_TRUE (player.playing.load());
    EXPECT_EQ (stateChanges, before + 1);

    ASSERT_TRUE (loadAndWait (writeSine ("b", 2.0)));
    EXPECT_TRUE (panel->isReferencePlaying());
    // The play state belongs to the panel, so it carries over to the new file.
    EXPECT_TRUE (player.playing.load()) << "the new file plays from its first clip";

    panel->clearFile();
    // Unlike a load, clearing turns playback off.
    EXPECT_FALSE (panel->isReferencePlaying());
    EXPECT_FALSE (player.playing.load());
}

TEST_F (ReferencePanelTest, PlayheadShowsOnlyWhilePlayingALoadedFile)
{
    player.prepare (8000.0);
    panel->setReferencePlaying (true);
    panel->timerCallback();
    // A negative playhead means no playhead is shown.
    EXPECT_LT (panel->getWaveform().getPlayhead(), 0.0) << "no file";

    ASSERT_TRUE (loadAndWait (writeSine ("a", 4.0)));
    render (4000);
    panel->timerCallback();
    // 4000 frames at 8 kHz is 0.5 s from loop start 0.
    EXPECT_NEAR (panel->getWaveform().getPlayhead(), 0.5, 0.05);

    panel->setReferencePlaying (false);
    panel->timerCallback();
    EXPECT_LT (panel->getWaveform().getPlayhead(), 0.0);
}

TEST_F (ReferencePanelTest, LoopDragDecodesAfterFourQuietTicksOrAtOnceOnRelease)
{
    ASSERT_TRUE (loadAndWait (writeSine ("a", 30.0)));
    auto& strip = panel->getWaveform();
    const auto xAt = [&strip] (double s) { return (float) (s / strip.getLengthSeconds() * strip.getWidth()); };

    const auto requests = decodeRequests;
    const auto changes = stateChanges;
    // The press grabs the end edge of the loop at 20 s, and the drag moves that edge to 15 s.
    strip.mouseDown (mouseEventAt (strip, { xAt (20.0), 14.0f }, juce::ModifierKeys::leftButtonModifier));   // end edge
    strip.mouseDrag (mouseEventAt (strip, { xAt (15.0), 14.0f }, juce::ModifierKeys::leftButtonModifier, true));
    // The drag reports a state change at once but does not decode yet.
    EXPECT_EQ (stateChanges, changes + 1);

    // A decode waits for four ticks with no new drag: ticks 1 to 3 request nothing and tick 4
    // requests one.
    for (int tick = 1; tick <= 3; ++tick)
        panel->timerCallback();
    EXPECT_EQ (decodeRequests, requests) << "still dragging";
    panel->timerCallback();
    EXPECT_EQ (decodeRequests, requests + 1) << "the pointer rested for four ticks";

    strip.mouseDrag (mouseEventAt (strip, { xAt (12.0), 14.0f }, juce::ModifierKeys::leftButtonModifier, true));
    panel->timerCallback();
    // Releasing after only one tick of the new drag decodes at once.
    strip.mouseUp (mouseEventAt (strip, { xAt (12.0), 14.0f }));
    EXPECT_EQ (decodeRequests, requests + 2) << "release decodes at once";
    for (int tick = 1; tick <= 5; ++tick)
        panel->timerCallback();
    EXPECT_EQ (decodeRequests, requests + 2) << "and cancels the pending countdown";
}

struct LoopRegionCase
{
    const char* name;
    double start, end, expectStart, expectEnd;
};

class ReferencePanelSetLoop : public ReferencePanelTest, public testing::WithParamInterface<LoopRegionCase> {};

TEST_P (ReferencePanelSetLoop, StoredStraightIntoTheWaveform)
{
    const auto& c = GetParam();
    panel->setLoopRegion (c.start, c.end);
    EXPECT_DOUBLE_EQ (panel->getLoopStart(), c.expectStart);
    EXPECT_DOUBLE_EQ (panel->getLoopEnd(), c.expectEnd);
    EXPECT_EQ (decodeRequests, 0) << "no file, no decode";
}

// With no file, the region is only limited: start not below 0 and length between 1 and 60 s. So -5
// to 100 gives 0 to 60, 10 to 10.5 widens to 10 to 11, a region past any file is kept, and NaN
// gives 0 to 20.
INSTANTIATE_TEST_SUITE_P (Values, ReferencePanelSetLoop, testing::Values (
    LoopRegionCase { "Limited", -5.0, 100.0, 0.0, 60.0 },
    LoopRegionCase { "AtLeastOneSecond", 10.0, 10.5, 10.0, 11.0 },
    LoopRegionCase { "PastAnyFileKept", 500.0, 530.0, 500.0, 530.0 },
    LoopRegionCase { "NotANumber", std::nan (""), std::nan (""), 0.0, 20.0 }),
    [] (const testing::TestParamInfo<LoopRegionCase>& info) { return std::string (info.param.name); });

TEST_F (ReferencePanelTest, SetLoopRegionDecodesWhenAFileIsLoaded)
{
    ASSERT_TRUE (loadAndWait (writeSine ("a", 30.0)));
    const auto requests = decodeRequests;
    panel->setLoopRegion (5.0, 8.0);
    // With a file loaded, a new region decodes at once, with no countdown.
    EXPECT_EQ (decodeRequests, requests + 1);
}

// A project or preset may carry any region; with a file loaded it is fitted to the file.
TEST_F (ReferencePanelTest, SetLoopRegionFitsTheLoadedFile)
{
    ASSERT_TRUE (loadAndWait (writeSine ("a", 30.0)));
    // 28 to 38 keeps its 10 s length and moves back to end at 30. 500 to 530 is as long as the
    // file and becomes 0 to 30. The huge zero-length pair widens to 1 s and is placed at the
    // file's end, 29 to 30.
    const struct { double start, end, expectStart, expectEnd; } cases[] = {
        { 5.0, 8.0, 5.0, 8.0 },
        { 28.0, 38.0, 20.0, 30.0 },
        { 500.0, 530.0, 0.0, 30.0 },
        { 1.0e308, 1.0e308, 29.0, 30.0 },
    };
    for (const auto& c : cases)
    {
        panel->setLoopRegion (c.start, c.end);
        EXPECT_DOUBLE_EQ (panel->getLoopStart(), c.expectStart) << c.start;
        EXPECT_DOUBLE_EQ (panel->getLoopEnd(), c.expectEnd) << c.start;
        // Checks that painting still produces an image for each fitted region.
        EXPECT_TRUE (velmo::test::renderComponent (*panel).isValid());
    }
}

TEST_F (ReferencePanelTest, TrimIsLimitedAndANonNumberFallsBackToZero)
{
    panel->setTrimDb (20.0f);
    // Trim is clamped to ±12 dB. With no clip there is no match, so the player's gain is the trim
    // alone.
    EXPECT_FLOAT_EQ (panel->getTrimDb(), 12.0f);
    EXPECT_FLOAT_EQ (player.gainDb.load(), 12.0f);

    panel->setTrimDb (-30.0f);
    EXPECT_FLOAT_EQ (panel->getTrimDb(), -12.0f);

    panel->setTrimDb (std::nanf (""));
    EXPECT_FLOAT_EQ (panel->getTrimDb(), 0.0f);
    EXPECT_FLOAT_EQ (player.gainDb.load(), 0.0f);
}

TEST_F (ReferencePanelTest, ClearKeepsLoopTrimAndMatchButForgetsTheFile)
{
    ASSERT_TRUE (loadAndWait (writeSine ("a", 30.0)));
    panel->setLoopRegion (4.0, 9.0);
    panel->setTrimDb (2.0f);
    panel->setMatchEnabled (false);
    panel->setReferencePlaying (true);
    fileLoadedReports.clear();

    panel->clearFile();

    EXPECT_TRUE (panel->getFilePath().isEmpty());
    EXPECT_FALSE (panel->hasLoadedFile());
    EXPECT_EQ (player.hasClip.load(), 0);
    EXPECT_FLOAT_EQ (player.clipLufs.load(), -100.0f);
    // clearFile reports false once.
    EXPECT_EQ (fileLoadedReports, std::vector<bool> { false });
    EXPECT_DOUBLE_EQ (panel->getWaveform().getLengthSeconds(), 0.0);
    EXPECT_EQ (panel->getWaveform().getMessage(), "Drop an audio file here or click to browse");

    // Loop, trim and match survive the clear, so the next file starts with them.
    EXPECT_DOUBLE_EQ (panel->getLoopStart(), 4.0);
    EXPECT_DOUBLE_EQ (panel->getLoopEnd(), 9.0);
    EXPECT_FLOAT_EQ (panel->getTrimDb(), 2.0f);
    EXPECT_FALSE (panel->isMatchEnabled());
}

TEST_F (ReferencePanelTest, LoaderResultsOfAClearedFileNeverArrive)
{
    panel->beginLoad (writeSine ("a", 30.0));
    panel->clearFile();
    // 50 ticks with 4 ms sleeps give the loader time to finish, yet its result for the cleared
    // file is dropped.
    for (int tick = 0; tick < 50; ++tick)
    {
        panel->timerCallback();
        juce::Thread::sleep (4);
    }
    EXPECT_FALSE (panel->hasLoadedFile());
    EXPECT_EQ (player.hasClip.load(), 0);
}

// A clip that says when it is freed.
struct WatchedClip : ReferencePlayer::Clip
{
    explicit WatchedClip (bool& freedFlag) : freed (freedFlag)
    {
        // 4096 silent frames give the player something to play and fade out.
        buffer.setSize (2, 4096);
        buffer.clear();
    }
    ~WatchedClip() override { freed = true; }
    bool& freed;
};

TEST_F (ReferencePanelTest, EveryTickFreesTheClipTheAudioThreadGaveUp)
{
    player.prepare (48000.0);
    player.playing.store (true);
    auto firstFreed = false, secondFreed = false;
    player.handOverClip (std::make_unique<WatchedClip> (firstFreed));
    render (1024);
    player.handOverClip (std::make_unique<WatchedClip> (secondFreed));
    // The second hand-over makes the player fade out the first clip; after 4096 more frames it has
    // been given up.
    render (4096);   // the first fades out and is parked in the trash

    EXPECT_FALSE (firstFreed) << "the audio thread never frees a clip";
    // The tick frees the given-up clip off the audio thread. The second clip, still playing, is
    // kept.
    panel->timerCallback();
    EXPECT_TRUE (firstFreed);
    EXPECT_FALSE (secondFreed);
}

TEST_F (ReferencePanelTest, GoingAwayStopsAndClearsThePlayer)
{
    ASSERT_TRUE (loadAndWait (writeSine ("a", 2.0)));
    panel->setReferencePlaying (true);
    ASSERT_EQ (player.hasClip.load(), 1);

    // Destroying the panel stops the player and drops its clip.
    panel.reset();
    EXPECT_FALSE (player.playing.load());
    EXPECT_EQ (player.hasClip.load(), 0);

    // The player gives its clips up at the next block and renders nothing more.
    juce::AudioBuffer<float> block (2, 256);
    // render returns false once the player has nothing to play.
    EXPECT_FALSE (player.render (block, 256));
}
} // namespace
