/*
 * Checks the font helpers and embedded resources behind the plug-in's typography. The font makers
 * read the shared static Typography::textScale, so the fixture puts it back to 1 after every test.
 * Other tests cover how a stored scale is sanitised, which monospace family is picked from an
 * installed list, how a style string picks one of three embedded weights, and that the shared
 * look-and-feel maps fonts to those weights. The BinaryData tests pin the generated resource
 * table: its five entries, lookups by name, fonts that match the installed package byte for byte,
 * and the logo's SVG geometry.
 */
#include "ui/look/Typography.h"
#include "ui/look/VelmoLookAndFeel.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
class TypographyTest : public testing::Test
{
protected:
    // textScale is a process-wide static that several tests change, so resetting it here keeps one
    // test's scale from leaking into the next, whatever order the tests run in.
    void TearDown() override { Typography::textScale = 1.0f; }
};

TEST_F (TypographyTest, FontHeightsFollowTheTextScaleOnlyForBoldAndLight)
{
    // maker chooses makeFixedFont, makeBoldFont or makeLightFont by its text, and expectedHeight
    // is the height after scaling.
    struct Case { const char* maker; float height, scale, expectedHeight; const char* expectedStyle; };
    // Fixed fonts keep the requested height at any scale, while bold and light fonts multiply it:
    // 14 × 1.3 = 18.2 and 12 × 1.15 = 13.8.
    const Case cases[] = {
        { "fixed", 14.0f, 1.0f, 14.0f, "Regular" },
        { "fixed", 14.0f, 1.3f, 14.0f, "Regular" },
        { "bold", 14.0f, 1.3f, 18.2f, "Bold" },
        { "bold", 12.0f, 1.0f, 12.0f, "Bold" },
        { "light", 12.0f, 1.15f, 13.8f, "Light" },
    };

    for (const auto& c : cases)
    {
        Typography::textScale = c.scale;
        const auto maker = juce::String (c.maker);
        const auto font = maker == "fixed" ? Typography::makeFixedFont (c.height)
                        : maker == "bold"  ? Typography::makeBoldFont (c.height)
                                           : Typography::makeLightFont (c.height);
        // The 1e-4 tolerance absorbs float rounding in the product of height and scale.
        EXPECT_NEAR (font.getHeight(), c.expectedHeight, 1.0e-4f) << c.maker << " at scale " << c.scale;
        EXPECT_EQ (font.getTypefaceStyle(), juce::String (c.expectedStyle)) << c.maker;
        // Every maker uses the resolved monospace family, whatever the weight.
        EXPECT_EQ (font.getTypefaceName(), Typography::resolveMonospaceTypefaceName());
    }
}

TEST_F (TypographyTest, StoredTextScaleIsClampedAndInvalidValuesGiveOne)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair is a stored value and the scale it must give. Finite values are clamped to
    // 1.0..1.3, so 0.5 gives 1.0 and 2.0 gives 1.3. Zero, negatives, NaN and both infinities give
    // 1.0, so +inf does not become 1.3.
    const std::pair<float, float> cases[] = {
        { 1.0f, 1.0f }, { 1.15f, 1.15f }, { 1.3f, 1.3f }, { 0.5f, 1.0f }, { 2.0f, 1.3f },
        { 0.0f, 1.0f }, { -1.2f, 1.0f }, { std::nanf (""), 1.0f }, { inf, 1.0f }, { -inf, 1.0f },
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_FLOAT_EQ (Typography::textScaleFromStoredValue (stored), expected) << "stored " << stored;
}

TEST_F (TypographyTest, PreferredMonospaceFamilyIsTheFirstCandidateInstalled)
{
    struct Case { juce::StringArray installed; const char* expected; };
    // The result follows the function's own ranking, not the order of the installed list:
    // Liberation Mono is listed first but DejaVu Sans Mono wins. Matching ignores case and returns
    // the candidate's own spelling, so "jetbrains mono" gives "JetBrains Mono". When no candidate
    // is installed, or the list is empty, the result is an empty string.
    const Case cases[] = {
        { { "Liberation Mono", "DejaVu Sans Mono", "Noto Sans" }, "DejaVu Sans Mono" },
        { { "jetbrains mono", "Consolas" }, "JetBrains Mono" },
        { { "Courier New", "Consolas" }, "Consolas" },
        { { "Noto Sans", "Arial" }, "" },
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Typography::choosePreferredMonospaceFamily (c.installed), juce::String (c.expected))
            << c.installed.joinIntoString (", ");
}

