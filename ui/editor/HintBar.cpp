/*
 * Draws the bottom bar: the current hint on the left and five dropdown pills with their labels and
 * dividers, laid out from the right edge. resized fills labelBounds, which paint, reservedWidth
 * and getHintArea then read, so the hint area is only correct after a layout. showHint receives
 * content from the editor's hint route and repaints only on change. setHintManager makes the bar a
 * mouse listener on each pill, so hovering a pill posts a Hover hint whose handle lives in
 * hoverHint. showAnalyserSettings maps analyser values to pill indices; wireAnalyserPills also
 * installs handlers that map indices back, apply them and save.
 */
#include "ui/editor/HintBar.h"

#include "core/AnalyzerSettings.h"
#include "ui/views/AnalyzerSettingsStore.h"
#include "ui/look/CaptionTables.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/views/ISpectrumDisplaySettings.h"

#include <cmath>

namespace
{
constexpr float kFontHeight = 12.0f;
constexpr int kFftPillRightEdgeOffset = 84; // the FFT pill's x from the right: 20 + 64
// The label box ends this many pixels left of its pill.
constexpr int kLabelGap = 4;
constexpr int kReservedPadding = 8;
constexpr float kDecayTolerance = 0.001f;
constexpr float kSlopeTolerance = 0.01f;

// Shown for analyser values that none of the options holds.
constexpr int kOverlapFallbackIndex = 1; // 4x
constexpr int kDecayFallbackIndex = 2;   // "Med"
constexpr int kSlopeFallbackIndex = 0;   // "0"

const std::array<const char*, HintBar::kNumPills> labels { "FFT", "OVL", "DCY", "SLP", "SMT" };

const std::array<const char*, HintBar::kNumPills> hoverTexts {
    "FFT size  |  large = fine lows",
    "FFT overlap  |  higher = smoother, more CPU",
    "Peak decay speed",
    "Spectrum tilt (dB/oct)",
    "Octave smoothing",
};

// Each entry is the FFT size for an order, so an order of 11 gives "2048".
juce::StringArray fftOptions()
{
    juce::StringArray options;
    for (const auto order : PillValues::kFftOrders)
        options.add (juce::String (1 << order));
    return options;
}

juce::StringArray overlapOptions()
{
    juce::StringArray options;
    for (const auto factor : PillValues::kOverlapFactors)
        options.add (juce::String (factor) + "x");
    return options;
}

// Returns the first entry within the tolerance of the value, so a value within 0.001 of a decay
// entry counts as that entry; with no match it returns the fallback.
template <size_t N>
int indexWithin (const std::array<float, N>& values, float value, float tolerance, int fallback) noexcept
{
    for (size_t i = 0; i < N; ++i)
        if (std::abs (value - values[i]) < tolerance)
            return (int) i;
    return fallback;
}

// Clamps the index into the table, so an out-of-range pill index picks the first or last entry
// instead of reading past the array.
template <typename Table>
auto entryAt (const Table& table, int index) noexcept
{
    return table[(size_t) juce::jlimit (0, (int) table.size() - 1, index)];
}
}

HintBar::HintBar()
    : fftPill (fftOptions(), ColorPalette::blueAccent),
      overlapPill (overlapOptions(), ColorPalette::blueAccent),
      decayPill ({ "Off", "Fast", "Med", "Slow" }, ColorPalette::blueAccent),
      slopePill ({ "0", "+1.5", "+3", "+4.5", "+6" }, ColorPalette::blueAccent),
      smoothingPill ({ "Off", "1/3", "1/6", "1/12" }, ColorPalette::blueAccent)
{
    // The bar takes no clicks itself, but its pills still do.
    setInterceptsMouseClicks (false, true);

    for (auto* pill : pills())
        addAndMakeVisible (*pill);

    for (auto* divider : { &slopeSmoothingDivider, &decaySlopeDivider, &overlapDecayDivider, &fftOverlapDivider })
        addAndMakeVisible (*divider);
}

HintBar::~HintBar()
{
    // Released first, so a hover hint still posted is taken off the stack before the bar goes.
    hoverHint = HintManager::HintHandle();

    for (auto* pill : pills())
        pill->removeMouseListener (this);
}

std::array<DropdownPill*, HintBar::kNumPills> HintBar::pills() noexcept
{
    return { &fftPill, &overlapPill, &decayPill, &slopePill, &smoothingPill };
}

void HintBar::setHintManager (HintManager& manager)
{
    hintManager = &manager;

    for (auto* pill : pills())
        pill->addMouseListener (this, false);
}

