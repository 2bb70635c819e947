#pragma once

#include "core/ServiceEndpoints.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Asks the maker's server once a day, on a thread of its own, for the newest released
// version, stores the answer in the settings file and tells the listener on the message thread.
class UpdateChecker : public juce::Thread,
                      public juce::AsyncUpdater
{
public:
    static constexpr const char* kThreadName = "Velmo UpdateChecker";
    static constexpr const char* kManifestPath = "/plugins/velmo/version.json";
    static constexpr int kTimeoutMs = 5000;
    static constexpr int kStopWaitMs = 2000;
    // A manifest is a few bytes; anything larger is not one.
    static constexpr int kMaxManifestBytes = 64 * 1024;
    static constexpr int kMaxVersionLength = 64;

    using Listener = std::function<void (juce::String latestVersion, bool updateAvailable)>;

    // serverUrl: base address of the maker's server; empty switches the check off.
    explicit UpdateChecker (const juce::String& currentVersion,
                            const juce::String& serverUrl = ServiceEndpoints::fromBuild().updateServerUrl);
    ~UpdateChecker() override;

    // Starts the thread unless this checker was started before, the check is switched off or
    // a check already succeeded today. Returns whether the thread was started.
    bool startCheck();

    void run() override;
    void handleAsyncUpdate() override;

    void setListener (Listener newListener);

    // From the stored "latestKnownVersion": whether it is newer than the running version.
    bool isUpdateAvailable() const;

    juce::String getLatestVersion() const;

    // Compares dot-separated numbers part by part; a missing or non-numeric part counts as 0.
    static int compareVersions (const juce::String& a, const juce::String& b);
    // Dot-separated decimal numbers, e.g. "1.4.0"; nothing else is taken from a manifest.
    static bool isVersionNumber (const juce::String& text);
    // The trimmed "version" of a manifest body, or empty when the body is not a valid manifest.
    static juce::String parseManifestVersion (const juce::String& body);
    // The local date as stored in "lastUpdateCheckDate".
    static juce::String today();

private:
    juce::String fetchManifest();

    std::atomic<bool> started { false };
    const juce::String currentVersion;
    const juce::String serverUrl;

    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    mutable juce::CriticalSection resultLock;
    juce::String latestVersion;
    bool updateAvailable = false;

    juce::CriticalSection listenerLock;
    Listener listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
