/*
 * Writes the editor's display settings into a "Display" ValueTree and reads them back into the
 * footer, views, hint-bar pills and reference panel. capture reads each part's current selection
 * into one property per key. apply returns at once on an invalid or empty tree, then runs its four
 * helpers in a fixed order (channels and traces, scope and waterfall, analyser, reference) and
 * sets the reference panel's visibility last. Each property is read through the StoredValue
 * helpers, whose results test false when the value is absent or unusable, so a missing key leaves
 * its part untouched; present values are clamped or mapped onto a known choice before any part
 * sees them.
 */
#include "ui/editor/DisplayStateCodec.h"

#include "core/PresetManager.h"
#include "core/StoredValue.h"
#include "ui/editor/FooterBar.h"
#include "ui/editor/HintBar.h"
#include "ui/editor/ReferencePanel.h"
#include "ui/look/CaptionTables.h"
#include "ui/views/OscilloscopeView.h"
#include "ui/views/SpectrumAnalyzer.h"
#include "ui/views/WaterfallView.h"

#include <limits>

namespace
{
using Keys = PresetManager::DisplayKeys;
using StoredValue::readBool;
using StoredValue::readInt;
using StoredValue::readNumber;

// A finite double of any size, as a float the parts can take: beyond the float's range the
// conversion would be undefined.
float toFloat (double value)
{
    // Clamps to the float range before the cast; e.g. 1e40 becomes the largest float and -1e40 the
    // lowest.
    return static_cast<float> (juce::jlimit (static_cast<double> (std::numeric_limits<float>::lowest()),
                                             static_cast<double> (std::numeric_limits<float>::max()), value));
}

// Clamps an index into 0 .. size - 1 of a table: on a four-entry table a stored 9 selects entry 3
// and a stored -2 selects entry 0.
template <typename Table>
int clampedIndex (int index, const Table& table)
{
    return juce::jlimit (0, static_cast<int> (table.size()) - 1, index);
}

// Sets the pill's selection without running onSelect and repaints it; callers push the matching
// value into the view themselves.
void setPill (DropdownPill& pill, int index)
{
    pill.setSelectedIndex (index);
    pill.repaint();
}

// Sets the pill and then runs its onSelect as a user's choice would, so whatever the pill drives
// follows the restored index.
void runSelect (DropdownPill& pill, int index)
{
    setPill (pill, index);
    if (pill.onSelect)
        pill.onSelect (index);
}

// Sets a toggle as a click would leave it, then runs what the click runs.
void runToggled (ToggleButton& toggle, bool on)
{
    // The state is set without notification, and onToggled is then called directly.
    toggle.setToggleState (on, juce::dontSendNotification);
    if (toggle.onToggled)
        toggle.onToggled();
}
}

DisplayStateCodec::DisplayStateCodec (FooterBar& footerBar, SpectrumAnalyzer& spectrumView, OscilloscopeView& scopeView,
                                      WaterfallView& waterfallView, HintBar& bar, ReferencePanel& panel)
    : footer (footerBar), spectrum (spectrumView), scope (scopeView), waterfall (waterfallView), hintBar (bar),
      referencePanel (panel)
{
}

DisplayStateCodec::~DisplayStateCodec()
{
    getRefSource = nullptr;
    setRefSource = nullptr;
}

