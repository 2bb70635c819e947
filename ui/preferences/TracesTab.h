#pragma once

#include "ui/look/ColourSwatch.h"
#include "ui/preferences/CurveOrderPanel.h"
#include "ui/preferences/PreferenceTab.h"

#include <array>
#include <functional>
#include <memory>

class ISpectrumDisplaySettings;

// The four trace colours and the stacking of the main curves. Colours act at once and are
// stored by the panel's Save and Reset; the stacking is stored at every drop.
class TracesTab : public PreferenceTab
{
public:
    TracesTab (ISpectrumDisplaySettings& settings,
               std::function<void()>* onTraceColoursChanged,
               CurveOrderViews curveOrderViews);
    ~TracesTab() override;

    // The swatches show the analyser's current colours.
    void syncSwatches();

    void applyTheme() override;
    void revert() override;
    void resetToDefaults() override;
    void resized() override;

    static constexpr int numColours = 4;
    std::array<ColourSwatch, numColours> swatches;

    // Null when the tab was built without the analyser's draw order.
    CurveOrderPanel* getCurveOrderPanel() const noexcept { return curveOrderPanel.get(); }

private:
    void setColour (int index, juce::Colour colour);
    juce::Colour getColour (int index) const;
    void reportColoursChanged();

    ISpectrumDisplaySettings& settings;
    std::function<void()>* onTraceColoursChanged;
    CurveOrderViews curveOrderViews;
    std::array<juce::Colour, numColours> initialColours;

    juce::Label coloursHeader { {}, "Colours" }, stackingHeader { {}, "Stacking" };
    std::array<juce::Label, numColours> swatchLabels;
    std::unique_ptr<CurveOrderPanel> curveOrderPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracesTab)
};
