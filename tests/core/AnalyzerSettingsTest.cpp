/*
 * Tests where the settings file lives, the XML properties form it is written in, how each typed
 * reader parses a stored value or falls back, and that unreadable or hostile files are refused and
 * never written over. Every test runs under a TemporaryHome, so settingsFile resolves inside a
 * fresh directory and tests cannot see each other's files. ScopedProperties is the one door to the
 * file: it reads the file when it opens, saves changes when it ends, and tests as false when it
 * refuses the file. fileParseCount lets tests count parses, and the last tests check nested
 * accessors and writers on several threads and in two processes.
 */
#include "core/AnalyzerSettings.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using velmo::test::TemporaryHome;

// Sets every pair through one accessor and lets its end of scope save them. ASSERT_TRUE in a void
// helper only leaves this helper, so the calling test goes on and its own checks report the
// failure.
void store (std::initializer_list<std::pair<const char*, const char*>> values)
{
    AnalyzerSettings::ScopedProperties props;
    ASSERT_TRUE (props);
    for (const auto& [key, value] : values)
        props->setValue (key, value);
}

TEST (AnalyzerSettings, FileLiesUnderHomeAsPropertiesXml)
{
    TemporaryHome home;
    // The expected path is built from the temporary home, so the file's location follows the home
    // directory.
    const auto expected = home.path().getChildFile ("QuarrowAudio/Velmo/Velmo.settings");
    EXPECT_EQ (AnalyzerSettings::settingsFile(), expected);

    {
        AnalyzerSettings::ScopedProperties props;
        ASSERT_TRUE (props);
        // A bool, a double, an int and a text holding '&' check that each type is stored as its
        // string form and that XML escaping round-trips.
        props->setValue ("bandHints", false);
        props->setValue ("uiScale", 1.25);
        props->setValue ("midColour_2", (int) 0xff1a2b3c);
        props->setValue ("refBrowseDir", "/music/a&b");
        // Nothing is on disk while the accessor is open; the save happens only when it goes out of
        // scope.
        EXPECT_FALSE (expected.exists()) << "written when the accessor ends, not before";
    }
    ASSERT_TRUE (expected.existsAsFile());

    const auto xml = juce::parseXML (expected);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    std::map<juce::String, juce::String> values;
    // Collects the name and val attributes of each VALUE child, so each stored string can be
    // compared on its own.
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        values[e->getStringAttribute ("name")] = e->getStringAttribute ("val");
    EXPECT_EQ (values["bandHints"], "0");
    EXPECT_EQ (values["uiScale"], "1.25");
    // The cast sets the high bit, so the int is negative: 0xff1a2b3c is stored as "-15062212", not
    // as hex or unsigned.
    EXPECT_EQ (values["midColour_2"], juce::String ((int) 0xff1a2b3c)) << "colours as signed decimal";
    EXPECT_TRUE (values["midColour_2"].startsWith ("-"));
    EXPECT_EQ (values["refBrowseDir"], "/music/a&b");
}

// With no file, every reader returns exactly the fallback it was given, and opening an accessor
// creates nothing.
TEST (AnalyzerSettings, WithoutAFileEveryReaderGivesItsDefaultAndNothingIsWritten)
{
    TemporaryHome home;
    float min = -15.0f, max = 2.0f, target = -7.0f;
    AnalyzerSettings::loadLufsScaleRange (min, max);
    AnalyzerSettings::loadLufsTarget (target);
    EXPECT_EQ (min, -15.0f);
    EXPECT_EQ (max, 2.0f);
    EXPECT_EQ (target, -7.0f);
    EXPECT_EQ (AnalyzerSettings::loadLatestKnownVersion(), "");
    EXPECT_EQ (AnalyzerSettings::loadGoniometerMode (GoniometerMode::Lissajous), GoniometerMode::Lissajous);
    EXPECT_FALSE (AnalyzerSettings::loadLufsResetOnPlay (false));
    EXPECT_TRUE (AnalyzerSettings::loadBandHints (true));
    EXPECT_FALSE (AnalyzerSettings::loadPianoKeyboard (false));
    EXPECT_TRUE (AnalyzerSettings::loadHighDpiSpectrum (true));
    EXPECT_FALSE (AnalyzerSettings::loadSplitView (false));
    EXPECT_TRUE (AnalyzerSettings::loadScopeDbCursor (true));
    EXPECT_EQ (AnalyzerSettings::loadUiScale (1.0f), 1.0f);

    {
        AnalyzerSettings::ScopedProperties props;
        // Here props is used without being checked, so with no file the accessor must still give
        // an object whose reads return their fallback.
        EXPECT_EQ (props->getValue ("anything", "fallback"), "fallback");
    }
    // Even the parent directory must be absent, so a read alone never creates folders.
    EXPECT_FALSE (home.path().getChildFile ("QuarrowAudio").exists());
}

