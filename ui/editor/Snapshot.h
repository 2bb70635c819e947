#pragma once

#include "core/SharedTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// PNG pictures of the editor's content: rendered at twice the unscaled size with a caption
// strip below, written into the snapshot folder under a time-stamped name. Message thread only.
namespace Snapshot
{
constexpr float kRenderScale = 2.0f;
constexpr int kStripHeight = 60;
constexpr int kLogoWidth = 220;
constexpr int kVersionX = 244;
constexpr int kSummaryGap = 24;
constexpr int kRightMargin = 24;
constexpr float kCaptionFontHeight = 24.0f;
constexpr int kStreamBufferSize = 16384;
constexpr int kSuccessHintMs = 2500;

constexpr const char* kHintTitle = "KEY E";
constexpr const char* kRefusedHint = "Close the panel first";
constexpr const char* kFailedHint = "Snapshot failed to save";
constexpr const char* kSavedHint = "Snapshot saved";
constexpr const char* kSavedToPrefix = "Saved to ";

// What the caption's summary describes.
struct CaptionState
{
    ViewMode viewMode = ViewMode::Spectrum;
    int channelModeIndex = 0;
    int fftOrder = 13;
    float slope = 0.0f;
    float minDb = -90.0f;
    float maxDb = 3.0f;
};

juce::String viewModeName (ViewMode mode);
juce::String channelModeName (int channelModeIndex);
// "FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB"
juce::String analyserSummary (int fftOrder, float slope, float minDb, float maxDb);
// View, channel mode and, in spectrum view only, the analyser summary, joined by "  |  ".
juce::String summaryText (const CaptionState& state);

// The component with all its children at twice its size, whatever transform it is shown
// through; an invalid image for an empty component.
juce::Image renderContent (juce::Component& content);

// The picture below a caption strip of logo, "v" + version and the right-aligned summary,
// as an RGB image.
juce::Image compose (const juce::Image& content, const juce::String& version, const juce::String& summary);

// "Velmo-YYYYMMDD-HHMMSS.png" in local time.
juce::String fileNameFor (juce::Time time);
// That name in the folder, or the first free one with "(2)", "(3)", ... before ".png".
juce::File freeFileFor (const juce::File& folder, juce::Time time);

// Gives the complete file in the folder that name, or the first free numbered one, taking
// the name in one step: two exports in the same second, from two instances or processes,
// each get their own file and never write over each other or over anything already there.
// The published file, or the empty file when none could be taken. `complete` stays.
juce::File publish (const juce::File& complete, const juce::File& folder, juce::Time time);

// Writes the image as PNG through a hidden file beside the target that replaces the target
// only once complete, so a failed write leaves neither a partial picture nor the hidden file.
bool writePng (const juce::Image& image, const juce::File& target);

// Renders, composes and writes a snapshot of the content into `folder`, creating the folder,
// through a hidden file that is then published. The written file, or the empty file on any
// failure.
juce::File save (juce::Component& content, const juce::File& folder, const juce::String& version,
                 const juce::String& summary);

// The folder's parent's name, "/" and its own name; empty for the empty file.
juce::String folderLabel (const juce::File& folder);
// "Saved to " + the label, or "Snapshot saved" without one.
juce::String savedHintText (const juce::File& folder);
}
