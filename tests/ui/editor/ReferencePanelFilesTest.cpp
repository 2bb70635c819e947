// Choosing files: what counts as a reference file, error captions, recent files, the file menu
// and the file dialog.
#include "tests/ui/editor/ReferencePanelFixture.h"

#include "tests/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include <signal.h>
#include <sys/stat.h>

namespace
{
using velmo::test::ReferencePanelTest;
using velmo::test::TestAudioFiles;
using Format = TestAudioFiles::Format;

// Sets environment variables for the life of the object and restores them afterwards.
class ScopedEnvironment
{
public:
    // Restores in reverse order, so a name set more than once ends with the value it had before
    // the first set.
    ~ScopedEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        {
            // A variable that did not exist before is removed rather than set to an empty value.
            if (it->second)
                ::setenv (it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv (it->first.c_str());
        }
    }

    void set (const std::string& name, const juce::String& value)
    {
        // The text behind getenv's pointer is copied before setenv can change it.
        const char* old = std::getenv (name.c_str());
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        ::setenv (name.c_str(), value.toRawUTF8(), 1);
    }

private:
    // Each set call adds the name with its earlier value, or with none if it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

//==============================================================================
struct SupportCase
{
    const char* name;
    const char* fileName;   // written as a small file unless `kind` says otherwise
    enum Kind { RegularFile, Folder, Fifo, Missing } kind;
    bool supported;
};

class ReferencePanelSupport : public ReferencePanelTest, public testing::WithParamInterface<SupportCase> {};

TEST_P (ReferencePanelSupport, OnlyExistingRegularFilesWithAnOfferedExtensionPass)
{
    const auto& c = GetParam();
    const auto file = files.path().getChildFile (c.fileName);
    switch (c.kind)
    {
        case SupportCase::RegularFile: file.replaceWithText ("x"); break;
        case SupportCase::Folder:      file.createDirectory(); break;
        // A named pipe with a .wav name: the right extension on something that is not a regular
        // file.
        case SupportCase::Fifo:        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); break;
        case SupportCase::Missing:     break;
    }
    EXPECT_EQ (ReferencePanel::isSupportedAudioFile (file), c.supported);
}

// Extensions match whatever their case, so .WAV and .M4A pass. A .bwf file is not offered, and a
// file named just wav has no extension. A folder, a pipe or a missing path fails whatever its
// extension.
INSTANTIATE_TEST_SUITE_P (Files, ReferencePanelSupport, testing::Values (
    SupportCase { "UpperCaseWav", "a.WAV", SupportCase::RegularFile, true },
    SupportCase { "Aif", "a.aif", SupportCase::RegularFile, true },
    SupportCase { "Mp3", "a.mp3", SupportCase::RegularFile, true },
    SupportCase { "M4a", "a.M4A", SupportCase::RegularFile, true },
    SupportCase { "Bwf", "a.bwf", SupportCase::RegularFile, false },
    SupportCase { "NoExtension", "wav", SupportCase::RegularFile, false },
    SupportCase { "Folder", "folder.wav", SupportCase::Folder, false },
    SupportCase { "Fifo", "pipe.wav", SupportCase::Fifo, false },
    SupportCase { "Missing", "gone.wav", SupportCase::Missing, false }),
    [] (const testing::TestParamInfo<SupportCase>& info) { return std::string (info.param.name); });

//==============================================================================
struct ErrorCase
{
    const char* name;
    // Builds the failing input inside the test's audio folder.
    std::function<juce::File (const TestAudioFiles&)> make;
    const char* message;
    bool scanned;   // the error comes from the loader's scan, so the file was listed as recent
};

class ReferencePanelErrors : public ReferencePanelTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P (ReferencePanelErrors, FailureShowsItsCaptionAndLeavesPlayAndMatchOff)
{
    const auto& c = GetParam();
    const auto file = c.make (files);

