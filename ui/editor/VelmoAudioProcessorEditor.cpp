/*
 * The plugin window, which builds the analyser views, meters, header, footer, hint bar and
 * reference panel inside contentRoot, drawn through the UI scale, and keeps them in step with the
 * processor. The constructor reads stored settings, registers the views as sinks and wires every
 * child callback to editor methods. The destructor unwires them, stores the display state and the
 * window settings, and unregisters the sinks. A timer polls reference availability, text scale,
 * host sample rate and reference playback, and pushes the display state each tick. A processor
 * change applies its display state back, with a state generation keeping an older window state
 * from overwriting a newer restore.
 */
#include "ui/editor/VelmoAudioProcessorEditor.h"

#include "core/AnalyticsEvent.h"
#include "core/AnalyzerSettings.h"
#include "core/SnapshotExporter.h"
#include "core/VelmoAudioProcessor.h"
#include "ui/editor/PresetSaveDialog.h"
#include "ui/editor/Snapshot.h"
#include "ui/look/CaptionTables.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/DesktopOpener.h"
#include "ui/look/Typography.h"
#include "ui/look/WebPages.h"
#include "ui/views/AnalyzerSettingsStore.h"

#include <cmath>

namespace
{
// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundToInt (double value) noexcept
{
    return static_cast<int> (std::lround (value));
}

// An int setting clamped to a range; the default when the file or the key is missing or the
// stored text is not a number.
int readClampedInt (const juce::String& key, int fallback, int low, int high)
{
    AnalyzerSettings::ScopedProperties props;
    // Each of these helpers opens its own ScopedProperties for a single read or write and does
    // nothing when the settings can't be opened.
    int value = fallback;
    if (props)
        if (const auto stored = AnalyzerSettings::readNumber (*props.get(), key))
            value = static_cast<int> (juce::jlimit (static_cast<double> (low), static_cast<double> (high), *stored));
    // The fallback is clamped as well, so a default outside the range is also forced into it.
    return juce::jlimit (low, high, value);
}

bool readFlag (const juce::String& key, bool fallback)
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
        if (const auto stored = AnalyzerSettings::readBool (*props.get(), key))
            return *stored;
    return fallback;
}

std::optional<double> readOptionalNumber (const juce::String& key)
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
        return AnalyzerSettings::readNumber (*props.get(), key);
    return std::nullopt;
}

// Each write is saved at once.
void writeValue (const juce::String& key, const juce::var& value)
{
    AnalyzerSettings::ScopedProperties props;
    if (props)
    {
        props->setValue (key, value);
        props->saveIfNeeded();
    }
}
}

//==============================================================================
void VelmoAudioProcessorEditor::ContentRoot::paint (juce::Graphics& g)
{
    // Inside the UI scale, so the framework leaves out what the opaque views and panels cover.
    g.fillAll (ColorPalette::background);
}

// onResized is set in the constructor, so each change in contentRoot's size lays out the children.
void VelmoAudioProcessorEditor::ContentRoot::resized()
{
    if (onResized)
        onResized();
}

