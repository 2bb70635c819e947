/*
 * Draws a loudness meter panel. It shows a vertical short-term bar with the integrated marker, the
 * target and an optional tracker line, seven readout cards, three max-tracker rows, and a header
 * with LUFS/LU unit pills, a target badge and a reset button. processDrainedData polls the
 * ILufsSource, keeps each value and repaints only the regions whose value changed. The paint
 * methods draw from those kept values inside rectangles that resized computes, so resized must run
 * before painting or hit testing. In LU mode loudness is shown relative to targetLufs, which can
 * be dragged on the badge. Mode and target changes leave through onRelativeModeChanged and
 * onTargetLufsChanged.
 */
#include "ui/views/LufsMeterPanel.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pixel sizes for the header, divider, bar column, cards and tracker rows, all used by resized.
constexpr int kMargin = 6;
constexpr int kHeaderHeight = 22;
constexpr int kResetSize = 18;
constexpr int kPillGap = 4;
constexpr int kBadgeGap = 6;
constexpr int kGapAboveDivider = 5;
// The divider itself is 1 px and is taken out separately in resized.
constexpr int kGapBelowDivider = 5 + 6;
constexpr int kBarColumnWidth = 48;
constexpr int kColumnGap = 6;
constexpr int kTrackerGap = 3;
constexpr int kLabelPadding = 4;
// One radio group id for both unit pills, so at most one of them is toggled on.
constexpr int kUnitRadioGroup = 43;

// Threshold half a unit above the meter's empty marker, so -99.6 counts as absent and -99.4 is
// shown.
constexpr float kAbsentBelow = -99.5f;
// Defaults used by setScaleRange and setTargetLufs when handed a non-finite value.
constexpr float kDefaultScaleMin = -15.0f;
constexpr float kDefaultScaleMax = 2.0f;
constexpr float kDefaultTarget = -7.0f;
constexpr float kMinTarget = -40.0f;
constexpr float kMaxTarget = 0.0f;
// Every 4 px of vertical drag on the badge moves the target by 0.5 LU.
constexpr float kDragPixelsPerStep = 4.0f;
constexpr float kDragStepLu = 0.5f;

const juce::Colour kRed (0xffcc4444);
const juce::Colour kOrange (0xffd9881f);
const juce::Colour kGreen (0xff2ea862);

// SVG path data, parsed once into the reset button's icon.
const char* const kResetIconPath =
    "M12 5V1L7 6l5 5V7c3.31 0 6 2.69 6 6s-2.69 6-6 6-6-2.69-6-6H4c0 4.42 3.58 8 8 8s8-3.58 8-8-3.58-8-8-8z";

// The meter sends -100 for "no value yet"; anything non-finite is no value either.
bool isAbsent (float v) noexcept
{
    // Written as a negated greater-than so NaN, for which every comparison is false, also counts
    // as absent. The isfinite test adds positive infinity.
    return ! (v > kAbsentBelow) || ! std::isfinite (v);
}

juce::String oneDecimalOrDashes (float v)
{
    // One decimal, so 3.14 shows as 3.1; absent values show as two dashes.
    return isAbsent (v) ? juce::String ("--") : juce::String (v, 1);
}

// Higher is better here: 8 and above is green, 4 up to 8 orange, below 4 red. Used for dynamics,
// average dynamics and crest.
juce::Colour ratioColour (float v)
{
    if (isAbsent (v)) return ColorPalette::textMuted;
    if (v >= 8.0f) return kGreen;
    if (v >= 4.0f) return kOrange;
    return kRed;
}

// Inverted scale: a DC offset at -40 dB or higher is red, -60 up to -40 orange, below -60 green.
juce::Colour dcOffsetColour (float v)
{
    if (isAbsent (v)) return ColorPalette::textMuted;
    if (v >= -40.0f) return kRed;
    if (v >= -60.0f) return kOrange;
    return kGreen;
}

// A peak at 0 dB or above is red, -1 up to 0 orange, below -1 green.
juce::Colour peakColour (float v)
{
    if (isAbsent (v)) return ColorPalette::textMuted;
    if (v >= 0.0f) return kRed;
    if (v >= -1.0f) return kOrange;
    return kGreen;
}

juce::Font boldFixed (float height)
{
    return Typography::makeFixedFont (height).boldened();
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up to whole pixels, so a box made this wide is never narrower than the measured
    // text.
    return std::ceil (JuceCompat::getStringWidth (font, text));
}

// Fonts of a card or tracker row at the current text size.
struct ReadoutFonts
{
    juce::Font label, value, unit;
    float gap = 0.0f; // between value and unit
};

// Big fonts serve the two top cards and small fonts the other five. Every size is multiplied by
// the current text scale.
ReadoutFonts cardFonts (bool big)
{
    const float ts = Typography::textScale;
    return { Typography::makeFixedFont ((big ? 14.0f : 11.0f) * ts), boldFixed ((big ? 24.0f : 18.0f) * ts),
             Typography::makeFixedFont ((big ? 12.0f : 11.0f) * ts), big ? 6.0f : 4.0f };
}

