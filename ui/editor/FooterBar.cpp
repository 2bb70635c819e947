/*
 * Builds and drives the editor's bottom row of pills and toggles. The constructor wires each
 * control either straight to the visualizers, the channel state and the output-enable parameters,
 * or out through the on... callbacks the owner sets. A view or channel-mode change updates which
 * children are visible and then rebuilds the FlexBox row in resized, so the two must stay in step.
 * Output-enable changes arrive through a parameter listener that only sets an atomic flag, and a
 * message-thread timer redraws the speaker icons from it. Hover hints come from a table keyed by
 * component, with per-zone hints on the split toggles.
 */
#include "ui/editor/FooterBar.h"

#include "core/AnalyticsManager.h"
#include "ui/look/CaptionTables.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Icons.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"

#include <cmath>

namespace
{
// Every item in the row is this tall; pillWidth also uses it for a pill icon with no width of its
// own (28 - 8 = 20).
constexpr float kItemHeight = 28.0f;
constexpr float kGapWidth = 4.0f;
constexpr float kDividerWidth = 12.0f;
constexpr float kIconWidth = 10.0f;
constexpr float kDotWidth = 6.0f;
constexpr float kPillFontHeight = 14.0f;
// Caption padding, separator and margins of a drop-down pill around its caption and arrow.
constexpr float kPillChrome = 33.0f;
constexpr float kPillIconGap = 8.0f;
// Fraction of a channel toggle's width, from its left edge, that gives the mute hint: on a
// 100-pixel toggle, x below 40 gives the mute hint and 40 or more the display hint.
constexpr float kChannelHintZone = 0.4f;

// Measured in pillWidth as the pill's drop-down arrow.
const juce::String arrowGlyph = juce::String::charToString ((juce::juce_wchar) 0x25be);

struct ChannelPresentation
{
    const char* primaryCaption;
    const char* secondaryCaption;
    const char* glyph;
};

// Indexed by ChannelMode. Tonal/transient puts the transient caption on the primary toggle.
const ChannelPresentation channelPresentations[] = {
    { "MID  ", "SIDE ", Icons::midSide },
    { "LEFT ", "RIGHT", Icons::leftRight },
    { "TRANS", "TONAL", Icons::tonalTransient },
    { "L+R  ", nullptr, Icons::monoSum },
};

// Any mode not listed falls back to the spectrum glyph.
const char* viewGlyph (ViewMode mode)
{
    switch (mode)
    {
        case ViewMode::Oscilloscope: return Icons::oscilloscope;
        case ViewMode::Waterfall:    return Icons::waterfall;
        case ViewMode::Spectrum:
        default:                     return Icons::spectrum;
    }
}

// Puts a channel or ghost toggle in split mode with a speaker icon zone; clicking does not flip
// the state by itself, and the zone callbacks set in the constructor handle the clicks.
void makeZoneToggle (ToggleButton& toggle)
{
    toggle.setLeftIcon (Icons::speaker, kIconWidth);
    toggle.setLeftIconMuted (Icons::speakerMuted);
    toggle.setCustomClickHandling (true);
    toggle.setSplitMode (true);
    toggle.setClickingTogglesState (false);
}

void setIconLit (ToggleButton& toggle, bool lit)
{
    // The widget repaints only on a change.
    toggle.setLeftZoneActive (lit);
}

// A normalised value of 0.5 or more counts as on, so 1.0 is on and 0.0 off; flipOutputEnable and
// refreshMuteIcons share this test.
bool isEnabledValue (float normalisedValue) noexcept
{
    return normalisedValue >= 0.5f;
}
}

