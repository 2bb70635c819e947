#include "ui/look/DesktopOpener.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Starts program with the given arguments in a grandchild that the init process adopts, so no
// zombie stays behind. Everything the children need is prepared before forking: between fork
// and exec only async-signal-safe calls are made, since the host runs many threads.
bool startDetached (const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve (arguments.size() + 2);
    argv.push_back (const_cast<char*> (program.c_str()));
    for (const auto& a : arguments)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    // Closed by a successful exec; a failed one writes its errno first.
    int status[2];
    if (::pipe2 (status, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close (status[0]);
        ::close (status[1]);
        return false;
    }

    if (child == 0)
    {
        ::close (status[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            ::setsid();
            // The host may block or ignore signals that the opener and the browser need.
            sigset_t none;
            sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            ::sigaction (SIGPIPE, &dfl, nullptr);
            ::sigaction (SIGCHLD, &dfl, nullptr);

            ::execve (argv[0], argv.data(), environ);
            const int error = errno;
            [[maybe_unused]] const auto written = ::write (status[1], &error, sizeof (error));
            ::_exit (127);
        }
        ::_exit (grandchild < 0 ? 1 : 0);
    }

    ::close (status[1]);

    int childStatus = 0;
    pid_t reaped;
    while ((reaped = ::waitpid (child, &childStatus, 0)) < 0 && errno == EINTR)
    {
    }
    // A host that ignores SIGCHLD has its children reaped for it: the pipe alone tells then.
    const bool forked = reaped == child ? (WIFEXITED (childStatus) && WEXITSTATUS (childStatus) == 0)
                                        : errno == ECHILD;

    int execError = 0;
    ssize_t got;
    while ((got = ::read (status[0], &execError, sizeof (execError))) < 0 && errno == EINTR)
    {
    }
    ::close (status[0]);

    return forked && got == 0;
}
}

namespace DesktopOpener
{
juce::String findOpener()
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return {};

    // Relative entries would depend on the host's working folder: only absolute ones count.
    for (const auto& entry : juce::StringArray::fromTokens (juce::String::fromUTF8 (path), ":", {}))
    {
        if (! juce::File::isAbsolutePath (entry))
            continue;

        const auto candidate = juce::File (entry).getChildFile (kOpenerName);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

bool open (const juce::String& target)
{
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    const auto opener = findOpener();
    if (opener.isEmpty())
        return false;

    return startDetached (opener.toStdString(), { target.toStdString() });
}
}
