/*
 * Runs the editor's reference strip. Buttons pick the source, and a file arrives through the file
 * menu, a dialog or beginLoad, which resets the panel, asks the background loader for a scan and
 * records the file in the stored recent list. The 33 ms timer then takes the scan result, fits the
 * loop to the new length, hands decoded clips to the player, moves the playhead and re-runs
 * loudness matching. The panel writes the player's gain as trim plus match gain, where match gain
 * is output loudness minus reference loudness. The on… callbacks tell the editor about every
 * change it has to store or react to.
 */
#include "ui/editor/ReferencePanel.h"

#include "core/AnalyzerSettings.h"
#include "ui/look/ColorPalette.h"
#include "ui/look/Icons.h"
#include "ui/look/Typography.h"

#include <climits>
#include <cmath>

#include <sys/stat.h>

namespace
{
// Layout sizes, in pixels.
constexpr int kHorizontalMargin = 12;
constexpr int kItemHeight = 28;
constexpr int kIconButtonSize = 28;
constexpr float kLeftIconWidth = 10.0f;
constexpr int kGap = 8;
constexpr int kDividerWidth = 12;
// Spacer between the match button and the close divider; the trim readout is drawn over its right
// part.
constexpr int kTrimGapWidth = 64;
// The readout is the right part of the trim gap: from W - 124 to W - 68.
constexpr int kTrimZoneRightInset = 68;
// 68 is the sum of what lies right of the trim gap: margin 12, close button 28, gap 8, divider 12
// and gap 8. So the 56 px zone ends exactly where the gap does.
constexpr int kTrimZoneWidth = 56;
constexpr float kReadoutFontHeight = 12.0f;
// Seconds the playhead must move before the waveform is told, so a still playhead costs no
// repaints.
constexpr double kPlayheadStep = 1.0e-4;
// Loop length used when there is no usable previous loop, or when a restored end is not a number.
constexpr double kDefaultLoopSeconds = 20.0;
// Menu item IDs: 1 opens the dialog and recent entry i gets 100 + i, so the 8 entries use 100 to
// 107. A dismissed menu returns 0, which matches neither.
constexpr int kOpenFileItem = 1;
constexpr int kFirstRecentItem = 100;

const juce::String kDialogTitle ("Open File...");

// A FIFO or a device would block whoever reads it, and a folder is no audio file: only a
// regular file (or a link to one) is ever read as a reference.
bool isRegularFile (const juce::File& file)
{
    // stat follows links, so a link to a regular file passes. An empty path is refused before any
    // system call.
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    struct stat info {};
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool pathExists (const juce::File& file)
{
    // Any kind of entry counts here, which lets beginLoad tell an unreadable path from a missing
    // one.
    const auto path = file.getFullPathName();
    struct stat info {};
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0;
}

// The stored list becomes a menu: at most the entries the panel keeps, each no longer than a
// path can be, whatever the file holds.
juce::StringArray splitRecentFiles (const juce::String& stored)
{
    juce::StringArray entries;
    // Lines keep their stored order and are not trimmed or de-duplicated here; beginLoad removes
    // the loaded path before putting it first.
    for (const auto& entry : juce::StringArray::fromLines (stored))
    {
        // The cap counts kept entries, so skipped lines use up none of the places.
        if (entries.size() == ReferencePanel::kMaxRecentFiles)
            break;
        // Only full paths: anything else would be taken relative to the host's working folder.
        if (entry.trim().isNotEmpty() && entry.startsWithChar ('/') && entry.getNumBytesAsUTF8() < PATH_MAX)
            entries.add (entry);
    }
    return entries;
}

// An empty path gives the no-file caption. Otherwise the caption is the last path part cut to 22
// characters: a 30-character name keeps its first 19 and gains "...".
juce::String captionFor (const juce::String& path)
{
    if (path.isEmpty())
        return ReferencePanel::kNoFileCaption;

    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    if (name.length() > ReferencePanel::kMaxCaptionLength)
        return name.substring (0, ReferencePanel::kMaxCaptionLength - 3) + "...";
    return name;
}
} // namespace

ReferencePanel::ReferencePanel (ReferencePlayer& referencePlayer, const ILufsSource& loudness)
    : player (referencePlayer), lufsSource (loudness)
{
    // paint fills the whole panel, so the window is not drawn under it.
    setOpaque (true);
    loader.startThread (juce::Thread::Priority::low);

    takeThemeAccents();

    addAndMakeVisible (sidechainButton);
    addAndMakeVisible (fileButton);
    addAndMakeVisible (sourceDivider);
    addAndMakeVisible (playButton);
    addAndMakeVisible (filePill);
    // Hidden until refreshFileCaption finds a path to clear.
    addChildComponent (clearButton);
    addAndMakeVisible (waveform);
    addAndMakeVisible (matchButton);
    addAndMakeVisible (closeDivider);
    addAndMakeVisible (closeButton);

    // The source buttons never toggle themselves; their state is set from outside, and a click
    // only asks onSourceChanged.
    sidechainButton.setClickingTogglesState (false);
    sidechainButton.setLeftIcon (Icons::sidechain, kLeftIconWidth);
    sidechainButton.onClick = [this]
    {
        if (onSourceChanged)
            onSourceChanged (ReferenceSource::Sidechain);
    };

    fileButton.setClickingTogglesState (false);
    fileButton.setLeftIcon (Icons::file, kLeftIconWidth);
    fileButton.onClick = [this]
    {
        if (onSourceChanged)
            onSourceChanged (ReferenceSource::File);
        // Choosing the file source while no file is set opens the dialog at once.
        if (filePath.isEmpty())
            chooseFile();
    };

    playButton.setIcon (Icons::play);
    playButton.onClick = [this]
    {
        // The button has already toggled when onClick runs, so its state is the new play state.
        const auto on = playButton.getToggleState();
        setPlayIcon (on);
        player.playing.store (on);
        if (onStateChanged)
            onStateChanged();
    };

    filePill.setClickingTogglesState (false);
    filePill.onClick = [this] { showFileMenu(); };

    clearButton.setClickingTogglesState (false);
    clearButton.setIcon (Icons::cross);
    clearButton.onClick = [this] { clearFile(); };

    // Matching starts on, and the first timer tick already tries to match.
    matchButton.setToggleState (true, juce::dontSendNotification);
    matchButton.onClick = [this]
    {
        if (matchButton.getToggleState())
        {
            // Turning match on matches at once (forced), even while the reference is being
            // monitored.
            updateMatchGain (true);
        }
        else
        {
            // Turning match off zeroes its gain here and repaints only the readout.
            matchGainDb = 0.0f;
            writeGainToPlayer();
            repaint (getTrimZone());
        }
        if (onStateChanged)
            onStateChanged();
    };

    closeButton.setClickingTogglesState (false);
    closeButton.setIcon (Icons::chevron);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    waveform.setMessage (kDropMessage);
    // The waveform calls onClick only while it has no file length, so a click browses only when no
    // file is shown.
    waveform.onClick = [this] { chooseFile(); };
    // Only the finished flag is used; the new bounds are read back from the waveform when needed.
    waveform.onRegionChanged = [this] (double, double, bool finished) { handleRegionChanged (finished); };

    refreshFileCaption();
    // Every 33 ms; see timerCallback for what each tick does.
    startTimer (kTimerIntervalMs);
}

ReferencePanel::~ReferencePanel()
{
    // Stopped first, so no tick touches the player or the loader during teardown.
    stopTimer();
    // Nothing of this panel's file may keep playing once it is gone.
    player.clearClip();
    player.playing.store (false);
    hoverHint = {};
    // The dialog callbacks hold SafePointers, so any result that still arrives finds no panel and
    // does nothing.
    chooser.reset();
    desktopDialog.reset();
}

void ReferencePanel::setHintManager (HintManager& manager)
{
    // The listener is added only once, with nested children included. The panel then hears its
    // children's mouse events, which mouseEnter uses to pick a hint and mouseDown must filter out.
    if (hintManager == nullptr)
        addMouseListener (this, true);
    hintManager = &manager;
}

//==============================================================================
bool ReferencePanel::isSupportedAudioFile (const juce::File& file)
{
    if (! isRegularFile (file))
        return false;

    // The extension keeps its dot and is lowered, so "Take.WAV" is checked as ".wav".
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension.isEmpty())
        return false;

