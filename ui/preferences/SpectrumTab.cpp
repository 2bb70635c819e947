/*
 * Builds the spectrum preferences page, where each control writes straight into
 * ISpectrumDisplaySettings or the "transientLength" host parameter as it moves. The constructor
 * takes a snapshot of the analyser's values so that revert can put them back later. The Nyquist
 * toggle couples the frequency controls: syncMaxFreqControl decides what the Max Hz slider shows
 * and whether it can move, and sendFreqRange keeps that shown value from overwriting the requested
 * top. revert and resetToDefaults set the analyser first and then update the controls without
 * notifications, so no control handler sends the values again. resized rebuilds the cards list on
 * every layout.
 */
#include "ui/preferences/SpectrumTab.h"

#include "ui/views/ISpectrumDisplaySettings.h"

namespace
{
// Looked up by ID both for the raw value read at construction and for the slider attachment, which
// is made only when the tree holds this parameter.
const juce::String kTransientLengthId { "transientLength" };

// Targets of resetToDefaults, and they lie inside the slider ranges set in the constructor: -90 in
// -120..-12, 3 in -24..12, 20 in 1..200 and 20000 in 5000..96000. A value outside its range would
// be clamped by the slider it is shown in.
constexpr float kDefaultMinDb = -90.0f;
constexpr float kDefaultMaxDb = 3.0f;
constexpr float kDefaultMinHz = 20.0f;
constexpr float kDefaultMaxHz = 20000.0f;
// Not the parameter's own default of 1 ms.
constexpr float kResetTransientLength = 2.0f;

// Layout in pixels: a card is its inset on both sides, an optional header, and rows with kGap
// between them, as worked through in resized.
constexpr int kInset = 8;
constexpr int kHeaderHeight = 30;
constexpr int kGap = 4;
constexpr int kCardGap = 8;
constexpr int kFirstCardHeight = 148;
constexpr int kFrequencyCardHeight = 148;
constexpr int kLevelCardHeight = 114;
constexpr int kLabelWidth = 120;

// Shared slider setup: a horizontal bar with an editable 90 by 24 text box on its right. The step
// also sets the snapping, so Max Hz moves in 50 Hz steps.
void setUpSlider (juce::Slider& slider, double min, double max, double step, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 24);
    slider.setRange (min, max, step);
    slider.setTextValueSuffix (suffix);
}

// Maps a scale to the combo box item IDs added in the constructor, 1 for Log and 2 for Linear; any
// scale other than Linear shows as Log.
int scaleItemFor (FrequencyScale scale)
{
    return scale == FrequencyScale::Linear ? 2 : 1;
}
}

