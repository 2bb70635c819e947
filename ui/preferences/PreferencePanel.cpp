/*
 * Builds the settings overlay: seven tabs, one pill per tab in a radio group, and the Save, Cancel
 * and Reset buttons. Tabs get the addresses of the panel's public callback members, so they call
 * whatever the owner assigns after construction. showTab makes only the chosen page visible. Save
 * ends key capture, saves the settings, the theme and the key table, then asks to close. Cancel
 * reverts every tab and asks to close. Reset writes every tab's defaults and saves, but leaves the
 * panel open. resized stacks the title, the pill row and the page area, and lays the button row
 * over the bottom of the page area.
 */
#include "ui/preferences/PreferencePanel.h"

#include "core/AnalyzerSettings.h"
#include "ui/views/AnalyzerSettingsStore.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/views/IOscilloscopeControls.h"
#include "ui/views/ISpectrumDisplaySettings.h"

namespace
{
constexpr int kMargin = 8;
constexpr int kTitleHeight = 30;
constexpr int kTabGap = 4;
constexpr int kTabHeight = 28;
constexpr int kPageGap = 8;
// Largest gap between pills when they keep their natural widths.
constexpr int kMaxPillGap = 8;
// Fixed gap used when the pills are squeezed to equal widths.
constexpr int kNarrowPillGap = 4;
constexpr int kButtonRowIndent = 120;
constexpr int kButtonWidth = 74;
constexpr int kButtonGap = 4;
// Shared by all pills, so toggling one turns the others off.
constexpr int kTabRadioGroup = 42;
constexpr float kPillFontHeight = 14.0f;
}

PreferencePanel::PreferencePanel (ISpectrumDisplaySettings& settingsToUse,
                                  juce::AudioProcessorValueTreeState& parameters,
                                  CurveOrderViews curveOrderViews,
                                  IOscilloscopeControls* oscilloscope,
                                  std::function<void()> themeChanged)
    : settings (settingsToUse),
      onThemeChanged (std::move (themeChanged)),
      spectrumTab (settingsToUse, parameters, &onFollowNyquistChanged),
      tracesTab (settingsToUse, &onTraceColoursChanged, std::move (curveOrderViews)),
      refLinesTab (settingsToUse),
      lookTab (settingsToUse, oscilloscope, &onUiScaleChanged, &onTextScaleChanged, &onBandHintsChanged,
               &onPianoKeyboardChanged, [this] { applyThemeToTabs(); }),
      metersTab (&onLufsRangeChanged, &onLufsTargetChanged, &onLufsResetOnPlayChanged, &onGoniometerModeChanged),
      systemTab (&onHighDpiSpectrumChanged),
      tabButtons { PillButton ("Analyzer", ColorPalette::textDimmed, kPillFontHeight),
                   PillButton ("Traces", ColorPalette::textDimmed, kPillFontHeight),
                   PillButton ("Guidelines", ColorPalette::textDimmed, kPillFontHeight),
                   PillButton ("Display", ColorPalette::textDimmed, kPillFontHeight),
                   PillButton ("Meters", ColorPalette::textDimmed, kPillFontHeight),
                   PillButton ("System", ColorPalette::textDimmed, kPillFontHeight),
                   PillButton ("Keys", ColorPalette::textDimmed, kPillFontHeight) },
      saveButton ("Save", ColorPalette::textDimmed, kPillFontHeight),
      cancelButton ("Cancel", ColorPalette::textDimmed, kPillFontHeight),
      resetButton ("Reset", ColorPalette::textDimmed, kPillFontHeight)
{
    // paint fills the whole bounds, so the panel declares itself opaque.
    setOpaque (true);

    // Same order as the pills, so pill i shows tabs[i].
    tabs = { &spectrumTab, &tracesTab, &refLinesTab, &lookTab, &metersTab, &systemTab, &keysTab };
    for (auto* tab : tabs)
        addAndMakeVisible (tab);

    for (size_t i = 0; i < tabButtons.size(); ++i)
    {
        auto& pill = tabButtons[i];
        pill.setRadioGroupId (kTabRadioGroup);
        pill.setClickingTogglesState (true);
        addAndMakeVisible (pill);
        // Captures i by value, so each pill opens its own page.
        pill.onClick = [this, i] { showTab ((int) i); };
    }
    // Set silently, so showTab is not called. currentTab already starts at 0.
    tabButtons[0].setToggleState (true, juce::dontSendNotification);

    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (resetButton);
    // The action buttons fire once and do not stay latched.
    saveButton.setClickingTogglesState (false);
    cancelButton.setClickingTogglesState (false);
    resetButton.setClickingTogglesState (false);
    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { cancel(); };
    resetButton.onClick = [this] { resetAll(); };

    // The same visibility rule as showTab, applied before the first layout and the first styling
    // pass.
    for (size_t j = 0; j < tabs.size(); ++j)
        tabs[j]->setVisible ((int) j == currentTab);
    resized();
    repaint();
    for (auto* tab : tabs)
        tab->applyTheme();
}

PreferencePanel::~PreferencePanel() = default;

