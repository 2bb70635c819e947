#pragma once

#include <juce_core/juce_core.h>

namespace SnapshotExporter
{
    // The folder set by setOverrideDirectory when there is one; otherwise the "Velmo" folder
    // under the user's pictures, desktop or home folder, whichever exists first; the empty
    // file when none does. The export creates the folder itself.
    juce::File snapshotDirectory();

    // Makes snapshotDirectory return `folder`; the empty file removes the override.
    // Message thread only.
    void setOverrideDirectory (const juce::File& folder);
}
