#include <gtest/gtest.h>
#include <sys/stat.h>

#include "session/ProgramFolders.h"
#include "tests/support/TempDir.h"

namespace trq::session {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// A data folder with the shipped files, read-only as an installed one is, and a user
// folder two levels below a folder that exists.
class SeedTest : public ::testing::Test {
  protected:
    SeedTest() {
        fs::create_directories(dir / "share" / "skins");
        for (const char* name : {"config.ini", "Macro_EN.dat", "Macro_CN.dat"}) {
            WriteBytes(dir / "share" / name, std::string("shipped ") + name);
            fs::permissions(dir / "share" / name, fs::perms::owner_read);
        }
        paths.dataFolder = dir / "share";
        paths.moduleFolder = dir / "config" / "trq-gmouse";
    }

    fs::path User(const char* name) const { return paths.moduleFolder / name; }

    test::TempDir dir;
    base::ProgramPaths paths;
};

TEST_F(SeedTest, FirstStartCopiesTheShippedUserFiles) {
    ASSERT_EQ(SeedUserFolder(paths), "");
    for (const char* name : {"config.ini", "Macro_EN.dat", "Macro_CN.dat"}) {
        EXPECT_EQ(ReadBytes(User(name)), std::string("shipped ") + name);
        // The user's copy is the user's to change, whatever the shipped file's mode.
        EXPECT_NE(fs::status(User(name)).permissions() & fs::perms::owner_write, fs::perms::none);
    }
    // Only the user's files: the skins and constant macros stay in the data folder.
    EXPECT_FALSE(fs::exists(paths.moduleFolder / "skins"));
    for (const fs::path& made : {dir / "config", paths.moduleFolder}) {
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

TEST_F(SeedTest, LaterStartsCompleteButNeverOverwrite) {
    fs::create_directories(paths.moduleFolder);
    WriteBytes(User("config.ini"), "the user's own");
    WriteBytes(User("Macro_CN.dat"), "");  // emptied on purpose is still the user's
    // A seeding that died before its link: its temporary is not mistaken for a file.
    WriteBytes(paths.moduleFolder / ".trq-0123456789abcdef.tmp", "half");
    fs::permissions(paths.moduleFolder, fs::perms::owner_all | fs::perms::group_read);

    ASSERT_EQ(SeedUserFolder(paths), "");
    EXPECT_EQ(ReadBytes(User("config.ini")), "the user's own");
    EXPECT_EQ(ReadBytes(User("Macro_CN.dat")), "");
    EXPECT_EQ(ReadBytes(User("Macro_EN.dat")), "shipped Macro_EN.dat");
    EXPECT_FALSE(fs::exists(paths.moduleFolder / ".trq-0123456789abcdef.tmp"));
    // A folder that was there keeps the mode its owner gave it.
    EXPECT_NE(fs::status(paths.moduleFolder).permissions() & fs::perms::group_read,
              fs::perms::none);

    WriteBytes(User("Macro_EN.dat"), "changed");
    ASSERT_EQ(SeedUserFolder(paths), "");
    EXPECT_EQ(ReadBytes(User("Macro_EN.dat")), "changed");
}

TEST_F(SeedTest, SaysWhatCouldNotBeSeeded) {
    fs::remove(dir / "share" / "Macro_EN.dat");
    EXPECT_EQ(
        SeedUserFolder(paths),
        "cannot read the shipped " + (dir / "share" / "Macro_EN.dat").string() + ": No such file");

    WriteBytes(dir / "file", "");
    paths.moduleFolder = dir / "file" / "trq-gmouse";
    EXPECT_EQ(
        SeedUserFolder(paths).rfind("cannot make the folder " + paths.moduleFolder.string(), 0),
        0u);

    paths.moduleFolder = dir / "file";
    EXPECT_EQ(SeedUserFolder(paths), "not a folder: " + (dir / "file").string());
}

// --home is the user's own folder: taken as it is, nothing made or copied into it.
TEST(OpenProgramFoldersTest, HomeIsUsedAsItIs) {
    test::TempDir dir;
    std::string error;
    const auto paths = OpenProgramFolders(dir / "absent", error);
    ASSERT_TRUE(paths.has_value()) << error;
    EXPECT_EQ(paths->moduleFolder, dir / "absent");
    EXPECT_EQ(paths->DataFolder(), dir / "absent");
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

}  // namespace
}  // namespace trq::session
