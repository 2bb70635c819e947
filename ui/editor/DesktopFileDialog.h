#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The desktop's own open-file dialog (zenity, or kdialog on a KDE session or where zenity is
// missing), run as a child process. It is started with an argument list, never through a
// shell, so a folder or title cannot change what runs; it leaves the process's working folder
// alone. The choice arrives on the message thread. Message thread only.
class DesktopFileDialog : private juce::Timer
{
public:
    enum class Tool
    {
        None,
        Zenity,
        KDialog
    };

    struct Program
    {
        Tool tool = Tool::None;
        juce::File executable;
    };

    static constexpr int kPollIntervalMs = 50;

    DesktopFileDialog();
    // Ends a dialog still open; its choice is never reported.
    ~DesktopFileDialog() override;

    // The dialog program found on PATH now, or Tool::None.
    static Program findProgram();

    // The whole argument list, the program's full path first. `patterns` is separated by ';'.
    static juce::StringArray buildArguments (const Program& program, const juce::String& title,
                                             const juce::File& startFolder, const juce::String& patterns);

    // Opens the dialog for one existing file. `onChosen` gets the chosen file, or an invalid
    // file when the dialog was cancelled or failed. Returns false, calling nothing, when no
    // dialog program exists or it could not be started.
    bool launch (const juce::String& title, const juce::File& startFolder, const juce::String& patterns,
                 std::function<void (const juce::File&)> onChosen);

    bool isOpen() const noexcept { return process != nullptr; }

private:
    void timerCallback() override;

    std::unique_ptr<juce::ChildProcess> process;
    std::function<void (const juce::File&)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopFileDialog)
};
