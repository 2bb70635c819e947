/*
 * Resolves where snapshots are exported: a folder set through setOverrideDirectory, kept in a
 * function-local static, wins; otherwise the first special location that exists as a directory
 * supplies a fixed child folder.
 */
#include "core/SnapshotExporter.h"

namespace SnapshotExporter
{
namespace
{
    juce::File& overrideDirectory()
    {
        static juce::File folder;
        return folder;
    }
}

juce::File snapshotDirectory()
{
    if (overrideDirectory() != juce::File())
        return overrideDirectory();

    for (auto location : { juce::File::userPicturesDirectory,
                           juce::File::userDesktopDirectory,
                           juce::File::userHomeDirectory })
    {
        const auto folder = juce::File::getSpecialLocation (location);
        if (folder != juce::File() && folder.isDirectory())
            return folder.getChildFile ("Velmo");
    }
    return {};
}

void setOverrideDirectory (const juce::File& folder)
{
    overrideDirectory() = folder;
}
}
