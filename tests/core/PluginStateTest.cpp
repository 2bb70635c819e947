/*
 * Tests for how the processor writes its state chunk and reads one back. A chunk is an 8-byte
 * header of magic and text length, single-line XML text, and a trailing zero byte. The tests check
 * that a restore moves the parameters, the display state and the DSP together, counts one
 * generation and sends one change notification, and always switches the test signal off. A fixture
 * with every value moved off its default shows that malformed or stack-exhausting chunks leave the
 * processor exactly as it was. A final test saves from a host thread while another thread swaps
 * the display state, and checks that every saved copy is consistent.
 */
#include "core/PluginState.h"
#include "core/VelmoAudioProcessor.h"
#include "tests/support/ParameterTestProcessor.h"
#include "tests/support/StateChunk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace velmo::test;

// Seven display properties of mixed types: ints, doubles, a bool and strings. The path holds
// non-ASCII letters, a CJK character and the XML specials &, quote and angle brackets, so a round
// trip must escape them and keep them as UTF-8.
juce::ValueTree richDisplay()
{
    juce::ValueTree display ("Display");
    display.setProperty ("viewMode", 2, nullptr);
    display.setProperty ("channelMode", 3, nullptr);
    display.setProperty ("vScale", 0.75, nullptr);
    display.setProperty ("ghostVisible", false, nullptr);
    display.setProperty ("refFilePath", juce::String::fromUTF8 ("/music/Mädchen & \"Söhne\" <1> 音.wav"), nullptr);
    display.setProperty ("refLoopEnd", 12.345678, nullptr);
    display.setProperty ("presetName", "Mastering", nullptr);
    return display;
}

// Returns a fresh block each call, so each caller gets its own chunk and no earlier contents.
juce::MemoryBlock saveState (VelmoAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

// Values are plain (unnormalised) parameter values, set one after another in the order given.
void setAll (VelmoAudioProcessor& p, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, plain] : values)
        setPlainValue (p.getParameters(), id, plain);
}

// Reads the raw atomic value, which is the plain value the processor holds now.
float plain (VelmoAudioProcessor& p, const char* id)
{
    return p.getParameters().getRawParameterValue (id)->load();
}

TEST (PluginState, ChunkLayout)
{
    VelmoAudioProcessor p;
    // The block starts at 10000 zeroed bytes; the size checks below only pass if the save resizes
    // it to the chunk instead of writing into it.
    juce::MemoryBlock chunk (10000, true); // a block the host reuses: its old contents go
    p.getStateInformation (chunk);

    // Nine bytes of overhead: 4 of magic, 4 of length and 1 trailing zero, so any real chunk is
    // longer.
    ASSERT_GT (chunk.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData());
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length field counts only the text: the total size minus the 8 header bytes and the final
    // zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = chunkText (chunk);
    // A text of N UTF-8 bytes must fill exactly N bytes between the header and the terminating
    // zero.
    EXPECT_EQ (static_cast<size_t> (text.getNumBytesAsUTF8()), chunk.getSize() - 9) << "no zero inside the text";
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // The declaration and the root sit on one line, separated by a space, and the root carries
    // format version 1.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PluginState version=\"1\">")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PluginState");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* params = xml->getChildElement (0);
    EXPECT_EQ (params->getTagName(), "Parameters");
    EXPECT_EQ (params->getNumAttributes(), 0);
    // One PARAM child for each of the 13 parameters, with no attributes on the Parameters element
    // itself.
    EXPECT_EQ (params->getNumChildElements(), 13);
    for (auto* param : params->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_TRUE (param->hasAttribute ("id"));
        EXPECT_TRUE (param->hasAttribute ("value"));
    }
    // Values are written as plain values in text form, so the dryWet default of 100 appears as
    // "100.0".
    EXPECT_EQ (params->getChildByAttribute ("id", "dryWet")->getStringAttribute ("value"), "100.0");
    const auto* display = xml->getChildElement (1);
    EXPECT_EQ (display->getTagName(), "Display");
    EXPECT_EQ (display->getNumAttributes(), 0) << "an instance that never had an editor or a restore";
}

