/*
 * Tests how profile settings and the [Init] values are read from and written to the settings file.
 * Values are parsed the Windows way, and each write changes only its own keys, keeping every other
 * byte, including quotes, comments and line ends. Missing and unreadable files, single-key saves,
 * the combined apply write, section naming, profile resets and saves from two threads are each
 * checked against these rules.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "base/IniFile.h"
#include "settings/SettingsFile.h"
#include "tests/support/TempDir.h"

namespace trq::settings {
namespace {

using test::ReadBytes;
using test::WriteBytes;
constexpr base::Language kChinese = base::Language::Chinese;
constexpr base::Language kEnglish = base::Language::English;

// The exact bytes SaveProfile writes for DefaultSettings(0) as profile 1 into an empty file: CRLF
// lines in a fixed key order; the concurrency test also relies on its length.
constexpr std::string_view kDefaultBlock =
    "[Config1]\r\nK0=1\r\nK1=2\r\nK2=3\r\nK3=5\r\nK4=4\r\nK5=15\r\nK6=16\r\nDPI_LEVEL=0\r\n"
    "WHEEL_STATUS=0\r\nMACRO_MODE2=0\r\nDPI_SET0=3\r\nDPI_SET_EN0=1\r\nDPI_SET1=6\r\n"
    "DPI_SET_EN1=1\r\nDPI_SET2=8\r\nDPI_SET_EN2=1\r\nDPI_SET3=10\r\nDPI_SET_EN3=1\r\n"
    "LED_STATUS=0\r\nDPI_SPEED=4\r\nWHEEL_SPEED=2\r\nUSB_SPEED=2\r\nFIRE_TIME=50\r\n";

class SettingsFileTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::filesystem::path config = dir / "config.ini";
};

TEST_F(SettingsFileTest, DefaultsWriteTheKnownBlockByteForByte) {
    ASSERT_TRUE(SaveProfile(config, 1, DefaultSettings(0)).ok());
    EXPECT_EQ(ReadBytes(config), kDefaultBlock);
}

TEST_F(SettingsFileTest, SaveThenLoadGivesEveryField) {
    DeviceSettings s = DefaultSettings(1);
    // Non-default values on every field, among them code -1 and macro code 52, saved as profile 4.
    s.buttonFunction = {41, 1, 24, -1, 14, 6, 52};
    s.dpiLevel = 3;
    s.dpiSet = {0, 11, 5, 7};
    s.dpiSetEnabled = {0, 1, 0, 1};
    s.ledStatus = 2;
    s.usbSpeed = 3;
    s.fireTime = 300;
    ASSERT_TRUE(SaveProfile(config, 4, s).ok());
    DeviceSettings back;
    ASSERT_TRUE(LoadProfile(config, 4, false, kChinese, back).ok());
    EXPECT_EQ(back, s);
}

TEST_F(SettingsFileTest, ReadsValuesAsTheFileFormatSays) {
    // Section and key names match regardless of case. Values are cut to four characters, leading
    // spaces and trailing text are tolerated, and non-numbers read as 0. An enable flag of 7 reads
    // as 1, and DPI values keep their low 8 bits, so 262 gives 6.
    WriteBytes(config,
               "[config2]\nk3=-1\nDPI_SET_EN0=7\nDPI_SET1=262\nFIRE_TIME=12345\n"
               "DPI_SET2=  9 dpi\nLED_STATUS=abc\nK0=  41\n");
    DeviceSettings s = DefaultSettings(0);
    ASSERT_TRUE(LoadProfile(config, 2, false, kChinese, s).ok());
    EXPECT_EQ(s.buttonFunction[3], -1);
    EXPECT_EQ(s.buttonFunction[0], 41);
    EXPECT_EQ(s.buttonFunction[1], 0) << "a missing key reads as 0";
    EXPECT_EQ(s.dpiSetEnabled[0], 1);
    EXPECT_EQ(s.dpiSet[1], 6) << "low 8 bits";
    EXPECT_EQ(s.dpiSet[2], 9);
    EXPECT_EQ(s.fireTime, 1234) << "cut to four characters";
    EXPECT_EQ(s.ledStatus, 0);
    EXPECT_EQ(s.dpiSpeed, 0);

    // Saving writes the flag back as 1.
    ASSERT_TRUE(SaveProfile(config, 2, s).ok());
    EXPECT_EQ(base::IniDocument::FromBytes(ReadBytes(config)).Read("Config2", "DPI_SET_EN0", 10),
              "1");
}

TEST_F(SettingsFileTest, QuotedValuesAndLoneCrLinesLoadAndSaveInPlace) {
    // Single or double quotes around values on lone-CR lines are removed: CurConfig "2" reads as 2
    // and VER_SEL '1' reads as English, while FIRE_TIME with only an opening quote keeps it and
    // reads as 0.
    const std::string before =
        "[Init]\rCurConfig=\"2\"\rVER_SEL='1'\r[Config2]\rK0=\"1\"\r"
        "DPI_LEVEL='3'\rFIRE_TIME=\"12\r";
    WriteBytes(config, before);
    EXPECT_EQ(ReadCurrentProfile(config), 2);
    EXPECT_EQ(ReadLanguage(config), kEnglish);
    DeviceSettings s = DefaultSettings(0);
    ASSERT_TRUE(LoadProfile(config, 2, false, kChinese, s).ok());
    EXPECT_EQ(s.buttonFunction[0], 1);
    EXPECT_EQ(s.dpiLevel, 3);
    EXPECT_EQ(s.fireTime, 0) << "an unmatched quote stays and reads as no number";

    // Saving one key replaces only its value, dropping its quotes, and leaves every other byte as
    // it was, lone CRs included.
    ASSERT_TRUE(SaveDpiLevel(config, 2, 4).ok());
    std::string expected = before;
    expected.replace(expected.find("'3'"), 3, "4");
    EXPECT_EQ(ReadBytes(config), expected);
}

TEST_F(SettingsFileTest, MissingFileReadsAsZerosAndIsReported) {
    DeviceSettings s = DefaultSettings(1);
    // A missing file zeroes the settings and reports NotFound, unlike a file that cannot be read.
    EXPECT_EQ(LoadProfile(config, 1, false, kChinese, s).error, base::FileError::NotFound);
    EXPECT_EQ(s, DeviceSettings{});
    EXPECT_EQ(ReadCurrentProfile(config), 0);
    EXPECT_EQ(ReadLanguage(config), kChinese);
    EXPECT_FALSE(std::filesystem::exists(config)) << "reading creates nothing";
}

TEST_F(SettingsFileTest, UnreadableFileLeavesTheSettingsAlone) {
    // A folder where the file should be.
    std::filesystem::create_directory(config);
    DeviceSettings s = DefaultSettings(1);
    const base::FileResult result = LoadProfile(config, 1, false, kChinese, s);
    EXPECT_EQ(result.error, base::FileError::ReadFailed);
    EXPECT_EQ(result.reason, "not a regular file (a folder)");
    EXPECT_EQ(s, DefaultSettings(1));
}

TEST_F(SettingsFileTest, SingleKeySavesTouchOnlyTheirKey) {
    WriteBytes(config, "[Init]\nCurConfig=3\n[Config3]\nK0=1\n; note\n\n[Config6]\nK0=2\n");
    // Keys missing from the section are added after its last key, before the comment and the blank
    // line, with the file's LF line ends.
    ASSERT_TRUE(SaveDpiLevel(config, 3, 2).ok());
    ASSERT_TRUE(SaveUsbSpeed(config, 3, 1).ok());
    EXPECT_EQ(ReadBytes(config),
              "[Init]\nCurConfig=3\n[Config3]\nK0=1\nDPI_LEVEL=2\nUSB_SPEED=1\n; note\n\n"
              "[Config6]\nK0=2\n");
    // A key that is already present is rewritten where it stands.
    ASSERT_TRUE(SaveDpiLevel(config, 3, 0).ok());
    EXPECT_NE(ReadBytes(config).find("DPI_LEVEL=0\nUSB_SPEED=1"), std::string::npos);
}

TEST_F(SettingsFileTest, InitValues) {
    WriteBytes(config, "[INIT]\r\nCurConfig=4\r\nVER_SEL=257\r\n");
    // [INIT] in capitals is still found, and 257 keeps its low byte, 1, so the language is
    // English.
    EXPECT_EQ(ReadCurrentProfile(config), 4);
    EXPECT_EQ(ReadLanguage(config), kEnglish) << "low 8 bits of 257";
    ASSERT_TRUE(WriteCurrentProfile(config, 2).ok());
    // Writes keep the section's spelling and its CRLF lines; Chinese is written as 0.
    ASSERT_TRUE(WriteLanguage(config, kChinese).ok());
    EXPECT_EQ(ReadBytes(config), "[INIT]\r\nCurConfig=2\r\nVER_SEL=0\r\n");
}

// An apply's one update must leave the bytes the three writes it replaced left, whatever the
// file held before.
TEST_F(SettingsFileTest, SaveAppliedWritesWhatTheThreeWritesWrote) {
    DeviceSettings sent = DefaultSettings(0);
    sent.fireTime = 123;
    DeviceSettings kept = sent;
    kept.dpiLevel = 2;
    // Each case runs SaveApplied on one file and, on a twin with the same start, runs the
    // current-profile write and the two profile saves in that order, then compares the bytes of
    // both.
    const struct {
        const char* name;
        std::optional<std::string> before;
        int profile;
    } cases[] = {
        {"no file", std::nullopt, 1},
        {"empty file", "", 3},
        {"sections in another order, LF, no last line end",
         "[Config3]\nK0=9\n\n[Config6]\nFIRE_TIME=1\n; keep\n[Init]\nVER_SEL=1", 3},
        {"CRLF file without Init", std::string(kDefaultBlock), 1},
        {"the snapshot's own number", "[Init]\r\nCurConfig=2\r\n", kAppliedProfile},
    };
    const std::filesystem::path oneByOne = dir / "one-by-one.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed first, so the no-file case starts with neither of them.
        std::filesystem::remove(config);
        std::filesystem::remove(oneByOne);
        if (c.before) {
            WriteBytes(config, *c.before);
            WriteBytes(oneByOne, *c.before);
        }
        ASSERT_TRUE(WriteCurrentProfile(oneByOne, c.profile).ok());
        ASSERT_TRUE(SaveProfile(oneByOne, kAppliedProfile, sent).ok());
        ASSERT_TRUE(SaveProfile(oneByOne, c.profile, kept).ok());
        ASSERT_TRUE(SaveApplied(config, c.profile, sent, kept).ok());
        EXPECT_EQ(ReadBytes(config), ReadBytes(oneByOne));
    }
}

// Factory sections are named CfgReset<n>, except English profile 5, which has its own
// CfgReset_EN5.
TEST(ProfileSectionName, NamesEverySection) {
    EXPECT_EQ(ProfileSectionName(3, false, kEnglish), "Config3");
    EXPECT_EQ(ProfileSectionName(0, false, kChinese), "Config0");
    EXPECT_EQ(ConfigSectionName(7), "Config7");
    EXPECT_EQ(ProfileSectionName(5, true, kEnglish), "CfgReset_EN5");
    EXPECT_EQ(ProfileSectionName(5, true, kChinese), "CfgReset5");
    EXPECT_EQ(ProfileSectionName(4, true, kEnglish), "CfgReset4");
}

// Every non-zero VER_SEL is English, for the texts and the factory profile 5 alike.
TEST_F(SettingsFileTest, AnyNonZeroLanguageIsEnglish) {
    // Values keep their low byte: 256 gives 0 and so Chinese, -1 gives English, and empty or
    // non-numeric text reads as 0.
    const std::pair<const char*, base::Language> cases[] = {
        {"0", kChinese},   {"1", kEnglish}, {"2", kEnglish}, {"-1", kEnglish},
        {"256", kChinese}, {"", kChinese},  {"x", kChinese},
    };
    for (const auto& [stored, language] : cases) {
        WriteBytes(config, std::string("[Init]\r\nVER_SEL=") + stored + "\r\n");
        EXPECT_EQ(ReadLanguage(config), language) << stored;
    }
}

class ResetProfilesTest : public SettingsFileTest {
  protected:
    void SetUp() override {
        // Five factory sections with fire times 101 to 105, an English profile 5 with 205, and a
        // Config1 whose K0=9 the reset must overwrite; CurConfig is 5.
        std::string text = "[Init]\r\nCurConfig=5\r\n";
        for (int n = 1; n <= 5; ++n) {
            text += "[CfgReset" + std::to_string(n) +
                    "]\r\nK0=1\r\nFIRE_TIME=" + std::to_string(100 + n) + "\r\nMACRO_MODE2=1\r\n";
        }
        text += "[CfgReset_EN5]\r\nK0=1\r\nFIRE_TIME=205\r\n";
        text += "[Config1]\r\nK0=9\r\n";
        WriteBytes(config, text);
    }
};

TEST_F(ResetProfilesTest, RebuildsProfilesFromDefaultsAndFactorySections) {
    for (const base::Language language : {kChinese, kEnglish}) {
        DeviceSettings s;
        s.macroMode2 = 1;
        ASSERT_TRUE(ResetProfiles(config, 5, language, s).ok());
        DeviceSettings p;
        LoadProfile(config, 1, false, language, p);
        EXPECT_EQ(p, DefaultSettings(1)) << "profile 1 is never taken from CfgReset1";
        for (int n = 2; n <= 4; ++n) {
            LoadProfile(config, n, false, language, p);
            EXPECT_EQ(p.fireTime, 100 + n);
        }
        LoadProfile(config, 5, false, language, p);
        // Profile 5 comes from CfgReset_EN5 only in English.
        EXPECT_EQ(p.fireTime, language == kEnglish ? 205 : 105);
        EXPECT_EQ(s, p) << "the current profile is reloaded";
    }
}

TEST_F(SettingsFileTest, ConcurrentSavesNeverLoseTheFile) {
    ASSERT_TRUE(SaveProfile(config, 1, DefaultSettings(0)).ok());
    // One thread rewrites DPI_LEVEL 50 times while this one saves the whole profile 50 times;
    // return values are not checked, only the end state.
    std::thread engine([&] {
        for (int i = 0; i < 50; ++i)
            SaveDpiLevel(config, 1, i % 4);
    });
    DeviceSettings s = DefaultSettings(0);
    for (int i = 0; i < 50; ++i) {
        s.fireTime = i;
        SaveProfile(config, 1, s);
    }
    engine.join();
    DeviceSettings back;
    ASSERT_TRUE(LoadProfile(config, 1, false, kChinese, back).ok());
    // The last save wins for the fire time. FIRE_TIME=49 has as many digits as 50, and DPI_LEVEL
    // stays one digit because i % 4 runs from 0 to 3, so the file must be exactly as long as the
    // default block.
    EXPECT_EQ(back.fireTime, 49);
    EXPECT_EQ(back.buttonFunction, DefaultButtonFunction);
    EXPECT_EQ(ReadBytes(config).size(), kDefaultBlock.size()) << "no key doubled or lost";
}

}  // namespace
}  // namespace trq::settings