    const juce::String patterns (kFilePatterns);
    // The ";" after each pattern stops a prefix from matching: ".aif" finds "*.aif;" while ".mp"
    // finds nothing. The last pattern has no ";", hence the endsWith test.
    return patterns.contains ("*" + extension + ";") || patterns.endsWith ("*" + extension);
}

juce::StringArray ReferencePanel::readRecentFiles()
{
    AnalyzerSettings::ScopedProperties props;
    // No settings store gives an empty list rather than a failure.
    if (! props)
        return {};
    return splitRecentFiles (props->getValue (kRecentFilesKey, {}));
}

juce::PopupMenu ReferencePanel::makeFileMenu (const juce::StringArray& recentFiles)
{
    juce::PopupMenu menu;
    menu.addItem (kOpenFileItem, kDialogTitle);
    if (! recentFiles.isEmpty())
    {
        menu.addSeparator();
        // Items show only the file name; the full path travels in the entries passed back with the
        // result.
        for (int i = 0; i < recentFiles.size(); ++i)
            menu.addItem (kFirstRecentItem + i, recentFiles[i].fromLastOccurrenceOf ("/", false, false));
    }
    return menu;
}

void ReferencePanel::showFileMenu()
{
    // The entries are captured by value, so the chosen index still names what the menu showed even
    // if the stored list changes while it is open.
    const auto entries = readRecentFiles();
    juce::Component::SafePointer<ReferencePanel> safe (this);
    makeFileMenu (entries).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&filePill),
                                          [safe, entries] (int result)
                                          {
                                              // The panel may have been deleted while the menu was
                                              // open.
                                              if (safe != nullptr)
                                                  safe->handleFileMenuResult (result, entries);
                                          });
}

