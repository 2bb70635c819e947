/*
 * Builds the look tab's three cards and wires each control to act at once on the spectrum
 * settings, the optional oscilloscope, the global palette and text scale, and the settings file.
 * The constructor snapshots the theme, fill, tooltip, split views and dB cursor so that revert can
 * put them back, while resetToDefaults sets every control to its default. Scale, text-size,
 * band-hint and piano-key changes reach the editor through pointers to std::function ports that
 * are checked at each call, so a port may be absent or empty. Theme and text-size changes call
 * onThemeChanged so the rest of the UI restyles.
 */
#include "ui/preferences/LookTab.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/views/IOscilloscopeControls.h"
#include "ui/views/ISpectrumDisplaySettings.h"

#include <cmath>

namespace
{
// Combo box IDs start at 1, because 0 means no selection in JUCE.
enum ThemeItem { balancedItem = 1, darkItem = 2, lightItem = 3 };
// factorForItem reads these tables by item ID minus one. So item 3 of the UI scales is 1.0 and
// item 1 of the text sizes is 1.0, which are the items the two constants below name.
constexpr float kUiScales[] = { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };
constexpr float kTextScales[] = { 1.0f, 1.15f, 1.3f };
constexpr int kUiScale100 = 3;
constexpr int kTextSize100 = 1;

constexpr int kInset = 8;
constexpr int kHeaderHeight = 30;
constexpr int kGap = 4;
constexpr int kCardGap = 8;
constexpr int kColumnGap = 12;
constexpr int kAppearanceHeight = 216;
constexpr int kLowerCardHeight = 148;
constexpr int kLabelWidth = 110;

// Opens the settings file for each write and saves at once; without a file the value is dropped.
template <typename T>
void writeKey (const char* key, T value)
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue (key, value);
        props->saveIfNeeded();
    }
}

// Falls back to the given value both when the file is unavailable and when the key is missing.
bool readBool (const char* key, bool fallback)
{
    AnalyzerSettings::ScopedProperties props;
    return props ? props->getBoolValue (key, fallback) : fallback;
}

// Any theme other than Dark or Light shows as Balanced.
int themeItemFor (int theme)
{
    return theme == ColorPalette::Dark ? darkItem : theme == ColorPalette::Light ? lightItem : balancedItem;
}

ColorPalette::Theme themeForItem (int id)
{
    return id == darkItem ? ColorPalette::Dark : id == lightItem ? ColorPalette::Light : ColorPalette::Balanced;
}

// NoFill and any unknown mode both select item 1.
int fillItemFor (SpectrumFillMode mode)
{
    return mode == SpectrumFillMode::Gradient ? 2 : mode == SpectrumFillMode::Solid ? 3 : 1;
}

template <size_t N>
float factorForItem (const float (&table)[N], int id)
{
    // ID 0 (nothing selected) or any ID past the end of the table gives a factor of 1, so a
    // cleared box never yields a zero scale.
    return id >= 1 && id <= (int) N ? table[id - 1] : 1.0f;
}

void setToggle (juce::ToggleButton& toggle, bool on)
{
    toggle.setToggleState (on, juce::dontSendNotification);
}
}