void PreferencePanel::showTab (int index)
{
    currentTab = index;
    for (size_t j = 0; j < tabs.size(); ++j)
        tabs[j]->setVisible ((int) j == currentTab);
    resized();
    repaint();
}

// Capture ends first, so a pending key is not left half-set. Each revert then writes and reports
// that tab's opening values.
void PreferencePanel::cancel()
{
    keysTab.cancelCapture();

    for (auto* tab : tabs)
        tab->revert();

    if (onCloseRequested)
        onCloseRequested();
}

// Stores the current theme as an integer. If the properties handle tests false, nothing is
// written.
void PreferencePanel::writeTheme()
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue ("uiTheme", (int) ColorPalette::currentTheme);
        props->saveIfNeeded();
    }
}

void PreferencePanel::save()
{
    // A key being captured keeps its old binding.
    keysTab.cancelCapture();

    AnalyzerSettings::save (settings);
    writeTheme();

    // Key codes are written to storage, then copied into the live key map if the editor has handed
    // one to the Keys tab.
    keysTab.writeKeyCodes();
    if (auto* keyMap = keysTab.getKeyMap())
        keyMap->keyTable = keysTab.keyCodes;

    if (onCloseRequested)
        onCloseRequested();
}

// Each tab applies and writes its defaults, then the shared settings and the theme are saved.
// There is no close request.
void PreferencePanel::resetAll()
{
    for (auto* tab : tabs)
        tab->resetToDefaults();

    AnalyzerSettings::save (settings);
    writeTheme();
}

void PreferencePanel::applyThemeToTabs()
{
    // The owner's callback runs before the tabs restyle themselves from the palette.
    if (onThemeChanged)
        onThemeChanged();

    for (auto* tab : tabs)
        tab->applyTheme();

    repaint();
}

void PreferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (ColorPalette::panel);

    g.setColour (ColorPalette::panelHeading);
    // The title font follows the current text size. The title sits in the top kTitleHeight band
    // and is centred across the full width.
    g.setFont (Typography::makeFixedFont (kPillFontHeight * Typography::textScale).boldened());
    g.drawText ("Settings", juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), kTitleHeight)),
                juce::Justification::centred, true);
}

void PreferencePanel::resized()
{
    // Inner size after the margins, floored at 0. The content width loses a further margin: a
    // width of 500 gives iw 484 and cw 476.
    const int iw = juce::jmax (0, getWidth() - 2 * kMargin);
    const int ih = juce::jmax (0, getHeight() - 2 * kMargin);
    const int th = juce::jmin (ih, kTitleHeight);
    const int cw = iw - juce::jmin (iw, kMargin);

    // The gap, and below it the pill height, shrink when the panel is too short for them.
    const int g1 = juce::jmin (ih - th, kTabGap);
    const int tabY = kMargin + th + g1;
    const int tabH = juce::jmin (ih - th - g1, kTabHeight);

    int preferred = 0;
    for (auto& pill : tabButtons)
        preferred += pill.getContentWidth();

    // Natural pill widths are used only when cw exceeds their total by more than 23. For example,
    // with preferred 400 and cw 476: gap = min(76 / 6, 8) = 8, and x starts at 8 + (476 - 400 -
    // 48) / 2 = 22, which centres the row.
    if (preferred + 23 < cw)
    {
        const int gap = juce::jmin ((cw - preferred) / (numTabs - 1), kMaxPillGap);
        int x = kMargin + (cw - preferred - (numTabs - 1) * gap) / 2;
        for (auto& pill : tabButtons)
        {
            const int w = pill.getContentWidth();
            pill.setBounds (x, tabY, w, tabH);
            x += w + gap;
        }
    }
    else
    {
        // Otherwise seven equal pills with 4 px gaps. A cw of 300 gives (300 - 24) / 7 = 39 px
        // each.
        const int w = (cw - (numTabs - 1) * kNarrowPillGap) / numTabs;
        int x = kMargin;
        for (auto& pill : tabButtons)
        {
            pill.setBounds (x, tabY, w, tabH);
            x += w + kNarrowPillGap;
        }
    }

    // Height left below the pills. Every page gets all of it except pageGap, and the pages
    // overlap, with only one visible.
    const int rem = ih - th - g1 - tabH;
    const int pageGap = juce::jmin (rem, kPageGap);
    for (auto* tab : tabs)
        tab->setBounds (kMargin, tabY + tabH + pageGap, cw, rem - pageGap);

    // The buttons lie over the bottom band of the page area, which full-height tabs leave free.
    const int buttonY = kMargin + ih - th;
    int x = kMargin;
    int rest = cw;
    // Each take consumes from rest, so the buttons shrink from the right when the panel is narrow.
    // Reset gets whatever width remains.
    auto take = [&rest] (int amount) { const int w = juce::jmin (rest, amount); rest -= w; return w; };

    x += take (kButtonRowIndent);
    const int saveW = take (kButtonWidth);
    saveButton.setBounds (x, buttonY, saveW, th);
    x += saveW + take (kButtonGap);
    const int cancelW = take (kButtonWidth);
    cancelButton.setBounds (x, buttonY, cancelW, th);
    x += cancelW + take (kButtonGap);
    resetButton.setBounds (x, buttonY, rest, th);
}
