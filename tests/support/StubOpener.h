#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velmo::test
{
// An "xdg-open" of our own, first on PATH for the life of the object: it records the
// arguments it receives, NUL-separated, into a file, so a test sees exactly what reached it.
// Restores PATH and deletes its folder afterwards.
class StubOpener
{
public:
    StubOpener()
    {
        const char* base = std::getenv ("VELMO_TEST_TMP");
        const auto root = base != nullptr ? juce::File (juce::String::fromUTF8 (base))
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = root.getChildFile ("opener-" + juce::Uuid().toString());
        folder.createDirectory();

        const auto record = folder.getChildFile ("args").getFullPathName();
        script = folder.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "printf '%s\\0' \"$@\" > '" + record + ".part'\n"
                                "/bin/mv '" + record + ".part' '" + record + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        if (const char* old = std::getenv ("PATH"))
            previousPath = std::string (old);
        const auto path = folder.getFullPathName() + (previousPath ? ":" + juce::String (*previousPath) : juce::String());
        ::setenv ("PATH", path.toRawUTF8(), 1);
    }

    ~StubOpener()
    {
        if (previousPath)
            ::setenv ("PATH", previousPath->c_str(), 1);
        else
            ::unsetenv ("PATH");
        folder.deleteRecursively();
    }

    const juce::File& path() const noexcept { return folder; }
    const juce::File& executable() const noexcept { return script; }

    // The arguments of the first run, once it has finished; nothing when the stub did not
    // run within the time-out.
    std::optional<juce::StringArray> waitForArguments (int timeoutMs = 10000) const
    {
        const auto record = folder.getChildFile ("args");
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! record.existsAsFile())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return std::nullopt;
            juce::Thread::sleep (5);
        }

        juce::MemoryBlock bytes;
        record.loadFileAsData (bytes);
        juce::StringArray arguments;
        const auto* data = static_cast<const char*> (bytes.getData());
        size_t start = 0;
        for (size_t i = 0; i < bytes.getSize(); ++i)
        {
            if (data[i] == '\0')
            {
                arguments.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
                start = i + 1;
            }
        }
        return arguments;
    }

    // Whether the stub ran at all, waiting up to the time-out.
    bool ran (int timeoutMs) const { return waitForArguments (timeoutMs).has_value(); }

private:
    juce::File folder;
    juce::File script;
    std::optional<std::string> previousPath;

    JUCE_DECLARE_NON_COPYABLE (StubOpener)
};
}
