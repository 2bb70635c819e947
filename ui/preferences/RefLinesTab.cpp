/*
 * Guideline editor with a fixed pool of maxLines Row components. Rows are shown only for indices
 * below the settings' line count. Each row's controls write straight into ISpectrumDisplaySettings
 * by index. Add and remove change the settings' list and then call syncRowsFromSettings, which
 * refills every row silently and lays the tab out again. The constructor snapshots the opening
 * lines for revert, and revert and resetToDefaults both go through applyLines.
 */
#include "ui/preferences/RefLinesTab.h"

#include "ui/look/ColorPalette.h"
#include "ui/views/ISpectrumDisplaySettings.h"

namespace
{
constexpr int kInset = 8;
constexpr int kHeaderHeight = 18;
constexpr int kLeadColumns = 60; // above the toggle and the swatch
constexpr int kSliderWidth = 140;
constexpr int kGap = 4;
// One row per line, kRowGap apart.
constexpr int kRowHeight = 30;
constexpr int kRowGap = 8;
constexpr int kAddWidth = 74;
constexpr int kToggleWidth = 26;
constexpr int kSwatchWidth = 26;
constexpr int kRemoveSize = 20;

// Takes up to `amount` off the left of `area`, never more than it holds.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount)
{
    // The amount is clamped to between 0 and the remaining width, so a negative amount takes
    // nothing.
    return area.removeFromLeft (juce::jlimit (0, juce::jmax (0, area.getWidth()), amount));
}
}

RefLinesTab::Row::Row()
    : remove ("x", ColorPalette::textBright)
{
    setComponentID ("velmo.guidelineRow");

    slope.setSliderStyle (juce::Slider::LinearHorizontal);
    slope.setTextBoxStyle (juce::Slider::TextBoxRight, false, 46, 20);
    // Slope runs from -12 to 12 in 0.1 steps, shown with one decimal. The anchor runs from -60 to
    // 12 dB in whole steps.
    slope.setRange (-12.0, 12.0, 0.1);
    slope.setNumDecimalPlacesToDisplay (1);

    anchor.setSliderStyle (juce::Slider::LinearHorizontal);
    anchor.setTextBoxStyle (juce::Slider::TextBoxRight, false, 46, 20);
    anchor.setRange (-60.0, 12.0, 1.0);
    anchor.setNumDecimalPlacesToDisplay (0);
    anchor.setTextValueSuffix ("dB");

    label.setMultiLine (false);
    label.setJustification (juce::Justification::centredLeft);
    remove.setClickingTogglesState (false);

    // The casts give the initializer list a single element type.
    for (juce::Component* c : { (juce::Component*) &enable, (juce::Component*) &colour, (juce::Component*) &slope,
                                (juce::Component*) &anchor, (juce::Component*) &label, (juce::Component*) &remove })
        addAndMakeVisible (c);
}

// Fixed columns from the left. In a 500 px row they use 26 + 4 + 26 + 4 + 140 + 4 + 140 + 4 = 348
// px, leaving 152. Remove is centred in the last 20 px, and the label gets 152 - 20 - 4 = 128.
void RefLinesTab::Row::resized()
{
    auto area = getLocalBounds();
    enable.setBounds (takeLeft (area, kToggleWidth));
    takeLeft (area, kGap);
    colour.setBounds (takeLeft (area, kSwatchWidth));
    takeLeft (area, kGap);
    slope.setBounds (takeLeft (area, kSliderWidth));
    takeLeft (area, kGap);
    anchor.setBounds (takeLeft (area, kSliderWidth));
    takeLeft (area, kGap);

    const int rest = area.getWidth();
    const int buttonColumn = juce::jmin (rest, kRemoveSize);
    const auto column = area.withTrimmedLeft (rest - buttonColumn);
    // The button is always 20x20, even when the column is narrower.
    remove.setBounds (juce::Rectangle<int> (kRemoveSize, kRemoveSize).withCentre (column.getCentre()));
    label.setBounds (area.withWidth (juce::jmax (0, rest - kRemoveSize - kGap)));
}

