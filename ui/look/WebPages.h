#pragma once

#include <juce_core/juce_core.h>

// Addresses of the web pages the interface links to. They are deployment settings of the
// build (CMake cache variables); an empty one hides or disables its link.
struct WebPages
{
    // The maker's site, linked from the about panel.
    juce::String website;
    // The user manual.
    juce::String manual;
    // Where a new version can be downloaded.
    juce::String download;

    static WebPages fromBuild();

    // The address as a link shows it: without its scheme ("https://example.com/a" shows
    // "example.com/a").
    static juce::String captionFor (const juce::String& address);
};
