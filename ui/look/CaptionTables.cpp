/*
 * Defines the caption lists as namespace-scope objects built during static initialisation. Each
 * list's length and order must stay in step with the enumeration or value table it labels.
 */
#include "ui/look/CaptionTables.h"

namespace ButtonCaptions
{
const juce::StringArray channelModeOptions { "M/S", "L/R", "TRN", "L+R" };
// Trailing spaces keep all three captions five characters wide.
const juce::StringArray viewModeOptions { "SPEC ", "SCOPE", "WTF  " };
const juce::StringArray wtfResolutionOptions { "2k", "4k", "8k" };
// These captions repeat the rates in PillValues::kWtfScrollRates, so changing one list means
// changing the other.
const juce::StringArray wtfSpeedOptions { "30", "60", "120", "240" };
const juce::StringArray wtfColorOptions { "JET", "FIRE", "VIRID", "MONO" };
const juce::StringArray verticalScaleOptions { "0.5x", "0.75x", "1x", "2x", "5x" };
const juce::StringArray timeWindowOptions { "1/16", "1/8", "1/4", "1/2", "1bar", "2bar", "4bar", "8bar" };
} // namespace ButtonCaptions
