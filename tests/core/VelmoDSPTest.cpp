#include "core/VelmoDSP.h"

#include <gtest/gtest.h>

namespace
{
TEST (VelmoDSP, DryWetIsClampedToUnitRange)
{
    VelmoDSP dsp;
    for (auto [given, stored] : { std::pair { -0.5f, 0.0f }, { 0.25f, 0.25f }, { 1.5f, 1.0f } })
    {
        dsp.setDryWet (given);
        EXPECT_FLOAT_EQ (dsp.getDryWet(), stored) << given;
    }
}
}
