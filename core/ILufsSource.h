/*
 * Interface over the loudness read-outs and level figures, all const getters returning floats.
 * snapshotShortTermHistory fills at most maxCount floats and returns the number written.
 * resetIntegratedLoudness is the one non-const call besides the destructor.
 */
#pragma once

// Loudness read-outs offered to the views; values are single words written by the audio thread.
class ILufsSource
{
public:
    virtual ~ILufsSource() = default;

    virtual float getMomentaryLufs() const = 0;
    virtual float getShortTermLufs() const = 0;
    virtual float getIntegratedLufs() const = 0;
    virtual float getLoudnessPeakDb() const = 0;
    virtual float getPlrDb() const = 0;
    virtual float getCrestFactorDb() const = 0;
    virtual float getHeadroomDb() const = 0;
    virtual float getLoudnessRangeLu() const = 0;
    virtual float getMomentaryMaxLufs() const = 0;
    virtual float getShortTermMaxLufs() const = 0;
    virtual float getPeakMaxDb() const = 0;
    virtual float getAveragePlrDb() const = 0;
    virtual float getDcOffsetDb() const = 0;
    virtual int snapshotShortTermHistory (float* out, int maxCount) const = 0;
    virtual void resetIntegratedLoudness() = 0;
};