//==============================================================================
juce::ValueTree DisplayStateCodec::capture (ViewMode mode) const
{
    juce::ValueTree tree (Keys::root);
    // Every property is set with no undo manager.
    const auto set = [&tree] (const juce::Identifier& key, const juce::var& value) { tree.setProperty (key, value, nullptr); };

    set (Keys::channelMode, footer.channelModePill.getSelectedIndex());
    set (Keys::viewMode, static_cast<int> (mode));
    set (Keys::vScale, footer.verticalScalePill.getSelectedIndex());
    set (Keys::timeDivision, footer.timeWindowPill.getSelectedIndex());
    set (Keys::timeOffset, scope.getTimeOffset());
    set (Keys::spectralColoring, scope.isSpectralColoringEnabled());
    set (Keys::primaryVisible, footer.primaryToggle.getToggleState());
    set (Keys::secondaryVisible, footer.secondaryToggle.getToggleState());
    set (Keys::ghostVisible, footer.ghostToggle.getToggleState());
    set (Keys::infinitePeak, spectrum.isInfinitePeakEnabled());
    set (Keys::wtfFftIndex, footer.wtfResolutionPill.getSelectedIndex());
    set (Keys::wtfScrollSpeed, footer.wtfSpeedPill.getSelectedIndex());
    set (Keys::wtfReassign, footer.sharpToggle.getToggleState());
    set (Keys::wtfColorScheme, footer.wtfColourPill.getSelectedIndex());
    set (Keys::fftOrder, spectrum.getFftOrder());
    set (Keys::overlapFactor, spectrum.getOverlapFactor());
    // Floats are widened to double and the smoothing mode stored as its integer, the forms that
    // apply reads back with readNumber and readInt.
    set (Keys::curveDecay, static_cast<double> (spectrum.getCurveDecay()));
    set (Keys::slope, static_cast<double> (spectrum.getSlope()));
    set (Keys::smoothing, static_cast<int> (spectrum.getSmoothing()));
    set (Keys::refPanelVisible, footer.referencePanelVisible);
    set (Keys::refFilePath, referencePanel.getFilePath());
    set (Keys::refLoopStart, referencePanel.getLoopStart());
    set (Keys::refLoopEnd, referencePanel.getLoopEnd());
    set (Keys::refMatchLoudness, referencePanel.isMatchEnabled());
    set (Keys::refTrimDb, static_cast<double> (referencePanel.getTrimDb()));
    set (Keys::refPlaying, referencePanel.isReferencePlaying());
    // With no getRefSource supplied, the source is recorded as Sidechain.
    set (Keys::refSource, static_cast<int> (getRefSource ? getRefSource() : ReferenceSource::Sidechain));
    return tree;
}

//==============================================================================
void DisplayStateCodec::apply (const juce::ValueTree& state, const std::function<void (ViewMode)>& onViewMode) const
{
    // An invalid or property-less tree changes nothing, and onViewMode is not called.
    if (! state.isValid() || state.getNumProperties() == 0)
        return;

    applyChannelAndTraces (state, onViewMode);
    applyScopeAndWaterfall (state);
    applyAnalyser (state);
    applyReference (state);

    // The footer's flag and toggle are set directly and onReferenceToggled is called with the
    // stored value, so the panel matches the tree rather than being flipped as
    // toggleReferencePanel would.
    if (const auto shown = readBool (state, Keys::refPanelVisible))
    {
        footer.referencePanelVisible = *shown;
        footer.referenceToggle.setToggleState (*shown, juce::dontSendNotification);
        if (footer.onReferenceToggled)
            footer.onReferenceToggled (*shown);
    }
}