RefLinesTab::RefLinesTab (ISpectrumDisplaySettings& settingsToUse)
    : addButton ("+ Add", ColorPalette::textBright),
      settings (settingsToUse)
{
    // Rows start hidden. syncRowsFromSettings shows the ones in use.
    for (auto& row : rows)
        addChildComponent (row);
    addButton.setClickingTogglesState (false);
    addAndMakeVisible (addButton);

    // Clamped to the pool size, so lines past maxLines are not recorded and revert cannot restore
    // them.
    initialLineCount = juce::jlimit (0, maxLines, settings.getReferenceLineCount());
    for (int i = 0; i < initialLineCount; ++i)
    {
        auto& line = initialLines[(size_t) i];
        line.enabled = settings.isReferenceLineEnabled (i);
        line.slope = settings.getReferenceLineSlope (i);
        line.anchorDb = settings.getReferenceLineAnchorDb (i);
        line.colour = settings.getReferenceLineColour (i);
        line.label = settings.getReferenceLineLabel (i);
    }

    for (auto* header : { &slopeHeader, &anchorHeader, &labelHeader })
        addAndMakeVisible (header);

    for (int i = 0; i < maxLines; ++i)
    {
        auto& row = rows[(size_t) i];
        // Each lambda captures its index, so row i always edits line i. After a removal, sync
        // refills row i with the line now at index i.
        row.enable.onClick = [this, i] { settings.setReferenceLineEnabled (i, rows[(size_t) i].enable.getToggleState()); };
        row.colour.onColourChanged = [this, i] (juce::Colour c) { settings.setReferenceLineColour (i, c); };
        row.slope.onValueChange = [this, i] { settings.setReferenceLineSlope (i, (float) rows[(size_t) i].slope.getValue()); };
        row.anchor.onValueChange = [this, i] { settings.setReferenceLineAnchorDb (i, (float) rows[(size_t) i].anchor.getValue()); };
        row.label.onTextChange = [this, i] { settings.setReferenceLineLabel (i, rows[(size_t) i].label.getText()); };
        row.remove.onClick = [this, i] { removeLine (i); };
    }
    addButton.onClick = [this] { addLine(); };

    // Runs after the callbacks are attached, but every set is silent, so building the tab writes
    // nothing back.
    syncRowsFromSettings();
}

RefLinesTab::~RefLinesTab() = default;

void RefLinesTab::syncRowsFromSettings()
{
    // Not clamped here. The loop stops at maxLines, and rows at or past count are hidden.
    const int count = settings.getReferenceLineCount();
    for (int i = 0; i < maxLines; ++i)
    {
        auto& row = rows[(size_t) i];
        row.setVisible (i < count);
        if (i >= count)
            continue;

        row.enable.setToggleState (settings.isReferenceLineEnabled (i), juce::dontSendNotification);
        row.slope.setValue (settings.getReferenceLineSlope (i), juce::dontSendNotification);
        row.anchor.setValue (settings.getReferenceLineAnchorDb (i), juce::dontSendNotification);
        // Passing false suppresses the text-change message, so refilling the row does not write
        // the label back.
        row.label.setText (settings.getReferenceLineLabel (i), false);
        row.colour.setSwatchColour (settings.getReferenceLineColour (i));
        row.remove.setEnabled (true);
    }
    // Add is disabled once the pool is full.
    addButton.setEnabled (count < maxLines);
    // The card height depends on the count, so every change relays out the tab.
    resized();
}

void RefLinesTab::addLine()
{
    // A negative result means no line was added, and then nothing is refreshed.
    if (settings.addReferenceLine() >= 0)
        syncRowsFromSettings();
}

void RefLinesTab::removeLine (int index)
{
    // Focus leaves the row's editor before its line is removed and the rows are refilled or
    // hidden.
    rows[(size_t) index].label.giveAwayKeyboardFocus();
    settings.removeReferenceLine (index);
    syncRowsFromSettings();
}

