/*
 * Loads the built VST3 bundle through JUCE's VST3 hosting and checks it the way a host would see
 * it: the files bundled with it, its exported entry points, the scanned description, parameters,
 * buses, audio pass-through, saved state and the editor window. The fixture's SetUp scans the
 * bundle before each test and keeps the single description it finds. createInstance builds a fresh
 * instance from that description at 48 kHz with 512-sample blocks. The state tests open and build
 * the host's wrapping around the plug-in's chunk with pluginXmlIn and hostStateHolding. The window
 * tests attach the editor to the desktop and run the message loop, under a TemporaryHome so the
 * settings file lands in home.path() instead.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/DecoderProtocol.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

#include <dlfcn.h>

namespace
{
// The path comes from the build definition; every test in this file needs it to name an existing
// bundle directory.
const juce::File kBundle { VELMO_VST3_BUNDLE };

// Yields the decimal text of the masked hash, which is the form the hosted instance reports as a
// parameter ID, so the tests can compare against the plug-in's own string IDs.
juce::String hostedId (const char* stringId)
{
    // The framework's VST3 client hashes string IDs and clears the sign bit.
    return juce::String ((juce::uint32) juce::String (stringId).hashCode() & 0x7fffffffu);
}

class VST3HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops googletest from running the test body, so no test runs
        // against a missing bundle.
        ASSERT_TRUE (kBundle.isDirectory()) << kBundle.getFullPathName();
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, kBundle.getFullPathName());
        // The bundle must hold exactly one plug-in type; each test then works from the same
        // scanned description.
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; every caller asserts the pointer itself.
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

TEST (VST3Bundle, CarriesTheEmbeddedFontsCopyrightAndLicence)
{
    const auto notice = kBundle.getChildFile (VELMO_BUNDLED_FONT_NOTICE);
    ASSERT_TRUE (notice.existsAsFile()) << notice.getFullPathName();

    juce::MemoryBlock bundled, source;
    ASSERT_TRUE (notice.loadFileAsData (bundled));
    ASSERT_TRUE (juce::File (VELMO_FONT_COPYRIGHT_FILE).loadFileAsData (source));
    // Without this check, two empty files would pass the equality below.
    EXPECT_GT (source.getSize(), 0u);
    EXPECT_EQ (bundled, source);
    // The content check guards against both paths resolving to the same wrong file.
    EXPECT_TRUE (notice.loadFileAsString().contains ("JetBrains"));

    const auto licence = kBundle.getChildFile (VELMO_BUNDLED_FONT_LICENCE);
    ASSERT_TRUE (licence.existsAsFile()) << licence.getFullPathName();
    EXPECT_EQ (licence.loadFileAsString(), juce::File (VELMO_FONT_LICENCE_FILE).loadFileAsString());
    EXPECT_TRUE (licence.loadFileAsString().contains ("Apache License"));
}

// FLAC and Ogg Vorbis reference files are decoded by the helper beside the shared object. It
// runs from there: started without its arguments, it answers with its usage.
TEST (VST3Bundle, CarriesTheDecoderHelperBesideTheSharedObject)
{
    const auto helper = kBundle.getChildFile ("Contents/x86_64-linux").getChildFile (velmo::decoder::kProgramName);
    ASSERT_TRUE (helper.existsAsFile()) << helper.getFullPathName();

    juce::ChildProcess process;
    // Only standard error is captured, so the usage text is expected to appear there.
    ASSERT_TRUE (process.start (juce::StringArray { helper.getFullPathName() }, juce::ChildProcess::wantStdErr));
    const auto said = process.readAllProcessOutput();
    // Waits at most 10000 ms, so a helper that hangs fails the test instead of blocking it.
    ASSERT_TRUE (process.waitForProcessToFinish (10000));
    // getExitCode returns an unsigned value, hence the cast of the protocol's constant.
    EXPECT_EQ (process.getExitCode(), static_cast<juce::uint32> (velmo::decoder::kExitUsage));
    EXPECT_TRUE (said.contains ("usage")) << said;
}

TEST_F (VST3HostTest, FactoryExports)
{
    const auto so = kBundle.getChildFile ("Contents/x86_64-linux/Velmo.so");
    // RTLD_NOW resolves every symbol at load time, so an unresolved reference in the shared object
    // fails here rather than at first use.
    auto* handle = dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    // These are the three entry points a Linux VST3 host looks up.
    for (auto* symbol : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (handle, symbol), nullptr) << symbol;
    dlclose (handle);
}

TEST_F (VST3HostTest, Description)
{
    EXPECT_EQ (description.name, "Velmo");
    EXPECT_EQ (description.manufacturerName, "QuarrowAudio");
    EXPECT_EQ (description.version, "1.3.3");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
}

TEST_F (VST3HostTest, Parameters)
{
    struct Expected { const char* id; const char* name; float defaultNormalised; const char* defaultText; const char* label; bool automatable; };
    // Rows are compared by index, so their order must match the instance's parameter order.
    // Defaults are written as positions within the range. For example, 60/72 ≈ 0.8333 gives the
    // gain's default text of 0.0.
    const Expected expected[] = {
        { "gain", "Gain", 60.0f / 72.0f, "0.0", "dB", true },
        { "dryWet", "Dry/Wet", 1.0f, "100", "%", true },
        { "bypass", "Bypass", 0.0f, "Off", "", true },
        { "outputPrimaryEnable", "mid", 1.0f, "On", "", true },
        { "outputSecondaryEnable", "Side", 1.0f, "On", "", true },
        { "transientLength", "Transient Length", 0.9f / 9.9f, "1.0", "ms", true },
        { "testSignalEnable", "Test Signal", 0.0f, "Off", "", false },
        { "testSignalType", "Test Type", 0.0f, "Sine", "", false },
        { "testSignalFreq", "Test Freq", 0.5f, "999.99", "Hz", false }, // 1000 Hz after the host's normalised round trip
        { "testSignalLevelDb", "Test Level", 42.0f / 60.0f, "-18.0", "dBFS", false },
        { "testSignalStereoMode", "Stereo", 0.0f, "Mono", "", false },
        { "testSignalSweepRate", "Sweep Rate", 9.0f / 59.0f, "10.0", "s/dec", false },
        { "testSignalDcOffset", "DC Offset", 0.5f, "0.00", "%", false },
    };

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    // Thirteen parameters come from the plug-in, and one host bypass is appended after them.
    ASSERT_EQ (params.size(), 14);

    for (int i = 0; i < 13; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        auto* p = params[i];
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (withId, nullptr);
        // Compares the hashed form, because the host only knows the numeric ID.
        EXPECT_EQ (withId->getParameterID(), hostedId (e.id));
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_NEAR (p->getDefaultValue(), e.defaultNormalised, 1.0e-4f);
        // A fresh instance must also sit at its defaults, not only report them.
        EXPECT_NEAR (p->getValue(), e.defaultNormalised, 1.0e-4f);
        // startsWith allows for extra digits or a unit suffix after the expected text.
        EXPECT_TRUE (p->getCurrentValueAsText().startsWith (e.defaultText)) << p->getCurrentValueAsText();
        EXPECT_EQ (p->getLabel().trim(), e.label);
        EXPECT_EQ (p->isAutomatable(), e.automatable);
    }

    auto* hostBypass = params[13];
    // The appended bypass carries a fixed numeric ID, not a hash of a string ID. It is distinct
    // from the plug-in's own "bypass" at index 2.
    EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (hostBypass)->getParameterID(),
               juce::String (0x62797073u));
    EXPECT_EQ (hostBypass->getName (100), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), hostBypass);
}

TEST_F (VST3HostTest, BusesAndLayouts)
{
    using Set = juce::AudioChannelSet;
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (instance->getBus (true, 1)->getDefaultLayout(), Set::stereo());
    // The sidechain has a stereo default layout but is disabled until a host enables it.
    EXPECT_FALSE (instance->getBus (true, 1)->isEnabled());

    // Builds a layout in the bus order the instance reports: main input, sidechain, output.
    auto layout = [] (Set in, Set side, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (side);
        l.outputBuses.add (out);
        return l;
    };
    // Only a stereo main path is accepted, with the sidechain either off or stereo. A mono main
    // path or a mono sidechain is rejected.
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::disabled(), Set::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::disabled(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::disabled(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono(), Set::stereo())));
}

TEST_F (VST3HostTest, DefaultSettingsPassAudioThrough)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512), original (2, 512);
    // A fixed seed keeps the input repeatable; samples lie in [-0.5, 0.5).
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            original.setSample (ch, i, random.nextFloat() - 0.5f);

    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        // processBlock works in place, so each block starts from a fresh copy of the same input.
        buffer.makeCopyOf (original);
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << ch << ":" << i;
    }
    instance->releaseResources();
}
}

namespace
{
TEST_F (VST3HostTest, StateTravelsWithTheProjectWithoutTheTestSignal)
{
    auto source = createInstance();
    ASSERT_NE (source, nullptr);
    auto& params = source->getParameters();
    params[0]->setValueNotifyingHost (0.25f); // gain
    // Index 6 is testSignalEnable in the order checked by the Parameters test.
    params[6]->setValueNotifyingHost (1.0f);  // testSignalEnable
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto copy = createInstance();
    ASSERT_NE (copy, nullptr);
    copy->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_NEAR (copy->getParameters()[0]->getValue(), 0.25f, 1.0e-4f);
    // The test signal is set on in the source but reads exactly 0 after restoring, so its value is
    // not carried in the state.
    EXPECT_EQ (copy->getParameters()[6]->getValue(), 0.0f);

    // A corrupt state is ignored.
    juce::MemoryBlock junk (state.getSize(), true);
    // The block is zero-filled and the same size as the real state; gain keeping 0.25 shows the
    // instance kept its previous settings.
    copy->setStateInformation (junk.getData(), static_cast<int> (junk.getSize()));
    EXPECT_NEAR (copy->getParameters()[0]->getValue(), 0.25f, 1.0e-4f);
}

// The plug-in's window in a host window of its own, as a host shows it. Attaching it makes
// this thread the plug-in's message thread.
std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& instance)
{
    // createEditorIfNeeded returns the existing editor or a new one; the unique_ptr takes
    // ownership, so resetting it closes the window.
    std::unique_ptr<juce::AudioProcessorEditor> window (instance.createEditorIfNeeded());
    if (window != nullptr)
    {
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        // Gives the native window 200 ms of message handling to attach and show before the caller
        // inspects or saves state.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }
    return window;
}

// A host keeps the plug-in's chunk (magic, length, XML text, a zero byte) in its own wrapping;
// these two read it out and put one in.
juce::String pluginXmlIn (const juce::MemoryBlock& hostState)
{
    // Any failure returns an empty string: no wrapping, no IComponent child, invalid base64, or a
    // chunk shorter than the 8-byte magic and length header.
    const auto wrapping = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    auto* component = wrapping != nullptr ? wrapping->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock chunk;
    if (component == nullptr || ! chunk.fromBase64Encoding (component->getAllSubText()) || chunk.getSize() < 8)
        return {};

    const auto* bytes = static_cast<const char*> (chunk.getData());
    // The length is read from bytes 4 to 7 as little-endian, matching what hostStateHolding
    // writes.
    const auto length = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    // Clamps the length to the bytes after the header. For example, a 20-byte chunk whose length
    // field says 100 yields 12 bytes of text.
    return juce::String::fromUTF8 (bytes + 8, static_cast<int> (juce::jmin (length, chunk.getSize() - 8)));
}

juce::MemoryBlock hostStateHolding (const juce::String& pluginXml)
{
    juce::MemoryOutputStream chunk;
    // MemoryOutputStream::writeInt writes little-endian, which pluginXmlIn reads back.
    chunk.writeInt (0x21324356);
    // The length counts UTF-8 bytes, not characters, and excludes the trailing zero byte.
    chunk.writeInt (static_cast<int> (pluginXml.getNumBytesAsUTF8()));
    chunk.write (pluginXml.toRawUTF8(), pluginXml.getNumBytesAsUTF8());
    chunk.writeByte (0);

    juce::XmlElement wrapping ("VST3PluginState");
    wrapping.createNewChildElement ("IComponent")->addTextElement (chunk.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock hostState;
    // Produces the same binary XML form that getXmlFromBinary in pluginXmlIn parses.
    juce::AudioProcessor::copyXmlToBinary (wrapping, hostState);
    return hostState;
}

juce::String savedText (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    // Returns empty if unwrapping fails, so the callers' contains checks fail and print the text.
    return pluginXmlIn (hostState);
}

TEST_F (VST3HostTest, ViewShownInTheWindowComesBackInANewInstance)
{
    // Skips rather than fails on machines without a display.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "the plug-in's window needs a display";
    const velmo::test::TemporaryHome home;

    auto source = createInstance();
    ASSERT_NE (source, nullptr);
    auto sourceWindow = openWindow (*source);
    ASSERT_NE (sourceWindow, nullptr);

    // The host restores a project showing the waterfall at 2k while the window is open.
    const auto project = hostStateHolding (
        "<PluginState version=\"1\"><Parameters/><Display viewMode=\"2\" wtfFftIndex=\"0\" presetName=\"Drums\"/></PluginState>");
    source->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    // Gives the open window 300 ms of message handling to apply the restored state before saving.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    // Saved with the window open: what the window shows now, every property of it.
    const auto text = savedText (*source);
    EXPECT_TRUE (text.contains ("viewMode=\"2\"")) << text;
    EXPECT_TRUE (text.contains ("wtfFftIndex=\"0\"")) << text;
    EXPECT_TRUE (text.contains ("presetName=\"Drums\"")) << text;
    EXPECT_TRUE (text.contains ("refSource=")) << "a capture of the window, not the restored tree: " << text;
    // Closing the window first means the state moved to the new instance is saved with no window
    // open.
    sourceWindow.reset();

    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    auto copy = createInstance();
    ASSERT_NE (copy, nullptr);
    copy->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    // The new instance's window shows the same, and saves it so again.
    auto copyWindow = openWindow (*copy);
    ASSERT_NE (copyWindow, nullptr);
    const auto again = savedText (*copy);
    EXPECT_TRUE (again.contains ("viewMode=\"2\"")) << again;
    EXPECT_TRUE (again.contains ("wtfFftIndex=\"0\"")) << again;
    EXPECT_TRUE (again.contains ("presetName=\"Drums\"")) << again;
    copyWindow.reset();
}
}

namespace
{
TEST_F (VST3HostTest, EditorOpensInAWindowWhileAudioRunsAndCloses)
{
    // The editor reads and writes the settings file: keep it out of the user's own.
    velmo::test::TemporaryHome home;

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The editor's initial size is fixed at 1100 by 600.
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 600);

    // As a host's plug-in window: a native window holding the plug-in's view.
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // A null peer would mean no native window was created.
    ASSERT_NE (editor->getPeer(), nullptr);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 50; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.3f * std::sin (0.02f * (float) (block * 512 + i)));
        instance->processBlock (buffer, midi);
        // A short dispatch after each block lets the window handle messages while audio runs, as
        // in a host.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    editor->removeFromDesktop();
    editor.reset();
    // Destroying the editor must clear the processor's pointer to its active editor.
    EXPECT_EQ (instance->getActiveEditor(), nullptr);

    // Audio still passes after the window is gone.
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    instance->processBlock (buffer, midi);
    // With default settings, a single 0.5 impulse must come out unchanged.
    EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
    instance->releaseResources();

    // The window's size was stored on closing.
    EXPECT_TRUE (home.path().getChildFile ("QuarrowAudio/Velmo/Velmo.settings").loadFileAsString().contains ("editorWidth"));
}
}