TEST (PluginState, RoundTripIntoAFreshInstance)
{
    VelmoAudioProcessor source;
    // testSignalSweepRate, testSignalDcOffset and outputPrimaryEnable stay at their defaults here,
    // so the check below also covers untouched parameters.
    setAll (source, { { "gain", 6.5f }, { "dryWet", 30.0f }, { "bypass", 1.0f }, { "outputSecondaryEnable", 0.0f },
                      { "transientLength", 7.0f }, { "testSignalType", 3.0f }, { "testSignalFreq", 440.0f },
                      { "testSignalLevelDb", -6.0f }, { "testSignalStereoMode", 2.0f }, { "testSignalEnable", 1.0f } });
    source.replaceDisplayState (richDisplay());
    const auto chunk = saveState (source);

    VelmoAudioProcessor restored;
    ChangeCounter changes;
    restored.addChangeListener (&changes);
    // The listener is attached before the restore so the single notification of that restore is
    // counted.
    restored.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

    for (auto* id : { "gain", "dryWet", "bypass", "outputPrimaryEnable", "outputSecondaryEnable", "transientLength",
                      "testSignalType", "testSignalFreq", "testSignalLevelDb", "testSignalStereoMode",
                      "testSignalSweepRate", "testSignalDcOffset" })
        EXPECT_FLOAT_EQ (plain (restored, id), plain (source, id)) << id;
    // The source saved testSignalEnable as 1, yet the restore forces it to 0.
    EXPECT_EQ (plain (restored, "testSignalEnable"), 0.0f) << "a restored project starts without the test signal";

    const auto display = restored.getDisplayState();
    const auto expected = richDisplay();
    EXPECT_EQ (display.getType(), expected.getType());
    // The display is compared property by property as text, since doubles such as refLoopEnd
    // 12.345678 must come back with all their digits.
    ASSERT_EQ (display.getNumProperties(), expected.getNumProperties());
    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto name = expected.getPropertyName (i);
        EXPECT_EQ (display[name].toString(), expected[name].toString()) << name.toString();
    }

    auto& dsp = restored.getDSP();
    // The DSP gets converted values: 6.5 dB becomes about 2.11 in linear gain, and a dryWet of 30
    // becomes the fraction 0.3.
    EXPECT_NEAR (dsp.getGainLinear(), juce::Decibels::decibelsToGain (6.5f), 1.0e-5f);
    EXPECT_FLOAT_EQ (dsp.getDryWet(), 0.3f);
    EXPECT_TRUE (dsp.isBypassed());
    EXPECT_FALSE (dsp.isSecondaryEnabled());
    EXPECT_FLOAT_EQ (dsp.getTransientLengthMs(), 7.0f);

    // A fresh instance starts at generation 0, and one accepted restore moves it to 1.
    EXPECT_EQ (restored.getStateGeneration(), 1);
    EXPECT_EQ (changes.deliver(), 1);
    restored.removeChangeListener (&changes);

    // Writing again gives the same text.
    EXPECT_EQ (chunkText (saveState (restored)), chunkText (saveState (source)).replace ("testSignalEnable\" value=\"1.0\"", "testSignalEnable\" value=\"0.0\""));
}

TEST (PluginState, TestSignalSwitchOffIsToldToTheHost)
{
    struct HostListener : juce::AudioProcessorListener
    {
        // Records each parameter notification in the order the host would receive it, as index and
        // normalised value.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> changes;
    };

    VelmoAudioProcessor source;
    setAll (source, { { "testSignalEnable", 1.0f } });
    const auto chunk = saveState (source);

    VelmoAudioProcessor p;
    HostListener host;
    p.addListener (&host);
    // The listener is removed right after the restore, so only the notifications sent during the
    // restore are recorded.
    p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    p.removeListener (&host);

    const auto index = p.getParameters().getParameter ("testSignalEnable")->getParameterIndex();
    ASSERT_FALSE (host.changes.empty());
    // The last notification must be the switch-off of testSignalEnable with normalised value 0, so
    // the host sees the forced change.
    EXPECT_EQ (host.changes.back(), std::make_pair (index, 0.0f));
}

// A processor with every parameter off its default, the test signal on and a display state:
// a rejected chunk must leave all of it as it was.
struct RejectionFixture : ::testing::Test
{
    // None of these setup steps is a restore: a later accepted restore still reports generation 1.
    RejectionFixture()
    {
        setAll (p, { { "gain", 3.0f }, { "dryWet", 50.0f }, { "testSignalEnable", 1.0f } });
        p.replaceDisplayState (richDisplay());
        p.addChangeListener (&changes);
    }
    ~RejectionFixture() override { p.removeChangeListener (&changes); }

    VelmoAudioProcessor p;
    ChangeCounter changes;
};

// A complete chunk text that differs from the defaults only in gain, at -12, so an accepted load
// shows as gain -12.
juce::String validXml()
{
    VelmoAudioProcessor source;
    setAll (source, { { "gain", -12.0f } });
    return chunkText (saveState (source));
}

