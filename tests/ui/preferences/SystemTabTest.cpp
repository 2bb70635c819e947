/*
 * Checks the system tab's analytics and high-DPI boxes. On open they show the stored values, or
 * Off and On when no key exists. Each change is written to the settings at once and Cancel does
 * not undo it. A high-DPI change is also reported through the panel callback after its key is
 * written, while consent is never reported.
 */
#include "tests/ui/preferences/PreferenceTestSupport.h"

namespace
{
using velmo::test::PreferenceTest;

class SystemTabTest : public PreferenceTest
{
protected:
    SystemTab& tab() { return panel->getSystemTab(); }

    // Holds one entry per high-DPI callback, each with the new state.
    std::vector<bool> highDpiReports;

    SystemTab& open()
    {
        openPanel();
        panel->onHighDpiSpectrumChanged = [this] (bool on) { highDpiReports.push_back (on); };
        return tab();
    }
};

TEST_F (SystemTabTest, ShowsTheDefaultsWithoutStoredKeys)
{
    auto& t = open();
    EXPECT_EQ (t.analyticsBox.getText(), "Off");
    EXPECT_EQ (t.highDpiBox.getText(), "On");
}

TEST_F (SystemTabTest, ShowsTheStoredValues)
{
    velmo::test::store ("analyticsConsent", true);
    velmo::test::store ("highDpiSpectrum", false);
    auto& t = open();
    EXPECT_EQ (t.analyticsBox.getText(), "On");
    EXPECT_EQ (t.highDpiBox.getText(), "Off");
}

TEST_F (SystemTabTest, ConsentIsWrittenAtOnceAndSurvivesCancel)
{
    auto& t = open();
    // Id 2 is On in the analytics box, as the text check after Cancel confirms.
    t.analyticsBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (velmo::test::storedBool ("analyticsConsent", false));
    EXPECT_TRUE (highDpiReports.empty()) << "consent needs no port";

    panel->cancel();
    EXPECT_TRUE (velmo::test::storedBool ("analyticsConsent", false));
    EXPECT_EQ (t.analyticsBox.getText(), "On");
}

TEST_F (SystemTabTest, HighDpiIsWrittenThenReported)
{
    auto& t = open();
    bool storedWhenReported = true;
    // The callback is replaced so it can read the stored key at the moment of the report. It
    // passes a default of true, so a key not yet written would read as true and fail the check.
    panel->onHighDpiSpectrumChanged = [&] (bool on)
    {
        highDpiReports.push_back (on);
        storedWhenReported = velmo::test::storedBool ("highDpiSpectrum", true);
    };

    t.highDpiBox.setSelectedId (1, juce::sendNotificationSync);

    EXPECT_EQ (highDpiReports, std::vector<bool> { false });
    EXPECT_FALSE (storedWhenReported) << "the key is written before the port is called";
}

TEST_F (SystemTabTest, ResetWritesConsentOffAndHighDpiOn)
{
    velmo::test::store ("analyticsConsent", true);
    velmo::test::store ("highDpiSpectrum", false);
    auto& t = open();

    t.resetToDefaults();

    EXPECT_FALSE (velmo::test::storedBool ("analyticsConsent", true));
    EXPECT_TRUE (velmo::test::storedBool ("highDpiSpectrum", false));
    EXPECT_EQ (t.analyticsBox.getText(), "Off");
    EXPECT_EQ (t.highDpiBox.getText(), "On");
    EXPECT_EQ (highDpiReports, std::vector<bool> { true });
}

TEST_F (SystemTabTest, OneCardOfTwoRowsWithTextScaledLabels)
{
    // The label column is 120 * 1.15 = 138 px. Rows at y 8 and 42 (30 px on a 34 px pitch) plus 8
    // px padding give an 80 px card.
    Typography::textScale = 1.15f;
    auto& t = open();
    t.resized();

    ASSERT_EQ (t.cards.size(), 1u);
    EXPECT_EQ (t.cards[0], juce::Rectangle<int> (0, 0, 596, 80));
    EXPECT_EQ (t.analyticsBox.getBounds(), juce::Rectangle<int> (8 + 138, 8, 580 - 138, 30));
    EXPECT_EQ (t.highDpiBox.getBounds(), juce::Rectangle<int> (8 + 138, 42, 580 - 138, 30));
}
}
