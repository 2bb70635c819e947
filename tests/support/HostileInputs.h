#pragma once

#include <juce_core/juce_core.h>

namespace velmo::test
{
// The files in tests/data/hostile-inputs: inputs that once crashed, hung or corrupted
// something, kept as regression cases (the folder's README says what each did).
inline juce::File hostileInputsFolder()
{
    return juce::File (VELMO_TEST_DATA_DIR).getChildFile ("hostile-inputs");
}

inline juce::File hostileInput (const char* name)
{
    return hostileInputsFolder().getChildFile (name);
}

inline juce::MemoryBlock hostileInputBytes (const char* name)
{
    juce::MemoryBlock data;
    hostileInput (name).loadFileAsData (data);
    return data;
}
}
