#pragma once

#include <juce_core/juce_core.h>

namespace SnapshotExporter
{
    // The "Velmo" folder under the user's pictures, desktop or home folder, whichever exists
    // first; the empty file when none does. The export creates the folder itself.
    juce::File snapshotDirectory();
}
