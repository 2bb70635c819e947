/*
 * Runs the decoder helper as a child process and turns its record stream into planar frames. start
 * duplicates the caller's file descriptor and makes a pipe. It spawns the helper with the file on
 * standard input and the pipe on standard output, then reads records until the stream header
 * arrives and checks it. read hands out frames from the last Frames record and calls nextRecord
 * for more. nextRecord checks each record against the header and the frame limit. A malformed
 * record, a stall, a stop request or an unclean exit all lead to fail, which kills and reaps the
 * child and closes the pipe. finish discards the remaining frames until End.
 */
#include "core/DecoderProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace velmo::decoder;

// Setting fd to -1 makes repeated calls harmless; fail runs again from the destructor.
void closeDescriptor (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

// A descriptor numbered 3 or above, so that placing the child's input and output at 0 and 1
// cannot overwrite one of them with the other.
int aboveStandardStreams (int fd)
{
    if (fd < 0 || fd >= 3)
        return fd;
    // F_DUPFD_CLOEXEC returns the lowest free number from 3 up. If it fails the result is -1,
    // which start treats as failure.
    const auto moved = ::fcntl (fd, F_DUPFD_CLOEXEC, 3);
    ::close (fd);
    return moved;
}

juce::String moduleHoldingThisCode()
{
    Dl_info info {};
    link_map* map = nullptr;
    // dladdr1 reports the link map of the loaded object that contains this function's address. It
    // returns 0 when no object does, and then the name is left empty.
    if (::dladdr1 (reinterpret_cast<void*> (&DecoderProcess::findBesideThisModule), &info,
                   reinterpret_cast<void**> (&map), RTLD_DL_LINKMAP)
        == 0)
        return {};

    // A shared object is named by the path it was loaded from; the main program has no name
    // there (the loader reports argv[0], which its caller chose), so its own link is asked.
    if (map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0')
        return juce::String::fromUTF8 (map->l_name);

    char path[PATH_MAX];
    // readlink adds no terminator, so the returned length bounds the string. An error or empty
    // result gives an empty name.
    const auto length = ::readlink ("/proc/self/exe", path, sizeof (path) - 1);
    if (length <= 0)
        return {};
    return juce::String::fromUTF8 (path, static_cast<int> (length));
}

bool isExecutableFile (const juce::String& path)
{
    struct stat info {};
    // A directory with its execute bit set passes the access check, so S_ISREG is also required.
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && ::access (path.toRawUTF8(), X_OK) == 0;
}

class SpawnSettings
{
public:
    SpawnSettings (int input, int output)
    {
        ::posix_spawn_file_actions_init (&actions);
        ::posix_spawnattr_init (&attributes);
        // The steps run in order: file to stdin, pipe to stdout, stderr to /dev/null, every
        // descriptor from 3 up closed, working directory "/". Any step that fails leaves ok false,
        // and start then never spawns.
        ok = ::posix_spawn_file_actions_adddup2 (&actions, input, 0) == 0
             && ::posix_spawn_file_actions_adddup2 (&actions, output, 1) == 0
             && ::posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0) == 0
             && ::posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0
             && ::posix_spawn_file_actions_addchdir_np (&actions, "/") == 0;

        // Whatever the host blocks or ignores (SIGPIPE, commonly) is back to normal in the child.
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        // posix_spawn applies a mask or default set only when the matching flag is set, so both
        // flags are needed.
        ok = ok && ::posix_spawnattr_setsigmask (&attributes, &none) == 0
             && ::posix_spawnattr_setsigdefault (&attributes, &all) == 0
             && ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    ~SpawnSettings()
    {
        ::posix_spawn_file_actions_destroy (&actions);
        ::posix_spawnattr_destroy (&attributes);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool ok = false;
};

bool stopped (const DecoderProcess::StopCheck& shouldStop)
{
    // An empty StopCheck means never stop.
    return shouldStop != nullptr && shouldStop();
}

// poll with no descriptors is simply a sleep of the given milliseconds.
void pause (int milliseconds)
{
    ::poll (nullptr, 0, milliseconds);
}
} // namespace

juce::File DecoderProcess::findBesideThisModule()
{
    const auto module = moduleHoldingThisCode();
    // A relative or empty name would resolve against the working directory. A path under
    // /nonexistent makes start's executable check fail instead.
    if (! juce::File::isAbsolutePath (module))
        return juce::File ("/nonexistent").getChildFile (kProgramName);
    return juce::File (module).getSiblingFile (kProgramName);
}

std::unique_ptr<DecoderProcess> DecoderProcess::start (const juce::File& program, int fileDescriptor, const char* format,
                                                       juce::int64 firstFrame, juce::int64 frameCount, StopCheck shouldStop)
{
    const auto path = program.getFullPathName();
    if (! isExecutableFile (path) || firstFrame < 0 || frameCount < 0)
        return nullptr;

    // The duplicate lets the caller keep its own descriptor; this copy is closed below once the
    // child has its own at 0.
    auto input = ::fcntl (fileDescriptor, F_DUPFD_CLOEXEC, 3);
    int ends[2] = { -1, -1 };
    if (input < 0 || ::pipe2 (ends, O_CLOEXEC) != 0)
    {
        closeDescriptor (input);
        return nullptr;
    }
    ends[0] = aboveStandardStreams (ends[0]);
    ends[1] = aboveStandardStreams (ends[1]);

    pid_t child = -1;
    auto spawned = -1;
    if (ends[0] >= 0 && ends[1] >= 0)
    {
        SpawnSettings settings (input, ends[1]);
        // The strings keep the argument buffers alive and writable until posix_spawn returns. The
        // environment list is empty, so the helper gets no variables.
        std::string programPath = path.toStdString(), formatName = format, first = std::to_string (firstFrame),
                    count = std::to_string (frameCount);
        char* arguments[] = { programPath.data(), formatName.data(), first.data(), count.data(), nullptr };
        char* environment[] = { nullptr };
        if (settings.ok)
            spawned = ::posix_spawn (&child, programPath.c_str(), &settings.actions, &settings.attributes, arguments, environment);
    }
    closeDescriptor (input);
    // The parent must drop its write end; otherwise read would never see end-of-file after the
    // child exits.
    closeDescriptor (ends[1]);
    // posix_spawn returns 0 on success. spawned stays -1 when the pipe or settings failed.
    if (spawned != 0)
    {
        closeDescriptor (ends[0]);
        return nullptr;
    }
    ::fcntl (ends[0], F_SETFL, ::fcntl (ends[0], F_GETFL) | O_NONBLOCK);
    // Room for the helper to decode ahead while the loader measures; the default is kept
    // where the system allows no more.
    ::fcntl (ends[0], F_SETPIPE_SZ, kPipeBytes);

    // Alive records keep this loop going. On any failure, dropping the unique_ptr runs the
    // destructor, which kills the helper.
    std::unique_ptr<DecoderProcess> process (new DecoderProcess (child, ends[0], frameCount, std::move (shouldStop)));
    while (! process->hasHeader)
        if (! process->nextRecord())
            return nullptr;

    const auto& header = process->header;
    // sentChannels must be the file's first one or two channels: 6 channels send 2, mono sends 1.
    if (header.magic != kMagic || header.version != kVersion || header.numChannels < 1
        || header.sentChannels != std::min (header.numChannels, 2u) || ! std::isfinite (header.sampleRate)
        || header.lengthInFrames < 0 || header.lengthInFrames > kMaxFrames)
        return nullptr;

    // For a file of 1000 frames, firstFrame 900 and frameCount 500 give min(500, 100) = 100. A
    // firstFrame past the end gives 0.
    process->frameLimit = std::min (frameCount, std::max<juce::int64> (0, header.lengthInFrames - firstFrame));
    return process;
}

DecoderProcess::DecoderProcess (pid_t child, int output, juce::int64 limit, StopCheck shouldStop)
    : pid (child), pipe (output), frameLimit (limit), stop (std::move (shouldStop))
{
}

DecoderProcess::~DecoderProcess()
{
    fail();
}

void DecoderProcess::fail()
{
    // failed stays false only after a clean End. In that case waitForExit has already set pid to
    // -1, so nothing is killed.
    failed = failed || ! ended;
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        const auto until = Clock::now() + std::chrono::milliseconds (kExitWaitMs);
        for (;;)
        {
            const auto reaped = ::waitpid (pid, nullptr, WNOHANG);
            // ECHILD means the child is already gone. After kExitWaitMs the pid is dropped whether
            // or not it was reaped.
            if (reaped == pid || (reaped < 0 && errno != EINTR) || Clock::now() > until)
                break;
            pause (1);
        }
        pid = -1;
    }
    closeDescriptor (pipe);
}

bool DecoderProcess::receive (void* destination, size_t size)
{
    auto* bytes = static_cast<char*> (destination);
    size_t received = 0;
    auto lastData = Clock::now();
    while (received < size)
    {
        // Stop is checked on each pass, so a waiting read notices it within kPollMs.
        if (pipe < 0 || stopped (stop))
            return false;

        const auto got = ::read (pipe, bytes + received, size - received);
        if (got > 0)
        {
            received += static_cast<size_t> (got);
            lastData = Clock::now();
            continue;
        }
        // End-of-file before size bytes means the helper closed its output mid-record.
        if (got == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The stall clock restarts with every byte that arrives, so a slow but steady helper is
        // never cut off.
        if (Clock::now() - lastData > std::chrono::milliseconds (kStallMs))
            return false;

        pollfd readable { pipe, POLLIN, 0 };
        ::poll (&readable, 1, kPollMs);
    }
    return true;
}

bool DecoderProcess::nextRecord()
{
    RecordHeader record {};
    if (failed || ! receive (&record, sizeof (record)))
    {
        fail();
        return false;
    }

    auto wellFormed = false;
    // A tag matching no case leaves wellFormed false, so it fails.
    switch (static_cast<Tag> (record.tag))
    {
        case Tag::Alive:
            wellFormed = record.size == 0;
            break;

        case Tag::Header:
            // A second Header record is malformed. Its body is read only when the size matches.
            wellFormed = ! hasHeader && record.size == sizeof (header) && receive (&header, sizeof (header));
            hasHeader = wellFormed;
            break;

        case Tag::Frames:
        {
            const auto frameBytes = header.sentChannels * sizeof (float);
            // For stereo, frameBytes is 8. A size of 32768 is 4096 frames, the maximum, while
            // 32772 fails the remainder check. Before the header, frames is 0, so the record is
            // rejected.
            const auto frames = hasHeader && frameBytes > 0 ? record.size / frameBytes : 0;
            wellFormed = frames > 0 && frames <= kMaxFramesPerRecord && record.size % frameBytes == 0
                         && framesReceived + static_cast<juce::int64> (frames) <= frameLimit;
            if (wellFormed)
            {
                pending.resize (record.size / sizeof (float));
                wellFormed = receive (pending.data(), record.size);
                pendingFrames = frames;
                pendingOffset = 0;
                framesReceived += static_cast<juce::int64> (frames);
            }
            break;
        }

        case Tag::End:
            // End counts only when the helper has exited with status 0 within kExitWaitMs. A
            // nonzero exit status or death by a signal counts as failure.
            wellFormed = hasHeader && record.size == 0 && waitForExit();
            ended = wellFormed;
            break;
    }

    if (! wellFormed)
        fail();
    return wellFormed;
}

bool DecoderProcess::waitForExit()
{
    const auto until = Clock::now() + std::chrono::milliseconds (kExitWaitMs);
    for (;;)
    {
        auto status = 0;
        const auto reaped = ::waitpid (pid, &status, WNOHANG);
        if (reaped == pid)
        {
            pid = -1;
            return WIFEXITED (status) && WEXITSTATUS (status) == 0;
        }
        if (reaped < 0 && errno == EINTR)
            continue;
        if (reaped < 0)
        {
            // Reaped already, by a host that lets children go unwaited for: its end record stands.
            pid = -1;
            return errno == ECHILD;
        }
        if (stopped (stop) || Clock::now() > until)
            return false;
        pause (1);
    }
}

int DecoderProcess::read (float* const* destinations, int count)
{
    const auto channels = static_cast<size_t> (header.sentChannels);
    int done = 0;
    while (done < count)
    {
        if (failed)
            return -1;
        if (pendingOffset < pendingFrames)
        {
            // Copies interleaved frames out to planar buffers. For stereo at pendingOffset 10,
            // reading starts at float 20.
            const auto frames = std::min (static_cast<size_t> (count - done), pendingFrames - pendingOffset);
            const auto* source = pending.data() + pendingOffset * channels;
            for (size_t i = 0; i < frames; ++i)
                for (size_t c = 0; c < channels; ++c)
                    destinations[c][static_cast<size_t> (done) + i] = source[i * channels + c];
            pendingOffset += frames;
            done += static_cast<int> (frames);
            continue;
        }
        // Once ended, a short count is returned and the next call returns 0.
        if (ended || ! nextRecord())
            break;
    }
    // A failure mid-call returns -1, even if some frames were already copied.
    return failed ? -1 : done;
}

bool DecoderProcess::finish()
{
    // Marks the buffered frames as consumed, and each later record's frames too, so nextRecord
    // keeps pulling until End or failure.
    pendingOffset = pendingFrames;
    while (! ended && nextRecord())
        pendingOffset = pendingFrames;
    return ended && ! failed;
}
