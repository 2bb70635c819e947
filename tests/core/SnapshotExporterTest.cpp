/*
 * Checks where SnapshotExporter::snapshotDirectory points under a temporary home. It looks for a
 * Velmo folder inside Pictures, else Desktop, else the home itself, and takes the pictures folder
 * from the desktop's user-dirs file when that file names one. A missing home gives an empty File,
 * and a set override takes precedence until it is cleared.
 */
#include "core/SnapshotExporter.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
TEST (SnapshotExporter, FolderFallsBackFromPicturesToDesktopToHome)
{
    struct Case { bool pictures; bool desktop; const char* expected; };
    // With Pictures present it wins whether or not Desktop exists; with neither, Velmo sits
    // straight in the home.
    for (const auto& c : { Case { true, true, "Pictures/Velmo" }, Case { false, true, "Desktop/Velmo" },
                           Case { true, false, "Pictures/Velmo" }, Case { false, false, "Velmo" } })
    {
        velmo::test::TemporaryHome home;
        if (c.pictures)
            home.path().getChildFile ("Pictures").createDirectory();
        if (c.desktop)
            home.path().getChildFile ("Desktop").createDirectory();
        EXPECT_EQ (SnapshotExporter::snapshotDirectory(), home.path().getChildFile (c.expected)) << c.expected;
        EXPECT_FALSE (home.path().getChildFile (c.expected).exists()) << "the export creates it, not the lookup";
    }
}

TEST (SnapshotExporter, PicturesFolderAsTheDesktopReportsIt)
{
    velmo::test::TemporaryHome home;
    home.path().getChildFile ("Bilder").createDirectory();
    home.path().getChildFile ("Desktop").createDirectory();
    home.path().getChildFile (".config/user-dirs.dirs")
        .create();
    // $HOME in the entry stands for the temporary home, so the pictures folder resolves to Bilder
    // even though Desktop also exists.
    home.path().getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ (SnapshotExporter::snapshotDirectory(), home.path().getChildFile ("Bilder/Velmo"));
}

TEST (SnapshotExporter, NoFolderAtAllGivesTheEmptyFile)
{
    velmo::test::TemporaryHome home;
    home.pointAt (home.path().getChildFile ("missing"));
    EXPECT_EQ (SnapshotExporter::snapshotDirectory(), juce::File());
}
}

namespace
{
TEST (SnapshotExporter, OverrideFolderWinsUntilRemoved)
{
    velmo::test::TemporaryHome home;
    home.path().getChildFile ("Pictures").createDirectory();
    const auto elsewhere = home.path().getChildFile ("elsewhere/not/yet/made");

    SnapshotExporter::setOverrideDirectory (elsewhere);
    EXPECT_EQ (SnapshotExporter::snapshotDirectory(), elsewhere);
    // The setter is static, so the test clears the override with an empty File before it ends, and
    // the lookup falls back to Pictures again.
    SnapshotExporter::setOverrideDirectory ({});
    EXPECT_EQ (SnapshotExporter::snapshotDirectory(), home.path().getChildFile ("Pictures/Velmo"));
}
}
