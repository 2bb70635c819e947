#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The order in which the views draw their curve types, first underneath. Stored under
// "curveDrawOrder" as the numbers joined by ",".
class CurveDrawOrder : public std::vector<int32_t>
{
public:
    enum CurveType : int32_t
    {
        Ghost = 0,
        Primary = 1,
        Secondary = 2,
        PeakHold = 3,
        ReferenceLines = 4
    };

    using std::vector<int32_t>::vector;

    // Writes "curveDrawOrder" and saves the settings file at once.
    void save() const;
};
