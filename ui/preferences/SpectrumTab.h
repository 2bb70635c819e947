#pragma once

#include "core/SharedTypes.h"
#include "ui/preferences/PreferenceTab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class ISpectrumDisplaySettings;

// The analyser's level and frequency ranges, Nyquist following, frequency scale, curve
// interpolation and simplification, and the host parameter "transientLength". Every control
// acts on the live analyser or parameter; the panel's Save and Reset store the analyser's
// values.
class SpectrumTab : public PreferenceTab
{
public:
    SpectrumTab (ISpectrumDisplaySettings& settings,
                 juce::AudioProcessorValueTreeState& parameters,
                 std::function<void (bool)>* onFollowNyquistChanged);
    ~SpectrumTab() override;

    // "Max Hz" shows the shown top while following Nyquist (and cannot be moved), else the
    // requested one.
    void syncMaxFreqControl();

    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void resized() override;

    juce::ToggleButton interpolationToggle, simplifyToggle, nyquistToggle;
    juce::ComboBox freqScaleBox;
    juce::Slider transLenSlider, minHzSlider, maxHzSlider, minDbSlider, maxDbSlider;

private:
    void sendDbRange();
    void sendFreqRange();
    void reportFollowNyquist (bool on);
    void setTransientLength (float ms);

    ISpectrumDisplaySettings& settings;
    juce::AudioProcessorValueTreeState& parameters;
    std::function<void (bool)>* onFollowNyquistChanged;

    float initialMinDb, initialMaxDb, initialMinHz, initialMaxHz;
    FrequencyScale initialScale;
    bool initialInterpolation, initialSimplify, initialFollowNyquist;
    float initialTransientLength = 1.0f;

    juce::Label frequencyHeader { {}, "Frequency range" }, levelHeader { {}, "Level range" };
    juce::Label interpolationLabel { {}, "Interpolation" }, simplifyLabel { {}, "Simplify Curve" },
                freqScaleLabel { {}, "Freq Scale" }, transLenLabel { {}, "Trans Len" },
                nyquistLabel { {}, "To Nyquist" }, minHzLabel { {}, "Min Hz" }, maxHzLabel { {}, "Max Hz" },
                minDbLabel { {}, "Min dB" }, maxDbLabel { {}, "Max dB" };

    // Declared after the slider, so it lets go of it first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> transLenAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumTab)
};