    const auto start = juce::Time::getMillisecondCounter();
    panel->beginLoad (file);
    // Ticks the panel until the waveform shows the expected caption, for at most 5 s, and prints
    // the current message if it never does.
    ASSERT_TRUE (tickUntil ([this, &c] { return panel->getWaveform().getMessage() == c.message; }, 5000))
        << panel->getWaveform().getMessage();
    // The failure must arrive within 5 s, which the pipe and /dev/zero cases rely on as well.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);

    // Give a wrongly posted job time to report, then look again.
    for (int tick = 0; tick < 10; ++tick)
    {
        panel->timerCallback();
        juce::Thread::sleep (5);
    }
    EXPECT_EQ (panel->getWaveform().getMessage(), c.message);
    EXPECT_FALSE (panel->hasLoadedFile());
    EXPECT_FALSE (button ("PLAY").isEnabled());
    EXPECT_FALSE (button ("MATCH").isEnabled());
    EXPECT_TRUE (button ("Clear").isVisible()) << "the path is kept and shown";
    EXPECT_EQ (panel->getFilePath(), file.getFullPathName());
    // The player never received a clip.
    EXPECT_EQ (player.hasClip.load(), 0);
    for (const auto ok : fileLoadedReports)
        EXPECT_FALSE (ok);
    // Only failures found by the loader's scan add the path to the recent list; failures caught
    // before the scan leave it out.
    EXPECT_EQ (settingsValue ("refRecentFiles").isNotEmpty(), c.scanned);
}

// A missing path fails before any scan with its own caption. Bytes that are not audio and a WAV
// with no frames are scanned and then rejected. A folder, a pipe and /dev/zero are refused without
// a scan.
INSTANTIATE_TEST_SUITE_P (Files, ReferencePanelErrors, testing::Values (
    ErrorCase { "Missing", [] (const TestAudioFiles& f) { return f.path().getChildFile ("gone.wav"); },
                "File not found", false },
    ErrorCase { "NotAudio", [] (const TestAudioFiles& f) { return f.writeBytes ("noise.mp3", "not audio at all", 16); },
                "Unsupported or unreadable file", true },
    ErrorCase { "NoSamples", [] (const TestAudioFiles& f) { return f.write ("empty", Format::Wav, juce::AudioBuffer<float> (2, 0), 44100.0); },
                "File contains no audio", true },
    ErrorCase { "Folder", [] (const TestAudioFiles& f)
                {
                    auto folder = f.path().getChildFile ("album.wav");
                    folder.createDirectory();
                    return folder;
                },
                "Unsupported or unreadable file", false },
    ErrorCase { "Fifo", [] (const TestAudioFiles& f)
                {
                    auto fifo = f.path().getChildFile ("pipe.wav");
                    ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
                    return fifo;
                },
                "Unsupported or unreadable file", false },
    ErrorCase { "Device", [] (const TestAudioFiles&) { return juce::File ("/dev/zero"); },
                "Unsupported or unreadable file", false }),
    [] (const testing::TestParamInfo<ErrorCase>& info) { return std::string (info.param.name); });

TEST_F (ReferencePanelTest, CaptionShowsTheNameShortenedAfter22Characters)
{
    // A caption of up to 22 characters shows whole. A longer one keeps its first 19 characters and
    // adds three dots, 22 in all, as "twenty-three-chars1...".
    const auto twentyTwo = files.path().getChildFile ("twenty-two-chars-1.wav");   // 22 characters
    twentyTwo.replaceWithText ("x");
    panel->beginLoad (twentyTwo);
    EXPECT_TRUE (button ("twenty-two-chars-1.wav").isVisible());

    const auto longer = files.path().getChildFile ("twenty-three-chars1.wav");   // 23 characters
    longer.replaceWithText ("x");
    panel->beginLoad (longer);
    EXPECT_TRUE (button ("twenty-three-chars1...").isVisible());

    // Clearing goes back to the no-file caption and hides Clear.
    panel->clearFile();
    EXPECT_TRUE (button ("No reference file").isVisible());
    EXPECT_FALSE (button ("Clear").isVisible());
}

//==============================================================================
TEST_F (ReferencePanelTest, RecentFilesAreNewestFirstOnceEachAndAtMostEight)
{
    juce::Array<juce::File> written;
    for (int i = 0; i < 9; ++i)
        written.add (writeSine ("take" + juce::String (i), 0.5));

    panel->beginLoad (written[0]);
    panel->beginLoad (written[1]);
    // Loading take0 again moves it to the front instead of adding a second entry.
    panel->beginLoad (written[0]);
    EXPECT_EQ (ReferencePanel::readRecentFiles(),
               (juce::StringArray { written[0].getFullPathName(), written[1].getFullPathName() }));
    // The folder of the last loaded file becomes the folder where browsing starts.
    EXPECT_EQ (settingsValue ("refBrowseDir"), files.path().getFullPathName());

    // After this the list is [0, 1]; loading take1 to take8 moves take1 to the front and adds
    // seven newer files, so the nine entries are cut to eight and take0, the oldest, drops off the
    // end.
    for (int i = 1; i < 9; ++i)
        panel->beginLoad (written[i]);

    const auto recent = ReferencePanel::readRecentFiles();
    ASSERT_EQ (recent.size(), 8);
    EXPECT_EQ (recent[0], written[8].getFullPathName());
    EXPECT_EQ (recent[7], written[1].getFullPathName());
    EXPECT_FALSE (recent.contains (written[0].getFullPathName())) << "the oldest went";
}

TEST_F (ReferencePanelTest, DeletedRecentFileShowsNotFoundAndLeavesTheListAlone)
{
    const auto kept = writeSine ("kept", 0.5);
    const auto deleted = writeSine ("deleted", 0.5);
    panel->beginLoad (kept);
    panel->beginLoad (deleted);
    deleted.deleteFile();
    const auto before = settingsValue ("refRecentFiles");

    const auto entries = ReferencePanel::readRecentFiles();
    ASSERT_EQ (entries[0], deleted.getFullPathName());
    // Id 100 is the first recent entry, which here is the deleted file.
    panel->handleFileMenuResult (100, entries);

    // The path is kept and shown, the missing file fails at once and the stored list stays as it
    // was.
    EXPECT_EQ (panel->getWaveform().getMessage(), "File not found");
    EXPECT_EQ (panel->getFilePath(), deleted.getFullPathName());
    EXPECT_EQ (settingsValue ("refRecentFiles"), before);
    for (int tick = 0; tick < 20; ++tick)
    {
        panel->timerCallback();
        juce::Thread::sleep (2);
    }
    EXPECT_EQ (panel->getWaveform().getMessage(), "File not found") << "no job was posted";
}

TEST_F (ReferencePanelTest, FileMenuListsRecentNamesAndEachEntryLoadsItsOwnPath)
{
    auto first = files.path().getChildFile ("one");
    auto second = files.path().getChildFile ("two");
    first.createDirectory();
    second.createDirectory();
    const auto a = first.getChildFile ("mix.wav");
    const auto b = second.getChildFile ("mix.wav");
    ASSERT_TRUE (a.replaceWithText ("x") && b.replaceWithText ("x"));
    // The stored lines include a blank line, an empty line and a relative path, and reading keeps
    // only the absolute paths, in their stored order.
    setSettingsValue ("refRecentFiles", b.getFullPathName() + "\n  \n\n" + a.getFullPathName() + "\nrelative/junk.wav");

    const auto entries = ReferencePanel::readRecentFiles();
    ASSERT_EQ (entries, (juce::StringArray { b.getFullPathName(), a.getFullPathName() }));

    juce::StringArray captions;
    juce::Array<int> ids;
    const auto menu = ReferencePanel::makeFileMenu (entries);
    // Separators are skipped so only the selectable items are compared.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isSeparator)
            continue;
        captions.add (it.getItem().text);
        ids.add (it.getItem().itemID);
    }
    // Recent entries show only the file name, so both read mix.wav, while their ids tell them
    // apart: 1 opens the dialog and 100 plus the index loads a recent entry.
    EXPECT_EQ (captions, (juce::StringArray { "Open File...", "mix.wav", "mix.wav" }));
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 100, 101 }));

    // The flag is set by hand to check that a pick from the menu clears it.
    panel->loadingFromState = true;
    panel->handleFileMenuResult (101, entries);
    EXPECT_EQ (panel->getFilePath(), a.getFullPathName());
    EXPECT_FALSE (panel->loadingFromState) << "a pick from the menu is the user's own";

    panel->handleFileMenuResult (100, entries);
    EXPECT_EQ (panel->getFilePath(), b.getFullPathName());

    // Id 0 and an id past the list both leave the loaded path as it was.
    panel->handleFileMenuResult (0, entries);     // dismissed
    panel->handleFileMenuResult (102, entries);   // past the list
    EXPECT_EQ (panel->getFilePath(), b.getFullPathName());
}