// The port pointers are stored, not called, and are checked only when a change is reported.
// Without an oscilloscope the snapshot treats its split view as off and its dB cursor as on, the
// same values resetToDefaults uses.
LookTab::LookTab (ISpectrumDisplaySettings& settingsToUse,
                  IOscilloscopeControls* scope,
                  std::function<void (float)>* uiScalePort,
                  std::function<void (float)>* textScalePort,
                  std::function<void (bool)>* bandHintsPort,
                  std::function<void (bool)>* pianoKeysPort,
                  std::function<void()> themeChanged)
    : settings (settingsToUse),
      oscilloscope (scope),
      onUiScaleChanged (uiScalePort),
      onTextScaleChanged (textScalePort),
      onBandHintsChanged (bandHintsPort),
      onPianoKeyboardChanged (pianoKeysPort),
      onThemeChanged (std::move (themeChanged)),
      initialTheme ((int) ColorPalette::currentTheme),
      initialFillMode ((int) settingsToUse.getFillMode()),
      initialTooltip (settingsToUse.getShowTooltip()),
      initialScopeSplit (scope != nullptr && scope->isSplitView()),
      initialSpectrumSplit (settingsToUse.isSplitView()),
      initialDbCursor (scope == nullptr || scope->isDbCursorEnabled())
{
    for (auto* header : { &appearanceHeader, &layoutHeader, &helpHeader })
        header->setJustificationType (juce::Justification::centredLeft);
    for (auto* caption : { &themeLabel, &uiScaleLabel, &textSizeLabel, &brightnessLabel, &fillLabel,
                           &tooltipLabel, &bandHintsLabel, &pianoKeysLabel, &splitScopeLabel,
                           &dbCursorLabel, &splitSpectrumLabel })
        caption->setJustificationType (juce::Justification::centredRight);

    themeBox.addItem ("Balanced", balancedItem);
    themeBox.addItem ("Dark", darkItem);
    themeBox.addItem ("Light", lightItem);
    // Every initial selection uses dontSendNotification, so building the tab writes nothing and
    // calls no callback.
    themeBox.setSelectedId (themeItemFor (initialTheme), juce::dontSendNotification);

    uiScaleBox.addItemList ({ "50%", "75%", "100%", "125%", "150%", "200%" }, 1);
    {
        AnalyzerSettings::ScopedProperties props;
        // A missing file or key reads as 1.0. uiScaleItemFor then maps the stored factor, or gives
        // item 3 when there is no file.
        const double stored = props ? props->getDoubleValue ("uiScale", 1.0) : 1.0;
        uiScaleBox.setSelectedId (uiScaleItemFor ((bool) props, stored), juce::dontSendNotification);
    }

    textSizeBox.addItemList ({ "100%", "115%", "130%" }, 1);
    // Text size is taken from the live global factor rather than from the file.
    textSizeBox.setSelectedId (textSizeItemFor (Typography::textScale), juce::dontSendNotification);

    brightnessSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    brightnessSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
    // The range is 0 to 2 in steps of 0.01; resetToDefaults puts the slider back at 1.
    brightnessSlider.setRange (0.0, 2.0, 0.01);
    brightnessSlider.setNumDecimalPlacesToDisplay (2);
    brightnessSlider.setValue (settings.getDisplayBrightness(), juce::dontSendNotification);

    fillBox.addItem ("No Fill", 1);
    fillBox.addItem ("Gradient (high CPU)", 2);
    fillBox.addItem ("Solid", 3);
    fillBox.setSelectedId (fillItemFor ((SpectrumFillMode) initialFillMode), juce::dontSendNotification);

    setToggle (splitScopeToggle, initialScopeSplit);
    setToggle (splitSpectrumToggle, initialSpectrumSplit);
    // Piano keys and band hints are read from the file, with defaults of off and on. The other
    // toggles mirror the live views.
    setToggle (pianoKeysToggle, readBool ("pianoKeyboard", false));
    setToggle (tooltipToggle, initialTooltip);
    setToggle (dbCursorToggle, initialDbCursor);
    setToggle (bandHintsToggle, readBool ("bandHints", true));

    themeBox.onChange = [this] { themeChosen(); };
    uiScaleBox.onChange = [this] { uiScaleChosen(); };
    textSizeBox.onChange = [this] { textSizeChosen(); };
    brightnessSlider.onValueChange = [this] { brightnessChanged(); };
    fillBox.onChange = [this] { fillChosen(); };

    // The tooltip choice goes only to the settings interface; no key is written here.
    tooltipToggle.onClick = [this] { settings.setShowTooltip (tooltipToggle.getToggleState()); };
    // The dB cursor and scope split toggles write their keys even when there is no oscilloscope,
    // so the stored choice changes either way.
    dbCursorToggle.onClick = [this]
    {
        const bool on = dbCursorToggle.getToggleState();
        if (oscilloscope != nullptr)
            oscilloscope->setDbCursorEnabled (on);
        writeKey ("scopeDbCursor", on);
    };
    bandHintsToggle.onClick = [this]
    {
        const bool on = bandHintsToggle.getToggleState();
        writeKey ("bandHints", on);
        reportBandHints (on);
    };
    pianoKeysToggle.onClick = [this]
    {
        const bool on = pianoKeysToggle.getToggleState();
        writeKey ("pianoKeyboard", on);
        reportPianoKeys (on);
    };
    splitScopeToggle.onClick = [this]
    {
        const bool on = splitScopeToggle.getToggleState();
        if (oscilloscope != nullptr)
            oscilloscope->setSplitView (on);
        writeKey ("splitView", on);
    };
    splitSpectrumToggle.onClick = [this]
    {
        const bool on = splitSpectrumToggle.getToggleState();
        settings.setSplitView (on);
        writeKey ("splitSpectrum", on);
    };

    juce::Component* children[] = { &appearanceHeader, &layoutHeader, &helpHeader,
                                     &themeLabel, &themeBox, &uiScaleLabel, &uiScaleBox,
                                     &textSizeLabel, &textSizeBox, &brightnessLabel, &brightnessSlider,
                                     &fillLabel, &fillBox,
                                     &tooltipLabel, &tooltipToggle, &bandHintsLabel, &bandHintsToggle,
                                     &pianoKeysLabel, &pianoKeysToggle, &splitScopeLabel, &splitScopeToggle,
                                     &dbCursorLabel, &dbCursorToggle, &splitSpectrumLabel, &splitSpectrumToggle };
    // Added in one pass; where each child goes is decided in resized.
    for (auto* c : children)
        addAndMakeVisible (c);
}

