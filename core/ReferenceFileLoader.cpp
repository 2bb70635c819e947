#include "core/ReferenceFileLoader.h"

#include "core/DecoderProcess.h"
#include "core/LufsMeter.h"
#include "core/PcmFileLayout.h"
#include "core/RegularFileInputStream.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Reads an opened regular file with the IDs of the chunks to hide from a reader blanked out.
class ChunkHidingInputStream : public RegularFileInputStream
{
public:
    using RegularFileInputStream::RegularFileInputStream;

    // `chunkIds`: the positions of four-byte chunk IDs, in order.
    void hide (std::vector<juce::int64> chunkIds) { hidden = std::move (chunkIds); }

    int read (void* destination, int maxBytesToRead) override
    {
        const auto start = getPosition();
        const auto total = RegularFileInputStream::read (destination, maxBytesToRead);
        const auto end = start + total;
        auto* out = static_cast<char*> (destination);
        for (auto id = std::lower_bound (hidden.begin(), hidden.end(), start - 3); id != hidden.end() && *id < end; ++id)
            for (auto at = std::max (*id, start); at < std::min (*id + 4, end); ++at)
                out[at - start] = '-';
        return total;
    }

private:
    std::vector<juce::int64> hidden;
};

// The overview is gathered in finer bins over the stated length, to be spread over all of its
// width when a decoded stream ends early.
constexpr int kSubBinsPerBin = 16;
constexpr int kSubBins = ReferenceFileLoader::kOverviewBins * kSubBinsPerBin;

void silenceDamagedSamples (float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        if (! (std::abs (samples[i]) <= ReferenceFileLoader::kMaxSampleMagnitude))
            samples[i] = 0.0f;
}
} // namespace

// Frames of the first two channels of a file, read in order from a chosen frame on: through a
// checked framework reader, or from the decoder helper.
class ReferenceFileLoader::Source
{
public:
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 lengthInSamples = 0;

    int readChannels() const noexcept { return std::min (numChannels, 2); }

    // Up to `count` frames, damaged samples silenced. Returns the frames read, 0 at the end, -1
    // when the file turned out unreadable or the job was stopped.
    int read (float* const* destinations, int count)
    {
        int got = 0;
        if (process != nullptr)
        {
            got = process->read (destinations, count);
        }
        else
        {
            got = static_cast<int> (std::min<juce::int64> (count, end - position));
            if (got > 0)
                reader->read (destinations, readChannels(), position, got);
            position += std::max (0, got);
        }

        for (int channel = 0; channel < readChannels() && got > 0; ++channel)
            silenceDamagedSamples (destinations[channel], got);
        return got;
    }

    // Whether everything read came from a decode that ended cleanly.
    bool finish() { return process == nullptr || process->finish(); }

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 position = 0, end = 0;
    std::unique_ptr<DecoderProcess> process;
};

ReferenceFileLoader::ReferenceFileLoader() : ReferenceFileLoader (DecoderProcess::findBesideThisModule()) {}

ReferenceFileLoader::ReferenceFileLoader (const juce::File& decoderProgram)
    : juce::Thread ("Velmo Reference Loader"), decoder (decoderProgram)
{
}

ReferenceFileLoader::~ReferenceFileLoader()
{
    signalThreadShouldExit();
    notify();
    stopThread (kStopTimeoutMs);
}

void ReferenceFileLoader::requestScan (const juce::File& file)
{
    {
        const juce::ScopedLock sl (lock);
        ++generation;
        job = {};
        job.type = JobType::Scan;
        job.file = file;
        job.generation = generation;
    }
    notify();
}

void ReferenceFileLoader::requestRegion (double startSeconds, double endSeconds, double hostSampleRate)
{
    {
        const juce::ScopedLock sl (lock);
        ++generation;
        job.type = JobType::Region;
        job.file = currentFile.path.isNotEmpty() ? juce::File (currentFile.path) : juce::File();
        job.startSeconds = startSeconds;
        job.endSeconds = endSeconds;
        job.hostSampleRate = hostSampleRate;
        job.generation = generation;
    }
    notify();
}

