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

    ReferenceFileLoader();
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
    void runScan (const Job& scanJob);
    void runRegion (const Job& regionJob);
    bool isCurrent (int32_t jobGeneration) const;
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file);

    juce::AudioFormatManager formatManager;

    juce::CriticalSection lock;
    Job job;
    int32_t generation = 0;
    FileInfo currentFile;
    FileInfo lastScan;
    bool scanReady = false;
    std::unique_ptr<ReferencePlayer::Clip> readyClip;

    JUCE_DECLARE_NON_COPYABLE (ReferenceFileLoader)
};