LookTab::~LookTab() = default;

int LookTab::uiScaleItemFor (bool fileAvailable, double stored)
{
    // No file, a non-finite value or a value of zero or less all give 100%. Values below 0.5 or
    // above 2 clamp to the first or last item.
    if (! fileAvailable || ! std::isfinite (stored) || stored <= 0.0)
        return kUiScale100;
    if (stored < 0.5)
        return 1;
    if (stored > 2.0)
        return 6;

    // Not the midpoints between the choices: 1.4 and 1.15 lean toward the larger scale.
    const auto s = (float) stored;
    // Worked cases: 1.13 gives item 3 (100%), 1.2 gives item 4 (125%), 1.45 gives item 5 (150%)
    // and 0.6 gives item 1 (50%).
    if (s >= 1.75f) return 6;
    if (s >= 1.4f) return 5;
    if (s >= 1.15f) return 4;
    if (s >= 0.875f) return 3;
    if (s >= 0.625f) return 2;
    return 1;
}

int LookTab::textSizeItemFor (float textScale)
{
    // Cuts at the midpoints between 1.0, 1.15 and 1.3: 1.2 selects item 2 (115%) and 1.25 selects
    // item 3 (130%).
    return textScale >= 1.225f ? 3 : textScale >= 1.075f ? 2 : 1;
}

void LookTab::setThemeAndNotify (int theme)
{
    // The box is set without notification so that themeChosen does not run again; revert and reset
    // rely on this to notify only once.
    ColorPalette::setTheme ((ColorPalette::Theme) theme);
    themeBox.setSelectedId (themeItemFor (theme), juce::dontSendNotification);
    if (onThemeChanged)
        onThemeChanged();
}

void LookTab::themeChosen()
{
    // Only the palette is told here; this method writes no settings key.
    ColorPalette::setTheme (themeForItem (themeBox.getSelectedId()));
    if (onThemeChanged)
        onThemeChanged();
}

void LookTab::uiScaleChosen()
{
    // Item 5, for example, gives 1.5, which is stored as a double and then reported to the editor.
    const float scale = factorForItem (kUiScales, uiScaleBox.getSelectedId());
    writeKey ("uiScale", (double) scale);
    reportUiScale (scale);
}

void LookTab::textSizeChosen()
{
    // The file and the global factor change before onThemeChanged runs, and the editor's
    // text-scale port is called last.
    const float scale = factorForItem (kTextScales, textSizeBox.getSelectedId());
    writeKey ("textScale", (double) scale);
    Typography::textScale = scale;
    // Every tab and view re-reads its fonts before the editor lays itself out again.
    if (onThemeChanged)
        onThemeChanged();
    reportTextScale (scale);
}

