#pragma once

// What the footer, the keyboard control and the editor call on the spectrum and the
// oscilloscope alike.
class IVisualizerControls
{
public:
    virtual ~IVisualizerControls() = default;

    virtual void setPrimaryVisible (bool visible) = 0;
    virtual void setSecondaryVisible (bool visible) = 0;
    virtual void setGhostVisible (bool visible) = 0;
    virtual void setFrozen (bool frozen) = 0;
    virtual bool isFrozen() const = 0;
    virtual void setChannelMode (int mode) = 0;
    virtual void setSidechainAvailable (bool available) = 0;
};