FooterBar::FooterBar (IChannelDisplayState& channelDisplayState, juce::AudioProcessorValueTreeState& parameterTree,
                      ISpectrumControls& spectrum, IOscilloscopeControls& scope)
    : channelState (channelDisplayState),
      parameters (parameterTree),
      spectrumControls (spectrum),
      scopeControls (scope),
      visualizers { &spectrum, &scope },
      viewModePill (ButtonCaptions::viewModeOptions, ColorPalette::blueAccent),
      channelModePill (ButtonCaptions::channelModeOptions, ColorPalette::blueAccent),
      primaryToggle ("MID  ", ColorPalette::primaryGreen),
      secondaryToggle ("SIDE ", ColorPalette::secondaryAmber),
      referenceToggle (makeReferenceCaption ("NO SOURCE"), ColorPalette::blueAccent),
      ghostToggle ("GHOST", ColorPalette::refPrimaryBlue),
      freezeToggle ("FREEZE", ColorPalette::blueAccent),
      holdToggle ("HOLD", ColorPalette::blueAccent),
      verticalScalePill (ButtonCaptions::verticalScaleOptions, ColorPalette::blueAccent),
      timeWindowPill (ButtonCaptions::timeWindowOptions, ColorPalette::blueAccent),
      spectralToggle ("SPECTRAL", ColorPalette::blueAccent),
      wtfResolutionPill (ButtonCaptions::wtfResolutionOptions, ColorPalette::blueAccent),
      wtfColourPill (ButtonCaptions::wtfColorOptions, ColorPalette::blueAccent),
      wtfSpeedPill (ButtonCaptions::wtfSpeedOptions, ColorPalette::blueAccent),
      sharpToggle ("SHARP", ColorPalette::blueAccent),
      lufsToggle ("LUFS", ColorPalette::blueAccent),
      stereoToggle ("STEREO", ColorPalette::primaryGreen)
{
    // paint fills the whole bar, so the window is not drawn under it.
    setOpaque (true);
    viewModePill.setLeftIcon (Icons::spectrum, kIconWidth);
    viewModePill.setSelectedIndex (0);
    // The view pill reports through selectViewMode, which both updates the bar and tells the
    // owner.
    viewModePill.onSelect = [this] (int index) { selectViewMode (index); };

    // The reference toggle does not flip on click; toggleReferencePanel sets its state from
    // referencePanelVisible instead.
    referenceToggle.setClickingTogglesState (false);
    referenceToggle.setIconFollowsZoneState (true);
    referenceToggle.setToggleState (false, juce::dontSendNotification);
    referenceToggle.setLeftIcon (Icons::sidechain, kIconWidth);
    referenceToggle.onClick = [this] { toggleReferencePanel(); };

    channelModePill.setLeftIcon (Icons::midSide, kIconWidth);
    channelModePill.setSelectedIndex (0);
    channelModePill.onSelect = [this] (int mode) { switchChannelMode (mode); };

    makeZoneToggle (primaryToggle);
    // The toggles start from the stored channel visibility, not from a fixed default.
    primaryToggle.setToggleState (channelState.getPrimaryChannelVisible(), juce::dontSendNotification);
    primaryToggle.onToggled = [this]
    {
        const auto shown = primaryToggle.getToggleState();
        for (auto* view : visualizers)
            view->setPrimaryVisible (shown);
        channelState.setPrimaryChannelVisible (shown);
    };
    // Both the icon zone and a modifier click flip the output-enable parameter; the speaker icon
    // follows later through parameterChanged and the poll, not here.
    primaryToggle.onLeftZoneClicked = [this] { flipOutputEnable (kPrimaryEnableID); };
    primaryToggle.onModifierClicked = [this] (const juce::ModifierKeys&) { flipOutputEnable (kPrimaryEnableID); };

    makeZoneToggle (secondaryToggle);
    secondaryToggle.setToggleState (channelState.getSecondaryChannelVisible(), juce::dontSendNotification);
    secondaryToggle.onToggled = [this]
    {
        const auto shown = secondaryToggle.getToggleState();
        // Mono sum has no secondary channel: the toggle keeps its state for when it ends.
        for (auto* view : visualizers)
            view->setSecondaryVisible (shown && ! monoSum);
        channelState.setSecondaryChannelVisible (shown);
    };
    secondaryToggle.onLeftZoneClicked = [this] { flipOutputEnable (kSecondaryEnableID); };
    secondaryToggle.onModifierClicked = [this] (const juce::ModifierKeys&) { flipOutputEnable (kSecondaryEnableID); };

    // The icons are set once from the parameters' current values before any change can arrive.
    refreshMuteIcons();

    for (auto* view : visualizers)
        view->setPrimaryVisible (primaryToggle.getToggleState());
    for (auto* view : visualizers)
        view->setSecondaryVisible (secondaryToggle.getToggleState());

    // These listeners are removed again in the destructor.
    parameters.addParameterListener (kPrimaryEnableID, this);
    parameters.addParameterListener (kSecondaryEnableID, this);

    makeZoneToggle (ghostToggle);
    ghostToggle.setToggleState (true, juce::dontSendNotification);
    ghostToggle.onToggled = [this]
    {
        const auto shown = ghostToggle.getToggleState();
        for (auto* view : visualizers)
            view->setGhostVisible (shown);
        if (onGhostToggled)
            onGhostToggled (shown);
    };
    ghostToggle.onLeftZoneClicked = [this]
    {
        // The ghost toggle's icon zone controls listening to the reference, apart from the trace
        // its main zone shows; listening flips from the zone's current lit state.
        const auto listening = ! ghostToggle.isLeftZoneActive();
        setIconLit (ghostToggle, listening);
        if (onListenToReferenceToggled)
            onListenToReferenceToggled (listening);
    };

    lufsToggle.setLeftIcon (Icons::dot, kDotWidth);
    stereoToggle.setLeftIcon (Icons::dot, kDotWidth);

    freezeToggle.setLeftIcon (Icons::star, kIconWidth);
    freezeToggle.onClick = [this]
    {
        const auto frozen = freezeToggle.getToggleState();
        for (auto* view : visualizers)
            view->setFrozen (frozen);
        if (onFreezeChanged)
            onFreezeChanged (frozen);
    };

    holdToggle.setLeftIcon (Icons::padlock, kIconWidth);
    // HOLD goes straight to the spectrum controls with the toggle's new state.
    holdToggle.onClick = [this] { spectrumControls.setInfinitePeak (holdToggle.getToggleState()); };

    verticalScalePill.setSelectedIndex (1);
    verticalScalePill.onSelect = [this] (int index)
    {
        // An index outside the scale table is ignored, leaving the scope's scale unchanged.
        if (juce::isPositiveAndBelow (index, (int) PillValues::kVScaleValues.size()))
            scopeControls.setVerticalScale (PillValues::kVScaleValues[(size_t) index]);
    };

    timeWindowPill.setSelectedIndex (2);
    timeWindowPill.onSelect = [this] (int index)
    {
        if (juce::isPositiveAndBelow (index, ButtonCaptions::timeWindowOptions.size()))
            scopeControls.setTimeDivision (index);
    };

    spectralToggle.setLeftIcon (Icons::dot, kDotWidth);
    spectralToggle.onClick = [this] { scopeControls.setSpectralColoring (spectralToggle.getToggleState()); };

    wtfResolutionPill.setLeftIcon (Icons::waterfall, kIconWidth);
    wtfResolutionPill.setSelectedIndex (1);
    // The waterfall pills and SHARP only forward to owner callbacks; the owner maps the index onto
    // the view.
    wtfResolutionPill.onSelect = [this] (int index)
    {
        if (onWtfFftIndexChanged)
            onWtfFftIndexChanged (index);
    };

    wtfSpeedPill.setSelectedIndex (2);
    wtfSpeedPill.onSelect = [this] (int index)
    {
        if (onWtfScrollSpeedChanged)
            onWtfScrollSpeedChanged (index);
    };

    sharpToggle.setLeftIcon (Icons::dot, kDotWidth);
    sharpToggle.setToggleState (true, juce::dontSendNotification);
    sharpToggle.onClick = [this]
    {
        if (onWtfReassignChanged)
            onWtfReassignChanged (sharpToggle.getToggleState());
    };

    wtfColourPill.setSelectedIndex (0);
    wtfColourPill.onSelect = [this] (int index)
    {
        if (onWtfColourSchemeChanged)
            onWtfColourSchemeChanged (index);
    };

    // Every child is added visible; updateButtonVisibility right after hides those the current
    // view does not use.
    for (auto* child : std::initializer_list<juce::Component*> {
             &viewModePill, &viewDivider, &channelModePill, &primaryToggle, &secondaryToggle, &channelDivider,
             &referenceToggle, &ghostToggle, &referenceDivider, &freezeToggle, &holdToggle, &scopeDivider,
             &verticalScalePill, &timeWindowPill, &spectralToggle, &waterfallDivider, &wtfResolutionPill,
             &wtfColourPill, &wtfSpeedPill, &sharpToggle, &lufsToggle, &stereoToggle })
        addAndMakeVisible (child);

    applyTheme();
    updateButtonVisibility();

    // Starts the poll that applies pending mute-icon changes.
    muteIconPoll.startTimer (kMuteIconPollMs);
}

