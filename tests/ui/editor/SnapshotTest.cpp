#include "ui/editor/Snapshot.h"

#include "ui/look/ColorPalette.h"
#include "ui/look/JuceCompat.h"
#include "ui/look/Typography.h"

#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <set>
#include <thread>
#include <vector>
#include <sys/resource.h>

namespace
{
using velmo::test::pixelIs;
using velmo::test::regionContains;
using velmo::test::regionIs;

// A content stand-in: a red square at the top left on a child, the rest left unpainted.
class Content : public juce::Component
{
public:
    Content()
    {
        addAndMakeVisible (square);
        square.setBounds (0, 0, 20, 20);
    }

    struct Square : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    } square;
};

// The written files are limited to a few bytes, as on a full disk, for the life of the object.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// Pixels that no PNG compresses much, so the file outgrows a small size limit.
juce::Image noise (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Random random (42);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
    return image;
}

// PNG colour type from the header chunk: 2 is RGB without alpha.
int pngColourType (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.getSize() > 25 ? static_cast<const juce::uint8*> (bytes.getData())[25] : -1;
}

//==============================================================================
struct SummaryCase
{
    const char* name;
    Snapshot::CaptionState state;
    const char* expected;
};

class SnapshotSummary : public testing::TestWithParam<SummaryCase>
{
};

