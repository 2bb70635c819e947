/*
 * Adds an infinite peak toggle and a band filter, set by centre, Q and a reject flag, to the
 * shared visualizer controls.
 */
#pragma once

#include "ui/views/IVisualizerControls.h"

class ISpectrumControls : public IVisualizerControls
{
public:
    virtual void setInfinitePeak (bool enabled) = 0;
    virtual bool isInfinitePeakEnabled() const = 0;
    virtual void setBandFilter (bool enabled, float centreHz, float q, bool reject) = 0;
};