void DisplayStateCodec::applyChannelAndTraces (const juce::ValueTree& state, const std::function<void (ViewMode)>& onViewMode) const
{
    // runToggled makes the toggle's own handler push the visibility to the views and the channel
    // state.
    if (const auto visible = readBool (state, Keys::primaryVisible))
        runToggled (footer.primaryToggle, *visible);
    if (const auto visible = readBool (state, Keys::secondaryVisible))
        runToggled (footer.secondaryToggle, *visible);

    if (const auto ghost = readBool (state, Keys::ghostVisible))
    {
        footer.ghostToggle.setToggleState (*ghost, juce::dontSendNotification);
        // Without a reference signal GHOST is disabled and the traces stay hidden.
        const bool shown = *ghost && footer.ghostToggle.isEnabled();
        spectrum.setGhostVisible (shown);
        scope.setGhostVisible (shown);
        if (footer.onGhostToggled)
            footer.onGhostToggled (shown);
    }

    if (const auto hold = readBool (state, Keys::infinitePeak))
    {
        footer.holdToggle.setToggleState (*hold, juce::dontSendNotification);
        // Switching clears the held curves, so only a real change does it.
        if (spectrum.isInfinitePeakEnabled() != *hold)
            spectrum.setInfinitePeak (*hold);
    }

    if (const auto mode = readInt (state, Keys::channelMode))
        runSelect (footer.channelModePill, juce::jlimit (0, 3, *mode));

    // 1 maps to Oscilloscope, 2 to Waterfall and any other integer, such as 0 or 7, to Spectrum;
    // without onViewMode the stored mode is ignored.
    if (const auto mode = readInt (state, Keys::viewMode); mode && onViewMode)
        onViewMode (*mode == 1 ? ViewMode::Oscilloscope : *mode == 2 ? ViewMode::Waterfall : ViewMode::Spectrum);
}

void DisplayStateCodec::applyScopeAndWaterfall (const juce::ValueTree& state) const
{
    if (const auto stored = readInt (state, Keys::vScale))
    {
        const auto index = clampedIndex (*stored, PillValues::kVScaleValues);
        setPill (footer.verticalScalePill, index);
        // The clamped index picks both the pill's selection and the scale value from the same
        // table.
        scope.setVerticalScale (PillValues::kVScaleValues[static_cast<size_t> (index)]);
    }

    if (const auto stored = readInt (state, Keys::timeDivision))
    {
        // The time division is clamped to 0..7 and given to the scope as the index itself, not as
        // a table value.
        const auto index = juce::jlimit (0, 7, *stored);
        setPill (footer.timeWindowPill, index);
        scope.setTimeDivision (index);
    }

    // The offset reaches the scope as read, with no clamp.
    if (const auto offset = readNumber (state, Keys::timeOffset))
        scope.setTimeOffset (*offset);

    if (const auto on = readBool (state, Keys::spectralColoring))
    {
        footer.spectralToggle.setToggleState (*on, juce::dontSendNotification);
        scope.setSpectralColoring (*on);
    }

    if (const auto stored = readInt (state, Keys::wtfFftIndex))
    {
        // A stored index past the table selects its last FFT order, and the waterfall gets that
        // order.
        const auto index = clampedIndex (*stored, PillValues::kWtfFftOrders);
        setPill (footer.wtfResolutionPill, index);
        waterfall.setFftOrder (PillValues::kWtfFftOrders[static_cast<size_t> (index)]);
    }

    if (const auto stored = readInt (state, Keys::wtfScrollSpeed))
    {
        const auto index = clampedIndex (*stored, PillValues::kWtfScrollRates);
        setPill (footer.wtfSpeedPill, index);
        waterfall.setScrollRate (PillValues::kWtfScrollRates[static_cast<size_t> (index)]);
    }

    if (const auto on = readBool (state, Keys::wtfReassign))
    {
        footer.sharpToggle.setToggleState (*on, juce::dontSendNotification);
        // A change clears the waterfall's history.
        if (waterfall.isReassignEnabled() != *on)
            waterfall.setReassignEnabled (*on);
    }

    if (const auto stored = readInt (state, Keys::wtfColorScheme))
    {
        // The colour scheme is clamped to 0..3; the waterfall is only told when the scheme differs
        // from its current one.
        const auto index = juce::jlimit (0, 3, *stored);
        setPill (footer.wtfColourPill, index);
        if (waterfall.getColourScheme() != index)
            waterfall.setColourScheme (index);
    }
}

