// Kept in its own file: Xlib's macros clash with JUCE's names.
#include "tests/support/XErrorHandler.h"

#include <X11/Xlib.h>

namespace velmo::test
{
namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

void installNonFatalXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
}
