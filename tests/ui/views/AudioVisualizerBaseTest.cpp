/*
 * Exercises AudioVisualizerBase through ProbeView, a subclass whose constructor stops the base's
 * timer so that each test advances the view by calling runTick or timerCallback itself. Tests push
 * stereo blocks, post sample rates, switch the phosphor look on and off, and then check three
 * things: what runTick returns (whether the tick asks for a repaint), the sample counts handed to
 * processDrainedData, and the history ring. Other tests paint into an offscreen image and read its
 * pixels. The helpers ramp, tick and render build input, advance ticks and paint without a real
 * window, and the last test puts the view inside a RecordingWindow to see which region a tick
 * invalidates.
 */
#include "ui/views/AudioVisualizerBase.h"

#include "tests/support/RecordingWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace
{
// Exposes needsRepaint, ring and runTick to the tests, records every drained count and every rate
// change, and lets a test swap what paintContent draws through the content function.
class ProbeView final : public AudioVisualizerBase
{
public:
    ProbeView (int fifoSize = 1024, int historySize = 4096) : AudioVisualizerBase (fifoSize, historySize)
    {
        // With the timer stopped, only explicit runTick or timerCallback calls move the view
        // forward, so the tick counts in the tests are exact.
        stopTimer(); // the tests drive the ticks
    }

    using AudioVisualizerBase::needsRepaint;
    using AudioVisualizerBase::ring;
    using AudioVisualizerBase::runTick;

    // One entry per tick in call order, zeros included, so a test can tell a tick that drained
    // nothing from a tick that never happened.
    std::vector<int> drained;
    // When false, new samples never raise needsRepaint here, which lets a test show that samples
    // alone do not force a repaint.
    bool reportsChange = true;
    int rateChanges = 0;
    std::function<void (juce::Graphics&)> content = [] (juce::Graphics& g) { g.fillAll (juce::Colours::grey); };

protected:
    void paintContent (juce::Graphics& g) override { content (g); }
    void processDrainedData (int numNewSamples) override
    {
        drained.push_back (numNewSamples);
        // The OR keeps a request the test set earlier; this line can only raise the flag, never
        // clear it.
        needsRepaint = needsRepaint || (reportsChange && numNewSamples > 0);
    }
    void onSampleRateChanged() override { ++rateChanges; }
};

// Channel c, sample i holds offset + i + 0.5·c, so every index is distinct and the right side sits
// 0.5 above the left: sample 299 reads 299 on the left and 299.5 on the right.
juce::AudioBuffer<float> ramp (int channels, int samples, float offset = 0.0f)
{
    juce::AudioBuffer<float> block (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            block.setSample (c, i, offset + static_cast<float> (i) + 0.5f * static_cast<float> (c));
    return block;
}

void tick (ProbeView& view, int count)
{
    for (int i = 0; i < count; ++i)
        view.runTick();
}

// A cleared ARGB software image the size of the view, so pixels the view leaves untouched read as
// ARGB 0.
juce::Image render (ProbeView& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

TEST (AudioVisualizerBaseTest, EveryTickDrainsAndHandsOverEvenWhenNothingArrived)
{
    ProbeView view;
    EXPECT_FALSE (view.runTick()); // nothing changed: no repaint
    view.pushStereoData (ramp (2, 300));
    EXPECT_TRUE (view.runTick());
    EXPECT_FALSE (view.runTick());
    // The leading 0 shows that the first tick called processDrainedData even though nothing had
    // been pushed yet.
    EXPECT_EQ (view.drained, (std::vector<int> { 0, 300, 0 }));
    // With 300 samples in an empty ring, the history holds them from index 0, so index 299 holds
    // the ramp's last value.
    EXPECT_EQ (view.ring.getHistoryL()[299], 299.0f);
    EXPECT_EQ (view.ring.getHistoryR()[299], 299.5f);
}

TEST (AudioVisualizerBaseTest, NewSamplesRepaintOnlyWhenTheViewReportsAChange)
{
    ProbeView view;
    view.reportsChange = false;
    view.pushStereoData (ramp (2, 300));
    EXPECT_FALSE (view.runTick());
    EXPECT_EQ (view.drained, (std::vector<int> { 300 }));

    view.needsRepaint = true;
    EXPECT_TRUE (view.runTick());
    // The tick that reports the forced repaint also clears needsRepaint, so the next tick has
    // nothing left to draw.
    EXPECT_FALSE (view.runTick()); // the request is used up
}

TEST (AudioVisualizerBaseTest, HiddenViewStillDrainsSoTheRingNeverFills)
{
    // A 1000-sample block fits into a 1024-slot FIFO only when the FIFO is nearly empty, so four
    // blocks in a row succeed only because each tick drains even while hidden.
    ProbeView view (1024);
    view.setVisible (false);

    // Four times the FIFO over four ticks: every block fits because every tick drains.
    for (int i = 0; i < 4; ++i)
    {
        view.pushStereoData (ramp (2, 1000, 1000.0f * static_cast<float> (i)));
        view.runTick();
    }
    EXPECT_EQ (view.drained, (std::vector<int> { 1000, 1000, 1000, 1000 }));
    EXPECT_EQ (view.ring.getNumReady(), 0);
}

TEST (AudioVisualizerBaseTest, PushFollowsTheRingsRules)
{
    ProbeView view (1024);

    // A one-channel block feeds both sides, while a block with zero samples and a block with zero
    // channels add nothing: the drain that follows counts just 8.
    view.pushStereoData (ramp (1, 8));           // mono feeds both sides
    view.pushStereoData (juce::AudioBuffer<float> (2, 0));
    view.pushStereoData (juce::AudioBuffer<float> (0, 64));
    view.runTick();
    ASSERT_EQ (view.drained.back(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (view.ring.getHistoryL()[i], view.ring.getHistoryR()[i]);

    // With 100 free slots a block of 512 writes 99; the rest is lost.
    view.pushStereoData (ramp (2, 924));
    // 924 + 99 = 1023 in total, one fewer than the FIFO size of 1024.
    view.pushStereoData (ramp (2, 512));
    view.runTick();
    EXPECT_EQ (view.drained.back(), 924 + 99);
}

TEST (AudioVisualizerBaseTest, PostedRatesAreTakenOnTheTickWithinTheirLimits)
{
    struct Case
    {
        double rate;
        double expected;
        bool accepted;
    };
    // Rates from 1000 through 768000 are taken; 999, 500, 1e6, infinity and NaN leave the default
    // 44100 and never call onSampleRateChanged.
    const Case cases[] = {
        { 48000.0, 48000.0, true },
        { 1000.0, 1000.0, true },
        { 768000.0, 768000.0, true },
        { 999.0, 44100.0, false },
        { 500.0, 44100.0, false },
        { 1000000.0, 44100.0, false },
        { std::numeric_limits<double>::infinity(), 44100.0, false },
        { std::numeric_limits<double>::quiet_NaN(), 44100.0, false },
    };

    for (const auto& c : cases)
    {
        ProbeView view;
        view.setSampleRate (c.rate);
        // setSampleRate only posts the rate; the current rate stays at its default until a tick
        // applies the post.
        EXPECT_EQ (view.getCurrentSampleRate(), 44100.0) << "only the tick applies a rate";

        const bool repainted = view.runTick();
        EXPECT_EQ (view.getCurrentSampleRate(), c.expected) << c.rate;
        EXPECT_EQ (view.rateChanges, c.accepted ? 1 : 0) << c.rate;
        // Any positive post repaints once, accepted or not.
        EXPECT_EQ (repainted, c.rate > 0.0) << c.rate;
        // The post is consumed by the first tick, so a second tick finds nothing new to draw.
        EXPECT_FALSE (view.runTick()) << c.rate;
    }
}

TEST (AudioVisualizerBaseTest, OnlyTheLastOfTwoPostsIsSeen)
{
    ProbeView view;
    view.setSampleRate (96000.0);
    // The second post replaces the first before any tick runs, so only one change is applied and
    // reported.
    view.setSampleRate (88200.0);
    view.runTick();
    EXPECT_EQ (view.getCurrentSampleRate(), 88200.0);
    EXPECT_EQ (view.rateChanges, 1);
}

TEST (AudioVisualizerBaseTest, NeedsRepaintForcesOneRepaint)
{
    ProbeView view;
    view.needsRepaint = true;
    EXPECT_TRUE (view.runTick());
    // The tick clears the flag itself; the subclass never has to reset it.
    EXPECT_FALSE (view.needsRepaint);
    EXPECT_FALSE (view.runTick());
}

TEST (AudioVisualizerBaseTest, PhosphorFadesInAndOutOverTwentyTicksAndRepaintsMeanwhile)
{
    ProbeView view;
    view.setPhosphorEnabled (true);
    // Each tick moves the phosphor amount by 0.05 toward its target, so 20 ticks take it from 0 to
    // 1 and every one of them repaints.
    for (int i = 1; i <= 20; ++i)
    {
        EXPECT_TRUE (view.runTick());
        EXPECT_NEAR (view.getPhosphorAmount(), 0.05f * static_cast<float> (i), 1.0e-5f);
    }
    EXPECT_EQ (view.getPhosphorAmount(), 1.0f);
    EXPECT_TRUE (view.runTick()); // the look animates while it is on

    // Switching off half-way through a fade reverses it from there.
    view.setPhosphorEnabled (false);
    // Trace: from 1.0, 10 ticks off reach 0.5; 4 ticks on reach 0.7; 13 ticks off reach 0.7 − 0.65
    // = 0.05; one more tick lands on 0.
    tick (view, 10);
    view.setPhosphorEnabled (true);
    tick (view, 4);
    EXPECT_NEAR (view.getPhosphorAmount(), 0.7f, 1.0e-5f);
    view.setPhosphorEnabled (false);
    tick (view, 13);
    EXPECT_NEAR (view.getPhosphorAmount(), 0.05f, 1.0e-5f);
    EXPECT_TRUE (view.runTick()); // the step to 0 is drawn: no faint green frame is left behind
    EXPECT_EQ (view.getPhosphorAmount(), 0.0f);
    // Once the amount is 0 and the look is off, ticks stop asking for repaints.
    EXPECT_FALSE (view.runTick());
}

TEST (AudioVisualizerBaseTest, FullPhosphorTurnsContentIntoScanLinedGreen)
{
    ProbeView view;
    view.setSize (64, 40);
    view.content = [] (juce::Graphics& g) { g.fillAll (juce::Colour (200, 200, 200)); };
    view.setPhosphorEnabled (true);
    tick (view, 20);
    const auto image = render (view);

    // Column 32 and even row 20 are the centre of a 64×40 view, where neither the vignette nor a
    // scan line dims the pixel.
    const auto even = image.getPixelAt (32, 20);  // centre: no vignette
    EXPECT_EQ (even.getAlpha(), 255);
    // 200 grey has luma 200, 302 in the contrast table; flicker takes off at most 20 %.
    EXPECT_GE (even.getGreen(), 241);

    const auto dim = [&view] (juce::uint8 grey)
    {
        view.content = [grey] (juce::Graphics& g) { g.fillAll (juce::Colour (grey, grey, grey)); };
        return render (view);
    };
    // Grey 130 keeps green below saturation, so the channel ratios and dimming factors below can
    // be measured.
    const auto darker = dim (130);
    const auto centre = darker.getPixelAt (32, 20);
    const auto centreOdd = darker.getPixelAt (32, 21);
    const auto corner = darker.getPixelAt (0, 0);
    // The green tint keeps blue at about 0.45 and red at about 0.3 of the green value.
    EXPECT_NEAR (centre.getBlue(), 0.45f * centre.getGreen(), 1.5f);
    EXPECT_NEAR (centre.getRed(), 0.3f * centre.getGreen(), 1.5f);
    // The odd row 21 is a scan line drawn at about 90 % of the even row above it.
    EXPECT_NEAR (centreOdd.getGreen(), 0.9f * centre.getGreen(), 2.0f); // scan line
    EXPECT_LT (corner.getGreen(), 0.6f * centre.getGreen());             // vignette
}

TEST (AudioVisualizerBaseTest, VignetteFollowsAHeightChangeAtTheSameWidth)
{
    ProbeView view;
    view.content = [] (juce::Graphics& g) { g.fillAll (juce::Colour (130, 130, 130)); };
    view.setPhosphorEnabled (true);
    tick (view, 20);

    // In the middle row only the column term darkens the left edge against the centre:
    // (x - cx)^2 * 0.55 / (cx^2 + cy^2), whose denominator depends on the height.
    const auto edgeOverCentre = [&view] (int width, int height)
    {
        view.setSize (width, height);
        const auto image = render (view);
        const auto row = height / 2;
        return (float) image.getPixelAt (0, row).getGreen() / (float) image.getPixelAt (width / 2, row).getGreen();
    };
    const auto expected = [] (float width, float height)
    {
        const auto cx = width * 0.5f, cy = height * 0.5f;
        return 1.0f - cx * cx * 0.55f / (cx * cx + cy * cy);
    };

    // Trace for 64×40: cx² = 1024 and cy² = 400, so the ratio is 1 − 1024·0.55/1424 ≈ 0.604; for
    // 64×400, cy² = 40000 and the ratio is 1 − 563.2/41024 ≈ 0.986.
    EXPECT_NEAR (edgeOverCentre (64, 40), expected (64.0f, 40.0f), 0.02f);
    EXPECT_NEAR (edgeOverCentre (64, 400), expected (64.0f, 400.0f), 0.02f);
    // Repeating the first size after the tall one shows that the vignette is rebuilt when only the
    // height changes.
    EXPECT_NEAR (edgeOverCentre (64, 40), expected (64.0f, 40.0f), 0.02f);
}

TEST (AudioVisualizerBaseTest, PartialPhosphorBlendsEachChannelTowardTheGreenPicture)
{
    ProbeView view;
    view.setSize (32, 32);
    view.content = [] (juce::Graphics& g) { g.fillAll (juce::Colours::white); };
    view.setPhosphorEnabled (true);
    // Ten ticks of 0.05 each leave the fade half way, at 0.5.
    tick (view, 10);
    ASSERT_NEAR (view.getPhosphorAmount(), 0.5f, 1.0e-5f);

    const auto pixel = render (view).getPixelAt (16, 16);
    // c' = 255 + (target - 255) / 2 with targets X, 0.45 X, 0.3 X, where white through the
    // contrast table gives X above full scale: green stays at the limit, and X follows from red.
    EXPECT_EQ (pixel.getGreen(), 255);
    // For red, c' = 255 + (0.3X − 255)/2 = 127.5 + 0.15X, so X = (red − 127.5)/0.15; blue follows
    // as 127.5 + 0.225X.
    const float x = (pixel.getRed() - 127.5f) / 0.15f;
    EXPECT_GT (x, 255.0f);
    EXPECT_NEAR (pixel.getBlue(), 127.5f + 0.225f * x, 2.0f);
}

TEST (AudioVisualizerBaseTest, TransparentContentStaysTransparentAndOffPaintsDirectly)
{
    ProbeView view;
    view.setSize (40, 20);
    view.content = [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::orange);
        g.fillRect (0, 0, 20, 20);
    };
    view.setPhosphorEnabled (true);
    tick (view, 20);

    auto image = render (view);
    // The uncovered right half stays fully transparent even with the phosphor look on.
    EXPECT_EQ (image.getPixelAt (30, 10).getARGB(), 0u);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 255);
    EXPECT_NE (image.getPixelAt (10, 10), juce::Colours::orange);

    view.setPhosphorEnabled (false);
    tick (view, 20);
    image = render (view);
    // Twenty ticks with the look off bring the amount back to 0, and from then on the content is
    // painted unchanged.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::orange);
    EXPECT_EQ (image.getPixelAt (30, 10).getARGB(), 0u);
}
// A panel opened over the view (the preference panel is one) is painted over whatever the
// view draws: the view's repaint leaves out what an opaque, visible component in front of it
// covers, and nothing else.
TEST (AudioVisualizerBaseTest, RepaintLeavesOutWhatAnOpaqueComponentInFrontCovers)
{
    // leftOut is expected only when the cover is opaque, visible and in front at the same time.
    struct Case
    {
        const char* name;
        bool opaque, visible, inFront;
        bool leftOut;
    };
    const Case cases[] = {
        { "opaque in front", true, true, true, true },
        { "see-through in front", false, true, true, false },
        { "hidden in front", true, false, true, false },
        { "opaque behind", true, true, false, false },
    };

    for (const auto& c : cases)
    {
        juce::Component holder, cover;
        holder.setSize (300, 200);
        ProbeView view;
        view.setBounds (holder.getLocalBounds());
        cover.setBounds (50, 40, 100, 80);
        cover.setOpaque (c.opaque);
        holder.addAndMakeVisible (view);
        // A z-order of -1 puts the cover in front of the view; 0 puts it behind.
        holder.addChildComponent (cover, c.inFront ? -1 : 0);
        cover.setVisible (c.visible);

        velmo::test::RecordingWindow window (holder);
        // Flushing the paint left over from setting up the window means the pending region
        // afterwards holds only what this tick invalidates.
        window.paintPending();
        view.needsRepaint = true;
        // timerCallback is called directly, and needsRepaint is set first so that this tick is
        // sure to repaint.
        view.timerCallback();

        const auto& region = window.pendingRegion();
        // 300·200 = 60000, minus the cover's 100·80 = 8000, gives 52000 when the cover is left
        // out.
        const auto expectedArea = 300 * 200 - (c.leftOut ? 100 * 80 : 0);
        juce::int64 area = 0;
        for (const auto& r : region)
            area += r.getWidth() * r.getHeight();
        EXPECT_EQ (area, expectedArea) << c.name;
        EXPECT_EQ (region.intersects (cover.getBounds()), ! c.leftOut) << c.name;
        // The strip above the cover, rows 0 to 39, is repainted in every case.
        EXPECT_TRUE (region.containsRectangle ({ 0, 0, 300, 40 })) << c.name;
        window.removeChildComponent (&holder);
    }
}
} // namespace
