#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

// Plays a decoded region of a reference file in a loop on the audio thread. Clips reach the
// audio thread only through atomic pointer slots; the audio thread neither allocates nor frees
// one: a clip it gives up is parked in `trash` (freed by the message thread) or in a retirement
// slot (moved on to `trash` later, or freed by the destructor).
class ReferencePlayer
{
public:
    static constexpr int kRetiredSlots = 4;

    // A decoded loop region: two channels at the host rate.
    struct Clip
    {
        virtual ~Clip() = default;

        juce::AudioBuffer<float> buffer;
        double startSeconds = 0.0;   // where the region starts in the file
        float fileLufs = -100.0f;    // integrated loudness of the whole file
    };

    ReferencePlayer() = default;
    ~ReferencePlayer();

    // No block may run meanwhile.
    void prepare (double newSampleRate);

    // Audio thread. Writes numSamples of the reference into channels 0 and 1 of `destination`
    // and returns true, or returns false (writing nothing) when there is no playable clip.
    bool render (juce::AudioBuffer<float>& destination, int numSamples) noexcept;

    // Message thread. The clip starts playing at the next rendered block; a clip handed over
    // earlier and not yet taken is deleted.
    void handOverClip (std::unique_ptr<Clip> clip);

    // Message thread: frees the clip the audio thread last gave up. Call it regularly.
    void freeTrash();

    // Message thread: forget every clip at once; the clips in play are given up at the next block.
    void clearClip();

    // Audio thread: parks a clip given up while `trash` is full in the first empty retirement
    // slot. The caller makes sure one is empty.
    void retire (Clip* clip) noexcept;

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    // Written by the reference panel.
    std::atomic<bool> playing { false };
    std::atomic<float> gainDb { 0.0f };

    // Written on the message thread by the hand-over and the clear.
    std::atomic<int> hasClip { 0 };
    std::atomic<float> clipLufs { -100.0f };

    // Published by the audio thread after each rendered block.
    std::atomic<int> playPosition { 0 };
    std::atomic<double> playRegionStart { 0.0 };

private:
    void giveUp (Clip* clip) noexcept;
    int freeParkingSlots() const noexcept;
    bool fadeHasEndedAtZero() const noexcept;

    std::atomic<Clip*> pending { nullptr };
    std::atomic<bool> clearRequested { false };
    std::atomic<Clip*> trash { nullptr };

    // Audio thread only (and the destructor).
    Clip* current = nullptr;
    Clip* next = nullptr;
    std::array<Clip*, kRetiredSlots> retired {};
    int position = 0;
    bool switching = false;

    std::atomic<double> sampleRate { 44100.0 };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainRamp { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (ReferencePlayer)
};