FooterBar::~FooterBar()
{
    // Listeners are removed before the timer stops, so no further change is flagged while the bar
    // is torn down; the hover hint is then released.
    parameters.removeParameterListener (kPrimaryEnableID, this);
    parameters.removeParameterListener (kSecondaryEnableID, this);
    muteIconPoll.stopTimer();
    hoverHint = {};
}

//==============================================================================
void FooterBar::selectViewMode (int index)
{
    // 1 maps to Oscilloscope, 2 to Waterfall and any other index to Spectrum.
    const auto mode = index == 1 ? ViewMode::Oscilloscope : index == 2 ? ViewMode::Waterfall : ViewMode::Spectrum;
    setViewMode (mode);
    if (onViewModeChanged)
        onViewModeChanged (mode);
}

void FooterBar::setViewMode (ViewMode mode)
{
    // Choosing the current mode again changes nothing and skips the relayout.
    if (mode == viewMode)
        return;

    viewMode = mode;
    viewModePill.setSelectedIndex (static_cast<int> (mode));
    viewModePill.setLeftIcon (viewGlyph (mode), kIconWidth);

    // The oscilloscope may have been rescaled elsewhere meanwhile; it shows the pill's scale.
    if (mode == ViewMode::Oscilloscope)
    {
        const auto index = verticalScalePill.getSelectedIndex();
        if (juce::isPositiveAndBelow (index, (int) PillValues::kVScaleValues.size()))
            scopeControls.setVerticalScale (PillValues::kVScaleValues[(size_t) index]);
    }

    updateButtonVisibility();
    // resized rebuilds the row so controls hidden for this view leave no gap.
    resized();
}