void ReferencePanel::handleFileMenuResult (int result, const juce::StringArray& recentFiles)
{
    if (result == kOpenFileItem)
    {
        chooseFile();
        return;
    }

    // A dismissed menu returns 0, which gives a negative index and fails the first test.
    const auto index = result - kFirstRecentItem;
    if (result >= kFirstRecentItem && index < recentFiles.size())
    {
        loadingFromState = false;
        // An entry may have gone missing since it was stored; beginLoad shows that instead of
        // reading it.
        beginLoad (juce::File (recentFiles[index]));
    }
}

juce::File ReferencePanel::startFolder() const
{
    juce::String stored;
    {
        AnalyzerSettings::ScopedProperties props;
        if (props)
            stored = props->getValue (kBrowseDirKey, {});
    }

    // Only an absolute path to an existing folder is used. Otherwise the user's Music folder is
    // used, or the home folder when there is no Music folder.
    if (stored.startsWithChar ('/') && juce::File (stored).isDirectory())
        return juce::File (stored);

    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return music.isDirectory() ? music : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void ReferencePanel::chooseFile()
{
    const auto folder = startFolder();
    // Any earlier dialog object is released before a new one is made.
    chooser.reset();
    desktopDialog.reset();

    juce::Component::SafePointer<ReferencePanel> safe (this);

    desktopDialog = std::make_unique<DesktopFileDialog>();
    // A false return from launch falls through to the framework's chooser below.
    if (desktopDialog->launch (kDialogTitle, folder, kFilePatterns, [safe] (const juce::File& chosen)
                               {
                                   if (safe != nullptr)
                                       safe->loadChosenFile (chosen);
                               }))
        return;
    desktopDialog.reset();

    // No desktop dialog: the framework's own, which leaves the working folder alone as well.
    chooser = std::make_unique<juce::FileChooser> (kDialogTitle, folder, kFilePatterns, false);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc)
                          {
                              if (safe != nullptr)
                                  safe->loadChosenFile (fc.getResult());
                          });
}

