#include "core/SnapshotExporter.h"

namespace SnapshotExporter
{
juce::File snapshotDirectory()
{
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
}