// uiScale is clamped to 0.5 to 2.0, and surrounding spaces are accepted. Zero, negatives, text,
// trailing junk, nan, inf and values that overflow ("1e400") give the default instead. Each case
// overwrites the same key in the same file.
TEST (AnalyzerSettings, UiScaleIsClampedAndBadValuesFallBack)
{
    TemporaryHome home;
    struct Case { const char* text; float expected; };
    for (const auto& c : { Case { "0.25", 0.5f }, Case { "3", 2.0f }, Case { "1.5", 1.5f }, Case { " 0.75 ", 0.75f },
                           Case { "-1", 1.0f }, Case { "0", 1.0f }, Case { "abc", 1.0f }, Case { "1.5x", 1.0f },
                           Case { "nan", 1.0f }, Case { "inf", 1.0f }, Case { "1e400", 1.0f }, Case { "", 1.0f } })
    {
        store ({ { "uiScale", c.text } });
        // Streaming c.text names the failing case in the test output.
        EXPECT_EQ (AnalyzerSettings::loadUiScale (1.0f), c.expected) << c.text;
    }
}

TEST (AnalyzerSettings, GoniometerModeAcceptsOnlyItsTwoValues)
{
    TemporaryHome home;
    struct Case { const char* text; GoniometerMode fallback; GoniometerMode expected; };
    const auto dots = GoniometerMode::Lissajous, polar = GoniometerMode::Polar;
    // "1" means Polar and "0" means Lissajous whatever the fallback is. Every other text,
    // including "2", "1.5" and a mode name, returns the fallback, which is Lissajous in each of
    // these cases.
    for (const auto& c : { Case { "1", dots, polar }, Case { "0", polar, dots }, Case { "2", dots, dots },
                           Case { "-1", dots, dots }, Case { "1.5", dots, dots }, Case { "polar", dots, dots } })
    {
        store ({ { "goniometerMode", c.text } });
        EXPECT_EQ (AnalyzerSettings::loadGoniometerMode (c.fallback), c.expected) << c.text;
    }
}

TEST (AnalyzerSettings, FlagReadersTakeStoredValueOrTheirFallback)
{
    TemporaryHome home;
    struct Reader { const char* key; bool (*load) (bool); };
    const Reader readers[] = {
        { "lufsResetOnPlay", AnalyzerSettings::loadLufsResetOnPlay },
        { "bandHints", AnalyzerSettings::loadBandHints },
        { "pianoKeyboard", AnalyzerSettings::loadPianoKeyboard },
        { "highDpiSpectrum", AnalyzerSettings::loadHighDpiSpectrum },
        { "splitView", AnalyzerSettings::loadSplitView },
        { "scopeDbCursor", AnalyzerSettings::loadScopeDbCursor },
    };
    struct Case { const char* text; bool fallback; bool expected; };
    // "1" and "true" read as true, and "0" and "false" read as false. "yes" and the empty string
    // are not flags, so they return the fallback, which is shown with both fallback values. Six
    // readers times seven cases make 42 checks.
    const Case cases[] = { { "1", false, true }, { "0", true, false }, { "true", false, true }, { "false", true, false },
                           { "yes", true, true }, { "yes", false, false }, { "", true, true } };
    for (const auto& r : readers)
    {
        for (const auto& c : cases)
        {
            store ({ { r.key, c.text } });
            EXPECT_EQ (r.load (c.fallback), c.expected) << r.key << " = '" << c.text << "'";
        }
    }
}

