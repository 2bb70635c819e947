/*
 * Tests a stack of hints that shows one title and text at a time through a callback. Each setHint
 * call returns a handle, and assigning an empty handle to it, replacing it or destroying it
 * withdraws that hint. The entry with the higher priority shows, and among equal priorities the
 * older one stays on top. With an empty stack the default content shows. Setting the callback
 * reports the current content at once, so a recorder has to discard that first report before it
 * can see only changes.
 */
#include "ui/editor/HintManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Handle = HintManager::HintHandle;

// Records every content the manager passes to its callback.
struct HintRecorder
{
    explicit HintRecorder (HintManager& m)
    {
        m.setCallback ([this] (const HintManager::HintContent& c) { shown.push_back (c.title + "|" + c.text); });
        // setCallback has just reported the current top, and clearing here leaves only the changes
        // made after the recorder attached.
        shown.clear();
    }

    // When nothing was reported, this returns a marker instead of calling back() on an empty
    // vector, so a check against it fails instead of being undefined.
    juce::String last() const { return shown.empty() ? juce::String ("<none>") : shown.back(); }

    std::vector<juce::String> shown;
};

TEST (HintManager, EmptyStackShowsTheDefaultContent)
{
    HintManager manager;
    std::vector<juce::String> shown;
    manager.setCallback ([&] (const HintManager::HintContent& c) { shown.push_back (c.title + "|" + c.text); });

    // The callback fires once when it is attached; with no hints and an empty default, the joined
    // string is only the separator.
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown.back(), "|");

    manager.setDefaultContent ("HOVER", "To see tooltips");
    EXPECT_EQ (shown.back(), "HOVER|To see tooltips");
    EXPECT_EQ (manager.getCurrentContent().title, "HOVER");
}

TEST (HintManager, EqualPrioritiesKeepTheOlderOnTop)
{
    HintManager manager;
    manager.setDefaultContent ("HOVER", "default");
    HintRecorder recorder (manager);

    auto a = manager.setHint ("A", "first", HintManager::Priority::Hover);
    auto b = manager.setHint ("B", "second", HintManager::Priority::Hover);
    // B has the same priority but came later, so A, the older one, stays shown.
    EXPECT_EQ (recorder.last(), "A|first");

    // Withdrawing A lets B come up; withdrawing B then leaves the default and an empty entry list.
    a = Handle();
    EXPECT_EQ (recorder.last(), "B|second");

    b = Handle();
    EXPECT_EQ (recorder.last(), "HOVER|default");
    EXPECT_TRUE (manager.getEntries().empty());
}

TEST (HintManager, StatusHintWinsOverHoverUntilReleased)
{
    HintManager manager;
    HintRecorder recorder (manager);

    auto hover = manager.setHint ("DRAG", "hover", HintManager::Priority::Hover);
    {
        auto status = manager.setHint ("SNAPSHOT", "saved", HintManager::Priority::Status);
        EXPECT_EQ (recorder.last(), "SNAPSHOT|saved");

        // A later hover hint queues behind the status message.
        auto later = manager.setHint ("KEY | SCROLL", "later", HintManager::Priority::Hover);
        EXPECT_EQ (recorder.last(), "SNAPSHOT|saved");
        // The entries follow the display order: the status hint first, then the hover hints from
        // oldest to newest.
        ASSERT_EQ (manager.getEntries().size(), 3u);
        EXPECT_EQ (manager.getEntries()[1].title, "DRAG");
        EXPECT_EQ (manager.getEntries()[2].title, "KEY | SCROLL");
    }
    // Leaving the block destroys `status` and `later`, so the older hover hint is on top again.
    EXPECT_EQ (recorder.last(), "DRAG|hover");
}

TEST (HintManager, AssigningAnEmptyHandleRemovesOnceAndThenDoesNothing)
{
    HintManager manager;
    HintRecorder recorder (manager);

    auto handle = manager.setHint ("CLICK | DRAG", "x", HintManager::Priority::Hover);
    EXPECT_TRUE (handle.holdsHint());
    const auto callsBefore = recorder.shown.size();

    // The withdrawal reports exactly once, and with no default set the shown content is empty; the
    // emptied handle reads id -1.
    handle = Handle();
    EXPECT_FALSE (handle.holdsHint());
    EXPECT_EQ (handle.getId(), -1);
    EXPECT_EQ (recorder.shown.size(), callsBefore + 1);
    EXPECT_EQ (recorder.last(), "|");

    // Resetting an already empty handle sends no report.
    handle = Handle();
    EXPECT_EQ (recorder.shown.size(), callsBefore + 1);
}

