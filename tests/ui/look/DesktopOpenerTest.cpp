/*
 * Tests DesktopOpener, which hands a target string to an opener program found on PATH. A
 * StubOpener provides an opener that records the arguments it receives. The tests check that each
 * target arrives as exactly one unaltered argument and that shell syntax inside a target never
 * runs. They also check that empty targets and those starting with a dash start nothing, and how
 * findOpener treats non-executable and relative PATH entries. A final test scans /proc to confirm
 * a finished opener is reaped rather than left as a zombie child of this process.
 */
#include "ui/look/DesktopOpener.h"

#include "tests/support/StubOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
using velmo::test::StubOpener;

struct TargetCase
{
    const char* name;
    const char* target;
};

// Targets meant to break naive quoting: shell metacharacters, whitespace including a newline, a
// folder path with spaces, and multibyte UTF-8.
const TargetCase targetCases[] = {
    { "PlainAddress", "https://example.com/velmo" },
    { "ShellCharacters", "https://example.com/a;b&c|d?q=$(id)&r=`id`#'x'\"y\"\\z" },
    { "SpacesAndNewline", "https://example.com/a b\nc  d" },
    { "FolderWithSpaces", "/home/user/Pictures/My Velmo Shots" },
    { "NonAscii", "https://example.com/gr\xc3\xbc\xc3\x9f" "e" },
};

class DesktopOpenerTarget : public testing::TestWithParam<TargetCase>
{
};

TEST_P (DesktopOpenerTarget, ReachesTheOpenerUnchangedAsOneArgument)
{
    StubOpener stub;
    const auto target = juce::String::fromUTF8 (GetParam().target);

    ASSERT_TRUE (DesktopOpener::open (target));
    const auto received = stub.waitForArguments();
    ASSERT_TRUE (received.has_value()) << "the opener never ran";
    // The opener must receive a list of exactly one element equal to the target, so nothing was
    // split, quoted or re-encoded on the way.
    EXPECT_EQ (*received, juce::StringArray (target));
}

INSTANTIATE_TEST_SUITE_P (Targets, DesktopOpenerTarget, testing::ValuesIn (targetCases),
                          [] (const testing::TestParamInfo<TargetCase>& info) { return std::string (info.param.name); });

TEST (DesktopOpener, ShellCommandsInATargetAreNeverRun)
{
    StubOpener stub;
    // The sentinel file would be created only if a shell ran one of the commands embedded in the
    // target.
    const auto sentinel = stub.path().getChildFile ("ran");
    const auto quoted = sentinel.getFullPathName();
    // Tries command substitution, a semicolon after closing a double quote, and backticks after a
    // single quote; each would create the sentinel if a shell interpreted the target.
    const auto target = "https://example.com/$(touch " + quoted + ")\";touch " + quoted + ";\"'`touch " + quoted + "`";

    ASSERT_TRUE (DesktopOpener::open (target));
    // Waiting for the stub's record ensures the opener has finished before the sentinel is
    // checked.
    ASSERT_TRUE (stub.waitForArguments().has_value());
    EXPECT_FALSE (sentinel.exists());
}

TEST (DesktopOpener, StartsNothingForTargetsItMustNotPass)
{
    StubOpener stub;
    // A leading dash would reach the opener as one of its options.
    for (const auto* target : { "", "--help", "-x https://example.com" })
        EXPECT_FALSE (DesktopOpener::open (target)) << "\"" << target << "\"";
    // ran (300) allows time for a late start to show up, so none of the three rejected targets may
    // have started the stub.
    EXPECT_FALSE (stub.ran (300));
}

TEST (DesktopOpener, FailsWithoutAnExecutableOpenerOnThePath)
{
    StubOpener stub;
    const char* old = std::getenv ("PATH");
    // The value is copied into a std::string because the pointer from getenv is not guaranteed to
    // stay valid after setenv.
    const std::string saved = old != nullptr ? old : "";

    // Only the stub's folder, with the stub not executable: no opener.
    stub.executable().setExecutePermission (false);
    ::setenv ("PATH", stub.path().getFullPathName().toRawUTF8(), 1);
    // The only PATH folder holds a stub without execute permission, so findOpener returns empty
    // and open starts nothing.
    EXPECT_TRUE (DesktopOpener::findOpener().isEmpty());
    EXPECT_FALSE (DesktopOpener::open ("https://example.com"));

    // A relative entry never counts, even where it would name the stub.
    stub.executable().setExecutePermission (true);
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    stub.path().setAsCurrentWorkingDirectory();
    ::setenv ("PATH", ".", 1);
    EXPECT_TRUE (DesktopOpener::findOpener().isEmpty());
    // The previous working folder is restored so later code resolves relative paths as before.
    previousFolder.setAsCurrentWorkingDirectory();

    ::setenv ("PATH", saved.c_str(), 1);
    // With PATH restored and the execute bit set again, the stub is found by its full path,
    // showing the empty results came from the changes above.
    EXPECT_EQ (DesktopOpener::findOpener(), stub.executable().getFullPathName());
}

// Children of this process in the zombie state whose command is the opener.
int openerZombies()
{
    int count = 0;
    const auto self = juce::String ((int) ::getpid());
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        // The command name sits in parentheses and may itself contain spaces or ')', so the name
        // ends at the last ')' and the other fields start two characters after it.
        const auto close = stat.lastIndexOfChar (')');
        if (close < 0 || ! stat.substring (stat.indexOfChar ('(') + 1, close).startsWith ("xdg-open"))
            continue;
        const auto fields = juce::StringArray::fromTokens (stat.substring (close + 2), " ", {});
        // After the name, field 0 is the process state and field 1 the parent pid; a zombie whose
        // parent is this process counts.
        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
            ++count;
    }
    return count;
}

TEST (DesktopOpener, LeavesNoFinishedOpenerBehindAsAChild)
{
    StubOpener stub;
    ASSERT_TRUE (DesktopOpener::open ("https://example.com"));
    ASSERT_TRUE (stub.waitForArguments().has_value());
    juce::Thread::sleep (100); // the stub's last step after writing its record
    // A finished opener that this process never reaped would now appear as a zombie child.
    EXPECT_EQ (openerZombies(), 0);
}
}