ReadoutFonts trackerFonts()
{
    // Label and unit share one font that follows the text scale; the value uses makeBoldFont at
    // 18.
    const auto small = Typography::makeFixedFont (11.0f * Typography::textScale);
    return { small, Typography::makeBoldFont (18.0f), small, 4.0f };
}

// Where label, value and unit of a card or row go: the label centred in the top rows (its
// font height plus the padding), below it value and unit side by side, the pair centred,
// each vertically centred. Boxes are as wide as the text and as tall as its font.
struct ReadoutPlacement
{
    juce::Rectangle<float> labelRow, label, value, unit;
};

ReadoutPlacement placeReadout (juce::Rectangle<float> area, const ReadoutFonts& fonts, float labelPadding,
                               const juce::String& label, const juce::String& value, const juce::String& unit)
{
    ReadoutPlacement p;
    // The label row is cut off the top of the area; what is left holds the value and unit.
    p.labelRow = area.removeFromTop (fonts.label.getHeight() + labelPadding);
    const auto textBox = [] (float x, const juce::Rectangle<float>& row, float width, float height)
    { return juce::Rectangle<float> (x, row.getCentreY() - height * 0.5f, width, height); };

    const float labelWidth = textWidth (fonts.label, label);
    p.label = textBox (p.labelRow.getCentreX() - labelWidth * 0.5f, p.labelRow, labelWidth, fonts.label.getHeight());

    const float valueWidth = textWidth (fonts.value, value);
    const float unitWidth = textWidth (fonts.unit, unit);
    // Worked example: an area at x 0 and 100 wide, with value 40, gap 4 and unit 20, gives x =
    // (100 - 64) / 2 = 18, and the unit starts at 62.
    const float x = area.getX() + (area.getWidth() - (valueWidth + fonts.gap + unitWidth)) * 0.5f;
    p.value = textBox (x, area, valueWidth, fonts.value.getHeight());
    p.unit = textBox (x + valueWidth + fonts.gap, area, unitWidth, fonts.unit.getHeight());
    return p;
}

void drawValueAndUnit (juce::Graphics& g, const ReadoutPlacement& p, const ReadoutFonts& fonts,
                       const juce::String& value, juce::Colour valueColour, const juce::String& unit)
{
    g.setFont (fonts.value);
    g.setColour (valueColour);
    // Each box gets one extra pixel of width, so text exactly as wide as its rounded measurement
    // is not cut off.
    g.drawText (value, p.value.withWidth (p.value.getWidth() + 1.0f), juce::Justification::centredLeft, false);

    g.setFont (fonts.unit);
    g.setColour (ColorPalette::textMuted);
    g.drawText (unit, p.unit.withWidth (p.unit.getWidth() + 1.0f), juce::Justification::centredLeft, false);
}
} // namespace

//==============================================================================
LufsMeterPanel::ResetButton::ResetButton()
    : juce::Button ("LufsReset"),
      icon (juce::Drawable::parseSVGPath (kResetIconPath))
{
}

void LufsMeterPanel::ResetButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The icon is muted at rest, light on hover and bright while pressed.
    g.setColour (down ? ColorPalette::textBright : highlighted ? ColorPalette::textLight : ColorPalette::textMuted);
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    // The icon is scaled to fit one pixel inside the button with its proportions kept; an empty
    // area or a failed parse draws nothing.
    if (! area.isEmpty() && ! icon.isEmpty())
        g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
}

//==============================================================================
float LufsMeterPanel::Bar::levelToY (float v, float low, float high) const
{
    // Maps a level linearly into the bar, clamped to low..high. With low -15, high 2 and a 170 px
    // area whose bottom is at 200, -6.5 gives share 0.5 and y 115. A zero or negative span puts
    // every level at the bottom.
    const float span = high - low;
    const float share = span > 0.0f ? (juce::jlimit (low, high, v) - low) / span : 0.0f;
    return area.getBottom() - share * area.getHeight();
}

//==============================================================================
LufsMeterPanel::LufsMeterPanel (ILufsSource& lufsSource)
    : AudioVisualizerBase (8192, 1024),
      source (lufsSource),
      lufsPill ("LUFS", ColorPalette::textDimmed, 12.0f),
      luPill ("LU", ColorPalette::textDimmed, 12.0f)
{
    // paintContent fills the whole panel, so the window is not drawn under it.
    setOpaque (true);

    resetButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    resetButton.setTooltip ("Reset integrated LUFS, max trackers and histogram");
    // Reset only asks the source; the cleared values come back through the next
    // processDrainedData.
    resetButton.onClick = [this] { source.resetIntegratedLoudness(); };
    addAndMakeVisible (resetButton);

    for (auto* pill : { &lufsPill, &luPill })
    {
        pill->setRadioGroupId (kUnitRadioGroup);
        addAndMakeVisible (*pill);
    }
    // No notification is sent, so neither onClick nor chooseUnitMode runs during construction.
    lufsPill.setToggleState (true, juce::dontSendNotification);

    lufsPill.onClick = [this] { chooseUnitMode (false); };
    luPill.onClick = [this] { chooseUnitMode (true); };

    // Builds the tooltip from the current target; setTargetLufs rebuilds it whenever the target
    // changes.
    updateUnitToggleTooltip();
}

