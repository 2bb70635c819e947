/*
 * Turns the build's address macros into a WebPages value and derives the caption a link shows.
 */
#include "ui/look/WebPages.h"

// Supplied by the build for this file only (see cmake/Plugin.cmake); empty by default.
#ifndef VELMO_WEBSITE_URL
 #define VELMO_WEBSITE_URL ""
#endif
#ifndef VELMO_MANUAL_URL
 #define VELMO_MANUAL_URL ""
#endif
#ifndef VELMO_DOWNLOAD_URL
 #define VELMO_DOWNLOAD_URL ""
#endif

WebPages WebPages::fromBuild()
{
    WebPages pages;
    // Trimming turns an address made only of spaces into an empty one, so its link counts as
    // absent.
    pages.website = juce::String (VELMO_WEBSITE_URL).trim();
    pages.manual = juce::String (VELMO_MANUAL_URL).trim();
    pages.download = juce::String (VELMO_DOWNLOAD_URL).trim();
    return pages;
}

juce::String WebPages::captionFor (const juce::String& address)
{
    const auto trimmed = address.trim();
    const auto separator = trimmed.indexOf ("://");
    // The check separator > 0 needs text before "://", so an address that starts with it, or lacks
    // it, is shown whole after trimming.
    return separator > 0 ? trimmed.substring (separator + 3) : trimmed;
}
