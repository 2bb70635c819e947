#include "core/AnalyzerSettings.h"

#include "core/GuardedXml.h"

#include <cmath>

namespace AnalyzerSettings
{
namespace
{
    // Another process normally holds the file lock for a few milliseconds; a process that
    // hangs with it must not freeze the host's message thread for good. Kept well below the
    // 2000 ms that the service threads get to finish, so a thread waiting here is never
    // killed while it holds the in-process lock.
    constexpr int kProcessLockTimeoutMs = 1000;

    // The file holds well under two hundred keys of short values. One that is much larger, or
    // that the XML reader could recurse into without bound, is not ours: it is left alone
    // and reads as unavailable rather than being parsed on a host thread.
    constexpr juce::int64 kMaxFileBytes = 1024 * 1024;
    constexpr int kMaxElements = 2048;

    // One inter-process lock object per process: POSIX record locks belong to the process,
    // and closing any second descriptor on the lock file would drop the lock.
    struct ProcessLockState
    {
        std::unique_ptr<juce::InterProcessLock> lock;
        bool held = false;
        int depth = 0;
        juce::PropertiesFile* open = nullptr; // the outermost accessor's object
    };

    ProcessLockState& processLockState()
    {
        static auto* state = new ProcessLockState(); // lives until the process ends
        return *state;
    }

    juce::String processLockName (const juce::File& file)
    {
        // The lock file lies in a shared temporary folder: name it after this user's file.
        return "QuarrowAudio-Velmo-settings-" + juce::String::toHexString (file.getFullPathName().hashCode64());
    }

    bool isDecimalNumber (juce::String::CharPointerType p)
    {
        if (*p == '+' || *p == '-')
            ++p;

        int digits = 0;
        while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++digits; }
        if (*p == '.')
        {
            ++p;
            while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++digits; }
        }
        if (digits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (! juce::CharacterFunctions::isDigit (*p))
                return false;
            while (juce::CharacterFunctions::isDigit (*p))
                ++p;
        }
        return p.isEmpty();
    }

    template <typename Reader>
    auto withProperties (Reader&& reader, decltype (reader (std::declval<juce::PropertiesFile&>())) fallback)
    {
        ScopedProperties props;
        return props ? reader (*props.get()) : fallback;
    }
}

juce::CriticalSection& fileLock()
{
    static auto* lock = new juce::CriticalSection(); // never destroyed before the process ends
    return *lock;
}

juce::PropertiesFile::Options propertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Velmo";
    options.folderName = "QuarrowAudio/Velmo";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // The accessor holds its own inter-process lock from the read to the write.
    options.processLock = nullptr;
    return options;
}

juce::File settingsFile()
{
    return propertiesOptions().getDefaultFile();
}

class ScopedProperties::ProcessLock
{
public:
    // Called with fileLock() held, which guards the shared state.
    explicit ProcessLock (const juce::File& file)
    {
        auto& state = processLockState();
        if (state.depth++ == 0)
        {
            state.lock = std::make_unique<juce::InterProcessLock> (processLockName (file));
            state.held = state.lock->enter (kProcessLockTimeoutMs);
        }
    }

    ~ProcessLock()
    {
        auto& state = processLockState();
        if (--state.depth == 0)
        {
            if (state.held)
                state.lock->exit();
            state.lock.reset();
            state.held = false;
        }
    }

private:
    JUCE_DECLARE_NON_COPYABLE (ProcessLock)
};

ScopedProperties::ScopedProperties()
    : lock (fileLock())
{
    const auto options = propertiesOptions();
    const auto file = options.getDefaultFile();
    if (file == juce::File())
        return;

    processLock = std::make_unique<ProcessLock> (file);
    auto& state = processLockState();
    if (state.open == nullptr)
    {
        if (file.existsAsFile() && ! GuardedXml::mayBeParsed (file, kMaxFileBytes, kMaxElements))
            return;

        ownedProperties = std::make_unique<juce::PropertiesFile> (file, options);
        state.open = ownedProperties.get();
    }
    properties = state.open;
}

ScopedProperties::~ScopedProperties()
{
    // Write while both locks are still held.
    if (ownedProperties != nullptr)
    {
        ownedProperties.reset();
        processLockState().open = nullptr;
    }
    processLock.reset();
}

std::optional<double> readNumber (const juce::PropertySet& props, const juce::String& key)
{
    if (! props.containsKey (key))
        return std::nullopt;

    const auto text = props.getValue (key).trim();
    if (! isDecimalNumber (text.getCharPointer()))
        return std::nullopt;

    const auto value = text.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<bool> readBool (const juce::PropertySet& props, const juce::String& key)
{
    if (! props.containsKey (key))
        return std::nullopt;

    const auto text = props.getValue (key).trim();
    if (text.equalsIgnoreCase ("true"))
        return true;
    if (text.equalsIgnoreCase ("false"))
        return false;
    if (auto number = readNumber (props, key))
        return *number != 0.0;
    return std::nullopt;
}

juce::String loadLatestKnownVersion()
{
    return withProperties ([] (juce::PropertiesFile& p) { return p.getValue ("latestKnownVersion"); }, juce::String());
}

void loadLufsScaleRange (float& min, float& max)
{
    ScopedProperties props;
    if (! props)
        return;

    const auto storedMin = readNumber (*props.get(), "lufsScaleMin");
    const auto storedMax = readNumber (*props.get(), "lufsScaleMax");
    if (! storedMin || ! storedMax)
        return;

    const auto newMin = static_cast<float> (*storedMin);
    const auto newMax = static_cast<float> (*storedMax);
    if (std::isfinite (newMin) && std::isfinite (newMax) && newMin < newMax)
    {
        min = newMin;
        max = newMax;
    }
}

void loadLufsTarget (float& target)
{
    ScopedProperties props;
    if (! props)
        return;

    if (const auto stored = readNumber (*props.get(), "lufsTarget"))
        if (std::isfinite (static_cast<float> (*stored)))
            target = static_cast<float> (*stored);
}

GoniometerMode loadGoniometerMode (GoniometerMode fallback)
{
    return withProperties ([fallback] (juce::PropertiesFile& p)
    {
        const auto stored = readNumber (p, "goniometerMode");
        if (stored && (*stored == 0.0 || *stored == 1.0))
            return static_cast<GoniometerMode> (static_cast<int> (*stored));
        return fallback;
    }, fallback);
}

namespace
{
    bool loadFlag (const char* key, bool fallback)
    {
        return withProperties ([key, fallback] (juce::PropertiesFile& p) { return readBool (p, key).value_or (fallback); }, fallback);
    }
}

bool loadLufsResetOnPlay (bool fallback) { return loadFlag ("lufsResetOnPlay", fallback); }
bool loadBandHints (bool fallback) { return loadFlag ("bandHints", fallback); }
bool loadPianoKeyboard (bool fallback) { return loadFlag ("pianoKeyboard", fallback); }
bool loadHighDpiSpectrum (bool fallback) { return loadFlag ("highDpiSpectrum", fallback); }
bool loadSplitView (bool fallback) { return loadFlag ("splitView", fallback); }
bool loadScopeDbCursor (bool fallback) { return loadFlag ("scopeDbCursor", fallback); }

float loadUiScale (float fallback)
{
    return withProperties ([fallback] (juce::PropertiesFile& p)
    {
        const auto stored = readNumber (p, "uiScale");
        if (! stored || ! (*stored > 0.0))
            return fallback;
        return juce::jlimit (0.5f, 2.0f, static_cast<float> (*stored));
    }, fallback);
}
}