LufsMeterPanel::~LufsMeterPanel()
{
    // Stopped before the members are destroyed, so no later timer tick runs against them.
    stopTimer();
}

void LufsMeterPanel::pushStereoData (const juce::AudioBuffer<float>& block)
{
    AudioVisualizerBase::pushStereoData (block);
}

void LufsMeterPanel::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void LufsMeterPanel::setScaleRange (float low, float high)
{
    // Low is clamped to -60..6, and high to at least low + 6 and at most 12. For example, (0, 3)
    // becomes (0, 6), and a non-finite high becomes max(low + 6, 2).
    low = std::isfinite (low) ? juce::jlimit (-60.0f, 6.0f, low) : kDefaultScaleMin;
    high = std::isfinite (high) ? juce::jlimit (low + 6.0f, 12.0f, high) : std::max (low + 6.0f, kDefaultScaleMax);

    if (low != scaleMin || high != scaleMax)
    {
        scaleMin = low;
        scaleMax = high;
        repaint();
    }
}

void LufsMeterPanel::setTargetLufs (float target)
{
    // A non-finite target falls back to -7; any other value is clamped to -40..0 LUFS.
    target = std::isfinite (target) ? juce::jlimit (kMinTarget, kMaxTarget, target) : kDefaultTarget;

    if (target == targetLufs)
        return;

    targetLufs = target;
    updateUnitToggleTooltip();
    // Only LU mode draws the target and shows values relative to it, so absolute mode needs no
    // repaint.
    if (relativeMode)
        repaint();
}

void LufsMeterPanel::setRelativeMode (bool relative)
{
    // The pills are synced without notification and before the mode check, so the owner can
    // restore a stored mode without onRelativeModeChanged firing back.
    lufsPill.setToggleState (! relative, juce::dontSendNotification);
    luPill.setToggleState (relative, juce::dontSendNotification);

    if (relative != relativeMode)
    {
        relativeMode = relative;
        repaint();
    }
}

// The pills' path: unlike setRelativeMode, it reports the change to the owner and leaves the pill
// toggles as they are.
void LufsMeterPanel::chooseUnitMode (bool relative)
{
    if (relative == relativeMode)
        return;

    relativeMode = relative;
    if (onRelativeModeChanged)
        onRelativeModeChanged (relative);
    repaint();
}

void LufsMeterPanel::updateUnitToggleTooltip()
{
    const auto tip = "Absolute LUFS, or LU relative to " + juce::String (targetLufs, 1) + " LUFS (set in Meters preferences)";
    lufsPill.setTooltip (tip);
    luPill.setTooltip (tip);
}

void LufsMeterPanel::processDrainedData (int)
{
    // The meter measures every 100 ms and holds its values between: most ticks change
    // nothing, and a change repaints only the bar, card or row that shows it.
    const auto take = [] (float& shown, float value)
    {
        // NaN never equals itself, so two NaNs in a row count as no change and cause no repaint.
        const bool changed = shown != value && ! (std::isnan (shown) && std::isnan (value));
        shown = value;
        return changed;
    };
    // The integrated marker runs from 1 to 6 px right of the bar, which ends 2 px inside the
    // column, so it reaches 4 px into the 6 px gap.
    const auto barArea = barColumn.withWidth (barColumn.getWidth() + kColumnGap); // with the marker beside it

    bool bar = false;
    // onBar marks cards whose value the bar also draws: short-term fills it and integrated places
    // the marker.
    const auto card = [&] (int index, bool changed, bool onBar)
    {
        if (changed)
            repaintUncovered (cardBounds[(size_t) index]);
        bar = bar || (changed && onBar);
    };
    // A tracker change reaches the bar only when that metric is selected, since only then does the
    // bar draw its line.
    const auto tracker = [&] (int index, bool changed)
    {
        if (changed)
            repaintUncovered (metricBounds[(size_t) index]);
        bar = bar || (changed && selectedMetric == index);
    };

    // Card indices here must match the switch in cardReadout and the cardBounds that resized lays
    // out.
    card (0, take (shortTermLufs, source.getShortTermLufs()), true);
    card (1, take (integratedLufs, source.getIntegratedLufs()), true);
    card (2, take (loudnessRangeLu, source.getLoudnessRangeLu()), false);
    card (3, take (plrDb, source.getPlrDb()), false);
    card (4, take (averagePlrDb, source.getAveragePlrDb()), false);
    card (5, take (crestDb, source.getCrestFactorDb()), false);
    card (6, take (dcOffsetDb, source.getDcOffsetDb()), false);
    tracker (MomentaryMax, take (momentaryMaxLufs, source.getMomentaryMaxLufs()));
    tracker (ShortTermMax, take (shortTermMaxLufs, source.getShortTermMaxLufs()));
    tracker (PeakMax, take (peakMaxDb, source.getPeakMaxDb()));

    // The bar is repainted once, after all checks, however many of its values changed.
    if (bar)
        repaintUncovered (barArea);
}

