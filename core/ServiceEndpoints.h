#pragma once

#include <juce_core/juce_core.h>

// Where the online services send their requests. The values are deployment settings of the
// build (CMake cache variables); an empty value switches its service off.
struct ServiceEndpoints
{
    // Base address of the maker's web server, e.g. "https://downloads.example.com".
    juce::String updateServerUrl;
    // Base address of the usage-event collector; "/mp/collect" is appended.
    juce::String analyticsUrl;
    juce::String analyticsMeasurementId;
    juce::String analyticsApiSecret;

    static ServiceEndpoints fromBuild();

    bool analyticsEnabled() const
    {
        return analyticsUrl.isNotEmpty() && analyticsMeasurementId.isNotEmpty() && analyticsApiSecret.isNotEmpty();
    }

    // The base address without trailing slashes, followed by path.
    static juce::String join (const juce::String& base, const juce::String& path);
};