//==============================================================================
VelmoAudioProcessorEditor::VelmoAudioProcessorEditor (VelmoAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner),
      lufsMeterPanel (owner),
      referencePanel (owner.getReferencePlayer(), owner),
      presetManager (owner.getParameters()),
      footerBar (owner, owner.getParameters(), spectrumAnalyzer, oscilloscopeView)
{
    // A solo or an audition latched by an earlier window must not stay in the audio path.
    switchAnalyserFiltersOff();

    // Theme and text size.
    {
        const auto storedTheme = readOptionalNumber ("uiTheme");
        // Out-of-range numbers become -1 before the cast, which then counts as balanced.
        const auto theme = storedTheme && *storedTheme >= 0.0 && *storedTheme <= 2.0 ? static_cast<int> (*storedTheme) : -1;
        ColorPalette::setTheme (ColorPalette::themeFromStoredValue (theme));
        const auto storedScale = readOptionalNumber ("textScale");
        // With no stored text scale, 1.0 goes through textScaleFromStoredValue.
        Typography::textScale = Typography::textScaleFromStoredValue (storedScale ? static_cast<float> (*storedScale) : 1.0f);
        // Remembers the text scale in use, so the timer can notice when it changes.
        appliedTextScale = Typography::textScale;
    }

    // Set before the first applyTheme, which themes this look and feel. It is cleared again at the
    // very end of the destructor.
    setLookAndFeel (&lookAndFeelHolder->lookAndFeel);
    applyTheme();

    contentRoot.setComponentID (ContentRoot::kComponentId);
    addAndMakeVisible (contentRoot);
    // contentRoot's bounds are unscaled, so layout always works in unscaled units.
    contentRoot.onResized = [this] { layoutChildren (contentRoot.getLocalBounds()); };

    // Only the spectrum view starts visible. The others stay hidden until setViewMode shows them.
    contentRoot.addAndMakeVisible (spectrumAnalyzer);
    contentRoot.addChildComponent (oscilloscopeView);
    contentRoot.addChildComponent (waterfallView);
    contentRoot.addAndMakeVisible (hintBar);

    hintManager.setCallback ([this] (const HintManager::HintContent& content) { hintBar.showHint (content); });
    hintManager.setDefaultContent ("HOVER", "To see tooltips");

    // Views on their feeds; the analysis views also take the reference signal.
    auto& registry = processorRef.getSinkRegistry();
    const auto sampleRate = processorRef.getSampleRate();
    // Each of these registrations is undone in the destructor before the views are destroyed.
    registry.registerAudioDataSink (&spectrumAnalyzer, SinkRegistry::Feed::Analysed);
    registry.registerAudioDataSink (&oscilloscopeView, SinkRegistry::Feed::Analysed);
    registry.registerAudioDataSink (&waterfallView, SinkRegistry::Feed::Analysed);
    registry.registerGhostDataSink (&spectrumAnalyzer);
    registry.registerGhostDataSink (&oscilloscopeView);
    registry.registerGhostDataSink (&waterfallView);
    spectrumAnalyzer.setSampleRate (sampleRate);
    oscilloscopeView.setSampleRate (sampleRate);
    waterfallView.setSampleRate (sampleRate);

    contentRoot.addChildComponent (stereoMeteringPanel);
    registry.registerAudioDataSink (&stereoMeteringPanel, SinkRegistry::Feed::Heard);
    stereoMeteringPanel.setSampleRate (sampleRate);
    contentRoot.addChildComponent (lufsMeterPanel);
    registry.registerAudioDataSink (&lufsMeterPanel, SinkRegistry::Feed::Analysed);
    lufsMeterPanel.setSampleRate (sampleRate);

    // Loudness panel.
    {
        // These defaults are what the two load calls start from.
        float scaleMin = -15.0f, scaleMax = 2.0f, target = -7.0f;
        AnalyzerSettings::loadLufsScaleRange (scaleMin, scaleMax);
        AnalyzerSettings::loadLufsTarget (target);
        lufsMeterPanel.setScaleRange (scaleMin, scaleMax);
        lufsMeterPanel.setTargetLufs (target);
        lufsMeterPanel.setRelativeMode (readFlag ("lufsRelative", false));
        // The relative mode and the target are written to the settings on every change.
        lufsMeterPanel.onRelativeModeChanged = [] (bool relative) { writeValue ("lufsRelative", relative); };
        lufsMeterPanel.onTargetLufsChanged = [] (float targetLufs) { writeValue ("lufsTarget", static_cast<double> (targetLufs)); };
    }

    stereoMeteringPanel.setGoniometerMode (AnalyzerSettings::loadGoniometerMode (GoniometerMode::Lissajous));
    // A plain atomic store, so the processor can read the flag without the editor.
    processorRef.resetLoudnessOnPlay.store (AnalyzerSettings::loadLufsResetOnPlay (false));

    contentRoot.addChildComponent (panelDivider);
    panelDivider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    panelDivider.onDrag = [this] (float delta) { dragDivider (delta); };

    AnalyzerSettings::load (spectrumAnalyzer);
    // The waterfall takes the analyser's stored follow-Nyquist setting only when the two differ.
    // Its range is recomputed and its history cleared, the same sequence as
    // onFollowNyquistChanged.
    if (waterfallView.getFollowNyquist() != spectrumAnalyzer.getFollowNyquist())
    {
        waterfallView.setFollowNyquist (spectrumAnalyzer.getFollowNyquist());
        waterfallView.recomputeRange();
        waterfallView.clearHistory();
    }

    wireHintBarPills();
    syncOscilloscopeColours();

    {
        // With no stored brightness the value is 1.0. Only the waterfall's value is limited, to
        // 0..2.
        const auto brightness = static_cast<float> (readOptionalNumber ("displayBrightness").value_or (1.0));
        spectrumAnalyzer.setDisplayBrightness (brightness);
        oscilloscopeView.setDisplayBrightness (brightness);
        waterfallView.setDisplayBrightness (juce::jlimit (0.0f, 2.0f, brightness));
        waterfallView.repaint();
    }

    footerBar.onGhostToggled = [this] (bool shown) { waterfallView.setGhostLaneVisible (shown); };

    displayCodec.getRefSource = [this] { return processorRef.referenceSource.load(); };
    // The codec writes the source through the processor's atomic, then the footer and panel are
    // refreshed to match.
    displayCodec.setRefSource = [this] (ReferenceSource source)
    {
        processorRef.referenceSource.exchange (source);
        updateReferenceSourceUi();
    };
    // Runs before headerBar exists, so a view-mode change made here lays nothing out; see
    // setViewMode.
    applyDisplayStateToUI (processorRef.getDisplayState());

    spectrumAnalyzer.setBandHintsVisible (AnalyzerSettings::loadBandHints (true));
    spectrumAnalyzer.setPianoKeyboardVisible (AnalyzerSettings::loadPianoKeyboard (false));
    spectrumAnalyzer.setHighDpiSpectrum (AnalyzerSettings::loadHighDpiSpectrum (true));
    spectrumAnalyzer.repaint();
    oscilloscopeView.setSplitView (AnalyzerSettings::loadSplitView (false));
    oscilloscopeView.setDbCursorEnabled (AnalyzerSettings::loadScopeDbCursor (true));
    spectrumAnalyzer.setSplitView (readFlag ("splitSpectrum", false));

    // The analyser's gestures drive the DSP's two filters, the enable flag stored last.
    spectrumAnalyzer.onFullscreenToggled = [this] (bool on) { setFullscreen (on); };
    spectrumAnalyzer.onAuditionFilterChanged = [this] (bool on, float frequencyHz, float q)
    {
        // The audition filter always passes false as its last setting, while the band filter
        // passes `reject`.
        processorRef.getDSP().getAuditionFilter().setSettings (on, frequencyHz, q, false);
    };
    spectrumAnalyzer.onBandFilterChanged = [this] (bool on, float centreHz, float q, bool reject)
    {
        processorRef.getDSP().getBandFilter().setSettings (on, centreHz, q, reject);
    };
    // Every dB range change is saved straight into the settings.
    spectrumAnalyzer.onDbRangeChanged = [this] { AnalyzerSettings::save (spectrumAnalyzer); };

    footerBar.onViewModeChanged = [this] (ViewMode mode) { setViewMode (mode); };
    footerBar.onChannelModeChanged = [this] (int mode)
    {
        FooterBar::handleChannelModeInEditor (mode, waterfallView.getChannelMode(),
                                              [this] (int m) { waterfallView.setChannelMode (m); },
                                              processorRef.getAnalytics());
    };
    footerBar.onWtfFftIndexChanged = [this] (int index)
    {
        // The index is clamped before indexing the table, so 5 reads entry 2. The colour scheme
        // and scroll speed below are clamped the same way.
        waterfallView.setFftOrder (PillValues::kWtfFftOrders[(size_t) juce::jlimit (0, 2, index)]);
    };
    footerBar.onWtfColourSchemeChanged = [this] (int index) { waterfallView.setColourScheme (juce::jlimit (0, 3, index)); };
    footerBar.onWtfScrollSpeedChanged = [this] (int index)
    {
        waterfallView.setScrollRate (PillValues::kWtfScrollRates[(size_t) juce::jlimit (0, 3, index)]);
    };
    footerBar.onWtfReassignChanged = [this] (bool on) { waterfallView.setReassignEnabled (on); };
    footerBar.onFreezeChanged = [this] (bool frozen) { waterfallView.setFrozen (frozen); };

    // headerBar is created only here. Code that can run earlier, such as layoutChildren and
    // setViewMode, checks it for null.
    headerBar = std::make_unique<HeaderBar> ([this] { openPreferencePanel(); });

    // captureDisplayState also marks the editor as live: the destructor and
    // pushDisplayStateToProcessor test it, and it is cleared on teardown.
    presetManager.captureDisplayState = [this] { return displayCodec.capture (currentViewMode); };
    presetManager.onStateRestored = [this]
    {
        if (auto* listener = processorRef.getParameterListener())
            listener->updateAllParameters();
        footerBar.refreshMuteIcons();
    };
    // The preset name comes from the display state the processor already holds.
    presetManager.setCurrentName (processorRef.getDisplayState()
                                      .getProperty (PresetManager::DisplayKeys::presetName).toString());
    presetManager.applyDisplayState = [this] (const juce::ValueTree& state) { applyDisplayStateToUI (state); };

    headerBar->setPresetManager (&presetManager);
    headerBar->updatePresetButton();
    wirePresetActionsAndUpdateNotice();
    headerBar->onAbout = [this] { openAboutPanel(); };
    headerBar->onSnapshot = [this] { exportSnapshot(); };
    headerBar->onCheckForUpdates = [] { DesktopOpener::open (WebPages::fromBuild().download); };
    headerBar->onOpenManual = [] { DesktopOpener::open (WebPages::fromBuild().manual); };

    // The stored state sets the starting notice; later answers arrive through the listener set in
    // wirePresetActionsAndUpdateNotice.
    headerBar->setUpdateAvailable (processorRef.getUpdateChecker().isUpdateAvailable(),
                                   AnalyzerSettings::loadLatestKnownVersion());

    contentRoot.addAndMakeVisible (*headerBar);
    contentRoot.addAndMakeVisible (footerBar);
    contentRoot.addChildComponent (referencePanel);

    referencePanel.getHostSampleRate = [this] { return processorRef.getSampleRate(); };
    referencePanel.isMonitoringReference = [this] { return processorRef.referenceMonitoring.load(); };
    referencePanel.onStateChanged = [this] { pushDisplayStateToProcessor(); };
    referencePanel.onSourceChanged = [this] (ReferenceSource source)
    {
        processorRef.referenceSource.exchange (source);
        updateReferenceSourceUi();
    };
    referencePanel.onFileLoaded = [this] (bool ok)
    {
        // Only a load the user asked for switches the source to the file. A load restoring saved
        // state leaves the source as stored.
        if (ok && ! referencePanel.loadingFromState)
            processorRef.referenceSource.exchange (ReferenceSource::File);
        updateReferenceSourceUi();
    };
    referencePanel.onClose = [this]
    {
        // Closing the panel acts like a click on the footer's reference toggle: the flag flips,
        // the toggle follows, and the footer's handler lays out and stores the state.
        footerBar.referencePanelVisible = ! footerBar.referencePanelVisible;
        footerBar.referenceToggle.setToggleState (footerBar.referencePanelVisible, juce::dontSendNotification);
        if (footerBar.onReferenceToggled)
            footerBar.onReferenceToggled (footerBar.referencePanelVisible);
    };
    // Matches the rate the views were given, so the first timer tick does not ask for a new
    // decode.
    lastHostSampleRate = sampleRate;
    footerBar.onReferenceToggled = [this] (bool shown)
    {
        referencePanelShown = shown;
        layoutChildren (contentRoot.getLocalBounds());
        pushDisplayStateToProcessor();
    };

    // The first layout uses the footer's panel flag.
    referencePanelShown = footerBar.referencePanelVisible;
    layoutChildren (contentRoot.getLocalBounds());

    headerBar->onLogoHotspotClicked = [this] { toggleGameOverlay(); };
    headerBar->onLogoToggled = [this] (bool on) { showPhosphorLook (on); };
    footerBar.onListenToReferenceToggled = [this] (bool listen) { listenToReference (listen); };
    footerBar.stereoToggle.onClick = [this] { showStereoPanel (footerBar.stereoToggle.getToggleState()); };
    footerBar.lufsToggle.onClick = [this] { showLufsPanel (footerBar.lufsToggle.getToggleState()); };

    dropOverlay.text = "Drop to load as reference";
    contentRoot.addChildComponent (dropOverlay);

    // Side column: at most one panel opens from the settings, the stereo panel first.
    meteringPanelWidth = readClampedInt ("meteringPanelW", kDefaultSideWidth, kMinSideWidth, kMaxSideWidth);
    // Only one side panel opens from the settings. If both flags are stored, the stereo panel wins
    // and the LUFS flag is ignored.
    if (readFlag ("meteringVisible", false))
    {
        meteringShown = true;
        stereoMeteringPanel.setVisible (true);
        footerBar.stereoToggle.setToggleState (true, juce::dontSendNotification);
    }
    if (readFlag ("lufsVisible", false) && ! meteringShown)
    {
        lufsShown = true;
        lufsMeterPanel.setVisible (true);
        footerBar.lufsToggle.setToggleState (true, juce::dontSendNotification);
    }

    // Size: the stored size is unscaled; the window is that times the UI scale.
    uiScaleFactor = AnalyzerSettings::loadUiScale (1.0f);
    // Stored sizes are clamped between the default and maximum. A stored width of 1200 at UI scale
    // 1.5 opens a 1800-pixel-wide window.
    const int width = readClampedInt ("editorWidth", kDefaultWidth, kDefaultWidth, kMaxWidth);
    const int height = readClampedInt ("editorHeight", kDefaultHeight, kDefaultHeight, kMaxHeight);
    setResizable (true, true);
    // The resize limits are scaled by the same factor, so the window can never be smaller than the
    // default unscaled size.
    setResizeLimits (roundToInt (kDefaultWidth * uiScaleFactor), roundToInt (kDefaultHeight * uiScaleFactor),
                     roundToInt (kMaxWidth * uiScaleFactor), roundToInt (kMaxHeight * uiScaleFactor));
    setSize (roundToInt (width * uiScaleFactor), roundToInt (height * uiScaleFactor));

    setWantsKeyboardFocus (true);
    // The editor listens to its own key events, which arrive in keyPressed with the component
    // argument.
    addKeyListener (this);

    headerBar->setHintManager (hintManager);
    footerBar.setHintManager (hintManager);
    hintBar.setHintManager (hintManager);
    stereoMeteringPanel.setHintManager (&hintManager);
    lufsMeterPanel.setHintManager (&hintManager);
    referencePanel.setHintManager (hintManager);
    uiController.spectrumControls = &spectrumAnalyzer;
    spectrumAnalyzer.setHintManager (&hintManager);
    oscilloscopeView.hintManager = &hintManager;

    // Actions are bound first, then stored remaps replace the built-in keys slot by slot.
    bindKeyboardActions();
    readKeyTable();

    startTimer (kTimerIntervalMs);

    // The generation is recorded before listening starts. Display state is pushed only while no
    // newer restore has come from the processor.
    seenStateGeneration = processorRef.getStateGeneration();
    processorRef.addChangeListener (this);
}

