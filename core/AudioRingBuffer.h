#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

// Carries a view's audio from the audio thread to the message thread: one writer (push) and
// one reader (drain and everything else), no lock. The writer copies each block into two
// preallocated FIFOs; the reader drains them into circular histories that it owns.
class AudioRingBuffer
{
public:
    AudioRingBuffer (int fifoSize, int historySize);

    // Writer (audio thread). Never waits or allocates. Writes as much of the block as fits,
    // keeping one slot free; when the reader falls behind the block's newest samples are lost.
    // A mono block feeds both sides.
    void push (const juce::AudioBuffer<float>& block) noexcept;

    // Reader: moves every waiting sample into the histories and returns how many moved. When
    // more arrive than a history holds, only the newest remain.
    int drain() noexcept;

    // Reader: discards every waiting sample; the histories stay as they are.
    void drainSilently() noexcept;

    // Reader: changes the FIFO size in use (at most the size it was built with, never
    // reallocated). Waiting samples are lost. Waits, at most for one push, until a push
    // already in flight has finished, so that no push ever runs against the old size.
    void setWorkingSize (int newSize) noexcept;

    // Reader: new histories of newSize zeros, written from slot 0 on. Allocates.
    void resizeHistory (int newSize);

    int getWorkingSize() const noexcept { return fifo.getTotalSize(); }
    int getNumReady() const noexcept { return fifo.getNumReady(); }
    bool isAccepting() const noexcept { return accepting.load(); }

    const float* getHistoryL() const noexcept { return historyL.data(); }
    const float* getHistoryR() const noexcept { return historyR.data(); }
    int getHistorySize() const noexcept { return historySize; }
    // The slot the next drained sample goes to, which is also the oldest sample.
    int getHistoryWritePos() const noexcept { return historyWritePos; }

private:
    std::atomic<bool> accepting { true };
    // Raised by the writer around every push; the reader waits for it to fall before it
    // touches the FIFO bookkeeping.
    std::atomic<bool> pushInFlight { false };
    juce::AbstractFifo fifo;
    const int fifoCapacity;
    std::vector<float> fifoL, fifoR;
    std::vector<float> historyL, historyR;
    int historyWritePos = 0;
    int historySize = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioRingBuffer)
};
