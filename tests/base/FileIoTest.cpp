/*
 * Checks the helpers in base/FileIo.h that read a file under a size limit, replace a file
 * atomically, create a file only when its name is free, make private folders and sweep away dead
 * writers' temporaries. The fixture fills a fresh temporary folder with a subfolder, a named pipe,
 * links (one to the pipe, two that point at each other), a small CRLF file and two sparse files on
 * either side of kMaxFileBytes. Most tests run a table of cases under SCOPED_TRACE and check the
 * error kind, the reason text, the echoed path and the text Describe builds. They also compare the
 * folder listing before and after, so any temporary left behind shows up.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "base/FileIo.h"
#include "tests/support/TempDir.h"

namespace trq::base {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Returns a set, so listing order does not matter and a before/after comparison catches any extra
// name. directory_iterator throws if the folder is missing.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class FileIoTest : public ::testing::Test {
  protected:
    // The member dir is built before this body runs, so its path already exists here. This runs
    // again for every TEST_F, so each test starts from the same fresh layout.
    FileIoTest() {
        fs::create_directory(dir / "folder");
        // EXPECT rather than ASSERT: the fixture goes on building the rest even if mkfifo fails.
        EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        fs::create_symlink("fifo", dir / "link-to-fifo");
        // loop-a and loop-b name each other, so resolving either one fails with the system's
        // too-many-links error.
        fs::create_symlink("loop-b", dir / "loop-a");
        fs::create_symlink("loop-a", dir / "loop-b");
        WriteBytes(dir / "plain", "[S]\r\nk=1\r\n");
        // Sparse: costs no disk, and no time to make.
        WriteBytes(dir / "at-limit", "");
        // The two files sit one byte apart, at the limit and just over it. That pins whether the
        // limit itself is allowed.
        fs::resize_file(dir / "at-limit", kMaxFileBytes);
        WriteBytes(dir / "over-limit", "");
        fs::resize_file(dir / "over-limit", kMaxFileBytes + 1);
    }

    test::TempDir dir;
};

// Each of these used to hang (named pipe), abort with bad_alloc (/dev/zero), or read as an
// empty file.
TEST_F(FileIoTest, ReadRefusesWhatIsNotABoundedRegularFile) {
    // reason is empty for NotFound. Every other case carries either the program's own words ("not
    // a regular file (...)", the size text) or the system's error text verbatim.
    struct Case {
        const char* what;
        fs::path path;
        FileError error;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", dir / "nope", FileError::NotFound, ""},
        {"folder", dir / "folder", FileError::ReadFailed, "not a regular file (a folder)"},
        {"named pipe", dir / "fifo", FileError::ReadFailed, "not a regular file (a named pipe)"},
        {"link to a named pipe", dir / "link-to-fifo", FileError::ReadFailed,
         "not a regular file (a named pipe)"},
        {"endless device", "/dev/zero", FileError::ReadFailed, "not a regular file (a device)"},
        {"loop of links", dir / "loop-a", FileError::ReadFailed,
         "Too many levels of symbolic links"},
        {"below a file", dir / "plain" / "x", FileError::ReadFailed, "Not a directory"},
        {"over the limit", dir / "over-limit", FileError::ReadFailed,
         "file is larger than 4 MiB, the most this program reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No limit is passed, so the default limit applies, the one the over-limit reason calls 4
        // MiB.
        const FileBytes read = ReadFileBounded(c.path);
        EXPECT_EQ(read.result.error, c.error);
        EXPECT_EQ(read.result.reason, c.reason);
        // The path is echoed as given, even for the link case, not as the resolved target.
        EXPECT_EQ(read.result.path, c.path.string());
        EXPECT_TRUE(read.bytes.empty());
        // Only ReadFailed results are checked against the "cannot read <path>: <reason>" layout.
        // The text for NotFound is not pinned here.
        if (c.error == FileError::ReadFailed) {
            EXPECT_EQ(Describe(read.result), "cannot read " + c.path.string() + ": " + c.reason);
        }
    }
}

TEST_F(FileIoTest, ReadTakesRegularFilesUpToTheLimit) {
    // Bytes come back unchanged, CRLF line ends included.
    EXPECT_EQ(ReadFileBounded(dir / "plain").bytes, "[S]\r\nk=1\r\n");
    const FileBytes atLimit = ReadFileBounded(dir / "at-limit");
    EXPECT_TRUE(atLimit.result.ok());
    // A file of exactly kMaxFileBytes is accepted, so the limit is inclusive.
    EXPECT_EQ(atLimit.bytes.size(), kMaxFileBytes);

    // plain holds 10 bytes. A limit of 9 refuses it and 10 accepts it, so a file is refused only
    // when its size exceeds the limit. The reason states the limit in bytes here, where the
    // default reads as "4 MiB".
    const FileBytes small = ReadFileBounded(dir / "plain", 9);
    EXPECT_EQ(small.result.error, FileError::ReadFailed);
    EXPECT_EQ(small.result.reason, "file is larger than 9 bytes, the most this program reads");
    EXPECT_TRUE(ReadFileBounded(dir / "plain", 10).result.ok());
}

TEST_F(FileIoTest, RefusedWritesSayWhyAndLeaveNothingBehind) {
    WriteBytes(dir / "read-only", "old");
    // Replace leaves mode 0400, so the owner can read but not write.
    fs::permissions(dir / "read-only", fs::perms::owner_read, fs::perm_options::replace);
    // The snapshot is taken after read-only exists, so the check in the loop sees only what a
    // failed write leaves.
    const std::set<std::string> before = FilesIn(dir.path());
    struct Case {
        const char* what;
        fs::path path;
        std::string described;
    };
    const Case cases[] = {
        {"folder", dir / "folder", "not a regular file (a folder)"},
        {"named pipe", dir / "fifo", "not a regular file (a named pipe)"},
        {"link to a named pipe", dir / "link-to-fifo", "not a regular file (a named pipe)"},
        {"device", "/dev/full", "not a regular file (a device)"},
        {"loop of links", dir / "loop-a", "Too many levels of symbolic links"},
        {"no such folder", dir / "nope" / "x.ini", "No such file or directory"},
        {"read-only file", dir / "read-only", "file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each target is one WriteFileAtomically must refuse. For the device case the target is
        // /dev/full, and for the missing parent there is no folder to hold a temporary.
        const FileResult result = WriteFileAtomically(c.path, "new");
        EXPECT_FALSE(result.ok());
        // Nothing here had old contents that a write could have harmed, but the read-only file.
        EXPECT_EQ(Describe(result), "cannot write " + c.path.string() + ": " + c.described);
        // A refused write must not leave a temporary file beside the target.
        EXPECT_EQ(FilesIn(dir.path()), before);
    }
    // The read-only file keeps its old bytes.
    EXPECT_EQ(ReadBytes(dir / "read-only"), "old");
    // Giving a folder as the target must not put anything inside it.
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(FileIoTest, WriteReplacesTheFileWhole) {
    ASSERT_TRUE(WriteFileAtomically(dir / "plain", "new").ok());
    EXPECT_EQ(ReadBytes(dir / "plain"), "new");
    // An empty payload still creates a new file; zero bytes is a valid result.
    ASSERT_TRUE(WriteFileAtomically(dir / "fresh", "").ok());
    EXPECT_EQ(ReadBytes(dir / "fresh"), "");
    for (const std::string& name : FilesIn(dir.path())) {
        // Temporaries begin with ".trq-" (the spelling the stale-file sweep looks for). None may
        // remain after a successful write.
        EXPECT_NE(name.substr(0, 5), ".trq-") << name;
    }
}

// Seeding must never replace what is already there, not even a dangling link the user made.
TEST_F(FileIoTest, CreateFileOnceNeverReplaces) {
    // The link points at a name that does not exist, so it dangles.
    fs::create_symlink("nowhere", dir / "dangling");
    struct Case {
        const char* what;
        fs::path path;
        bool created;
        std::string after;  // what the name reads as afterwards
    };
    const Case cases[] = {
        {"free name", dir / "new", true, "seed"},
        {"a file", dir / "plain", false, "[S]\r\nk=1\r\n"},
        {"a folder", dir / "folder", false, ""},
        {"a dangling link", dir / "dangling", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> before = FilesIn(dir.path());
        // created starts as the opposite of the expected value, which proves CreateFileOnce sets
        // it in both directions.
        bool created = !c.created;
        const FileResult result = CreateFileOnce(c.path, "seed", created);
        // A name that is already taken is not an error: the result is ok with created false.
        EXPECT_TRUE(result.ok()) << Describe(result);
        EXPECT_EQ(created, c.created);
        // is_regular_file follows links and is false for the folder and for the dangling link, so
        // only real files get their contents checked.
        if (fs::is_regular_file(c.path)) {
            EXPECT_EQ(ReadBytes(c.path), c.after);
        }
        // For names that already existed the insert changes nothing, so the listing must match
        // exactly.
        std::set<std::string> expected = before;
        expected.insert(c.path.filename().string());
        EXPECT_EQ(FilesIn(dir.path()), expected);  // no temporary left
    }
    // The dangling link survives as a link and was not turned into a file.
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));

    bool created = true;
    // With the parent folder missing, the result is WriteFailed with the system's reason, and
    // created is cleared even though it came in true.
    const FileResult missing = CreateFileOnce(dir / "nope" / "x", "seed", created);
    EXPECT_EQ(missing.error, FileError::WriteFailed);
    EXPECT_EQ(missing.reason, "No such file or directory");
    EXPECT_FALSE(created);
}

// Keeps the permission bits, including setuid, setgid and sticky (07777), of the path after
// following links, and gives 0 if stat fails.
unsigned ModeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Sets the umask for one test, as a user's shell would have it.
class ScopedUmask {
  public:
    // umask returns the previous mask, which is kept so the destructor can put it back. The mask
    // applies to the whole process, not only this thread.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    // Not copyable, so the old mask is restored exactly once.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

// The settings folder holds recorded keystrokes: a file made there must not be readable by
// others whatever the umask, while an export into a folder of the user's keeps the umask's say.
TEST(NewFileMode, PrivateFoldersGetPrivateFilesElsewhereTheUmaskDecides) {
    test::TempDir dir;
    struct Case {
        const char* what;
        unsigned folderMode;
        mode_t umask;
        unsigned fileMode;
    };
    // The cases imply this rule. A folder with no group or other bits (0700) gets 0600 files
    // whatever the umask. Any other folder gets 0666 with the umask removed: 022 gives 0644, 002
    // gives 0664 and 077 gives 0600. Execute-only for others (0711) is enough to count as not
    // private.
    const Case cases[] = {
        {"private folder, usual umask", 0700, 022, 0600},
        {"private folder, no umask", 0700, 0, 0600},
        {"folder others may enter", 0711, 022, 0644},
        {"folder the group may read", 0750, 002, 0664},
        {"open folder, strict umask", 0755, 077, 0600},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own subfolder, named 0, 1, 2 and so on, so files from earlier cases
        // never exist yet.
        const fs::path folder = dir / std::to_string(n++);
        fs::create_directory(folder);
        fs::permissions(folder, static_cast<fs::perms>(c.folderMode), fs::perm_options::replace);
        // Set inside the loop body, so each case's umask is undone when its iteration ends.
        const ScopedUmask mask(c.umask);

        ASSERT_TRUE(WriteFileAtomically(folder / "written", "x").ok());
        bool created = false;
        // Seeding a file must follow the same mode rule as an atomic write.
        ASSERT_TRUE(CreateFileOnce(folder / "seeded", "x", created).ok());
        ASSERT_TRUE(created);
        EXPECT_EQ(ModeOf(folder / "written"), c.fileMode);
        EXPECT_EQ(ModeOf(folder / "seeded"), c.fileMode);

        // A file that was there keeps the bits its owner gave it, in any folder.
        fs::permissions(folder / "written",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // Rewriting a file that already exists keeps its 0640 mode (owner rw, group r). The folder
        // and umask rule applies only to files that are new.
        ASSERT_TRUE(WriteFileAtomically(folder / "written", "y").ok());
        EXPECT_EQ(ModeOf(folder / "written"), 0640u);
    }
}

TEST(MakePrivateFolders, MakesEachMissingFolderPrivateAndLeavesTheOthers) {
    test::TempDir dir;
    // With umask 022 a plain mkdir would give 0755. The 0700 results show MakePrivateFolders sets
    // the mode itself.
    const ScopedUmask mask(022);
    fs::create_directory(dir / "open");
    // The existing parent is opened to 0777. The checks after the call show that folders which
    // were already there keep their mode.
    fs::permissions(dir / "open", fs::perms::all, fs::perm_options::replace);

    // An empty string means success; on failure the string is the message for the user.
    EXPECT_EQ(MakePrivateFolders(dir / "open" / "config" / "trq-gmouse"), "");
    EXPECT_EQ(ModeOf(dir / "open"), 0777u);
    EXPECT_EQ(ModeOf(dir / "open" / "config"), 0700u);
    EXPECT_EQ(ModeOf(dir / "open" / "config" / "trq-gmouse"), 0700u);
    EXPECT_EQ(MakePrivateFolders(dir / "open"), "");  // there already: left as it is
    EXPECT_EQ(ModeOf(dir / "open"), 0777u);

    WriteBytes(dir / "file", "");
    // A file in the middle of the path yields the system's reason inside the program's "cannot
    // make the folder" text.
    EXPECT_EQ(
        MakePrivateFolders(dir / "file" / "trq-gmouse"),
        "cannot make the folder " + (dir / "file" / "trq-gmouse").string() + ": Not a directory");
    // When the path itself is a file, the program's own "not a folder:" text is used instead.
    EXPECT_EQ(MakePrivateFolders(dir / "file"), "not a folder: " + (dir / "file").string());
}

TEST(RemoveStaleTempFiles, RemovesOnlyDeadWritersTemporaries) {
    test::TempDir dir;
    // The live and stale names fit the pattern ".trq-" plus 16 lowercase hex digits plus ".tmp".
    // Each entry in kept breaks that pattern in one way, or is not a regular file.
    const std::string stale = ".trq-0123456789abcdef.tmp";
    const std::string live = ".trq-fedcba9876543210.tmp";
    const std::set<std::string> kept = {
        live,
        ".trq-0123456789ABCDEF.tmp",   // not our spelling
        ".trq-0123456789abcde.tmp",    // one digit short
        ".trq-0123456789abcdef.tmp~",  // someone's backup of one
        "config.ini",
        ".trq-00000000000000ff.tmp",  // a folder
        ".trq-11111111111111ff.tmp",  // a link
    };
    WriteBytes(dir / stale, "half a file");
    WriteBytes(dir / live, "being written");
    WriteBytes(dir / ".trq-0123456789ABCDEF.tmp", "");
    WriteBytes(dir / ".trq-0123456789abcde.tmp", "");
    WriteBytes(dir / ".trq-0123456789abcdef.tmp~", "");
    WriteBytes(dir / "config.ini", "");
    fs::create_directory(dir / ".trq-00000000000000ff.tmp");
    fs::create_symlink("config.ini", dir / ".trq-11111111111111ff.tmp");

    // A writer that is still alive holds a lock on its temporary file.
    const int writer = ::open((dir / live).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    // The return value counts removed files: only the stale one here.
    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), 1);
    EXPECT_EQ(FilesIn(dir.path()), kept);
    ::close(writer);

    // Once close releases the lock, the same file counts as stale and is removed.
    EXPECT_EQ(RemoveStaleTempFiles(dir.path()), 1);  // the writer died after all
    EXPECT_EQ(FilesIn(dir.path()).count(live), 0u);
    // A missing folder yields 0 rather than an error.
    EXPECT_EQ(RemoveStaleTempFiles(dir / "nope"), 0);
}

// The user reads these in a box: the Chinese line carries the system's reason, but not the
// program's own English words about what a file lacked.
TEST(DescribeForTheUser, ChineseLinesAreChineseButForTheSystemsReason) {
    // The NothingFound reason is English text from the program and is left out of the Chinese
    // line. The system reasons for ReadFailed and WriteFailed appear verbatim. The fourth
    // initializer, true, adds the closing parenthetical to the write message.
    const struct {
        FileResult result;
        std::string chinese;
    } cases[] = {
        {{FileError::NothingFound, "/x/a.ini", "no [Config7] section with profile settings"},
         "/x/a.ini 中没有可导入的内容"},
        {{FileError::ReadFailed, "/x/a.ini", "Permission denied"},
         "无法读取 /x/a.ini：Permission denied"},
        {{FileError::WriteFailed, "/x/a.ini", "No space left on device", true},
         "无法写入 /x/a.ini：No space left on device（原文件保持不变）"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(c.result, Language::Chinese), c.chinese);
    }
}

}  // namespace
}  // namespace trq::base
