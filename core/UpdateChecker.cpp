/*
 * Checks for a newer release in the background. startCheck runs at most once per checker and
 * starts the thread; run fetches the manifest through a bounded read, keeps only a plain version
 * number, records it with today's date in the settings file, stores the result under resultLock
 * and queues handleAsyncUpdate, which calls the listener on the message thread.
 */
#include "core/UpdateChecker.h"

#include "core/AnalyzerSettings.h"
#include "core/TextDecoding.h"

#include <limits>

namespace
{
constexpr const char* kLastCheckDateKey = "lastUpdateCheckDate";
constexpr const char* kLatestKnownVersionKey = "latestKnownVersion";

// The leading decimal digits of a version part; saturates instead of overflowing.
juce::int64 leadingNumber (const juce::String& part)
{
    // With value at most limit before each step, value * 10 + 9 stays inside int64, so a run of
    // twenty nines returns limit instead of overflowing.
    constexpr juce::int64 limit = std::numeric_limits<juce::int64>::max() / 10 - 10;
    juce::int64 value = 0;
    for (auto p = part.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        value = value * 10 + (juce::int64) (*p - (juce::juce_wchar) '0');
        if (value > limit)
            return limit;
    }
    return value;
}

// Reads the whole body unless it exceeds maxBytes or the thread is asked to exit.
bool readBounded (juce::InputStream& stream, juce::Thread& thread, int maxBytes, juce::String& body)
{
    const auto announced = stream.getTotalLength();
    // An unknown length comes back negative and passes; the loop below still enforces the limit.
    if (announced > maxBytes)
        return false;

    juce::MemoryOutputStream out;
    char chunk[4096];
    while (! thread.threadShouldExit())
    {
        const auto n = stream.read (chunk, (int) sizeof (chunk));
        if (n <= 0)
            break;
        // The size test precedes the write, so the buffer never holds more than maxBytes.
        if ((juce::int64) out.getDataSize() + n > maxBytes)
            return false;
        out.write (chunk, (size_t) n);
    }
    // A reply that is not UTF-8 is no manifest, and must not become a string the parser
    // could be led past the end of.
    auto text = TextDecoding::fromUtf8 (out.getData(), out.getDataSize());
    if (! text)
        return false;
    body = std::move (*text);
    return ! thread.threadShouldExit();
}
} // namespace

UpdateChecker::UpdateChecker (const juce::String& version, const juce::String& server)
    : juce::Thread (kThreadName),
      currentVersion (version),
      serverUrl (server.trim())
{
}

UpdateChecker::~UpdateChecker()
{
    // Clearing the listener first means an already queued callback finds none; cancelling the
    // stream under streamLock makes a blocking read return so stopThread need not wait out the
    // timeout.
    setListener ({});
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (streamLock);
        if (activeStream != nullptr)
            activeStream->cancel();
    }
    stopThread (kStopWaitMs);
    cancelPendingUpdate();
}

juce::String UpdateChecker::today()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}

bool UpdateChecker::startCheck()
{
    bool expected = false;
    // The flag is set before the other tests, so even a call that returns false because the check
    // is off or already ran today makes every later call return false.
    if (! started.compare_exchange_strong (expected, true))
        return false;

    if (serverUrl.isEmpty())
        return false;

    juce::String lastCheck;
    {
        AnalyzerSettings::ScopedProperties props;
        if (auto* file = props.get())
            lastCheck = file->getValue (kLastCheckDateKey);
    }

    // The date is written only after a valid manifest, so a failed fetch leaves the next checker
    // free to try the same day.
    if (lastCheck == today())
        return false;

    return startThread (juce::Thread::Priority::normal);
}

