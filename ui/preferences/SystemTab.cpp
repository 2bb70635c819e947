/*
 * Shows two on/off choices kept directly in the analyser's properties file. The constructor reads
 * each key, and each change writes and saves it at once. A high-DPI change is also passed to the
 * caller's handler, and resetToDefaults writes the defaults the same way.
 */
#include "ui/preferences/SystemTab.h"

#include "core/AnalyzerSettings.h"

namespace
{
constexpr int kOff = 1;
constexpr int kOn = 2;
constexpr int kCardHeight = 80;
constexpr int kInset = 8;
constexpr int kRowGap = 4;
constexpr int kLabelWidth = 120;

// When ScopedProperties yields nothing, reads return the fallback and writes are dropped without
// error.
bool readBool (const char* key, bool fallback)
{
    AnalyzerSettings::ScopedProperties props;
    return props ? props->getBoolValue (key, fallback) : fallback;
}

void writeBool (const char* key, bool value)
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue (key, value);
        // Saved on each change, so the choice outlasts a cancelled panel.
        props->saveIfNeeded();
    }
}

// IDs start at 1 because a JUCE ComboBox reserves 0 for no selection.
void fillOffOn (juce::ComboBox& box, bool on)
{
    box.addItem ("Off", kOff);
    box.addItem ("On", kOn);
    box.setSelectedId (on ? kOn : kOff, juce::dontSendNotification);
}
}

SystemTab::SystemTab (std::function<void (bool)>* highDpiPort)
    : onHighDpiSpectrumChanged (highDpiPort)
{
    fillOffOn (analyticsBox, readBool ("analyticsConsent", false));
    // The usage-event sender reads the key before every event, so no one else needs telling.
    analyticsBox.onChange = [this] { writeBool ("analyticsConsent", analyticsBox.getSelectedId() == kOn); };
    analyticsLabel.setJustificationType (juce::Justification::centredRight);

    fillOffOn (highDpiBox, readBool ("highDpiSpectrum", true));
    highDpiBox.onChange = [this]
    {
        const bool on = highDpiBox.getSelectedId() == kOn;
        writeBool ("highDpiSpectrum", on);
        reportHighDpi (on);
    };
    highDpiLabel.setJustificationType (juce::Justification::centredRight);

    addAndMakeVisible (analyticsBox);
    addAndMakeVisible (analyticsLabel);
    addAndMakeVisible (highDpiBox);
    addAndMakeVisible (highDpiLabel);
}

void SystemTab::reportHighDpi (bool on)
{
    // A null pointer or an empty function is skipped; the handler is looked up anew at each call.
    if (onHighDpiSpectrumChanged != nullptr && *onHighDpiSpectrumChanged)
        (*onHighDpiSpectrumChanged) (on);
}

void SystemTab::resetToDefaults()
{
    writeBool ("analyticsConsent", false);
    analyticsBox.setSelectedId (kOff, juce::dontSendNotification);

    writeBool ("highDpiSpectrum", true);
    highDpiBox.setSelectedId (kOn, juce::dontSendNotification);
    reportHighDpi (true);
}

void SystemTab::applyTheme()
{
    styleCaption (analyticsLabel);
    styleCaption (highDpiLabel);
    styleComboBox (analyticsBox);
    styleComboBox (highDpiBox);
}

void SystemTab::resized()
{
    cards.clear();
    // The card is capped at 80 pixels, which leaves a 64-pixel inner area: the 4-pixel gap then
    // leaves 60 for the two rows. The jmax calls keep the inner size from going negative when the
    // tab is under 16 pixels.
    const int cardHeight = juce::jmin (getHeight(), kCardHeight);
    cards.emplace_back (0, 0, getWidth(), cardHeight);

    juce::Rectangle<int> area (kInset, kInset, juce::jmax (0, getWidth() - 2 * kInset),
                               juce::jmax (0, cardHeight - 2 * kInset));
    layoutRow (area, analyticsLabel, analyticsBox, kLabelWidth);
    takeTop (area, kRowGap);
    layoutRow (area, highDpiLabel, highDpiBox, kLabelWidth);
}