VelmoAudioProcessorEditor::~VelmoAudioProcessorEditor()
{
    // Hidden and with the timer stopped first, so no paint or tick runs while the children are
    // unwired.
    setVisible (false);
    stopTimer();
    removeKeyListener (this);
    processorRef.removeChangeListener (this);

    // Listening to the reference ends with the window.
    processorRef.referenceMonitoring.store (false);
    // The band solo and the audition belong to this window's gestures; without the window
    // nobody could switch them off again.
    switchAnalyserFiltersOff();

    // The update checker stops calling back into this editor.
    processorRef.getUpdateChecker().setListener ({});

    // The final display state is written only if no restore arrived after the last one this editor
    // saw. A newer restore is never overwritten by the closing window.
    if (presetManager.captureDisplayState != nullptr && processorRef.getStateGeneration() == seenStateGeneration)
    {
        auto state = presetManager.captureDisplayState();
        state.setProperty (PresetManager::DisplayKeys::presetName, presetManager.getCurrentName(), nullptr);
        processorRef.replaceDisplayState (state);
    }
    // Cleared so that pushDisplayStateToProcessor and any later call from the preset manager do
    // nothing.
    presetManager.captureDisplayState = nullptr;
    presetManager.applyDisplayState = nullptr;
    presetManager.onStateRestored = nullptr;

    auto& registry = processorRef.getSinkRegistry();
    // Unregistered in the reverse order of registration, before the views are destroyed with the
    // editor.
    registry.unregisterGhostDataSink (&waterfallView);
    registry.unregisterGhostDataSink (&oscilloscopeView);
    registry.unregisterGhostDataSink (&spectrumAnalyzer);
    registry.unregisterAudioDataSink (&lufsMeterPanel);
    registry.unregisterAudioDataSink (&stereoMeteringPanel);
    registry.unregisterAudioDataSink (&waterfallView);
    registry.unregisterAudioDataSink (&oscilloscopeView);
    registry.unregisterAudioDataSink (&spectrumAnalyzer);

    hintManager.setCallback ({});

    spectrumAnalyzer.onFullscreenToggled = nullptr;
    spectrumAnalyzer.onAuditionFilterChanged = nullptr;
    footerBar.onViewModeChanged = nullptr;
    footerBar.onReferenceToggled = nullptr;
    footerBar.onGhostToggled = nullptr;

    referencePanel.onStateChanged = nullptr;
    referencePanel.onFileLoaded = nullptr;
    referencePanel.onSourceChanged = nullptr;
    referencePanel.onClose = nullptr;
    referencePanel.isMonitoringReference = nullptr;
    referencePanel.getHostSampleRate = nullptr;

    // Written while getWidth and the panel fields still hold the window's final values.
    writeSettingsOnClose();

    setLookAndFeel (nullptr);
}

void VelmoAudioProcessorEditor::switchAnalyserFiltersOff()
{
    auto& dsp = processorRef.getDSP();
    // Only the enable flag is cleared; each filter keeps its frequency, Q and notch setting.
    for (auto* filter : { &dsp.getBandFilter(), &dsp.getAuditionFilter() })
        filter->setSettings (false, filter->frequencyHz.load(), filter->q.load(), filter->notch.load());
}

void VelmoAudioProcessorEditor::writeSettingsOnClose()
{
    {
        AnalyzerSettings::ScopedProperties props;
        if (props)
        {
            // The size is stored unscaled: 1800 pixels at UI scale 1.5 stores 1200.
            props->setValue ("editorWidth", roundToInt (getWidth() / uiScaleFactor));
            props->setValue ("editorHeight", roundToInt (getHeight() / uiScaleFactor));
            props->saveIfNeeded();
        }
    }
    {
        AnalyzerSettings::ScopedProperties props;
        if (props)
        {
            props->setValue ("meteringPanelW", meteringPanelWidth);
            props->setValue ("meteringVisible", meteringShown);
            props->saveIfNeeded();
        }
    }
    writeValue ("lufsVisible", lufsShown);
}

void VelmoAudioProcessorEditor::readKeyTable()
{
    AnalyzerSettings::ScopedProperties props;
    if (! props)
        return;

    for (int slot = 0; slot < UIController::kNumSlots; ++slot)
    {
        // Remaps are stored per slot under "keyRemap_" plus the slot number. A slot with no entry
        // keeps its built-in key.
        const auto key = "keyRemap_" + juce::String (slot);
        const auto stored = AnalyzerSettings::readNumber (*props.get(), key);
        if (! stored)
            continue;

        // The stored double is clamped to the int range before the cast, so a huge value cannot
        // overflow.
        const auto code = static_cast<int> (juce::jlimit (-2147483648.0, 2147483647.0, *stored));
        // Normalised like a live key, so a lower-case letter stored by a Linux build matches the
        // upper-case code keyPressed compares.
        uiController.keyTable[(size_t) slot] = UIController::normaliseKeyCode (code);
    }
}

