/*
 * Tests the macro file: a [Macros] section whose macroNum key gives the count and whose keys 0, 1,
 * ... each hold one record as a run of three-character decimal fields. The free tests check how a
 * field is formatted and how a single value is encoded and decoded, including how step codes
 * become virtual keys and back. The MacroFileTest fixture runs load, save, reset and import
 * against files in a fresh temporary folder. Tables are first filled with stale bytes, so each
 * test can tell which records an operation wrote and which it left alone. A recording notifier
 * shows which calls tell the user anything.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/Messages.h"
#include "macros/KeyTables.h"
#include "macros/MacroFile.h"
#include "tests/support/TempDir.h"

namespace trq::macros {
namespace {

using base::FileError;

constexpr base::Language kEnglish = base::Language::English;
constexpr base::Language kChinese = base::Language::Chinese;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Keeps every message shown, in order, so a test can assert both the texts and that nothing was
// shown at all.
class RecordingNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    std::vector<std::string> messages;
};

std::string Repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The sane record: "Ab", repeated 3 times, A down for 120 ms, then A up with the default.
MacroRecord SaneRecord() {
    // Starts from EmptyMacro, so every field not set here is zero, including the 253 step slots
    // after the two used ones.
    MacroRecord r = EmptyMacro();
    SetMacroName(r, u"Ab");
    r.repeatMode = 1;
    SetRepeatCount(r, 3);
    r.stepCount = 2;
    r.keys[0] = {4, kActionDown};
    r.keys[1] = {4, kActionUp};
    SetStepDelay(r, 0, 120);
    SetStepDelay(r, 1, kDefaultStepDelay);
    return r;
}

// Traced: fields 0 to 39 hold the name, 065 and 098 each followed by 000; field 40 is repeat mode
// 001; fields 41 and 42 hold the count 3 as 003 and 000; field 43 is step count 002. Each step
// then takes four fields: code, action, and the delay in two. So step 0 reads 065 001 120 000,
// with usage 4 written as virtual key 65.
const std::string kSaneValue = "065000098000" + Repeat("000", 36) + "001003000002" +
                               "065001120000" + "065002030000" + Repeat("000000000000", 253);

// A record whose every byte is `byte`: shows which records a load leaves alone.
MacroRecord Stale(std::uint8_t byte) {
    // Filled byte by byte, so the record equals its stale form only if nothing wrote to it.
    std::array<std::uint8_t, sizeof(MacroRecord)> bytes;
    bytes.fill(byte);
    return RecordFromBytes(bytes);
}

template <typename Table>
void FillStale(Table& table) {
    // Record i gets byte 0xA0 + i, so its repeatMode reads as 0xA0 + i, which the count tests
    // compare against. The count 5 is what an operation that must change nothing leaves in place.
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        table.records[i] = Stale(static_cast<std::uint8_t>(0xA0 + i));
    }
    table.macroCount = 5;
}

// A macro file whose record i is the sane record with repeatMode i.
std::string FileWithMacros(std::string_view macroNum, int keys) {
    // Lines end in CRLF and each value is a full encoded record, so `keys` can be more or fewer
    // than `macroNum` to test how the count rules the load.
    std::string text = "[Macros]\r\nmacroNum=" + std::string(macroNum) + "\r\n";
    for (int i = 0; i < keys; ++i) {
        MacroRecord r = SaneRecord();
        r.repeatMode = static_cast<std::uint8_t>(i);
        text += std::to_string(i) + "=" + EncodeMacroValue(r) + "\r\n";
    }
    return text;
}

TEST(FormatField, ThreeDigitsWithLeadingZeros) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "000"}, {7, "007"}, {10, "010"}, {42, "042"}, {99, "099"}, {100, "100"}, {255, "255"},
    };
    for (auto [value, text] : cases) {
        EXPECT_EQ(FormatField(static_cast<std::uint8_t>(value)), text) << value;
    }
}

TEST(MacroValue, WorkedExampleByteForByte) {
    // The length check pins the value to 3192 characters: 44 header fields plus 255 steps of four
    // fields, each field three characters long.
    ASSERT_EQ(kSaneValue.size(), kMacroValueChars);
    EXPECT_EQ(EncodeMacroValue(SaneRecord()), kSaneValue);
    EXPECT_EQ(DecodeMacroValue(kSaneValue), SaneRecord());
}

// Field 40 (repeatMode) is read from the given three characters; fields 0..39 are zero.
TEST(MacroValue, EachFieldConvertsLikeAtoiAndKeepsItsLowByte) {
    // Field 40 starts at character 120, so the value ends right after the field under test. 256
    // gives 0, 999 gives 231 (999 less 3 × 256), -01 gives 255 as the low byte of -1, and a field
    // shorter than three characters reads only what is there.
    const std::pair<std::string_view, int> cases[] = {
        {"001", 1}, {"255", 255}, {"256", 0}, {"999", 231}, {"-01", 255}, {"+12", 12},
        {" 7x", 7}, {"1 2", 1},   {"abc", 0}, {"   ", 0},   {"07", 7},    {"", 0},
    };
    for (auto [field, want] : cases) {
        const std::string value = Repeat("000", 40) + std::string(field);
        EXPECT_EQ(DecodeMacroValue(value).repeatMode, want) << '"' << field << '"';
    }
}

TEST(MacroValue, ShortValueReadsZerosInTheMissingFields) {
    // 3 × 44 + 4 = 136 characters: all 44 header fields, then step 0's code 065 and the first
    // character of its action. The code still maps back to usage 4, and the cut action reads as 0.
    const std::string value = kSaneValue.substr(0, 3 * 44 + 4);  // slot 0: "065" and "0"
    MacroRecord want = EmptyMacro();
    SetMacroName(want, u"Ab");
    want.repeatMode = 1;
    SetRepeatCount(want, 3);
    want.stepCount = 2;
    want.keys[0] = {4, 0};
    EXPECT_EQ(DecodeMacroValue(value), want);
    EXPECT_EQ(DecodeMacroValue(""), EmptyMacro());
}

// A character the profile functions count as one unit must not shift the later fields.
TEST(MacroValue, NonAsciiCharacterTakesOnePlace) {
    // The UTF-8 é is two bytes but takes one place: field 0 is 0é5, which reads as 0, and field 1
    // is 001.
    const std::string value =
        "0\xC3\xA9"
        "5" +
        std::string("001");  // "0é5" then "001"
    const MacroRecord r = DecodeMacroValue(value);
    EXPECT_EQ(r.name[0], 0);
    EXPECT_EQ(r.name[1], 1);
}

TEST(MacroValue, StepCodesTravelAsVirtualKeys) {
    MacroRecord r = SaneRecord();
    // Each pair is a usage and the virtual key it is written as; code 2 and the mouse-button codes
    // go through the same table. Field 44 + 4 × i holds step i's code.
    const std::pair<int, int> codes[] = {
        {4, 65}, {40, 13}, {224, 162}, {kCodeLeftButton, 240}, {kCodeMiddleButton, 242}, {2, 2},
    };
    for (std::size_t i = 0; i < std::size(codes); ++i)
        r.keys[i].code = codes[i].first;
    const std::string value = EncodeMacroValue(r);
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(value.substr(3 * (44 + 4 * i), 3), FormatField(codes[i].second)) << i;
    }
    EXPECT_EQ(DecodeMacroValue(value), r);
}

// Usage IDs the pair table lacks are written as they are and so read back as whatever
// that number means as a virtual key.
TEST(MacroValue, UnlistedUsagesAreWrittenUnchanged) {
    // Each usage is written as its own number, and that number read back as a virtual key gives a
    // different usage, so 53 returns as 34.
    const std::pair<int, int> cases[] = {{53, 34}, {88, 27}, {100, 92}, {118, 64}};
    for (auto [usage, readBack] : cases) {
        MacroRecord r = SaneRecord();
        r.keys[0].code = static_cast<std::uint8_t>(usage);
        const std::string value = EncodeMacroValue(r);
        EXPECT_EQ(value.substr(3 * 44, 3), FormatField(static_cast<std::uint8_t>(usage)));
        EXPECT_EQ(DecodeMacroValue(value).keys[0].code, readBack) << usage;
    }
}

class MacroFileTest : public ::testing::Test {
  protected:
    // Defaults to Macro_EN.dat inside the fixture's own temporary folder, so each test starts with
    // no file.
    std::filesystem::path File(std::string_view name = "Macro_EN.dat") const { return dir / name; }

    TempDir dir;
    RecordingNotifier notifier;
    UserMacroTable user;
    ConstMacroTable constant;
};

TEST_F(MacroFileTest, SavedWorkedExampleIsTheWholeFile) {
    user.records[0] = SaneRecord();
    user.macroCount = 1;
    ASSERT_TRUE(SaveUserMacros(File(), user).ok());
    EXPECT_EQ(ReadBytes(File()), "[Macros]\r\nmacroNum=1\r\n0=" + kSaneValue + "\r\n");

    FillStale(user);
    ASSERT_TRUE(LoadUserMacros(File(), user, notifier, kEnglish).ok());
    EXPECT_EQ(user.macroCount, 1);
    EXPECT_EQ(user.records[0], SaneRecord());
    EXPECT_EQ(user.records[1], Stale(0xA1));
    EXPECT_TRUE(notifier.messages.empty());
}

// Every byte of every record survives, free slots and unterminated names included.
TEST_F(MacroFileTest, FullTableRoundTripsEveryByte) {
    std::vector<std::uint8_t> codes = {
        0, 1, 2, 3, kCodeLeftButton, kCodeRightButton, kCodeMiddleButton};
    // Only codes that come back unchanged are drawn: 0 to 3, the mouse-button codes, and the
    // usages the table maps to some other virtual key. An unlisted usage would read back as
    // another code.
    for (int u = 0; u < 256; ++u) {
        const auto usage = static_cast<std::uint8_t>(u);
        if (UsageToVirtualKey(usage) != usage) codes.push_back(usage);
    }
    // A fixed seed keeps the random records the same on every run.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
    for (MacroRecord& r : user.records) {
        std::array<std::uint8_t, sizeof(MacroRecord)> bytes;
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(byte(rng));
        r = RecordFromBytes(bytes);
        for (MacroKey& key : r.keys)
            key.code = codes[pick(rng)];
    }
    user.macroCount = kUserMacroCapacity;
    const UserMacroTable saved = user;
    ASSERT_TRUE(SaveUserMacros(File(), user).ok());

    // The stale fill between save and load shows that the load itself wrote every record.
    FillStale(user);
    ASSERT_TRUE(LoadUserMacros(File(), user, notifier, kEnglish).ok());
    EXPECT_EQ(user.macroCount, kUserMacroCapacity);
    // A full table makes its last slot the current macro.
    EXPECT_EQ(user.currentMacro, kUserMacroCapacity - 1);
    for (std::size_t i = 0; i < user.records.size(); ++i) {
        EXPECT_EQ(RecordBytes(user.records[i]), RecordBytes(saved.records[i])) << i;
    }
}

TEST_F(MacroFileTest, MacroNumReadsAtMostTwoCharactersWithinTheRoom) {
    const struct {
        const char* what;
        std::string file;
        int userCount;
        int constCount;
    } cases[] = {
        {"three digits", FileWithMacros("123", 13), 12, 12},
        {"more than room", FileWithMacros("99", 13), 12, 13},
        {"one", FileWithMacros("1", 13), 1, 1},
        {"trailing text", FileWithMacros("2x", 13), 2, 2},
        {"sign", FileWithMacros("+3", 13), 3, 3},
        {"zero", FileWithMacros("0", 13), 0, 0},
        {"negative", FileWithMacros("-3", 13), 0, 0},
        {"empty", FileWithMacros("", 13), 0, 0},
        {"not a number", FileWithMacros("ab", 13), 0, 0},
        {"quoted", FileWithMacros("\"2\"", 13), 2, 2},
        {"quoted, two digits", FileWithMacros("'12'", 13), 12, 12},
        {"one quote only", FileWithMacros("\"2", 13), 0, 0},
        {"missing key", "[Macros]\r\n0=" + kSaneValue + "\r\n", 0, 0},
        {"missing section", "[Other]\r\nmacroNum=3\r\n", 0, 0},
        {"empty file", "", 0, 0},
    };
    // Both tables are stale before each case, so the repeat-mode check tells loaded records (mode
    // i) from untouched ones (0xA0 + i). 123 reads as 12 because only two characters count, and 99
    // is cut to each table's room: 12 for the user table and 13 for the constant one here.
    for (const auto& c : cases) {
        WriteBytes(File(), c.file);
        FillStale(user);
        FillStale(constant);
        user.currentMacro = 7;
        EXPECT_TRUE(LoadUserMacros(File(), user, notifier, kEnglish).ok()) << c.what;
        EXPECT_TRUE(LoadConstMacros(File(), constant, notifier, kEnglish).ok()) << c.what;
        EXPECT_EQ(user.macroCount, c.userCount) << c.what;
        EXPECT_EQ(constant.macroCount, c.constCount) << c.what;
        EXPECT_EQ(user.currentMacro, std::max(c.userCount - 1, 0)) << c.what;
        for (int i = 0; i < kUserMacroCapacity; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const int mode = i < c.userCount ? i : 0xA0 + i;
            EXPECT_EQ(user.records[at].repeatMode, mode) << c.what << " record " << i;
        }
        for (int i = 0; i < kConstMacroCapacity; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const int mode = i < c.constCount ? i : 0xA0 + i;
            EXPECT_EQ(constant.records[at].repeatMode, mode) << c.what << " record " << i;
        }
    }
    EXPECT_TRUE(notifier.messages.empty()) << "only a missing file is reported";
}

TEST_F(MacroFileTest, MissingKeyOrShortValueLoadsZeros) {
    // Key 0 holds only the first name field and key 1 is absent; both read as zeros wherever
    // nothing is given, while key 2 loads whole.
    WriteBytes(File(), "[Macros]\r\nmacroNum=3\r\n0=065\r\n2=" + kSaneValue + "\r\n");
    FillStale(user);
    ASSERT_TRUE(LoadUserMacros(File(), user, notifier, kEnglish).ok());
    MacroRecord nameOnly = EmptyMacro();
    nameOnly.name[0] = 65;
    EXPECT_EQ(user.records[0], nameOnly);
    EXPECT_EQ(user.records[1], EmptyMacro());
    EXPECT_EQ(user.records[2], SaneRecord());
}

TEST_F(MacroFileTest, MissingFileIsReportedAndLoadsAnEmptyTable) {
    FillStale(user);
    FillStale(constant);
    user.currentMacro = 4;
    // Both calls must return NotFound and tell the user. The counts drop to 0, but the record
    // bytes stay as they were.
    EXPECT_EQ(LoadUserMacros(File("none.dat"), user, notifier, kEnglish).error,
              base::FileError::NotFound);
    EXPECT_EQ(LoadConstMacros(File("none.dat"), constant, notifier, kChinese).error,
              base::FileError::NotFound);
    // Once each, naming the file, in the language of the interface.
    EXPECT_EQ(notifier.messages, (std::vector<std::string>{
                                     "Configuration file not found: " + File("none.dat").string(),
                                     "找不到配置文件：" + File("none.dat").string()}));
    EXPECT_EQ(user.macroCount, 0);
    EXPECT_EQ(user.currentMacro, 0);
    EXPECT_EQ(constant.macroCount, 0);
    EXPECT_EQ(user.records[0], Stale(0xA0)) << "records keep their old bytes";
    EXPECT_EQ(constant.records[12], Stale(0xAC));
}

TEST_F(MacroFileTest, SavingFewerLeavesStaleKeysThatReadersIgnore) {
    for (int i = 0; i < 3; ++i) {
        user.records[static_cast<std::size_t>(i)] = SaneRecord();
        user.records[static_cast<std::size_t>(i)].repeatMode = static_cast<std::uint8_t>(i);
    }
    user.macroCount = 3;
    ASSERT_TRUE(SaveUserMacros(File(), user).ok());
    // The key-2 line as the first save wrote it, with CRLF on both sides so only a whole line
    // matches.
    const std::string stale2 = "\r\n2=" + EncodeMacroValue(user.records[2]) + "\r\n";

    user.macroCount = 1;
    // Saving a count of 1 rewrites macroNum and key 0 but leaves key 2 in the file. The load reads
    // only one record, so record 1 stays stale.
    ASSERT_TRUE(SaveUserMacros(File(), user).ok());
    const std::string text = ReadBytes(File());
    EXPECT_NE(text.find("macroNum=1\r\n"), std::string::npos);
    EXPECT_NE(text.find(stale2), std::string::npos);

    FillStale(user);
    ASSERT_TRUE(LoadUserMacros(File(), user, notifier, kEnglish).ok());
    EXPECT_EQ(user.macroCount, 1);
    EXPECT_EQ(user.records[1], Stale(0xA1));
}

TEST_F(MacroFileTest, CountOutsideTheTableIsClampedWhenSaving) {
    // Each pair is the count set and the macroNum written: -1 becomes 0 and anything above 12
    // becomes 12, and no key 12 or -1 appears. The file is removed first so no earlier case's keys
    // remain.
    const std::pair<int, int> cases[] = {{-1, 0}, {13, 12}, {300, 12}};
    for (auto [count, written] : cases) {
        std::filesystem::remove(File());
        user.macroCount = static_cast<std::int16_t>(count);
        ASSERT_TRUE(SaveUserMacros(File(), user).ok()) << count;
        const std::string text = ReadBytes(File());
        EXPECT_NE(text.find("macroNum=" + std::to_string(written) + "\r\n"), std::string::npos);
        EXPECT_EQ(text.find("\r\n12="), std::string::npos) << count;
        EXPECT_EQ(text.find("\r\n-1="), std::string::npos) << count;
    }
}

TEST_F(MacroFileTest, NamesRoundTripThroughTheFile) {
    // A 19-unit name comes back whole with its last two bytes zero; the 21-unit Chinese name comes
    // back as its first 19 units.
    SetMacroName(user.records[0], u"abcdefghijklmnopqrs");
    SetMacroName(user.records[1], u"宏一二三四五六七八九十一二三四五六七八九十");
    user.macroCount = 2;
    ASSERT_TRUE(SaveUserMacros(File(), user).ok());
    FillStale(user);
    ASSERT_TRUE(LoadUserMacros(File(), user, notifier, kEnglish).ok());
    EXPECT_EQ(MacroName(user.records[0]), u"abcdefghijklmnopqrs");
    EXPECT_EQ(user.records[0].name[38], 0);
    EXPECT_EQ(user.records[0].name[39], 0);
    EXPECT_EQ(MacroName(user.records[1]), u"宏一二三四五六七八九十一二三四五六七八");
}

TEST_F(MacroFileTest, ResetCopiesTheDefaultMacros) {
    WriteBytes(File("defMacro.dat"), FileWithMacros("2", 2));
    FillStale(user);
    // The defaults file's two macros become the table, with current macro 1, and are saved to the
    // user file, as the reload shows.
    ASSERT_TRUE(ResetUserMacros(File("defMacro.dat"), File(), user, notifier, kEnglish).ok());
    EXPECT_EQ(user.macroCount, 2);
    EXPECT_EQ(user.currentMacro, 1);

    UserMacroTable reloaded;
    ASSERT_TRUE(LoadUserMacros(File(), reloaded, notifier, kEnglish).ok());
    EXPECT_EQ(reloaded.macroCount, 2);
    EXPECT_EQ(reloaded.records[1], user.records[1]);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(MacroFileTest, ResetWithoutDefaultsReportsItAndSavesAnEmptyTable) {
    WriteBytes(File(), FileWithMacros("2", 2));
    FillStale(user);
    // A missing defaults file is reported, yet the reset still returns ok: the table becomes empty
    // and is saved with macroNum=0, while key 1 from the old file stays.
    EXPECT_TRUE(ResetUserMacros(File("defMacro.dat"), File(), user, notifier, kEnglish).ok());
    EXPECT_EQ(notifier.messages,
              std::vector<std::string>{base::FileNotFoundMessage(kEnglish, File("defMacro.dat"))});
    EXPECT_EQ(user.macroCount, 0);
    const std::string text = ReadBytes(File());
    EXPECT_NE(text.find("macroNum=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n1="), std::string::npos) << "old keys stay";
}

TEST_F(MacroFileTest, ResetReportsAFailedSave) {
    WriteBytes(File("defMacro.dat"), FileWithMacros("1", 1));
    const auto unwritable = dir / "no-such-folder" / "Macro_EN.dat";
    // The save into a missing folder fails the reset, yet the table already holds the one default
    // macro.
    EXPECT_FALSE(ResetUserMacros(File("defMacro.dat"), unwritable, user, notifier, kEnglish).ok());
    EXPECT_EQ(user.macroCount, 1);
}

// A file that is there but cannot be read is not an empty one: loading it must not empty
// the table, and a reset from it must not empty the user's file.
TEST_F(MacroFileTest, UnreadableFileChangesNothing) {
    // Three kinds of unreadable file: a folder, a named pipe made with mkfifo, and a file one byte
    // over kMaxFileBytes, made by resizing an empty one.
    std::filesystem::create_directory(File("folder"));
    ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
    WriteBytes(File("huge.dat"), "");
    std::filesystem::resize_file(File("huge.dat"), base::kMaxFileBytes + 1);
    const std::string userFile = FileWithMacros("2", 2);
    WriteBytes(File(), userFile);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"folder", "not a regular file (a folder)"},
        {"fifo", "not a regular file (a named pipe)"},
        {"huge.dat", "file is larger than 4 MiB, the most this program reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillStale(user);
        FillStale(constant);
        user.currentMacro = 3;
        const base::FileResult loaded = LoadUserMacros(File(c.name), user, notifier, kEnglish);
        EXPECT_EQ(loaded.error, FileError::ReadFailed);
        EXPECT_EQ(loaded.reason, c.reason);
        EXPECT_EQ(LoadConstMacros(File(c.name), constant, notifier, kEnglish).error,
                  FileError::ReadFailed);
        // Count 5 and current macro 3 are the stale values, so the failed load touched neither.
        EXPECT_EQ(user.macroCount, 5);
        EXPECT_EQ(user.currentMacro, 3);
        EXPECT_EQ(constant.macroCount, 5);

        // A reset from an unreadable defaults file must leave both the table and the user's file
        // exactly as they were.
        EXPECT_EQ(ResetUserMacros(File(c.name), File(), user, notifier, kEnglish).error,
                  FileError::ReadFailed);
        EXPECT_EQ(user.macroCount, 5);
        EXPECT_EQ(ReadBytes(File()), userFile);
    }
    EXPECT_TRUE(notifier.messages.empty()) << "the caller tells the user";
}

// Files written on Windows by other tools: values in quotes, lines ending in a lone CR.
TEST_F(MacroFileTest, QuotedValuesAndLoneCrLinesReadAsWindowsReadsThem) {
    // Lone CR line ends, a quoted count, and values with a blank and single quotes around them.
    std::string text = "[Macros]\rmacroNum=\"2\"\r";
    for (int i = 0; i < 2; ++i) {
        MacroRecord r = SaneRecord();
        r.repeatMode = static_cast<std::uint8_t>(i);
        text += std::to_string(i) + "= '" + EncodeMacroValue(r) + "' \r";
    }
    WriteBytes(File("import.dat"), text);
    FillStale(user);
    ASSERT_TRUE(ImportMacros(File("import.dat"), user).ok());
    EXPECT_EQ(user.macroCount, 2);
    for (int i = 0; i < 2; ++i) {
        MacroRecord expected = SaneRecord();
        expected.repeatMode = static_cast<std::uint8_t>(i);
        EXPECT_EQ(RecordBytes(user.records[static_cast<std::size_t>(i)]), RecordBytes(expected))
            << i;
    }
    EXPECT_EQ(user.records[2], Stale(0xA2));

    // Saving edits the lines in place and keeps their line ends.
    WriteBytes(File(), text);
    ASSERT_TRUE(SaveUserMacros(File(), user).ok());
    // The count and the values lose their quotes and the trailing blank, the blank after each =
    // stays, and every line keeps its lone CR.
    EXPECT_EQ(ReadBytes(File()), "[Macros]\rmacroNum=2\r0= " + EncodeMacroValue(user.records[0]) +
                                     "\r1= " + EncodeMacroValue(user.records[1]) + "\r");
}

// An import that finds no macro set must not empty the table.
TEST_F(MacroFileTest, ImportTakesOnlyAFileWithAMacroCount) {
    std::filesystem::create_directory(File("folder"));
    const std::string nothing = "no [Macros] section with a macroNum count";
    const struct {
        const char* what;
        std::string file;
        FileError error;
        int count;  // loaded when ok
    } cases[] = {
        {"two macros", FileWithMacros("2", 2), FileError::None, 2},
        {"an empty set", FileWithMacros("0", 0), FileError::None, 0},
        {"blank before the count", FileWithMacros(" 1", 1), FileError::None, 1},
        {"empty file", "", FileError::NothingFound, 0},
        {"settings file", "[Init]\r\nCurConfig=1\r\n[Config1]\r\nK0=1\r\n", FileError::NothingFound,
         0},
        {"no count", "[Macros]\r\n0=" + kSaneValue + "\r\n", FileError::NothingFound, 0},
        {"empty count", FileWithMacros("", 1), FileError::NothingFound, 0},
        {"count not a number", FileWithMacros("ab", 1), FileError::NothingFound, 0},
        {"quoted count", FileWithMacros("\"2\"", 2), FileError::None, 2},
    };
    // Each case sets currentMacroFile, so the check after the import shows the import never
    // changes it. A refused import also keeps the stale count, current macro and records.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(File("import.dat"), c.file);
        FillStale(user);
        user.currentMacro = 3;
        user.currentMacroFile = File();
        const base::FileResult result = ImportMacros(File("import.dat"), user);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(user.currentMacroFile, File());
        if (c.error == FileError::None) {
            EXPECT_EQ(user.macroCount, c.count);
            EXPECT_EQ(user.currentMacro, std::max(c.count - 1, 0));
        } else {
            EXPECT_EQ(result.reason, nothing);
            EXPECT_EQ(user.macroCount, 5);
            EXPECT_EQ(user.currentMacro, 3);
            EXPECT_EQ(user.records[0], Stale(0xA0));
        }
    }
    FillStale(user);
    // A missing file and a folder give NotFound and ReadFailed, and neither changes the count.
    // ImportMacros takes no notifier, so nothing is shown.
    EXPECT_EQ(ImportMacros(File("none.dat"), user).error, FileError::NotFound);
    EXPECT_EQ(ImportMacros(File("folder"), user).error, FileError::ReadFailed);
    EXPECT_EQ(user.macroCount, 5);
    EXPECT_TRUE(notifier.messages.empty());
}

// Counts no file written by the program holds: a negative macroNum is refused (it used to
// import as an empty set, wiping every macro); more macros than there is room for, or more
// steps than a macro holds, are cut and the cut is told.
TEST_F(MacroFileTest, ImportRefusesImpossibleCountsAndTellsWhatItCut) {
    // One sane macro plus key 1 with stepCount 255, one more than a macro keeps, under macroNum 2.
    std::string tooLong = FileWithMacros("2", 1);
    {
        MacroRecord full = SaneRecord();
        full.stepCount = 255;
        tooLong += "1=" + EncodeMacroValue(full) + "\r\n";
    }
    const struct {
        const char* what;
        std::string file;
        FileError error;
        int count;        // loaded when ok
        std::string cut;  // told when ok
    } cases[] = {
        {"negative count", FileWithMacros("-1", 1), FileError::NothingFound, 0, ""},
        {"twelve", FileWithMacros("12", 12), FileError::None, 12, ""},
        {"thirteen", FileWithMacros("13", 13), FileError::None, 12,
         "macroNum 13: only the first 12 macros were imported (there is room for 12)"},
        {"ninety-nine", FileWithMacros("99", 12), FileError::None, 12,
         "macroNum 99: only the first 12 macros were imported (there is room for 12)"},
        {"255 steps", tooLong, FileError::None, 2,
         "macro 2 has 255 steps: only the first 254 were kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(File("import.dat"), c.file);
        FillStale(user);
        // Starts non-empty so the test shows that the import overwrites it, leaving it empty when
        // nothing was cut.
        std::string cut = "left from before";
        const base::FileResult result = ImportMacros(File("import.dat"), user, &cut);
        EXPECT_EQ(result.error, c.error);
        if (c.error != FileError::None) {
            EXPECT_EQ(result.reason, "macroNum is -1, not a number of macros");
            EXPECT_EQ(user.macroCount, 5) << "nothing changed";
            EXPECT_EQ(user.records[0], Stale(0xA0));
            continue;
        }
        EXPECT_EQ(user.macroCount, c.count);
        EXPECT_EQ(cut, c.cut);
        // Whatever the file said, no loaded record may keep more than 254 steps.
        for (int i = 0; i < user.macroCount; ++i) {
            EXPECT_LE(user.records[static_cast<std::size_t>(i)].stepCount, 254) << i;
        }
    }
}

}  // namespace
}  // namespace trq::macros
