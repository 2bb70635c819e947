#include "core/ReferencePlayer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSilentGainDb = -100.0f;

float linearGain (float db) noexcept
{
    return db > kSilentGainDb ? std::pow (10.0f, db / 20.0f) : 0.0f;
}
} // namespace

ReferencePlayer::~ReferencePlayer()
{
    delete pending.exchange (nullptr);
    delete trash.exchange (nullptr);
    delete current;
    delete next;
    for (auto*& clip : retired)
    {
        delete clip;
        clip = nullptr;
    }
}

void ReferencePlayer::prepare (double newSampleRate)
{
    const auto rate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    sampleRate.store (rate, std::memory_order_relaxed);

    fade.reset (static_cast<int> (std::floor (rate * 0.01)));
    fade.setCurrentAndTargetValue (0.0f);
    gainRamp.reset (static_cast<int> (std::floor (rate * 0.05)));
    gainRamp.setCurrentAndTargetValue (linearGain (gainDb.load()));
}

void ReferencePlayer::handOverClip (std::unique_ptr<Clip> clip)
{
    if (clip == nullptr)
        return;

    freeTrash();
    clipLufs.store (clip->fileLufs);
    hasClip.store (1);
    delete pending.exchange (clip.release());
}

void ReferencePlayer::freeTrash()
{
    delete trash.exchange (nullptr);
}

void ReferencePlayer::clearClip()
{
    freeTrash();
    hasClip.store (0);
    clipLufs.store (-100.0f);
    delete pending.exchange (nullptr);
    clearRequested.store (true);
}

void ReferencePlayer::retire (Clip* clip) noexcept
{
    for (auto*& slot : retired)
    {
        if (slot == nullptr)
        {
            slot = clip;
            return;
        }
    }
    // Callers make sure a slot is free before they give a clip up.
    jassertfalse;
}

void ReferencePlayer::giveUp (Clip* clip) noexcept
{
    if (clip == nullptr)
        return;

    Clip* expected = nullptr;
    if (! trash.compare_exchange_strong (expected, clip))
        retire (clip);
}

// A lower bound: the message thread only ever empties `trash`.
int ReferencePlayer::freeParkingSlots() const noexcept
{
    auto count = trash.load() == nullptr ? 1 : 0;
    for (const auto* slot : retired)
        if (slot == nullptr)
            ++count;
    return count;
}

bool ReferencePlayer::fadeHasEndedAtZero() const noexcept
{
    return ! fade.isSmoothing() && fade.getCurrentValue() <= 0.0f;
}

bool ReferencePlayer::render (juce::AudioBuffer<float>& destination, int numSamples) noexcept
{
    if (numSamples < 1 || destination.getNumChannels() < 2 || destination.getNumSamples() < numSamples)
        return false;

    // 1. Move one retired clip on to an empty trash slot.
    for (auto*& slot : retired)
    {
        if (slot != nullptr)
        {
            Clip* expected = nullptr;
            if (trash.compare_exchange_strong (expected, slot))
                slot = nullptr;
            break;
        }
    }

    // 2 and 3. Clear request, then hand-over. When the clips they would give up find no free
    // parking slot, both wait for a later block rather than free or lose a clip; a hand-over
    // must not overtake a waiting clear, which would drop the new clip with the old ones.
    auto postponed = false;
    if (clearRequested.load())
    {
        const auto toGiveUp = (current != nullptr ? 1 : 0) + (next != nullptr ? 1 : 0);
        if (toGiveUp <= freeParkingSlots())
        {
            clearRequested.store (false);
            giveUp (next);
            giveUp (current);
            current = next = nullptr;
            position = 0;
            switching = false;
            fade.setCurrentAndTargetValue (0.0f);
        }
        else
        {
            postponed = true;
        }
    }

    if (! postponed && (next == nullptr || freeParkingSlots() >= 1))
    {
        if (auto* arrived = pending.exchange (nullptr))
        {
            giveUp (next);
            next = nullptr;
            if (current != nullptr)
            {
                next = arrived;
                switching = true;
            }
            else
            {
                current = arrived;
                position = 0;
                switching = false;
            }
        }
    }

    // 4.
    if (current == nullptr || current->buffer.getNumSamples() < 1 || current->buffer.getNumChannels() < 2)
        return false;

    const auto length = current->buffer.getNumSamples();
    if (position >= length)
        position = 0;

    fade.setTargetValue (playing.load (std::memory_order_relaxed) && ! switching ? 1.0f : 0.0f);
    gainRamp.setTargetValue (linearGain (gainDb.load (std::memory_order_relaxed)));

    // Equal-power crossfade at the loop join: the last X samples fade out while the first X fade in.
    const auto crossfade = std::max (0, std::min (static_cast<int> (std::floor (sampleRate.load (std::memory_order_relaxed) * 0.005)),
                                                  length / 4));
    const auto crossfadeStart = length - crossfade;

    auto* outLeft = destination.getWritePointer (0);
    auto* outRight = destination.getWritePointer (1);

    if (fade.getTargetValue() <= 0.0f && fadeHasEndedAtZero())
    {
        juce::FloatVectorOperations::clear (outLeft, numSamples);
        juce::FloatVectorOperations::clear (outRight, numSamples);
        gainRamp.skip (numSamples);
        if (! switching)
            position = 0;
    }
    else
    {
        const auto* inLeft = current->buffer.getReadPointer (0);
        const auto* inRight = current->buffer.getReadPointer (1);

        for (int k = 0; k < numSamples; ++k)
        {
            auto l = inLeft[position];
            auto r = inRight[position];
            if (crossfade > 0 && position >= crossfadeStart)
            {
                const auto d = position - crossfadeStart;
                const auto theta = static_cast<float> (d) / static_cast<float> (crossfade) * juce::MathConstants<float>::halfPi;
                const auto out = std::cos (theta);
                const auto in = std::sin (theta);
                l = out * l + in * inLeft[d];
                r = out * r + in * inRight[d];
            }

            const auto g = fade.getNextValue() * gainRamp.getNextValue();
            outLeft[k] = l * g;
            outRight[k] = r * g;

            if (++position >= length)
                position = crossfade; // the first X samples were heard inside the crossfade
        }
    }

    // 11. The old clip has faded out: swap in the new one once the old one can be parked.
    if (switching && fadeHasEndedAtZero() && freeParkingSlots() >= 1)
    {
        giveUp (current);
        current = next;
        next = nullptr;
        switching = false;
        position = 0;
    }

    playPosition.store (position, std::memory_order_relaxed);
    if (current != nullptr)
        playRegionStart.store (current->startSeconds, std::memory_order_relaxed);
    return true;
}