void VelmoAudioProcessorEditor::bindKeyboardActions()
{
    UIController::Actions actions;

    // Availability is the processor's referenceActive flag, read each time the controller polls.
    actions.isReferenceAvailable = [this] { return processorRef.referenceActive.load(); };
    actions.onReferenceAvailabilityChanged = [this] (bool available) { handleReferenceAvailability (available); };
    actions.getPillState = [this]
    {
        UIController::PillState state;
        state.frozen = spectrumAnalyzer.isFrozen();
        state.primaryShown = footerBar.primaryToggle.getToggleState();
        state.secondaryShown = footerBar.secondaryToggle.getToggleState();
        // The listening state is the ghost toggle's left zone, which the listening setters also
        // drive.
        state.monitoringReference = footerBar.ghostToggle.isLeftZoneActive();
        state.stereoShown = footerBar.stereoToggle.getToggleState();
        return state;
    };
    actions.setFrozen = [this] (bool frozen)
    {
        // Freezing reaches every footer visualiser and the waterfall. The freeze toggle follows
        // without notification, so its own handler does not run a second time.
        for (auto* view : footerBar.visualizers)
            view->setFrozen (frozen);
        waterfallView.setFrozen (frozen);
        footerBar.freezeToggle.setToggleState (frozen, juce::dontSendNotification);
    };
    actions.togglePrimary = [this] { flipToggle (footerBar.primaryToggle); };
    actions.toggleSecondary = [this] { flipToggle (footerBar.secondaryToggle); };
    actions.togglePrimaryOutput = [this] { flipOutputEnable (FooterBar::kPrimaryEnableID); };
    actions.toggleSecondaryOutput = [this] { flipOutputEnable (FooterBar::kSecondaryEnableID); };
    actions.setReferenceMonitoring = [this] (bool on) { setListeningFromKeyboard (on); };
    actions.toggleGhost = [this] { toggleGhostFromKeyboard(); };
    actions.toggleHold = [this]
    {
        const auto hold = ! footerBar.holdToggle.getToggleState();
        // The hold toggle is set without notification, so the analyser is updated only here.
        footerBar.holdToggle.setToggleState (hold, juce::dontSendNotification);
        spectrumAnalyzer.setInfinitePeak (hold);
    };
    actions.toggleFullscreen = [this] { toggleFullscreenFromKeyboard(); };
    // Mono sum is left out of the cycle: from it the key goes on to left/right.
    actions.cycleChannelMode = [this] { cyclePill (footerBar.channelModePill, 3); };
    actions.cycleSlope = [this] { cyclePill (hintBar.slopePill, (int) PillValues::kSlopeValues.size()); };
    actions.cycleDecay = [this] { cyclePill (hintBar.decayPill, (int) PillValues::kDecayValues.size()); };
    actions.cycleOverlap = [this] { cyclePill (hintBar.overlapPill, (int) PillValues::kOverlapFactors.size()); };
    actions.cycleFftOrder = [this] { cyclePill (hintBar.fftPill, (int) PillValues::kFftOrders.size()); };
    actions.cycleViewMode = [this]
    {
        // The cycle is Spectrum, Oscilloscope, Waterfall, then Spectrum again. The editor and the
        // footer's selector are both told.
        const auto next = currentViewMode == ViewMode::Spectrum       ? ViewMode::Oscilloscope
                          : currentViewMode == ViewMode::Oscilloscope ? ViewMode::Waterfall
                                                                      : ViewMode::Spectrum;
        setViewMode (next);
        footerBar.setViewMode (next);
    };
    actions.toggleSpectralColoring = [this]
    {
        // Spectral colouring belongs to the oscilloscope, so the key does nothing in the other
        // views.
        if (currentViewMode != ViewMode::Oscilloscope)
            return;
        const auto coloured = ! footerBar.spectralToggle.getToggleState();
        footerBar.spectralToggle.setToggleState (coloured, juce::dontSendNotification);
        oscilloscopeView.setSpectralColoring (coloured);
    };
    actions.toggleSplitView = [this] { toggleSplitViewFromKeyboard(); };
    actions.exportSnapshot = [this] { exportSnapshot(); };
    actions.toggleReferencePanel = [this] { toggleReferencePanelFromKeyboard(); };

    uiController.configure (std::move (actions));
}

void VelmoAudioProcessorEditor::handleReferenceAvailability (bool available)
{
    // The footer takes the new availability first, because updateReferenceSourceUi at the end
    // builds its label from it.
    footerBar.referenceAvailable = available;
    footerBar.referenceToggle.setLeftZoneActive (available);
    // The next pointer move over a footer toggle shows its hint again, now with the new text.
    footerBar.lastHintComponent = nullptr;

    auto& ghost = footerBar.ghostToggle;
    // The ghost toggle can be used only while a reference exists.
    ghost.setEnabled (available);
    ghost.repaint();

    // Ghosts are drawn only when a reference is available and the ghost toggle is on; its stored
    // choice survives a missing reference.
    const auto shown = available && ghost.getToggleState();
    for (auto* view : footerBar.visualizers)
        view->setGhostVisible (shown);
    if (footerBar.onGhostToggled)
        footerBar.onGhostToggled (shown);

    spectrumAnalyzer.setSidechainAvailable (available);
    oscilloscopeView.setSidechainAvailable (available);

    // Whatever was heard before, the new situation starts with the mix.
    ghost.setLeftZoneActive (false);
    processorRef.referenceMonitoring.exchange (false);
    spectrumAnalyzer.setReferenceMonitoring (false);

    // Last, after the availability and the listening state are final.
    updateReferenceSourceUi();
}

void VelmoAudioProcessorEditor::setListeningFromKeyboard (bool on)
{
    // The ghost toggle's left zone shows listening, so it is set to match the keyboard request.
    footerBar.ghostToggle.setLeftZoneActive (on);
    listenToReference (on);
}

void VelmoAudioProcessorEditor::toggleGhostFromKeyboard()
{
    auto& ghost = footerBar.ghostToggle;
    const auto ghostOn = ! ghost.getToggleState();
    ghost.setToggleState (ghostOn, juce::dontSendNotification);

    // Without a reference the toggle keeps the choice for later, and nothing is drawn.
    const auto shown = ghostOn && ghost.isEnabled();
    for (auto* view : footerBar.visualizers)
        view->setGhostVisible (shown);
    if (footerBar.onGhostToggled)
        footerBar.onGhostToggled (shown);
}

void VelmoAudioProcessorEditor::toggleFullscreenFromKeyboard()
{
    fullscreen = ! fullscreen;
    // resized runs layoutChildren, which hides or restores the bars. The analyser's own button
    // then follows the new state.
    resized();
    spectrumAnalyzer.setFullscreenButtonState (fullscreen);
}

void VelmoAudioProcessorEditor::toggleSplitViewFromKeyboard()
{
    // The waterfall has no split view: `key` stays null and nothing is stored.
    const char* key = nullptr;
    bool split = false;

    if (currentViewMode == ViewMode::Spectrum)
    {
        split = ! spectrumAnalyzer.isSplitView();
        spectrumAnalyzer.setSplitView (split);
        key = "splitSpectrum";
    }
    else if (currentViewMode == ViewMode::Oscilloscope)
    {
        split = ! oscilloscopeView.isSplitView();
        oscilloscopeView.setSplitView (split);
        key = "splitView";
    }

    if (key != nullptr)
        writeValue (key, split);
}

void VelmoAudioProcessorEditor::toggleReferencePanelFromKeyboard()
{
    footerBar.referencePanelVisible = ! footerBar.referencePanelVisible;
    footerBar.referenceToggle.setToggleState (footerBar.referencePanelVisible, juce::dontSendNotification);
    if (footerBar.onReferenceToggled)
        footerBar.onReferenceToggled (footerBar.referencePanelVisible);
}

void VelmoAudioProcessorEditor::flipOutputEnable (const char* parameterId)
{
    // On from 0.5, as the host's boolean parameter reads it.
    if (auto* parameter = processorRef.getParameters().getParameter (parameterId))
        parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
}

void VelmoAudioProcessorEditor::flipToggle (ToggleButton& toggle)
{
    // What a click on the toggle's show/hide part does.
    toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification);
    // The state was set without notification and onToggled is called directly, so the toggle's
    // handler runs exactly once.
    if (toggle.onToggled)
        toggle.onToggled();
}

void VelmoAudioProcessorEditor::cyclePill (DropdownPill& pill, int numOptions)
{
    // As choosing the next option in the pill's menu, also while the pill is hidden.
    const auto next = (juce::jmax (-1, pill.getSelectedIndex()) + 1) % numOptions;
    pill.setSelectedIndex (next);
    pill.repaint();
    if (pill.onSelect)
        pill.onSelect (next);
}

