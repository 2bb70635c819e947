#pragma once

#include "ui/look/ColourSwatch.h"
#include "ui/look/PillButton.h"
#include "ui/preferences/PreferenceTab.h"

#include <array>

class ISpectrumDisplaySettings;

// The analyser's guide lines, up to six: one editable row per line, a button to add a line
// and one per row to remove it. Edits act on the analyser at once; the panel's Save and
// Reset store the lines.
class RefLinesTab : public PreferenceTab
{
public:
    static constexpr int maxLines = 6;

    // One line's controls, left to right.
    class Row : public juce::Component
    {
    public:
        Row();
        void resized() override;

        juce::ToggleButton enable;
        ColourSwatch colour;
        juce::Slider slope, anchor;
        juce::TextEditor label;
        PillButton remove;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
    };

    explicit RefLinesTab (ISpectrumDisplaySettings& settings);
    ~RefLinesTab() override;

    // The rows show the analyser's current lines; the card follows their number.
    void syncRowsFromSettings();

    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void resized() override;

    std::array<Row, maxLines> rows;
    PillButton addButton;

private:
    struct LineRecord
    {
        float slope = -3.0f;
        float anchorDb = -30.0f;
        juce::Colour colour;
        juce::String label;
        bool enabled = false;
    };

    void addLine();
    void removeLine (int index);
    void applyLines (int count, const LineRecord* lines);

    ISpectrumDisplaySettings& settings;
    std::array<LineRecord, maxLines> initialLines;
    int initialLineCount = 0;

    juce::Label slopeHeader { {}, "Slope dB/oct" }, anchorHeader { {}, "Anchor dB" }, labelHeader { {}, "Label" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefLinesTab)
};
