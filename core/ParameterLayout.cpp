/*
 * Builds the plugin's parameter layout. Three small factories wrap the framework's float, bool and
 * choice parameters. createParameterLayout then adds the gain, mix, bypass, output-enable,
 * transient-length and test-signal parameters in a fixed order. Names, suffixes and defaults come
 * from ParameterDefaults, and IDs come from ParameterIDs.
 */
#include "core/ParameterLayout.h"

#include <cmath>

namespace ParameterLayout
{
namespace
{
    using Float = juce::AudioParameterFloat;
    using FloatAttributes = juce::AudioParameterFloatAttributes;

    // Every parameter is tagged with version hint 1.
    juce::ParameterID id (const char* name) { return { name, 1 }; }

    std::unique_ptr<Float> makeFloat (const char* paramId, const juce::String& name,
                                      juce::NormalisableRange<float> range, float defaultValue,
                                      const juce::String& label, bool automatable)
    {
        return std::make_unique<Float> (id (paramId), name, range, defaultValue,
                                        FloatAttributes().withLabel (label).withAutomatable (automatable));
    }

    std::unique_ptr<juce::AudioParameterBool> makeBool (const char* paramId, const juce::String& name,
                                                        bool defaultValue, bool automatable)
    {
        return std::make_unique<juce::AudioParameterBool> (
            id (paramId), name, defaultValue, juce::AudioParameterBoolAttributes().withAutomatable (automatable));
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* paramId, const juce::String& name,
                                                            const juce::StringArray& choices)
    {
        // A choice parameter starts at its first entry, so the test type defaults to Sine and the
        // stereo mode to Mono, and no choice can be automated.
        return std::make_unique<juce::AudioParameterChoice> (
            id (paramId), name, choices, 0, juce::AudioParameterChoiceAttributes().withAutomatable (false));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace D = ParameterDefaults;
    namespace P = ParameterIDs;

    // Puts 1000 Hz at the middle of the normalised range.
    const float freqSkew = std::log (0.5f) / std::log (980.0f / 19980.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeFloat (P::gain, D::Gain::name, { -60.0f, 12.0f, 0.1f, 1.0f }, D::Gain::defaultValue, D::Gain::suffix, true));
    layout.add (makeFloat (P::dryWet, D::DryWet::name, { 0.0f, 100.0f, 1.0f, 1.0f }, D::DryWet::defaultValue, D::DryWet::suffix, true));
    layout.add (makeBool (P::bypass, D::Bypass::name, false, true));
    layout.add (makeBool (P::outputPrimaryEnable, D::OutputMid::name, true, true));
    layout.add (makeBool (P::outputSecondaryEnable, D::OutputSide::name, true, true));
    layout.add (makeFloat (P::transientLength, D::TransientLength::name, { 0.1f, 10.0f, 0.1f, 1.0f },
                           D::TransientLength::defaultValue, D::TransientLength::suffix, true));
    // From here down, every test-signal parameter is created non-automatable, unlike the
    // signal-path parameters above.
    layout.add (makeBool (P::testSignalEnable, D::TestSignal::enableName, false, false));
    layout.add (makeChoice (P::testSignalType, D::TestSignal::typeName, D::TestSignal::typeChoices));
    // An interval of zero leaves the frequency continuous; its 1000 Hz default is written here
    // rather than taken from ParameterDefaults.
    layout.add (makeFloat (P::testSignalFreq, D::TestSignal::freqName, { 20.0f, 20000.0f, 0.0f, freqSkew },
                           1000.0f, D::TestSignal::freqSuffix, false));
    layout.add (makeFloat (P::testSignalLevelDb, D::TestSignal::levelName, { -60.0f, 0.0f, 0.1f, 1.0f },
                           D::TestSignal::levelDefault, D::TestSignal::levelSuffix, false));
    layout.add (makeChoice (P::testSignalStereoMode, D::TestSignal::stereoName, D::TestSignal::stereoModeChoices));
    layout.add (makeFloat (P::testSignalSweepRate, D::TestSignal::sweepName, { 1.0f, 60.0f, 0.5f, 1.0f },
                           D::TestSignal::sweepDefault, D::TestSignal::sweepSuffix, false));
    // The trailing true makes the skew symmetric about 0, so the 0.4 skew gives finer steps near
    // zero offset on both sides.
    layout.add (makeFloat (P::testSignalDcOffset, D::TestSignal::dcName, { -10.0f, 10.0f, 0.01f, 0.4f, true },
                           D::TestSignal::dcDefault, D::TestSignal::dcSuffix, false));
    return layout;
}
}