//==============================================================================
juce::String LufsMeterPanel::formatLoudness (float v) const
{
    if (isAbsent (v))
        return "--";

    if (! relativeMode)
        return juce::String (v, 1);

    // In LU mode the shown number is the value minus the target, so -14 against a target of -7
    // shows -7.0.
    const float difference = v - targetLufs;
    if (! std::isfinite (difference))
        return "--";

    // Rounded to tenths before the sign is chosen, so a tiny negative difference prints +0.0 and
    // never -0.0. For example, target -7 with -7.04 gives -0.04, rounds to zero and shows +0.0.
    const double tenths = std::round (10.0 * (double) difference) / 10.0;
    if (std::abs (tenths) < 0.0001)
        return "+0.0";

    // Positive results get an explicit plus: -5.96 against -7 gives 1.04, shown as +1.0. Negative
    // results carry their own minus.
    return (tenths >= 0.0 ? "+" : "") + juce::String (tenths, 1);
}

juce::Colour LufsMeterPanel::colourForLufs (float v)
{
    // Judged on the absolute value even in LU mode: -1 and above is red, -8 up to -1 orange, -23
    // up to -8 green, and anything quieter is muted like an absent value.
    if (isAbsent (v)) return ColorPalette::textMuted;
    if (v >= -1.0f) return kRed;
    if (v >= -8.0f) return kOrange;
    if (v >= -23.0f) return kGreen;
    return ColorPalette::textMuted;
}

bool LufsMeterPanel::metricInfo (Metric metric, float& value, juce::String& text, juce::Colour& colour) const
{
    // Fills value, caption and colour for a tracker. It returns true only for a present value,
    // which is what lets the bar draw its line. An unknown metric sets the value to -100 and
    // returns false with text and colour untouched.
    const char* label = nullptr;
    switch (metric)
    {
        case MomentaryMax: value = momentaryMaxLufs; label = "MOM MAX"; break;
        case ShortTermMax: value = shortTermMaxLufs; label = "ST MAX"; break;
        case PeakMax:      value = peakMaxDb; label = "PEAK MAX"; break;
        default:           value = -100.0f; return false;
    }

    const bool isPeak = metric == PeakMax;
    // The colour is set before the absent check, so even an absent value leaves a muted colour for
    // the caller.
    colour = isPeak ? peakColour (value) : colourForLufs (value);

    if (isAbsent (value))
    {
        text = juce::String (label) + " --";
        return false;
    }

    if (isPeak)
        text = juce::String (label) + " " + juce::String (value, 1) + " dB";
    else
        text = juce::String (label) + " " + formatLoudness (value) + (relativeMode ? " LU" : " LUFS");

    return true;
}

juce::String LufsMeterPanel::targetBadgeText (int maxWidth) const
{
    const auto t = juce::String (targetLufs, 1);
    const auto font = boldFixed (10.0f * Typography::textScale);

    // Tries four texts from longest to shortest and returns the first that fits. An empty result
    // hides the badge and, through isOnBadge, also turns off its hover hint and drag.
    for (const auto& candidate : { "TARGET " + t + " LUFS", "TARGET " + t, t + " LUFS", t })
        if (JuceCompat::getStringWidth (font, candidate) <= (float) maxWidth)
            return candidate;

    return {};
}

