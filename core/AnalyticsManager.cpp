/*
 * Queues usage events from any thread and posts each as one JSON request from a worker thread,
 * only while the user's stored consent holds. logEvent appends to a bounded queue and signals
 * wakeUp; run swaps the whole queue out and sends its events in order through sendEvent. The
 * stopping flag and streamLock let the destructor interrupt a wait or a request in progress.
 */
#include "core/AnalyticsManager.h"

#include "core/AnalyzerSettings.h"

namespace
{
constexpr const char* kConsentKey = "analyticsConsent";
constexpr const char* kClientIdKey = "analyticsClientId";

juce::String makeRequestAddress (const ServiceEndpoints& e)
{
    // The id and secret are escaped as query values, so an & or = inside them cannot split the
    // query.
    return ServiceEndpoints::join (e.analyticsUrl, AnalyticsManager::kCollectPath)
         + "?measurement_id=" + juce::URL::addEscapeChars (e.analyticsMeasurementId, true)
         + "&api_secret=" + juce::URL::addEscapeChars (e.analyticsApiSecret, true);
}
} // namespace

AnalyticsManager::AnalyticsManager (const ServiceEndpoints& endpoints)
    : juce::Thread (kThreadName),
      enabled (endpoints.analyticsEnabled()),
      requestAddress (enabled ? makeRequestAddress (endpoints) : juce::String())
{
}

AnalyticsManager::~AnalyticsManager()
{
    // Set before waking the worker, so once woken it returns instead of taking the queue.
    stopping.store (true);
    signalThreadShouldExit();
    wakeUp.signal();
    {
        // Cancelling under streamLock makes a blocking connect return early, so stopThread need
        // not wait out the request timeout.
        const juce::ScopedLock sl (streamLock);
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    stopThread (kStopWaitMs);
    dropQueue();
}

bool AnalyticsManager::readConsent()
{
    AnalyzerSettings::ScopedProperties props;
    auto* file = props.get();
    return file != nullptr && AnalyzerSettings::readBool (*file, kConsentKey).value_or (false);
}

int AnalyticsManager::getNumQueuedEvents() const
{
    const juce::ScopedLock sl (queueLock);
    return (int) queue.size();
}

void AnalyticsManager::dropQueue()
{
    const juce::ScopedLock sl (queueLock);
    queue.clear();
}

void AnalyticsManager::logEvent (const AnalyticsEvent& event)
{
    // Consent is read from the file on each call, so a change made in another instance applies to
    // the next event.
    if (! enabled || stopping.load() || ! readConsent())
        return;

    {
        const juce::ScopedLock sl (queueLock);
        // With 64 events waiting, a 65th is dropped rather than queued.
        if ((int) queue.size() >= kMaxQueuedEvents)
            return;
        queue.push_back (event);
    }
    wakeUp.signal();
}

void AnalyticsManager::run()
{
    for (;;)
    {
        if (threadShouldExit() || stopping.load())
            return;

        wakeUp.wait (-1);
        // wakeUp resets manually; without this the next wait would return at once and the loop
        // would spin.
        wakeUp.reset();

        if (threadShouldExit() || stopping.load())
            return;

        std::vector<AnalyticsEvent> taken;
        {
            const juce::ScopedLock sl (queueLock);
            taken.swap (queue);
        }

        consentWithdrawn = false;
        for (const auto& event : taken)
        {
            if (threadShouldExit() || stopping.load())
                return;
            sendEvent (event);
            // sendEvent has already cleared the queue; the rest of this batch is dropped too.
            if (consentWithdrawn)
                break;
        }
    }
}

bool AnalyticsManager::sendEvent (const AnalyticsEvent& event)
{
    if (! enabled)
        return false;

    juce::String clientId;
    {
        AnalyzerSettings::ScopedProperties props;
        auto* file = props.get();

        // Consent may have been withdrawn since the event was queued: send nothing more.
        if (file == nullptr || ! AnalyzerSettings::readBool (*file, kConsentKey).value_or (false))
        {
            consentWithdrawn = true;
            dropQueue();
            return false;
        }

        // A client id is made once and stored, so later requests from any instance reuse it.
        clientId = file->getValue (kClientIdKey);
        if (clientId.isEmpty())
        {
            clientId = juce::Uuid().toString();
            file->setValue (kClientIdKey, clientId);
            file->saveIfNeeded();
        }
    }

    const auto url = juce::URL::createWithoutParsing (requestAddress).withPOSTData (event.toJson (clientId));
    juce::WebInputStream stream (url, false);
    stream.withExtraHeaders ("Content-Type: application/json")
          .withConnectionTimeout (kTimeoutMs);

    {
        const juce::ScopedLock sl (streamLock);
        // Checked under the lock the destructor takes: either the destructor sees this stream and
        // cancels it, or this check sees stopping and nothing connects.
        if (threadShouldExit() || stopping.load())
            return false;
        activeStream = &stream;
    }

    const auto connected = stream.connect (nullptr);

    {
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
    }
    return connected;
}
