/*
 * Builds the Meters page of the preference panel: sliders for the bottom and top of the LUFS scale
 * and for the target, a goniometer display box and a reset-on-play toggle. The constructor reads
 * the stored values into the initial* fields, shows them without notifications, and only then
 * attaches the control callbacks. Each callback ends in one apply method, which writes its key or
 * keys to the properties file and then calls the matching port if the owner has assigned it.
 * revert and resetToDefaults both run through setAll, which sets every control silently and then
 * calls every apply method, so storage and ports get the same values a user change would give
 * them. resized stacks four cards and records them in cards for PreferenceTab::paint.
 */
#include "ui/preferences/MetersTab.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"

namespace
{
// Factory values for resetToDefaults: a span of 17 from -15 to 2, which is wider than kMinSpan.
constexpr float kDefaultMin = -15.0f;
constexpr float kDefaultMax = 2.0f;
constexpr float kDefaultTarget = -7.0f;
// The top of the scale stays at least this far above its bottom.
constexpr double kMinSpan = 6.0;

constexpr int kInset = 8;
constexpr int kHeaderHeight = 30;
constexpr int kGap = 4;
// Inset 8 on each side plus the 30 px header and two rows, each a 4 px gap and a 30 px row: 16 +
// 30 + 34 + 34 = 114.
constexpr int kFirstCardHeight = 114;
// The same sum with one row: 16 + 30 + 34 = 80.
constexpr int kCardHeight = 80;
// Caption width before layoutRow scales it by the text size.
constexpr int kLabelWidth = 120;

// Opens a properties handle, writes a single key and saves. If the handle tests false, nothing is
// written and no error is reported.
void writeKey (const char* key, const juce::var& value)
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue (key, value);
        props->saveIfNeeded();
    }
}

// Horizontal slider with an editable 90x24 text box at the right. The LUFS suffix is added to the
// shown text only.
void setUpSlider (juce::Slider& slider, double min, double max, double step)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 24);
    slider.setRange (min, max, step);
    slider.setTextValueSuffix (" LUFS");
}
}

