/*
 * Checks how skin layout files are read: how a value splits into seven comma fields, how numbers
 * parse, how keys are found, which file each language uses, and what the page loaders fill in. The
 * parsing cases call SplitSkinValue, SkinEntryRect and ReadSkinEntry directly on strings or on an
 * in-memory IniDocument. SkinFolderTest writes real files into a temporary folder at the paths
 * SkinLayoutPath gives, so the loaders find them there. The loader tests then inspect the
 * SkinLayouts they fill and the SkinLoadResult they return: its ok state, its per-key warnings and
 * its file error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/SkinLayoutFile.h"
#include "tests/support/TempDir.h"

namespace trq::skin {
namespace {

namespace fs = std::filesystem;
constexpr base::Language kEnglish = base::Language::English;
constexpr base::Language kChinese = base::Language::Chinese;

using Fields = std::array<std::string, kSkinFieldCount>;

// The first six commas each end a field and the seventh field takes the rest as it stands.
// tooManyCommas is set only when that rest still holds a comma, e.g. ",,,,,,," leaves "," as field
// 6. Fields with nothing before them stay empty.
TEST(SkinLayoutFileTest, SplitsValuesIntoSevenFields) {
    struct Case {
        std::string_view value;
        Fields fields;
        bool tooManyCommas;
    };
    const Case cases[] = {
        {"Left,10,20,30,40,Exit,", {"Left", "10", "20", "30", "40", "Exit", ""}, false},
        {"a,1,2,3,4,text,tail", {"a", "1", "2", "3", "4", "text", "tail"}, false},
        {"a,1,2,3,4,t,x,y,,z", {"a", "1", "2", "3", "4", "t", "x,y,,z"}, true},
        {"a,1,2", {"a", "1", "2", "", "", "", ""}, false},
        {"whole value", {"whole value", "", "", "", "", "", ""}, false},
        {"", {"", "", "", "", "", "", ""}, false},
        {",,,,,,", {"", "", "", "", "", "", ""}, false},
        {",,,,,,,", {"", "", "", "", "", "", ","}, true},
        // Blanks belong to their field; nothing is trimmed or unescaped.
        {"n, 5 ,6,7,8, Save \"x\",", {"n", " 5 ", "6", "7", "8", " Save \"x\"", ""}, false},
        {"Fire,Key", {"Fire", "Key", "", "", "", "", ""}, false},
    };
    for (const Case& c : cases) {
        const SkinEntry entry = SplitSkinValue(c.value);
        EXPECT_EQ(entry.fields, c.fields) << c.value;
        EXPECT_EQ(entry.tooManyCommas, c.tooManyCommas) << c.value;
    }
}

// Leading blanks and tabs are skipped, a sign is taken, and digits are read until the first
// non-digit ("12px" gives 12). No digits gives 0, so "x", "", "- 3" and "0x10" all read 0.
// Out-of-range numbers clamp to the int limits. The minimum is written -2147483647 - 1 because
// 2147483648 does not fit in an int literal.
TEST(SkinLayoutFileTest, NumericFieldsReadLikeAtoi) {
    struct Case {
        std::string_view value;
        SkinRect rect;
    };
    const Case cases[] = {
        {"n,10,20,30,40,t,", {10, 20, 30, 40}},
        {"n, 7,\t-8,+9,12px,t,", {7, -8, 9, 12}},
        {"n,x,,- 3,0x10,t,", {0, 0, 0, 0}},
        {"n,99999999999,-99999999999,1,1,t,", {2147483647, -2147483647 - 1, 1, 1}},
        {"only a name", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkinEntryRect(SplitSkinValue(c.value)), c.rect) << c.value;
    }
}

// The section name matches regardless of case ("buttonpos"). Index 7 yields the text of the "7="
// line, not that of the padded "007" line.
TEST(SkinLayoutFileTest, ReadsKeysByDecimalIndexAndCutsLongValues) {
    const std::string longText(300, 'x');
    const base::IniDocument doc = base::IniDocument::FromBytes(
        "[BUTTONPOS]\r\n"
        "7=b,1,2,3,4,Seven,\r\n"
        "007=b,9,9,9,9,Padded,\r\n"
        "8=b,1,2,3,4," +
        longText +
        ",\r\n"
        "9=" +
        std::string(256, 'n') +
        ",1,2,3,4,cut\r\n"
        "10=\r\n");
    EXPECT_EQ(ReadSkinEntry(doc, "BUTTONPOS", 7).fields[5], "Seven");
    EXPECT_EQ(ReadSkinEntry(doc, "buttonpos", 7).fields[5], "Seven");

    // The 259 characters are cut before splitting: field 5 keeps 259 - 10 of the 300.
    const SkinEntry cut = ReadSkinEntry(doc, "BUTTONPOS", 8);
    // "b,1,2,3,4," is 10 characters, so 249 x's remain in field 5. The cut also removes the
    // closing comma, which leaves field 6 empty.
    EXPECT_EQ(cut.fields[5], std::string(259 - 10, 'x'));
    EXPECT_EQ(cut.fields[6], "");
    // The 256 n's plus ",1," make exactly 259 characters, so the cut leaves field 1 as "1" and
    // fields 2 onward empty. The rectangle therefore reads {1, 0, 0, 0}.
    const SkinEntry cutNumbers = ReadSkinEntry(doc, "BUTTONPOS", 9);
    EXPECT_EQ(cutNumbers.fields[0], std::string(256, 'n'));
    EXPECT_EQ(cutNumbers.fields[1], "1");
    EXPECT_EQ(cutNumbers.fields[2], "");
    EXPECT_EQ(SkinEntryRect(cutNumbers), (SkinRect{1, 0, 0, 0}));

    // Key 10 exists with an empty value, while keys 11 and 0 are absent; all three give seven
    // empty fields and no comma warning. A missing section behaves the same way.
    for (int missing : {10, 11, 0}) {
        const SkinEntry entry = ReadSkinEntry(doc, "BUTTONPOS", missing);
        EXPECT_EQ(entry.fields, Fields{}) << missing;
        EXPECT_FALSE(entry.tooManyCommas);
    }
    EXPECT_EQ(ReadSkinEntry(doc, "NOSECTION", 7).fields, Fields{});
}

// English uses the INI_EN folder and an "_en" suffix, while Chinese uses INI_CN with no suffix.
// The advanced page's file is named "skin_advance".
TEST(SkinLayoutFileTest, LanguagePicksTheFolderAndFileName) {
    const fs::path skins = "/opt/skins";
    struct Case {
        SkinFile file;
        base::Language language;
        fs::path path;
    };
    const Case cases[] = {
        {SkinFile::Main, kEnglish, skins / "INI_EN" / "skin_main_en.ini"},
        {SkinFile::Main, kChinese, skins / "INI_CN" / "skin_main.ini"},
        {SkinFile::Color, kEnglish, skins / "INI_EN" / "skin_color_en.ini"},
        {SkinFile::Color, kChinese, skins / "INI_CN" / "skin_color.ini"},
        {SkinFile::Advanced, kEnglish, skins / "INI_EN" / "skin_advance_en.ini"},
        {SkinFile::Advanced, kChinese, skins / "INI_CN" / "skin_advance.ini"},
        {SkinFile::Warning, kEnglish, skins / "INI_EN" / "LBWarning_en.ini"},
        {SkinFile::Warning, kChinese, skins / "INI_CN" / "LBWarning.ini"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkinLayoutPath(skins, c.file, c.language), c.path) << c.path;
    }
}

// A skin folder with one file per page for each language.
class SkinFolderTest : public ::testing::Test {
  protected:
    // The language folder does not exist under the temporary root until create_directories makes
    // it, so the write needs it first.
    void Write(SkinFile file, base::Language language, std::string_view bytes) {
        const fs::path path = SkinLayoutPath(dir_.path(), file, language);
        fs::create_directories(path.parent_path());
        test::WriteBytes(path, bytes);
    }
    const fs::path& skins() const { return dir_.path(); }

  private:
    test::TempDir dir_;
};

// Key 124 lies past the kMainItems entries and is dropped without a warning. In FUN_STRING, key n
// fills functionNames[n - 1]; keys 0 and 55 fall outside and are ignored. "17=Fire,Key" keeps only
// its first field. Key 5 has an extra comma, yet its text "a" is still used, and it is the only
// warning raised.
TEST_F(SkinFolderTest, MainLoaderFillsAreasTextsAndFunctionNames) {
    Write(SkinFile::Main, kEnglish,
          "; comment\n"
          "[BUTTONPOS]\n"
          "0=Save,10,20,30,40,Save,\n"
          "5=x,1,2,3,4,a,b,c\n"
          "123=last,5,6,7,8,Last,\n"
          "124=beyond,1,1,1,1,Never,\n"
          "[FUN_STRING]\n"
          "0=Zero\n"
          "1=Left\n"
          "17=Fire,Key\n"
          "54=Last name\n"
          "55=Beyond\n");
    SkinLayouts layouts;
    const SkinLoadResult result = LoadMainSkin(skins(), kEnglish, layouts);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(layouts.main.size(), kMainItems);
    EXPECT_EQ(layouts.main.areas[0], (SkinRect{10, 20, 30, 40}));
    EXPECT_EQ(layouts.main.texts[0], "Save");
    EXPECT_EQ(layouts.main.texts[5], "a");
    EXPECT_EQ(layouts.main.areas[123], (SkinRect{5, 6, 7, 8}));
    // A missing key is a zero area that no point can hit.
    EXPECT_EQ(layouts.main.areas[1], SkinRect{});
    EXPECT_FALSE(layouts.main.areas[1].Contains(0, 0));
    EXPECT_EQ(layouts.functionNames[0], "Left");
    EXPECT_EQ(layouts.functionNames[16], "Fire");
    EXPECT_EQ(layouts.functionNames[53], "Last name");
    EXPECT_EQ(layouts.functionNames[1], "");

    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].section, "BUTTONPOS");
    EXPECT_EQ(result.warnings[0].index, 5);
    EXPECT_EQ(result.warnings[0].file, SkinLayoutPath(skins(), SkinFile::Main, kEnglish).string());
}

// Each of "t,,", "t,,,," and ",,," leaves a comma in the seventh field, so each warns once;
// "m,10,20,30,40,," leaves that field empty and does not warn. Warnings come in section order.
// Entries that warned are still applied, and the EDIT 4 key, which is absent here, leaves
// macroNameArea zero.
TEST_F(SkinFolderTest, EveryBadKeyWarnsOnceAndLoadingGoesOn) {
    Write(SkinFile::Advanced, kChinese,
          "[BUTTONPOS]\n"
          "1=a,1,1,1,1,t,,\n"
          "51=a,1,1,1,1,t,,,,\n"
          "[EDIT]\n"
          "3=e,1,2,3,4,,,\n"
          "[MACRODISPLAY]\n"
          "2=m,10,20,30,40,,\n");
    SkinLayouts layouts;
    const SkinLoadResult result = LoadAdvancedSkin(skins(), kChinese, layouts);
    ASSERT_TRUE(result.ok());
    std::vector<std::pair<std::string, int>> keys;
    for (const SkinKeyWarning& w : result.warnings)
        keys.emplace_back(w.section, w.index);
    const std::vector<std::pair<std::string, int>> expected{
        {"BUTTONPOS", 1}, {"BUTTONPOS", 51}, {"EDIT", 3}};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(layouts.advanced.texts[51], "t");
    EXPECT_EQ(layouts.repeatCountArea, (SkinBox{1, 2, 4, 6}));
    EXPECT_EQ(layouts.stepListArea, (SkinBox{10, 20, 40, 60}));
    EXPECT_EQ(layouts.macroNameArea, SkinBox{});
}

// Only EDIT keys 3 and 4 and MACRODISPLAY keys 1 and 2 fill the control boxes; EDIT 1 is not read.
// Each box is the rectangle turned into edges, e.g. {300, 100, 250, 200} gives right 550 and
// bottom 300; a negative left is kept.
TEST_F(SkinFolderTest, AdvancedLoaderReadsTheFourControlAreas) {
    Write(SkinFile::Advanced, kEnglish,
          "[BUTTONPOS]\n"
          "30=track,100,200,300,12,,\n"
          "[EDIT]\n"
          "1=ignored,9,9,9,9,,\n"
          "3=count,10,20,30,40,,\n"
          "4=name,1,2,3,4,,\n"
          "[MACRODISPLAY]\n"
          "1=list,-5,0,10,10,,\n"
          "2=steps,300,100,250,200,,\n");
    SkinLayouts layouts;
    ASSERT_TRUE(LoadAdvancedSkin(skins(), kEnglish, layouts).ok());
    EXPECT_EQ(layouts.advanced.size(), kAdvancedItems);
    EXPECT_EQ(layouts.advanced.areas[30], (SkinRect{100, 200, 300, 12}));
    EXPECT_EQ(layouts.repeatCountArea, (SkinBox{10, 20, 40, 60}));
    EXPECT_EQ(layouts.macroNameArea, (SkinBox{1, 2, 4, 6}));
    EXPECT_EQ(layouts.macroListArea, (SkinBox{-5, 0, 5, 10}));
    EXPECT_EQ(layouts.stepListArea, (SkinBox{300, 100, 550, 300}));
}

TEST_F(SkinFolderTest, MissingFileIsReportedWithItsPathAndChangesNothing) {
    Write(SkinFile::Main, kChinese, "[BUTTONPOS]\n0=x,1,1,1,1,Chinese,\n");
    SkinLayouts layouts;
    // These preset texts show whether a failed load wrote anything.
    layouts.main.texts[0] = "kept";
    layouts.color.texts[0] = "kept";

    const SkinLoadResult english = LoadMainSkin(skins(), kEnglish, layouts);
    EXPECT_EQ(english.file.error, base::FileError::NotFound);
    EXPECT_EQ(english.file.path, SkinLayoutPath(skins(), SkinFile::Main, kEnglish).string());
    EXPECT_EQ(layouts.main.texts[0], "kept");

    // All four in order: the Chinese main file loads, then the missing colour file stops it.
    const SkinLoadResult all = LoadSkinLayouts(skins(), kChinese, layouts);
    EXPECT_EQ(all.file.error, base::FileError::NotFound);
    EXPECT_EQ(all.file.path, SkinLayoutPath(skins(), SkinFile::Color, kChinese).string());
    EXPECT_EQ(layouts.main.texts[0], "Chinese");
    EXPECT_EQ(layouts.color.texts[0], "kept");
}

// Loading again resets entries that the new file lacks: the Chinese colour file has no key 12, so
// its text empties, and the layout keeps its kColorItems size.
TEST_F(SkinFolderTest, ReloadReplacesEveryEntry) {
    Write(SkinFile::Color, kEnglish, "[BUTTONPOS]\n0=a,1,2,3,4,One,\n12=a,1,2,3,4,Twelve,\n");
    Write(SkinFile::Color, kChinese, "[BUTTONPOS]\n0=a,5,6,7,8,一,\n");
    Write(SkinFile::Warning, kChinese, "[BUTTONPOS]\n2=m,0,0,100,20,左键,\n");
    SkinLayouts layouts;
    ASSERT_TRUE(LoadColorSkin(skins(), kEnglish, layouts).ok());
    EXPECT_EQ(layouts.color.texts[12], "Twelve");
    ASSERT_TRUE(LoadColorSkin(skins(), kChinese, layouts).ok());
    EXPECT_EQ(layouts.color.areas[0], (SkinRect{5, 6, 7, 8}));
    EXPECT_EQ(layouts.color.texts[0], "一");
    EXPECT_EQ(layouts.color.texts[12], "");
    EXPECT_EQ(layouts.color.size(), kColorItems);
    ASSERT_TRUE(LoadWarningSkin(skins(), kChinese, layouts).ok());
    EXPECT_EQ(layouts.warning.size(), kWarningItems);
    EXPECT_EQ(layouts.warning.texts[2], "左键");
}

}  // namespace
}  // namespace trq::skin
