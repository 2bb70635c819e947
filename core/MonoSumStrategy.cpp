/*
 * Silences the block while the primary enable is off and otherwise passes it through unchanged;
 * the secondary enable is never read.
 */
#include "core/MonoSumStrategy.h"

void MonoSumStrategy::process (juce::dsp::ProcessContextReplacing<float>& context,
                               std::atomic<bool>& primaryEnabled,
                               std::atomic<bool>&,
                               Ramp&, Ramp&, float, float, float&, float&)
{
    if (! primaryEnabled.load (std::memory_order_relaxed))
        context.getOutputBlock().clear();
}
