/*
 * Initialises GoogleTest, makes X errors non-fatal, then runs all tests inside one JUCE GUI
 * initialiser.
 */
#include "tests/support/XErrorHandler.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    velmo::test::installNonFatalXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
