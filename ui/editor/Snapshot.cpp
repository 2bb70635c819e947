/*
 * Turns an editor component into a PNG with a caption strip and places it in a folder without ever
 * overwriting a file. save renders the content at kRenderScale and passes it to compose, which
 * draws it above a strip holding the logo, the version and the summary. writeTo streams the PNG
 * into a hidden TemporaryFile in the target folder, and publish then gives that finished file the
 * first free time-stamped name through claim. summaryText and its helpers build the caption from a
 * CaptionState, and folderLabel and savedHintText build the hint shown after a save.
 */
#include "ui/editor/Snapshot.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Logo.h"
#include "ui/look/Typography.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace Snapshot
{
namespace
{
    constexpr const char* kSeparator = "  |  ";
}

// Any value without its own case falls to "Spectrum" through the default.
juce::String viewModeName (ViewMode mode)
{
    switch (mode)
    {
        case ViewMode::Oscilloscope: return "Oscilloscope";
        case ViewMode::Waterfall:    return "Waterfall";
        case ViewMode::Spectrum:
        default:                     return "Spectrum";
    }
}

// Index 0 and any index without a case, including -1 for no selection, read as "Mid/Side".
juce::String channelModeName (int channelModeIndex)
{
    switch (channelModeIndex)
    {
        case 1:  return "Left/Right";
        case 2:  return "Tonal/Transient";
        case 3:  return "Mono (L+R)";
        default: return "Mid/Side";
    }
}

juce::String analyserSummary (int fftOrder, float slope, float minDb, float maxDb)
{
    // The order is clamped to 0..30 before the shift. Order 13 gives 1 << 13 = 8192, and a stored
    // order of 40 is shown as 1 << 30.
    const auto fftSize = (juce::int64) 1 << juce::jlimit (0, 30, fftOrder);
    // The dB limits are rounded to whole numbers and the slope keeps one decimal, so minDb -90.4,
    // maxDb 3.0 and slope 4.5 read "Slope 4.5 dB/oct  |  -90..3 dB".
    return "FFT " + juce::String (fftSize)
         + kSeparator + "Slope " + juce::String (slope, 1) + " dB/oct"
         + kSeparator + juce::String (juce::roundToInt (minDb)) + ".." + juce::String (juce::roundToInt (maxDb)) + " dB";
}

juce::String summaryText (const CaptionState& state)
{
    // Oscilloscope and waterfall captions carry only the two names; the analyser part is added for
    // the spectrum view alone.
    juce::StringArray parts { viewModeName (state.viewMode), channelModeName (state.channelModeIndex) };
    if (state.viewMode == ViewMode::Spectrum)
        parts.add (analyserSummary (state.fftOrder, state.slope, state.minDb, state.maxDb));
    // An empty part would leave two separators side by side in the joined text, so empty parts are
    // dropped first.
    parts.removeEmptyStrings();
    return parts.joinIntoString (kSeparator);
}

juce::Image renderContent (juce::Component& content)
{
    // A zero-sized component yields the invalid image that save checks with isValid, and nothing
    // is written.
    if (content.getWidth() <= 0 || content.getHeight() <= 0)
        return {};

    // The component's own transform (the UI scale) is not part of its snapshot.
    return content.createComponentSnapshot (content.getLocalBounds(), true, kRenderScale);
}

juce::Image compose (const juce::Image& content, const juce::String& version, const juce::String& summary)
{
    // The content arrives already scaled, so these are picture pixels. The strip is added below at
    // its fixed height and is not scaled: a 1000 x 600 picture gives a 1000 x 660 image.
    const int width = content.getWidth();
    const int height = content.getHeight();

    // RGB without alpha, so every pixel must be painted here. The background fill under the
    // content is what shows wherever the content is see-through.
    juce::Image image (juce::Image::RGB, width, height + kStripHeight, false);
    juce::Graphics g (image);

    // The content is see-through wherever no child paints; the window shows its background there.
    g.setColour (ColorPalette::background);
    g.fillRect (0, 0, width, height);
    g.drawImageAt (content, 0, 0);

    // The strip gets the background colour, then a one-pixel border line along its top edge at row
    // `height`.
    g.setColour (ColorPalette::background);
    g.fillRect (0, height, width, kStripHeight);
    g.setColour (ColorPalette::border);
    g.fillRect (0, height, width, 1);

    // This Logo exists only to be snapshotted at scale 1 into the strip's left kLogoWidth pixels.
    // It is never added to a window.
    Logo logo;
    logo.setBounds (0, 0, kLogoWidth, kStripHeight);
    g.drawImageAt (logo.createComponentSnapshot (logo.getLocalBounds(), true, 1.0f), 0, height);

    const auto font = Typography::makeFixedFont (kCaptionFontHeight);
    g.setFont (font);

    const auto versionText = "v" + version;
    // The width is rounded up so the version text is not cut. The summary starts kSummaryGap to
    // its right: a 60-pixel version gives summaryX = 244 + 60 + 24 = 328.
    const int versionWidth = (int) std::ceil (JuceCompat::getStringWidth (font, versionText));
    g.setColour (ColorPalette::textDimmed);
    g.drawText (versionText, kVersionX, height, versionWidth, kStripHeight, juce::Justification::centredLeft, false);

    const int summaryX = kVersionX + versionWidth + kSummaryGap;
    // The summary is drawn only if room is left before the right margin. It is right-aligned in
    // that room and ends in an ellipsis when too long, the last drawText argument.
    if (summary.isNotEmpty() && summaryX < width - kRightMargin)
    {
        g.setColour (ColorPalette::textMuted);
        g.drawText (summary, summaryX, height, width - kRightMargin - summaryX, kStripHeight,
                    juce::Justification::centredRight, true);
    }

    return image;
}

juce::String fileNameFor (juce::Time time)
{
    // The name changes only once per second, so two saves in the same second share it and need the
    // numbered names below.
    return "Velmo-" + time.formatted ("%Y%m%d-%H%M%S") + ".png";
}

namespace
{
    // Far more than a second can hold; only a broken folder gets there.
    constexpr int kMaxNumber = 10000;

    // The stem is the name without ".png". Number 1, or anything lower, gives the bare name; 2
    // gives stem + "(2).png".
    juce::File numberedFile (const juce::File& folder, juce::Time time, int number)
    {
        const auto stem = fileNameFor (time).upToLastOccurrenceOf (".png", false, false);
        return folder.getChildFile (number <= 1 ? stem + ".png" : stem + "(" + juce::String (number) + ").png");
    }

    bool writeTo (const juce::Image& image, const juce::File& file)
    {
        juce::FileOutputStream stream (file, kStreamBufferSize);
        if (! stream.openedOk())
            return false;

        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, stream))
            return false;

        // Flushing first makes a write error still held in the buffer show up in getStatus.
        stream.flush();
        return stream.getStatus().wasOk();
    }

    // taken: the name now holds the picture. inUse: something already has the name, so the next
    // number is tried. failed: any other error, so publish stops.
    enum class Claim
    {
        taken,
        inUse,
        failed
    };

    // Gives the complete file the target's name unless something has that name already, in
    // one step that no other writer can come between. A file system without hard links gets
    // an empty file created exclusively, which holds the name until the picture replaces it.
    Claim claim (const juce::File& complete, const juce::File& target)
    {
        const auto from = complete.getFullPathName();
        const auto to = target.getFullPathName();
        // link creates the target name for the complete file's data and fails with EEXIST if the
        // name exists. The check and the creation are one step, so no other writer can take the
        // name between them.
        if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
            return Claim::taken;
        if (errno == EEXIST)
            return Claim::inUse;

        // Reached when link fails for a reason other than EEXIST. O_EXCL creates the placeholder
        // only if the name is free, so EEXIST here also means the name is taken.
        const auto fd = ::open (to.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno == EEXIST ? Claim::inUse : Claim::failed;
        ::close (fd);

        // rename puts the complete file in place of the empty placeholder. If it fails, the
        // placeholder is removed so no empty file is left under the name.
        if (std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0)
            return Claim::taken;
        ::unlink (to.toRawUTF8());
        return Claim::failed;
    }
}

