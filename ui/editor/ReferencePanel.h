#pragma once

#include "core/ILufsSource.h"
#include "core/ReferenceFileLoader.h"
#include "core/ReferencePlayer.h"
#include "core/SharedTypes.h"
#include "ui/editor/DesktopFileDialog.h"
#include "ui/editor/HintManager.h"
#include "ui/editor/ReferenceWaveform.h"
#include "ui/look/PillButton.h"
#include "ui/look/ToggleButton.h"
#include "ui/look/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The reference-track strip: where the reference comes from (sidechain or file), the file with
// its waveform and loop region, playback, trim and automatic loudness matching. It owns the
// loader thread and drives the processor's reference player: its 33 ms timer takes scan results
// and decoded clips from the loader, hands clips over, frees the player's trash and matches the
// reference's loudness to the output. Message thread only.
class ReferencePanel : public juce::Component,
                       public juce::Timer
{
public:
    static constexpr int kTimerIntervalMs = 33;
    static constexpr int kMatchIntervalTicks = 30;
    static constexpr int kRegionDecodeDebounceTicks = 4;
    static constexpr int kMaxRecentFiles = 8;
    static constexpr float kTrimLimitDb = 12.0f;
    static constexpr float kMatchLimitDb = 24.0f;
    static constexpr float kTrimDbPerPixel = 0.1f;
    static constexpr int kMaxCaptionLength = 22;

    static constexpr const char* kFilePatterns = "*.wav;*.aiff;*.aif;*.flac;*.ogg;*.mp3;*.m4a";
    static constexpr const char* kNoFileCaption = "No reference file";
    static constexpr const char* kDropMessage = "Drop an audio file here or click to browse";
    static constexpr const char* kReadingMessage = "Reading...";
    static constexpr const char* kNotFoundMessage = "File not found";
    static constexpr const char* kRecentFilesKey = "refRecentFiles";
    static constexpr const char* kBrowseDirKey = "refBrowseDir";

    ReferencePanel (ReferencePlayer& player, const ILufsSource& lufsSource);
    ~ReferencePanel() override;

    // Each is called only when set.
    std::function<double()> getHostSampleRate;
    std::function<void()> onStateChanged;
    std::function<void (bool)> onFileLoaded;
    std::function<bool()> isMonitoringReference;
    std::function<void (ReferenceSource)> onSourceChanged;
    std::function<void()> onClose;

    // Set by every caller of beginLoad first: true while a display state is being restored.
    bool loadingFromState = false;

    // Set from outside by the editor (reference source and sidechain state).
    ToggleButton sidechainButton { "SC", {} };
    ToggleButton fileButton { "FILE", {} };

    void setHintManager (HintManager& manager);

    // Starts loading a file: anything but an existing regular file is shown as such and
    // never read.
    void beginLoad (const juce::File& file);
    void clearFile();
    void chooseFile();
    void showFileMenu();
    void refreshFileCaption();

    // An existing regular file with one of the offered extensions, in any letter case.
    static bool isSupportedAudioFile (const juce::File& file);

    // "refRecentFiles" as a list, newest first, blank entries dropped.
    static juce::StringArray readRecentFiles();
    // The file menu for these recent entries: "Open File..." (1), then one item per entry (100 + i).
    static juce::PopupMenu makeFileMenu (const juce::StringArray& recentFiles);
    // What a file-menu result does, with the entries the menu was built from.
    void handleFileMenuResult (int result, const juce::StringArray& recentFiles);

    const juce::String& getFilePath() const noexcept { return filePath; }
    bool hasLoadedFile() const noexcept { return fileInfo.ok; }
    // The last successful scan; empty (not ok) while none.
    const ReferenceFileLoader::FileInfo& getFileInfo() const noexcept { return fileInfo; }

    void setReferencePlaying (bool shouldPlay);
    void requestRegionDecode();
    void updateMatchGain (bool force);

    double getLoopStart() const noexcept { return waveform.getLoopStart(); }
    double getLoopEnd() const noexcept { return waveform.getLoopEnd(); }
    void setLoopRegion (double start, double end);
    bool isMatchEnabled() const noexcept { return matchButton.getToggleState(); }
    void setMatchEnabled (bool on);
    float getTrimDb() const noexcept { return trimDb; }
    void setTrimDb (float db);
    bool isReferencePlaying() const noexcept { return playButton.getToggleState(); }

    // The text of the trim readout (trim plus match).
    juce::String getGainReadout() const;
    const ReferenceWaveform& getWaveform() const noexcept { return waveform; }
    ReferenceWaveform& getWaveform() noexcept { return waveform; }
    // The trim readout and its drag zone, in panel coordinates.
    juce::Rectangle<int> getTrimZone() const noexcept;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

private:
    void loadChosenFile (const juce::File& file);
    void handleRegionChanged (bool finished);
    void setPlayIcon (bool playingNow);
    void takeThemeAccents();
    void writeGainToPlayer();
    juce::File startFolder() const;

    ReferencePlayer& player;
    const ILufsSource& lufsSource;
    ReferenceFileLoader loader;

    VerticalDivider sourceDivider;
    ToggleButton playButton { "PLAY", {} };
    PillButton filePill { kNoFileCaption, {} };
    PillButton clearButton { "Clear", {} };
    ReferenceWaveform waveform;
    ToggleButton matchButton { "MATCH", {} };
    VerticalDivider closeDivider;
    PillButton closeButton { "Close", {} };

    juce::String filePath;
    ReferenceFileLoader::FileInfo fileInfo;
    float trimDb = 0.0f;
    float matchGainDb = 0.0f;
    int matchTicks = 0;
    bool awaitingClip = false;
    int regionDecodeTicks = 0;
    bool trimDragging = false;
    float trimAtDragStart = 0.0f;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<DesktopFileDialog> desktopDialog;
    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencePanel)
};
