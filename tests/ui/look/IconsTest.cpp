/*
 * Checks the SVG icon set: each Icons string must parse, draw only black, draw something, and come
 * out wholly in a new colour through drawRecoloured, which stores the colour it applied in the
 * caller's memory value. Icons::install is checked to replace the drawable only when the text
 * parses, and to reset the memory to black when it does.
 */
#include "ui/look/Icons.h"

#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

namespace
{
using velmo::test::pixelIs;

// Each icon is paired with its name, so that a failure says which icon broke.
const std::pair<const char*, const char*> allIcons[] = {
    { "spectrum", Icons::spectrum },   { "oscilloscope", Icons::oscilloscope }, { "waterfall", Icons::waterfall },
    { "speaker", Icons::speaker },     { "speakerMuted", Icons::speakerMuted }, { "star", Icons::star },
    { "padlock", Icons::padlock },     { "dot", Icons::dot },                   { "midSide", Icons::midSide },
    { "leftRight", Icons::leftRight }, { "tonalTransient", Icons::tonalTransient }, { "monoSum", Icons::monoSum },
    { "sidechain", Icons::sidechain }, { "file", Icons::file },                 { "play", Icons::play },
    { "stop", Icons::stop },           { "cross", Icons::cross },               { "chevron", Icons::chevron },
    { "fullscreen", Icons::fullscreen }, { "camera", Icons::camera },           { "gear", Icons::gear },
    { "questionMark", Icons::questionMark },
};

// Every visible pixel of a drawing has the given colour's RGB (anti-aliased edges vary in alpha only).
bool onlyColour (const juce::Image& image, juce::Colour colour, int& visiblePixels)
{
    // The count is reset here, and it is partial if the scan stops early on a mismatch.
    visiblePixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Pixels under half alpha are treated as anti-aliased edge and neither counted nor
            // checked.
            if (p.getAlpha() < 128)
                continue;
            ++visiblePixels;
            // Compares RGB only by forcing full alpha; a distance over 6 from the colour fails at
            // once.
            if (velmo::test::colourDistance (p.withAlpha ((juce::uint8) 255), colour) > 6)
                return false;
        }
    return true;
}

// Memory starts black, the colour the icons are authored in, so that the first recolour knows what
// to replace.
TEST (Icons, EveryIconParsesIsBlackAndRecolours)
{
    for (const auto& [name, svg] : allIcons)
    {
        auto drawable = Icons::parse (svg);
        ASSERT_NE (drawable, nullptr) << name;

        juce::Colour memory (juce::Colours::black);
        auto image = velmo::test::renderDrawing (24, 24, [&] (juce::Graphics& g)
                                                 { drawable->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::centred, 1.0f); });
        int visible = 0;
        EXPECT_TRUE (onlyColour (image, juce::Colours::black, visible)) << name << " is authored in black";
        // More than 8 visible pixels out of 24 x 24, so that an icon which parses but draws nearly
        // nothing fails.
        EXPECT_GT (visible, 8) << name << " draws something";

        const juce::Colour tint (0xff3dcc6e);
        image = velmo::test::renderDrawing (24, 24, [&] (juce::Graphics& g)
                                            { Icons::drawRecoloured (g, *drawable, memory, tint, { 0.0f, 0.0f, 24.0f, 24.0f }); });
        EXPECT_TRUE (onlyColour (image, tint, visible)) << name;
        // After recolouring, the memory must hold the tint, which the next recolour starts from.
        EXPECT_EQ (memory, tint) << name;
    }
}

TEST (Icons, InstallKeepsThePreviousDrawableWhenTheTextDoesNotParse)
{
    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour memory (juce::Colours::red);

    // Text that does not parse leaves both the null drawable and the memory untouched.
    Icons::install (drawable, memory, "not an icon");
    EXPECT_EQ (drawable, nullptr);
    EXPECT_EQ (memory, juce::Colours::red);

    Icons::install (drawable, memory, Icons::play);
    ASSERT_NE (drawable, nullptr);
    EXPECT_EQ (memory, juce::Colours::black) << "a fresh drawable carries black";

    auto* before = drawable.get();
    memory = juce::Colours::green;
    // A failed parse must keep the existing drawable object itself, not just some drawable.
    Icons::install (drawable, memory, "<notsvg/>");
    EXPECT_EQ (drawable.get(), before);
    EXPECT_EQ (memory, juce::Colours::green);

    // Recolouring twice goes through the remembered colour, not black.
    Icons::install (drawable, memory, Icons::stop);
    const auto draw = [&] (juce::Colour c)
    {
        return velmo::test::renderDrawing (12, 12, [&] (juce::Graphics& g)
                                           { Icons::drawRecoloured (g, *drawable, memory, c, { 0.0f, 0.0f, 12.0f, 12.0f }); });
    };
    // The red draw leaves red in the memory; blue at the centre then shows that the second
    // recolour replaced red and not black.
    draw (juce::Colours::red);
    EXPECT_TRUE (pixelIs (draw (juce::Colours::blue), 6, 6, juce::Colours::blue));
}
}
