/*
 * Saves the analyser's display settings to ScopedProperties key by key and loads them back; when
 * no property set is available, both calls return without doing anything. Trace colours are stored
 * per theme under a "_<theme>" suffix, and only when they differ from that theme's palette entry.
 * Up to six reference lines are stored under refLine<n><field> keys, and save removes the keys of
 * every slot from the current count up to slot 5. load leaves any setting whose key yields no
 * value as the analyser has it, and clamps the counts and modes that need a range. It also fills
 * in values for files without refLineCount or fillMode.
 */
#include "ui/views/AnalyzerSettingsStore.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace AnalyzerSettings
{
namespace
{
// Ties a key name and its palette slot to the IColorSettings setter and getter as member pointers,
// so that one loop covers all four colours.
struct ColourKey
{
    const char* name;
    int paletteIndex;
    void (IColorSettings::*set) (juce::Colour);
    juce::Colour (IColorSettings::*get)() const;
};

const std::array<ColourKey, 4>& colourKeys()
{
    // Built once, on first use, and shared by every later call.
    static const std::array<ColourKey, 4> keys { {
        { "midColour", ColorPalette::Index::primaryGreen, &IColorSettings::setPrimaryColour,
          &IColorSettings::getPrimaryColour },
        { "sideColour", ColorPalette::Index::secondaryAmber, &IColorSettings::setSecondaryColour,
          &IColorSettings::getSecondaryColour },
        { "refMidColour", ColorPalette::Index::refPrimaryBlue, &IColorSettings::setRefPrimaryColour,
          &IColorSettings::getRefPrimaryColour },
        { "refSideColour", ColorPalette::Index::refSecondaryPink, &IColorSettings::setRefSecondaryColour,
          &IColorSettings::getRefSecondaryColour },
    } };
    return keys;
}

juce::String themeKey (const char* name)
{
    // For example, "midColour" under theme 1 becomes "midColour_1", so each theme keeps its own
    // colours.
    return juce::String (name) + "_" + juce::String (static_cast<int> (ColorPalette::currentTheme));
}

juce::String lineKey (int index, const char* field)
{
    // For example, lineKey (2, "Slope") gives "refLine2Slope".
    return "refLine" + juce::String (index) + field;
}

// A stored number that is also a finite float.
std::optional<float> readFloat (const juce::PropertySet& props, const juce::String& key)
{
    if (const auto value = readNumber (props, key))
        if (const auto f = static_cast<float> (*value); std::isfinite (f))
            return f;
    return std::nullopt;
}

// A stored number as an int, saturated so that huge values still clamp where they should.
std::optional<int> readInt (const juce::PropertySet& props, const juce::String& key)
{
    if (const auto value = readNumber (props, key))
        return static_cast<int> (std::clamp (*value, -2147483648.0, 2147483647.0));
    return std::nullopt;
}

// Colours are stored as the signed value of their ARGB word; older writers used the unsigned one.
std::optional<juce::Colour> readColour (const juce::PropertySet& props, const juce::String& key)
{
    if (const auto value = readNumber (props, key))
        if (*value >= -2147483648.0 && *value <= 4294967295.0)
            return juce::Colour (static_cast<juce::uint32> (static_cast<juce::int64> (*value)));
    return std::nullopt;
}

int storedColour (juce::Colour c)
{
    // Writes the signed form, so 0xFF000000 is stored as -16777216.
    return static_cast<int> (c.getARGB());
}
} // namespace

void writeCurveColours (juce::PropertySet& props, const IColorSettings& colours)
{
    const auto& defaults = ColorPalette::tableFor (ColorPalette::currentTheme);
    for (const auto& key : colourKeys())
    {
        const auto colour = (colours.*key.get)();
        const auto name = themeKey (key.name);
        // A colour equal to the theme's palette entry removes its key, so only colours that differ
        // from the palette stay in the file.
        if (colour.getARGB() == defaults[static_cast<size_t> (key.paletteIndex)].getARGB())
            props.removeValue (name);
        else
            props.setValue (name, storedColour (colour));
    }
}

void readCurveColours (const juce::PropertySet& props, IColorSettings& colours)
{
    for (const auto& key : colourKeys())
        if (const auto colour = readColour (props, themeKey (key.name)))
            (colours.*key.set) (*colour);
}

void save (const ISpectrumDisplaySettings& s)
{
    ScopedProperties props;
    if (! props)
        return;

    auto& p = *props.get();
    p.setValue ("minDb", static_cast<double> (s.getMinDb()));
    p.setValue ("maxDb", static_cast<double> (s.getMaxDb()));
    p.setValue ("minFreq", static_cast<double> (s.getMinFreq()));
    p.setValue ("maxFreq", static_cast<double> (s.getMaxFreq()));
    p.setValue ("followNyquist", s.getFollowNyquist());

    writeCurveColours (p, s);

    p.setValue ("smoothingMode", static_cast<int> (s.getSmoothing()));
    p.setValue ("fftOrder", s.getFftOrder());
    p.setValue ("overlapFactor", s.getOverlapFactor());
    p.setValue ("curveDecay", static_cast<double> (s.getCurveDecay()));
    p.setValue ("slopeDb", static_cast<double> (s.getSlope()));
    p.setValue ("fillMode", static_cast<int> (s.getFillMode()));
    p.setValue ("showTooltip", s.getShowTooltip());
    p.setValue ("interpolation", s.getInterpolationEnabled());
    p.setValue ("curveSimplify", s.getCurveSimplify());
    p.setValue ("frequencyScale", static_cast<int> (s.getFrequencyScale()));

    // The count is stored first, and the loop below removes the keys of slots at or past it, so
    // the file holds no keys for removed lines.
    const int count = s.getReferenceLineCount();
    p.setValue ("refLineCount", count);

    for (int n = 0; n < 6; ++n)
    {
        if (n < count)
        {
            p.setValue (lineKey (n, "Enabled"), s.isReferenceLineEnabled (n));
            p.setValue (lineKey (n, "Slope"), static_cast<double> (s.getReferenceLineSlope (n)));
            p.setValue (lineKey (n, "AnchorDb"), static_cast<double> (s.getReferenceLineAnchorDb (n)));
            p.setValue (lineKey (n, "Colour"), storedColour (s.getReferenceLineColour (n)));
            p.setValue (lineKey (n, "Label"), s.getReferenceLineLabel (n));
        }
        else
        {
            for (const char* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
                p.removeValue (lineKey (n, field));
        }
    }

    // Written to disk once, after all the values are set.
    p.saveIfNeeded();
}

void load (ISpectrumDisplaySettings& s)
{
    ScopedProperties props;
    if (! props)
        return;

    const auto& p = *props.get();

    // A value that is absent, malformed or not finite counts as absent and leaves the
    // analyser's own value.
    if (const auto minDb = readFloat (p, "minDb"))
        s.setDbRange (*minDb, readFloat (p, "maxDb").value_or (3.0f));

    if (const auto minFreq = readFloat (p, "minFreq"))
        s.setFreqRange (*minFreq, readFloat (p, "maxFreq").value_or (20000.0f));

    // Unlike the other settings, followNyquist is always set, to true when readBool gives nothing.
    s.setFollowNyquist (readBool (p, "followNyquist").value_or (true));

    readCurveColours (p, s);

    if (const auto mode = readInt (p, "smoothingMode"))
        s.setSmoothing (static_cast<SmoothingMode> (std::clamp (*mode, 0, 3)));
    if (const auto order = readInt (p, "fftOrder"))
        s.setFftOrder (std::clamp (*order, 8, 16));
    if (const auto overlap = readInt (p, "overlapFactor"))
        s.setOverlapFactor (*overlap);
    if (const auto decay = readFloat (p, "curveDecay"))
        s.setCurveDecay (*decay);
    if (const auto slope = readFloat (p, "slopeDb"))
        s.setSlope (*slope);

    // fillMode wins. Only a file without it falls back to the boolean solidFill, where true means
    // Solid and false means NoFill.
    if (const auto fill = readInt (p, "fillMode"))
        s.setFillMode (static_cast<SpectrumFillMode> (*fill));
    else if (const auto solid = readBool (p, "solidFill"))
        s.setFillMode (*solid ? SpectrumFillMode::Solid : SpectrumFillMode::NoFill);

    if (const auto show = readBool (p, "showTooltip"))
        s.setShowTooltip (*show);
    if (const auto interpolation = readBool (p, "interpolation"))
        s.setInterpolationEnabled (*interpolation);
    if (const auto simplify = readBool (p, "curveSimplify"))
        s.setCurveSimplify (*simplify);
    if (const auto scale = readNumber (p, "frequencyScale"))
        s.setFrequencyScale (*scale == 1.0 ? FrequencyScale::Linear : FrequencyScale::Logarithmic);

    const auto storedCount = readInt (p, "refLineCount");
    // Four slots are read when no count is stored. With a count, the clamped value is both applied
    // and used for the loop, so a stored 9 sets and reads six lines.
    int lines = 4;
    if (storedCount)
    {
        lines = std::clamp (*storedCount, 0, 6);
        s.setReferenceLineCount (lines);
    }
    else if (p.containsKey (lineKey (0, "Enabled")))
    {
        // Files of older versions always had four lines.
        s.setReferenceLineCount (4);
    }

    for (int n = 0; n < lines; ++n)
    {
        if (const auto slope = readFloat (p, lineKey (n, "Slope")))
            s.setReferenceLineSlope (n, *slope);
        else if (! storedCount && n < static_cast<int> (kLegacySlopes.size()))
            s.setReferenceLineSlope (n, kLegacySlopes[static_cast<size_t> (n)]);

        if (const auto enabled = readBool (p, lineKey (n, "Enabled")))
            s.setReferenceLineEnabled (n, *enabled);
        if (const auto anchor = readFloat (p, lineKey (n, "AnchorDb")))
            s.setReferenceLineAnchorDb (n, *anchor);
        if (const auto colour = readColour (p, lineKey (n, "Colour")))
            s.setReferenceLineColour (n, *colour);
        // A stored label is applied as it is, with no parsing or checks.
        if (p.containsKey (lineKey (n, "Label")))
            s.setReferenceLineLabel (n, p.getValue (lineKey (n, "Label")));
    }
}
}
