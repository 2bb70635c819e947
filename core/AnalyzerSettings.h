#pragma once

#include "core/SharedTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>


// The per-user settings file "~/QuarrowAudio/Velmo/Velmo.settings", shared by every instance
// in every process of the user. Each access reads the file anew, so another process's writes
// are always seen; its text is parsed only when it differs from the last text parsed.
namespace AnalyzerSettings
{
    // Serialises every open, read, write and save of the settings file within the process.
    // Recursive: a thread that holds an accessor may open another.
    juce::CriticalSection& fileLock();

    // Names the file; the framework's properties file never reads or writes it.
    juce::PropertiesFile::Options propertiesOptions();
    juce::File settingsFile();

    // The values of the settings file, in the framework's XML properties form. Numbers and
    // flags are read strictly: a text that is not a finite number (or a boolean) gives the
    // default, where the framework's reading would take its leading digits or overflow.
    class Properties : public juce::PropertySet
    {
    public:
        // Writes the file when a value changed since it was read or last written. False when
        // a write was needed and failed.
        bool saveIfNeeded();

        int getIntValue (juce::StringRef key, int defaultValue = 0) const;
        double getDoubleValue (juce::StringRef key, double defaultValue = 0.0) const;
        bool getBoolValue (juce::StringRef key, bool defaultValue = false) const;

    protected:
        void propertyChanged() override;

    private:
        friend class ScopedProperties;
        Properties (const juce::File& file, const juce::StringPairArray& values);

        const juce::File file;
        bool needsWriting = false;

        JUCE_DECLARE_NON_COPYABLE (Properties)
    };

    // Read-change-write access to the settings file. Holds the process-wide lock and, across
    // processes, a lock on the file for its whole life; destroying it writes the file when a
    // value was changed through it. Never open one on the audio thread.
    //
    // A file that is not ours to read (not UTF-8, not the XML form, larger than 1 MB, with a
    // document type or more than 2048 elements) gives no object: readers keep their defaults
    // and nothing is ever written over it.
    class ScopedProperties
    {
    public:
        ScopedProperties();
        ~ScopedProperties();

        // May be null: callers then behave as if every key were absent.
        Properties* get() const noexcept { return properties; }
        Properties* operator->() const noexcept { return properties; }
        explicit operator bool() const noexcept { return properties != nullptr; }

    private:
        class ProcessLock;

        const juce::ScopedLock lock;
        std::unique_ptr<ProcessLock> processLock;
        // An accessor opened inside another on the same thread uses the outer one's object:
        // a second object would hold the file as it was and write over the inner one's changes.
        std::unique_ptr<Properties> ownedProperties;
        Properties* properties = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedProperties)
    };

    // How many times this process has parsed the settings file's text. Tests use it to show
    // that readers share a parse.
    int fileParseCount();

    // Strict conversions of stored texts: an absent key, or a text that is not a finite
    // number (or a boolean), gives no value, so the caller keeps its default.
    std::optional<double> readNumber (const juce::PropertySet& props, const juce::String& key);
    std::optional<bool> readBool (const juce::PropertySet& props, const juce::String& key);

    // Empty unless the stored text is a version number as the update checker stores them.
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