void LookTab::brightnessChanged()
{
    // One slider drives both the spectrum and the oscilloscope, and the file keeps the slider's
    // double value.
    const double value = brightnessSlider.getValue();
    settings.setDisplayBrightness ((float) value);
    if (oscilloscope != nullptr)
        oscilloscope->setDisplayBrightness ((float) value);
    writeKey ("displayBrightness", value);
}

void LookTab::fillChosen()
{
    const int id = fillBox.getSelectedId();
    // The inverse of fillItemFor: an unknown ID means NoFill. No settings key is written here.
    settings.setFillMode (id == 2 ? SpectrumFillMode::Gradient : id == 3 ? SpectrumFillMode::Solid : SpectrumFillMode::NoFill);
}

void LookTab::reportUiScale (float scale)
{
    // Both the pointer and the function behind it are checked, so a port that was never passed, or
    // never filled, is skipped. The other report methods follow the same pattern.
    if (onUiScaleChanged != nullptr && *onUiScaleChanged)
        (*onUiScaleChanged) (scale);
}

void LookTab::reportTextScale (float scale)
{
    if (onTextScaleChanged != nullptr && *onTextScaleChanged)
        (*onTextScaleChanged) (scale);
}

void LookTab::reportBandHints (bool on)
{
    if (onBandHintsChanged != nullptr && *onBandHintsChanged)
        (*onBandHintsChanged) (on);
}

void LookTab::reportPianoKeys (bool on)
{
    if (onPianoKeyboardChanged != nullptr && *onPianoKeyboardChanged)
        (*onPianoKeyboardChanged) (on);
}

void LookTab::revert()
{
    // Only the values snapshotted in the constructor are restored. The split views and the dB
    // cursor are also written back to the file, since their toggles had written the changed
    // values.
    settings.setFillMode ((SpectrumFillMode) initialFillMode);
    fillBox.setSelectedId (fillItemFor ((SpectrumFillMode) initialFillMode), juce::dontSendNotification);

    settings.setShowTooltip (initialTooltip);
    setToggle (tooltipToggle, initialTooltip);

    if (oscilloscope != nullptr)
        oscilloscope->setSplitView (initialScopeSplit);
    setToggle (splitScopeToggle, initialScopeSplit);
    writeKey ("splitView", initialScopeSplit);

    if (oscilloscope != nullptr)
        oscilloscope->setDbCursorEnabled (initialDbCursor);
    setToggle (dbCursorToggle, initialDbCursor);
    writeKey ("scopeDbCursor", initialDbCursor);

    settings.setSplitView (initialSpectrumSplit);
    setToggle (splitSpectrumToggle, initialSpectrumSplit);
    writeKey ("splitSpectrum", initialSpectrumSplit);

    // The theme goes last, so the single onThemeChanged call restyles with everything else already
    // restored.
    setThemeAndNotify (initialTheme);
}