// The fixed seed makes the same bytes come out on every run, so a failure can be repeated.
juce::MemoryBlock randomBytes (int size, juce::int64 seed)
{
    juce::MemoryBlock block (static_cast<size_t> (size));
    juce::Random random (seed);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

TEST_F (RejectionFixture, MalformedChunksChangeNothing)
{
    const auto xml = validXml();
    const auto good = makeChunk (xml);
    auto truncated = [&] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    const auto deep = juce::String::repeatedString ("<a>", 100000);

    struct Case { const char* what; juce::MemoryBlock chunk; };
    // The cases are, in order: wrong sizes, a wrong header, XML cut short, wrong structure or
    // version, text that is not XML, deep nesting, and random data with and without a valid
    // header.
    std::vector<Case> cases {
        { "empty", {} },
        { "four bytes", truncated (4) },
        { "header only", truncated (8) },
        { "other magic", makeChunk (xml, {}, 0x21324357) },
        { "length 0", makeChunk (xml, 0) },
        { "negative length", makeChunk (xml, -5) },
        { "length shorter than the text", makeChunk (xml, 40) },
        { "truncated to half", truncated (good.getSize() / 2) },
        { "truncated inside an attribute", truncated (static_cast<size_t> (8 + xml.indexOf ("transientLength") + 6)) },
        { "root not PluginState", makeChunk (xml.replace ("PluginState", "OtherState")) },
        { "version missing", makeChunk (xml.replace (" version=\"1\">", ">")) },
        { "version 2", makeChunk (xml.replace ("PluginState version=\"1\"", "PluginState version=\"2\"")) },
        { "version text", makeChunk (xml.replace ("PluginState version=\"1\"", "PluginState version=\"one\"")) },
        { "no Parameters", makeChunk ("<PluginState version=\"1\"><Display viewMode=\"1\"/></PluginState>") },
        { "Parameters renamed", makeChunk (xml.replace ("<Parameters>", "<Params>").replace ("</Parameters>", "</Params>")) },
        { "not XML", makeChunk ("this is not xml") },
        { "unclosed XML", makeChunk ("<PluginState version=\"1\"><Parameters>") },
        { "random text after the header", makeChunk (juce::String::fromUTF8 ("\xc3\xa4\xff\xfe<<>>&&;")) },
        { "deeply nested", makeChunk ("<PluginState version=\"1\"><Parameters/>" + deep) },
        { "random bytes", randomBytes (5000, 1) },
        { "random bytes behind the magic", [] {
              // 1 MiB of random bytes with a correct magic and a matching length (1048576 - 9 =
              // 1048567), so the header checks pass and only the XML parse can refuse it.
              auto block = randomBytes (1 << 20, 2);
              // swapIfBigEndian stores both header fields little-endian whatever the host byte
              // order, matching the layout checked in ChunkLayout.
              const auto magic = juce::ByteOrder::swapIfBigEndian (0x21324356u);
              const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> ((1 << 20) - 9));
              block.copyFrom (&magic, 0, 4);
              block.copyFrom (&length, 4, 4);
              return block;
          }() },
    };

    // Every case is compared with this one snapshot, so a change left by an earlier case would
    // also fail every later one.
    const ProcessorStateSnapshot before (p);
    for (const auto& c : cases)
    {
        p.setStateInformation (c.chunk.getData(), static_cast<int> (c.chunk.getSize()));
        EXPECT_TRUE (ProcessorStateSnapshot (p) == before) << c.what;
    }
    // A null pointer with a positive size, and valid data with a negative size: both must be
    // refused before anything is read.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (good.getData(), -1);
    EXPECT_TRUE (ProcessorStateSnapshot (p) == before);
    // Still 1: no step of a restore ran, not even the forced switch-off of the test signal.
    EXPECT_EQ (plain (p, "testSignalEnable"), 1.0f);
    EXPECT_NEAR (p.getDSP().getGainLinear(), juce::Decibels::decibelsToGain (3.0f), 1.0e-5f);
    // Zero notifications, since a rejected chunk must not tell listeners anything changed.
    EXPECT_EQ (changes.deliver(), 0);
}

