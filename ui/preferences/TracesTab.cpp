/*
 * Edits the four trace colours, indexed 0 to 3 in kCaptions order, and holds the curve stacking
 * panel. Colour edits go straight to ISpectrumDisplaySettings through setColour, then to the
 * caller's handler. The swatches are read back from the analyser by syncSwatches after a revert, a
 * reset or a theme change. The colours seen at construction are what revert restores. The stacking
 * panel exists only when a draw order is supplied, and reset restores both the colours and the
 * built-in stacking order.
 */
#include "ui/preferences/TracesTab.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"
#include "ui/views/ISpectrumDisplaySettings.h"

namespace
{
// Both arrays follow the index order of setColour and getColour. kColourKeys must match the names
// the settings store writes before its "_<theme>" suffix.
const char* const kCaptions[] = { "Primary", "Secondary", "Reference P", "Reference S" };
const char* const kColourKeys[] = { "midColour", "sideColour", "refMidColour", "refSideColour" };

constexpr int kInset = 8;
constexpr int kHeaderHeight = 30;
constexpr int kGap = 4;
constexpr int kCardGap = 8;
constexpr int kColoursCardHeight = 182;
// Left free at the bottom for the panel's buttons.
constexpr int kButtonBand = 38;
constexpr int kLabelWidth = 120;
}

TracesTab::TracesTab (ISpectrumDisplaySettings& settingsToUse,
                      std::function<void()>* coloursPort,
                      CurveOrderViews views)
    : settings (settingsToUse),
      onTraceColoursChanged (coloursPort),
      curveOrderViews (std::move (views))
{
    // Snapshot of the colours at tab creation; revert writes these back.
    for (int i = 0; i < numColours; ++i)
        initialColours[(size_t) i] = getColour (i);

    coloursHeader.setJustificationType (juce::Justification::centredLeft);
    stackingHeader.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (coloursHeader);
    addAndMakeVisible (stackingHeader);

    for (int i = 0; i < numColours; ++i)
    {
        auto& label = swatchLabels[(size_t) i];
        label.setText (kCaptions[i], juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (label);

        auto& swatch = swatches[(size_t) i];
        swatch.setSwatchColour (initialColours[(size_t) i]);
        // i is captured by value, so each swatch writes its own slot.
        swatch.onColourChanged = [this, i] (juce::Colour c)
        {
            setColour (i, c);
            reportColoursChanged();
        };
        addAndMakeVisible (swatch);
    }

    // The panel is built only when there is a draw order to edit; resetToDefaults relies on this
    // before it dereferences spectrumOrder.
    if (curveOrderViews.spectrumOrder != nullptr)
    {
        curveOrderPanel = std::make_unique<CurveOrderPanel> (curveOrderViews);
        addAndMakeVisible (*curveOrderPanel);
    }
}

TracesTab::~TracesTab() = default;

void TracesTab::setColour (int index, juce::Colour colour)
{
    // Any index other than 0, 1 or 2 lands on the reference secondary colour, so callers keep to
    // 0..numColours-1.
    switch (index)
    {
        case 0: settings.setPrimaryColour (colour); break;
        case 1: settings.setSecondaryColour (colour); break;
        case 2: settings.setRefPrimaryColour (colour); break;
        default: settings.setRefSecondaryColour (colour); break;
    }
}

juce::Colour TracesTab::getColour (int index) const
{
    switch (index)
    {
        case 0: return settings.getPrimaryColour();
        case 1: return settings.getSecondaryColour();
        case 2: return settings.getRefPrimaryColour();
        default: return settings.getRefSecondaryColour();
    }
}

void TracesTab::reportColoursChanged()
{
    if (onTraceColoursChanged != nullptr && *onTraceColoursChanged)
        (*onTraceColoursChanged)();
}

void TracesTab::syncSwatches()
{
    for (int i = 0; i < numColours; ++i)
    {
        swatches[(size_t) i].setSwatchColour (getColour (i));
        swatches[(size_t) i].repaint();
    }
}

void TracesTab::revert()
{
    for (int i = 0; i < numColours; ++i)
        setColour (i, initialColours[(size_t) i]);
    syncSwatches();
    reportColoursChanged();
    // The stacking is not reverted: the list stores it at every drop.
}

void TracesTab::resetToDefaults()
{
    {
        // The inner block ends the properties handle before the analyser and the stacking are
        // touched.
        AnalyzerSettings::ScopedProperties props;
        if (props)
        {
            // Removes the stored colours of themes 0, 1 and 2, using keys such as "midColour_2",
            // so no theme keeps a stored colour.
            for (int theme = 0; theme < 3; ++theme)
                for (const char* name : kColourKeys)
                    props->removeValue (juce::String (name) + "_" + juce::String (theme));
            props->saveIfNeeded();
        }
    }

    settings.setPrimaryColour (ColorPalette::primaryGreen);
    settings.setSecondaryColour (ColorPalette::secondaryAmber);
    settings.setRefPrimaryColour (ColorPalette::refPrimaryBlue);
    settings.setRefSecondaryColour (ColorPalette::refSecondaryPink);
    syncSwatches();
    reportColoursChanged();

    if (curveOrderPanel != nullptr)
    {
        // The stacking is restored in this order: the shared draw order is replaced, its change
        // handler runs if one is set, the order is stored, and the panel's views are brought in
        // line.
        const CurveDrawOrder builtIn { CurveDrawOrder::Primary, CurveDrawOrder::Secondary, CurveDrawOrder::Ghost,
                                       CurveDrawOrder::PeakHold, CurveDrawOrder::ReferenceLines };
        *curveOrderViews.spectrumOrder = builtIn;
        if (curveOrderViews.spectrumOrderChanged)
            curveOrderViews.spectrumOrderChanged();
        builtIn.save();
        curveOrderPanel->syncScopeView (builtIn);
        curveOrderPanel->refreshDisplayOrder();
    }
}

void TracesTab::applyTheme()
{
    for (auto& label : swatchLabels)
        styleCaption (label);
    styleHeading (coloursHeader);
    styleHeading (stackingHeader);
    // Re-read so the swatches show the analyser's colours after a theme switch.
    syncSwatches();
    if (curveOrderPanel != nullptr)
        curveOrderPanel->repaint();
}

void TracesTab::resized()
{
    cards.clear();
    juce::Rectangle<int> rest (0, 0, getWidth(), getHeight());

    // Colours card: 182 minus 16 is 166; the 30-pixel header and four gaps of 4 leave 120 for four
    // rows.
    const auto coloursCard = takeTop (rest, kColoursCardHeight);
    cards.push_back (coloursCard);
    auto inner = coloursCard.reduced (kInset);
    coloursHeader.setBounds (takeTop (inner, kHeaderHeight));
    for (int i = 0; i < numColours; ++i)
    {
        takeTop (inner, kGap);
        layoutRow (inner, swatchLabels[(size_t) i], swatches[(size_t) i], kLabelWidth);
    }

    takeTop (rest, kCardGap);
    // The stacking card takes what is left apart from kButtonBand. For example, a 500-pixel tab
    // leaves 500 - 182 - 8 = 310, so the card is 272 high.
    const auto stackingCard = takeTop (rest, rest.getHeight() - kButtonBand);
    cards.push_back (stackingCard);
    auto stackingInner = stackingCard.reduced (kInset);
    stackingHeader.setBounds (takeTop (stackingInner, kHeaderHeight));
    takeTop (stackingInner, kGap);
    if (curveOrderPanel != nullptr)
        curveOrderPanel->setBounds (stackingInner);
}
