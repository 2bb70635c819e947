/*
 * Small test helpers: read, write and check keys in the settings file that
 * AnalyzerSettings::ScopedProperties opens, measure elapsed steady-clock time, and run the JUCE
 * message loop until a condition holds or a timeout passes. Each settings helper opens its own
 * ScopedProperties, so the helpers share nothing but the file itself.
 */
#pragma once

#include "core/AnalyzerSettings.h"
#include "tests/support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>

namespace velmo::test
{
inline void writeSetting (const juce::String& key, const juce::var& value)
{
    AnalyzerSettings::ScopedProperties props;
    if (auto* file = props.get())
    {
        file->setValue (key, value);
        // Saving at once lets a later helper call, which opens its own ScopedProperties, see the
        // value written here.
        file->saveIfNeeded();
    }
}

inline juce::String readSetting (const juce::String& key)
{
    AnalyzerSettings::ScopedProperties props;
    auto* file = props.get();
    // A missing file reads as an empty string, just as an absent key does.
    return file != nullptr ? file->getValue (key) : juce::String();
}

inline bool hasSetting (const juce::String& key)
{
    AnalyzerSettings::ScopedProperties props;
    auto* file = props.get();
    return file != nullptr && file->containsKey (key);
}

inline long long millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
}

// Runs the message loop until the condition holds or the time is up.
inline bool pumpMessagesUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeout.count();
    // The condition is checked before the deadline, so one that already holds returns true even
    // with a zero timeout.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        // Each pass runs the loop for at most 10 ms, so the wait can overrun the timeout by about
        // one slice.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}
} // namespace velmo::test
