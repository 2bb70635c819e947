#include "core/AnalyzerSettings.h"

#include "core/GuardedXml.h"
#include "core/TextDecoding.h"
#include "core/UpdateChecker.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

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
        Properties* open = nullptr; // the outermost accessor's object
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
            while (*p == '0')
                ++p;
            // The framework's reader adds up the exponent in an int without a bound; any
            // exponent this long is far outside a double's range anyway.
            int exponentDigits = 0;
            while (juce::CharacterFunctions::isDigit (*p)) { ++p; ++exponentDigits; }
            if (exponentDigits > 4)
                return false;
        }
        return p.isEmpty();
    }

    // The framework's XML form of a properties file.
    constexpr const char* kFileTag = "PROPERTIES";
    constexpr const char* kValueTag = "VALUE";
    constexpr const char* kNameAttribute = "name";
    constexpr const char* kValueAttribute = "val";
    // Keys differing in case are different keys, as in the framework's properties file.
    constexpr bool kKeysIgnoreCase = false;

    // A string can hold any bytes, e.g. a path the system gave us; only well-formed ones
    // are walked by the XML guard and reader.
    bool isWellFormed (const juce::String& text)
    {
        const auto* raw = text.toRawUTF8();
        return TextDecoding::isWellFormedUtf8 (raw, std::strlen (raw));
    }

    bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }

    // The values of a file's bytes, or nothing when the bytes are not a properties file in
    // our form that the XML reader can take safely.
    std::optional<juce::StringPairArray> decode (const juce::MemoryBlock& bytes)
    {
        const auto text = TextDecoding::fromUtf8 (bytes.getData(), bytes.getSize());
        if (! text)
            return std::nullopt;

        const auto doc = GuardedXml::parse (*text, kMaxElements);
        if (doc == nullptr || ! doc->getTagName().equalsIgnoreCase (kFileTag))
            return std::nullopt;

        // As the framework reads its own form: a value that holds XML is stored as a child element.
        juce::StringPairArray values (kKeysIgnoreCase);
        for (auto* e : doc->getChildIterator())
        {
            if (! e->getTagName().equalsIgnoreCase (kValueTag))
                continue;
            const auto name = e->getStringAttribute (kNameAttribute);
            if (name.isEmpty())
                continue;
            auto* child = e->getFirstChildElement();
            values.set (name, child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                               : e->getStringAttribute (kValueAttribute));
        }
        return values;
    }

    // The bytes last parsed and what they held; guarded by fileLock(). Every access still
    // reads the file, so a change by any process is seen; only an unchanged text is not
    // parsed again.
    struct LastParse
    {
        juce::MemoryBlock bytes;
        std::optional<juce::StringPairArray> values;
        int count = 0;
    };

    LastParse& lastParse()
    {
        static auto* parse = new LastParse(); // lives until the process ends
        return *parse;
    }

    // A regular file, or a link to one: a FIFO or a device would block the reader.
    enum class FileKind { absent, regular, other };

    FileKind kindOf (const juce::File& file, juce::int64& size)
    {
        struct stat info {};
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? FileKind::absent : FileKind::other;
        size = static_cast<juce::int64> (info.st_size);
        return S_ISREG (info.st_mode) ? FileKind::regular : FileKind::other;
    }

    // The file's values, an empty set when there is no file (or an empty one), or nothing
    // when the file cannot be read as ours.
    std::optional<juce::StringPairArray> readValues (const juce::File& file)
    {
        juce::int64 reportedSize = 0;
        switch (kindOf (file, reportedSize))
        {
            case FileKind::absent:  return juce::StringPairArray (kKeysIgnoreCase);
            case FileKind::other:   return std::nullopt;
            case FileKind::regular: break;
        }
        if (reportedSize > kMaxFileBytes)
            return std::nullopt;

        // Read through the descriptor checked at open: the file may have been replaced since.
        juce::MemoryBlock bytes;
        if (GuardedXml::readBytes (file, kMaxFileBytes, bytes) != GuardedXml::ReadResult::ok)
            return std::nullopt;
        if (bytes.isEmpty())
            return juce::StringPairArray (kKeysIgnoreCase);

        auto& last = lastParse();
        if (last.count == 0 || ! sameBytes (last.bytes, bytes))
        {
            ++last.count;
            last.values = decode (bytes);
            last.bytes = std::move (bytes);
        }
        return last.values;
    }

    // The document the framework's properties file writes for these values.
    juce::XmlElement toXml (const juce::StringPairArray& values)
    {
        juce::XmlElement doc (kFileTag);
        const auto& keys = values.getAllKeys();
        const auto& texts = values.getAllValues();
        for (int i = 0; i < keys.size(); ++i)
        {
            auto* e = doc.createNewChildElement (kValueTag);
            e->setAttribute (kNameAttribute, keys[i]);
            // The guard keeps a value that nests too deeply from the recursive reader; such a
            // value stays an attribute, which every version reads as the same text.
            if (auto child = isWellFormed (texts[i]) ? GuardedXml::parse (texts[i], kMaxElements) : nullptr)
                e->addChildElement (child.release());
            else
                e->setAttribute (kValueAttribute, texts[i]);
        }
        return doc;
    }

    template <typename Reader>
    auto withProperties (Reader&& reader, decltype (reader (std::declval<Properties&>())) fallback)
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
    const auto file = settingsFile();
    if (file == juce::File())
        return;

    processLock = std::make_unique<ProcessLock> (file);
    auto& state = processLockState();
    if (state.open == nullptr)
    {
        const auto values = readValues (file);
        if (! values)
            return;

        ownedProperties.reset (new Properties (file, *values));
        state.open = ownedProperties.get();
    }
    properties = state.open;
}