void FooterBar::updateButtonVisibility()
{
    const auto spectrumView = viewMode == ViewMode::Spectrum;
    const auto scopeView = viewMode == ViewMode::Oscilloscope;
    const auto waterfallView = viewMode == ViewMode::Waterfall;

    holdToggle.setVisible (spectrumView);

    for (auto* c : std::initializer_list<juce::Component*> { &scopeDivider, &verticalScalePill, &timeWindowPill, &spectralToggle })
        c->setVisible (scopeView);

    for (auto* c : std::initializer_list<juce::Component*> { &waterfallDivider, &wtfResolutionPill, &wtfSpeedPill, &sharpToggle, &wtfColourPill })
        c->setVisible (waterfallView);

    channelModePill.setVisible (! waterfallView);
    primaryToggle.setVisible (! waterfallView);
    channelDivider.setVisible (! waterfallView);
    // The secondary toggle is hidden both in the waterfall and in mono sum.
    secondaryToggle.setVisible (! waterfallView && ! monoSum);

    // The reference controls show in every view.
    referenceToggle.setVisible (true);
    ghostToggle.setVisible (true);
    referenceDivider.setVisible (true);
}

//==============================================================================
void FooterBar::switchChannelMode (int requestedMode)
{
    // The index into channelPresentations comes from sanitiseChannelMode, not from the raw
    // request.
    const auto mode = static_cast<int> (sanitiseChannelMode (requestedMode));
    const auto& presentation = channelPresentations[mode];

    primaryToggle.setButtonText (presentation.primaryCaption);
    // Mono sum has no secondary caption, so the secondary toggle keeps its last text while hidden.
    if (presentation.secondaryCaption != nullptr)
        secondaryToggle.setButtonText (presentation.secondaryCaption);
    channelModePill.setLeftIcon (presentation.glyph, kIconWidth);

    // monoSum is set first because updateButtonVisibility, resized and the secondary toggle's
    // handler all read it.
    monoSum = mode == ChannelMode::MonoSum;
    updateButtonVisibility();
    resized();

    for (auto* view : visualizers)
        view->setChannelMode (mode);

    // Leaving mono sum gives the views the secondary toggle's remembered state again; entering it
    // hides the secondary trace whatever the toggle says.
    const auto secondaryShown = ! monoSum && secondaryToggle.getToggleState();
    for (auto* view : visualizers)
        view->setSecondaryVisible (secondaryShown);

    channelState.setOutputMode (static_cast<ChannelMode> (mode));

    if (onChannelModeChanged)
        onChannelModeChanged (mode);
}

