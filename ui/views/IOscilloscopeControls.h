/*
 * Adds the oscilloscope's own settings to the controls it shares with the spectrum view. These
 * cover vertical scale, time division, an offset in beats, a tempo, spectral colouring, split
 * view, a dB cursor and brightness. Several of these have a matching getter.
 */
#pragma once

#include "ui/views/IVisualizerControls.h"

class IOscilloscopeControls : public IVisualizerControls
{
public:
    virtual void setVerticalScale (float scale) = 0;
    virtual void setTimeDivision (int index) = 0;
    virtual float getTimeWindow() const = 0; // ms
    virtual void setTimeOffset (double beats) = 0;
    virtual double getTimeOffset() const = 0;
    virtual void setBPM (double bpm) = 0;
    virtual void setSpectralColoring (bool enabled) = 0;
    virtual bool isSpectralColoringEnabled() const = 0;
    virtual void setSplitView (bool split) = 0;
    virtual bool isSplitView() const = 0;
    virtual void setDbCursorEnabled (bool enabled) = 0;
    virtual bool isDbCursorEnabled() const = 0;
    virtual void setDisplayBrightness (float brightness) = 0;
    virtual float getDisplayBrightness() const = 0;
};