// Chunks that the XML reader would otherwise follow down until the host thread's stack runs
// out: a nesting hidden from a scan for tags, and an entity that expands to itself.
TEST_F (RejectionFixture, ChunksThatWouldExhaustTheStackAreRefused)
{
    // Each repeat opens a tag whose quoted attribute value contains "/>", so the tag never closes
    // and 200000 levels nest.
    const auto hiddenNesting = juce::String::repeatedString ("<a x='/>'>", 200000);
    // The quote opened in the first broken tag swallows the 200000 "<a>" that follow, up to the
    // closing "'/>".
    const auto afterBadTag = "<a '" + juce::String::repeatedString ("<a>", 200000) + "'/>";
    const auto selfExpandingEntity = juce::String ("<?xml version=\"1.0\"?><!DOCTYPE PluginState [<!ENTITY a \"&xa;\">]>"
                                                   "<PluginState version=\"1\" x=\"&a;\"><Parameters/></PluginState>");
    struct Case { const char* what; juce::String xml; };
    const Case cases[] = {
        { "nesting behind quoted tag ends", "<PluginState version=\"1\"><Parameters/>" + hiddenNesting },
        { "nesting inside a broken tag", "<PluginState version=\"1\"><Parameters/>" + afterBadTag },
        { "self-expanding entity", selfExpandingEntity },
    };

    const ProcessorStateSnapshot before (p);
    for (const auto& c : cases)
    {
        // makeChunk wraps each text in a valid header, so only the XML itself is hostile.
        const auto chunk = makeChunk (c.xml);
        p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        EXPECT_TRUE (ProcessorStateSnapshot (p) == before) << c.what;
    }
    EXPECT_EQ (changes.deliver(), 0);
}

TEST_F (RejectionFixture, AcceptedVariantsOfTheLayout)
{
    const auto xml = validXml();
    auto withTrailingBytes = makeChunk (xml);
    withTrailingBytes.append ("junk after the chunk", 20);

    struct Case { const char* what; juce::MemoryBlock chunk; };
    const Case cases[] = {
        { "length field larger than the data", makeChunk (xml, 0x7fffffff) },
        { "bytes after the chunk", withTrailingBytes },
    };
    for (const auto& c : cases)
    {
        // Gain is moved back to 3 before each case, so reading -12 afterwards shows that this case
        // was applied.
        setAll (p, { { "gain", 3.0f } });
        const auto generation = p.getStateGeneration();
        p.setStateInformation (c.chunk.getData(), static_cast<int> (c.chunk.getSize()));
        // Each accepted chunk adds exactly one generation.
        EXPECT_EQ (p.getStateGeneration(), generation + 1) << c.what;
        EXPECT_FLOAT_EQ (plain (p, "gain"), -12.0f) << c.what;
    }
}

TEST_F (RejectionFixture, ParametersWithoutDisplayKeepTheDisplayState)
{
    const auto displayBefore = p.getDisplayState().toXmlString();
    const auto chunk = makeChunk ("<PluginState version=\"1\"><Parameters><PARAM id=\"gain\" value=\"-3\"/>"
                                  "</Parameters></PluginState>");
    p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_FLOAT_EQ (plain (p, "gain"), -3.0f);
    EXPECT_FLOAT_EQ (plain (p, "dryWet"), 50.0f) << "a parameter the chunk lacks keeps its value";
    // The test signal the fixture switched on goes off, as in every accepted restore, even though
    // the chunk does not mention it.
    EXPECT_EQ (plain (p, "testSignalEnable"), 0.0f);
    EXPECT_NEAR (p.getDSP().getGainLinear(), juce::Decibels::decibelsToGain (-3.0f), 1.0e-5f);
    EXPECT_EQ (p.getDisplayState().toXmlString(), displayBefore);
    // The fixture set values and a display but never restored, so this is the first generation.
    EXPECT_EQ (p.getStateGeneration(), 1);
    EXPECT_EQ (changes.deliver(), 1);
}

TEST (PluginState, ParameterMissingFromAChunkIsKeptByTheNextSave)
{
    VelmoAudioProcessor p;
    setAll (p, { { "dryWet", 40.0f } });
    saveState (p); // the parameter tree is now up to date with the values

    const auto partial = makeChunk ("<PluginState version=\"1\"><Parameters><PARAM id=\"gain\" value=\"2\"/>"
                                    "</Parameters></PluginState>");
    p.setStateInformation (partial.getData(), static_cast<int> (partial.getSize()));
    // dryWet was not in the partial chunk, so it keeps its earlier value of 40.
    ASSERT_FLOAT_EQ (plain (p, "dryWet"), 40.0f);

    // The next save must still write dryWet 40, so the restore left the tree entry for a missing
    // parameter unchanged.
    const auto chunk = saveState (p);
    VelmoAudioProcessor copy;
    copy.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_FLOAT_EQ (plain (copy, "dryWet"), 40.0f);
    EXPECT_FLOAT_EQ (plain (copy, "gain"), 2.0f);
}