//==============================================================================
void LufsMeterPanel::resized()
{
    auto inner = getLocalBounds().reduced (kMargin);

    auto header = inner.removeFromTop (kHeaderHeight);
    const auto resetSlot = header.removeFromRight (kResetSize);
    // The reset button takes the header's right edge, at most 18 px tall and centred in its slot.
    resetButton.setBounds (resetSlot.withSizeKeepingCentre (resetSlot.getWidth(), std::min (kResetSize, resetSlot.getHeight())));

    // The LUFS pill gets its content width, but at most half of what remains after the gap, so the
    // LU pill keeps room.
    const int lufsWidth = std::min (lufsPill.getContentWidth(), std::max (0, (header.getWidth() - kPillGap) / 2));
    lufsPill.setBounds (header.removeFromLeft (lufsWidth));
    header.removeFromLeft (kPillGap);
    luPill.setBounds (header.removeFromLeft (std::min (luPill.getContentWidth(), header.getWidth())));
    header.removeFromLeft (kBadgeGap);
    // Whatever header width the pills leave, minus a gap at each end, holds the target badge.
    badgeBounds = header.withTrimmedRight (kBadgeGap);

    inner.removeFromTop (kGapAboveDivider);
    // Recorded for paintContent, which draws the 1 px divider across the full width here.
    dividerY = inner.getY();
    inner.removeFromTop (1 + kGapBelowDivider);
    auto main = inner.withTrimmedBottom (kMargin);

    barColumn = main.removeFromLeft (kBarColumnWidth);
    main.removeFromLeft (kColumnGap);
    auto cards = main;

    // Cards grow from their smallest to their largest sizes as the column gets taller.
    const float f = (float) (cards.getHeight() - 379) / 59.0f;
    int big = 44, small = 35, gap = 8, row = 34;
    if (f > 1.0f)
    {
        big = 50; small = 40; gap = 12; row = 40;
    }
    else if (f >= 0.0f)
    {
        big = juce::roundToInt (44.0f + 6.0f * f);
        small = juce::roundToInt (35.0f + 5.0f * f);
        gap = juce::roundToInt (8.0f + 4.0f * f);
        row = juce::roundToInt (34.0f + 6.0f * f);
    }

    // Each card and row is at least as tall as its text at the current text size. When the
    // column is too short for that, spacing goes before any text is cut: first the gap, then
    // the room the growing sizes leave around the text, then the padding under the labels.
    const auto textHeight = [] (const ReadoutFonts& fonts)
    { return fonts.label.getHeight() + std::max (fonts.value.getHeight(), fonts.unit.getHeight()); };
    const float bigText = textHeight (cardFonts (true));
    const float smallText = textHeight (cardFonts (false));
    const float rowText = textHeight (trackerFonts());
    // Rounds text height plus padding up to whole pixels; the 0.01 slack keeps a height like
    // 30.004 at 30.
    const auto fit = [] (float text, int padding) { return (int) std::ceil (text + (float) padding - 0.01f); };

    const int available = cards.getHeight();
    // Total height without the card gap: two big cards, five small cards, one row per metric and
    // two tracker gaps.
    const auto blocks = [&] (int b, int s, int r) { return 2 * b + 5 * s + kNumMetrics * r + 2 * kTrackerGap; };
    // The gap from the growth step, kept as the ceiling for the gap if it has to shrink.
    const int specGap = gap;

    labelPadding = (float) kLabelPadding;
    big = std::max (big, fit (bigText, kLabelPadding));
    small = std::max (small, fit (smallText, kLabelPadding));
    row = std::max (row, fit (rowText, kLabelPadding));
    // Spacing is given up only when the text-sized blocks plus the gap overflow the column.
    if (blocks (big, small, row) + gap > available)
    {
        const int sizes[] = { big, small, row };
        // Padding is lowered one pixel at a time, re-fitting every block each time, until they fit
        // or padding reaches 0.
        for (int padding = kLabelPadding; padding >= 0 && blocks (big, small, row) > available; --padding)
        {
            labelPadding = (float) padding;
            big = fit (bigText, padding);
            small = fit (smallText, padding);
            row = fit (rowText, padding);
        }
        if (blocks (big, small, row) > available)
        {
            // Too short even without spacing: the sizes for the height, cut at the bottom.
            big = sizes[0];
            small = sizes[1];
            row = sizes[2];
            labelPadding = (float) kLabelPadding;
        }
        else
        {
            // The gap takes what the blocks leave, up to its earlier size. For example, 20 px left
            // with a gap of 8 keeps 8, and 5 px left gives 5.
            gap = std::clamp (available - blocks (big, small, row), 0, specGap);
        }
    }

    // Cards stack from the top and trackers from the bottom, so any spare height stays between
    // them.
    auto top = cards.removeFromTop (2 * big + gap + 5 * small);
    cardBounds[0] = top.removeFromTop (big);
    cardBounds[1] = top.removeFromTop (big);
    top.removeFromTop (gap);
    for (int i = 2; i < kNumCards; ++i)
        cardBounds[(size_t) i] = top.removeFromTop (small);

    auto bottom = cards.removeFromBottom (kNumMetrics * row + 2 * kTrackerGap);
    for (int i = 0; i < kNumMetrics; ++i)
    {
        metricBounds[(size_t) i] = bottom.removeFromTop (row);
        bottom.removeFromTop (kTrackerGap);
    }
}

LufsMeterPanel::Bar LufsMeterPanel::barGeometry() const
{
    // The bar starts 32 px into the column, leaving the left strip for scale labels and ticks, and
    // ends 2 px before its right edge, so a 48 px column gives a 14 px bar. A column under 30 px
    // gives a zero-width bar, and the bar is inset 6 px at top and bottom.
    const int width = barColumn.getWidth() < 30 ? 0 : std::max (0, barColumn.getWidth() - 34);
    return { juce::Rectangle<int> (barColumn.getX() + 32, barColumn.getY() + 6, width,
                                   std::max (0, barColumn.getHeight() - 12)).toFloat() };
}

//==============================================================================
void LufsMeterPanel::paintContent (juce::Graphics& g)
{
    // Built before the editor applies the stored theme, and kept across theme changes: the
    // pills, drawn after this, take the text colour of the theme in use.
    lufsPill.accentColour = ColorPalette::textDimmed;
    luPill.accentColour = ColorPalette::textDimmed;

    g.fillAll (ColorPalette::background);
    g.setColour (ColorPalette::border);
    g.fillRect (0, dividerY, getWidth(), 1);

    if (relativeMode)
    {
        // The badge is drawn only in LU mode, and only when one of its texts fits the badge
        // bounds.
        const auto badge = targetBadgeText (badgeBounds.getWidth());
        if (badge.isNotEmpty())
        {
            g.setColour (ColorPalette::secondaryAmber.withAlpha (0.9f));
            g.setFont (Typography::makeBoldFont (10.0f));
            g.drawText (badge, badgeBounds, juce::Justification::centredLeft, true);
        }
    }

    const auto bar = barGeometry();
    paintBar (g, bar);
    paintReadouts (g);
    paintTrackers (g);
}

