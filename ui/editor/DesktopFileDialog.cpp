/*
 * Runs the desktop's file-open dialog as a child process and reports the chosen file back on the
 * message thread. launch clears any earlier dialog, picks a program with findProgram (which
 * searches PATH through findExecutable), builds its argument list with buildArguments, starts the
 * child with its standard output captured and starts a timer. timerCallback waits until the child
 * has exited, turns its output into a file with chosenFile only when the exit code is 0, and hands
 * that file to the stored callback. process and callback are the state these methods share: launch
 * sets both only after a successful start, and the destructor kills a running child without
 * reporting anything.
 */
#include "ui/editor/DesktopFileDialog.h"

#include <unistd.h>

namespace
{
// Upper bound, in milliseconds, on waiting for a killed dialog to exit, both in the destructor and
// when launch replaces a dialog that is still running.
constexpr int kReapTimeoutMs = 1000;

// Returns the first PATH entry holding a regular file of this name that this process may execute,
// or an invalid File when there is none. Entries are tried in PATH order.
juce::File findExecutable (const juce::String& name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // Splits on ':' with no quote characters, so each entry is taken exactly as written.
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
    {
        // An empty or relative entry would resolve against the working folder.
        if (! folder.startsWithChar ('/'))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Turns a ';'-separated pattern list into one joined by the separator, trimming each pattern and
// dropping empty ones: " *.wav ; ;*.aiff" with " " gives "*.wav *.aiff".
juce::String patternList (const juce::String& patterns, const juce::String& separator)
{
    auto tokens = juce::StringArray::fromTokens (patterns, ";", {});
    tokens.trim();
    tokens.removeEmptyStrings();
    return tokens.joinIntoString (separator);
}

// The dialogs print the chosen path and a line break; a path may hold any other character.
juce::File chosenFile (const juce::String& output)
{
    // Strips at most one trailing '\n' and then one '\r', so "/a/b.wav\r\n" gives "/a/b.wav";
    // spaces and other characters inside the path are kept.
    auto text = output;
    if (text.endsWithChar ('\n'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('\r'))
        text = text.dropLastCharacters (1);

    // Empty output, or output that is not an absolute path, gives an invalid File, which the
    // callback reads as no choice.
    if (! text.startsWithChar ('/'))
        return {};
    return juce::File (text);
}
} // namespace

DesktopFileDialog::DesktopFileDialog() = default;

DesktopFileDialog::~DesktopFileDialog()
{
    // The timer is stopped first, so no later poll can report this dialog's result.
    stopTimer();
    if (process != nullptr && process->isRunning())
    {
        process->kill();
        process->waitForProcessToFinish (kReapTimeoutMs);
    }
}

DesktopFileDialog::Program DesktopFileDialog::findProgram()
{
    const auto zenity = findExecutable ("zenity");
    const auto kdialog = findExecutable ("kdialog");
    const auto kdeSession = juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true");

    // kdialog wins on a KDE session (KDE_FULL_SESSION equal to "true" in any letter case) or when
    // zenity is absent; otherwise zenity is used; with neither, Program's defaults give
    // Tool::None.
    if (kdialog != juce::File() && (kdeSession || zenity == juce::File()))
        return { Tool::KDialog, kdialog };
    if (zenity != juce::File())
        return { Tool::Zenity, zenity };
    return {};
}

juce::StringArray DesktopFileDialog::buildArguments (const Program& program, const juce::String& title,
                                                     const juce::File& startFolder, const juce::String& patterns)
{
    juce::StringArray args;
    // The full path found by findProgram leads the list, so that exact file is the one started.
    args.add (program.executable.getFullPathName());

    // The folder is an absolute path, so it never reads as an option.
    const auto folder = startFolder.getFullPathName();

    switch (program.tool)
    {
        case Tool::Zenity:
            args.add ("--file-selection");
            args.add ("--title=" + title);
            args.add ("--file-filter=" + patternList (patterns, " "));
            // A trailing slash opens the folder itself rather than preselecting it.
            args.add ("--filename=" + (folder.endsWithChar ('/') ? folder : folder + "/"));
            break;

        case Tool::KDialog:
            args.add ("--title=" + title);
            args.add ("--getopenfilename");
            // kdialog takes the start folder and the filter as positional arguments after
            // --getopenfilename; the filter is wrapped in parentheses, e.g. "(*.wav *.aiff)".
            args.add (folder);
            args.add ("(" + patternList (patterns, " ") + ")");
            break;

        case Tool::None:
            // Tool::None gives an empty argument list.
            return {};
    }
    return args;
}

bool DesktopFileDialog::launch (const juce::String& title, const juce::File& startFolder, const juce::String& patterns,
                                std::function<void (const juce::File&)> onChosen)
{
    // A dialog still open is killed and forgotten, and its callback dropped uncalled, before the
    // new one starts; a failure below therefore leaves no dialog open at all.
    stopTimer();
    if (process != nullptr && process->isRunning())
    {
        process->kill();
        process->waitForProcessToFinish (kReapTimeoutMs);
    }
    process.reset();
    callback = nullptr;

    const auto program = findProgram();
    if (program.tool == Tool::None)
        return false;

    auto child = std::make_unique<juce::ChildProcess>();
    // Only standard output is captured, because the chosen path is read from it.
    if (! child->start (buildArguments (program, title, startFolder, patterns), juce::ChildProcess::wantStdOut))
        return false;

    // process and callback are set only after a successful start, so isOpen stays false after a
    // failed launch.
    process = std::move (child);
    callback = std::move (onChosen);
    // Polls for the child's exit every kPollIntervalMs instead of blocking the message thread
    // while the dialog is open.
    startTimer (kPollIntervalMs);
    return true;
}

void DesktopFileDialog::timerCallback()
{
    // With no process there is nothing to wait for, so polling ends.
    if (process == nullptr)
    {
        stopTimer();
        return;
    }
    if (process->isRunning())
        return;

    stopTimer();
    // Output and exit code are read once the child has exited; releasing the process next makes
    // isOpen false before the callback runs.
    const auto output = process->readAllProcessOutput();
    const auto exitCode = process->getExitCode();
    process.reset();

    // A non-zero exit code, as from a cancelled dialog, reports an invalid File.
    const auto chosen = exitCode == 0 ? chosenFile (output) : juce::File();
    // The callback may start another dialog, so it is taken out first.
    auto done = std::move (callback);
    callback = nullptr;
    if (done)
        done (chosen);
}