// The stored list becomes a menu: however long the file's list or its lines, the menu
// holds the entries the panel would have kept.
TEST_F (ReferencePanelTest, StoredListOfAnyLengthGivesAtMostEightEntriesOfPathLength)
{
    // A line of PATH_MAX + 1 characters is longer than any path and is dropped, and the 5000
    // further lines are cut down to the cap.
    const auto overlong = "/" + juce::String::repeatedString ("x", PATH_MAX);
    juce::StringArray stored { "/first.wav", overlong };
    for (int i = 0; i < 5000; ++i)
        stored.add ("/many/" + juce::String (i) + ".wav");
    setSettingsValue ("refRecentFiles", stored.joinIntoString ("\n"));

    const auto entries = ReferencePanel::readRecentFiles();
    // The eight entries are the first path and then /many/0 to /many/6, with the overlong line
    // skipped.
    ASSERT_EQ (entries.size(), ReferencePanel::kMaxRecentFiles);
    EXPECT_EQ (entries[0], "/first.wav");
    EXPECT_EQ (entries[1], "/many/0.wav") << "a line longer than a path is no path";
    EXPECT_EQ (entries[7], "/many/6.wav");
}

TEST_F (ReferencePanelTest, WithoutRecentFilesTheMenuOnlyOpensTheDialog)
{
    int items = 0;
    // The iterator also counts separators, so a single item means the dialog entry alone, with no
    // separator after it.
    const auto menu = ReferencePanel::makeFileMenu (ReferencePanel::readRecentFiles());
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ++items;
    EXPECT_EQ (items, 1);
}