// Every initial* member is read here and only here, so revert returns to the state the analyser
// had when this tab was built.
SpectrumTab::SpectrumTab (ISpectrumDisplaySettings& settingsToUse,
                          juce::AudioProcessorValueTreeState& tree,
                          std::function<void (bool)>* followNyquistPort)
    : settings (settingsToUse),
      parameters (tree),
      onFollowNyquistChanged (followNyquistPort),
      initialMinDb (settingsToUse.getMinDb()),
      initialMaxDb (settingsToUse.getMaxDb()),
      initialMinHz (settingsToUse.getMinFreq()),
      initialMaxHz (settingsToUse.getMaxFreq()),
      initialScale (settingsToUse.getFrequencyScale()),
      initialInterpolation (settingsToUse.getInterpolationEnabled()),
      initialSimplify (settingsToUse.getCurveSimplify()),
      initialFollowNyquist (settingsToUse.getFollowNyquist())
{
    // If the parameter is missing, initialTransientLength keeps its declared 1 ms.
    if (auto* raw = parameters.getRawParameterValue (kTransientLengthId))
        initialTransientLength = raw->load();

    for (auto* header : { &frequencyHeader, &levelHeader })
        header->setJustificationType (juce::Justification::centredLeft);
    for (auto* caption : { &interpolationLabel, &simplifyLabel, &freqScaleLabel, &transLenLabel, &nyquistLabel,
                           &minHzLabel, &maxHzLabel, &minDbLabel, &maxDbLabel })
        caption->setJustificationType (juce::Justification::centredRight);

    // The initial values are set with dontSendNotification, so building the tab writes nothing
    // back to the analyser.
    interpolationToggle.setToggleState (initialInterpolation, juce::dontSendNotification);
    simplifyToggle.setToggleState (initialSimplify, juce::dontSendNotification);
    freqScaleBox.addItem ("Log", 1);
    freqScaleBox.addItem ("Linear", 2);
    freqScaleBox.setSelectedId (scaleItemFor (initialScale), juce::dontSendNotification);

    setUpSlider (transLenSlider, 0.1, 10.0, 0.1, " ms");
    transLenSlider.setNumDecimalPlacesToDisplay (1);
    // This value is provisional while an attachment is made below, because a SliderAttachment sets
    // the slider from the parameter when it is created.
    transLenSlider.setValue (initialTransientLength, juce::dontSendNotification);

    nyquistToggle.setToggleState (initialFollowNyquist, juce::dontSendNotification);
    setUpSlider (minHzSlider, 1.0, 200.0, 1.0, " Hz");
    setUpSlider (maxHzSlider, 5000.0, 96000.0, 50.0, " Hz");
    setUpSlider (minDbSlider, -120.0, -12.0, 1.0, {});
    setUpSlider (maxDbSlider, -24.0, 12.0, 1.0, {});
    minHzSlider.setValue (initialMinHz, juce::dontSendNotification);
    maxHzSlider.setValue (initialMaxHz, juce::dontSendNotification);
    minDbSlider.setValue (initialMinDb, juce::dontSendNotification);
    maxDbSlider.setValue (initialMaxDb, juce::dontSendNotification);

    // Each move sends both ends together, so setDbRange always gets the pair the sliders show.
    minDbSlider.onValueChange = [this] { sendDbRange(); };
    maxDbSlider.onValueChange = [this] { sendDbRange(); };
    minHzSlider.onValueChange = [this] { sendFreqRange(); };
    maxHzSlider.onValueChange = [this] { sendFreqRange(); };
    // The analyser is updated before syncMaxFreqControl, so the value it reads back for the Max Hz
    // slider belongs to the new mode; the outside handler is told last.
    nyquistToggle.onClick = [this]
    {
        const bool on = nyquistToggle.getToggleState();
        settings.setFollowNyquist (on);
        syncMaxFreqControl();
        reportFollowNyquist (on);
    };
    freqScaleBox.onChange = [this]
    {
        // Item 2 means Linear; any other ID, including 0 when nothing is selected, gives
        // logarithmic.
        settings.setFrequencyScale (freqScaleBox.getSelectedId() == 2 ? FrequencyScale::Linear
                                                                       : FrequencyScale::Logarithmic);
    };
    interpolationToggle.onClick = [this] { settings.setInterpolationEnabled (interpolationToggle.getToggleState()); };
    simplifyToggle.onClick = [this] { settings.setCurveSimplify (simplifyToggle.getToggleState()); };

    juce::Component* children[] = { &interpolationLabel, &interpolationToggle, &simplifyLabel, &simplifyToggle,
                                     &freqScaleLabel, &freqScaleBox, &transLenLabel, &transLenSlider,
                                     &frequencyHeader, &nyquistLabel, &nyquistToggle, &minHzLabel, &minHzSlider,
                                     &maxHzLabel, &maxHzSlider, &levelHeader, &minDbLabel, &minDbSlider,
                                     &maxDbLabel, &maxDbSlider };
    for (auto* c : children)
        addAndMakeVisible (c);

    // Without the parameter the slider stays unattached and shows only the value read above.
    if (parameters.getParameter (kTransientLengthId) != nullptr)
        transLenAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, kTransientLengthId, transLenSlider);

    // Runs last so that the Max Hz slider starts disabled, showing the displayed top, when
    // following was already on.
    syncMaxFreqControl();
}

SpectrumTab::~SpectrumTab() = default;

void SpectrumTab::sendDbRange()
{
    settings.setDbRange ((float) minDbSlider.getValue(), (float) maxDbSlider.getValue());
}

void SpectrumTab::sendFreqRange()
{
    // While following Nyquist the requested top stays what it was; the slider only shows the shown one.
    const float upper = nyquistToggle.getToggleState() ? settings.getMaxFreq() : (float) maxHzSlider.getValue();
    settings.setFreqRange ((float) minHzSlider.getValue(), upper);
}

void SpectrumTab::syncMaxFreqControl()
{
    // With following on, the slider is greyed out and shows getDisplayedMaxFreq; with it off, the
    // slider is enabled and shows the requested getMaxFreq. No notification is sent, so
    // sendFreqRange does not run from here.
    const bool following = nyquistToggle.getToggleState();
    maxHzSlider.setEnabled (! following);
    maxHzSlider.setValue (following ? settings.getDisplayedMaxFreq() : settings.getMaxFreq(),
                          juce::dontSendNotification);
}

void SpectrumTab::reportFollowNyquist (bool on)
{
    // The std::function belongs to the caller and is read through the pointer at each call, so a
    // handler assigned after construction is still reached. A null pointer or an empty function
    // means no one is told.
    if (onFollowNyquistChanged != nullptr && *onFollowNyquistChanged)
        (*onFollowNyquistChanged) (on);
}

void SpectrumTab::setTransientLength (float ms)
{
    // The host hears only of a real change: a repeated value would still count as an edit.
    if (auto* param = parameters.getParameter (kTransientLengthId))
        if (const auto target = param->convertTo0to1 (ms); target != param->getValue())
            param->setValueNotifyingHost (target);
    // The slider is updated even when the parameter is missing or unchanged. Without a
    // notification, the attachment is not asked to write the value back.
    transLenSlider.setValue (ms, juce::dontSendNotification);
}