void LookTab::resetToDefaults()
{
    // Every control returns to its default: no fill, tooltip on, both splits off, dB cursor on,
    // text and UI scale at 100%, Balanced theme, band hints on, piano keys off and brightness 1.
    settings.setFillMode (SpectrumFillMode::NoFill);
    fillBox.setSelectedId (1, juce::dontSendNotification);

    settings.setShowTooltip (true);
    setToggle (tooltipToggle, true);

    if (oscilloscope != nullptr)
        oscilloscope->setSplitView (false);
    setToggle (splitScopeToggle, false);
    writeKey ("splitView", false);

    if (oscilloscope != nullptr)
        oscilloscope->setDbCursorEnabled (true);
    setToggle (dbCursorToggle, true);
    writeKey ("scopeDbCursor", true);

    settings.setSplitView (false);
    setToggle (splitSpectrumToggle, false);
    writeKey ("splitSpectrum", false);

    writeKey ("textScale", 1.0);
    textSizeBox.setSelectedId (kTextSize100, juce::dontSendNotification);
    // The global text scale is set before setThemeAndNotify, so the restyle that call triggers
    // reads 1.0.
    Typography::textScale = 1.0f;

    setThemeAndNotify (ColorPalette::Balanced);

    writeKey ("uiScale", 1.0);
    uiScaleBox.setSelectedId (kUiScale100, juce::dontSendNotification);
    // Both scale ports are called after the theme change, so the editor hears of the new scales
    // after the restyle.
    reportUiScale (1.0f);
    reportTextScale (1.0f);

    writeKey ("bandHints", true);
    setToggle (bandHintsToggle, true);
    reportBandHints (true);

    writeKey ("pianoKeyboard", false);
    setToggle (pianoKeysToggle, false);
    reportPianoKeys (false);

    settings.setDisplayBrightness (1.0f);
    if (oscilloscope != nullptr)
        oscilloscope->setDisplayBrightness (1.0f);
    writeKey ("displayBrightness", 1.0);
    // Set without notification: the brightness has already been applied and written above, and a
    // notification would repeat both.
    brightnessSlider.setValue (1.0, juce::dontSendNotification);
}

void LookTab::applyTheme()
{
    // Only the labels, headers and combo boxes are restyled here.
    for (auto* caption : { &themeLabel, &uiScaleLabel, &textSizeLabel, &brightnessLabel, &fillLabel,
                           &tooltipLabel, &bandHintsLabel, &pianoKeysLabel, &splitScopeLabel,
                           &dbCursorLabel, &splitSpectrumLabel })
        styleCaption (*caption);
    for (auto* header : { &appearanceHeader, &layoutHeader, &helpHeader })
        styleHeading (*header);
    for (auto* box : { &themeBox, &uiScaleBox, &textSizeBox, &fillBox })
        styleComboBox (*box);
}

void LookTab::resized()
{
    // cards is rebuilt on every resize, with each card rectangle pushed as it is laid out.
    cards.clear();
    juce::Rectangle<int> rest (0, 0, getWidth(), getHeight());

    auto layoutCard = [this] (juce::Rectangle<int> card, juce::Label& header,
                              std::initializer_list<std::pair<juce::Label*, juce::Component*>> rows)
    {
        cards.push_back (card);
        // Inside a card the header takes the top 30 px below the inset. Each row then follows a 4
        // px gap and is placed by layoutRow with a 110 px caption column.
        auto inner = card.reduced (kInset);
        header.setBounds (takeTop (inner, kHeaderHeight));
        for (const auto& row : rows)
        {
            takeTop (inner, kGap);
            layoutRow (inner, *row.first, *row.second, kLabelWidth);
        }
    };

    // The appearance card takes the top 216 px; after an 8 px gap the two lower cards share the
    // next 148 px.
    layoutCard (takeTop (rest, kAppearanceHeight), appearanceHeader,
                { { &themeLabel, &themeBox }, { &uiScaleLabel, &uiScaleBox }, { &textSizeLabel, &textSizeBox },
                  { &brightnessLabel, &brightnessSlider }, { &fillLabel, &fillBox } });

    takeTop (rest, kCardGap);
    auto lower = takeTop (rest, kLowerCardHeight);
    // For example, a width of 500 gives a left card (500 − 12) / 2 = 244 wide, a 12 px gap and 244
    // px for the help card. The jmin calls keep narrow widths from going negative.
    const int leftWidth = juce::jmax (0, (getWidth() - kColumnGap) / 2);
    auto left = lower.removeFromLeft (juce::jmin (leftWidth, lower.getWidth()));
    lower.removeFromLeft (juce::jmin (kColumnGap, lower.getWidth()));

    layoutCard (left, layoutHeader,
                { { &splitScopeLabel, &splitScopeToggle }, { &splitSpectrumLabel, &splitSpectrumToggle },
                  { &pianoKeysLabel, &pianoKeysToggle } });
    layoutCard (lower, helpHeader,
                { { &tooltipLabel, &tooltipToggle }, { &dbCursorLabel, &dbCursorToggle },
                  { &bandHintsLabel, &bandHintsToggle } });
}