//==============================================================================
// A stand-in dialog program on PATH that records its arguments (NUL-separated, its own path
// first) and prints the path in VELMO_STUB_PICK, or exits 1 like a cancelled dialog.
class ReferencePanelDialog : public ReferencePanelTest
{
protected:
    // With PATH holding only the stub folder, the panel can find only the dialog programs a case
    // installs; KDE_FULL_SESSION is set to an empty value.
    void SetUp() override
    {
        ReferencePanelTest::SetUp();
        bin = files.path().getChildFile ("bin");
        bin.createDirectory();
        argsFile = files.path().getChildFile ("args");
        environment.set ("PATH", bin.getFullPathName());
        environment.set ("VELMO_STUB_ARGS", argsFile.getFullPathName());
        environment.set ("KDE_FULL_SESSION", "");
    }

    juce::File installStub (const juce::String& name)
    {
        const auto stub = bin.getChildFile (name);
        // Written without a byte order mark and with \n line ends, then made executable, so the #!
        // line can run.
        stub.replaceWithText ("#!/bin/sh\n"
                              "printf '%s\\0' \"$0\" \"$@\" > \"$VELMO_STUB_ARGS\"\n"
                              "if [ -n \"$VELMO_STUB_PICK\" ]; then printf '%s\\n' \"$VELMO_STUB_PICK\"; exit 0; fi\n"
                              "exit 1\n",
                              false, false, "\n");
        stub.setExecutePermission (true);
        return stub;
    }

