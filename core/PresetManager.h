#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// Preset files in the user's presets folder ("~/.config/QuarrowAudio/Velmo/Presets"): one
// "Preset" XML document per file holding the parameter tree ("Parameters") and a display
// state ("Display"). Keeps the current preset's name and tells whether the parameters or
// the display moved away from what was last loaded, saved or reset.
// Message thread only, except parameterValueChanged.
class PresetManager : public juce::AudioProcessorParameter::Listener
{
public:
    struct Preset
    {
        juce::String name; // the file name without its extension
        juce::File file;
    };

    inline static const juce::String initPresetName { "Init" };

    // The display state's vocabulary: its tree type and one identifier per property.
    struct DisplayKeys
    {
        inline static const juce::Identifier root { "Display" };
        inline static const juce::Identifier channelMode { "channelMode" };
        inline static const juce::Identifier viewMode { "viewMode" };
        inline static const juce::Identifier vScale { "vScale" };
        inline static const juce::Identifier timeDivision { "timeDivision" };
        inline static const juce::Identifier timeOffset { "timeOffset" };
        inline static const juce::Identifier spectralColoring { "spectralColoring" };
        inline static const juce::Identifier primaryVisible { "primaryVisible" };
        inline static const juce::Identifier secondaryVisible { "secondaryVisible" };
        inline static const juce::Identifier ghostVisible { "ghostVisible" };
        inline static const juce::Identifier infinitePeak { "infinitePeak" };
        inline static const juce::Identifier wtfFftIndex { "wtfFftIndex" };
        inline static const juce::Identifier wtfScrollSpeed { "wtfScrollSpeed" };
        inline static const juce::Identifier wtfReassign { "wtfReassign" };
        inline static const juce::Identifier wtfColorScheme { "wtfColorScheme" };
        inline static const juce::Identifier fftOrder { "fftOrder" };
        inline static const juce::Identifier overlapFactor { "overlapFactor" };
        inline static const juce::Identifier curveDecay { "curveDecay" };
        inline static const juce::Identifier slope { "slope" };
        inline static const juce::Identifier smoothing { "smoothing" };
        inline static const juce::Identifier refPanelVisible { "refPanelVisible" };
        inline static const juce::Identifier refFilePath { "refFilePath" };
        inline static const juce::Identifier refLoopStart { "refLoopStart" };
        inline static const juce::Identifier refLoopEnd { "refLoopEnd" };
        inline static const juce::Identifier refMatchLoudness { "refMatchLoudness" };
        inline static const juce::Identifier refTrimDb { "refTrimDb" };
        inline static const juce::Identifier refPlaying { "refPlaying" };
        inline static const juce::Identifier refSource { "refSource" };
        // Carried only by the processor's copy of the display state, never by a preset.
        inline static const juce::Identifier presetName { "presetName" };
    };

    // How a save ended. A refused name comes with the caption to show the user.
    struct SaveResult
    {
        enum class Outcome
        {
            nothingToSave, // the name was empty or blank
            refused,
            writeFailed,
            saved
        };

        Outcome outcome = Outcome::nothingToSave;
        juce::String name;    // the trimmed name
        juce::String message; // why a name was refused
    };

    static constexpr int kMaxNameLength = 60;

    // The display state: the editor sets these to its codec; until then presets carry the
    // default display state and the display never counts as changed.
    std::function<juce::ValueTree()> captureDisplayState;
    std::function<void (const juce::ValueTree&)> applyDisplayState;
    // After a preset replaced the parameter state.
    std::function<void()> onStateRestored;

    // Creates the presets folder when missing and listens to every parameter of the tree's
    // processor.
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters);
    ~PresetManager() override;

    static juce::File defaultPresetsFolder();
    const juce::File& getPresetsFolder() const noexcept { return folder; }
    const juce::String& getCurrentName() const noexcept { return currentName; }

    // The "*.xml" files directly in the folder, in name order ignoring case; read anew each time.
    juce::Array<Preset> getPresets() const;

    // Takes a restored name (empty meaning "Init") as current and clean.
    void setCurrentName (const juce::String& name);

    bool isDirty() const;

    // The display state with every property at its default.
    static juce::ValueTree makeInitDisplayState();

    // Empty when the trimmed name may name a preset file, else the caption that says why not.
    static juce::String checkName (const juce::String& trimmedName);

    // Writes the current parameters and display state as the preset `name` (trimmed),
    // replacing a preset of that name whole; on success it becomes the current, clean preset.
    SaveResult savePreset (const juce::String& name);

    // Applies the file's parameters and display state over the defaults and makes it the
    // current, clean preset. False, with nothing changed, when the file cannot be read.
    bool loadPreset (const Preset& preset);

    // Every parameter to its default (the host is told), the default display state, "Init".
    void resetToInit();

    // Deletes the preset's file; deleting the current preset renames the state "Init" and
    // keeps its dirty flag. False when nothing was deleted.
    bool deletePreset (const Preset& preset);

    // May run on any thread, the audio thread included: it only marks the preset dirty.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

private:
    bool liesInFolder (const juce::File& file) const;
    void record (const juce::String& name, const juce::ValueTree& displayState);

    juce::AudioProcessorValueTreeState& parameters;
    juce::String currentName { initPresetName };
    juce::File folder;
    std::atomic<bool> dirty { false };
    juce::ValueTree baseline;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