TEST_P (SnapshotSummary, NamesViewChannelModeAndAnalyser)
{
    EXPECT_EQ (Snapshot::summaryText (GetParam().state), juce::String (GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P (
    Captions, SnapshotSummary,
    testing::Values (
        SummaryCase { "StartValues", { ViewMode::Spectrum, 0, 13, 0.0f, -90.0f, 3.0f },
                      "Spectrum  |  Mid/Side  |  FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB" },
        SummaryCase { "HalfStepSlope", { ViewMode::Spectrum, 1, 16, 4.5f, -120.0f, 0.0f },
                      "Spectrum  |  Left/Right  |  FFT 65536  |  Slope 4.5 dB/oct  |  -120..0 dB" },
        SummaryCase { "WholeSlopeKeepsItsDecimal", { ViewMode::Spectrum, 2, 8, 3.0f, -60.4f, 6.6f },
                      "Spectrum  |  Tonal/Transient  |  FFT 256  |  Slope 3.0 dB/oct  |  -60..7 dB" },
        SummaryCase { "MonoSum", { ViewMode::Spectrum, 3, 12, 6.0f, -90.6f, -0.4f },
                      "Spectrum  |  Mono (L+R)  |  FFT 4096  |  Slope 6.0 dB/oct  |  -91..0 dB" },
        SummaryCase { "OscilloscopeHasNoAnalyser", { ViewMode::Oscilloscope, 0, 13, 4.5f, -90.0f, 3.0f },
                      "Oscilloscope  |  Mid/Side" },
        SummaryCase { "WaterfallHasNoAnalyser", { ViewMode::Waterfall, 1, 13, 0.0f, -90.0f, 3.0f },
                      "Waterfall  |  Left/Right" },
        SummaryCase { "UnknownModeReadsAsMidSide", { ViewMode::Oscilloscope, 7, 13, 0.0f, -90.0f, 3.0f },
                      "Oscilloscope  |  Mid/Side" }),
    [] (const testing::TestParamInfo<SummaryCase>& info) { return std::string (info.param.name); });

//==============================================================================
TEST (SnapshotFileName, LocalTimeWithDateThenTime)
{
    const juce::Time time (2026, 0, 5, 7, 8, 9, 0, true);
    EXPECT_EQ (Snapshot::fileNameFor (time), "Velmo-20260105-070809.png");
    EXPECT_EQ (Snapshot::fileNameFor (juce::Time (2026, 11, 31, 23, 59, 58, 999, true)), "Velmo-20261231-235958.png");
}

TEST (SnapshotFileName, ClashesTakeTheFirstFreeNumber)
{
    velmo::test::TemporaryHome home;
    const auto folder = home.path();
    const juce::Time time (2026, 5, 1, 12, 0, 0, 0, true);

    EXPECT_EQ (Snapshot::freeFileFor (folder, time), folder.getChildFile ("Velmo-20260601-120000.png"));

    folder.getChildFile ("Velmo-20260601-120000.png").create();
    EXPECT_EQ (Snapshot::freeFileFor (folder, time), folder.getChildFile ("Velmo-20260601-120000(2).png"));

    folder.getChildFile ("Velmo-20260601-120000(2).png").create();
    folder.getChildFile ("Velmo-20260601-120000(4).png").create();
    EXPECT_EQ (Snapshot::freeFileFor (folder, time), folder.getChildFile ("Velmo-20260601-120000(3).png"));

    // A folder of that name is in the way as much as a file.
    folder.getChildFile ("Velmo-20260601-120000(3).png").createDirectory();
    EXPECT_EQ (Snapshot::freeFileFor (folder, time), folder.getChildFile ("Velmo-20260601-120000(5).png"));
}

TEST (SnapshotFileName, FolderLabelIsParentAndFolder)
{
    EXPECT_EQ (Snapshot::folderLabel (juce::File ("/home/someone/Pictures/Velmo")), "Pictures/Velmo");
    EXPECT_EQ (Snapshot::savedHintText (juce::File ("/home/someone/Pictures/Velmo")), "Saved to Pictures/Velmo");
    EXPECT_EQ (Snapshot::folderLabel (juce::File()), "");
    EXPECT_EQ (Snapshot::savedHintText (juce::File()), "Snapshot saved");
}

//==============================================================================
TEST (SnapshotRender, TwiceTheSizeWhateverTheTransform)
{
    Content content;
    content.setBounds (0, 0, 110, 60);
    for (const float uiScale : { 1.0f, 0.5f, 1.5f, 2.0f })
    {
        content.setTransform (juce::AffineTransform::scale (uiScale));
        const auto image = Snapshot::renderContent (content);
        EXPECT_EQ (image.getWidth(), 220) << uiScale;
        EXPECT_EQ (image.getHeight(), 120) << uiScale;
        EXPECT_TRUE (pixelIs (image, 39, 39, juce::Colours::red)) << uiScale;
        EXPECT_EQ (image.getPixelAt (41, 41).getAlpha(), 0) << uiScale;
    }

    content.setBounds (0, 0, 0, 60);
    EXPECT_FALSE (Snapshot::renderContent (content).isValid());
}

class SnapshotCompose : public testing::TestWithParam<ColorPalette::Theme>
{
protected:
    void SetUp() override { ColorPalette::setTheme (GetParam()); }
    void TearDown() override { ColorPalette::setTheme (ColorPalette::Balanced); }
};

TEST_P (SnapshotCompose, StripBelowThePictureWithLogoVersionAndSummary)
{
    Content content;
    content.setBounds (0, 0, 1100, 600);
    const auto picture = Snapshot::renderContent (content);
    const juce::String summary = "Spectrum  |  Mid/Side  |  FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB";
    const auto image = Snapshot::compose (picture, "1.3.3", summary);
    velmo::test::savePng (image, "composed");

    const int w = 2200, h = 1200;
    ASSERT_EQ (image.getWidth(), w);
    ASSERT_EQ (image.getHeight(), h + 60);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);

    // The picture, with the window's background where the content paints nothing.
    EXPECT_TRUE (regionIs (image, { 0, 0, 40, 40 }, juce::Colours::red));
    EXPECT_TRUE (regionIs (image, { 41, 41, w - 41, h - 41 }, ColorPalette::background));

    // Border line on the strip's first row, background below it.
    EXPECT_TRUE (regionIs (image, { 0, h, w, 1 }, ColorPalette::border));
    EXPECT_TRUE (regionIs (image, { 222, h + 1, 20, 59 }, ColorPalette::background)) << "between logo and version";
    EXPECT_TRUE (regionIs (image, { w - 23, h + 1, 23, 59 }, ColorPalette::background)) << "right margin";
    EXPECT_LT (velmo::test::fractionNear (image, { 0, h + 1, 220, 59 }, ColorPalette::background), 0.97f) << "logo drawn";

    const auto font = Typography::makeFixedFont (24.0f);
    const int versionWidth = (int) std::ceil (JuceCompat::getStringWidth (font, "v1.3.3"));
    EXPECT_TRUE (regionContains (image, { 244, h + 1, versionWidth, 59 }, ColorPalette::textDimmed, 12));
    EXPECT_TRUE (regionIs (image, { 244 + versionWidth + 1, h + 1, 20, 59 }, ColorPalette::background));

    // Right-aligned: its end meets the margin, and its start lies well right of the version.
    const int summaryWidth = (int) std::ceil (JuceCompat::getStringWidth (font, summary));
    EXPECT_TRUE (regionContains (image, { w - 24 - 30, h + 1, 30, 59 }, ColorPalette::textMuted, 12));
    EXPECT_TRUE (regionIs (image, { 244 + versionWidth + 24, h + 1, w - 24 - summaryWidth - 2 - (244 + versionWidth + 24), 59 },
                           ColorPalette::background));
    EXPECT_TRUE (regionContains (image, { w - 24 - summaryWidth, h + 1, 30, 59 }, ColorPalette::textMuted, 12));
}

TEST_P (SnapshotCompose, NoSummaryWhereThereIsNoRoomForIt)
{
    Content content;
    content.setBounds (0, 0, 160, 100);
    const auto picture = Snapshot::renderContent (content);
    const auto image = Snapshot::compose (picture, "1.3.3", "Spectrum  |  Mid/Side");
    ASSERT_EQ (image.getWidth(), 320);
    // The version ends near x 330 here, past the right margin: no summary at all.
    EXPECT_TRUE (velmo::test::imagesMatch (image, Snapshot::compose (picture, "1.3.3", ""), 0));
}

INSTANTIATE_TEST_SUITE_P (Themes, SnapshotCompose,
                          testing::Values (ColorPalette::Dark, ColorPalette::Light, ColorPalette::Balanced),
                          [] (const testing::TestParamInfo<ColorPalette::Theme>& info)
                          {
                              return std::string (info.param == ColorPalette::Dark    ? "Dark"
                                                  : info.param == ColorPalette::Light ? "Light"
                                                                                            : "Balanced");
                          });

//==============================================================================
TEST (SnapshotWrite, RgbPngOfTheImageAndNothingElse)
{
    velmo::test::TemporaryHome home;
    Content content;
    content.setBounds (0, 0, 100, 40);
    const auto image = Snapshot::compose (Snapshot::renderContent (content), "1.3.3", "Spectrum");
    const auto target = home.path().getChildFile ("shot.png");

    ASSERT_TRUE (Snapshot::writePng (image, target));
    EXPECT_EQ (pngColourType (target), 2);
    const auto back = juce::ImageFileFormat::loadFrom (target);
    ASSERT_TRUE (back.isValid());
    EXPECT_EQ (back.getWidth(), 200);
    EXPECT_EQ (back.getHeight(), 140);
    EXPECT_TRUE (pixelIs (back, 5, 5, juce::Colours::red));
    EXPECT_TRUE (pixelIs (back, 199, 80, ColorPalette::border));
    const auto left = home.path().findChildFiles (juce::File::findFiles, false, "*.png");
    EXPECT_EQ (left.size(), 1) << "no hidden partial file stays behind: " << left.getLast().getFileName();
}

TEST (SnapshotWrite, FullDiskLeavesNoPartialPicture)
{
    velmo::test::TemporaryHome home;
    const auto image = noise (300, 200);
    const auto target = home.path().getChildFile ("shot.png");

    {
        FileSizeLimit limit (4096);
        EXPECT_FALSE (Snapshot::writePng (image, target));
    }
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (home.path().findChildFiles (juce::File::findFiles, false, "*.png").size(), 0) << "nor a hidden partial one";

    // An earlier picture of the same name is not destroyed by a failed write either.
    target.replaceWithText ("earlier");
    {
        FileSizeLimit limit (4096);
        EXPECT_FALSE (Snapshot::writePng (image, target));
    }
    EXPECT_EQ (target.loadFileAsString(), "earlier");
}

TEST (SnapshotWrite, ReadOnlyFolderFails)
{
    velmo::test::TemporaryHome home;
    const auto folder = home.path().getChildFile ("locked");
    Content content;
    content.setBounds (0, 0, 50, 50);
    const auto image = Snapshot::compose (Snapshot::renderContent (content), "1.3.3", "");

    {
        velmo::test::ReadOnlyFolder locked (folder);
        ASSERT_FALSE (locked.isWritable());
        EXPECT_FALSE (Snapshot::writePng (image, folder.getChildFile ("shot.png")));
        EXPECT_EQ (Snapshot::save (content, folder, "1.3.3", ""), juce::File());
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);
}

TEST (SnapshotSave, CreatesTheFolderAndNumbersClashes)
{
    velmo::test::TemporaryHome home;
    const auto folder = home.path().getChildFile ("Pictures/Velmo");
    Content content;
    content.setBounds (0, 0, 80, 30);

    // Two in one second share a name but for the number; take them across a second's start.
    while (juce::Time::getCurrentTime().toMilliseconds() % 1000 > 500)
        juce::Thread::sleep (10);
    const auto first = Snapshot::save (content, folder, "1.3.3", "Spectrum");
    const auto second = Snapshot::save (content, folder, "1.3.3", "Spectrum");

    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_EQ (first.getParentDirectory(), folder);
    EXPECT_TRUE (first.getFileName().matchesWildcard ("Velmo-????????-??????.png", false)) << first.getFileName();
    EXPECT_EQ (second.getFileName(), first.getFileNameWithoutExtension() + "(2).png");
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (first).getBounds(), juce::Rectangle<int> (0, 0, 160, 120));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 2) << "no hidden file is left";
}

