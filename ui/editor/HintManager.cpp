/*
 * Keeps posted hints sorted by falling priority; the front entry is the one shown. Each setHint
 * gets a new id and returns a handle that removes that id when released. A shared flag, cleared by
 * the manager's destructor, lets handles that outlive the manager skip removal. Every change,
 * including a new callback or new default content, sends the current content to the callback.
 */
#include "ui/editor/HintManager.h"

#include <algorithm>
#include <utility>

HintManager::HintHandle::HintHandle (HintManager* owner, int hintId,
                                     std::shared_ptr<std::atomic<bool>> aliveFlag) noexcept
    : manager (owner), id (hintId), alive (std::move (aliveFlag))
{
}

HintManager::HintHandle::~HintHandle()
{
    release();
}

// The source is left empty, so its destructor's release does nothing.
HintManager::HintHandle::HintHandle (HintHandle&& other) noexcept
    : manager (std::exchange (other.manager, nullptr)),
      id (std::exchange (other.id, -1)),
      alive (std::move (other.alive))
{
}

HintManager::HintHandle& HintManager::HintHandle::operator= (HintHandle&& other) noexcept
{
    if (this != &other)
    {
        // The hint this handle held is removed before it takes over the other handle's hint.
        release();
        manager = std::exchange (other.manager, nullptr);
        id = std::exchange (other.id, -1);
        alive = std::move (other.alive);
    }
    return *this;
}

void HintManager::HintHandle::release() noexcept
{
    // A handle may outlive its manager; the shared flag tells whether it is still there.
    if (manager != nullptr && alive != nullptr && alive->load())
        manager->removeEntry (id);

    manager = nullptr;
    alive.reset();
}

HintManager::HintManager()
    : alive (std::make_shared<std::atomic<bool>> (true))
{
}

HintManager::~HintManager()
{
    alive->exchange (false);
}

HintManager::HintHandle HintManager::setHint (const juce::String& title, const juce::String& text, Priority priority)
{
    // Ids only grow, so a released handle's id never matches a later hint.
    const auto id = nextId++;
    entries.push_back ({ id, priority, title, text });

    // Stable, so a newer hint of the same priority queues behind the one shown.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return (int) a.priority > (int) b.priority; });

    notify();
    return HintHandle (this, id, alive);
}

void HintManager::setCallback (std::function<void (const HintContent&)> newCallback)
{
    callback = std::move (newCallback);
    notify();
}

void HintManager::setDefaultContent (const juce::String& title, const juce::String& text)
{
    defaultContent = { title, text };
    notify();
}

HintManager::HintContent HintManager::getCurrentContent() const
{
    if (entries.empty())
        return defaultContent;

    return { entries.front().title, entries.front().text };
}

void HintManager::removeEntry (int id)
{
    // An id that is no longer present leaves the entries as they are, but the callback is still
    // notified.
    entries.erase (std::remove_if (entries.begin(), entries.end(), [id] (const Entry& e) { return e.id == id; }),
                   entries.end());
    notify();
}

void HintManager::notify()
{
    if (! callback)
        return;

    if (entries.empty())
    {
        callback (defaultContent);
        return;
    }

    const HintContent top { entries.front().title, entries.front().text };
    callback (top);
}