TEST (AnalyzerSettings, LufsScaleRangeNeedsBothKeysFiniteAndOrdered)
{
    struct Case { std::vector<std::pair<const char*, const char*>> stored; float min, max; };
    // The range is taken only when both keys are present, both are finite floats and min < max;
    // otherwise both outputs keep the caller's -15 and 2. "1e39" parses as a double but exceeds
    // float's largest value (about 3.4e38), so it is refused.
    const Case cases[] = {
        { { { "lufsScaleMin", "-20" }, { "lufsScaleMax", "5" } }, -20.0f, 5.0f },
        { { { "lufsScaleMin", "-10" }, { "lufsScaleMax", "-20" } }, -15.0f, 2.0f },
        { { { "lufsScaleMin", "-10" }, { "lufsScaleMax", "-10" } }, -15.0f, 2.0f },
        { { { "lufsScaleMin", "-10" } }, -15.0f, 2.0f },
        { { { "lufsScaleMax", "10" } }, -15.0f, 2.0f },
        { { { "lufsScaleMin", "nan" }, { "lufsScaleMax", "5" } }, -15.0f, 2.0f },
        { { { "lufsScaleMin", "-20" }, { "lufsScaleMax", "1e39" } }, -15.0f, 2.0f },
        { { { "lufsScaleMin", "low" }, { "lufsScaleMax", "5" } }, -15.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        // Each case gets its own home because some cases store only one key, and a key left over
        // from an earlier case would change the result.
        TemporaryHome home;
        {
            AnalyzerSettings::ScopedProperties props;
            for (const auto& [key, value] : c.stored)
                props->setValue (key, value);
        }
        float min = -15.0f, max = 2.0f;
        AnalyzerSettings::loadLufsScaleRange (min, max);
        // The first stored value is enough to identify which case failed.
        EXPECT_EQ (min, c.min) << c.stored.front().second;
        EXPECT_EQ (max, c.max) << c.stored.front().second;
    }
}

TEST (AnalyzerSettings, LufsTargetAndLatestVersion)
{
    TemporaryHome home;
    struct Case { const char* text; float expected; };
    // lufsTarget accepts any finite number, e.g. -23.5. nan, -inf and text leave the caller's -7
    // untouched.
    for (const auto& c : { Case { "-14", -14.0f }, Case { "-23.5", -23.5f }, Case { "nan", -7.0f },
                           Case { "-inf", -7.0f }, Case { "loud", -7.0f } })
    {
        store ({ { "lufsTarget", c.text } });
        float target = -7.0f;
        AnalyzerSettings::loadLufsTarget (target);
        EXPECT_EQ (target, c.expected) << c.text;
    }

    store ({ { "latestKnownVersion", "1.4.0" } });
    EXPECT_EQ (AnalyzerSettings::loadLatestKnownVersion(), "1.4.0");
}

// A file that is not a properties file in our form (nor one the framework's reader could
// take safely) is left alone: readers keep their defaults and no write goes over it.
TEST (AnalyzerSettings, UnreadableFileReadsAsDefaultsAndIsNeverWrittenOver)
{
    using namespace std::string_literals;
    // Each content is a file the accessor must refuse: plain text, a wrong root tag, an unclosed
    // element, raw byte sequences, values holding odd bytes, and an embedded NUL. The s suffix
    // makes each a std::string, so the \0 and \x00 bytes stay in the content instead of ending it.
    for (const auto& content : { "not xml at all"s, "<OTHER><VALUE name=\"uiScale\" val=\"2\"/></OTHER>"s,
                                 "<PROPERTIES><VALUE name=\"uiScale\" val=\"2\""s, "\xff\xfe<\x00P\x00"s,
                                 "PROP\x7f\xff\xff\xff"s, "CPRP\x78\xda\x03\x00"s,
                                 "<PROPERTIES><VALUE name=\"uiScale\" val=\"2\xc3\"/></PROPERTIES>"s,
                                 "<PROPERTIES><VALUE name=\"uiScale\" val=\"2\xc0\xae\"/></PROPERTIES>"s,
                                 "<PROPERTIES><VALUE name=\"uiScale\" val=\"\xed\xa0\x80\"/></PROPERTIES>"s,
                                 "<PROPERTIES><VALUE name=\"uiScale\" val=\"2\"/>\0</PROPERTIES>"s })
    {
        TemporaryHome home;
        const auto file = AnalyzerSettings::settingsFile();
        file.getParentDirectory().createDirectory();
        // The written bytes are kept so the file can be compared byte for byte after the accessor
        // has run.
        const juce::MemoryBlock bytes (content.data(), content.size());
        file.replaceWithData (bytes.getData(), bytes.getSize());

        EXPECT_EQ (AnalyzerSettings::loadUiScale (1.0f), 1.0f) << content;
        EXPECT_TRUE (AnalyzerSettings::loadBandHints (true)) << content;
        {
            AnalyzerSettings::ScopedProperties props;
            // A refused accessor has nothing it could change, so ending its scope must not save.
            EXPECT_FALSE (props) << content << ": nothing can be changed, so nothing is written";
        }
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after, bytes) << content;
    }
}