juce::File freeFileFor (const juce::File& folder, juce::Time time)
{
    // It only checks that names exist, trying 1, 2, 3 and so on. Nothing is reserved, so two
    // callers may get the same answer.
    auto file = numberedFile (folder, time, 1);
    for (int n = 2; file.exists(); ++n)
        file = numberedFile (folder, time, n);
    return file;
}

juce::File publish (const juce::File& complete, const juce::File& folder, juce::Time time)
{
    // Numbers are tried in order. If the bare name and "(2)" are taken, the result is stem +
    // "(3).png". A failure other than a taken name ends the search at once.
    for (int n = 1; n <= kMaxNumber; ++n)
    {
        const auto target = numberedFile (folder, time, n);
        switch (claim (complete, target))
        {
            case Claim::taken:  return target;
            case Claim::inUse:  continue;
            case Claim::failed: return {};
        }
    }
    // All kMaxNumber names are in use, and the empty file reports the failure.
    return {};
}

bool writePng (const juce::Image& image, const juce::File& target)
{
    // Deleted again by its destructor unless it has replaced the target.
    juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);
    // The && stops at a failed PNG write, so the target is not touched, and the TemporaryFile
    // destructor removes the partial file.
    return writeTo (image, partial.getFile()) && partial.overwriteTargetFileWithTemporary();
}

juce::File save (juce::Component& content, const juce::File& folder, const juce::String& version,
                 const juce::String& summary)
{
    const auto picture = renderContent (content);
    if (! picture.isValid())
        return {};

    const auto image = compose (picture, version, summary);

    // An empty folder gives an empty result. createDirectory also succeeds when the folder already
    // exists.
    if (folder == juce::File() || ! folder.createDirectory())
        return {};

    // Written whole under a hidden name first, so no one ever sees a partial picture; the
    // hidden file goes when this ends, the published name stays.
    const auto time = juce::Time::getCurrentTime();
    // The hidden file is named after the bare target, so it sits in the same folder as the
    // published name. Both link and rename need the two names on one file system.
    juce::TemporaryFile partial (numberedFile (folder, time, 1), juce::TemporaryFile::useHiddenFile);
    if (! writeTo (image, partial.getFile()))
        return {};
    // The same time is used as for the hidden file, so the name matches the moment of saving.
    return publish (partial.getFile(), folder, time);
}

juce::String folderLabel (const juce::File& folder)
{
    // An empty label makes savedHintText fall back to the plain saved hint.
    if (folder == juce::File())
        return {};
    // For example, a folder "/a/b/Snaps" gives "b/Snaps".
    return folder.getParentDirectory().getFileName() + "/" + folder.getFileName();
}

juce::String savedHintText (const juce::File& folder)
{
    const auto label = folderLabel (folder);
    return label.isEmpty() ? juce::String (kSavedHint) : kSavedToPrefix + label;
}
}