// Sets the count first, then writes the first count lines field by field, then refreshes the rows.
void RefLinesTab::applyLines (int count, const LineRecord* lines)
{
    settings.setReferenceLineCount (count);
    for (int i = 0; i < count; ++i)
    {
        settings.setReferenceLineEnabled (i, lines[i].enabled);
        settings.setReferenceLineSlope (i, lines[i].slope);
        settings.setReferenceLineAnchorDb (i, lines[i].anchorDb);
        settings.setReferenceLineColour (i, lines[i].colour);
        settings.setReferenceLineLabel (i, lines[i].label);
    }
    syncRowsFromSettings();
}

void RefLinesTab::revert()
{
    applyLines (initialLineCount, initialLines.data());
}

void RefLinesTab::resetToDefaults()
{
    // Four lines, all disabled, at an anchor of -30 with slopes of 0, -3, -4.5 and -6.
    const LineRecord defaults[] = { { 0.0f, -30.0f, juce::Colour (0xff888888), "Flat", false },
                                    { -3.0f, -30.0f, juce::Colour (0xff44aa88), "Pink", false },
                                    { -4.5f, -30.0f, juce::Colour (0xff8844aa), "Beige", false },
                                    { -6.0f, -30.0f, juce::Colour (0xffaa4444), "Red", false } };
    applyLines (4, defaults);
}

// Restyles all rows in the pool, hidden ones included, so a row shown later already matches the
// theme.
void RefLinesTab::applyTheme()
{
    const auto font = labelFont();
    for (auto* header : { &slopeHeader, &anchorHeader, &labelHeader })
    {
        header->setFont (font);
        header->setMinimumHorizontalScale (1.0f);
        header->setColour (juce::Label::textColourId, ColorPalette::textDimmed);
    }

    for (auto& row : rows)
    {
        styleSlider (row.slope);
        styleSlider (row.anchor);
        row.label.setColour (juce::TextEditor::textColourId, ColorPalette::textBright);
        row.label.setColour (juce::TextEditor::backgroundColourId, ColorPalette::panel);
        row.label.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        row.label.applyFontToAllText (font);
        row.remove.accentColour = ColorPalette::textDimmed;
        row.remove.repaint();
    }

    addButton.accentColour = ColorPalette::textBright;
    addButton.repaint();
}

void RefLinesTab::resized()
{
    cards.clear();
    const int count = juce::jlimit (0, maxLines, settings.getReferenceLineCount());

    juce::Rectangle<int> rest (0, 0, getWidth(), getHeight());
    // Inset 16 + header 18 + gap 4 + add-button row 30 = 68, plus 38 per line. Two lines give a
    // 144 px card.
    const auto card = takeTop (rest, (kRowHeight + kRowGap) * count + 68);
    cards.push_back (card);

    auto inner = card.reduced (kInset);
    auto header = takeTop (inner, kHeaderHeight);
    // Skips the toggle and swatch columns, 26 + 4 + 26 + 4 = 60, so the headers line up over the
    // sliders.
    takeLeft (header, kLeadColumns);
    slopeHeader.setBounds (takeLeft (header, kSliderWidth));
    takeLeft (header, kGap);
    anchorHeader.setBounds (takeLeft (header, kSliderWidth));
    takeLeft (header, kGap);
    labelHeader.setBounds (header);

    takeTop (inner, kGap);
    for (int i = 0; i < count; ++i)
    {
        rows[(size_t) i].setBounds (takeTop (inner, kRowHeight));
        takeTop (inner, kRowGap);
    }
    // The Add button sits below the last row's gap, clamped to the space left in the card.
    addButton.setBounds (inner.getX(), inner.getY(), juce::jmin (kAddWidth, inner.getWidth()),
                         juce::jmin (kRowHeight, inner.getHeight()));
}
