#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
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

    static constexpr int32_t kNumTypes = 5;

    using std::vector<int32_t>::vector;

    // Writes "curveDrawOrder" and saves the settings file at once.
    void save() const;

    // The pieces of the text that name types 0 .. numTypes - 1, in their order, when exactly
    // numTypes of them do (a view that draws fewer types reads the same list). A piece counts
    // by its leading number, as the framework reads an int, but saturates instead of wrapping.
    static std::optional<CurveDrawOrder> parse (const juce::String& text, int32_t numTypes);

    // The stored order as parse() reads it; nothing when absent, unusable or unreadable.
    static std::optional<CurveDrawOrder> load (int32_t numTypes);
};