void LufsMeterPanel::paintBar (juce::Graphics& g, const Bar& bar)
{
    const auto& a = bar.area;
    const auto y = [&] (float v) { return bar.levelToY (v, scaleMin, scaleMax); };

    g.setColour (ColorPalette::pillInactiveBg);
    g.fillRoundedRectangle (a, 2.0f);
    g.setColour (ColorPalette::border.withAlpha (0.4f));
    g.drawRoundedRectangle (a, 2.0f, 1.0f);

    // The fill runs from the short-term level down to the bottom; an absent level leaves only the
    // empty track.
    if (! isAbsent (shortTermLufs))
    {
        const float top = y (shortTermLufs);
        g.setColour (ColorPalette::primaryGreen);
        g.fillRoundedRectangle (juce::Rectangle<float>::leftTopRightBottom (a.getX(), top, a.getRight(), a.getBottom()), 2.0f);
    }

    // Computed in both modes because paintScale takes it, though only LU mode uses it.
    const float targetY = y (targetLufs);
    if (relativeMode)
    {
        auto colour = ColorPalette::secondaryAmber;
        // Inside the scale the target is a dashed line. Outside it, a dimmer arrow at the nearer
        // end points toward the target.
        if (targetLufs >= scaleMin && targetLufs <= scaleMax)
        {
            const float dashes[] = { 3.0f, 3.0f };
            g.setColour (colour.withAlpha (0.85f));
            g.drawDashedLine (juce::Line<float> (a.getX(), targetY, a.getRight(), targetY), dashes, 2, 1.0f);
        }
        else
        {
            colour = colour.withAlpha (0.6f);
            const float cx = a.getCentreX();
            juce::Path arrow;
            if (targetLufs < scaleMin)
                arrow.addTriangle (cx - 3.5f, a.getBottom() - 7.0f, cx + 3.5f, a.getBottom() - 7.0f, cx, a.getBottom() - 1.0f);
            else
                arrow.addTriangle (cx - 3.5f, a.getY() + 7.0f, cx + 3.5f, a.getY() + 7.0f, cx, a.getY() + 1.0f);
            g.setColour (colour);
            g.fillPath (arrow);
        }

        g.setColour (colour);
        g.setFont (Typography::makeBoldFont (11.0f));
        // Rounded to whole LUFS, so -14.5 prints -15 because lround rounds halves away from zero.
        // It sits in the same 24 px strip as the scale labels.
        g.drawText (juce::String (std::lround (targetLufs)), barColumn.getX(), juce::roundToInt (targetY) - 7, 24, 14,
                    juce::Justification::centredRight, false);
    }

    float value = 0.0f;
    juce::String text;
    juce::Colour colour;
    // The selected tracker draws a faint 3 px band with a 1 px line over it at its level. An
    // absent value draws nothing because metricInfo returns false.
    if (selectedMetric >= 0 && metricInfo ((Metric) selectedMetric, value, text, colour))
    {
        const float my = y (value);
        g.setColour (colour.withAlpha (0.25f));
        g.fillRect (juce::Rectangle<float> (a.getX(), my - 1.5f, a.getWidth(), 3.0f));
        g.setColour (colour.withAlpha (0.85f));
        g.fillRect (juce::Rectangle<float> (a.getX(), my - 0.5f, a.getWidth(), 1.0f));
    }

    // The scale is drawn after the fill and target so its ticks lie on top, and before the
    // integrated marker.
    paintScale (g, bar, targetY);

    if (! isAbsent (integratedLufs))
    {
        const float x0 = a.getRight() + 1.0f;
        const float yi = y (integratedLufs);
        juce::Path marker;
        // A left-pointing triangle 5 px wide and 10 px tall, its tip 1 px right of the bar at the
        // integrated level.
        marker.addTriangle (x0 + 5.0f, yi - 5.0f, x0 + 5.0f, yi + 5.0f, x0, yi);
        g.setColour (ColorPalette::secondaryAmber);
        g.fillPath (marker);
    }
}

float LufsMeterPanel::scaleLabelStep (float range, float barHeight)
{
    // A zero, negative or NaN range returns a step of 1.
    if (! (range > 0.0f))
        return 1.0f;

    // Returns the smallest step whose labels sit at least 14 px apart. For example, 17 dB over 170
    // px is 10 px per dB, so a step of 1 gives 10 px and a step of 2 gives 20 px, so 2 is chosen;
    // if no step fits, it returns 20.
    for (const float step : { 1.0f, 2.0f, 3.0f, 5.0f, 10.0f })
        if (step * barHeight / range >= 14.0f)
            return step;

    return 20.0f;
}