void ReferencePanel::loadChosenFile (const juce::File& file)
{
    // An empty result, such as a cancelled chooser gives, fails this test and is ignored, as is
    // anything but a regular file.
    if (! isRegularFile (file))
        return;

    loadingFromState = false;
    beginLoad (file);
}

//==============================================================================
void ReferencePanel::beginLoad (const juce::File& file)
{
    // The path is kept even when the file cannot be read, so the pill and the clear button still
    // show what was asked for.
    filePath = file.getFullPathName();
    // An empty fileInfo makes hasLoadedFile false until a scan succeeds, which disables play and
    // match in refreshFileCaption.
    fileInfo = {};

    // Work for the old file is cancelled, and its clip leaves the player, before the new file is
    // asked for.
    loader.cancel();
    player.clearClip();

    matchGainDb = 0.0f;
    // The new file's match waits for its first clip, and timerCallback forces it when the clip
    // arrives; until then only the trim is applied.
    awaitingClip = true;
    writeGainToPlayer();

    // Only the peaks go. The waveform keeps its length and loop, so the timer can fit the previous
    // loop to the new file.
    waveform.clearPeaks();
    waveform.setPlayhead (-1.0);

    if (onFileLoaded)
        onFileLoaded (false);

    if (isRegularFile (file))
    {
        waveform.setMessage (kReadingMessage);
        loader.requestScan (file);

        AnalyzerSettings::ScopedProperties props;
        if (props)
        {
            auto recent = splitRecentFiles (props->getValue (kRecentFilesKey, {}));
            // Remove-then-insert (case-sensitive) puts the newest file first and only once: with
            // [a, b, c], loading b gives [b, a, c], and a ninth distinct file pushes out the
            // oldest.
            recent.removeString (filePath, false);
            recent.insert (0, filePath);
            while (recent.size() > kMaxRecentFiles)
                recent.remove (recent.size() - 1);

            props->setValue (kRecentFilesKey, recent.joinIntoString ("\n"));
            // The next dialog opens in this file's folder.
            props->setValue (kBrowseDirKey, file.getParentDirectory().getFullPathName());
            props->saveIfNeeded();
        }
    }
    else if (filePath.isEmpty())
    {
        waveform.setMessage (kDropMessage);
    }
    else
    {
        // Something is there but it is no regular file (a folder, a FIFO, a device).
        waveform.setMessage (pathExists (file) ? ReferenceFileLoader::kUnreadableCaption : kNotFoundMessage);
    }

    refreshFileCaption();
    // The clear button may have appeared or gone, which changes the row.
    resized();
    repaint();
    if (onStateChanged)
        onStateChanged();
}

void ReferencePanel::clearFile()
{
    loadingFromState = false;
    filePath.clear();
    fileInfo = {};

    loader.cancel();
    player.clearClip();
    // Unlike beginLoad, clearing also stops playback and releases the play button without running
    // its onClick.
    player.playing.store (false);

    // Nothing is awaited any more, so a clip that still arrives is handed over without a forced
    // match.
    awaitingClip = false;
    matchGainDb = 0.0f;
    writeGainToPlayer();

    playButton.setToggleState (false, juce::dontSendNotification);
    setPlayIcon (false);

    // A zero length puts the waveform back into click-to-browse mode, which clearPeaks alone would
    // not do.
    waveform.setPeaks ({}, {}, 0.0);
    waveform.setPlayhead (-1.0);
    waveform.setMessage (kDropMessage);

    if (onFileLoaded)
        onFileLoaded (false);

    refreshFileCaption();
    resized();
    repaint();
    if (onStateChanged)
        onStateChanged();
}

void ReferencePanel::refreshFileCaption()
{
    filePill.setButtonText (captionFor (filePath));
    filePill.repaint();

    clearButton.setVisible (filePath.isNotEmpty());
    // Play and match work only after a successful scan.
    playButton.setEnabled (fileInfo.ok);
    matchButton.setEnabled (fileInfo.ok);
}

