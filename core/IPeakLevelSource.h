/*
 * Interface for reading the primary and secondary peak levels in decibels.
 */
#pragma once

class IPeakLevelSource
{
public:
    virtual ~IPeakLevelSource() = default;
    virtual float getPeakPrimaryDb() const = 0;
    virtual float getPeakSecondaryDb() const = 0;
};
