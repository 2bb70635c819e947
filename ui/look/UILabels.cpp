/*
 * Caption strings for the spectrum and waterfall axes. Changing the length or order of one of
 * these tables without changing its matching value table in the same way shifts every caption
 * after the change onto the wrong grid line.
 */
#include "ui/look/UILabels.h"

namespace UILabels::Spectrum
{
const juce::StringArray frequencyLabels { "2", "5", "10", "20", "40", "80", "120", "200", "500",
                                          "1k", "2k", "5k", "10k", "20k", "30k", "40k" };
const juce::StringArray linearFrequencyLabels { "2k", "4k", "6k", "8k", "10k", "12k", "14k", "16k", "18k",
                                                "20k", "24k", "28k", "32k", "36k", "40k", "44k", "48k" };
const juce::StringArray dbLabels { "-130", "-120", "-110", "-100", "-90", "-80", "-70", "-60", "-50", "-40",
                                   "-30", "-20", "-10", "-6", "-3", "0", "+3", "+6", "+10" };
}