void SpectrumTab::revert()
{
    // The analyser's values go back first, then each control is reset without notification so that
    // no handler sends them again.
    settings.setDbRange (initialMinDb, initialMaxDb);
    settings.setFreqRange (initialMinHz, initialMaxHz);
    settings.setFollowNyquist (initialFollowNyquist);

    nyquistToggle.setToggleState (initialFollowNyquist, juce::dontSendNotification);
    reportFollowNyquist (initialFollowNyquist);
    maxHzSlider.setEnabled (! initialFollowNyquist);

    settings.setFrequencyScale (initialScale);
    freqScaleBox.setSelectedId (scaleItemFor (initialScale), juce::dontSendNotification);

    settings.setInterpolationEnabled (initialInterpolation);
    interpolationToggle.setToggleState (initialInterpolation, juce::dontSendNotification);
    settings.setCurveSimplify (initialSimplify);
    simplifyToggle.setToggleState (initialSimplify, juce::dontSendNotification);

    // Goes through setTransientLength so the host is notified only when the value really differs.
    setTransientLength (initialTransientLength);
}

void SpectrumTab::resetToDefaults()
{
    settings.setDbRange (kDefaultMinDb, kDefaultMaxDb);
    settings.setFreqRange (kDefaultMinHz, kDefaultMaxHz);
    // Following is on after a reset, so the Max Hz slider gets its value from syncMaxFreqControl
    // below rather than from kDefaultMaxHz.
    settings.setFollowNyquist (true);

    nyquistToggle.setToggleState (true, juce::dontSendNotification);
    reportFollowNyquist (true);

    settings.setFrequencyScale (FrequencyScale::Logarithmic);
    freqScaleBox.setSelectedId (1, juce::dontSendNotification);

    settings.setInterpolationEnabled (false);
    settings.setCurveSimplify (false);
    interpolationToggle.setToggleState (false, juce::dontSendNotification);
    simplifyToggle.setToggleState (false, juce::dontSendNotification);

    minDbSlider.setValue (kDefaultMinDb, juce::dontSendNotification);
    maxDbSlider.setValue (kDefaultMaxDb, juce::dontSendNotification);
    minHzSlider.setValue (kDefaultMinHz, juce::dontSendNotification);
    // Must come after setFollowNyquist (true) and the toggle update, so it disables the slider and
    // reads the top in the new mode.
    syncMaxFreqControl();

    setTransientLength (kResetTransientLength);
}

void SpectrumTab::applyTheme()
{
    for (auto* caption : { &interpolationLabel, &simplifyLabel, &freqScaleLabel, &transLenLabel, &nyquistLabel,
                           &minHzLabel, &maxHzLabel, &minDbLabel, &maxDbLabel })
        styleCaption (*caption);
    styleHeading (frequencyHeader);
    styleHeading (levelHeader);
    styleComboBox (freqScaleBox);
    for (auto* slider : { &transLenSlider, &minHzSlider, &maxHzSlider, &minDbSlider, &maxDbSlider })
        styleSlider (*slider);
}

void SpectrumTab::resized()
{
    // The card rectangles are rebuilt from nothing on each layout; without the clear they would
    // pile up across resizes.
    cards.clear();
    juce::Rectangle<int> rest (0, 0, getWidth(), getHeight());

    // Lays out one card: it records the rectangle, insets it by kInset, places the optional
    // header, then places the rows with a kGap before each one, except the first row of a card
    // with no header.
    auto layoutCard = [this] (juce::Rectangle<int> card, juce::Label* header,
                              std::initializer_list<std::pair<juce::Label*, juce::Component*>> rows)
    {
        cards.push_back (card);
        auto inner = card.reduced (kInset);
        bool first = true;
        if (header != nullptr)
        {
            header->setBounds (takeTop (inner, kHeaderHeight));
            first = false;
        }
        for (const auto& row : rows)
        {
            if (! first)
                takeTop (inner, kGap);
            first = false;
            layoutRow (inner, *row.first, *row.second, kLabelWidth);
        }
    };

    // 148 high: the 8-pixel inset on both sides leaves 132, and three gaps of 4 leave 120 for four
    // rows.
    layoutCard (takeTop (rest, kFirstCardHeight), nullptr,
                { { &interpolationLabel, &interpolationToggle }, { &simplifyLabel, &simplifyToggle },
                  { &freqScaleLabel, &freqScaleBox }, { &transLenLabel, &transLenSlider } });
    takeTop (rest, kCardGap);
    // Frequency card: 148 minus 16 is 132; the 30-pixel header and three gaps of 4 leave 90 for
    // three rows.
    layoutCard (takeTop (rest, kFrequencyCardHeight), &frequencyHeader,
                { { &nyquistLabel, &nyquistToggle }, { &minHzLabel, &minHzSlider }, { &maxHzLabel, &maxHzSlider } });
    takeTop (rest, kCardGap);
    // Level card: 114 minus 16 is 98; the header and two gaps leave 60 for two rows.
    layoutCard (takeTop (rest, kLevelCardHeight), &levelHeader,
                { { &minDbLabel, &minDbSlider }, { &maxDbLabel, &maxDbSlider } });
}