void VelmoAudioProcessorEditor::wirePresetActionsAndUpdateNotice()
{
    headerBar->onSavePreset = [this] { openSavePresetDialog(); };
    headerBar->onPresetLoaded = [this] (const juce::String& name)
    {
        if (auto* analytics = processorRef.getAnalytics())
            analytics->logEvent (AnalyticsEvent::presetLoaded (name));
    };

    // The SafePointer makes a callback that arrives after the editor is gone do nothing.
    processorRef.getUpdateChecker().setListener (
        [safeThis = juce::Component::SafePointer<VelmoAudioProcessorEditor> (this)] (juce::String version, bool available)
        {
            if (safeThis != nullptr && safeThis->headerBar != nullptr)
                safeThis->headerBar->setUpdateAvailable (available, version);
        });
}

void VelmoAudioProcessorEditor::openSavePresetDialog()
{
    PresetSaveDialog::open (*this, presetManager, [this] (const PresetManager::SaveResult& result)
    {
        presetSaveFinished (result);
    });
}

void VelmoAudioProcessorEditor::presetSaveFinished (const PresetManager::SaveResult& result)
{
    if (headerBar != nullptr)
        headerBar->updatePresetButton();

    // A successful save clears any failure hint still showing.
    if (result.outcome == PresetManager::SaveResult::Outcome::saved)
    {
        presetStatusHint = {};
        // Only a preset that is on disk counts as saved.
        if (auto* analytics = processorRef.getAnalytics())
            analytics->logEvent (AnalyticsEvent::presetSaved (result.name));
        return;
    }

    // A refused save shows the reason it came with; any other failure names the preset that could
    // not be written.
    const auto text = result.outcome == PresetManager::SaveResult::Outcome::refused
                          ? result.message
                          : "\"" + result.name + "\" could not be written to the presets folder";
    presetStatusHint = hintManager.setHint ("PRESET NOT SAVED", text, HintManager::Priority::Status);

    // The failure hint is cleared after kPresetFailureHintMs unless presetStatusHint has been
    // replaced by then; the id comparison decides.
    juce::Timer::callAfterDelay (kPresetFailureHintMs,
                                 [safeThis = juce::Component::SafePointer<VelmoAudioProcessorEditor> (this),
                                  id = presetStatusHint.getId()]
                                 {
                                     // A newer hint in the same place stays.
                                     if (safeThis != nullptr && safeThis->presetStatusHint.getId() == id)
                                         safeThis->presetStatusHint = {};
                                 });
}

void VelmoAudioProcessorEditor::wireHintBarPills()
{
    hintBar.wireAnalyserPills (spectrumAnalyzer);
}

bool VelmoAudioProcessorEditor::fileReferenceActive() const
{
    // The rule by which the audio thread takes the file rather than the sidechain.
    auto& player = processorRef.getReferencePlayer();
    // The file is used when not rendering offline, a clip is loaded, and either the file is the
    // chosen source or no sidechain is active. With no sidechain the file plays even when
    // Sidechain is chosen.
    return ! processorRef.isNonRealtime() && player.hasClip.load() > 0
           && (processorRef.referenceSource.load() == ReferenceSource::File || ! processorRef.sidechainActive.load());
}

void VelmoAudioProcessorEditor::listenToReference (bool listen)
{
    // Starting to listen to the file reference also starts its playback when a file is loaded but
    // stopped.
    if (listen && fileReferenceActive() && referencePanel.hasLoadedFile() && ! referencePanel.isReferencePlaying())
        referencePanel.setReferencePlaying (true);

    // The atomic is exchanged for the audio thread, and the analyser is told separately.
    processorRef.referenceMonitoring.exchange (listen);
    spectrumAnalyzer.setReferenceMonitoring (listen);
}

void VelmoAudioProcessorEditor::showPhosphorLook (bool on)
{
    spectrumAnalyzer.setPhosphorEnabled (on);
    oscilloscopeView.setPhosphorEnabled (on);
    waterfallView.setPhosphorEnabled (on);
}

//==============================================================================
void VelmoAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The content root fills its own area: the framework does not leave a transformed child
    // out of its parent's paint, so only the whole pixels it covers are left out here.
    const auto covered = contentRoot.getBounds().toFloat().transformedBy (contentRoot.getTransform());
    // `covered` is the content root's area in editor pixels: 1000 x 600 at scale 1.5 covers
    // 0..1500 x 0..900. Its edges are rounded inward, so a pixel the content only partly covers
    // still gets the background here.
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                   (int) std::floor (covered.getRight()),
                                                                   (int) std::floor (covered.getBottom())));
    g.fillAll (ColorPalette::background);
}

void VelmoAudioProcessorEditor::resized()
{
    // contentRoot gets the unscaled size and the transform scales it back up: a 1500 x 900 window
    // at 1.5 gives 1000 x 600.
    const int w = roundToInt (getWidth() / uiScaleFactor);
    const int h = roundToInt (getHeight() / uiScaleFactor);
    contentRoot.setBounds (0, 0, w, h);
    contentRoot.setTransform (juce::AffineTransform::scale (uiScaleFactor));
    // setBounds calls contentRoot's resized only when its size changes, so this direct call also
    // lays out after a fullscreen or panel change at the same size.
    layoutChildren ({ 0, 0, w, h });
}

juce::Component* VelmoAudioProcessorEditor::viewFor (ViewMode mode) noexcept
{
    switch (mode)
    {
        case ViewMode::Oscilloscope: return &oscilloscopeView;
        case ViewMode::Waterfall:    return &waterfallView;
        default:                     return &spectrumAnalyzer;
    }
}

void VelmoAudioProcessorEditor::layoutChildren (juce::Rectangle<int> area)
{
    // A side panel shows when either flag is set; showStereoPanel and showLufsPanel keep at most
    // one of them set.
    const bool sideShown = meteringShown || lufsShown;

    if (fullscreen)
    {
        if (headerBar != nullptr)
            headerBar->setVisible (false);
        footerBar.setVisible (false);
        stereoMeteringPanel.setVisible (false);
        lufsMeterPanel.setVisible (false);
        panelDivider.setVisible (false);

        // In fullscreen the hint bar stays at the bottom and every view gets the rest of the area;
        // jmax keeps that height from going negative.
        hintBar.setBounds (area.getX(), area.getBottom() - kHintBarHeight, area.getWidth(), kHintBarHeight);
        const auto viewArea = area.withHeight (juce::jmax (0, area.getHeight() - kHintBarHeight));
        spectrumAnalyzer.setBounds (viewArea);
        oscilloscopeView.setBounds (viewArea);
        waterfallView.setBounds (viewArea);
        referencePanel.setVisible (false);
    }
    else
    {
        if (headerBar != nullptr)
            headerBar->setVisible (true);
        footerBar.setVisible (true);
        // Panels are only shown here. Hiding is done by showStereoPanel, showLufsPanel or the
        // fullscreen branch.
        if (meteringShown)
            stereoMeteringPanel.setVisible (true);
        if (lufsShown)
            lufsMeterPanel.setVisible (true);
        referencePanel.setVisible (referencePanelShown);

        juce::FlexBox viewRow;
        viewRow.flexDirection = juce::FlexBox::Direction::row;
        // Only the current view is placed. The hidden views keep their old bounds until
        // setViewMode shows one and calls resized.
        viewRow.items.add (juce::FlexItem (*viewFor (currentViewMode)).withFlex (1.0f));
        if (sideShown)
        {
            viewRow.items.add (juce::FlexItem (panelDivider).withWidth ((float) kDividerWidth));
            juce::Component& panel = meteringShown ? static_cast<juce::Component&> (stereoMeteringPanel)
                                                   : static_cast<juce::Component&> (lufsMeterPanel);
            // The panel asks for meteringPanelWidth. It may shrink when the window is narrow but
            // never grows past that width.
            viewRow.items.add (juce::FlexItem (panel).withWidth ((float) meteringPanelWidth).withFlex (0.0f, 1.0f));
        }

        juce::FlexBox mainColumn;
        mainColumn.flexDirection = juce::FlexBox::Direction::column;
        if (headerBar != nullptr)
            mainColumn.items.add (juce::FlexItem (*headerBar).withHeight ((float) kHeaderHeight));
        mainColumn.items.add (juce::FlexItem (viewRow).withFlex (1.0f));
        if (referencePanelShown)
            mainColumn.items.add (juce::FlexItem (referencePanel).withHeight ((float) kReferencePanelHeight));
        mainColumn.items.add (juce::FlexItem (footerBar).withHeight ((float) kFooterHeight));

        juce::FlexBox outer;
        outer.flexDirection = juce::FlexBox::Direction::column;
        // The side margins apply to the main column only, so the hint bar spans the full width.
        outer.items.add (juce::FlexItem (mainColumn).withFlex (1.0f)
                             .withMargin (juce::FlexItem::Margin (0.0f, (float) kSideMargin, 0.0f, (float) kSideMargin)));
        outer.items.add (juce::FlexItem (hintBar).withHeight ((float) kHintBarHeight));

        outer.performLayout (area);
        // The divider shows only next to a side panel.
        panelDivider.setVisible (sideShown);
    }

    const int w = area.getWidth();
    const int h = area.getHeight();
    // Overlays are placed in both modes. The about panel is centred: w = 1000 with a
    // 400-pixel-wide panel gives x = 300.
    if (panelBackdrop != nullptr)
        panelBackdrop->setBounds (area);
    if (preferencePanel != nullptr)
        preferencePanel->setBounds (w - kPreferenceWidth - kPreferenceRightGap, kPreferenceTop,
                                    kPreferenceWidth, kPreferenceHeight);
    if (aboutPanel != nullptr)
        aboutPanel->setBounds (area.getX() + w / 2 - AboutPanel::kWidth / 2, area.getY() + h / 2 - AboutPanel::kHeight / 2,
                               AboutPanel::kWidth, AboutPanel::kHeight);
    if (gameOverlay != nullptr)
        gameOverlay->setBounds (area);
}

