#include "core/ReferenceFileLoader.h"

#include "core/LufsMeter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads a regular file through a descriptor checked at open. A FIFO or a device named as a
// reference would otherwise block the loader in open() or read() for good; opening without
// blocking and checking the opened descriptor leaves no gap between the check and the use.
class RegularFileInputStream : public juce::InputStream
{
public:
    static std::unique_ptr<juce::InputStream> open (const juce::File& file)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;

        struct stat info {};
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return nullptr;
        }

        const auto flags = ::fcntl (fd, F_GETFL);
        if (flags != -1)
            ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

        return std::unique_ptr<juce::InputStream> (new RegularFileInputStream (fd, static_cast<juce::int64> (info.st_size)));
    }

    ~RegularFileInputStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = std::max<juce::int64> (0, newPosition);
        return true;
    }

    int read (void* destination, int maxBytesToRead) override
    {
        auto* out = static_cast<char*> (destination);
        int total = 0;
        while (total < maxBytesToRead)
        {
            const auto got = ::pread (fd, out + total, static_cast<size_t> (maxBytesToRead - total),
                                      static_cast<off_t> (position));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += static_cast<int> (got);
            position += got;
        }
        return total;
    }

private:
    RegularFileInputStream (int descriptor, juce::int64 totalLength) : fd (descriptor), length (totalLength) {}

    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

ReferenceFileLoader::ReferenceFileLoader() : juce::Thread ("Velmo Reference Loader")
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::FlacAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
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

std::unique_ptr<juce::AudioFormatReader> ReferenceFileLoader::openReader (const juce::File& file)
{
    // As the format manager does for a file: each format that claims the extension gets a try.
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
    {
        auto* format = formatManager.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto stream = RegularFileInputStream::open (file);
        if (stream == nullptr)
            return nullptr;

        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return nullptr;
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
    FileInfo info;
    info.path = scanJob.file.getFullPathName();

    auto reader = openReader (scanJob.file);
    if (reader == nullptr || reader->sampleRate > kMaxSampleRate)
    {
        info.error = kUnreadableCaption;
    }
    else if (! (reader->sampleRate > 0.0) || reader->lengthInSamples < 1 || reader->numChannels < 1)
    {
        info.error = kNoAudioCaption;
    }
    else
    {
        const auto length = reader->lengthInSamples;
        const auto readChannels = static_cast<int> (std::min (reader->numChannels, 2u));

        info.numChannels = static_cast<int32_t> (reader->numChannels);
        info.sampleRate = reader->sampleRate;
        info.lengthSeconds = static_cast<double> (length) / reader->sampleRate;
        info.peakMin.assign (kOverviewBins, 0.0f);
        info.peakMax.assign (kOverviewBins, 0.0f);

        LufsMeter meter;
        meter.prepare (reader->sampleRate);
        juce::AudioBuffer<float> work (2, kChunkSamples);

        for (juce::int64 position = 0; position < length;)
        {
            if (threadShouldExit() || ! isCurrent (scanJob.generation))
                return;

            const auto count = static_cast<int> (std::min<juce::int64> (kChunkSamples, length - position));
            work.setSize (2, count, false, false, true);
            reader->read (work.getArrayOfWritePointers(), readChannels, position, count);
            if (readChannels == 1)
                work.copyFrom (1, 0, work, 0, 0, count);

            meter.process (work);

            const auto* left = work.getReadPointer (0);
            const auto* right = work.getReadPointer (1);
            for (int j = 0; j < count; ++j)
            {
                const auto bin = static_cast<size_t> (juce::jlimit<juce::int64> (
                    0, kOverviewBins - 1, (position + j) * kOverviewBins / length));
                const auto m = (left[j] + right[j]) * 0.5f;
                info.peakMin[bin] = std::min (info.peakMin[bin], m);
                info.peakMax[bin] = std::max (info.peakMax[bin], m);
            }
            position += count;
        }

        // The meter gates once per second; its last second, and a short file altogether, would
        // otherwise be missing from a value that stands for the whole file.
        meter.updateIntegratedNow();
        info.ok = true;
        info.integratedLufs = meter.getIntegratedLufs();
    }

    const juce::ScopedLock sl (lock);
    if (scanJob.generation != generation)
        return;
    lastScan = info;
    scanReady = true;
    if (info.ok)
        currentFile = std::move (info);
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

    auto reader = openReader (regionJob.file);
    // The file is opened anew and may have changed since its scan.
    if (reader == nullptr || ! (reader->sampleRate > 0.0 && reader->sampleRate <= kMaxSampleRate))
        return;

    const auto sourceRate = reader->sampleRate;
    const auto targetRate = regionJob.hostSampleRate > 0.0 ? regionJob.hostSampleRate : sourceRate;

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
    const auto readChannels = static_cast<int> (std::min (reader->numChannels, 2u));
    juce::AudioBuffer<float> decoded (2, numSamples);
    decoded.clear();

    for (int done = 0; done < numSamples;)
    {
        if (threadShouldExit() || ! isCurrent (regionJob.generation))
            return;

        const auto count = std::min (kChunkSamples, numSamples - done);
        float* destinations[2] = { decoded.getWritePointer (0, done), decoded.getWritePointer (1, done) };
        reader->read (destinations, readChannels, firstSample + done, count);
        done += count;
    }
    if (readChannels == 1)
        decoded.copyFrom (1, 0, decoded, 0, 0, numSamples);

    if (threadShouldExit() || ! isCurrent (regionJob.generation))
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
