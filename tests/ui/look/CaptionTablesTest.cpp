/*
 * Checks the button caption lists and the numeric pill value tables paired with them. All of them
 * are read as static data. One test holds the view-mode captions to a fixed width. Another builds
 * the WTF resolution, speed and vertical-scale captions from their value tables, so a caption and
 * its value cannot drift apart. The last two pin the other caption lists and every value table
 * literally, in index order.
 */
#include "ui/look/CaptionTables.h"

#include <gtest/gtest.h>

namespace
{
TEST (CaptionTablesTest, ViewModeCaptionsAreFiveCharactersWithTheirTrailingSpaces)
{
    const juce::StringArray expected { "SPEC ", "SCOPE", "WTF  " };
    EXPECT_EQ (ButtonCaptions::viewModeOptions, expected);
    for (const auto& caption : ButtonCaptions::viewModeOptions)
        EXPECT_EQ (caption.length(), 5) << caption;
}

TEST (CaptionTablesTest, CaptionListsMatchTheirValueTables)
{
    // Each pill holds one index into a caption list and the value table beside it.
    ASSERT_EQ (ButtonCaptions::wtfResolutionOptions.size(), (int) PillValues::kWtfFftOrders.size());
    // Each resolution caption is the FFT size in thousands. Order 11 gives 1 << 11 = 2048, and
    // 2048 / 1024 = 2, so "2k"; orders 12 and 13 give "4k" and "8k".
    for (size_t i = 0; i < PillValues::kWtfFftOrders.size(); ++i)
        EXPECT_EQ (ButtonCaptions::wtfResolutionOptions[(int) i],
                   juce::String ((1 << PillValues::kWtfFftOrders[i]) / 1024) + "k");

    // ASSERT rather than EXPECT ends the test before the loop can index past a shorter caption
    // list.
    ASSERT_EQ (ButtonCaptions::wtfSpeedOptions.size(), (int) PillValues::kWtfScrollRates.size());
    for (size_t i = 0; i < PillValues::kWtfScrollRates.size(); ++i)
        EXPECT_EQ (ButtonCaptions::wtfSpeedOptions[(int) i], juce::String (PillValues::kWtfScrollRates[i]));

    ASSERT_EQ (ButtonCaptions::verticalScaleOptions.size(), (int) PillValues::kVScaleValues.size());
    // Trailing x characters are stripped before parsing, so a caption such as 0.75x compares as
    // 0.75 against the table; a caption without the suffix parses unchanged.
    for (size_t i = 0; i < PillValues::kVScaleValues.size(); ++i)
        EXPECT_FLOAT_EQ (ButtonCaptions::verticalScaleOptions[(int) i].trimCharactersAtEnd ("x").getFloatValue(),
                         PillValues::kVScaleValues[i]);
}

TEST (CaptionTablesTest, RemainingCaptionListsInIndexOrder)
{
    EXPECT_EQ (ButtonCaptions::channelModeOptions, juce::StringArray ({ "M/S", "L/R", "TRN", "L+R" }));
    EXPECT_EQ (ButtonCaptions::wtfColorOptions, juce::StringArray ({ "JET", "FIRE", "VIRID", "MONO" }));
    EXPECT_EQ (ButtonCaptions::timeWindowOptions,
               juce::StringArray ({ "1/16", "1/8", "1/4", "1/2", "1bar", "2bar", "4bar", "8bar" }));
}

TEST (CaptionTablesTest, PillValueTables)
{
    using Ints = std::vector<int32_t>;
    using Floats = std::vector<float>;
    // Each table is copied into a vector so gtest compares the whole sequence and prints both
    // sides on a mismatch.
    EXPECT_EQ (Ints (PillValues::kFftOrders.begin(), PillValues::kFftOrders.end()),
               (Ints { 8, 9, 10, 11, 12, 13, 14, 15, 16 }));
    EXPECT_EQ (Ints (PillValues::kOverlapFactors.begin(), PillValues::kOverlapFactors.end()),
               (Ints { 2, 4, 8, 16, 32, 64 }));
    EXPECT_EQ (Ints (PillValues::kWtfFftOrders.begin(), PillValues::kWtfFftOrders.end()), (Ints { 11, 12, 13 }));
    EXPECT_EQ (Ints (PillValues::kWtfScrollRates.begin(), PillValues::kWtfScrollRates.end()),
               (Ints { 30, 60, 120, 240 }));
    EXPECT_EQ (Floats (PillValues::kDecayValues.begin(), PillValues::kDecayValues.end()),
               (Floats { 0.0f, 0.85f, 0.95f, 0.99f }));
    EXPECT_EQ (Floats (PillValues::kSlopeValues.begin(), PillValues::kSlopeValues.end()),
               (Floats { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f }));
    EXPECT_EQ (Floats (PillValues::kVScaleValues.begin(), PillValues::kVScaleValues.end()),
               (Floats { 0.5f, 0.75f, 1.0f, 2.0f, 5.0f }));
}
} // namespace
