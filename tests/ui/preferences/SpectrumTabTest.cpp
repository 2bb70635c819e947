/*
 * Checks the spectrum tab against the fixture's spectrum object and the processor's
 * transientLength parameter. Opening only reads values. After that, each control writes its
 * setting to the analyser at once, and the transient-length slider stays linked to the parameter
 * in both directions, host changes included. Follow-Nyquist changes are also reported through the
 * panel callback that open() records. Cancel and Reset bring back the opening or factory values,
 * and the last test checks the card layout against the text scale.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

namespace
{
using velmo::test::PreferenceTest;

class SpectrumTabTest : public PreferenceTest
{
protected:
    // Holds one entry per call of the panel's follow-Nyquist callback, in call order, each with
    // the new state.
    std::vector<bool> nyquistReports;

    SpectrumTab& open()
    {
        openPanel();
        panel->onFollowNyquistChanged = [this] (bool on) { nyquistReports.push_back (on); };
        return panel->getSpectrumTab();
    }

    // Reads the parameter's current unnormalised value straight from the processor's tree, which
    // is what the host would see.
    float transientLength() { return processor.tree.getRawParameterValue ("transientLength")->load(); }
};

TEST_F (SpectrumTabTest, ShowsTheAnalyserWithoutChangingIt)
{
    spectrum.minDb = -100.0f;
    spectrum.maxDb = 0.0f;
    spectrum.minHz = 30.0f;
    spectrum.maxHz = 16000.0f;
    spectrum.followNyquist = false;
    spectrum.scale = FrequencyScale::Linear;
    spectrum.interpolation = true;
    velmo::test::setPlainValue (processor.tree, "transientLength", 3.3f);

    auto& t = open();

    EXPECT_DOUBLE_EQ (t.minDbSlider.getValue(), -100.0);
    EXPECT_DOUBLE_EQ (t.maxDbSlider.getValue(), 0.0);
    EXPECT_DOUBLE_EQ (t.minHzSlider.getValue(), 30.0);
    EXPECT_DOUBLE_EQ (t.maxHzSlider.getValue(), 16000.0);
    EXPECT_TRUE (t.maxHzSlider.isEnabled());
    EXPECT_EQ (t.freqScaleBox.getText(), "Linear");
    EXPECT_TRUE (t.interpolationToggle.getToggleState());
    EXPECT_NEAR (t.transLenSlider.getValue(), 3.3, 1e-6);
    EXPECT_EQ (t.transLenSlider.getTextFromValue (3.3), "3.3 ms");
    // Both counters stay zero: opening fills the controls without calling the analyser's range
    // setters, so just viewing the tab changes nothing.
    EXPECT_EQ (spectrum.dbRangeCalls + spectrum.freqRangeCalls, 0);
    EXPECT_TRUE (nyquistReports.empty());
}

TEST_F (SpectrumTabTest, BothLevelSlidersAreSentWhicheverMoves)
{
    spectrum.maxDb = -24.0f;
    auto& t = open();

    // Only the minimum moves, yet the pair (-12, -24) is sent, and the analyser's own rule then
    // lifts the maximum to -11.
    t.minDbSlider.setValue (-12, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (spectrum.minDb, -12.0f);
    EXPECT_FLOAT_EQ (spectrum.maxDb, -11.0f) << "the analyser keeps its top 1 dB above";
}

TEST_F (SpectrumTabTest, MaxHzFollowsNyquistAndKeepsTheRequestedTop)
{
    spectrum.sampleRate = 48000.0;
    spectrum.maxHz = 18000.0f;
    auto& t = open();

    // Following Nyquist at 48 kHz disables the max slider and shows half the rate, 24000. The
    // analyser keeps the requested 18000 for when following is turned off.
    EXPECT_FALSE (t.maxHzSlider.isEnabled());
    EXPECT_DOUBLE_EQ (t.maxHzSlider.getValue(), 24000.0);

    t.minHzSlider.setValue (40, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (spectrum.minHz, 40.0f);
    EXPECT_FLOAT_EQ (spectrum.maxHz, 18000.0f) << "the requested top is kept";

    t.nyquistToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (spectrum.followNyquist);
    EXPECT_TRUE (t.maxHzSlider.isEnabled());
    EXPECT_DOUBLE_EQ (t.maxHzSlider.getValue(), 18000.0);
    EXPECT_EQ (nyquistReports, std::vector<bool> { false });

    t.maxHzSlider.setValue (12000, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (spectrum.maxHz, 12000.0f);
}

TEST_F (SpectrumTabTest, AVeryHighRateShowsTheTopOfTheRange)
{
    spectrum.sampleRate = 384000.0;
    // Half of 384 kHz is 192000, beyond the slider's range, so the slider shows its top value of
    // 96000.
    EXPECT_DOUBLE_EQ (open().maxHzSlider.getValue(), 96000.0);
}

TEST_F (SpectrumTabTest, ScaleInterpolationAndSimplifyActAtOnce)
{
    auto& t = open();
    t.freqScaleBox.setSelectedId (2, juce::sendNotificationSync);
    t.interpolationToggle.setToggleState (true, juce::sendNotificationSync);
    t.simplifyToggle.setToggleState (true, juce::sendNotificationSync);

    EXPECT_EQ (spectrum.scale, FrequencyScale::Linear);
    EXPECT_TRUE (spectrum.interpolation);
    EXPECT_TRUE (spectrum.simplify);
    EXPECT_FALSE (velmo::test::hasKey ("interpolation")) << "stored only by Save or Reset";
}

TEST_F (SpectrumTabTest, TransientLengthFollowsTheParameterBothWays)
{
    auto& t = open();
    t.transLenSlider.setValue (4.5, juce::sendNotificationSync);
    EXPECT_NEAR (transientLength(), 4.5f, 1e-5f);

    // The parameter change reaches the slider through the message loop, so the loop runs for 30 ms
    // before the slider is read.
    velmo::test::setPlainValue (processor.tree, "transientLength", 7.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_NEAR (t.transLenSlider.getValue(), 7.0, 1e-5) << "host automation moves the slider";

    EXPECT_TRUE (t.transLenSlider.isDoubleClickReturnEnabled());
    EXPECT_NEAR (t.transLenSlider.getDoubleClickReturnValue(), 1.0, 1e-6);
}

TEST_F (SpectrumTabTest, CancelRestoresTheAnalyserAndTheParameter)
{
    spectrum.followNyquist = false;
    spectrum.maxHz = 15000.0f;
    auto& t = open();

    t.minDbSlider.setValue (-60, juce::sendNotificationSync);
    t.minHzSlider.setValue (100, juce::sendNotificationSync);
    t.maxHzSlider.setValue (8000, juce::sendNotificationSync);
    t.nyquistToggle.setToggleState (true, juce::sendNotificationSync);
    t.freqScaleBox.setSelectedId (2, juce::sendNotificationSync);
    t.simplifyToggle.setToggleState (true, juce::sendNotificationSync);
    t.transLenSlider.setValue (9.0, juce::sendNotificationSync);
    // Reports from the edits above are cleared so that the check below sees only what Cancel
    // sends.
    nyquistReports.clear();

    // The opening state was the defaults plus follow-Nyquist off and a 15000 Hz top. Cancel writes
    // those back, reports false once, re-enables the max slider, returns the parameter to 1.0 and
    // closes the panel once.
    panel->cancel();

    EXPECT_FLOAT_EQ (spectrum.minDb, -90.0f);
    EXPECT_FLOAT_EQ (spectrum.maxDb, 3.0f);
    EXPECT_FLOAT_EQ (spectrum.minHz, 20.0f);
    EXPECT_FLOAT_EQ (spectrum.maxHz, 15000.0f);
    EXPECT_FALSE (spectrum.followNyquist);
    EXPECT_EQ (nyquistReports, std::vector<bool> { false });
    EXPECT_TRUE (t.maxHzSlider.isEnabled());
    EXPECT_EQ (spectrum.scale, FrequencyScale::Logarithmic);
    EXPECT_FALSE (spectrum.simplify);
    EXPECT_NEAR (transientLength(), 1.0f, 1e-5f);
    EXPECT_EQ (closeCalls, 1);
}

// The host hears of the parameter only when its value moves: a needless notification
// counts as an edit (the preset shows as changed, hosts may record automation).
TEST_F (SpectrumTabTest, CancelWithoutChangesLeavesTheParameterAlone)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } counter;

    velmo::test::setPlainValue (processor.tree, "transientLength", 3.3f);
    auto* parameter = processor.tree.getParameter ("transientLength");
    // Nothing is edited between open and Cancel, so the count must stay zero; Cancel's restore may
    // not re-set a parameter whose value is already equal.
    parameter->addListener (&counter);

    open();
    panel->cancel();

    parameter->removeListener (&counter);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_NEAR (transientLength(), 3.3f, 1e-5f);
}

TEST_F (SpectrumTabTest, ResetGivesTheFactoryRangesAndTwoMilliseconds)
{
    spectrum.minDb = -50.0f;
    spectrum.maxHz = 10000.0f;
    spectrum.followNyquist = false;
    spectrum.scale = FrequencyScale::Linear;
    spectrum.interpolation = true;
    spectrum.simplify = true;
    auto& t = open();

    t.resetToDefaults();

    EXPECT_FLOAT_EQ (spectrum.minDb, -90.0f);
    EXPECT_FLOAT_EQ (spectrum.maxDb, 3.0f);
    EXPECT_FLOAT_EQ (spectrum.minHz, 20.0f);
    EXPECT_FLOAT_EQ (spectrum.maxHz, 20000.0f);
    EXPECT_TRUE (spectrum.followNyquist);
    EXPECT_EQ (nyquistReports, std::vector<bool> { true });
    EXPECT_EQ (t.freqScaleBox.getText(), "Log");
    EXPECT_FALSE (spectrum.interpolation || spectrum.simplify);
    EXPECT_FALSE (t.interpolationToggle.getToggleState() || t.simplifyToggle.getToggleState());
    EXPECT_DOUBLE_EQ (t.minDbSlider.getValue(), -90.0);
    EXPECT_FALSE (t.maxHzSlider.isEnabled());
    // The stored top is 20000, but with following back on the slider shows the Nyquist value of
    // 24000.
    EXPECT_DOUBLE_EQ (t.maxHzSlider.getValue(), 24000.0);
    EXPECT_NEAR (transientLength(), 2.0f, 1e-5f);
    EXPECT_NEAR (t.transLenSlider.getValue(), 2.0, 1e-5);
}

TEST_F (SpectrumTabTest, TheParameterCanChangeAfterThePanelIsGone)
{
    open();
    // Destroying the panel first checks that the tab's link to the parameter ends with it. The
    // later change and loop run must reach no destroyed slider, and the parameter still takes the
    // new value.
    panel.reset();
    velmo::test::setPlainValue (processor.tree, "transientLength", 5.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_NEAR (transientLength(), 5.0f, 1e-5f);
}

TEST_F (SpectrumTabTest, ThreeCardsAndLabelsScaledWithTheText)
{
    // Labels here are 156 px wide (120 * 1.3), and rows are 30 px on a 34 px pitch inside 8 px
    // padding. A four-row card is therefore 8 + 4 * 34 - 4 + 8 = 148 px, a three-row card is 114
    // px, and cards are 8 px apart.
    Typography::textScale = 1.3f;
    auto& t = open();
    t.resized();

    ASSERT_EQ (t.cards.size(), 3u);
    EXPECT_EQ (t.cards[0], juce::Rectangle<int> (0, 0, 596, 148));
    EXPECT_EQ (t.cards[1], juce::Rectangle<int> (0, 156, 596, 148));
    EXPECT_EQ (t.cards[2], juce::Rectangle<int> (0, 312, 596, 114));
    EXPECT_EQ (t.interpolationToggle.getBounds(), juce::Rectangle<int> (8 + 156, 8, 580 - 156, 30));
    EXPECT_EQ (t.transLenSlider.getY(), 8 + 3 * 34);
    EXPECT_EQ (t.maxDbSlider.getBounds(), juce::Rectangle<int> (8 + 156, 312 + 8 + 30 + 4 + 34, 580 - 156, 30));

    // A 150 px width leaves 134 px inside the padding, which is less than the 156 px label, so the
    // label takes the whole row and the slider's width drops to 0.
    t.setSize (150, 464);
    EXPECT_EQ (t.minDbSlider.getWidth(), 0) << "a narrow tab gives the label the whole row";
}
}