    // Waits (running the message loop) until the stub has run and the dialog was read.
    juce::StringArray waitForDialog()
    {
        // Waits up to 10 s for the args file, then pumps 300 ms more so the panel can read the
        // dialog's output and act on it.
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (juce::Time::getMillisecondCounter() < end && ! argsFile.existsAsFile())
            velmo::test::pumpMessages (20);
        velmo::test::pumpMessages (300);

        juce::MemoryBlock data;
        argsFile.loadFileAsData (data);
        juce::StringArray args;
        const auto* text = static_cast<const char*> (data.getData());
        // Splits the data at each NUL, because the stub ends every argument, its own path
        // included, with one.
        for (size_t begin = 0, i = 0; i < data.getSize(); ++i)
        {
            if (text[i] == '\0')
            {
                args.add (juce::String::fromUTF8 (text + begin, (int) (i - begin)));
                begin = i + 1;
            }
        }
        return args;
    }

    juce::File bin, argsFile;
    ScopedEnvironment environment;
};

TEST_F (ReferencePanelDialog, ZenityGetsItsArgumentsVerbatimAndTheChosenFileLoads)
{
    const auto zenity = installStub ("zenity");
    // A folder name a shell would act on: were it run through one, this would not arrive whole.
    const auto folder = files.path().getChildFile ("it's a \"$(touch pwned)\"; `x` & $HOME");
    folder.createDirectory();
    setSettingsValue ("refBrowseDir", folder.getFullPathName());
    const auto chosen = writeSine ("chosen file", 1.0);
    environment.set ("VELMO_STUB_PICK", chosen.getFullPathName());
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    panel->chooseFile();
    const auto args = waitForDialog();

    // $0 is the stub's full path as found through PATH. Each option arrives as its own argument,
    // and the start folder ends with a slash.
    EXPECT_EQ (args, (juce::StringArray { zenity.getFullPathName(), "--file-selection", "--title=Open File...",
                                          "--file-filter=*.wav *.aiff *.aif *.flac *.ogg *.mp3 *.m4a",
                                          "--filename=" + folder.getFullPathName() + "/" }));
    // No file named pwned appears, in the folder or in the working folder, so the command inside
    // the folder name never ran.
    EXPECT_FALSE (folder.getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder) << "the host's working folder stays";

    EXPECT_EQ (panel->getFilePath(), chosen.getFullPathName());
    EXPECT_FALSE (panel->loadingFromState);
    EXPECT_TRUE (tickUntil ([this] { return panel->hasLoadedFile(); }));
}

TEST_F (ReferencePanelDialog, KDialogServesWhereZenityIsMissing)
{
    const auto kdialog = installStub ("kdialog");
    // No refBrowseDir is stored, so the dialog starts in the Music folder under the temporary
    // home.
    home.path().getChildFile ("Music").createDirectory();
    const auto chosen = writeSine ("take", 1.0);
    environment.set ("VELMO_STUB_PICK", chosen.getFullPathName());

    panel->chooseFile();
    const auto args = waitForDialog();

    // kdialog takes the start folder and a bracketed filter as separate arguments after
    // --getopenfilename.
    EXPECT_EQ (args, (juce::StringArray { kdialog.getFullPathName(), "--title=Open File...", "--getopenfilename",
                                          home.path().getChildFile ("Music").getFullPathName(),
                                          "(*.wav *.aiff *.aif *.flac *.ogg *.mp3 *.m4a)" }))
        << "no browse folder stored: the music folder";
    EXPECT_EQ (panel->getFilePath(), chosen.getFullPathName());
}

TEST_F (ReferencePanelDialog, BrowseFolderThatWentAwayFallsBackToTheMusicFolder)
{
    installStub ("zenity");
    home.path().getChildFile ("Music").createDirectory();
    // A stored browse folder that no longer exists falls back to the Music folder.
    setSettingsValue ("refBrowseDir", files.path().getChildFile ("removed").getFullPathName());

    panel->chooseFile();
    const auto args = waitForDialog();
    // The fifth argument is the start folder.
    ASSERT_EQ (args.size(), 5);
    EXPECT_EQ (args[4], "--filename=" + home.path().getChildFile ("Music").getFullPathName() + "/");
}