// Syncs the waterfall's channel mode only when it differs from the sanitised mode, then logs that
// mode when analytics is given.
void FooterBar::handleChannelModeInEditor (int mode, int waterfallMode,
                                           const std::function<void (int)>& setWaterfallMode,
                                           AnalyticsManager* analytics)
{
    const auto m = static_cast<int> (sanitiseChannelMode (mode));

    if (m != waterfallMode && setWaterfallMode)
        setWaterfallMode (m);

    if (analytics != nullptr)
        analytics->logEvent (AnalyticsEvent::channelModeChanged (m));
}

//==============================================================================
void FooterBar::flipOutputEnable (const char* parameterID)
{
    if (auto* param = parameters.getParameter (parameterID))
        param->setValueNotifyingHost (isEnabledValue (param->getValue()) ? 0.0f : 1.0f);
}

void FooterBar::refreshMuteIcons()
{
    if (auto* param = parameters.getParameter (kPrimaryEnableID))
        setIconLit (primaryToggle, isEnabledValue (param->getValue()));
    if (auto* param = parameters.getParameter (kSecondaryEnableID))
        setIconLit (secondaryToggle, isEnabledValue (param->getValue()));
}

void FooterBar::parameterChanged (const juce::String& parameterID, float)
{
    // Host automation calls this on the audio thread, which must not post a message (that
    // allocates and locks). The message thread's poll re-reads both parameters instead, so
    // it always lands on their latest values.
    if (parameterID == kPrimaryEnableID || parameterID == kSecondaryEnableID)
        muteIconsPending.store (true, std::memory_order_release);
}

// exchange reads and clears the flag in one step, so a change arriving during the refresh sets it
// again and is picked up on the next tick.
void FooterBar::MuteIconPoll::timerCallback()
{
    if (owner.muteIconsPending.exchange (false, std::memory_order_acq_rel))
        owner.refreshMuteIcons();
}

//==============================================================================
void FooterBar::toggleReferencePanel()
{
    // Flips the panel flag, mirrors it on the toggle without notification and then tells the
    // owner.
    referencePanelVisible = ! referencePanelVisible;
    referenceToggle.setToggleState (referencePanelVisible, juce::dontSendNotification);
    if (onReferenceToggled)
        onReferenceToggled (referencePanelVisible);
}

// Fits the label to kSourceLabelLength characters: a longer label keeps its first
// kSourceLabelLength - 3 characters and ends in "...", a shorter one is padded with spaces on the
// right; "REF  " is then put in front.
juce::String FooterBar::makeReferenceCaption (const juce::String& sourceLabel)
{
    auto label = sourceLabel;
    if (label.length() > kSourceLabelLength)
        label = label.substring (0, kSourceLabelLength - 3) + "...";
    else
        label = label.paddedRight (' ', kSourceLabelLength);

    return "REF  " + label;
}

void FooterBar::applyReferenceGlyph()
{
    const auto fromFile = referenceSource == ReferenceSource::File;
    // A playing file shows the play glyph with a green accent, a stopped file the file glyph, and
    // the sidechain source the sidechain glyph; both of the latter use the blue accent.
    const auto* glyph = fromFile ? (referencePlaying ? Icons::play : Icons::file) : Icons::sidechain;

    referenceToggle.setLeftIcon (glyph, kIconWidth);
    referenceToggle.accentColour = fromFile && referencePlaying ? ColorPalette::primaryGreen : ColorPalette::blueAccent;
    referenceToggle.repaint();
}

void FooterBar::applyTheme()
{
    applyReferenceGlyph();

    ghostToggle.accentColour = ColorPalette::refPrimaryBlue;

    for (auto* pill : { &channelModePill, &viewModePill, &verticalScalePill, &timeWindowPill, &wtfResolutionPill,
                        &wtfSpeedPill, &wtfColourPill })
        pill->setAccentColour (ColorPalette::blueAccent);

    for (auto* toggle : { &freezeToggle, &holdToggle, &sharpToggle, &lufsToggle })
        toggle->accentColour = ColorPalette::blueAccent;

    for (auto* toggle : { &primaryToggle, &spectralToggle, &stereoToggle })
        toggle->accentColour = ColorPalette::primaryGreen;

    secondaryToggle.accentColour = ColorPalette::secondaryAmber;

    // Children are repainted so every new colour shows at once.
    for (auto* child : getChildren())
        child->repaint();
    repaint();
}

