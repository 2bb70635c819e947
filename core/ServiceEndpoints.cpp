/*
 * Builds the service addresses from compile-time macros, each an empty string unless defined and
 * trimmed of surrounding whitespace, and joins a base address to a path.
 */
#include "core/ServiceEndpoints.h"

// Supplied by the build for this file only (see cmake/Plugin.cmake); empty by default.
#ifndef VELMO_UPDATE_SERVER_URL
 #define VELMO_UPDATE_SERVER_URL ""
#endif
#ifndef VELMO_ANALYTICS_URL
 #define VELMO_ANALYTICS_URL ""
#endif
#ifndef VELMO_ANALYTICS_MEASUREMENT_ID
 #define VELMO_ANALYTICS_MEASUREMENT_ID ""
#endif
#ifndef VELMO_ANALYTICS_API_SECRET
 #define VELMO_ANALYTICS_API_SECRET ""
#endif

ServiceEndpoints ServiceEndpoints::fromBuild()
{
    ServiceEndpoints e;
    e.updateServerUrl = juce::String (VELMO_UPDATE_SERVER_URL).trim();
    e.analyticsUrl = juce::String (VELMO_ANALYTICS_URL).trim();
    e.analyticsMeasurementId = juce::String (VELMO_ANALYTICS_MEASUREMENT_ID).trim();
    e.analyticsApiSecret = juce::String (VELMO_ANALYTICS_API_SECRET).trim();
    return e;
}

juce::String ServiceEndpoints::join (const juce::String& base, const juce::String& path)
{
    // Every trailing slash is removed, and the path is appended exactly as given. For example,
    // base "x//" and path "/p" give "x/p", while a path without a leading slash runs straight on
    // from the base.
    auto trimmed = base.trim();
    while (trimmed.endsWithChar ('/'))
        trimmed = trimmed.dropLastCharacters (1);
    return trimmed + path;
}