//==============================================================================
void ReferencePanel::timerCallback()
{
    // 1. A finished scan.
    ReferenceFileLoader::FileInfo scanned;
    if (loader.takeScanResult (scanned))
    {
        if (scanned.ok)
        {
            fileInfo = scanned;

            // The previous loop (start and length) as far as it fits the new file.
            const auto length = fileInfo.lengthSeconds;
            // The waveform still holds the previous loop, and its length is reused where it fits.
            const auto previousStart = waveform.getLoopStart();
            const auto previousLength = waveform.getLoopEnd() - previousStart;
            // A file under 1 s loops whole. A longer file reuses the previous length if that was
            // at least 1 s, capped at the file and at kMaxLoopSeconds; otherwise it takes 20 s, or
            // the whole file if the file is shorter.
            double loopLength = length;
            if (length >= ReferenceWaveform::kMaxLoopSeconds)
                loopLength = previousLength < 1.0 ? kDefaultLoopSeconds : std::min (ReferenceWaveform::kMaxLoopSeconds, previousLength);
            else if (length >= 1.0)
                loopLength = previousLength < 1.0 ? std::min (length, kDefaultLoopSeconds) : std::min (length, previousLength);
            // Example: previous loop 30 to 45 s and a new 40 s file under kMaxLoopSeconds give a
            // length of 15 and a start of min(30, 25) = 25, so the loop is 25 to 40.
            const auto start = previousStart < 0.0 ? 0.0 : std::min (previousStart, length - loopLength);

            waveform.setPeaks (fileInfo.peakMin, fileInfo.peakMax, length);
            // Set directly: the waveform's setLoopRegion reports nothing, so this is not treated
            // as a user change.
            waveform.setLoopRegion (start, start + loopLength);

            // The clip for the fitted loop is requested, and matching is tried now and forced
            // again when the clip arrives.
            requestRegionDecode();
            updateMatchGain (true);
            if (onFileLoaded)
                onFileLoaded (true);
        }
        else
        {
            // The loader's own error text is shown when it gives one.
            waveform.setMessage (scanned.error.isNotEmpty() ? scanned.error : juce::String (kNotFoundMessage));
            if (onFileLoaded)
                onFileLoaded (false);
        }

        refreshFileCaption();
        resized();
        repaint();
    }

    // 2. Clip hand-over; the player's trash is emptied on every tick.
    if (auto clip = loader.takeClip())
    {
        player.handOverClip (std::move (clip));
        // Set by beginLoad, so only the first clip of a new file forces a match.
        if (awaitingClip)
        {
            // The player knows the file's loudness now, so a new file is matched at once.
            awaitingClip = false;
            updateMatchGain (true);
        }
    }
    else
    {
        // The trash is freed here only on ticks that hand over no clip.
        player.freeTrash();
    }

    // 3. A loop drag that paused long enough.
    if (regionDecodeTicks > 0 && --regionDecodeTicks == 0 && hasLoadedFile())
        requestRegionDecode();

    // 4. Playhead.
    if (hasLoadedFile() && player.playing.load())
    {
        auto position = player.playRegionStart.load();
        const auto rate = player.getSampleRate();
        if (rate > 0.0)
            position += (double) player.playPosition.load() / rate;
        if (std::abs (position - waveform.getPlayhead()) >= kPlayheadStep)
            waveform.setPlayhead (position);
    }
    else if (std::abs (waveform.getPlayhead() + 1.0) >= kPlayheadStep)
    {
        // With no file or no playback the playhead is hidden at -1; the test above skips this call
        // once it already is.
        waveform.setPlayhead (-1.0);
    }

    // 5. Automatic match, at once after construction and then every 30 ticks.
    if (matchTicks - 1 > 0)
    {
        --matchTicks;
    }
    else
    {
        // matchTicks starts at 0, so the first tick lands here. After that it counts down from 30
        // and matches on the tick where it would reach 0, so once every 30 ticks, about a second.
        matchTicks = kMatchIntervalTicks;
        updateMatchGain (false);
    }
}