void LufsMeterPanel::paintScale (juce::Graphics& g, const Bar& bar, float targetY)
{
    const auto& a = bar.area;
    const float range = scaleMax - scaleMin;

    const float step = scaleLabelStep (range, a.getHeight());

    // LU mode counts label positions from the target, so the target itself falls on a step
    // multiple; absolute mode counts them from 0.
    const float offset = relativeMode ? targetLufs : 0.0f;
    // The step multiples inside the range. For example, -15..2 with step 2 in absolute mode gives
    // k from -7 to 1, so labels run from -14 to +2.
    const int first = (int) std::ceil ((scaleMin - offset) / step);
    const int last = (int) std::floor ((scaleMax - offset) / step);

    g.setFont (Typography::makeLightFont (12.0f));
    for (int k = first; k <= last; ++k)
    {
        const float n = (float) k * step;
        const float yy = bar.levelToY (n + offset, scaleMin, scaleMax);
        // In LU mode, labels within 9 px of the target are skipped so they do not collide with the
        // target's own label.
        if (yy < a.getY() - 1.0f || yy > a.getBottom() + 1.0f || (relativeMode && std::abs (yy - targetY) < 9.0f))
            continue;

        g.setColour (ColorPalette::border);
        g.fillRect (juce::Rectangle<float> ((float) barColumn.getX() + 29.0f, yy, 3.0f, 1.0f));

        const int whole = juce::roundToInt (n);
        g.setColour (ColorPalette::axisTextColor);
        // Positive labels get a plus sign; zero and negatives print plain.
        g.drawText ((whole >= 1 ? "+" : "") + juce::String (whole), barColumn.getX(), juce::roundToInt (yy) - 7, 24, 14,
                    juce::Justification::centredRight, false);
    }
}

LufsMeterPanel::Readout LufsMeterPanel::cardReadout (int index) const
{
    // Only the two loudness cards switch units in LU mode; range, dynamics, crest and DC offset
    // keep their own units and values.
    const juce::String loudnessUnit = relativeMode ? "LU" : "LUFS";

    switch (index)
    {
        case 0:  return { "SHORT TERM", formatLoudness (shortTermLufs), loudnessUnit, colourForLufs (shortTermLufs) };
        case 1:  return { "INTEGRATED", formatLoudness (integratedLufs), loudnessUnit, colourForLufs (integratedLufs) };
        case 2:  return { "LOUDNESS RANGE", oneDecimalOrDashes (loudnessRangeLu), "LU", ColorPalette::textBright };
        case 3:  return { "DYNAMICS", oneDecimalOrDashes (plrDb), "LU", ratioColour (plrDb) };
        case 4:  return { "AVG DYNAMICS", oneDecimalOrDashes (averagePlrDb), "LU", ratioColour (averagePlrDb) };
        case 5:  return { "CREST", oneDecimalOrDashes (crestDb), "dB", ratioColour (crestDb) };
        case 6:  return { "DC OFFSET", oneDecimalOrDashes (dcOffsetDb), "dB", dcOffsetColour (dcOffsetDb) };
        default: return {};
    }
}

LufsMeterPanel::Readout LufsMeterPanel::trackerReadout (int index) const
{
    // The two loudness trackers follow the LU mode; peak max always stays in dB.
    const juce::String loudnessUnit = relativeMode ? "LU" : "LUFS";

    switch (index)
    {
        case MomentaryMax: return { "MOMENTARY MAX", formatLoudness (momentaryMaxLufs), loudnessUnit, colourForLufs (momentaryMaxLufs) };
        case ShortTermMax: return { "SHORT TERM MAX", formatLoudness (shortTermMaxLufs), loudnessUnit, colourForLufs (shortTermMaxLufs) };
        case PeakMax:      return { "PEAK MAX", oneDecimalOrDashes (peakMaxDb), "dB", peakColour (peakMaxDb) };
        default:           return {};
    }
}

void LufsMeterPanel::paintReadouts (juce::Graphics& g)
{
    for (int i = 0; i < kNumCards; ++i)
    {
        const auto area = cardBounds[(size_t) i].toFloat();
        if (area.isEmpty())
            continue;

        const auto card = cardReadout (i);
        const auto fonts = cardFonts (i < 2);
        const auto placed = placeReadout (area, fonts, labelPadding, card.label, card.value, card.unit);

        // Clipped to the card's own bounds, so text in a squeezed card is cut there instead of
        // spilling into its neighbours.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (cardBounds[(size_t) i]);

        // Only the integrated card gets a background and the lighter label.
        const bool highlighted = i == 1;
        if (highlighted)
        {
            g.setColour (ColorPalette::pillInactiveBg);
            g.fillRoundedRectangle (area.reduced (1.0f), 4.0f);
        }

        g.setFont (fonts.label);
        g.setColour (highlighted ? ColorPalette::textLight : ColorPalette::textMuted);
        g.drawText (card.label, placed.labelRow, juce::Justification::centred, true);

        drawValueAndUnit (g, placed, fonts, card.value, card.colour, card.unit);
    }
}

void LufsMeterPanel::paintTrackers (juce::Graphics& g)
{
    const auto fonts = trackerFonts();

    for (int i = 0; i < kNumMetrics; ++i)
    {
        const auto area = metricBounds[(size_t) i].toFloat();
        if (area.isEmpty())
            continue;

        const auto row = trackerReadout (i);
        const auto placed = placeReadout (area, fonts, labelPadding, row.label, row.value, row.unit);

        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (metricBounds[(size_t) i]);

        g.setColour (ColorPalette::pillInactiveBg);
        g.fillRoundedRectangle (area, 10.0f);

        if (selectedMetric == i)
        {
            float value = 0.0f;
            juce::String text;
            juce::Colour colour;
            // Only the colour is used here, so an absent selected value still tints its row, in
            // the muted colour.
            metricInfo ((Metric) i, value, text, colour);
            g.setColour (colour.withAlpha (0.22f));
            g.fillRoundedRectangle (area, 10.0f);
        }

        g.setFont (fonts.label);
        g.setColour (ColorPalette::textMuted);
        g.drawText (row.label, placed.labelRow, juce::Justification::centred, true);

        drawValueAndUnit (g, placed, fonts, row.value, row.colour, row.unit);
    }
}

