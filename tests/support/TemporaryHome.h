#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velmo::test
{
// Points HOME at a fresh empty folder for the life of the object, so the settings file,
// snapshots and anything else under the home folder stay out of the user's own. Restores
// HOME and deletes the folder afterwards. Child processes started meanwhile inherit it.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previous = std::string (old);

        const char* base = std::getenv ("VELMO_TEST_TMP");
        const auto root = base != nullptr ? juce::File (juce::String::fromUTF8 (base))
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = root.getChildFile ("home-" + juce::Uuid().toString());
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous)
            ::setenv ("HOME", previous->c_str(), 1);
        else
            ::unsetenv ("HOME");
        folder.deleteRecursively();
    }

    const juce::File& path() const noexcept { return folder; }

    // Points HOME somewhere else for the rest of this object's life (still restored at the end).
    void pointAt (const juce::File& other) const
    {
        ::setenv ("HOME", other.getFullPathName().toRawUTF8(), 1);
    }

private:
    juce::File folder;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
}