TEST (PluginState, ValuesThatAreNotFiniteNumbersGiveTheDefault)
{
    struct Case { const char* text; float gain; };
    // Cases whose expected gain is 0 show that non-finite text gives the default. 1e30 clamps to
    // the top of the range, 12, and -80 clamps to the bottom, -60, while -40 and 4.5 lie inside
    // and stay.
    for (const auto& c : { Case { "nan", 0.0f }, Case { "-nan", 0.0f }, Case { "inf", 0.0f }, Case { "-inf", 0.0f },
                           Case { "1e30", 12.0f }, Case { "-80", -60.0f }, Case { "-40", -40.0f }, Case { "4.5", 4.5f } })
    {
        VelmoAudioProcessor p;
        // Gain starts at 6, away from the default of 0, so taking the default is visible.
        setAll (p, { { "gain", 6.0f } });
        const auto chunk = makeChunk ("<PluginState version=\"1\"><Parameters><PARAM id=\"gain\" value=\""
                                      + juce::String (c.text) + "\"/></Parameters></PluginState>");
        p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        EXPECT_FLOAT_EQ (plain (p, "gain"), c.gain) << c.text;
        EXPECT_TRUE (std::isfinite (p.getDSP().getGainLinear())) << c.text;
    }
}

TEST (PluginState, OlderDisplayElementNameIsAccepted)
{
    VelmoAudioProcessor p;
    const auto chunk = makeChunk ("<PluginState version=\"1\"><Parameters/>"
                                  "<DisplaySettings viewMode=\"1\" presetName=\"Old\"/></PluginState>");
    p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    auto display = p.getDisplayState();
    // The element name is kept exactly as it was read, not renamed to "Display".
    EXPECT_EQ (display.getType().toString(), "DisplaySettings");
    EXPECT_EQ (display["viewMode"].toString(), "1");
    EXPECT_EQ (display["presetName"].toString(), "Old");

    // Saved before an editor renamed it, it keeps the older name and still reads back.
    const auto resaved = saveState (p);
    EXPECT_TRUE (chunkText (resaved).contains ("<DisplaySettings viewMode=\"1\""));
    VelmoAudioProcessor copy;
    copy.setStateInformation (resaved.getData(), static_cast<int> (resaved.getSize()));
    EXPECT_EQ (copy.getDisplayState()["presetName"].toString(), "Old");

    // And a later chunk with the current name is not ignored by it.
    const auto current = makeChunk ("<PluginState version=\"1\"><Parameters/><Display viewMode=\"2\"/></PluginState>");
    p.setStateInformation (current.getData(), static_cast<int> (current.getSize()));
    // A restore with the current element name replaces the older one, and the type follows the
    // chunk.
    EXPECT_EQ (p.getDisplayState().getType().toString(), "Display");
    EXPECT_EQ (p.getDisplayState()["viewMode"].toString(), "2");
}

TEST (PluginState, HostThreadCopiesNeverSeeAHalfReplacedDisplayState)
{
    VelmoAudioProcessor p;
    // Two display states with the same 20 keys, one holding all "a" and the other all "b".
    juce::ValueTree a ("Display"), b ("Display");
    for (int i = 0; i < 20; ++i)
    {
        a.setProperty ("key" + juce::String (i), "a", nullptr);
        b.setProperty ("key" + juce::String (i), "b", nullptr);
    }
    // A consistent copy is all "a" or all "b".
    auto consistent = [] (const juce::MemoryBlock& chunk)
    {
        const auto xml = juce::parseXML (chunkText (chunk));
        const auto* display = xml != nullptr ? xml->getChildByName ("Display") : nullptr;
        if (display == nullptr)
            return false;
        const auto first = display->getStringAttribute ("key0");
        for (int i = 0; i < 20; ++i)
            if (display->getStringAttribute ("key" + juce::String (i)) != first || first.isEmpty())
                return false;
        return true;
    };
    p.replaceDisplayState (a);

    std::atomic<bool> done { false };
    std::atomic<int> inconsistent { 0 }, saves { 0 };
    std::thread host ([&]
    {
        while (! done)
        {
            juce::MemoryBlock chunk;
            p.getStateInformation (chunk);
            if (! consistent (chunk))
                ++inconsistent;
            ++saves;
        }
    });
    // At least 3000 swaps, and more until the host thread has saved 100 times, so saves overlap
    // many replacements.
    for (int i = 0; i < 3000 || saves < 100; ++i)
    {
        p.replaceDisplayState (i % 2 == 0 ? b : a);
        p.setPrimaryChannelVisible (i % 3 == 0); // in-place changes share the guard
    }
    done = true;
    host.join();
    EXPECT_EQ (inconsistent.load(), 0);
}
}
