#pragma once

#include <juce_core/juce_core.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::test
{
// Makes a folder unwritable for this thread for the life of the object: its mode becomes
// r-x for everyone, and a thread running as root does its file access as an ordinary user
// meanwhile (root would otherwise write anyway). Other threads and processes keep their rights.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folderToLock) : folder (folderToLock)
    {
        folder.createDirectory();
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
        if (::geteuid() == 0)
        {
            ::setfsuid (kNobody);
            droppedRoot = true;
        }
    }

    ~ReadOnlyFolder()
    {
        if (droppedRoot)
            ::setfsuid (0);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    // Whether a file can be created in the folder now; false is what the lock promises.
    bool isWritable() const
    {
        const auto probe = folder.getChildFile ("probe-" + juce::Uuid().toString());
        const bool created = probe.create().wasOk();
        probe.deleteFile();
        return created;
    }

private:
    static constexpr uid_t kNobody = 65534;
    juce::File folder;
    bool droppedRoot = false;

    JUCE_DECLARE_NON_COPYABLE (ReadOnlyFolder)
};
}