TEST_F (ReferencePanelDialog, CancelledDialogOrAPickThatIsNoFileChangesNothing)
{
    installStub ("zenity");
    panel->chooseFile();
    // Without VELMO_STUB_PICK the stub exits 1, as a cancelled dialog would.
    waitForDialog();
    EXPECT_TRUE (panel->getFilePath().isEmpty());
    EXPECT_TRUE (fileLoadedReports.empty());

    // Deleting the args file lets waitForDialog wait for the second run instead of reading the
    // first.
    argsFile.deleteFile();
    environment.set ("VELMO_STUB_PICK", files.path().getFullPathName());   // a folder
    panel->chooseFile();
    waitForDialog();
    EXPECT_TRUE (panel->getFilePath().isEmpty());
}

TEST_F (ReferencePanelDialog, FileButtonReportsTheFileSourceAndAsksForAFileOnlyWithoutOne)
{
    installStub ("zenity");
    // Clicking FILE reports the file source, and without a file it also opens the dialog.
    velmo::test::click (button ("FILE"), { 10.0f, 14.0f });
    EXPECT_EQ (sources, std::vector<ReferenceSource> { ReferenceSource::File });
    EXPECT_FALSE (button ("FILE").getToggleState()) << "the editor sets it";
    EXPECT_FALSE (waitForDialog().isEmpty()) << "the dialog opened";

    argsFile.deleteFile();
    panel->beginLoad (writeSine ("a", 0.5));
    velmo::test::click (button ("FILE"), { 10.0f, 14.0f });
    velmo::test::click (button ("SC"), { 10.0f, 14.0f });
    velmo::test::pumpMessages (300);
    EXPECT_FALSE (argsFile.existsAsFile()) << "no dialog while a file is set";
    // FILE is reported for both clicks, then SC once, while no dialog opens because a file is
    // loaded.
    EXPECT_EQ (sources, (std::vector<ReferenceSource> { ReferenceSource::File, ReferenceSource::File, ReferenceSource::Sidechain }));
    EXPECT_FALSE (button ("SC").getToggleState());
}

TEST_F (ReferencePanelDialog, ClickOnTheEmptyWaveformOpensTheDialog)
{
    installStub ("zenity");
    velmo::test::click (panel->getWaveform(), { 50.0f, 14.0f });
    EXPECT_FALSE (waitForDialog().isEmpty());
}

TEST_F (ReferencePanelDialog, DialogStillOpenWhenThePanelGoesIsEnded)
{
    // This stub writes its process id and then replaces itself with a 30 s sleep, so the dialog
    // stays open.
    const auto stub = bin.getChildFile ("zenity");
    const auto pidFile = files.path().getChildFile ("pid");
    stub.replaceWithText ("#!/bin/sh\necho $$ > \"" + pidFile.getFullPathName() + "\"\nexec /bin/sleep 30\n",
                          false, false, "\n");
    stub.setExecutePermission (true);

    panel->chooseFile();
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (juce::Time::getMillisecondCounter() < end && pidFile.loadFileAsString().trim().isEmpty())
        velmo::test::pumpMessages (20);
    const auto pid = pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (pid, 0);
    // kill with signal 0 sends nothing and only checks that the process exists.
    ASSERT_EQ (::kill (pid, 0), 0) << "the dialog runs";

    const auto start = juce::Time::getMillisecondCounter();
    // Destroying the panel must end the dialog process and reap it within 2 s.
    panel.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    EXPECT_NE (::kill (pid, 0), 0) << "ended and reaped";
}

TEST_F (ReferencePanelDialog, WithoutADesktopDialogTheFrameworksOwnOpens)
{
    // Counts the framework's file chooser dialog boxes among the desktop's components.
    const auto dialogsShown = []
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)) != nullptr)
                ++count;
        return count;
    };

    ASSERT_EQ (dialogsShown(), 0);
    // With no dialog program on PATH, chooseFile opens the framework's own dialog box.
    panel->chooseFile();
    velmo::test::pumpMessages (50);
    EXPECT_EQ (dialogsShown(), 1);

    panel.reset();
    velmo::test::pumpMessages (50);
    EXPECT_EQ (dialogsShown(), 0) << "the dialog goes with the panel";
}
} // namespace