// An empty file is taken as a file with no values: reads fall back, and the next write replaces it
// with a proper PROPERTIES document.
TEST (AnalyzerSettings, EmptyFileHoldsNothingAndTakesTheNextWrite)
{
    TemporaryHome home;
    const auto file = AnalyzerSettings::settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.create());

    EXPECT_FALSE (AnalyzerSettings::loadSplitView (false));
    store ({ { "splitView", "1" } });
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    EXPECT_TRUE (AnalyzerSettings::loadSplitView (false));
}

// Existing users' files were written by the framework's properties file, and older versions
// read ours with it: the same values read the same and are written byte for byte the same.
TEST (AnalyzerSettings, FileIsTheFrameworksXmlPropertiesFormByteForByte)
{
    // The values cover XML-special characters, markup inside a value, UTF-8, a trailing newline,
    // tab and CRLF, an empty value, and two keys that differ only in case.
    const std::pair<const char*, const char*> values[] = {
        { "uiScale", "1.25" },
        { "refBrowseDir", "/music/a&b \"quoted\" <angled>" },
        { "refRecentFiles", "/music/one.wav\n/music/caf\xc3\xa9 \xe2\x9c\x93.flac\n" },
        { "layout", "<LAYOUT width=\"3\"><PANE name=\"a\"/></LAYOUT>" },
        { "tabbed", "a\tb\r\nc" },
        { "blank", "" },
        { "splitView", "1" },
        { "splitVieW", "0" },
    };

    TemporaryHome home;
    const auto file = AnalyzerSettings::settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    {
        // The framework's own properties file writes first, and its bytes become the reference for
        // the later comparison.
        juce::PropertiesFile framework (file, AnalyzerSettings::propertiesOptions());
        for (const auto& [key, value] : values)
            framework.setValue (key, juce::String::fromUTF8 (value));
        ASSERT_TRUE (framework.save());
    }
    juce::MemoryBlock frameworkBytes;
    ASSERT_TRUE (file.loadFileAsData (frameworkBytes));

    {
        // The framework and the accessor read the same file, so their key and value lists must
        // match in order and content.
        juce::PropertiesFile framework (file, AnalyzerSettings::propertiesOptions());
        AnalyzerSettings::ScopedProperties props;
        ASSERT_TRUE (props);
        EXPECT_EQ (props->getAllProperties().getAllKeys(), framework.getAllProperties().getAllKeys());
        EXPECT_EQ (props->getAllProperties().getAllValues(), framework.getAllProperties().getAllValues());
        EXPECT_EQ (props->getValue ("refBrowseDir"), "/music/a&b \"quoted\" <angled>");
        EXPECT_EQ (props->getValue ("splitVieW"), "0") << "keys differing in case are different keys";
    }

    // The file is deleted so the accessor writes the same values from scratch; its output must
    // match the framework's text exactly.
    ASSERT_TRUE (file.deleteFile());
    {
        AnalyzerSettings::ScopedProperties props;
        for (const auto& [key, value] : values)
            props->setValue (key, juce::String::fromUTF8 (value));
    }
    juce::MemoryBlock ours;
    ASSERT_TRUE (file.loadFileAsData (ours));
    EXPECT_EQ (ours.toString(), frameworkBytes.toString());
}