ScopedProperties::~ScopedProperties()
{
    // Write while both locks are still held.
    if (ownedProperties != nullptr)
    {
        ownedProperties->saveIfNeeded();
        ownedProperties.reset();
        processLockState().open = nullptr;
    }
    processLock.reset();
}

int fileParseCount()
{
    const juce::ScopedLock sl (fileLock());
    return lastParse().count;
}

Properties::Properties (const juce::File& fileToUse, const juce::StringPairArray& values)
    : juce::PropertySet (kKeysIgnoreCase), file (fileToUse)
{
    getAllProperties() = values;
}

void Properties::propertyChanged()
{
    needsWriting = true;
}

bool Properties::saveIfNeeded()
{
    const juce::ScopedLock sl (fileLock());
    if (! needsWriting)
        return true;

    juce::MemoryOutputStream text;
    toXml (getAllProperties()).writeTo (text, {});
    // A file that the next read would refuse is not written: the old one is kept instead.
    if ((juce::int64) text.getDataSize() > kMaxFileBytes
        || GuardedXml::mayExhaustTheReader (text.toString(), kMaxElements))
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    // Readers in other processes see the old file or the new one, never a part of it.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (text.getData(), text.getDataSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    needsWriting = false;
    return true;
}

int Properties::getIntValue (juce::StringRef key, int defaultValue) const
{
    if (const auto value = readNumber (*this, key))
        return static_cast<int> (juce::jlimit (-2147483648.0, 2147483647.0, *value));
    return defaultValue;
}

double Properties::getDoubleValue (juce::StringRef key, double defaultValue) const
{
    return readNumber (*this, key).value_or (defaultValue);
}

bool Properties::getBoolValue (juce::StringRef key, bool defaultValue) const
{
    return readBool (*this, key).value_or (defaultValue);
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
    return withProperties ([] (Properties& p)
    {
        // Shown in a menu and split at its dots: only what the checker itself stores.
        const auto stored = p.getValue ("latestKnownVersion");
        return UpdateChecker::isVersionNumber (stored) ? stored : juce::String();
    }, juce::String());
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
    return withProperties ([fallback] (Properties& p)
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
        return withProperties ([key, fallback] (Properties& p) { return readBool (p, key).value_or (fallback); }, fallback);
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
    return withProperties ([fallback] (Properties& p)
    {
        const auto stored = readNumber (p, "uiScale");
        if (! stored || ! (*stored > 0.0))
            return fallback;
        return juce::jlimit (0.5f, 2.0f, static_cast<float> (*stored));
    }, fallback);
}
}