// The ports are pointers to std::function members owned by the panel. The tab keeps the pointers,
// so it calls whatever the owner assigns after construction, and each apply method checks both the
// pointer and whether the function is set.
MetersTab::MetersTab (std::function<void (float, float)>* rangePort,
                      std::function<void (float)>* targetPort,
                      std::function<void (bool)>* resetPort,
                      std::function<void (GoniometerMode)>* modePort)
    : onLufsRangeChanged (rangePort),
      onLufsTargetChanged (targetPort),
      onLufsResetOnPlayChanged (resetPort),
      onGoniometerModeChanged (modePort)
{
    // The meter's own loaders: the tab shows what the meter uses.
    AnalyzerSettings::loadLufsScaleRange (initialScaleMin, initialScaleMax);
    AnalyzerSettings::loadLufsTarget (initialTarget);
    // Clamped to the target slider's range, so a stored 3 shows as 0. The scale range is not
    // clamped here.
    initialTarget = juce::jlimit (-40.0f, 0.0f, initialTarget);
    {
        AnalyzerSettings::ScopedProperties props;
        // With no properties handle, or with the key missing, reset-on-play starts off.
        initialResetOnPlay = props ? props->getBoolValue ("lufsResetOnPlay", false) : false;
    }
    {
        AnalyzerSettings::ScopedProperties props;
        // A stored 1 becomes Polar. Any other value, including the missing-key default of 0,
        // becomes Lissajous.
        const int mode = props ? props->getIntValue ("goniometerMode", 0) : 0;
        initialGoniometerMode = mode == 1 ? GoniometerMode::Polar : GoniometerMode::Lissajous;
    }

    for (auto* header : { &scaleHeader, &targetHeader, &goniometerHeader, &measurementHeader })
        header->setJustificationType (juce::Justification::centredLeft);
    for (auto* caption : { &minLabel, &maxLabel, &targetLabel, &goniometerLabel, &resetOnPlayLabel })
        caption->setJustificationType (juce::Justification::centredRight);

    // Each range is 6 away from the other: min runs from -60 to 6 and max from -54 to 12. So
    // pushing one slider to its limit always leaves a kMinSpan gap that fits inside the other
    // slider's range.
    setUpSlider (minSlider, -60.0, 6.0, 1.0);
    setUpSlider (maxSlider, -54.0, 12.0, 1.0);
    setUpSlider (targetSlider, -40.0, 0.0, 0.5);
    // Item IDs are the mode value plus 1, because a ComboBox reserves ID 0 for "nothing selected".
    goniometerBox.addItem ("Lissajous", 1);
    goniometerBox.addItem ("Polar", 2);

    juce::Component* children[] = { &scaleHeader, &minSlider, &maxSlider, &minLabel, &maxLabel,
                                     &targetHeader, &targetSlider, &targetLabel,
                                     &goniometerHeader, &goniometerBox, &goniometerLabel,
                                     &measurementHeader, &resetOnPlayToggle, &resetOnPlayLabel };
    for (auto* c : children)
        addAndMakeVisible (c);

    // Values are set silently, before the callbacks are attached, so building the tab writes
    // nothing and fires no port.
    minSlider.setValue (initialScaleMin, juce::dontSendNotification);
    maxSlider.setValue (initialScaleMax, juce::dontSendNotification);
    targetSlider.setValue (initialTarget, juce::dontSendNotification);
    resetOnPlayToggle.setToggleState (initialResetOnPlay, juce::dontSendNotification);
    goniometerBox.setSelectedId ((int) initialGoniometerMode + 1, juce::dontSendNotification);

    // Keeps max at least kMinSpan above min. With max at 0, moving min to -4 silently pushes max
    // to 2, and applyLufsRange then writes and reports both values.
    minSlider.onValueChange = [this]
    {
        if (minSlider.getValue() + kMinSpan > maxSlider.getValue())
            maxSlider.setValue (minSlider.getValue() + kMinSpan, juce::dontSendNotification);
        applyLufsRange();
    };
    // The same rule from the other side. With min at -12, moving max to -10 silently pushes min to
    // -16. Setting it silently keeps min's own handler from running a second time.
    maxSlider.onValueChange = [this]
    {
        if (minSlider.getValue() > maxSlider.getValue() - kMinSpan)
            minSlider.setValue (maxSlider.getValue() - kMinSpan, juce::dontSendNotification);
        applyLufsRange();
    };
    targetSlider.onValueChange = [this] { applyLufsTarget(); };
    goniometerBox.onChange = [this] { applyGoniometerMode(); };
    resetOnPlayToggle.onClick = [this] { applyResetOnPlay(); };
}

MetersTab::~MetersTab() = default;

// Reads both sliders and writes both keys in one properties session with a single save, then
// reports the pair.
void MetersTab::applyLufsRange()
{
    const auto bottom = (float) minSlider.getValue();
    const auto top = (float) maxSlider.getValue();
    {
        AnalyzerSettings::ScopedProperties props;
        if (props)
        {
            props->setValue ("lufsScaleMin", (double) bottom);
            props->setValue ("lufsScaleMax", (double) top);
            props->saveIfNeeded();
        }
    }
    if (onLufsRangeChanged != nullptr && *onLufsRangeChanged)
        (*onLufsRangeChanged) (bottom, top);
}

void MetersTab::applyLufsTarget()
{
    const auto target = (float) targetSlider.getValue();
    writeKey ("lufsTarget", (double) target);
    if (onLufsTargetChanged != nullptr && *onLufsTargetChanged)
        (*onLufsTargetChanged) (target);
}

void MetersTab::applyResetOnPlay()
{
    const bool on = resetOnPlayToggle.getToggleState();
    writeKey ("lufsResetOnPlay", on);
    if (onLufsResetOnPlayChanged != nullptr && *onLufsResetOnPlayChanged)
        (*onLufsResetOnPlayChanged) (on);
}