void DisplayStateCodec::applyAnalyser (const juce::ValueTree& state) const
{
    if (const auto stored = readInt (state, Keys::fftOrder))
    {
        // The FFT order is clamped to 8..16, e.g. a stored 20 becomes 16, and the hint-bar pill is
        // matched to that order through fftIndexFor.
        const auto order = juce::jlimit (8, 16, *stored);
        spectrum.setFftOrder (order);
        setPill (hintBar.fftPill, HintBar::fftIndexFor (order));
    }

    if (const auto stored = readInt (state, Keys::overlapFactor))
    {
        // Only 2, 8, 16, 32 or 64 are kept; any other value, such as 3 or 0, becomes 4.
        const auto factor = (*stored == 2 || *stored == 8 || *stored == 16 || *stored == 32 || *stored == 64) ? *stored : 4;
        spectrum.setOverlapFactor (factor);
        setPill (hintBar.overlapPill, HintBar::overlapIndexFor (factor));
    }

    if (const auto decay = readNumber (state, Keys::curveDecay))
    {
        spectrum.setCurveDecay (toFloat (*decay));
        // The same float conversion feeds both the view and the pill lookup, so the two agree.
        setPill (hintBar.decayPill, HintBar::decayIndexFor (toFloat (*decay)));
    }

    if (const auto slope = readNumber (state, Keys::slope))
    {
        spectrum.setSlope (toFloat (*slope));
        setPill (hintBar.slopePill, HintBar::slopeIndexFor (toFloat (*slope)));
    }

    if (const auto stored = readInt (state, Keys::smoothing))
    {
        // Clamped to 0..3 before the cast, so the SmoothingMode value is always one of the first
        // four.
        const auto mode = juce::jlimit (0, 3, *stored);
        spectrum.setSmoothing (static_cast<SmoothingMode> (mode));
        setPill (hintBar.smoothingPill, HintBar::smoothingIndexFor (mode));
    }
}

void DisplayStateCodec::applyReference (const juce::ValueTree& state) const
{
    // Presence is tested apart from the value: a present but empty path clears the file, while a
    // missing key leaves the loaded file alone.
    const bool hasPath = state.hasProperty (Keys::refFilePath);
    const auto path = state[Keys::refFilePath].toString();

    if (hasPath)
    {
        // Only a full path names a file; anything else would be resolved against whatever
        // folder the host happens to run in.
        if (juce::File::isAbsolutePath (path) && path.startsWithChar ('/'))
        {
            // The panel is flagged as loading from stored state before beginLoad starts.
            referencePanel.loadingFromState = true;
            referencePanel.beginLoad (juce::File (path));
        }
        else
        {
            referencePanel.clearFile();
        }
    }

    // Without a usable source, a restored file is the reference and an emptied one is not.
    if (setRefSource)
    {
        // A stored source of 1 means File and any other integer Sidechain.
        if (const auto stored = readInt (state, Keys::refSource))
            setRefSource (*stored == 1 ? ReferenceSource::File : ReferenceSource::Sidechain);
        else if (hasPath)
            setRefSource (path.isNotEmpty() ? ReferenceSource::File : ReferenceSource::Sidechain);
    }

    const auto loopStart = readNumber (state, Keys::refLoopStart);
    const auto loopEnd = readNumber (state, Keys::refLoopEnd);
    // The loop is only set when both ends are present.
    if (loopStart && loopEnd)
    {
        // A start at or below zero becomes 0, and the end is held 1 to 60 after the start: start
        // -5 and end 100 give 0..60; start 10 and end 10.5 give 10..11.
        const auto start = *loopStart > 0.0 ? *loopStart : 0.0;
        referencePanel.setLoopRegion (start, juce::jlimit (start + 1.0, start + 60.0, *loopEnd));
    }

    if (const auto match = readBool (state, Keys::refMatchLoudness))
        referencePanel.setMatchEnabled (*match);

    if (const auto trim = readNumber (state, Keys::refTrimDb))
        referencePanel.setTrimDb (static_cast<float> (juce::jlimit (-12.0, 12.0, *trim)));

    // Playback is applied last, after file, loop, match and trim have been set.
    if (const auto playing = readBool (state, Keys::refPlaying))
        referencePanel.setReferencePlaying (*playing);
}
