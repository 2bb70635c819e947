/*
 * Checks that the processor creates this editor at 1100 by 600 and that it can be snapshotted,
 * shown on the desktop and taken down. It also checks how saving state gets the display tree: the
 * preset manager's captureDisplayState is asked only on the message thread, and a restored display
 * tree is saved back unchanged until the editor has applied it. Each test runs inside a
 * TemporaryHome.
 */
#include "core/VelmoAudioProcessor.h"
#include "tests/support/TemporaryHome.h"
#include "ui/editor/VelmoAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST (VelmoAudioProcessorEditor, CreatedByTheProcessorAtDefaultSize)
{
    velmo::test::TemporaryHome home;
    VelmoAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<VelmoAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 600);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 1100);

    // As a host window would: on the desktop, shown, then taken down again.
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);
    // Runs the message loop briefly while the window is shown, so its pending messages are
    // dispatched before removal.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    editor->removeFromDesktop();
    EXPECT_EQ (editor->getPeer(), nullptr);

    // Destroying the editor clears the processor's active editor.
    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (VelmoAudioProcessorEditor, StateSaveOnTheMessageThreadTakesWhatTheWindowShows)
{
    velmo::test::TemporaryHome home;
    VelmoAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<VelmoAudioProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    int captures = 0;
    // Each capture returns a Display tree whose viewMode is the capture count, so the saved XML
    // shows which capture it came from.
    editor->getPresetManager().captureDisplayState = [&captures]
    {
        juce::ValueTree display ("Display");
        display.setProperty ("viewMode", ++captures, nullptr);
        return display;
    };

    auto save = [&processor]
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        // Drops the 8 bytes ahead of the XML and the single trailing byte. This is the same layout
        // the restore below writes: two ints, the text, then a zero byte.
        return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, static_cast<int> (chunk.getSize()) - 9);
    };

    EXPECT_TRUE (save().contains ("<Display viewMode=\"1\" presetName=\"Init\"/>"));

    juce::String fromHostThread;
    // Saving from another thread reuses the message-thread capture (viewMode 1) without asking the
    // editor again.
    std::thread host ([&] { fromHostThread = save(); });
    host.join();
    EXPECT_EQ (captures, 1) << "never asks the editor off the message thread";
    EXPECT_TRUE (fromHostThread.contains ("<Display viewMode=\"1\" presetName=\"Init\"/>"));

    // After a restore the editor has not applied yet, the restored tree is not overwritten.
    const juce::String restoredXml = "<PluginState version=\"1\"><Parameters/><Display viewMode=\"7\"/></PluginState>";
    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt (static_cast<int> (restoredXml.getNumBytesAsUTF8()));
    chunk << restoredXml;
    chunk.writeByte (0);
    // The restored Display with viewMode 7 comes back as it was, and no new capture is taken.
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getDataSize()));
    EXPECT_TRUE (save().contains ("<Display viewMode=\"7\"/>"));
    EXPECT_EQ (captures, 1);
}
}