TEST (HintManager, ReplacingAHandleSwapsTheHint)
{
    HintManager manager;
    HintRecorder recorder (manager);

    auto handle = manager.setHint ("HOVER", "band", HintManager::Priority::Hover);
    // The assignment withdraws the first hint, leaving one entry; ids start at 0, so the second
    // hint has id 1.
    handle = manager.setHint ("R CLICK | DRAG", "audition", HintManager::Priority::Hover);

    EXPECT_EQ (recorder.last(), "R CLICK | DRAG|audition");
    ASSERT_EQ (manager.getEntries().size(), 1u);
    EXPECT_EQ (handle.getId(), 1);
}

TEST (HintManager, SelfMoveAssignmentKeepsTheHint)
{
    HintManager manager;
    auto handle = manager.setHint ("T", "x", HintManager::Priority::Hover);
    auto& alias = handle;
    // A move into itself must not withdraw the hint it holds.
    handle = std::move (alias);

    EXPECT_TRUE (handle.holdsHint());
    EXPECT_EQ (manager.getEntries().size(), 1u);
}

TEST (HintManager, MovedHandleCarriesOwnership)
{
    HintManager manager;
    auto first = manager.setHint ("T", "x", HintManager::Priority::Hover);
    Handle second (std::move (first));

    EXPECT_FALSE (first.holdsHint());
    EXPECT_TRUE (second.holdsHint());

    // After the move only `second` owns the hint, so releasing `first` removes nothing.
    first = Handle(); // releasing the emptied handle leaves the hint alone
    EXPECT_EQ (manager.getEntries().size(), 1u);
}

TEST (HintManager, HandleOutlivingTheManagerLeavesItAlone)
{
    auto manager = std::make_unique<HintManager>();
    int calls = 0;
    manager->setCallback ([&] (const HintManager::HintContent&) { ++calls; });

    auto handle = manager->setHint ("T", "x", HintManager::Priority::Hover);
    const auto callsBefore = calls;
    // Destroying the manager while a handle is alive sends no report, and releasing the handle
    // afterwards calls nothing.
    manager.reset();
    EXPECT_EQ (calls, callsBefore); // teardown does not notify

    handle = Handle();
    EXPECT_EQ (calls, callsBefore);
}

TEST (HintManager, SettingTheCallbackReportsTheCurrentTopAtOnce)
{
    HintManager manager;
    auto low = manager.setHint ("LOW", "a", HintManager::Priority::Hover);
    auto high = manager.setHint ("HIGH", "b", HintManager::Priority::Status);

    // The next line replaces the recorder's callback, and that replacement reports HIGH, the
    // status hint, as the only entry in `shown`.
    HintRecorder recorder (manager); // clears what setCallback reported
    manager.setCallback ([&] (const HintManager::HintContent& c) { recorder.shown.push_back (c.title); });
    ASSERT_EQ (recorder.shown.size(), 1u);
    EXPECT_EQ (recorder.shown.back(), "HIGH");

    // An empty callback stops the reports while the stack itself still updates.
    manager.setCallback ({}); // silenced
    high = Handle();
    EXPECT_EQ (recorder.shown.size(), 1u);
    EXPECT_EQ (manager.getCurrentContent().title, "LOW");
}

TEST (HintManager, IdsCountUpAndAreNeverReused)
{
    HintManager manager;
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
    {
        // Each `h` dies at the end of its pass and withdraws its hint, yet the next hint still
        // gets a fresh id.
        auto h = manager.setHint ("T", juce::String (i), HintManager::Priority::Hover);
        ids.push_back (h.getId());
    }
    auto kept = manager.setHint ("T", "kept", HintManager::Priority::Hover);
    ids.push_back (kept.getId());

    EXPECT_EQ (ids, (std::vector<int> { 0, 1, 2, 3 }));
    ASSERT_EQ (manager.getEntries().size(), 1u);
    EXPECT_EQ (manager.getEntries().front().text, "kept");
}
}
