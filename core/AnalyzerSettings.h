#pragma once

#include "core/SharedTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>


// The per-user settings file "~/QuarrowAudio/Velmo/Velmo.settings", shared by every instance
// in every process of the user. Nothing is cached: each access opens and reads the file anew.
namespace AnalyzerSettings
{
    // Serialises every open, read, write and save of the settings file within the process.
    // Recursive: a thread that holds an accessor may open another.
    juce::CriticalSection& fileLock();

    juce::PropertiesFile::Options propertiesOptions();
    juce::File settingsFile();

    // Read-change-write access to the settings file. Holds the process-wide lock and, across
    // processes, a lock on the file for its whole life; destroying it writes the file when a
    // value was changed through it. Never open one on the audio thread.
    class ScopedProperties
    {
    public:
        ScopedProperties();
        ~ScopedProperties();

        // May be null: callers then behave as if every key were absent.
        juce::PropertiesFile* get() const noexcept { return properties; }
        juce::PropertiesFile* operator->() const noexcept { return properties; }
        explicit operator bool() const noexcept { return properties != nullptr; }

    private:
        class ProcessLock;

        const juce::ScopedLock lock;
        std::unique_ptr<ProcessLock> processLock;
        // An accessor opened inside another on the same thread uses the outer one's object:
        // a second object would hold the file as it was and write over the inner one's changes.
        std::unique_ptr<juce::PropertiesFile> ownedProperties;
        juce::PropertiesFile* properties = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedProperties)
    };

    // Strict conversions of stored texts: an absent key, or a text that is not a finite
    // number (or a boolean), gives no value, so the caller keeps its default.
    std::optional<double> readNumber (const juce::PropertySet& props, const juce::String& key);
    std::optional<bool> readBool (const juce::PropertySet& props, const juce::String& key);

    juce::String loadLatestKnownVersion();
    void loadLufsScaleRange (float& min, float& max);
    void loadLufsTarget (float& target);
    GoniometerMode loadGoniometerMode (GoniometerMode fallback);
    bool loadLufsResetOnPlay (bool fallback);
    bool loadBandHints (bool fallback);
    bool loadPianoKeyboard (bool fallback);
    bool loadHighDpiSpectrum (bool fallback);
    bool loadSplitView (bool fallback);
    bool loadScopeDbCursor (bool fallback);
    float loadUiScale (float fallback);
}