// Two instances (or processes) exporting in the same second both find the time's name free;
// the name is taken in one step, so each export gets its own file and none replaces another.
TEST (SnapshotSave, ExportsInTheSameSecondEachGetTheirOwnFile)
{
    velmo::test::TemporaryHome home;
    const auto folder = home.path().getChildFile ("Velmo");
    const auto sources = home.path().getChildFile ("sources");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (sources.createDirectory());
    const juce::Time time (2026, 5, 1, 12, 0, 0, 0, true);
    ASSERT_TRUE (folder.getChildFile ("Velmo-20260601-120000(3).png").replaceWithText ("earlier"));

    constexpr int kExports = 8;
    std::vector<juce::File> complete, published (kExports);
    for (int i = 0; i < kExports; ++i)
    {
        complete.push_back (sources.getChildFile ("picture" + juce::String (i)));
        ASSERT_TRUE (complete.back().replaceWithText ("picture " + juce::String (i)));
    }

    std::atomic<bool> go { false };
    std::vector<std::thread> exports;
    for (int i = 0; i < kExports; ++i)
        exports.emplace_back ([&, i]
        {
            while (! go.load())
                std::this_thread::yield();
            published[(size_t) i] = Snapshot::publish (complete[(size_t) i], folder, time);
        });
    go = true;
    for (auto& thread : exports)
        thread.join();

    std::set<juce::String> names;
    for (int i = 0; i < kExports; ++i)
    {
        const auto& file = published[(size_t) i];
        ASSERT_TRUE (file.existsAsFile()) << i;
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_TRUE (file.getFileName().matchesWildcard ("Velmo-20260601-120000*.png", false)) << file.getFileName();
        EXPECT_EQ (file.loadFileAsString(), "picture " + juce::String (i)) << "nothing was written over";
        names.insert (file.getFileName());
    }
    EXPECT_EQ (names.size(), (size_t) kExports);
    EXPECT_EQ (names.count ("Velmo-20260601-120000(3).png"), 0u);
    EXPECT_EQ (folder.getChildFile ("Velmo-20260601-120000(3).png").loadFileAsString(), "earlier");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), kExports + 1);
}

TEST (SnapshotSave, NoFolderOrAnEmptyContentWritesNothing)
{
    velmo::test::TemporaryHome home;
    Content content;
    content.setBounds (0, 0, 80, 30);

    EXPECT_EQ (Snapshot::save (content, juce::File(), "1.3.3", ""), juce::File());

    // A file where the folder should be.
    const auto blocked = home.path().getChildFile ("Velmo");
    blocked.replaceWithText ("in the way");
    EXPECT_EQ (Snapshot::save (content, blocked, "1.3.3", ""), juce::File());
    EXPECT_EQ (blocked.loadFileAsString(), "in the way");

    content.setSize (80, 0);
    EXPECT_EQ (Snapshot::save (content, home.path().getChildFile ("Pictures/Velmo"), "1.3.3", ""), juce::File());
    EXPECT_FALSE (home.path().getChildFile ("Pictures").exists()) << "nothing to write, no folder made";
}
}
