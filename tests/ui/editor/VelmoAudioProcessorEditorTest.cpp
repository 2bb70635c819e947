#include "core/VelmoAudioProcessor.h"
#include "ui/editor/VelmoAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
TEST (VelmoAudioProcessorEditor, CreatedByTheProcessorAtDefaultSize)
{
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
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    editor->removeFromDesktop();
    EXPECT_EQ (editor->getPeer(), nullptr);

    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
}
