/*
 * Builds the "Save Preset" alert window and shows it modally without blocking. The window's Save
 * and Cancel buttons return kSaveResult and kCancelResult, which the modal callback checks. On
 * Save it reads the name field and saves through the preset manager, but only while the owner
 * still exists. The callback always clears the look-and-feel and deletes the window itself, and it
 * holds a share of the look-and-feel until then.
 */
#include "ui/editor/PresetSaveDialog.h"

#include "ui/look/VelmoLookAndFeel.h"

juce::String PresetSaveDialog::initialName (const PresetManager& presets)
{
    const auto& current = presets.getCurrentName();
    // When the current name equals the init preset's name, the field starts empty.
    return current == PresetManager::initPresetName ? juce::String() : current;
}

std::unique_ptr<juce::AlertWindow> PresetSaveDialog::create (const PresetManager& presets, juce::Component* associated)
{
    auto window = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter preset name:",
                                                       juce::MessageBoxIconType::NoIcon, associated);
    window->addTextEditor (fieldName, initialName (presets), {}, false);
    window->addButton ("Save", kSaveResult, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", kCancelResult, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

void PresetSaveDialog::open (juce::Component& owner, PresetManager& presets,
                             std::function<void (const PresetManager::SaveResult&)> onFinished)
{
    juce::SharedResourcePointer<VelmoLnfHolder> lookAndFeel;
    // Ownership moves to the modal callback, which deletes the window.
    auto* window = create (presets, &owner).release();
    window->setLookAndFeel (&lookAndFeel->lookAndFeel);

    // The share of the look-and-feel goes with the callback, after the window is gone.
    auto finished = [window, safeOwner = juce::Component::SafePointer<juce::Component> (&owner), &presets,
                     onFinished = std::move (onFinished), lookAndFeel] (int result)
    {
        // The manager belongs to the owner: only a living owner may reach it.
        if (safeOwner != nullptr && result == kSaveResult)
        {
            auto* field = window->getTextEditor (fieldName);
            // With no field found, an empty name is passed on. A save that ends as nothing to save
            // is not reported to onFinished.
            const auto saved = presets.savePreset (field != nullptr ? field->getText() : juce::String());
            if (saved.outcome != PresetManager::SaveResult::Outcome::nothingToSave && onFinished)
                onFinished (saved);
        }

        // The look-and-feel is detached before deletion, while the callback's share still keeps it
        // alive.
        window->setLookAndFeel (nullptr);
        delete window;
    };

    // Auto-deletion on dismissal is off because the callback deletes the window itself.
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (finished)), false);
}
