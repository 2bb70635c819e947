/*
 * Builds the program's fonts from one monospace family, chosen once from the installed fonts; the
 * bold and light variants are scaled by the shared textScale. It also maps a requested style to
 * one of three typefaces loaded from embedded font data. The family lookup and each embedded
 * typeface are held in function-local statics, so each is created only on the first call.
 */
#include "ui/look/Typography.h"

#include "ui/look/JuceCompat.h"

#include <BinaryData.h>

#include <cmath>

namespace Typography
{
namespace
{
    bool isWordCharacter (juce::juce_wchar c) noexcept
    {
        // Letters, digits and underscore count as word characters, so "Semibold" and "Bold_Italic"
        // are not whole-word matches for "Bold".
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_';
    }

    bool containsWholeWordIgnoreCase (const juce::String& text, const juce::String& word)
    {
        // Each hit is checked for word characters on both sides, and after a failed check the
        // search resumes one character later: "ExtraBold Bold" fails at index 5 and succeeds at
        // 10.
        for (int start = text.indexOfIgnoreCase (word); start >= 0;
             start = text.indexOfIgnoreCase (start + 1, word))
        {
            const auto end = start + word.length();
            if ((start == 0 || ! isWordCharacter (text[start - 1]))
                && (end >= text.length() || ! isWordCharacter (text[end])))
                return true;
        }
        return false;
    }
}

float textScale = 1.0f;

float textScaleFromStoredValue (float storedValue) noexcept
{
    // Non-finite, zero or negative stored values fall back to the minimum scale; all others are
    // clamped into the allowed range.
    if (! std::isfinite (storedValue) || storedValue <= 0.0f)
        return kMinTextScale;

    return juce::jlimit (kMinTextScale, kMaxTextScale, storedValue);
}

juce::Font makeFixedFont (float height)
{
    // No textScale is applied here; only the bold and light helpers multiply by it.
    return juce::Font (resolveMonospaceTypefaceName(), height, juce::Font::plain);
}

juce::Font makeBoldFont (float height)
{
    // Example: a 14-unit request with textScale 1.25 yields a 17.5-unit bold font.
    return makeFixedFont (height * textScale).boldened();
}

juce::Font makeLightFont (float height)
{
    return makeFixedFont (height * textScale).withTypefaceStyle ("Light");
}

juce::String choosePreferredMonospaceFamily (const juce::StringArray& installedFamilies)
{
    // The first listed family that is installed wins, compared ignoring case; if none is found the
    // result is an empty string.
    static const char* const preferred[] = { "JetBrains Mono", "Menlo", "SF Mono", "Consolas",
                                             "DejaVu Sans Mono", "Liberation Mono", "Monaco",
                                             "Courier New" };

    for (auto* candidate : preferred)
        if (installedFamilies.contains (candidate, true))
            return candidate;

    return {};
}

juce::String resolveMonospaceTypefaceName()
{
    // Scanning the installed families is slow; later installs are not seen.
    static const juce::String resolvedTypefaceName = []
    {
        juce::StringArray families (juce::Font::findAllTypefaceNames());
        families.removeDuplicates (false);

        auto name = choosePreferredMonospaceFamily (families);
        // If no preferred family is installed, the framework's default monospaced name is used.
        return name.isNotEmpty() ? name : juce::Font::getDefaultMonospacedFontName();
    }();

    return resolvedTypefaceName;
}

juce::Typeface::Ptr chooseTypefaceForStyle (const juce::String& style,
                                            juce::Typeface::Ptr regular,
                                            juce::Typeface::Ptr bold,
                                            juce::Typeface::Ptr light)
{
    juce::Typeface::Ptr chosen;

    // Bold is checked first and must be a whole word, while Light matches any substring, so "Bold
    // Light" picks bold and "ExtraLight" picks light.
    if (containsWholeWordIgnoreCase (style, "Bold"))
        chosen = bold;
    else if (style.containsIgnoreCase ("Light"))
        chosen = light;

    // If no typeface exists for the chosen style, the regular one is used.
    return chosen != nullptr ? chosen : regular;
}

juce::Typeface::Ptr getEmbeddedTypefaceForFont (const juce::Font& font)
{
    return chooseTypefaceForStyle (font.getTypefaceStyle(),
                                   getEmbeddedJetBrainsMonoTypeface(),
                                   getEmbeddedJetBrainsMonoBoldTypeface(),
                                   getEmbeddedJetBrainsMonoLightTypeface());
}

juce::Typeface::Ptr getEmbeddedJetBrainsMonoTypeface()
{
    static const juce::Typeface::Ptr typeface = JuceCompat::createTypefaceFromMemory (
        BinaryData::JetBrainsMonoRegular_ttf, (size_t) BinaryData::JetBrainsMonoRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getEmbeddedJetBrainsMonoBoldTypeface()
{
    static const juce::Typeface::Ptr typeface = JuceCompat::createTypefaceFromMemory (
        BinaryData::JetBrainsMonoBold_ttf, (size_t) BinaryData::JetBrainsMonoBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr getEmbeddedJetBrainsMonoLightTypeface()
{
    static const juce::Typeface::Ptr typeface = JuceCompat::createTypefaceFromMemory (
        BinaryData::JetBrainsMonoLight_ttf, (size_t) BinaryData::JetBrainsMonoLight_ttfSize);
    return typeface;
}
}
