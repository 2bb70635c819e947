/*
 * Interface for setting the channel mode and showing or hiding the primary and secondary channels,
 * with getters for both visibility flags.
 */
#pragma once

#include "core/SharedTypes.h"

class IChannelDisplayState
{
public:
    virtual ~IChannelDisplayState() = default;

    virtual void setOutputMode (ChannelMode mode) = 0;
    virtual void setPrimaryChannelVisible (bool visible) = 0;
    virtual bool getPrimaryChannelVisible() const = 0;
    virtual void setSecondaryChannelVisible (bool visible) = 0;
    virtual bool getSecondaryChannelVisible() const = 0;
};