void VelmoAudioProcessorEditor::setViewMode (ViewMode mode)
{
    // Repeating the current mode does nothing: no log event and no relayout.
    if (mode == currentViewMode)
        return;

    currentViewMode = mode;

    if (auto* analytics = processorRef.getAnalytics())
        analytics->logEvent (AnalyticsEvent::viewModeChanged (static_cast<int> (mode)));

    spectrumAnalyzer.setVisible (mode == ViewMode::Spectrum);
    oscilloscopeView.setVisible (mode == ViewMode::Oscilloscope);
    waterfallView.setVisible (mode == ViewMode::Waterfall);

    // The analyser pills on the hint bar apply only to the spectrum view.
    hintBar.setAnalyserPillsVisible (mode == ViewMode::Spectrum);
    hintBar.repaint();

    // headerBar is still null when the constructor applies the stored display state, so that first
    // call skips the layout.
    if (headerBar != nullptr)
        resized();
}

void VelmoAudioProcessorEditor::setFullscreen (bool shouldBeFullscreen)
{
    fullscreen = shouldBeFullscreen;
    resized();
}

void VelmoAudioProcessorEditor::dragDivider (float leftwardScreenPixels)
{
    // Divider drags arrive in screen pixels and are turned into unscaled units: 30 pixels at scale
    // 1.5 widen the panel by 20, clamped to kMinSideWidth..kMaxSideWidth.
    const int delta = roundToInt (leftwardScreenPixels / uiScaleFactor);
    meteringPanelWidth = juce::jlimit (kMinSideWidth, kMaxSideWidth, meteringPanelWidth + delta);
    resized();
}

void VelmoAudioProcessorEditor::setUiScale (float newScale)
{
    // The unscaled size is taken with the old factor and rebuilt with the new one: 1500 x 900 at
    // 1.5 is 1000 x 600, which becomes 2000 x 1200 at 2.0.
    const int w = roundToInt (getWidth() / uiScaleFactor);
    const int h = roundToInt (getHeight() / uiScaleFactor);
    uiScaleFactor = newScale;
    // The limits change before setBounds, so the new size is checked against the new limits, not
    // the old ones.
    setResizeLimits (roundToInt (kDefaultWidth * newScale), roundToInt (kDefaultHeight * newScale),
                     roundToInt (kMaxWidth * newScale), roundToInt (kMaxHeight * newScale));
    setBounds (getX(), getY(), roundToInt (w * newScale), roundToInt (h * newScale));
}

void VelmoAudioProcessorEditor::showStereoPanel (bool shouldShow)
{
    meteringShown = shouldShow;
    stereoMeteringPanel.setVisible (meteringShown);
    // Opening the stereo panel closes the LUFS panel and clears its toggle; showLufsPanel does the
    // same the other way round.
    if (meteringShown && lufsShown)
    {
        lufsShown = false;
        lufsMeterPanel.setVisible (false);
        footerBar.lufsToggle.setToggleState (false, juce::dontSendNotification);
    }
    resized();
}

void VelmoAudioProcessorEditor::showLufsPanel (bool shouldShow)
{
    lufsShown = shouldShow;
    lufsMeterPanel.setVisible (lufsShown);
    if (meteringShown && lufsShown)
    {
        meteringShown = false;
        stereoMeteringPanel.setVisible (false);
        footerBar.stereoToggle.setToggleState (false, juce::dontSendNotification);
    }
    resized();
}

void VelmoAudioProcessorEditor::relayoutRecursive (juce::Component& component)
{
    // Depth first: each child runs resized before its own children do.
    for (auto* child : component.getChildren())
    {
        child->resized();
        relayoutRecursive (*child);
    }
}

void VelmoAudioProcessorEditor::repaintRecursive (juce::Component& component)
{
    component.repaint();
    for (auto* child : component.getChildren())
        repaintRecursive (*child);
}

//==============================================================================
void VelmoAudioProcessorEditor::applyTheme()
{
    // The look and feel takes the theme first, then the footer and the views. The scope's colours
    // are copied from the analyser after it is themed, and every descendant is asked to repaint.
    lookAndFeelHolder->lookAndFeel.applyTheme();
    footerBar.applyTheme();
    spectrumAnalyzer.applyTheme();
    oscilloscopeView.applyTheme();
    syncOscilloscopeColours();
    repaint();
    for (auto* child : getChildren())
        repaintRecursive (*child);
}

void VelmoAudioProcessorEditor::syncOscilloscopeColours()
{
    // The scope has two writable trace colours; its ghost follows the theme.
    oscilloscopeView.primaryColour = spectrumAnalyzer.getPrimaryColour();
    oscilloscopeView.secondaryColour = spectrumAnalyzer.getSecondaryColour();
    oscilloscopeView.applyTheme();
}

void VelmoAudioProcessorEditor::refreshForTextScale()
{
    // Recorded first, so the timer's comparison stops calling this.
    appliedTextScale = Typography::textScale;
    sendLookAndFeelChange();

    lookAndFeelHolder->lookAndFeel.applyTheme();
    footerBar.applyTheme();
    spectrumAnalyzer.applyTheme();
    oscilloscopeView.applyTheme();
    syncOscilloscopeColours();
    repaint();
    for (auto* child : getChildren())
        repaintRecursive (*child);

    if (preferencePanel != nullptr)
    {
        const auto scale = Typography::textScale;
        // The text-size box follows the scale: 1.225 or more selects 3, 1.075 or more selects 2,
        // anything smaller selects 1, so 1.15 selects 2.
        preferencePanel->getLookTab().textSizeBox.setSelectedId (scale >= 1.225f ? 3 : (scale >= 1.075f ? 2 : 1),
                                                                 juce::dontSendNotification);
        for (int i = 0; i < PreferencePanel::numTabs; ++i)
            preferencePanel->getTab (i).applyTheme();
        preferencePanel->resized();
        preferencePanel->repaint();
    }

    // The editor lays itself out, then every child and all of its descendants run resized again,
    // so sizes built from the old text scale are redone.
    resized();
    for (auto* child : getChildren())
    {
        child->resized();
        relayoutRecursive (*child);
    }
}

