#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The stack of hover and status hints that every panel and view posts through. A hint stays
// posted exactly as long as the handle returned for it holds it; the callback receives the
// hint on top (or the default content when none is posted) after every change.
// Message thread only.
class HintManager
{
public:
    enum Priority : int
    {
        Hover = 20,
        Status = 30
    };

    struct HintContent
    {
        juce::String title;
        juce::String text;
    };

    struct Entry
    {
        int id = 0;
        Priority priority = Hover;
        juce::String title;
        juce::String text;
    };

    // Move-only owner of one posted hint. Destroying it, or assigning another handle into it,
    // removes its hint; a handle that outlives its manager leaves the manager alone.
    class HintHandle
    {
    public:
        HintHandle() noexcept = default;
        ~HintHandle();

        HintHandle (HintHandle&& other) noexcept;
        HintHandle& operator= (HintHandle&& other) noexcept;

        HintHandle (const HintHandle&) = delete;
        HintHandle& operator= (const HintHandle&) = delete;

        bool holdsHint() const noexcept { return manager != nullptr; }
        int getId() const noexcept { return id; }

    private:
        friend class HintManager;
        HintHandle (HintManager* owner, int hintId, std::shared_ptr<std::atomic<bool>> aliveFlag) noexcept;

        void release() noexcept;

        HintManager* manager = nullptr;
        int id = -1;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    HintManager();
    ~HintManager();

    [[nodiscard]] HintHandle setHint (const juce::String& title, const juce::String& text, Priority priority);

    // Replaces the callback and, when one is set, calls it at once with the current content.
    void setCallback (std::function<void (const HintContent&)> newCallback);

    void setDefaultContent (const juce::String& title, const juce::String& text);

    // The content shown now: the top hint, or the default content.
    HintContent getCurrentContent() const;
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

private:
    void removeEntry (int id);
    void notify();

    std::vector<Entry> entries;
    HintContent defaultContent;
    int nextId = 0;
    std::function<void (const HintContent&)> callback;
    std::shared_ptr<std::atomic<bool>> alive;

    JUCE_DECLARE_NON_COPYABLE (HintManager)
};