// Every accessor reads the file, but a text already parsed is not parsed again; a change
// made elsewhere is seen by the next accessor even when size and times stay the same.
TEST (AnalyzerSettings, UnchangedFileIsParsedOnceAndAChangedOneAtOnce)
{
    TemporaryHome home;
    store ({ { "uiScale", "1.5" } });
    const auto file = AnalyzerSettings::settingsFile();
    const auto written = file.loadFileAsString();
    const auto modified = file.getLastModificationTime();

    const auto before = AnalyzerSettings::fileParseCount();
    // Twenty reads through twenty accessors cause a single parse, because the file's text has not
    // changed.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (AnalyzerSettings::loadUiScale (1.0f), 1.5f);
    EXPECT_EQ (AnalyzerSettings::fileParseCount() - before, 1);

    // "1.5" becomes "1.7", so the length stays the same. Restoring the old modification time
    // leaves only the content changed, so the next accessor must detect the change from the text
    // itself and parse again, bringing the count to 2.
    ASSERT_TRUE (file.replaceWithText (written.replace ("1.5", "1.7")));
    file.setLastModificationTime (modified);
    EXPECT_EQ (AnalyzerSettings::loadUiScale (1.0f), 1.7f);
    EXPECT_EQ (AnalyzerSettings::fileParseCount() - before, 2);
}

// The accessor's own readers take only a whole finite number: where the framework's reading
// takes leading digits, gives infinities or overflows, they give the caller's default.
TEST (AnalyzerSettings, NumberAndFlagReadersOfTheAccessorAreStrict)
{
    TemporaryHome home;
    struct Case { const char* text; int asInt; double asDouble; bool asBool; };
    // The int reader truncates " -7.5 " to -7 and clamps "1e300" to the int maximum. INT_MIN is
    // written as -2147483647 - 1 because 2147483648 does not fit in an int literal. "true",
    // "12abc", "inf", an overflowing exponent and "" give 99 and -1.0. With a fallback of true,
    // the bool column tells only "0" apart.
    const Case cases[] = {
        { "42", 42, 42.0, true },
        { " -7.5 ", -7, -7.5, true },
        { "0", 0, 0.0, false },
        { "true", 99, -1.0, true },
        { "-2147483648", -2147483647 - 1, -2147483648.0, true },
        { "1e300", 2147483647, 1e300, true },
        { "12abc", 99, -1.0, true },
        { "inf", 99, -1.0, true },
        { "1e99999999999", 99, -1.0, true },
        { "", 99, -1.0, true },
    };
    for (const auto& c : cases)
    {
        store ({ { "value", c.text } });
        // This accessor opens after the one inside store has ended and saved, so it reads the
        // value just written.
        AnalyzerSettings::ScopedProperties props;
        EXPECT_EQ (props->getIntValue ("value", 99), c.asInt) << c.text;
        EXPECT_EQ (props->getDoubleValue ("value", -1.0), c.asDouble) << c.text;
        EXPECT_EQ (props->getBoolValue ("value", true), c.asBool) << c.text;
    }
}

TEST (AnalyzerSettings, SettingAnUnchangedValueDoesNotRewriteTheFile)
{
    TemporaryHome home;
    const auto file = AnalyzerSettings::settingsFile();
    file.getParentDirectory().createDirectory();
    // A hand-written layout that a rewrite would not reproduce.
    const juce::String handWritten = "<PROPERTIES><VALUE name=\"splitView\" val=\"1\"/></PROPERTIES>";
    file.replaceWithText (handWritten);

    store ({ { "splitView", "1" } });
    EXPECT_EQ (file.loadFileAsString(), handWritten);

    store ({ { "splitView", "0" } });
    // A real change does rewrite the file, and the new value reads back.
    EXPECT_NE (file.loadFileAsString(), handWritten);
    EXPECT_FALSE (AnalyzerSettings::loadSplitView (true));
}

