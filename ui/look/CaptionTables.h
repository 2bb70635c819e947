#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Caption lists of the footer's drop-down pills. Each index matches the enumeration or
// the PillValues table named beside it. Built once when the library is loaded.
namespace ButtonCaptions
{
extern const juce::StringArray channelModeOptions;    // ChannelMode 0..3
extern const juce::StringArray viewModeOptions;       // ViewMode 0..2, five characters each
extern const juce::StringArray wtfResolutionOptions;  // index into PillValues::kWtfFftOrders
extern const juce::StringArray wtfSpeedOptions;       // index into PillValues::kWtfScrollRates
extern const juce::StringArray wtfColorOptions;       // waterfall colour scheme 0..3
extern const juce::StringArray verticalScaleOptions;  // index into PillValues::kVScaleValues
extern const juce::StringArray timeWindowOptions;     // oscilloscope time division 0..7
} // namespace ButtonCaptions

// Values that pills, cycle keys and the display-state codec select by index. Readers
// clamp their indexes; the tables carry no bounds but their lengths.
namespace PillValues
{
inline constexpr std::array<int32_t, 9> kFftOrders { 8, 9, 10, 11, 12, 13, 14, 15, 16 };
inline constexpr std::array<int32_t, 6> kOverlapFactors { 2, 4, 8, 16, 32, 64 };
inline constexpr std::array<float, 4> kDecayValues { 0.0f, 0.85f, 0.95f, 0.99f };
inline constexpr std::array<float, 5> kSlopeValues { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };
inline constexpr std::array<int32_t, 3> kWtfFftOrders { 11, 12, 13 };
inline constexpr std::array<int32_t, 4> kWtfScrollRates { 30, 60, 120, 240 };
inline constexpr std::array<float, 5> kVScaleValues { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f };
} // namespace PillValues
