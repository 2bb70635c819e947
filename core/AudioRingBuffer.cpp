#include "core/AudioRingBuffer.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
int atLeastOne (int size) noexcept { return std::max (1, size); }
}

AudioRingBuffer::AudioRingBuffer (int fifoSize, int historySizeToUse)
    : fifo (atLeastOne (fifoSize)),
      fifoCapacity (atLeastOne (fifoSize)),
      fifoL (static_cast<size_t> (fifoCapacity), 0.0f),
      fifoR (static_cast<size_t> (fifoCapacity), 0.0f)
{
    resizeHistory (historySizeToUse);
}

void AudioRingBuffer::push (const juce::AudioBuffer<float>& block) noexcept
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    // Announce the push before looking at the flag; with the reader clearing the flag before
    // looking at this one (both sequentially consistent), either this push sees the flag
    // cleared or the reader sees the push and waits for it.
    pushInFlight.store (true);
    if (accepting.load())
    {
        const float* left = block.getReadPointer (0);
        const float* right = numChannels > 1 ? block.getReadPointer (1) : left;
        if (left != nullptr && right != nullptr)
        {
            int start1, size1, start2, size2;
            fifo.prepareToWrite (numSamples, start1, size1, start2, size2);
            const auto bytes = [] (int n) { return static_cast<size_t> (n) * sizeof (float); };
            if (size1 > 0)
            {
                std::memcpy (fifoL.data() + start1, left, bytes (size1));
                std::memcpy (fifoR.data() + start1, right, bytes (size1));
            }
            if (size2 > 0)
            {
                std::memcpy (fifoL.data() + start2, left + size1, bytes (size2));
                std::memcpy (fifoR.data() + start2, right + size1, bytes (size2));
            }
            if (size1 + size2 > 0)
                fifo.finishedWrite (size1 + size2);
        }
    }
    pushInFlight.store (false);
}

int AudioRingBuffer::drain() noexcept
{
    const int available = fifo.getNumReady();
    if (available <= 0)
        return 0;

    int start1, size1, start2, size2;
    fifo.prepareToRead (available, start1, size1, start2, size2);

    const bool historyUsable = historySize > 0 && historyWritePos >= 0 && historyWritePos < historySize;
    if (! historyUsable)
    {
        fifo.finishedRead (size1 + size2);
        return 0;
    }

    // Only the newest historySize samples can survive, so older ones are not copied at all.
    const auto copyRun = [this] (int fifoStart, int count)
    {
        const int skip = std::max (0, count - historySize);
        historyWritePos = (historyWritePos + skip) % historySize;
        fifoStart += skip;
        count -= skip;
        while (count > 0)
        {
            const int run = std::min (count, historySize - historyWritePos);
            const auto bytes = static_cast<size_t> (run) * sizeof (float);
            std::memcpy (historyL.data() + historyWritePos, fifoL.data() + fifoStart, bytes);
            std::memcpy (historyR.data() + historyWritePos, fifoR.data() + fifoStart, bytes);
            historyWritePos = (historyWritePos + run) % historySize;
            fifoStart += run;
            count -= run;
        }
    };
    copyRun (start1, size1);
    copyRun (start2, size2);

    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}

void AudioRingBuffer::drainSilently() noexcept
{
    fifo.finishedRead (fifo.getNumReady());
}

void AudioRingBuffer::setWorkingSize (int newSize) noexcept
{
    accepting.store (false);

    // A push that saw the flag still set may be copying right now. Letting it finish against
    // the old size is the only way its write index cannot land beyond the new one.
    for (int spins = 0; pushInFlight.load(); ++spins)
        if (spins > 64)
            std::this_thread::yield();

    fifo.reset();
    fifo.setTotalSize (std::clamp (newSize, 1, fifoCapacity));
    fifo.reset();
    accepting.store (true);
}

void AudioRingBuffer::resizeHistory (int newSize)
{
    historySize = std::max (0, newSize);
    historyL.assign (static_cast<size_t> (historySize), 0.0f);
    historyR.assign (static_cast<size_t> (historySize), 0.0f);
    historyWritePos = 0;
}