TEST_F (TypographyTest, ResolvedFamilyIsAnInstalledOneAndStaysTheSame)
{
    // The name must not be empty, so some family is always found, and a second call must return
    // the same name.
    const auto name = Typography::resolveMonospaceTypefaceName();
    EXPECT_TRUE (name.isNotEmpty());
    EXPECT_EQ (Typography::resolveMonospaceTypefaceName(), name);

    // The build machine has the font package that the embedded fonts come from.
    if (juce::Font::findAllTypefaceNames().contains ("JetBrains Mono", true))
    {
        EXPECT_EQ (name, "JetBrains Mono");
    }
}

TEST_F (TypographyTest, EmbeddedTypefacesAreTheThreeWeightsCreatedOnce)
{
    // Each getter returns a pointer to a typeface built from the embedded font data, one per
    // weight.
    const auto regular = Typography::getEmbeddedJetBrainsMonoTypeface();
    const auto bold = Typography::getEmbeddedJetBrainsMonoBoldTypeface();
    const auto light = Typography::getEmbeddedJetBrainsMonoLightTypeface();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    ASSERT_NE (light, nullptr);

    EXPECT_EQ (regular->getName(), "JetBrains Mono");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getStyle(), "Bold");
    EXPECT_EQ (light->getStyle(), "Light");

    // A second call returns the identical pointer, so each typeface is created once and then
    // reused.
    EXPECT_EQ (Typography::getEmbeddedJetBrainsMonoTypeface(), regular);
    EXPECT_EQ (Typography::getEmbeddedJetBrainsMonoBoldTypeface(), bold);
}

TEST_F (TypographyTest, StyleChoosesTheWeightWithRegularAsFallback)
{
    const auto regular = Typography::getEmbeddedJetBrainsMonoTypeface();
    const auto bold = Typography::getEmbeddedJetBrainsMonoBoldTypeface();
    const auto light = Typography::getEmbeddedJetBrainsMonoLightTypeface();

    struct Case { const char* style; const char* expected; };
    // Bold is matched as a case-insensitive word that may follow a hyphen, so "Semi-Bold" and
    // "Bold Italic" match, while "Boldface" and "SemiBold" fall back to regular. Light also
    // matches inside a word, as in "ExtraLight". Any other style, including the empty one, gives
    // regular.
    const Case cases[] = {
        { "Bold", "bold" }, { "bold", "bold" }, { "Bold Italic", "bold" }, { "Semi-Bold", "bold" },
        { "Boldface", "regular" }, { "SemiBold", "regular" },
        { "Light", "light" }, { "ExtraLight", "light" }, { "Ultralight Italic", "light" },
        { "Regular", "regular" }, { "Italic", "regular" }, { "", "regular" },
    };

    for (const auto& c : cases)
    {
        const auto chosen = Typography::chooseTypefaceForStyle (c.style, regular, bold, light);
        const auto expected = juce::String (c.expected) == "bold" ? bold : juce::String (c.expected) == "light" ? light : regular;
        EXPECT_EQ (chosen, expected) << "style '" << c.style << "'";
    }

    // A missing bold or light face falls back to the regular face, and when all three are missing
    // the result is null.
    EXPECT_EQ (Typography::chooseTypefaceForStyle ("Bold", regular, nullptr, light), regular);
    EXPECT_EQ (Typography::chooseTypefaceForStyle ("Light", regular, bold, nullptr), regular);
    EXPECT_EQ (Typography::chooseTypefaceForStyle ("Bold", nullptr, nullptr, nullptr), nullptr);
}

TEST_F (TypographyTest, AnyFontResolvesToTheEmbeddedFaceWhileTheLookAndFeelIsDefault)
{
    // While this holder lives, the Velmo look-and-feel is the framework default, so each
    // juce::Font gets its typeface from it.
    juce::SharedResourcePointer<VelmoLnfHolder> holder;

    // The family name is ignored. A bold font maps to the embedded bold face, a plain one to
    // regular, and an italic one to regular, since there is no embedded italic.
    EXPECT_EQ (juce::Font ("Some Sans", 13.0f, juce::Font::bold).getTypefacePtr(),
               Typography::getEmbeddedJetBrainsMonoBoldTypeface());
    EXPECT_EQ (juce::Font (15.0f).getTypefacePtr(), Typography::getEmbeddedJetBrainsMonoTypeface());
    EXPECT_EQ (Typography::makeLightFont (12.0f).getTypefacePtr(), Typography::getEmbeddedJetBrainsMonoLightTypeface());
    EXPECT_EQ (juce::Font ("Serif", 12.0f, juce::Font::italic).getTypefacePtr(),
               Typography::getEmbeddedJetBrainsMonoTypeface());
}

// Embedded resources.

