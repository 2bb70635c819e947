#pragma once

#include "ui/look/WindowRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace velmo::test
{
// A desktop window without a display: a top-level component whose peer records the areas
// that components invalidate, and paints just those the way the X11 peer does: into an image
// that covers only the dirty region's bounds, with its origin there (so the window's
// coordinates arrive shifted, as on screen), each dirty rectangle cleared first and the
// region as the clip; then the rectangles are copied onto the screen image. Lets a test or a
// benchmark see what the editor would cost a host's message thread, frame by frame.
class RecordingWindow : public juce::Component
{
public:
    explicit RecordingWindow (juce::Component& content)
    {
        setOpaque (true);
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
        // A new window is exposed whole, as a real one is.
        dirty.clear();
        dirty.add (getLocalBounds());
    }

    ~RecordingWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    // Paints what was invalidated since the last call; returns the area painted in pixels.
    juce::int64 paintPending()
    {
        auto* peer = getPeer();
        auto region = dirty;
        dirty.clear();
        region.clipTo (getLocalBounds());
        if (peer == nullptr || region.isEmpty())
            return 0;

        if (! canvas.isValid() || canvas.getWidth() != getWidth() || canvas.getHeight() != getHeight())
            canvas = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);

        const auto total = region.getBounds();
        if (scratch.getWidth() < total.getWidth() || scratch.getHeight() < total.getHeight())
            scratch = juce::Image (juce::Image::ARGB, std::max (total.getWidth(), scratch.getWidth()),
                                   std::max (total.getHeight(), scratch.getHeight()), true);

        juce::RectangleList<int> shifted (region);
        shifted.offsetAll (-total.getX(), -total.getY());
        juce::int64 area = 0;
        for (const auto& r : shifted)
        {
            scratch.clear (r);
            area += static_cast<juce::int64> (r.getWidth()) * r.getHeight();
        }

        {
            // The renderer the plug-in's look-and-feel gives its windows.
            WindowRenderer context (scratch, -total.getPosition(), shifted);
            peer->handlePaint (context);
        }

        if (keepsScreen)
        {
            const juce::Image::BitmapData from (scratch, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (canvas, juce::Image::BitmapData::writeOnly);
            for (const auto& r : region)
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX() - total.getX(), y - total.getY()),
                                 static_cast<size_t> (r.getWidth() * to.pixelStride));
        }
        return area;
    }

    // Whether paints are copied onto the screen image; benchmarks that never look at it can
    // leave out the copy, which the display server makes outside the host's thread.
    void setKeepsScreen (bool shouldKeep) noexcept { keepsScreen = shouldKeep; }

    const juce::RectangleList<int>& pendingRegion() const noexcept { return dirty; }
    const juce::Image& image() const noexcept { return canvas; }

    void resized() override
    {
        for (auto* child : getChildren())
            child->setBounds (getLocalBounds());
    }

private:
    class Peer : public juce::ComponentPeer
    {
    public:
        Peer (RecordingWindow& w, int flags) : juce::ComponentPeer (w, flags), window (w) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize (juce::BorderSize<int>()); }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return true; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>& area) override { window.dirty.add (area); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

    private:
        RecordingWindow& window;
        juce::Rectangle<int> bounds;
    };

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new Peer (*this, styleFlags); }

    juce::RectangleList<int> dirty;
    juce::Image canvas, scratch;
    bool keepsScreen = true;
};
}