void ReferenceFileLoader::cancel()
{
    std::unique_ptr<ReferencePlayer::Clip> dropped;
    {
        const juce::ScopedLock sl (lock);
        ++generation;
        job = {};
        currentFile = {};
        lastScan = {};
        scanReady = false;
        dropped = std::move (readyClip);
    }
}

bool ReferenceFileLoader::takeScanResult (FileInfo& result)
{
    const juce::ScopedLock sl (lock);
    if (! scanReady)
        return false;
    result = lastScan;
    scanReady = false;
    return true;
}

std::unique_ptr<ReferencePlayer::Clip> ReferenceFileLoader::takeClip()
{
    const juce::ScopedLock sl (lock);
    return std::move (readyClip);
}

bool ReferenceFileLoader::isCurrent (int32_t jobGeneration) const
{
    const juce::ScopedLock sl (lock);
    return jobGeneration == generation;
}

bool ReferenceFileLoader::shouldStop (int32_t jobGeneration) const
{
    return threadShouldExit() || ! isCurrent (jobGeneration);
}

std::unique_ptr<ReferenceFileLoader::Source> ReferenceFileLoader::openSource (const juce::File& file, juce::int64 firstFrame,
                                                                              juce::int64 frameCount, int32_t jobGeneration)
{
    RegularFile opened (file);
    if (! opened.isOpen())
        return nullptr;

    // The extension picks the format, as the framework's format manager does.
    const auto extension = file.getFileExtension().toLowerCase();
    auto source = std::make_unique<Source>();
    if (extension == ".flac" || extension == ".ogg")
    {
        const auto flac = extension == ".flac";
        auto process = DecoderProcess::start (decoder, opened.descriptor(),
                                              flac ? velmo::decoder::kFlacFormat : velmo::decoder::kOggFormat,
                                              firstFrame, frameCount, [this, jobGeneration] { return shouldStop (jobGeneration); });
        if (process == nullptr)
            return nullptr;

        const auto& header = process->getHeader();
        const auto maxChannels = flac ? velmo::decoder::kMaxFlacChannels : velmo::decoder::kMaxVorbisChannels;
        if (header.numChannels > maxChannels || ! (header.sampleRate > 0.0 && header.sampleRate <= kMaxSampleRate))
            return nullptr;

        source->sampleRate = header.sampleRate;
        source->numChannels = static_cast<int> (header.numChannels);
        source->lengthInSamples = header.lengthInFrames;
        source->process = std::move (process);
        return source;
    }

    const auto wav = extension == ".wav" || extension == ".bwf";
    if (! wav && extension != ".aiff" && extension != ".aif")
        return nullptr;

    auto stream = std::make_unique<ChunkHidingInputStream> (opened);
    auto layout = PcmFileLayout::read (*stream, wav ? PcmFileLayout::Kind::Wav : PcmFileLayout::Kind::Aiff);
    if (! layout.ok)
        return nullptr;
    stream->hide (std::move (layout.hiddenChunks));
    stream->setPosition (0);

    juce::AudioFormat& format = wav ? static_cast<juce::AudioFormat&> (wavFormat) : aiffFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    // The reader must have taken the header as it was checked.
    if (reader == nullptr || static_cast<int> (reader->numChannels) != layout.numChannels
        || static_cast<int> (reader->bitsPerSample) != layout.bitsPerSample
        || reader->usesFloatingPointData != layout.floatingPoint || reader->lengthInSamples != layout.statedFrames
        || ! (reader->sampleRate > 0.0 && reader->sampleRate <= kMaxSampleRate))
        return nullptr;

    // A header stating more than the file holds is read as far as the file goes, as a
    // recording cut short is.
    reader->lengthInSamples = std::max<juce::int64> (0, std::min (layout.statedFrames, layout.framesPresent));
    // The same bound as a decoded stream's, within which the scan's arithmetic on positions
    // holds (a sparse file can be far larger than any recording).
    if (reader->lengthInSamples > DecoderProcess::kMaxFrames)
        return nullptr;

    source->sampleRate = reader->sampleRate;
    source->numChannels = layout.numChannels;
    source->lengthInSamples = reader->lengthInSamples;
    source->position = std::min (firstFrame, source->lengthInSamples);
    source->end = std::min (source->lengthInSamples, firstFrame + frameCount);
    source->reader = std::move (reader);
    return source;
}