//==============================================================================
void FooterBar::setHintManager (HintManager& manager)
{
    hintManager = &manager;

    for (auto* child : std::initializer_list<juce::Component*> {
             &referenceToggle, &ghostToggle, &primaryToggle, &secondaryToggle, &freezeToggle, &holdToggle,
             &stereoToggle, &lufsToggle, &spectralToggle, &channelModePill, &viewModePill, &verticalScalePill,
             &timeWindowPill, &wtfResolutionPill, &wtfSpeedPill, &sharpToggle, &wtfColourPill })
    {
        // Registering twice would deliver every event twice.
        child->removeMouseListener (this);
        child->addMouseListener (this, false);
    }
}

void FooterBar::setZoneHint (const juce::Component* c, int zone, const juce::String& title, const juce::String& text)
{
    // The component and zone are remembered so the hint is only set again when the pointer crosses
    // into another zone or component.
    lastHintComponent = c;
    lastHintZone = zone;
    hoverHint = hintManager->setHint (title, text, HintManager::Hover);
}

bool FooterBar::applyChannelPillHint (const juce::Component* c, int x)
{
    const auto isPrimary = c == &primaryToggle;
    if (hintManager == nullptr || (! isPrimary && c != &secondaryToggle))
        return false;

    // The zone is 0 (mute) left of kChannelHintZone of the width and 1 (display) from there on.
    const auto zone = kChannelHintZone * (float) c->getWidth() > (float) x ? 0 : 1;
    if (c == lastHintComponent && zone == lastHintZone)
        return true;

    // The key in the hint is 1 for the primary toggle and 2 for the secondary.
    const juce::String key = isPrimary ? "1" : "2";
    if (zone == 0)
        setZoneHint (c, zone, "CLICK | KEY Shift+" + key, "Mute / unmute audio");
    else
        setZoneHint (c, zone, "CLICK | KEY " + key, "Show / hide display");
    return true;
}

bool FooterBar::applyGhostPillHint (const juce::Component* c, int x)
{
    if (hintManager == nullptr || c != &ghostToggle)
        return false;

    // Only in split mode can the ghost toggle give zone 0, left of its zone edge; otherwise the
    // whole toggle gives the trace hint.
    const auto zone = ghostToggle.isSplitMode() && (float) x < ghostToggle.getZoneEdge() ? 0 : 1;
    if (c == lastHintComponent && zone == lastHintZone)
        return true;

    if (zone == 0)
        setZoneHint (c, zone, "CLICK | KEY R", "Listen to the reference  |  CTRL toggles");
    else
        setZoneHint (c, zone, "CLICK | KEY G", "Show / hide the reference trace");
    return true;
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    const auto* c = e.eventComponent;
    if (hintManager == nullptr || c == this || c == nullptr)
        return;

    const auto x = e.getPosition().x;
    // The split toggles are handled first because their hint depends on x; any other component
    // looks up the table below.
    if (applyChannelPillHint (c, x) || applyGhostPillHint (c, x))
        return;

    struct Hint
    {
        const juce::Component* component;
        const char* title;
        juce::String text;
    };

    const Hint hints[] = {
        { &viewModePill, "CLICK | KEY V", "Spectrum  |  Oscilloscope  |  Waterfall" },
        { &referenceToggle, "CLICK | KEY B", referenceAvailable ? "Reference panel  |  Source, file, loop"
                                                                : "Reference panel  |  Load a file to compare" },
        { &channelModePill, "CLICK | KEY Tab", "M/S  |  L/R  |  Transient  |  L+R" },
        { &freezeToggle, "CLICK | KEY Z", "Freeze / resume display" },
        { &holdToggle, "CLICK | KEY H", "Infinite peak hold" },
        { &stereoToggle, "CLICK", "Stereo metering panel" },
        { &lufsToggle, "CLICK", "LUFS loudness meter  |  maximize coach" },
        { &verticalScalePill, "CLICK", "Vertical amplitude scale" },
        { &timeWindowPill, "CLICK", "Time division (musical)" },
        { &wtfResolutionPill, "CLICK", "FFT size  |  small = sharp transients, large = fine lows" },
        { &wtfSpeedPill, "CLICK", "Scroll speed (rows/sec)" },
        { &sharpToggle, "CLICK", "Sharpen tones (reassignment)  |  off = plain" },
        { &wtfColourPill, "CLICK", "Colour scheme  |  Jet / Fire / Viridis / Mono" },
        { &spectralToggle, "CLICK | KEY C", "Spectral coloring on waveform" },
    };

    for (const auto& hint : hints)
    {
        if (hint.component == c)
        {
            hoverHint = hintManager->setHint (hint.title, hint.text, HintManager::Hover);
            return;
        }
    }
}

