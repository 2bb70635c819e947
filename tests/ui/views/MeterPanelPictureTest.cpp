#include "core/ILufsSource.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/PictureReference.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ThemedWidgetTest.h"
#include "ui/views/LufsMeterPanel.h"
#include "ui/views/StereoMeteringPanel.h"

#include <gtest/gtest.h>

#include <cmath>

// The side column's panels against references rendered by their earlier drawing, in every
// theme at UI scale 1 and 2: the stereo panel with the dots and with the polar histogram, the
// loudness panel in LUFS and relative to its target with a selected tracker. Only
// anti-aliased edges may differ, by one level.
namespace
{
constexpr double kRate = 48000.0;
constexpr int kPanelWidth = 180;
constexpr int kPanelHeight = 484;
const char* const kFolder = "meter-panel-pictures";

juce::String themeLabel (ColorPalette::Theme theme)
{
    switch (theme)
    {
        case ColorPalette::Dark:  return "Dark";
        case ColorPalette::Light: return "Light";
        default:                  return "Balanced";
    }
}

// Painted through a parent's transform, as the editor shows its panels.
juce::Image render (juce::Component& panel, float scale)
{
    juce::Component parent;
    parent.setSize (juce::roundToInt (kPanelWidth * scale), juce::roundToInt (kPanelHeight * scale));
    parent.addAndMakeVisible (panel);
    panel.setTransform (juce::AffineTransform::scale (scale));
    panel.setBounds (0, 0, kPanelWidth, kPanelHeight);
    const auto image = velmo::test::renderComponent (parent);
    parent.removeChildComponent (&panel);
    panel.setTransform ({});
    return image;
}

// A wide stereo mix: a tone on the left, correlated noise and a little of its opposite.
void feedStereo (StereoMeteringPanel& panel, int ticks)
{
    juce::AudioBuffer<float> block (2, 768);
    juce::Random random (5);
    juce::int64 position = 0;
    for (int tick = 0; tick < ticks; ++tick)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++position)
        {
            const auto tone = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) position / kRate);
            const auto common = 0.25f * (random.nextFloat() * 2.0f - 1.0f);
            const auto apart = 0.08f * (random.nextFloat() * 2.0f - 1.0f);
            block.setSample (0, i, tone + common + apart);
            block.setSample (1, i, common - apart);
        }
        panel.pushStereoData (block);
        panel.timerCallback();
    }
}

class SteadyLufsSource : public ILufsSource
{
public:
    float getMomentaryLufs() const override { return -10.2f; }
    float getShortTermLufs() const override { return -6.4f; }
    float getIntegratedLufs() const override { return -8.1f; }
    float getLoudnessPeakDb() const override { return -1.3f; }
    float getPlrDb() const override { return 10.1f; }
    float getCrestFactorDb() const override { return 13.0f; }
    float getHeadroomDb() const override { return 1.3f; }
    float getLoudnessRangeLu() const override { return 6.4f; }
    float getMomentaryMaxLufs() const override { return -4.9f; }
    float getShortTermMaxLufs() const override { return -5.6f; }
    float getPeakMaxDb() const override { return -0.6f; }
    float getAveragePlrDb() const override { return 11.5f; }
    float getDcOffsetDb() const override { return -80.0f; }
    int snapshotShortTermHistory (float*, int) const override { return 0; }
    void resetIntegratedLoudness() override {}
};

class MeterPanelPicture : public velmo::test::ThemedWidgetTest
{
};

TEST_P (MeterPanelPicture, StereoPanelDotsAndPolar)
{
    for (const auto mode : { GoniometerMode::Lissajous, GoniometerMode::Polar })
    {
        for (const float scale : { 1.0f, 2.0f })
        {
            StereoMeteringPanel panel;
            panel.stopTimer();
            panel.setSampleRate (kRate);
            panel.setGoniometerMode (mode);
            // Laid out at the scale it is shown at, so the dots are drawn at that resolution.
            juce::Component parent;
            parent.setSize (juce::roundToInt (kPanelWidth * scale), juce::roundToInt (kPanelHeight * scale));
            parent.addAndMakeVisible (panel);
            panel.setTransform (juce::AffineTransform::scale (scale));
            panel.setBounds (0, 0, kPanelWidth, kPanelHeight);
            feedStereo (panel, 30);
            const auto image = velmo::test::renderComponent (parent);
            parent.removeChildComponent (&panel);

            const auto name = themeLabel (GetParam()) + (mode == GoniometerMode::Polar ? "-stereo-polar-" : "-stereo-dots-")
                            + juce::String (scale, 0);
            EXPECT_TRUE (velmo::test::matchesReference (image, kFolder, name)) << name;
        }
    }
}

TEST_P (MeterPanelPicture, LoudnessPanelAbsoluteAndRelative)
{
    SteadyLufsSource source;
    for (const bool relative : { false, true })
    {
        for (const float scale : { 1.0f, 2.0f })
        {
            LufsMeterPanel panel (source);
            panel.stopTimer();
            panel.setRelativeMode (relative);
            panel.setSize (kPanelWidth, kPanelHeight);
            panel.timerCallback();
            if (relative)
            {
                // Selects the short-term maximum: its level is marked on the bar.
                const auto row = panel.getMetricBounds (LufsMeterPanel::ShortTermMax).getCentre().toFloat();
                panel.mouseDown (velmo::test::mouseEventAt (panel, row));
            }

            const auto image = render (panel, scale);
            const auto name = themeLabel (GetParam()) + (relative ? "-loudness-relative-" : "-loudness-absolute-")
                            + juce::String (scale, 0);
            EXPECT_TRUE (velmo::test::matchesReference (image, kFolder, name)) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, MeterPanelPicture, velmo::test::allThemes, velmo::test::themeName);
} // namespace