void ReferenceFileLoader::run()
{
    while (! threadShouldExit())
    {
        Job taken;
        {
            const juce::ScopedLock sl (lock);
            taken = job;
            job.type = JobType::None;
        }

        switch (taken.type)
        {
            case JobType::Scan:   runScan (taken); break;
            case JobType::Region: runRegion (taken); break;
            case JobType::None:   wait (-1); break;
        }
    }
}

void ReferenceFileLoader::runScan (const Job& scanJob)
{
    auto info = scanFile (scanJob.file, scanJob.generation);

    const juce::ScopedLock sl (lock);
    if (scanJob.generation != generation || threadShouldExit())
        return;
    lastScan = info;
    scanReady = true;
    if (info.ok)
        currentFile = std::move (info);
}

ReferenceFileLoader::FileInfo ReferenceFileLoader::scanFile (const juce::File& file, int32_t jobGeneration)
{
    FileInfo info;
    info.path = file.getFullPathName();

    auto source = openSource (file, 0, DecoderProcess::kMaxFrames, jobGeneration);
    if (source == nullptr)
    {
        info.error = kUnreadableCaption;
        return info;
    }

    // What the file states; a decoded stream may end before it, and the overview is then
    // spread over what there was.
    const auto stated = source->lengthInSamples;
    if (stated < 1)
    {
        info.error = kNoAudioCaption;
        return info;
    }

    const auto readChannels = source->readChannels();
    std::vector<float> subMin (kSubBins, 0.0f), subMax (kSubBins, 0.0f);
    LufsMeter meter;
    meter.prepare (source->sampleRate);
    juce::AudioBuffer<float> work (2, kChunkSamples);

    juce::int64 position = 0;
    while (position < stated)
    {
        if (shouldStop (jobGeneration))
            return info;

        const auto wanted = static_cast<int> (std::min<juce::int64> (kChunkSamples, stated - position));
        work.setSize (2, wanted, false, false, true);
        const auto count = source->read (work.getArrayOfWritePointers(), wanted);
        if (count < 0)
        {
            info.error = kUnreadableCaption;
            return info;
        }
        if (count == 0)
            break;

        work.setSize (2, count, true, false, true);
        if (readChannels == 1)
            work.copyFrom (1, 0, work, 0, 0, count);

        meter.process (work);

        const auto* left = work.getReadPointer (0);
        const auto* right = work.getReadPointer (1);
        for (int j = 0; j < count; ++j)
        {
            const auto bin = static_cast<size_t> ((position + j) * kSubBins / stated);
            const auto m = (left[j] + right[j]) * 0.5f;
            subMin[bin] = std::min (subMin[bin], m);
            subMax[bin] = std::max (subMax[bin], m);
        }
        position += count;
    }

    if (! source->finish())
    {
        info.error = kUnreadableCaption;
        return info;
    }
    info.numChannels = static_cast<int32_t> (source->numChannels);
    info.sampleRate = source->sampleRate;
    source.reset(); // a decoder helper is gone before anything is published

    // Stated audio of which nothing decodes is damage, not an empty file.
    const auto length = position;
    if (length < 1)
    {
        info.error = kUnreadableCaption;
        return info;
    }

    // Sub-bins fall whole into overview bins when the file held what it stated; otherwise each
    // goes where its first sample falls in the length there was.
    info.peakMin.assign (kOverviewBins, 0.0f);
    info.peakMax.assign (kOverviewBins, 0.0f);
    const auto lastSubBin = (length - 1) * kSubBins / stated;
    for (juce::int64 sub = 0; sub <= lastSubBin; ++sub)
    {
        const auto firstSample = (sub * stated + kSubBins - 1) / kSubBins;
        const auto bin = static_cast<size_t> (length == stated ? sub / kSubBinsPerBin
                                                               : std::min<juce::int64> (kOverviewBins - 1, firstSample * kOverviewBins / length));
        info.peakMin[bin] = std::min (info.peakMin[bin], subMin[static_cast<size_t> (sub)]);
        info.peakMax[bin] = std::max (info.peakMax[bin], subMax[static_cast<size_t> (sub)]);
    }

    // The meter gates once per second; its last second, and a short file altogether, would
    // otherwise be missing from a value that stands for the whole file.
    meter.updateIntegratedNow();
    info.ok = true;
    info.lengthSeconds = static_cast<double> (length) / info.sampleRate;
    info.integratedLufs = meter.getIntegratedLufs();
    return info;
}

