/*
 * Builds the usage events that the plug-in reports and turns one into the JSON body of a request.
 * Each factory starts from an event name and chains with() to add text parameters, which toJson
 * then writes in the order they were set, in a one-element events array beside the caller's client
 * id.
 */
#include "core/AnalyticsEvent.h"

juce::String AnalyticsEvent::toJson (const juce::String& clientId) const
{
    // Parameters are copied key by key so the JSON keeps their insertion order; each DynamicObject
    // is then held by the var it is wrapped in.
    auto* paramObject = new juce::DynamicObject();
    const auto& keys = params.getAllKeys();
    const auto& values = params.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        paramObject->setProperty (keys[i], values[i]);

    auto* eventObject = new juce::DynamicObject();
    eventObject->setProperty ("name", name);
    eventObject->setProperty ("params", juce::var (paramObject));

    juce::Array<juce::var> events;
    events.add (juce::var (eventObject));

    auto* root = new juce::DynamicObject();
    root->setProperty ("client_id", clientId);
    root->setProperty ("events", events);

    return juce::JSON::toString (juce::var (root));
}

AnalyticsEvent AnalyticsEvent::pluginLoaded (const juce::String& version, const juce::String& format)
{
    return AnalyticsEvent ("plugin_loaded").with ("version", version).with ("os", "Linux").with ("format", format);
}

AnalyticsEvent AnalyticsEvent::editorOpened()
{
    return AnalyticsEvent ("editor_opened");
}

AnalyticsEvent AnalyticsEvent::viewModeChanged (int viewMode)
{
    static const char* const names[] = { "Spectrum", "Oscilloscope", "Waterfall" };
    // A mode outside 0..2 is sent as the first name, so 3 or -1 reports "Spectrum".
    return AnalyticsEvent ("view_mode_changed").with ("mode", names[(viewMode >= 0 && viewMode <= 2) ? viewMode : 0]);
}

AnalyticsEvent AnalyticsEvent::channelModeChanged (int channelMode)
{
    static const char* const names[] = { "Mid/Side", "Left/Right", "Tonal/Transient", "Mono (L+R)" };
    return AnalyticsEvent ("channel_mode_changed").with ("mode", names[(channelMode >= 0 && channelMode <= 3) ? channelMode : 0]);
}

AnalyticsEvent AnalyticsEvent::presetLoaded (const juce::String& presetName)
{
    return AnalyticsEvent ("preset_loaded").with ("name", presetName);
}

AnalyticsEvent AnalyticsEvent::presetSaved (const juce::String& presetName)
{
    // Surrounding whitespace is dropped, so " Bass " is sent as "Bass".
    return AnalyticsEvent ("preset_saved").with ("name", presetName.trim());
}