TEST (AnalyzerSettings, AccessorsSeeEarlierWritesAndMayNest)
{
    TemporaryHome home;
    store ({ { "lufsTarget", "-9" } });
    {
        AnalyzerSettings::ScopedProperties outer;
        EXPECT_EQ (outer->getDoubleValue ("lufsTarget"), -9.0);
        float target = 0.0f;
        AnalyzerSettings::loadLufsTarget (target); // a nested accessor on the same thread
        EXPECT_EQ (target, -9.0f);
        // The outer accessor's change is saved when it ends, after the nested read, and the read
        // below sees -11.
        outer->setValue ("lufsTarget", -11.0);
    }
    float target = 0.0f;
    AnalyzerSettings::loadLufsTarget (target);
    EXPECT_EQ (target, -11.0f);
}

// A nested accessor's write must survive the outer one, which read the file before it.
TEST (AnalyzerSettings, NestedWritesAreKeptByTheOuterAccessor)
{
    // The inner accessor saves curveDrawOrder while the outer one, which opened before it, is
    // still open. When the outer one saves lufsTarget, it must not replace the file with its own
    // earlier view, or curveDrawOrder would be lost.
    TemporaryHome home;
    {
        AnalyzerSettings::ScopedProperties outer;
        {
            AnalyzerSettings::ScopedProperties inner;
            inner->setValue ("curveDrawOrder", "2,1,0,3,4");
        }
        outer->setValue ("lufsTarget", -11.0);
    }
    AnalyzerSettings::ScopedProperties props;
    EXPECT_EQ (props->getValue ("curveDrawOrder"), "2,1,0,3,4");
    EXPECT_EQ (props->getDoubleValue ("lufsTarget"), -11.0);
}

TEST (AnalyzerSettings, ThreadsWritingTogetherKeepEveryKey)
{
    TemporaryHome home;
    // 4 threads writing 25 distinct keys each must leave exactly 100 keys, so accessors running at
    // the same time may not drop each other's writes.
    constexpr int kThreads = 4, kWrites = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back ([t]
        {
            for (int i = 0; i < kWrites; ++i)
            {
                AnalyzerSettings::ScopedProperties props;
                props->setValue ("t" + juce::String (t) + "_" + juce::String (i), i);
            }
        });
    for (auto& thread : threads)
        thread.join();

    AnalyzerSettings::ScopedProperties props;
    EXPECT_EQ (props->getAllProperties().size(), kThreads * kWrites);
}

// Run only as a child process of the test below.
TEST (SettingsWorker, DISABLED_WritesItsKeys)
{
    // The worker's id and the path of the go file come from the environment the parent test sets.
    const auto id = juce::SystemStats::getEnvironmentVariable ("VELMO_SETTINGS_WORKER", {});
    const juce::File go (juce::SystemStats::getEnvironmentVariable ("VELMO_SETTINGS_GO", {}));
    ASSERT_TRUE (id.isNotEmpty());

    // Waits up to 20 s for the go file, so that both workers start writing at about the same time
    // instead of one after the other.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (! go.exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);

    // Each of the 150 writes uses its own accessor, so every write reads and saves the file again
    // while the other process does the same.
    for (int i = 0; i < 150; ++i)
    {
        AnalyzerSettings::ScopedProperties props;
        ASSERT_TRUE (props);
        props->setValue ("w" + id + "_" + juce::String (i), i);
    }
}

