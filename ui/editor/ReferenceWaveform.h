#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The reference file's overview strip: the mono sum's minimum and maximum per pixel column,
// the loop region with its edges and the playhead. The user moves the loop and drags its
// edges here; before a file length is known it shows a message and a click asks for a file.
// Message thread only.
class ReferenceWaveform : public juce::Component
{
public:
    static constexpr float kGrabDistance = 6.0f;
    static constexpr double kMaxLoopSeconds = 60.0;
    static constexpr double kMinLoopSeconds = 1.0;

    enum DragMode : int
    {
        None = 0,
        Move = 1,
        StartEdge = 2,
        EndEdge = 3
    };

    ReferenceWaveform();
    ~ReferenceWaveform() override;

    // The loop region changed through applyRegion; `finished` is false while a drag runs.
    std::function<void (double start, double end, bool finished)> onRegionChanged;
    // A press while no file length is known.
    std::function<void()> onClick;

    // Limits the requested region to the file (at least 1 s, at most 60 s, both at most the
    // file's length), stores it and reports it. A change below 1e-6 s is reported only when
    // finished. Does nothing while no file length is known.
    void applyRegion (double start, double end, bool finished);

    // Each stores, repaints and reports nothing.
    void setPeaks (std::vector<float> newMinPeaks, std::vector<float> newMaxPeaks, double newLengthSeconds);
    void clearPeaks();   // keeps the length, so the loop can still be edited
    void setLoopRegion (double start, double end);
    void setPlayhead (double seconds);   // negative hides it
    void setMessage (const juce::String& newMessage);

    double getLoopStart() const noexcept { return loopStart; }
    double getLoopEnd() const noexcept { return loopEnd; }
    double getLengthSeconds() const noexcept { return lengthSeconds; }
    double getPlayhead() const noexcept { return playheadSeconds; }
    const juce::String& getMessage() const noexcept { return message; }
    bool hasPeaks() const noexcept { return ! minPeaks.empty() && ! maxPeaks.empty(); }
    int getDragMode() const noexcept { return dragMode; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    double timeAt (float x) const noexcept;
    float xAt (double seconds) const noexcept;
    void repaintPlayheadColumn (double seconds);

    std::vector<float> minPeaks;
    std::vector<float> maxPeaks;
    double lengthSeconds = 0.0;
    double loopStart = 0.0;
    double loopEnd = 20.0;
    double playheadSeconds = -1.0;
    juce::String message;
    int dragMode = None;
    double dragOffset = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceWaveform)
};