void FooterBar::mouseMove (const juce::MouseEvent& e)
{
    const auto* c = e.eventComponent;
    if (hintManager == nullptr || c == this || c == nullptr)
        return;

    const auto x = e.getPosition().x;
    // Only the split toggles need updating as the pointer moves inside a component.
    if (! applyChannelPillHint (c, x))
        applyGhostPillHint (c, x);
}

void FooterBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Clearing the remembered zone makes the next enter or move set a fresh hint.
    hoverHint = {};
    lastHintComponent = nullptr;
    lastHintZone = -1;
}

//==============================================================================
int FooterBar::pillWidth (const DropdownPill& pill) const
{
    const auto font = Typography::makeBoldFont (kPillFontHeight);
    // Width is caption plus arrow plus kPillChrome, then any icon (its own width, or 20) plus an
    // 8-pixel gap, rounded up: caption 40, arrow 8 and a 10-pixel icon give 40 + 8 + 33 + 10 + 8 =
    // 99.
    auto w = JuceCompat::getStringWidth (font, pill.getCaption()) + JuceCompat::getStringWidth (font, arrowGlyph) + kPillChrome;

    if (pill.hasLeftIcon())
        w += (pill.getLeftIconWidth() > 0.0f ? pill.getLeftIconWidth() : kItemHeight - 8.0f) + kPillIconGap;

    return (int) std::ceil (w);
}

void FooterBar::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // A 4-pixel gap goes before every item but the first, so items never touch.
    const auto add = [&row] (juce::Component& c, float width)
    {
        if (! row.items.isEmpty())
            row.items.add (juce::FlexItem (kGapWidth, kItemHeight));
        row.items.add (juce::FlexItem (c).withWidth (width).withHeight (kItemHeight));
    };
    const auto addPill = [&] (DropdownPill& pill) { add (pill, (float) pillWidth (pill)); };
    const auto addToggle = [&] (ToggleButton& toggle) { add (toggle, (float) toggle.getContentWidth()); };
    const auto addDivider = [&] (VerticalDivider& divider) { add (divider, kDividerWidth); };

    addPill (viewModePill);
    addDivider (viewDivider);

    // The waterfall omits the channel controls, as updateButtonVisibility hides them there too.
    if (viewMode != ViewMode::Waterfall)
    {
        addPill (channelModePill);
        addToggle (primaryToggle);
        addToggle (secondaryToggle);
        addDivider (channelDivider);
    }

    addToggle (referenceToggle);
    addToggle (ghostToggle);
    addDivider (referenceDivider);
    addToggle (freezeToggle);

    switch (viewMode)
    {
        case ViewMode::Spectrum:
            addToggle (holdToggle);
            break;
        case ViewMode::Oscilloscope:
            addDivider (scopeDivider);
            addPill (verticalScalePill);
            addPill (timeWindowPill);
            addToggle (spectralToggle);
            break;
        case ViewMode::Waterfall:
            addDivider (waterfallDivider);
            addPill (wtfResolutionPill);
            addPill (wtfSpeedPill);
            addToggle (sharpToggle);
            addPill (wtfColourPill);
            break;
    }

    // This flexible spacer takes the free width, pushing LUFS and STEREO to the right edge.
    row.items.add (juce::FlexItem().withFlex (1.0f, 1.0f));

    addToggle (lufsToggle);
    addToggle (stereoToggle);

    // Items are laid out over the whole bar, centred vertically at kItemHeight.
    row.performLayout (getLocalBounds().toFloat());
    repaint();
}

void FooterBar::paint (juce::Graphics& g)
{
    // The fill covers the whole bar, as its opaque flag requires.
    g.fillAll (ColorPalette::background);

    const auto w = getWidth();
    if (w <= 0)
        return;

    // Thin border lines, one pixel high at 30% opacity, mark the top and bottom edges.
    g.setColour (ColorPalette::border.withAlpha (0.3f));
    g.fillRect (0, 0, w, 1);
    g.fillRect (0, getHeight() - 1, w, 1);
}