// Equal content returns false with no repaint, so repeated notifications of the same top hint cost
// nothing.
bool HintBar::showHint (const HintManager::HintContent& content)
{
    if (content.title == title && content.text == text)
        return false;

    title = content.title;
    text = content.text;
    repaint();
    return true;
}

void HintBar::setAnalyserPillsVisible (bool visible)
{
    for (auto* pill : pills())
        pill->setVisible (visible);

    for (auto* divider : { &slopeSmoothingDivider, &decaySlopeDivider, &overlapDecayDivider, &fftOverlapDivider })
        divider->setVisible (visible);

    repaint();
}

// Takes the table's orders as consecutive from its front entry: if the front were 10, order 12
// gives index 2. Orders outside the table are clamped to the first or last pill entry.
int HintBar::fftIndexFor (int fftOrder) noexcept
{
    return juce::jlimit (0, (int) PillValues::kFftOrders.size() - 1, fftOrder - PillValues::kFftOrders.front());
}

int HintBar::overlapIndexFor (int overlapFactor) noexcept
{
    for (size_t i = 0; i < PillValues::kOverlapFactors.size(); ++i)
        if (PillValues::kOverlapFactors[i] == overlapFactor)
            return (int) i;
    return kOverlapFallbackIndex;
}

int HintBar::decayIndexFor (float decay) noexcept
{
    return indexWithin (PillValues::kDecayValues, decay, kDecayTolerance, kDecayFallbackIndex);
}

int HintBar::slopeIndexFor (float dbPerOctave) noexcept
{
    return indexWithin (PillValues::kSlopeValues, dbPerOctave, kSlopeTolerance, kSlopeFallbackIndex);
}

// Clamped to the four smoothing options, 0 to 3.
int HintBar::smoothingIndexFor (int mode) noexcept
{
    return juce::jlimit (0, 3, mode);
}

// setSelectedIndex is used without firing onSelect, so showing values here never writes settings
// back.
void HintBar::showAnalyserSettings (const IFftSettings& analyser)
{
    fftPill.setSelectedIndex (fftIndexFor (analyser.getFftOrder()));
    overlapPill.setSelectedIndex (overlapIndexFor (analyser.getOverlapFactor()));
    decayPill.setSelectedIndex (decayIndexFor (analyser.getCurveDecay()));
    slopePill.setSelectedIndex (slopeIndexFor (analyser.getSlope()));
    smoothingPill.setSelectedIndex (smoothingIndexFor ((int) analyser.getSmoothing()));
}

// The handlers keep only the analyser's address, so it must outlive them.
void HintBar::wireAnalyserPills (ISpectrumDisplaySettings& analyser)
{
    showAnalyserSettings (analyser);

    // Each choice goes to the analyser and is stored at once, with the rest of its settings.
    auto* target = &analyser;
    fftPill.onSelect = [target] (int i)
    {
        target->setFftOrder (entryAt (PillValues::kFftOrders, i));
        AnalyzerSettings::save (*target);
    };
    overlapPill.onSelect = [target] (int i)
    {
        // The chosen factor is clamped to 2..64 before it reaches the analyser.
        target->setOverlapFactor (juce::jlimit (2, 64, (int) entryAt (PillValues::kOverlapFactors, i)));
        AnalyzerSettings::save (*target);
    };
    decayPill.onSelect = [target] (int i)
    {
        target->setCurveDecay (juce::jlimit (0.0f, 1.0f, entryAt (PillValues::kDecayValues, i)));
        AnalyzerSettings::save (*target);
    };
    slopePill.onSelect = [target] (int i)
    {
        target->setSlope (juce::jlimit (-9.0f, 9.0f, entryAt (PillValues::kSlopeValues, i)));
        AnalyzerSettings::save (*target);
    };
    smoothingPill.onSelect = [target] (int i)
    {
        // The pill index is clamped to 0..3 before it is cast to SmoothingMode.
        target->setSmoothing (static_cast<SmoothingMode> (smoothingIndexFor (i)));
        AnalyzerSettings::save (*target);
    };
}

juce::Rectangle<int> HintBar::getLabelBounds (int pill) const
{
    return juce::isPositiveAndBelow (pill, kNumPills) ? labelBounds[(size_t) pill] : juce::Rectangle<int>();
}

const VerticalDivider& HintBar::getDivider (int leftPill) const
{
    switch (leftPill)
    {
        case 0:  return fftOverlapDivider;
        case 1:  return overlapDecayDivider;
        case 2:  return decaySlopeDivider;
        // Any index other than 0, 1 or 2 gets the SLP | SMT divider.
        default: return slopeSmoothingDivider;
    }
}

