#pragma once

#include "ui/look/ColorPalette.h"
#include "ui/look/Typography.h"
#include "ui/look/VelmoLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>

// Runs a widget test once per colour theme with the shared look-and-feel (and so the
// embedded fonts) in place; leaves the palette and text scale at their defaults.
namespace velmo::test
{
class ThemedWidgetTest : public testing::TestWithParam<ColorPalette::Theme>
{
protected:
    void SetUp() override
    {
        ColorPalette::setTheme (GetParam());
        holder->lookAndFeel.applyTheme();
    }

    void TearDown() override
    {
        ColorPalette::setTheme (ColorPalette::Balanced);
        holder->lookAndFeel.applyTheme();
        Typography::textScale = 1.0f;
    }

    juce::SharedResourcePointer<VelmoLnfHolder> holder;
};

inline const auto allThemes = testing::Values (ColorPalette::Dark, ColorPalette::Light, ColorPalette::Balanced);

inline std::string themeName (const testing::TestParamInfo<ColorPalette::Theme>& info)
{
    switch (info.param)
    {
        case ColorPalette::Dark:  return "Dark";
        case ColorPalette::Light: return "Light";
        default:                  return "Balanced";
    }
}
}
