#pragma once

#include "core/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The "Save Preset" window: a name field with Save and Cancel. A confirmed, non-blank name is
// written through the preset manager; the owner hears how the save ended. Message thread only.
class PresetSaveDialog
{
public:
    static constexpr int kSaveResult = 1;
    static constexpr int kCancelResult = 0;
    inline static const juce::String fieldName { "name" };

    // The field's first text: the current preset's name, empty while that is "Init".
    static juce::String initialName (const PresetManager& presets);

    // The window, not yet shown, in the plug-in's look.
    static std::unique_ptr<juce::AlertWindow> create (const PresetManager& presets, juce::Component* associated);

    // Shows the window without blocking. On Save, while `owner` still exists, the trimmed name
    // is saved through `presets` (owned by `owner`) and `onFinished` gets the outcome. The
    // window goes when dismissed, whatever became of the owner.
    static void open (juce::Component& owner, PresetManager& presets,
                      std::function<void (const PresetManager::SaveResult&)> onFinished);

private:
    PresetSaveDialog() = delete;
};
