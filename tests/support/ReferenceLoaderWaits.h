/*
 * Two polling waits for a loader working on another thread. Each fixes a steady-clock deadline
 * once, then asks the loader for a result every 2 ms and returns the first one it gets. It returns
 * an empty result once `patience` has run out.
 */
#pragma once

#include "core/ReferenceFileLoader.h"

#include <chrono>
#include <optional>
#include <thread>

namespace velmo::test
{
// The next scan result or clip of a running loader, or nothing after `patience`.
inline std::optional<ReferenceFileLoader::FileInfo> waitForScan (ReferenceFileLoader& loader,
                                                                   std::chrono::steady_clock::duration patience)
{
    // A steady clock keeps the deadline unaffected by changes to the wall clock.
    const auto until = std::chrono::steady_clock::now() + patience;
    ReferenceFileLoader::FileInfo info;
    while (std::chrono::steady_clock::now() < until)
    {
        if (loader.takeScanResult (info))
            return info;
        // Sleeping between polls avoids spinning a core, so a result may be seen up to about 2 ms
        // after it is ready.
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    // With zero or negative patience the loop never runs, so the loader is not asked even once.
    return std::nullopt;
}

inline std::unique_ptr<ReferencePlayer::Clip> waitForClip (ReferenceFileLoader& loader,
                                                            std::chrono::steady_clock::duration patience)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until)
    {
        // Ownership of the clip passes to the caller.
        if (auto clip = loader.takeClip())
            return clip;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return nullptr;
}
}
