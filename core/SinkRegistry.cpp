/*
 * Keeps the audio and ghost sink lists behind one spin lock. Registering and removing wait for
 * that lock, which is the same lock the try-iterations test, so a registration in progress makes
 * those iterations skip their block.
 */
#include "core/SinkRegistry.h"

#include <algorithm>

SinkRegistry::SinkRegistry (size_t audioSinkCapacity, size_t ghostSinkCapacity)
{
    // The reserve only prevents reallocation while the counts stay within these capacities;
    // registering more sinks still grows the vector, under the lock.
    audioSinks.reserve (audioSinkCapacity);
    ghostSinks.reserve (ghostSinkCapacity);
}

void SinkRegistry::registerAudioDataSink (IAudioDataSink* sink, Feed feed)
{
    // A null audio sink asserts in debug builds and is ignored in release; a null ghost sink is
    // ignored without asserting.
    jassert (sink != nullptr);
    if (sink == nullptr)
        return;

    const juce::SpinLock::ScopedLockType scopedLock (lock);
    // Duplicates are not checked: registering a sink twice feeds it twice, and a single unregister
    // erases every matching entry.
    audioSinks.push_back ({ sink, feed });
}

void SinkRegistry::unregisterAudioDataSink (IAudioDataSink* sink)
{
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    audioSinks.erase (std::remove_if (audioSinks.begin(), audioSinks.end(),
                                      [sink] (const AudioSinkEntry& e) { return e.sink == sink; }),
                      audioSinks.end());
}

void SinkRegistry::registerGhostDataSink (IGhostDataSink* sink)
{
    if (sink == nullptr)
        return;

    const juce::SpinLock::ScopedLockType scopedLock (lock);
    ghostSinks.push_back (sink);
}

void SinkRegistry::unregisterGhostDataSink (IGhostDataSink* sink)
{
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    ghostSinks.erase (std::remove (ghostSinks.begin(), ghostSinks.end(), sink), ghostSinks.end());
}

int SinkRegistry::getNumAudioSinks() const
{
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    return static_cast<int> (audioSinks.size());
}

int SinkRegistry::getNumGhostSinks() const
{
    const juce::SpinLock::ScopedLockType scopedLock (lock);
    return static_cast<int> (ghostSinks.size());
}
