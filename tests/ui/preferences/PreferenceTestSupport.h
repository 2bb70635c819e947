/*
 * Shared support for the preference tests. Free helpers read and write the settings file, each
 * through its own AnalyzerSettings::ScopedProperties. The PreferenceTest fixture builds a
 * PreferencePanel wired to the fakes, a parameter tree and counters for the theme, close and
 * draw-order callbacks. Tests store settings first, call openPanel, act, then read back keys or
 * counters; TearDown puts shared look state back.
 */
#pragma once

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/look/VelmoLookAndFeel.h"
#include "ui/preferences/PreferencePanel.h"

#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/TemporaryHome.h"
#include "tests/ui/preferences/PreferenceFakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmo::test
{
// Settings-file helpers for the preference tests.
inline bool hasKey (const juce::String& key)
{
    // False when the properties cannot be opened, as well as when the key is absent.
    AnalyzerSettings::ScopedProperties props;
    return props && props->containsKey (key);
}

inline juce::String storedText (const juce::String& key)
{
    AnalyzerSettings::ScopedProperties props;
    // Returns an empty string when the properties cannot be opened or the key is missing.
    return props ? props->getValue (key) : juce::String();
}

// The odd fallback tells a missing key apart from a stored value, which a stored 0 could not.
inline double storedDouble (const juce::String& key, double fallback = -12345.0)
{
    AnalyzerSettings::ScopedProperties props;
    return props && props->containsKey (key) ? props->getDoubleValue (key) : fallback;
}

// The fallback is required so callers choose what a missing key reads as; tests pass the opposite
// of what they expect.
inline bool storedBool (const juce::String& key, bool fallback)
{
    AnalyzerSettings::ScopedProperties props;
    return props ? props->getBoolValue (key, fallback) : fallback;
}

// Saves at once so a panel opened afterwards reads the value. Unlike the readers, it uses the
// properties without checking that they opened.
template <typename T>
void store (const juce::String& key, const T& value)
{
    AnalyzerSettings::ScopedProperties props;
    props->setValue (key, value);
    props->saveIfNeeded();
}

// Removes the key and saves at once, like store.
inline void removeStored (const juce::String& key)
{
    AnalyzerSettings::ScopedProperties props;
    props->removeValue (key);
    props->saveIfNeeded();
}

// A fresh home, the shared look, fake views and a parameter tree; the palette and text
// size are put back afterwards.
class PreferenceTest : public testing::Test
{
protected:
    // Destroys the panel first, then resets the theme, reapplies it to the shared look-and-feel
    // and sets the text scale back to 1, since all three outlive a single test.
    void TearDown() override
    {
        panel.reset();
        ColorPalette::setTheme (ColorPalette::Balanced);
        lnf->lookAndFeel.applyTheme();
        Typography::textScale = 1.0f;
    }

    // Replaces any earlier panel, so only the latest one is live. The theme and close callbacks
    // just count calls, and the 620 by 550 size is the one the layout tests' numbers assume.
    PreferencePanel& openPanel()
    {
        panel = std::make_unique<PreferencePanel> (spectrum, processor.tree, curveOrderViews(), &scope,
                                                   [this] { ++themeCalls; });
        panel->onCloseRequested = [this] { ++closeCalls; };
        panel->setSize (620, 550);
        return *panel;
    }

    // The analyser's and the oscilloscope's draw orders as the editor hands them over.
    CurveOrderViews curveOrderViews()
    {
        // The panel gets a pointer to the fixture's spectrumOrder. Because panel is declared after
        // it, panel is destroyed first and never holds a dangling pointer.
        CurveOrderViews views;
        views.spectrumOrder = &spectrumOrder;
        views.spectrumOrderChanged = [this] { ++spectrumOrderChanges; };
        // Stores the order handed over and counts the call, so tests can check both what was set
        // and how often.
        views.setScopeOrder = [this] (const std::vector<int32_t>& order) { scopeOrder = order; ++scopeOrderChanges; };
        return views;
    }

    // Declared first, so it is built before and destroyed after every member that reads or writes
    // settings.
    TemporaryHome home;
    // Shared across tests; TearDown reapplies its theme because a test may have changed it.
    juce::SharedResourcePointer<VelmoLnfHolder> lnf;
    CurveDrawOrder spectrumOrder { 1, 2, 0, 3, 4 };
    std::vector<int32_t> scopeOrder { 0, 1, 2 };
    int spectrumOrderChanges = 0;
    int scopeOrderChanges = 0;
    FakeSpectrumSettings spectrum;
    FakeOscilloscope scope;
    ParameterTestProcessor processor;
    std::unique_ptr<PreferencePanel> panel;
    int themeCalls = 0;
    int closeCalls = 0;
};
}