std::vector<LufsMeterPanel::TextBox> LufsMeterPanel::textBoxes() const
{
    // Lists every label, value and unit box as placeReadout lays it out for painting. Each box is
    // tagged with its owner: cards by index, then trackers offset by kNumCards. Because it uses
    // the same fonts, padding and texts as the paint code, the boxes match what is drawn.
    std::vector<TextBox> boxes;
    const auto add = [&boxes] (int owner, const ReadoutPlacement& p, const Readout& r)
    {
        boxes.push_back ({ p.label, r.label, owner });
        boxes.push_back ({ p.value, r.value, owner });
        boxes.push_back ({ p.unit, r.unit, owner });
    };

    for (int i = 0; i < kNumCards; ++i)
    {
        const auto r = cardReadout (i);
        add (i, placeReadout (cardBounds[(size_t) i].toFloat(), cardFonts (i < 2), labelPadding, r.label, r.value, r.unit), r);
    }
    for (int i = 0; i < kNumMetrics; ++i)
    {
        const auto r = trackerReadout (i);
        add (kNumCards + i, placeReadout (metricBounds[(size_t) i].toFloat(), trackerFonts(), labelPadding, r.label, r.value, r.unit), r);
    }
    return boxes;
}

//==============================================================================
bool LufsMeterPanel::isOnBadge (juce::Point<int> p) const
{
    // The badge only counts where it is actually drawn: in LU mode and with a text that fits.
    return relativeMode && targetBadgeText (badgeBounds.getWidth()).isNotEmpty() && badgeBounds.contains (p);
}

void LufsMeterPanel::setBadgeHint()
{
    hintHandle = hintManager->setHint ("DRAG", "LU target " + juce::String (targetLufs, 1) + " LUFS  |  also in Meters tab",
                                       HintManager::Hover);
    // Records which hint the handle holds, so updateHoverHint swaps hints only when the pointer
    // crosses the badge edge.
    hintOnBadge = true;
}

void LufsMeterPanel::updateHoverHint (juce::Point<int> p)
{
    const bool onBadge = isOnBadge (p);
    // The resize cursor also stays during a drag that has moved off the badge.
    setMouseCursor (onBadge || draggingTarget ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);

    // Returns early when the fitting hint is already held; a handle that no longer holds a hint is
    // set again.
    if (hintManager == nullptr || (onBadge == hintOnBadge && hintHandle.holdsHint()))
        return;

    if (onBadge)
    {
        setBadgeHint();
    }
    else
    {
        hintHandle = hintManager->setHint ("HOVER", "M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342", HintManager::Hover);
        hintOnBadge = false;
    }
}

void LufsMeterPanel::mouseEnter (const juce::MouseEvent& e)
{
    updateHoverHint (e.getPosition());
}

void LufsMeterPanel::mouseMove (const juce::MouseEvent& e)
{
    updateHoverHint (e.getPosition());
}

void LufsMeterPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // A press on the badge starts a target drag and does not also select a tracker.
    if (isOnBadge (p))
    {
        draggingTarget = true;
        // Each move sets the target from this starting value plus the total drag, so rounding does
        // not add up over many moves.
        dragStartTarget = targetLufs;
        return;
    }

    for (int r = 0; r < kNumMetrics; ++r)
    {
        if (metricBounds[(size_t) r].contains (p))
        {
            // Clicking the selected tracker clears the selection; clicking another row selects
            // that row instead.
            selectedMetric = selectedMetric == r ? -1 : r;
            repaint();
            return;
        }
    }
}

void LufsMeterPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! draggingTarget)
        return;

    const int dy = e.getDistanceFromDragStartY();
    // Dragging up gives a negative dy and raises the target. For example, dy -10 gives round(2.5)
    // = 3 steps, or +1.5 LU; setTargetLufs then clamps the result to -40..0.
    const float steps = std::round (-(float) dy / kDragPixelsPerStep);
    const float before = targetLufs;
    setTargetLufs (dragStartTarget + kDragStepLu * steps);

    // Sends no callback and no new hint when clamping or rounding left the target unchanged.
    if (targetLufs == before)
        return;

    // Sets the hint again so its text shows the new target.
    if (hintManager != nullptr)
        setBadgeHint();
    if (onTargetLufsChanged)
        onTargetLufsChanged (targetLufs);
}

void LufsMeterPanel::mouseUp (const juce::MouseEvent& e)
{
    if (! draggingTarget)
        return;

    draggingTarget = false;
    // Refreshes cursor and hint for the release point, which may be off the badge.
    updateHoverHint (e.getPosition());
}

void LufsMeterPanel::mouseExit (const juce::MouseEvent&)
{
    // Resets the handle and the flag, so the next mouseEnter sets a hint afresh. During a drag the
    // cursor stays a resize cursor.
    hintHandle = HintManager::HintHandle();
    hintOnBadge = false;
    if (! draggingTarget)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}