//==============================================================================
void VelmoAudioProcessorEditor::openPreferencePanel()
{
    // The about panel closes first, so only one panel is open at a time.
    if (aboutPanel != nullptr && aboutPanel->onClose)
        aboutPanel->onClose();

    // Asking again while the preferences are open cancels them, so the header button works as a
    // toggle.
    if (preferencePanel != nullptr)
    {
        preferencePanel->cancel();
        return;
    }

    CurveOrderViews views;
    // The spectrum order is shared through a pointer. The scope's order is rebuilt from the ints,
    // each cast back to a CurveType, and its theme is applied again.
    views.spectrumOrder = &spectrumAnalyzer.drawOrder;
    views.spectrumOrderChanged = [this]
    {
        if (spectrumAnalyzer.onDrawOrderChanged)
            spectrumAnalyzer.onDrawOrderChanged();
    };
    views.setScopeOrder = [this] (const std::vector<int32_t>& order)
    {
        oscilloscopeView.drawOrder.clear();
        for (auto type : order)
            oscilloscopeView.drawOrder.push_back (static_cast<OscilloscopeView::CurveType> (type));
        oscilloscopeView.applyTheme();
    };

    preferencePanel = std::make_unique<PreferencePanel> (spectrumAnalyzer, processorRef.getParameters(), views,
                                                         &oscilloscopeView, [this] { applyTheme(); });
    wirePreferencePorts (*preferencePanel);
    // The keys tab works on the controller's key table directly.
    preferencePanel->getKeysTab().setKeyMap (&uiController);
    preferencePanel->onCloseRequested = [this] { closePreferencePanel(); };

    panelBackdrop = std::make_unique<PanelBackdrop>();
    // A click beside the panel cancels it, the same as Escape.
    panelBackdrop->onClick = [this]
    {
        if (preferencePanel != nullptr)
            preferencePanel->cancel();
    };

    contentRoot.addAndMakeVisible (*panelBackdrop);
    contentRoot.addAndMakeVisible (*preferencePanel);
    // resized places the new backdrop and panel through layoutChildren.
    resized();
}

void VelmoAudioProcessorEditor::wirePreferencePorts (PreferencePanel& panel)
{
    panel.onTraceColoursChanged = [this] { syncOscilloscopeColours(); };
    panel.onUiScaleChanged = [this] (float scale) { setUiScale (scale); };
    panel.onTextScaleChanged = [this] (float) { refreshForTextScale(); };
    panel.onHighDpiSpectrumChanged = [this] (bool on)
    {
        spectrumAnalyzer.setHighDpiSpectrum (on);
        spectrumAnalyzer.repaint();
    };
    panel.onGoniometerModeChanged = [this] (GoniometerMode mode) { stereoMeteringPanel.setGoniometerMode (mode); };
    panel.onFollowNyquistChanged = [this] (bool on)
    {
        // A repeated value does nothing, so the waterfall history is cleared only on a real
        // change.
        if (on == waterfallView.getFollowNyquist())
            return;
        waterfallView.setFollowNyquist (on);
        waterfallView.recomputeRange();
        waterfallView.clearHistory();
    };
    panel.onBandHintsChanged = [this] (bool on) { spectrumAnalyzer.setBandHintsVisible (on); };
    panel.onPianoKeyboardChanged = [this] (bool on) { spectrumAnalyzer.setPianoKeyboardVisible (on); };
    panel.onLufsRangeChanged = [this] (float low, float high) { lufsMeterPanel.setScaleRange (low, high); };
    panel.onLufsTargetChanged = [this] (float target) { lufsMeterPanel.setTargetLufs (target); };
    panel.onLufsResetOnPlayChanged = [this] (bool on) { processorRef.resetLoudnessOnPlay.store (on); };
}

void VelmoAudioProcessorEditor::closePreferencePanel()
{
    // Hidden at once; the objects are deleted later by postOverlayDeletion.
    if (preferencePanel != nullptr)
        preferencePanel->setVisible (false);
    if (panelBackdrop != nullptr)
        panelBackdrop->setVisible (false);
    postOverlayDeletion (preferencePanel.get(), panelBackdrop.get());
}

void VelmoAudioProcessorEditor::openAboutPanel()
{
    // Opening the about panel cancels the preferences, and asking again while the about panel is
    // open closes it.
    if (preferencePanel != nullptr)
        preferencePanel->cancel();

    if (aboutPanel != nullptr)
    {
        if (aboutPanel->onClose)
            aboutPanel->onClose();
        return;
    }

    aboutPanel = std::make_unique<AboutPanel> ("Version " + juce::String (VelmoAudioProcessor::kVersionString));
    aboutPanel->onClose = [this] { closeAboutPanel(); };

    panelBackdrop = std::make_unique<PanelBackdrop>();
    panelBackdrop->onClick = [this]
    {
        if (aboutPanel != nullptr && aboutPanel->onClose)
            aboutPanel->onClose();
    };

    contentRoot.addAndMakeVisible (*panelBackdrop);
    contentRoot.addAndMakeVisible (*aboutPanel);
    resized();
    // Keyboard focus goes to the about panel as soon as it opens.
    aboutPanel->grabKeyboardFocus();
}

void VelmoAudioProcessorEditor::closeAboutPanel()
{
    if (aboutPanel != nullptr)
        aboutPanel->setVisible (false);
    if (panelBackdrop != nullptr)
        panelBackdrop->setVisible (false);
    postOverlayDeletion (aboutPanel.get(), panelBackdrop.get());
}

void VelmoAudioProcessorEditor::postOverlayDeletion (juce::Component* panel, juce::Component* backdrop)
{
    // The panel asked for its own closing from inside one of its handlers: delete it later,
    // and only if nothing has replaced it by then. Safe pointers, so that a newer panel that
    // happens to sit at a deleted one's address is not taken for it.
    using Safe = juce::Component::SafePointer<juce::Component>;
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<VelmoAudioProcessorEditor> (this),
                                      closedPanel = Safe (panel), closedBackdrop = Safe (backdrop)]
    {
        if (editor == nullptr)
            return;

        if (auto* p = closedPanel.getComponent())
        {
            // The closed panel is compared with the current pointers. A panel that has already
            // been replaced or reset is left alone.
            if (editor->aboutPanel.get() == p)
                editor->aboutPanel.reset();
            else if (editor->preferencePanel.get() == p)
                editor->preferencePanel.reset();
        }
        if (auto* b = closedBackdrop.getComponent(); b != nullptr && editor->panelBackdrop.get() == b)
            editor->panelBackdrop.reset();
    });
}

void VelmoAudioProcessorEditor::toggleGameOverlay()
{
    // The logo hotspot opens the game and closes it again.
    if (gameOverlay != nullptr)
    {
        closeGameOverlay();
        return;
    }

    gameOverlay = std::make_unique<GameOverlay>();
    gameOverlay->onClose = [this] { closeGameOverlay(); };
    contentRoot.addAndMakeVisible (*gameOverlay);
    // Placed at once; layoutChildren keeps its bounds on every later layout.
    gameOverlay->setBounds (contentRoot.getLocalBounds());
    gameOverlay->toFront (false);
    gameOverlay->grabKeyboardFocus();
}

void VelmoAudioProcessorEditor::closeGameOverlay()
{
    juce::Component::SafePointer<VelmoAudioProcessorEditor> editor (this);
    // Deleted asynchronously, since this also runs from the overlay's own onClose. Focus then
    // returns to the editor.
    juce::MessageManager::callAsync ([editor]
    {
        if (editor == nullptr)
            return;

        editor->gameOverlay.reset();
        editor->grabKeyboardFocus();
    });
}

void VelmoAudioProcessorEditor::exportSnapshot()
{
    // Overlays are children of contentRoot and would appear in the picture, so export is refused
    // while one is open.
    const auto panelOpen = (preferencePanel != nullptr && preferencePanel->isVisible())
                           || (aboutPanel != nullptr && aboutPanel->isVisible())
                           || gameOverlay != nullptr;
    if (panelOpen)
    {
        showSnapshotHint (Snapshot::kRefusedHint);
        return;
    }

    Snapshot::CaptionState caption;
    caption.viewMode = currentViewMode;
    // No selection (-1) in the channel pill reads as "Mid/Side" in the caption.
    caption.channelModeIndex = footerBar.channelModePill.getSelectedIndex();
    caption.fftOrder = spectrumAnalyzer.getFftOrder();
    caption.slope = spectrumAnalyzer.getSlope();
    caption.minDb = spectrumAnalyzer.getMinDb();
    caption.maxDb = spectrumAnalyzer.getMaxDb();

    // The previous outcome goes first, so the picture does not show it.
    snapshotHint = {};

    const auto file = Snapshot::save (contentRoot, SnapshotExporter::snapshotDirectory(),
                                      VelmoAudioProcessor::kVersionString, Snapshot::summaryText (caption));
    // A save that fails at any step returns the empty file.
    if (file == juce::File())
    {
        // Stays until the next export.
        showSnapshotHint (Snapshot::kFailedHint);
        return;
    }

    // Neither waited for nor checked: the desktop may have no file manager at all.
    DesktopOpener::open (file.getParentDirectory().getFullPathName());

    showSnapshotHint (Snapshot::savedHintText (SnapshotExporter::snapshotDirectory()));
    // The success hint is cleared after kSuccessHintMs, as long as the editor still exists.
    juce::Timer::callAfterDelay (Snapshot::kSuccessHintMs,
                                 [editor = juce::Component::SafePointer<VelmoAudioProcessorEditor> (this)]
                                 {
                                     if (editor != nullptr)
                                         editor->snapshotHint = {};
                                 });
}

