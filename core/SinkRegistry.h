#pragma once

#include "core/IAudioDataSink.h"
#include "core/IGhostDataSink.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The views that want audio. The message thread registers and removes them and waits for
// the lock to do so; the audio thread only ever tries the lock and skips its work for the
// block when it is busy.
class SinkRegistry
{
public:
    enum class Feed : int32_t
    {
        Analysed = 0, // the input or the test signal
        Heard = 1     // what the user hears; differs only while the reference is monitored
    };

    struct AudioSinkEntry
    {
        IAudioDataSink* sink;
        Feed feed;
    };

    // Room is reserved up front so that registering the editor's views never grows a list.
    SinkRegistry (size_t audioSinkCapacity, size_t ghostSinkCapacity);

    void registerAudioDataSink (IAudioDataSink* sink, Feed feed);
    void unregisterAudioDataSink (IAudioDataSink* sink);
    void registerGhostDataSink (IGhostDataSink* sink);
    void unregisterGhostDataSink (IGhostDataSink* sink);

    // Audio thread: calls fn for every entry when the lock is free; returns false without
    // calling anything when it is busy.
    template <typename Fn>
    bool tryForEachAudioSink (Fn&& fn) noexcept
    {
        const juce::SpinLock::ScopedTryLockType tryLock (lock);
        if (! tryLock.isLocked())
            return false;
        for (const auto& entry : audioSinks)
            fn (entry);
        return true;
    }

    template <typename Fn>
    bool tryForEachGhostSink (Fn&& fn) noexcept
    {
        const juce::SpinLock::ScopedTryLockType tryLock (lock);
        if (! tryLock.isLocked())
            return false;
        for (auto* sink : ghostSinks)
            fn (*sink);
        return true;
    }

    // Message thread: waits for the lock.
    template <typename Fn>
    void forEachAudioSink (Fn&& fn)
    {
        const juce::SpinLock::ScopedLockType scopedLock (lock);
        for (const auto& entry : audioSinks)
            fn (entry);
    }

    int getNumAudioSinks() const;
    int getNumGhostSinks() const;

    // Held by tests to stand in for a registration in progress.
    juce::SpinLock& getLock() noexcept { return lock; }

private:
    mutable juce::SpinLock lock;
    std::vector<AudioSinkEntry> audioSinks;
    std::vector<IGhostDataSink*> ghostSinks;

    JUCE_DECLARE_NON_COPYABLE (SinkRegistry)
};
