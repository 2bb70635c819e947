#pragma once

#include "core/AnalyzerSettings.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/support/TemporaryHome.h"
#include "ui/editor/VelmoAudioProcessorEditor.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace velmo::test
{
inline void storeSetting (const juce::String& key, const juce::var& value)
{
    AnalyzerSettings::ScopedProperties props;
    if (auto* file = props.get())
    {
        file->setValue (key, value);
        file->saveIfNeeded();
    }
}

inline juce::String storedSetting (const juce::String& key)
{
    AnalyzerSettings::ScopedProperties props;
    auto* file = props.get();
    return file != nullptr ? file->getValue (key, "<absent>") : juce::String ("<no file>");
}

inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The registry is only tried, as the audio thread does; a running audio thread may hold it.
inline int countAudioSinks (VelmoAudioProcessor& processor)
{
    int n = 0;
    while (! processor.getSinkRegistry().tryForEachAudioSink ([&n] (const auto&) { ++n; }))
        n = 0;
    return n;
}

inline int countGhostSinks (VelmoAudioProcessor& processor)
{
    int n = 0;
    while (! processor.getSinkRegistry().tryForEachGhostSink ([&n] (auto&) { ++n; }))
        n = 0;
    return n;
}

// A processor and its editor in a fresh home folder; settings written before openEditor()
// are what the editor reads. Leaves the process-wide theme and text size as it found them.
class EditorFixture
{
public:
    explicit EditorFixture (const ServiceEndpoints& services = {}) : processor (services) {}

    ~EditorFixture()
    {
        closeEditor();
        ColorPalette::setTheme (ColorPalette::Balanced);
        Typography::textScale = 1.0f;
    }

    VelmoAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<VelmoAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        return *editor;
    }

    void closeEditor()
    {
        editor.reset();
    }

    TemporaryHome home;
    VelmoAudioProcessor processor;
    std::unique_ptr<VelmoAudioProcessorEditor> editor;
};
}
