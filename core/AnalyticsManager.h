#pragma once

#include "core/AnalyticsEvent.h"
#include "core/ServiceEndpoints.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

// Sends usage events, only with the user's consent, one request each from a low-priority
// thread of its own. logEvent never waits for the network.
class AnalyticsManager : public juce::Thread
{
public:
    static constexpr const char* kThreadName = "AnalyticsManager";
    static constexpr const char* kCollectPath = "/mp/collect";
    static constexpr int kTimeoutMs = 5000;
    static constexpr int kStopWaitMs = 2000;
    // Events beyond this many waiting ones are dropped, so an unreachable endpoint cannot
    // make the queue grow without end.
    static constexpr int kMaxQueuedEvents = 64;

    // An endpoint with an empty address, measurement id or API secret switches sending off.
    explicit AnalyticsManager (const ServiceEndpoints& endpoints = ServiceEndpoints::fromBuild());
    ~AnalyticsManager() override;

    // Any thread but the audio thread. Queues the event when the user agreed.
    void logEvent (const AnalyticsEvent& event);

    void run() override;

    // Sends one request, unless consent has been withdrawn since the event was queued.
    // Returns whether the request reached the server.
    bool sendEvent (const AnalyticsEvent& event);

    bool isEnabled() const noexcept { return enabled; }
    int getNumQueuedEvents() const;

    static bool readConsent();

private:
    void dropQueue();

    const bool enabled;
    const juce::String requestAddress;

    juce::CriticalSection queueLock;
    std::vector<AnalyticsEvent> queue;

    juce::WaitableEvent wakeUp { true };
    std::atomic<bool> stopping { false };
    bool consentWithdrawn = false;  // worker thread only

    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyticsManager)
};
