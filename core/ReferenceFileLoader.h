#pragma once

#include "core/ReferencePlayer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

// Reads reference files on a worker thread of its own: scans a whole file (information, a
// waveform overview and its integrated loudness) and decodes loop regions into clips for the
// reference player. The owner starts it (low priority) and polls for results. Every request and
// every cancel starts a new generation; work of an older generation is thrown away.
//
// WAV and AIFF are read here through the framework's readers once their headers have been
// checked (PcmFileLayout); FLAC and Ogg Vorbis are decoded by the helper program beside this
// module (DecoderProcess), so that a decoder library failing on a damaged file cannot take the
// host down. Samples that are not finite, or beyond kMaxSampleMagnitude, are silenced as they
// are read, before the meter, the overview and the clip see them.
class ReferenceFileLoader : public juce::Thread
{
public:
    static constexpr int kOverviewBins = 2048;
    static constexpr int kChunkSamples = 32768;
    static constexpr double kMaxRegionSeconds = 60.0;
    static constexpr int kStopTimeoutMs = 4000;
    // The highest rate of real audio files; a header claiming more is corrupt, and a region of
    // it would need memory without bound.
    static constexpr double kMaxSampleRate = 768000.0;
    // The lowest host rate a region is resampled to; outside this and kMaxSampleRate no clip is made.
    static constexpr double kMinHostSampleRate = 8000.0;
    // +60 dBFS: no recording comes near it, and below it no sum of samples reaches infinity.
    static constexpr float kMaxSampleMagnitude = 1000.0f;

    enum class JobType : int32_t
    {
        None = 0,
        Scan = 1,
        Region = 2
    };

    struct Job
    {
        JobType type = JobType::None;
        juce::File file;
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        double hostSampleRate = 0.0;   // 0 or less keeps the file's rate
        int32_t generation = 0;
    };

    struct FileInfo
    {
        juce::String path;
        double lengthSeconds = 0.0;
        double sampleRate = 0.0;
        int32_t numChannels = 0;
        float integratedLufs = -100.0f;
        std::vector<float> peakMin;    // kOverviewBins each after a successful scan
        std::vector<float> peakMax;
        bool ok = false;
        juce::String error;            // empty on success
    };

    static constexpr const char* kUnreadableCaption = "Unsupported or unreadable file";
    static constexpr const char* kNoAudioCaption = "File contains no audio";

    // Decodes FLAC and Ogg Vorbis with the helper beside the module that holds this code ...
    ReferenceFileLoader();
    // ... or with this program (a missing one leaves those files unreadable).
    explicit ReferenceFileLoader (const juce::File& decoderProgram);
    ~ReferenceFileLoader() override;

    // Message thread. Each replaces a queued request and wakes the thread.
    void requestScan (const juce::File& file);
    void requestRegion (double startSeconds, double endSeconds, double hostSampleRate);

    // Message thread: drops the queued job, every job in flight and every result not yet taken.
    void cancel();

    // Message thread: the latest finished scan, once.
    bool takeScanResult (FileInfo& result);

    // Message thread: the latest decoded region, once (null when none is ready).
    std::unique_ptr<ReferencePlayer::Clip> takeClip();

    void run() override;

private:
    class Source;

    void runScan (const Job& scanJob);
    FileInfo scanFile (const juce::File& file, int32_t jobGeneration);
    void runRegion (const Job& regionJob);
    bool isCurrent (int32_t jobGeneration) const;
    bool shouldStop (int32_t jobGeneration) const;
    std::unique_ptr<Source> openSource (const juce::File& file, juce::int64 firstFrame, juce::int64 frameCount,
                                        int32_t jobGeneration);

    const juce::File decoder;
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;

    juce::CriticalSection lock;
    Job job;
    int32_t generation = 0;
    FileInfo currentFile;
    FileInfo lastScan;
    bool scanReady = false;
    std::unique_ptr<ReferencePlayer::Clip> readyClip;

    JUCE_DECLARE_NON_COPYABLE (ReferenceFileLoader)
};