TEST (AnalyzerSettings, TwoProcessesWritingTogetherKeepEachOthersKeys)
{
    TemporaryHome home;
    const auto go = home.path().getChildFile ("go");
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    ::setenv ("VELMO_SETTINGS_GO", go.getFullPathName().toRawUTF8(), 1);

    std::vector<std::unique_ptr<juce::ChildProcess>> workers;
    for (const char* id : { "1", "2" })
    {
        ::setenv ("VELMO_SETTINGS_WORKER", id, 1);
        auto worker = std::make_unique<juce::ChildProcess>();
        // Relaunches this test executable, limited to the disabled worker test, which runs only
        // because of --gtest_also_run_disabled_tests.
        ASSERT_TRUE (worker->start (juce::StringArray { exe.getFullPathName(),
                                                        "--gtest_filter=SettingsWorker.DISABLED_WritesItsKeys",
                                                        "--gtest_also_run_disabled_tests" }));
        workers.push_back (std::move (worker));
    }
    ::unsetenv ("VELMO_SETTINGS_WORKER");
    // Creating the go file releases both waiting workers together.
    go.create();

    for (auto& worker : workers)
    {
        // The output is kept so a failing exit code can be reported together with the worker's
        // messages.
        const auto output = worker->readAllProcessOutput();
        ASSERT_TRUE (worker->waitForProcessToFinish (60000));
        EXPECT_EQ (worker->getExitCode(), 0u) << output;
    }

    AnalyzerSettings::ScopedProperties props;
    juce::StringArray lost;
    // Two workers times 150 keys make 300 keys; every missing one is listed.
    for (const char* id : { "1", "2" })
        for (int i = 0; i < 150; ++i)
            if (! props->containsKey ("w" + juce::String (id) + "_" + juce::String (i)))
                lost.add ("w" + juce::String (id) + "_" + juce::String (i));
    EXPECT_TRUE (lost.isEmpty()) << lost.size() << " keys lost, e.g. " << lost[0];
}

// Settings files that the XML reader could not take safely: the accessor reports no file, so
// readers keep their defaults, and the file is left as it is.
TEST (AnalyzerSettings, HostileFileIsLeftAloneAndReadsAsUnavailable)
{
    // Entity a0 is ten characters long, and each entity a1 to a11 repeats the previous one ten
    // times, so &a11; would expand to 10^12 characters.
    const juce::String entityExpansion = [] {
        juce::String doc ("<?xml version=\"1.0\"?><!DOCTYPE PROPERTIES [<!ENTITY a0 \"xxxxxxxxxx\">");
        for (int i = 1; i < 12; ++i)
            doc << "<!ENTITY a" << i << " \"" << juce::String::repeatedString ("&a" + juce::String (i - 1) + ";", 10) << "\">";
        return doc + "]><PROPERTIES><VALUE name=\"uiScale\" val=\"&a11;\"/></PROPERTIES>";
    }();
    // 200000 nested elements that are never closed, after a valid value.
    const juce::String deeplyNested = "<PROPERTIES><VALUE name=\"uiScale\" val=\"2\"/>"
                                      + juce::String::repeatedString ("<a>", 200000) + "</PROPERTIES>";
    // A single value of 2 MiB of text.
    const juce::String huge = "<PROPERTIES><VALUE name=\"refBrowseDir\" val=\""
                              + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\"/></PROPERTIES>";

    for (const auto& content : { entityExpansion, deeplyNested, huge })
    {
        TemporaryHome home;
        const auto file = AnalyzerSettings::settingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (content));

        {
            AnalyzerSettings::ScopedProperties props;
            EXPECT_FALSE (props);
        }
        EXPECT_EQ (AnalyzerSettings::loadUiScale (1.0f), 1.0f);
        // The hostile text must still be on disk unchanged after the accessor and the reader have
        // run.
        EXPECT_EQ (file.loadFileAsString(), content);
    }
}

// 600 keys are saved in one accessor; a fresh accessor must still take the file and read the last
// key back.
TEST (AnalyzerSettings, FileWithManyKeysStillReads)
{
    TemporaryHome home;
    {
        AnalyzerSettings::ScopedProperties props;
        ASSERT_TRUE (props);
        for (int i = 0; i < 600; ++i)
            props->setValue ("key" + juce::String (i), i);
    }

    AnalyzerSettings::ScopedProperties props;
    ASSERT_TRUE (props);
    EXPECT_EQ (props->getIntValue ("key599"), 599);
}
}
