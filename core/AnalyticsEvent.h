#pragma once

#include <juce_core/juce_core.h>

// One usage event: a name and its text parameters in the order they were set.
struct AnalyticsEvent
{
    juce::String name;
    juce::StringPairArray params { false };

    AnalyticsEvent() = default;
    explicit AnalyticsEvent (const juce::String& eventName) : name (eventName) {}

    AnalyticsEvent& with (const juce::String& key, const juce::String& value)
    {
        params.set (key, value);
        return *this;
    }

    // The request body: {"client_id": ..., "events": [{"name": ..., "params": {...}}]}.
    juce::String toJson (const juce::String& clientId) const;

    // The events that the plug-in sends.
    static AnalyticsEvent pluginLoaded (const juce::String& version, const juce::String& format);
    static AnalyticsEvent editorOpened();
    // 0 Spectrum, 1 Oscilloscope, 2 Waterfall.
    static AnalyticsEvent viewModeChanged (int viewMode);
    // ChannelMode 0..3; any other value counts as mid/side.
    static AnalyticsEvent channelModeChanged (int channelMode);
    static AnalyticsEvent presetLoaded (const juce::String& presetName);
    static AnalyticsEvent presetSaved (const juce::String& presetName);
};
