#pragma once

#include <juce_core/juce_core.h>

// Opens a web address, file or folder with the desktop's opener ("xdg-open"), started with an
// argument list: the target reaches the opener as one argument, unchanged, with no shell in
// between, so characters such as ; $ ` & | or quotes in it have no meaning but their own.
// The opener runs detached from the host (its own session, reaped at once), so nothing is
// left behind when it or the browser it starts outlives the plug-in.
namespace DesktopOpener
{
constexpr const char* kOpenerName = "xdg-open";

// True once the opener has been started. False, starting nothing, for an empty target, one
// that the opener would read as an option (a leading '-'), when no opener is found on PATH
// or when it cannot be started.
bool open (const juce::String& target);

// The opener's full path from PATH's absolute entries, or an empty string when there is none.
juce::String findOpener();
}