juce::String stringOf (const char* data, int size) { return juce::String::fromUTF8 (data, size); }

TEST (BinaryData, TableListsTheFiveResourcesWithTheirFileNames)
{
    // The test fixes both the count and this exact order of entries, so the loop can compare the
    // table against both arrays index by index.
    ASSERT_EQ (BinaryData::namedResourceListSize, 5);
    const char* const names[] = { "JetBrainsMonoBold_ttf", "JetBrainsMonoLight_ttf", "JetBrainsMonoRegular_ttf",
                                  "README_md", "logoicon_svg" };
    const char* const files[] = { "JetBrainsMono-Bold.ttf", "JetBrainsMono-Light.ttf", "JetBrainsMono-Regular.ttf",
                                  "README.md", "logo-icon.svg" };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], names[i]);
        EXPECT_STREQ (BinaryData::originalFilenames[i], files[i]);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (names[i]), files[i]);

        // size starts at -1, so a lookup that leaves it untouched fails the positive-size check.
        int size = -1;
        EXPECT_NE (BinaryData::getNamedResource (names[i], size), nullptr) << names[i];
        EXPECT_GT (size, 0) << names[i];
    }
}

TEST (BinaryData, FontsAreTheInstalledFilesByteForByte)
{
    const std::pair<const char*, const char*> fonts[] = {
        { "JetBrainsMonoRegular_ttf", "JetBrainsMono-Regular.ttf" },
        { "JetBrainsMonoBold_ttf", "JetBrainsMono-Bold.ttf" },
        { "JetBrainsMonoLight_ttf", "JetBrainsMono-Light.ttf" },
    };
    // This is the fixed install path of the font package; without it the test is skipped, not
    // failed.
    const juce::File folder ("/usr/share/fonts/truetype/jetbrains-mono");
    if (! folder.isDirectory())
        GTEST_SKIP() << "font package not installed";

    for (const auto& [name, file] : fonts)
    {
        juce::MemoryBlock installed;
        ASSERT_TRUE (folder.getChildFile (file).loadFileAsData (installed)) << file;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        // Sizes are compared first, so memcmp never reads past the end of the shorter buffer.
        ASSERT_EQ ((size_t) size, installed.getSize()) << name;
        EXPECT_EQ (std::memcmp (data, installed.getData(), installed.getSize()), 0) << name;
    }
}

TEST (BinaryData, UnknownOrEmptyNamesGiveNothing)
{
    // Lookup is exact and case-sensitive, so null, the empty name, a name without its suffix, an
    // upper-case name and the original file name all miss.
    for (const char* name : { static_cast<const char*> (nullptr), "", "logoicon", "LOGOICON_SVG", "logo-icon.svg" })
    {
        // size starts at 123 to show that a miss writes 0 into it.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("nothing"), nullptr);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("README_md"), "README.md");
}

TEST (BinaryData, LogoIsFiveWhiteRoundedBars)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("logoicon_svg", size);
    ASSERT_NE (data, nullptr);
    const auto text = stringOf (data, size);
    // The text must begin with the root tag itself, with nothing before it.
    EXPECT_TRUE (text.startsWith ("<svg"));

    const auto svg = juce::parseXML (text);
    ASSERT_NE (svg, nullptr);
    EXPECT_TRUE (svg->hasTagName ("svg"));
    EXPECT_EQ (svg->getIntAttribute ("width"), 530);
    EXPECT_EQ (svg->getIntAttribute ("height"), 370);
    EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0 0 530 370");

    // Each row holds the x, y and height of one bar. All bars share width 70 and corner radius 27,
    // and x steps by 115 from bar to bar.
    const int bars[5][3] = { { 0, 50, 270 }, { 115, 0, 370 }, { 230, 220, 150 }, { 345, 0, 320 }, { 460, 220, 150 } };
    ASSERT_EQ (svg->getNumChildElements(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto* rect = svg->getChildElement (i);
        EXPECT_TRUE (rect->hasTagName ("rect"));
        EXPECT_EQ (rect->getIntAttribute ("x"), bars[i][0]) << "bar " << i;
        EXPECT_EQ (rect->getIntAttribute ("y"), bars[i][1]) << "bar " << i;
        EXPECT_EQ (rect->getIntAttribute ("height"), bars[i][2]) << "bar " << i;
        EXPECT_EQ (rect->getIntAttribute ("width"), 70);
        EXPECT_EQ (rect->getIntAttribute ("rx"), 27);
        EXPECT_EQ (rect->getStringAttribute ("fill"), "#ffffff");
    }

    // It also parses into something drawable.
    EXPECT_NE (juce::Drawable::createFromSVG (*svg), nullptr);
}
}
