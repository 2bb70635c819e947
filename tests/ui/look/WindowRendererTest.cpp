#include "tests/support/RenderHarness.h"
#include "ui/look/VelmoLookAndFeel.h"
#include "ui/look/WindowRenderer.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kWidth = 160, kHeight = 48;

void drawText (juce::Graphics& g, float baseline)
{
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (13.0f));
    g.addTransform (juce::AffineTransform::translation (0.0f, baseline));
    g.drawSingleLineText ("AVG DYNAMICS 1.00", 4, 0);
}

juce::Image wholePaint (float baseline, float scale)
{
    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawText (g, baseline);
    return image;
}

// What a window shows when it repaints rows from `top` down, as the X11 window does: an image
// that starts at the changed rows, the window's coordinates shifted up by them.
juce::Image repaintFrom (int top, float baseline, float scale)
{
    juce::Image scratch (juce::Image::ARGB, kWidth, kHeight - top, true);
    {
        WindowRenderer context (scratch, { 0, -top }, juce::RectangleList<int> (scratch.getBounds()));
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawText (g, baseline);
    }
    juce::Image window (juce::Image::ARGB, kWidth, kHeight, true);
    juce::Graphics (window).drawImageAt (scratch, 0, top);
    return window;
}
} // namespace

// Text whose baseline falls exactly between two rows, or anywhere else, is drawn on the same
// rows whether the window repaints from an even or an odd row, at UI scale 1, 1.5 and 2.
TEST (WindowRenderer, TextLandsWhereAWholePaintPutsItFromAnyRow)
{
    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        for (const float baseline : { 20.5f, 21.0f, 20.25f, 17.0f / 3.0f + 14.0f })
        {
            const auto whole = wholePaint (baseline, scale);
            for (const int top : { 1, 2, 3, 6 })
            {
                const auto shown = repaintFrom (top, baseline, scale);
                EXPECT_TRUE (velmo::test::imagesMatch (shown, whole, 0))
                    << "scale " << scale << ", baseline " << baseline << ", repainted from row " << top;
            }
        }
    }
}

TEST (WindowRenderer, NudgesOnlyGlyphsBetweenRowsAtAnOddOrigin)
{
    struct Case
    {
        float deviceY;
        bool oddOrigin;
        float expectedShift; // in device pixels: < 0 up to the row above, > 0 down
    };
    const Case cases[] = {
        { 20.5f, false, 0.0f },  // even origin: the framework already rounds as a whole paint
        { 20.4f, true, 0.0f },   // not between rows
        { 20.0f, true, 0.0f },
        { 20.5f, true, 1.0f },   // rows 20 and 21: the odd one, 21
        { 21.5f, true, -1.0f },  // rows 21 and 22: the odd one, 21
        { -0.5f, true, -1.0f },  // rows -1 and 0: the odd one, -1
    };
    for (const auto& c : cases)
    {
        for (const float scaleY : { 1.0f, 2.0f })
        {
            const auto t = WindowRenderer::glyphTransform (juce::AffineTransform::translation (3.0f, 7.0f), c.deviceY, scaleY,
                                                           c.oddOrigin);
            EXPECT_EQ (t.getTranslationX(), 3.0f);
            const float shift = (t.getTranslationY() - 7.0f) * scaleY;
            if (c.expectedShift == 0.0f)
            {
                EXPECT_EQ (shift, 0.0f) << c.deviceY;
            }
            else
            {
                EXPECT_GT (shift * c.expectedShift, 0.0f) << c.deviceY;
                EXPECT_LT (std::abs (shift), 0.1f) << c.deviceY;
            }
        }
    }
}

TEST (WindowRenderer, IsWhatTheLookAndFeelGivesWindows)
{
    VelmoLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    const auto context = lookAndFeel.createGraphicsContext (image, { 0, -3 }, juce::RectangleList<int> (image.getBounds()));
    EXPECT_NE (dynamic_cast<WindowRenderer*> (context.get()), nullptr);
}