void ReferencePanel::requestRegionDecode()
{
    // Without a host-rate callback, 0 is passed on as the rate.
    const auto rate = getHostSampleRate ? getHostSampleRate() : 0.0;
    loader.requestRegion (waveform.getLoopStart(), waveform.getLoopEnd(), rate);
}

void ReferencePanel::handleRegionChanged (bool finished)
{
    // A finished drag decodes at once and drops any pending debounce.
    if (finished)
    {
        regionDecodeTicks = 0;
        if (hasLoadedFile())
            requestRegionDecode();
    }
    else
    {
        // Each unfinished drag step restarts the count at 4. The timer decodes when the count runs
        // out, about 130 ms after the loop stops moving.
        regionDecodeTicks = kRegionDecodeDebounceTicks;
    }

    // The editor hears every step of a loop drag, not just its end.
    if (onStateChanged)
        onStateChanged();
}

void ReferencePanel::updateMatchGain (bool force)
{
    // Called every second: the readout is repainted only when the gain it shows moved.
    const float before = matchGainDb;
    if (! matchButton.getToggleState())
    {
        matchGainDb = 0.0f;
        writeGainToPlayer();
        if (matchGainDb != before)
            repaint (getTrimZone());
        return;
    }

    // Tested below as !(x > -100), so a NaN also counts as not measured, and the gain keeps its
    // last value.
    const auto reference = player.clipLufs.load();
    const auto output = lufsSource.getIntegratedLufs();

    // -100 or below means not measured; such a value never becomes a gain.
    if (! (reference > -100.0f) || ! (output > -100.0f))
        return;

    // While the reference is heard in place of the mix the output meter measures the reference.
    if (! force && isMonitoringReference && isMonitoringReference())
        return;

    // The gain brings the reference to the output loudness: output -14 and reference -9 LUFS give
    // -5 dB, while -8 against -40 would be 32 and is held at 24.
    matchGainDb = juce::jlimit (-kMatchLimitDb, kMatchLimitDb, output - reference);
    writeGainToPlayer();
    if (matchGainDb != before)
        repaint (getTrimZone());
}

void ReferencePanel::writeGainToPlayer()
{
    // Trim (±12) and match (±24) add up, so the player gets -36 to +36 dB.
    player.gainDb.store (trimDb + matchGainDb);
}

//==============================================================================
void ReferencePanel::setPlayIcon (bool playingNow)
{
    playButton.setIcon (playingNow ? Icons::stop : Icons::play);
}

void ReferencePanel::setReferencePlaying (bool shouldPlay)
{
    // The button is enabled only for the change and then restored. With dontSendNotification its
    // onClick does not run, so the icon and player are set here and onStateChanged is not called.
    const auto wasEnabled = playButton.isEnabled();
    playButton.setEnabled (true);
    playButton.setToggleState (shouldPlay, juce::dontSendNotification);
    playButton.setEnabled (wasEnabled);

    setPlayIcon (shouldPlay);
    player.playing.store (shouldPlay);
}

void ReferencePanel::setLoopRegion (double start, double end)
{
    // A start that is negative, infinite or not a number becomes 0. An end that is not a number
    // asks for 20 s, and an infinite end lands on the longest loop.
    auto newStart = std::isfinite (start) && start > 0.0 ? start : 0.0;
    const auto wanted = std::isnan (end) ? newStart + kDefaultLoopSeconds : end;
    auto newEnd = juce::jlimit (newStart + ReferenceWaveform::kMinLoopSeconds,
                                newStart + ReferenceWaveform::kMaxLoopSeconds, wanted);

    // With a file loaded the region must lie in it (a project or preset may name any), as a
    // newly loaded file keeps the previous region only as far as it fits.
    if (hasLoadedFile())
    {
        const auto length = fileInfo.lengthSeconds;
        // Example: a 30 s file and a request of 25 to 40 give a length of 15 with the start pulled
        // back to 15, so 15 to 30, provided 15 s lies within the waveform's loop limits.
        const auto loopLength = std::min (std::max (newEnd - newStart, ReferenceWaveform::kMinLoopSeconds), length);
        newStart = juce::jlimit (0.0, length - loopLength, newStart);
        newEnd = newStart + loopLength;
    }

    waveform.setLoopRegion (newStart, newEnd);
    if (hasLoadedFile())
        requestRegionDecode();
}

