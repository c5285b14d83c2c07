/*
 * Exercises exporting one profile to a file of its own under a [Config7] section, and importing it
 * back. Export rewrites that section in place and keeps other sections, comments and unknown keys.
 * Import reads missing keys as zero and accepts quoted values and lone CR line ends. An import
 * that finds nothing, a file that is not a regular file, or a missing file leaves the settings as
 * they were and reports the kind of error, a reason and the path.
 */
#include <gtest/gtest.h>

#include "settings/ProfileFile.h"
#include "tests/support/TempDir.h"

namespace trq::settings {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class ProfileFileTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::filesystem::path file = dir / "mine.ini";
};

TEST_F(ProfileFileTest, ExportThenImportRestoresEveryField) {
    DeviceSettings s = DefaultSettings(1);
    s.usbSpeed = 3;
    s.buttonFunction[4] = 30;
    ASSERT_TRUE(ExportProfile(file, s).ok());
    // rfind(prefix, 0) == 0 is a starts-with test: the export opens with the section header and
    // K0, in CRLF lines.
    EXPECT_EQ(ReadBytes(file).rfind("[Config7]\r\nK0=1\r\n", 0), 0u);
    DeviceSettings back;
    ASSERT_TRUE(ImportProfile(file, back).ok());
    EXPECT_EQ(back, s);
}

TEST_F(ProfileFileTest, ExportIntoAnExistingFileKeepsItsOtherContent) {
    WriteBytes(file, "; mine\n[Other]\nx=1\n[Config7]\nFIRE_TIME=7\nextra=yes\n");
    ASSERT_TRUE(ExportProfile(file, DefaultSettings(0)).ok());
    const std::string bytes = ReadBytes(file);
    // FIRE_TIME is rewritten in place, unknown keys and other sections stay, LF lines stay LF, and
    // missing keys such as K0 follow the section's last key.
    EXPECT_EQ(bytes.rfind("; mine\n[Other]\nx=1\n[Config7]\nFIRE_TIME=50\nextra=yes\nK0=1\n", 0),
              0u)
        << bytes;
}

TEST_F(ProfileFileTest, SectionWithSomeKeysImportsZerosForTheRest) {
    WriteBytes(file, "[Config7]\nK0=2\nFIRE_TIME=9\n");
    DeviceSettings s = DefaultSettings(0);
    ASSERT_TRUE(ImportProfile(file, s).ok());
    // Starting from defaults makes the point: every key absent from the file comes back as zero.
    DeviceSettings expected{};
    expected.buttonFunction[0] = 2;
    expected.fireTime = 9;
    EXPECT_EQ(s, expected);
}

// Quoted values and lone CR line ends, as Windows tools write them, read as Windows reads them.
TEST_F(ProfileFileTest, QuotedValuesAndLoneCrLinesImportAsWritten) {
    DeviceSettings s = DefaultSettings(1);
    s.buttonFunction[4] = 30;
    ASSERT_TRUE(ExportProfile(file, s).ok());
    std::string quoted;
    // Drops each LF and wraps each value in double quotes, so K0=1 followed by CR LF becomes
    // K0="1" followed by a lone CR; the header line picks up a stray quote before its CR, hence
    // the replace below.
    for (char c : ReadBytes(file)) {
        if (c == '\n') continue;
        quoted += c == '='    ? std::string("=\"")
                  : c == '\r' ? std::string("\"\r")
                              : std::string(1, c);
    }
    quoted.replace(0, quoted.find('\r'), "[Config7]");  // the header got no quote
    ASSERT_NE(quoted.find("K0=\"1\"\rK1=\""), std::string::npos) << quoted;
    WriteBytes(file, quoted);
    DeviceSettings back;
    ASSERT_TRUE(ImportProfile(file, back).ok());
    EXPECT_EQ(back, s);
}

// An import that finds no profile must not turn every setting into zero.
TEST_F(ProfileFileTest, ImportOfNothingLeavesTheSettingsAlone) {
    std::filesystem::create_directory(dir / "folder");
    const std::string noSection = "no [Config7] section with profile settings";
    struct Case {
        const char* what;
        std::string bytes;  // written to `file` unless `path` is given
        std::filesystem::path path;
        base::FileError error;
        std::string reason;
    };
    const Case cases[] = {
        {"empty file", "", {}, base::FileError::NothingFound, noSection},
        {"settings file",
         "[Init]\r\nCurConfig=1\r\n[Config1]\r\nK0=1\r\n",
         {},
         base::FileError::NothingFound,
         noSection},
        {"macro file", "[Macros]\r\nmacroNum=0\r\n", {}, base::FileError::NothingFound, noSection},
        {"section without profile keys",
         "[Config7]\r\nother=1\r\n",
         {},
         base::FileError::NothingFound,
         noSection},
        {"device", "", "/dev/null", base::FileError::ReadFailed, "not a regular file (a device)"},
        {"folder", "", dir / "folder", base::FileError::ReadFailed,
         "not a regular file (a folder)"},
        {"missing", "", dir / "nope.ini", base::FileError::NotFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(file, c.bytes);
        // An empty `path` means the freshly written `file` is read; otherwise `file` is still
        // rewritten but not used.
        const std::filesystem::path source = c.path.empty() ? file : c.path;
        DeviceSettings s = DefaultSettings(1);
        const base::FileResult result = ImportProfile(source, s);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.reason, c.reason);
        // The path in the result is the one asked for, whichever way the import failed.
        EXPECT_EQ(result.path, source.string());
        EXPECT_EQ(s, DefaultSettings(1));
    }
    WriteBytes(file, "");
    DeviceSettings s;
    // Describe joins the wording, the path and the reason into one message.
    EXPECT_EQ(base::Describe(ImportProfile(file, s)),
              "nothing to import from " + file.string() + ": " + noSection);
}

}  // namespace
}  // namespace trq::settings