void VelmoAudioProcessorEditor::showSnapshotHint (const juce::String& text)
{
    snapshotHint = hintManager.setHint (Snapshot::kHintTitle, text, HintManager::Priority::Status);
}

//==============================================================================
bool VelmoAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A pending capture hook takes every key first, even with the game open or shortcuts turned
    // off.
    if (uiController.keyCaptureHook)
        return uiController.keyPressed (key);

    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    // The game overlay swallows every key, and only a plain Escape closes it.
    if (gameOverlay != nullptr)
    {
        if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
            closeGameOverlay();
        return true;
    }

    // Returning false leaves the key to other listeners.
    if (keyboardEngagement.blocksKeys())
        return false;

    // Plain Escape cancels the preferences even when shortcuts are turned off.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain && preferencePanel != nullptr)
    {
        preferencePanel->cancel();
        return true;
    }

    // The setting is read from the settings on every key press and is on when missing.
    if (! readFlag ("keyboardShortcutsEnabled", true))
        return false;

    return uiController.keyPressed (key);
}

bool VelmoAudioProcessorEditor::keyStateChanged (bool, juce::Component*)
{
    followCtrlKey();
    // Returns false, so other listeners still see the key change.
    return false;
}

void VelmoAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys&)
{
    followCtrlKey();
}

void VelmoAudioProcessorEditor::followCtrlKey()
{
    // The same gates as keyPressed: with the game open, keys blocked or shortcuts off, Ctrl does
    // nothing.
    if (gameOverlay != nullptr || keyboardEngagement.blocksKeys())
        return;

    if (! readFlag ("keyboardShortcutsEnabled", true))
        return;

    // The current Ctrl state is read from the framework's global modifiers.
    uiController.handleCtrlState (juce::ModifierKeys::currentModifiers.isCtrlDown());
}

//==============================================================================
juce::File VelmoAudioProcessorEditor::firstSupportedFile (const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        // Drags from the desktop carry absolute paths; anything else names no file of ours.
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);
        // The first supported file in the list wins, and the rest are ignored.
        if (ReferencePanel::isSupportedAudioFile (file))
            return file;
    }
    return {};
}

bool VelmoAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drag is accepted only if it holds at least one supported absolute path.
    return firstSupportedFile (files) != juce::File();
}

void VelmoAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    // The overlay covers the whole content and is brought in front of all other children.
    dropOverlay.setBounds (contentRoot.getLocalBounds());
    dropOverlay.setVisible (true);
    dropOverlay.toFront (false);
}

void VelmoAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    dropOverlay.setVisible (false);
}

void VelmoAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dropOverlay.setVisible (false);

    const auto file = firstSupportedFile (files);
    if (file == juce::File())
        return;

    // The panel is opened as the footer toggle would open it, but without onReferenceToggled. The
    // timer's next push stores the new state.
    if (! referencePanelShown)
    {
        footerBar.referencePanelVisible = true;
        footerBar.referenceToggle.setToggleState (true, juce::dontSendNotification);
        referencePanelShown = true;
        layoutChildren (contentRoot.getLocalBounds());
    }

    // A load the user asked for: the panel switches the source to the file once it is read.
    referencePanel.loadingFromState = false;
    // `loadingFromState` was cleared just before, so onFileLoaded switches the source to the file.
    referencePanel.beginLoad (file);
}

//==============================================================================
void VelmoAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The generation is taken first, so pushes after this restore are allowed again. The apply
    // itself blocks pushes through applyingDisplayState.
    seenStateGeneration = processorRef.getStateGeneration();
    const auto restored = processorRef.getDisplayState();
    applyDisplayStateToUI (restored);
    footerBar.refreshMuteIcons();

    // The preset name changes only when the restored state carries one.
    if (restored.hasProperty (PresetManager::DisplayKeys::presetName))
        presetManager.setCurrentName (restored[PresetManager::DisplayKeys::presetName].toString());
}

void VelmoAudioProcessorEditor::timerCallback()
{
    uiController.pollReferenceAvailability();

    // Written as !(==) on floats; any difference in the text scale triggers a full refresh.
    if (! (Typography::textScale == appliedTextScale))
        refreshForTextScale();

    if (headerBar != nullptr)
        headerBar->updatePresetButton();

    oscilloscopeView.setBPM (processorRef.hostBpm.load());

    // The reference captions are refreshed only when the file rule or the sidechain flag changes.
    if (fileReferenceActive() != lastFileReferenceActive || processorRef.sidechainActive.load() != lastSidechainActive)
        updateReferenceSourceUi();

    const double rate = processorRef.getSampleRate();
    // A new host rate makes a loaded file ask for a new decode of its region.
    if (! (rate == lastHostSampleRate))
    {
        lastHostSampleRate = rate;
        if (referencePanel.hasLoadedFile())
            referencePanel.requestRegionDecode();
    }

    // The footer glyph changes only when playback starts or stops; a clip playing without a loaded
    // file counts as stopped.
    const bool playing = processorRef.getReferencePlayer().playing.load() && referencePanel.hasLoadedFile();
    if (playing != footerBar.referencePlaying)
    {
        footerBar.referencePlaying = playing;
        footerBar.applyReferenceGlyph();
    }

    // The display state is pushed on every tick; pushDisplayStateToProcessor decides whether it is
    // written.
    pushDisplayStateToProcessor();
}

void VelmoAudioProcessorEditor::pushDisplayStateToProcessor()
{
    // No push happens during an apply, after teardown has begun, or once the processor holds a
    // restore this editor has not applied yet.
    if (applyingDisplayState || presetManager.captureDisplayState == nullptr
        || processorRef.getStateGeneration() != seenStateGeneration)
        return;

    auto state = presetManager.captureDisplayState();
    state.setProperty (PresetManager::DisplayKeys::presetName, presetManager.getCurrentName(), nullptr);
    processorRef.replaceDisplayState (state);
}

void VelmoAudioProcessorEditor::applyDisplayStateToUI (const juce::ValueTree& state)
{
    // The codec works on a copy, not on the caller's tree.
    const auto copy = state.createCopy();
    // Restores the flag as it found it, so nested applies leave it alone.
    const juce::ScopedValueSetter<bool> applying (applyingDisplayState, true);
    // A view mode found in the state goes to the footer's selector and to the editor.
    displayCodec.apply (copy, [this] (ViewMode mode)
    {
        footerBar.setViewMode (mode);
        setViewMode (mode);
    });
}

void VelmoAudioProcessorEditor::updateReferenceSourceUi()
{
    const bool sidechain = processorRef.sidechainActive.load();
    const bool file = fileReferenceActive();
    const auto path = referencePanel.getFileInfo().path;
    const auto fileName = path.isNotEmpty() ? juce::File (path).getFileNameWithoutExtension() : juce::String();

    // The footer shows File whenever the file rule holds, and Sidechain otherwise.
    footerBar.referenceSource = file ? ReferenceSource::File : ReferenceSource::Sidechain;
    footerBar.applyReferenceGlyph();

    // With no reference available the label is "NO SOURCE". With the file in use it is the file's
    // name without extension ("/x/Mix.wav" gives "Mix"), and otherwise "SIDECHAIN".
    const juce::String label = ! footerBar.referenceAvailable ? juce::String ("NO SOURCE")
                               : file                         ? fileName
                                                              : juce::String ("SIDECHAIN");
    footerBar.referenceToggle.setButtonText (FooterBar::makeReferenceCaption (label));
    footerBar.resized();

    referencePanel.sidechainButton.setEnabled (true);
    referencePanel.sidechainButton.setToggleState (sidechain && ! file, juce::dontSendNotification);
    referencePanel.fileButton.setToggleState (file, juce::dontSendNotification);
    // The sidechain button ends up enabled only while a sidechain is active, and it is lit only
    // when that sidechain is the source in use.
    referencePanel.sidechainButton.setEnabled (sidechain);

    // Remembered so the timer can spot the next change in either value.
    lastFileReferenceActive = file;
    lastSidechainActive = sidechain;
}