// ID 2 maps to Polar. ID 1, and 0 when nothing is selected, map to Lissajous.
void MetersTab::applyGoniometerMode()
{
    const int id = goniometerBox.getSelectedId();
    const auto mode = id - 1 == 1 ? GoniometerMode::Polar : GoniometerMode::Lissajous;
    writeKey ("goniometerMode", (int) mode);
    if (onGoniometerModeChanged != nullptr && *onGoniometerModeChanged)
        (*onGoniometerModeChanged) (mode);
}

// Sets each control silently and then calls its apply method. Because of that, the slider coupling
// in the onValueChange lambdas does not run, and bottom and top are only limited by each slider's
// own range.
void MetersTab::setAll (float bottom, float top, float target, bool resetOnPlay, GoniometerMode mode)
{
    minSlider.setValue (bottom, juce::dontSendNotification);
    maxSlider.setValue (top, juce::dontSendNotification);
    applyLufsRange();
    targetSlider.setValue (target, juce::dontSendNotification);
    applyLufsTarget();
    resetOnPlayToggle.setToggleState (resetOnPlay, juce::dontSendNotification);
    applyResetOnPlay();
    goniometerBox.setSelectedId ((int) mode + 1, juce::dontSendNotification);
    applyGoniometerMode();
}

// Restores the values read in the constructor, and writes and reports them as a user change would.
void MetersTab::revert()
{
    setAll (initialScaleMin, initialScaleMax, initialTarget, initialResetOnPlay, initialGoniometerMode);
}

// Scale -15 to 2, target -7, reset-on-play off, Lissajous.
void MetersTab::resetToDefaults()
{
    setAll (kDefaultMin, kDefaultMax, kDefaultTarget, false, GoniometerMode::Lissajous);
}

void MetersTab::applyTheme()
{
    for (auto* caption : { &minLabel, &maxLabel, &targetLabel, &resetOnPlayLabel, &goniometerLabel })
        styleCaption (*caption);
    for (auto* header : { &scaleHeader, &targetHeader, &measurementHeader, &goniometerHeader })
        styleHeading (*header);

    styleComboBox (goniometerBox);
    resetOnPlayToggle.setColour (juce::ToggleButton::tickColourId, ColorPalette::textBright);
    resetOnPlayToggle.setColour (juce::ToggleButton::tickDisabledColourId, ColorPalette::border);
    for (auto* slider : { &minSlider, &maxSlider, &targetSlider })
        styleSlider (*slider);
}

void MetersTab::resized()
{
    // Cleared on every layout, so paint draws only the current cards.
    cards.clear();
    juce::Rectangle<int> rest (0, 0, getWidth(), getHeight());

    auto layoutCard = [this, &rest] (int height, juce::Label& header,
                                     std::initializer_list<std::pair<juce::Label*, juce::Component*>> rows)
    {
        // takeTop clamps to the height that is left, so in a short tab the later cards get zero
        // height and paint skips them.
        const auto card = takeTop (rest, height);
        cards.push_back (card);
        auto inner = card.reduced (kInset);
        // The inner size is the card size minus both insets, floored at 0. A 12 px-wide card gives
        // an inner width of 0, not -4.
        inner.setWidth (juce::jmax (0, card.getWidth() - 2 * kInset));
        inner.setHeight (juce::jmax (0, card.getHeight() - 2 * kInset));
        header.setBounds (takeTop (inner, kHeaderHeight));
        for (const auto& row : rows)
        {
            // A gap goes before every row, including the first one below the header.
            takeTop (inner, kGap);
            layoutRow (inner, *row.first, *row.second, kLabelWidth);
        }
    };

    layoutCard (kFirstCardHeight, scaleHeader, { { &minLabel, &minSlider }, { &maxLabel, &maxSlider } });
    // The gaps between cards come out of rest, not out of the cards.
    takeTop (rest, kGap);
    layoutCard (kCardHeight, targetHeader, { { &targetLabel, &targetSlider } });
    takeTop (rest, kGap);
    layoutCard (kCardHeight, goniometerHeader, { { &goniometerLabel, &goniometerBox } });
    takeTop (rest, kGap);
    layoutCard (kCardHeight, measurementHeader, { { &resetOnPlayLabel, &resetOnPlayToggle } });
}