juce::String UpdateChecker::fetchManifest()
{
    juce::WebInputStream stream (juce::URL (ServiceEndpoints::join (serverUrl, kManifestPath)), false);
    stream.withConnectionTimeout (kTimeoutMs);

    {
        const juce::ScopedLock sl (streamLock);
        // Testing the exit flag under the lock the destructor cancels under means either the
        // destructor sees this stream and cancels it, or this sees the flag and never connects.
        if (threadShouldExit())
            return {};
        activeStream = &stream;
    }

    juce::String body;
    bool ok = stream.connect (nullptr) && ! threadShouldExit() && stream.getStatusCode() == 200;
    if (ok)
        ok = readBounded (stream, *this, kMaxManifestBytes, body);

    {
        const juce::ScopedLock sl (streamLock);
        // Cleared before the local stream is destroyed, so the destructor never cancels a dead
        // object.
        activeStream = nullptr;
    }
    return ok ? body : juce::String();
}

void UpdateChecker::run()
{
    const auto body = fetchManifest();
    if (threadShouldExit() || body.isEmpty())
        return;

    const auto version = parseManifestVersion (body);
    if (version.isEmpty())
        return;

    {
        AnalyzerSettings::ScopedProperties props;
        if (auto* file = props.get())
        {
            file->setValue (kLastCheckDateKey, today());
            file->setValue (kLatestKnownVersionKey, version);
            file->saveIfNeeded();
        }
    }

    {
        const juce::ScopedLock sl (resultLock);
        latestVersion = version;
        updateAvailable = compareVersions (version, currentVersion) > 0;
    }
    triggerAsyncUpdate();
}

void UpdateChecker::handleAsyncUpdate()
{
    juce::String version;
    bool available = false;
    {
        const juce::ScopedLock sl (resultLock);
        version = latestVersion;
        available = updateAvailable;
    }

    // The listener is copied under the lock and called outside it, so it may call setListener
    // without deadlocking.
    Listener callback;
    {
        const juce::ScopedLock sl (listenerLock);
        callback = listener;
    }

    if (callback)
        callback (version, available);
}

void UpdateChecker::setListener (Listener newListener)
{
    const juce::ScopedLock sl (listenerLock);
    listener = std::move (newListener);
}

juce::String UpdateChecker::getLatestVersion() const
{
    const juce::ScopedLock sl (resultLock);
    return latestVersion;
}

bool UpdateChecker::isUpdateAvailable() const
{
    // Reads the stored version, so it answers even on days when no fetch ran.
    const auto stored = AnalyzerSettings::loadLatestKnownVersion();
    return stored.isNotEmpty() && compareVersions (stored, currentVersion) > 0;
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = juce::StringArray::fromTokens (a, ".", {});
    const auto partsB = juce::StringArray::fromTokens (b, ".", {});
    const auto count = juce::jmax (partsA.size(), partsB.size());

    // Parts compare as numbers: "1.10" beats "1.9", and "1.2" equals "1.2.0" because the missing
    // part reads as empty and so as 0.
    for (int i = 0; i < count; ++i)
    {
        const auto x = leadingNumber (partsA[i]);
        const auto y = leadingNumber (partsB[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool UpdateChecker::isVersionNumber (const juce::String& text)
{
    if (text.isEmpty() || text.length() > kMaxVersionLength)
        return false;

    bool partHasDigit = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // A dot needs digits before it and the final return needs digits after the last one, so
        // "1.4.", ".1" and "1..2" fail.
        if (c == '.')
        {
            if (! partHasDigit)
                return false;
            partHasDigit = false;
        }
        else if (c >= '0' && c <= '9')
        {
            partHasDigit = true;
        }
        else
        {
            return false;
        }
    }
    return partHasDigit;
}

juce::String UpdateChecker::parseManifestVersion (const juce::String& body)
{
    juce::var parsed;
    if (juce::JSON::parse (body, parsed).failed() || ! parsed.isObject())
        return {};

    const auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! object->hasProperty ("version"))
        return {};

    const auto& value = object->getProperty ("version");
    // JSON numbers are accepted too, turned to text and held to the same digit-and-dot check.
    if (! (value.isString() || value.isInt() || value.isInt64() || value.isDouble()))
        return {};

    const auto version = value.toString().trim();
    return isVersionNumber (version) ? version : juce::String();
}