void ReferenceFileLoader::runRegion (const Job& regionJob)
{
    FileInfo file;
    {
        const juce::ScopedLock sl (lock);
        file = currentFile;
    }
    if (! file.ok || file.path != regionJob.file.getFullPathName())
        return;

    const auto sourceRate = file.sampleRate;
    auto targetRate = regionJob.hostSampleRate;
    if (targetRate <= 0.0)
        targetRate = sourceRate;
    else if (! (targetRate >= kMinHostSampleRate && targetRate <= kMaxSampleRate))
        return; // not a rate any host runs at: a clip at it would play at the wrong speed or not fit

    auto start = regionJob.startSeconds;
    auto end = regionJob.endSeconds;
    if (start < 0.0)
    {
        if (end < 0.0)
            return;
        start = 0.0;
    }
    else
    {
        start = std::min (start, file.lengthSeconds);
        if (start > end)
            return;
    }
    end = std::min (end, file.lengthSeconds);
    if (end - start > kMaxRegionSeconds)
        end = start + kMaxRegionSeconds;
    if (start >= end)
        return;

    // At most 60 s at the highest rate, so the count fits; a region that is not a number gives none.
    const auto wantedSamples = std::floor ((end - start) * sourceRate);
    if (! (wantedSamples >= 1.0))
        return;
    const auto numSamples = static_cast<int> (wantedSamples);
    const auto firstSample = static_cast<juce::int64> (std::floor (sourceRate * start));

    auto source = openSource (regionJob.file, firstSample, numSamples, regionJob.generation);
    // The file is opened anew and may have changed since its scan.
    if (source == nullptr || source->sampleRate != sourceRate)
        return;

    juce::AudioBuffer<float> decoded (2, numSamples);
    decoded.clear();
    for (int done = 0; done < numSamples;)
    {
        if (shouldStop (regionJob.generation))
            return;

        float* destinations[2] = { decoded.getWritePointer (0, done), decoded.getWritePointer (1, done) };
        const auto count = source->read (destinations, std::min (kChunkSamples, numSamples - done));
        if (count < 0)
            return;
        if (count == 0)
            break;
        done += count;
    }
    const auto readChannels = source->readChannels();
    if (! source->finish())
        return;
    source.reset();

    if (readChannels == 1)
        decoded.copyFrom (1, 0, decoded, 0, 0, numSamples);

    if (shouldStop (regionJob.generation))
        return;

    auto clip = std::make_unique<ReferencePlayer::Clip>();
    clip->startSeconds = start;
    clip->fileLufs = file.integratedLufs;

    if (std::abs (sourceRate - targetRate) < 1.0e-6)
    {
        clip->buffer = std::move (decoded);
    }
    else
    {
        const auto ratio = sourceRate / targetRate;
        // n / ratio, evaluated so that a whole result (60 s at 48 kHz to 44.1 kHz) stays whole.
        const auto outSamples = std::max (1, static_cast<int> (std::floor (numSamples * targetRate / sourceRate)));
        clip->buffer.setSize (2, outSamples);
        clip->buffer.clear();
        for (int channel = 0; channel < 2; ++channel)
        {
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio, decoded.getReadPointer (channel), clip->buffer.getWritePointer (channel),
                                  outSamples, numSamples, 0);
        }
    }

    std::unique_ptr<ReferencePlayer::Clip> replaced;
    const juce::ScopedLock sl (lock);
    if (regionJob.generation != generation)
        return; // the clip goes with this scope
    replaced = std::move (readyClip);
    readyClip = std::move (clip);
}
