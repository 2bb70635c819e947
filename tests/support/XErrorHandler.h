#pragma once

namespace velmo::test
{
// A bare Xvfb has no window manager; Xlib's default handler would kill the test run
// on the first property a window sets.
void installNonFatalXErrorHandler();
}
