/*
 * Stores the analyzer's display settings in the per-user settings file. save opens one accessor
 * and writes every setting through it, including curve colours under keys tied to the current
 * theme and up to six reference lines, then writes the file before the accessor closes.
 */
#include "core/AnalyzerSettings.h"

#include "ui/look/ColorPalette.h"
#include "ui/views/ISpectrumDisplaySettings.h"

namespace AnalyzerSettings
{
namespace
{
    constexpr int kMaxReferenceLines = 6;

    juce::String lineKey (int line, const char* field)
    {
        return "refLine" + juce::String (line) + field;
    }

    // Stored as the 32-bit ARGB word, the way the reader takes it back.
    int argb (juce::Colour c) noexcept
    {
        // The unsigned word is cast to int, so opaque white 0xFFFFFFFF is stored as -1.
        return (int) c.getARGB();
    }
}

void writeCurveColours (juce::PropertiesFile& props, const IColorSettings& colours)
{
    const auto theme = ColorPalette::currentTheme;
    const auto& defaults = ColorPalette::tableFor (theme);
    // Light and Balanced keep their own number in the suffix; every other theme is stored under
    // the Dark one, so each colour has one of three keys.
    const auto suffix = "_" + juce::String ((int) (theme == ColorPalette::Light || theme == ColorPalette::Balanced
                                                       ? theme : ColorPalette::Dark));

    const struct { const char* name; juce::Colour colour; int defaultIndex; } entries[] = {
        { "midColour",     colours.getPrimaryColour(),      ColorPalette::Index::primaryGreen },
        { "sideColour",    colours.getSecondaryColour(),    ColorPalette::Index::secondaryAmber },
        { "refMidColour",  colours.getRefPrimaryColour(),   ColorPalette::Index::refPrimaryBlue },
        { "refSideColour", colours.getRefSecondaryColour(), ColorPalette::Index::refSecondaryPink },
    };

    for (const auto& e : entries)
    {
        const auto key = e.name + suffix;
        // A colour equal to the theme's default is removed rather than stored, so the file keeps
        // only colours that differ from it.
        if (e.colour.getARGB() == defaults[(size_t) e.defaultIndex].getARGB())
            props.removeValue (key);
        else
            props.setValue (key, argb (e.colour));
    }
}

void save (const ISpectrumDisplaySettings& s)
{
    ScopedProperties props;
    if (! props)
        return;

    auto& p = *props.get();
    p.setValue ("minDb", (double) s.getMinDb());
    p.setValue ("maxDb", (double) s.getMaxDb());
    p.setValue ("minFreq", (double) s.getMinFreq());
    p.setValue ("maxFreq", (double) s.getMaxFreq());
    p.setValue ("followNyquist", s.getFollowNyquist());

    writeCurveColours (p, s);

    p.setValue ("smoothingMode", (int) s.getSmoothing());
    p.setValue ("fftOrder", s.getFftOrder());
    p.setValue ("overlapFactor", s.getOverlapFactor());
    p.setValue ("curveDecay", (double) s.getCurveDecay());
    p.setValue ("slopeDb", (double) s.getSlope());
    p.setValue ("fillMode", (int) s.getFillMode());
    p.setValue ("showTooltip", s.getShowTooltip());
    p.setValue ("interpolation", s.getInterpolationEnabled());
    p.setValue ("curveSimplify", s.getCurveSimplify());
    p.setValue ("frequencyScale", (int) s.getFrequencyScale());

    const int count = s.getReferenceLineCount();
    p.setValue ("refLineCount", count);

    // Slots beyond the count are cleared: with count 2, keys such as refLine1Slope are written and
    // refLine2Slope to refLine5Slope removed, so lowering the count leaves no stale lines.
    for (int n = 0; n < kMaxReferenceLines; ++n)
    {
        if (n < count)
        {
            p.setValue (lineKey (n, "Enabled"), s.isReferenceLineEnabled (n));
            p.setValue (lineKey (n, "Slope"), (double) s.getReferenceLineSlope (n));
            p.setValue (lineKey (n, "AnchorDb"), (double) s.getReferenceLineAnchorDb (n));
            p.setValue (lineKey (n, "Colour"), argb (s.getReferenceLineColour (n)));
            p.setValue (lineKey (n, "Label"), s.getReferenceLineLabel (n));
        }
        else
        {
            for (const char* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
                p.removeValue (lineKey (n, field));
        }
    }

    // Writes at once, also when this accessor shares an outer accessor's object, which only that
    // outer one would otherwise save when it closes.
    p.saveIfNeeded();
}
}