// Example at width 800 with SMT visible: its label starts at x 220, so 800 − 220 + 8 = 588 pixels
// are kept for the pills. Only the SMT, SLP and DCY pills are checked; when none of these is
// visible nothing is reserved.
int HintBar::reservedWidth() const
{
    // The pills are laid out from the right, so the leftmost visible one decides.
    const auto reservedUpTo = [this] (int pill) { return getWidth() - labelBounds[(size_t) pill].getX() + kReservedPadding; };

    if (smoothingPill.isVisible())
        return reservedUpTo (4);
    if (slopePill.isVisible())
        return reservedUpTo (3);
    if (decayPill.isVisible())
        return reservedUpTo (2);
    return 0;
}

juce::Rectangle<int> HintBar::getHintArea() const
{
    // Continuing the example: 800 − 24 − 588 leaves the hint 188 pixels wide. Both subtractions
    // are floored at zero, so a narrow bar gives an empty area, not a negative one.
    const auto width = juce::jmax (0, juce::jmax (0, getWidth() - 2 * kHintInset) - reservedWidth());
    return { kHintInset, 0, width, juce::jmax (0, getHeight()) };
}

// Events from the bar itself are ignored; only the pills it listens to post hints.
void HintBar::mouseEnter (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    const auto all = pills();
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (e.eventComponent == all[i])
        {
            // Assigning the new handle releases the old one, so at most one hover hint from this
            // bar is posted. At Hover priority it queues behind any Status hint.
            hoverHint = hintManager->setHint ("CLICK", hoverTexts[i], HintManager::Priority::Hover);
            return;
        }
    }
}

void HintBar::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this || hintManager == nullptr)
        return;

    // An empty handle replaces the held one, which removes the hover hint from the stack.
    hoverHint = HintManager::HintHandle();
}

void HintBar::paint (juce::Graphics& g)
{
    // Built before the editor applies the stored theme, and kept across theme changes: the
    // pills, drawn after this, take the accent of the theme in use.
    for (auto* pill : pills())
        pill->accentColour = ColorPalette::blueAccent;

    g.fillAll (ColorPalette::background.withAlpha (0.95f));

    const auto area = getHintArea();
    const auto boldFont = Typography::makeBoldFont (kFontHeight);

    juce::AttributedString hint;
    hint.setJustification (juce::Justification::centredLeft);
    hint.setWordWrap (juce::AttributedString::byWord);
    hint.setLineSpacing (0.0f);
    // The title is followed by two spaces and drawn in bold before the text.
    if (title.isNotEmpty())
        hint.append (title + "  ", boldFont, ColorPalette::textBright);
    if (text.isNotEmpty())
        hint.append (text, Typography::makeFixedFont (kFontHeight * Typography::textScale), ColorPalette::textMuted);

    // With no room or no content the layout step is skipped.
    if (area.getWidth() > 0 && area.getHeight() > 0 && hint.getNumAttributes() > 0)
    {
        juce::TextLayout layout;
        layout.createLayout (hint, (float) area.getWidth(), (float) area.getHeight());
        layout.draw (g, area.toFloat());
    }

    g.setFont (boldFont);
    g.setColour (ColorPalette::textMuted);
    const auto all = pills();
    // Labels are drawn only for visible pills, so hiding the pills also hides their labels.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i]->isVisible())
            g.drawText (labels[i], labelBounds[i], juce::Justification::centredRight, true);
}

// Example at width 800: pill 0 is at x 716 with its label at 684 and its divider at 672..684. Pill
// 1 is at 600..664, which leaves the 8-pixel gap before that divider. Each further pill sits
// kGroupWidth (116) more to the left.
void HintBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto y = (h - kPillHeight) / 2;

    // Entry i sits left of pill i's label, between pill i and pill i + 1.
    const std::array<VerticalDivider*, kNumPills - 1> dividersRightOf {
        &fftOverlapDivider, &overlapDecayDivider, &decaySlopeDivider, &slopeSmoothingDivider
    };

    const auto all = pills();
    for (int i = 0; i < kNumPills; ++i)
    {
        const auto pillX = w - kFftPillRightEdgeOffset - i * kGroupWidth;
        const auto labelX = pillX - kLabelGap - kLabelWidth;
        all[(size_t) i]->setBounds (pillX, y, kPillWidth, kPillHeight);
        labelBounds[(size_t) i] = { labelX, 0, kLabelWidth, h };

        if (i < kNumPills - 1)
            dividersRightOf[(size_t) i]->setBounds (labelX - kDividerWidth, 0, kDividerWidth, h);
    }

    // A divider shows only when the pills on both sides of it are visible.
    for (int i = 0; i < kNumPills - 1; ++i)
        dividersRightOf[(size_t) i]->setVisible (all[(size_t) i]->isVisible() && all[(size_t) i + 1]->isVisible());

    repaint();
}