void ReferencePanel::setMatchEnabled (bool on)
{
    const auto wasEnabled = matchButton.isEnabled();
    matchButton.setEnabled (true);
    matchButton.setToggleState (on, juce::dontSendNotification);
    matchButton.setEnabled (wasEnabled);

    // Forced, so the change applies even while the reference is monitored.
    updateMatchGain (true);
}

void ReferencePanel::setTrimDb (float db)
{
    // A non-finite value gives 0 dB rather than a clamped extreme.
    trimDb = std::isfinite (db) ? juce::jlimit (-kTrimLimitDb, kTrimLimitDb, db) : 0.0f;
    writeGainToPlayer();
    repaint (getTrimZone());
}

juce::String ReferencePanel::getGainReadout() const
{
    // Rounded to 0.1 dB: trim 1.26 and match -3 give -1.74, shown as "-1.7 dB".
    auto total = std::round ((trimDb + matchGainDb) * 10.0f) / 10.0f;
    // -0.0 == 0 is true, so this assignment drops the sign.
    if (total == 0.0f)
        total = 0.0f; // no "-0.0"
    return juce::String (total, 1) + " dB";
}

juce::Rectangle<int> ReferencePanel::getTrimZone() const noexcept
{
    // Spans x = W - 124 to W - 68 over the full panel height.
    return { getWidth() - kTrimZoneRightInset - kTrimZoneWidth, 0, kTrimZoneWidth, getHeight() };
}

//==============================================================================
void ReferencePanel::mouseEnter (const juce::MouseEvent& e)
{
    if (hintManager == nullptr)
        return;

    // Through the nested listener, eventComponent names the child under the mouse. Anything else,
    // such as the panel itself or a divider, gets the trim hint.
    const auto* source = e.eventComponent;
    juce::String title ("CLICK");
    juce::String text;

    if (source == &waveform)
    {
        if (fileInfo.ok)
        {
            title = "DRAG";
            text = "Move loop  |  Edges resize  |  Click sets start";
        }
        else
        {
            text = "Browse for a reference file";
        }
    }
    else if (source == &sidechainButton) text = "Compare against the host sidechain";
    else if (source == &fileButton)      text = "Compare against a reference file";
    else if (source == &closeButton)
    {
        title = "CLICK | KEY B";
        text = "Hide the reference panel";
    }
    else if (source == &filePill)        text = "Open a reference file  |  Recent files";
    else if (source == &clearButton)     text = "Clear the reference file";
    else if (source == &matchButton)     text = "Match reference loudness to your mix";
    else if (source == &playButton)      text = "Roll the reference  |  R hears it";
    else
    {
        title = "DRAG";
        text = "Reference trim  |  Drop a file to load";
    }

    // The handle is kept until mouseExit or destruction replaces it with an empty one.
    hoverHint = hintManager->setHint (title, text, HintManager::Hover);
}

void ReferencePanel::mouseExit (const juce::MouseEvent&)
{
    if (hintManager == nullptr)
        return;
    hoverHint = {};
}

void ReferencePanel::mouseDown (const juce::MouseEvent& e)
{
    // The panel also hears its children's presses; only its own start a trim drag.
    if (e.eventComponent != this)
        return;

    const auto zone = getTrimZone();
    const auto x = e.position.x;
    const auto y = e.position.y;
    if (x >= (float) zone.getX() && x < (float) zone.getRight() && y >= 0.0f && y < (float) getHeight())
    {
        trimDragging = true;
        trimAtDragStart = trimDb;
    }
}

void ReferencePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! trimDragging || e.eventComponent != this)
        return;

    // Measured from the press, so nothing accumulates: 30 px up gives +3 dB over the starting
    // trim, and 150 px up is held at +12.
    const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    trimDb = juce::jlimit (-kTrimLimitDb, kTrimLimitDb, trimAtDragStart - (float) dy * kTrimDbPerPixel);
    writeGainToPlayer();
    repaint (getTrimZone());
}

void ReferencePanel::mouseUp (const juce::MouseEvent&)
{
    if (! trimDragging)
        return;

    // The editor hears the trim once, at release, rather than on every drag step.
    trimDragging = false;
    if (onStateChanged)
        onStateChanged();
}

//==============================================================================
void ReferencePanel::takeThemeAccents()
{
    for (auto* button : { &sidechainButton, &fileButton, &matchButton })
        button->accentColour = ColorPalette::blueAccent;
    for (auto* pill : { &filePill, &clearButton, &closeButton })
        pill->accentColour = ColorPalette::blueAccent;
    playButton.accentColour = ColorPalette::primaryGreen;
}

void ReferencePanel::paint (juce::Graphics& g)
{
    // The editor builds the panel before it applies the stored theme, and the theme can change
    // later: the buttons, drawn after this, take the accents of the theme in use.
    takeThemeAccents();

    g.fillAll (ColorPalette::background);

    g.setColour (ColorPalette::border);
    g.fillRect (0, 0, getWidth(), 1);

    // The readout dims while no file is loaded.
    g.setColour (fileInfo.ok ? ColorPalette::textLight : ColorPalette::textDimmed);
    g.setFont (Typography::makeFixedFont (kReadoutFontHeight * Typography::textScale));
    g.drawText (getGainReadout(), getTrimZone(), juce::Justification::centredRight, false);
}

void ReferencePanel::resized()
{
    // Icon-only buttons report their height as width, so they are sized before they are asked.
    playButton.setSize (kIconButtonSize, kIconButtonSize);
    closeButton.setSize (kIconButtonSize, kIconButtonSize);
    if (clearButton.isVisible())
        clearButton.setSize (kIconButtonSize, kIconButtonSize);
    sidechainButton.setSize (sidechainButton.getContentWidth(), kItemHeight);
    fileButton.setSize (fileButton.getContentWidth(), kItemHeight);
    filePill.setSize (filePill.getContentWidth(), kItemHeight);

    const auto item = [] (juce::Component& c, int width)
    {
        return juce::FlexItem (c).withWidth ((float) width).withHeight ((float) kItemHeight);
    };
    // An empty spacer of the given width.
    const auto gap = [] (int width) { return juce::FlexItem ((float) width, (float) kItemHeight); };

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    row.items.add (item (sidechainButton, sidechainButton.getContentWidth()));
    row.items.add (item (fileButton, fileButton.getContentWidth()));
    row.items.add (gap (kGap));
    row.items.add (item (sourceDivider, kDividerWidth));
    row.items.add (gap (kGap));
    row.items.add (item (playButton, playButton.getContentWidth()));
    row.items.add (gap (kGap));
    row.items.add (item (filePill, filePill.getContentWidth()));
    if (clearButton.isVisible())
    {
        row.items.add (gap (kGap));
        row.items.add (item (clearButton, clearButton.getContentWidth()));
    }
    row.items.add (gap (kGap));
    // The waveform takes whatever width the fixed items leave.
    row.items.add (juce::FlexItem (waveform).withFlex (1.0f).withHeight ((float) kItemHeight));
    row.items.add (gap (kGap));
    row.items.add (item (matchButton, matchButton.getContentWidth()));
    row.items.add (gap (kTrimGapWidth));
    row.items.add (gap (kGap));
    row.items.add (item (closeDivider, kDividerWidth));
    row.items.add (gap (kGap));
    row.items.add (item (closeButton, kIconButtonSize));

    // 12 px margin at both ends; the row fills the full height.
    row.performLayout (getLocalBounds().reduced (kHorizontalMargin, 0));
}
