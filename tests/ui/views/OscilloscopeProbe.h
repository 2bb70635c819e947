#pragma once

#include "ui/views/OscilloscopeView.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace velmo::test
{
// An oscilloscope whose ticks the test drives, with its state open for inspection.
class OscilloscopeProbe : public OscilloscopeView
{
public:
    OscilloscopeProbe()
    {
        stopTimer();
        setVisible (true);
    }

    using OscilloscopeView::runTick;
    using OscilloscopeView::paintContent;

    using OscilloscopeView::channelMode;
    using OscilloscopeView::columnCount;
    using OscilloscopeView::getPendingStripCount;
    using OscilloscopeView::drawnExtent;
    using OscilloscopeView::ghostPrimaryColumns;
    using OscilloscopeView::ghostRing;
    using OscilloscopeView::ghostSecondaryColumns;
    using OscilloscopeView::hasPlayed;
    using OscilloscopeView::hueCursor;
    using OscilloscopeView::loopLengthColumns;
    using OscilloscopeView::loopStartColumn;
    using OscilloscopeView::needsFullRedraw;
    using OscilloscopeView::primaryColumns;
    using OscilloscopeView::primaryHues;
    using OscilloscopeView::secondaryColumns;
    using OscilloscopeView::secondaryHues;
    using OscilloscopeView::sweepColumn;
    using OscilloscopeView::traceImage;
    using OscilloscopeView::plotImage;
    using OscilloscopeView::backgroundColour;
    using OscilloscopeView::gridColour;

    // Delivers `samples` stereo samples made by `value(channel, index)` (index counted over
    // the whole feed) in blocks of at most `blockSize`, one tick per block.
    void feed (int samples, const std::function<float (int, long long)>& value, int blockSize = 4096)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (int done = 0; done < samples;)
        {
            const int n = std::min (blockSize, samples - done);
            block.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample (c, i, value (c, fed + i));
            pushStereoData (block);
            runTick();
            fed += n;
            done += n;
        }
    }

    void feedConstant (int samples, float left, float right, int blockSize = 4096)
    {
        feed (samples, [left, right] (int c, long long) { return c == 0 ? left : right; }, blockSize);
    }

    // Applies a posted sample rate without delivering audio.
    void applySampleRate (double rate)
    {
        setSampleRate (rate);
        runTick();
    }

    long long fed = 0;
};
}
