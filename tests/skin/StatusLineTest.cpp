/*
 * Checks the status line's wording and placement in English and Chinese. NoteText turns a
 * StatusNote, meaning an action, a profile number and a file name, into a sentence, giving an
 * empty string for no action. StateText joins an unsaved-changes part and a part naming the
 * profile on the mouse with "  ·  ", leaving out what has nothing to say. StatusLineArea places
 * the line under the main strip's bottom row and returns an empty rectangle when the strip leaves
 * no room.
 */
#include <gtest/gtest.h>

#include "skin/SkinIndexMap.h"
#include "skin/StatusLine.h"

namespace trq::skin {
namespace {

constexpr auto kEnglish = base::Language::English;
constexpr auto kChinese = base::Language::Chinese;

TEST(StatusLine, NotesSayWhatWasDoneInTheLanguage) {
    struct Case {
        StatusNote note;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {{DoneAction::None, 2, ""}, "", ""},
        {{DoneAction::Saved, 2, ""}, "Profile 2 saved", "配置 2 已保存"},
        {{DoneAction::Applied, 4, ""}, "Profile 4 applied to the mouse", "配置 4 已应用到鼠标"},
        {{DoneAction::ProfileExported, 1, "fps.ini"},
         "Profile exported to fps.ini",
         "配置已导出到 fps.ini"},
        {{DoneAction::MacrosExported, 1, "宏.dat"},
         "Macros exported to 宏.dat",
         "宏已导出到 宏.dat"},
        {{DoneAction::MacroSaved, 1, ""}, "Macros saved", "宏已保存"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteText(c.note, kEnglish), c.english);
        EXPECT_EQ(NoteText(c.note, kChinese), c.chinese);
    }
}

// Only an applied value of 4 yields the mouse part here; 0 and 7 yield none, and the unsaved part
// stands alone when the profiles match.
TEST(StatusLine, StateSaysWhatTheMarksMean) {
    struct Case {
        const char* what;
        bool unsaved;
        std::int32_t current, applied;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {"all in order", false, 2, 2, "", ""},
        {"edits not saved", true, 2, 2, "Profile 2: changes not saved", "配置 2：更改未保存"},
        {"another profile on the mouse", false, 2, 4, "The mouse runs profile 4", "鼠标使用配置 4"},
        {"both", true, 2, 4, "Profile 2: changes not saved  ·  the mouse runs profile 4",
         "配置 2：更改未保存  ·  鼠标使用配置 4"},
        {"no profile applied yet (a first start)", false, 1, 0, "", ""},
        {"a stray applied number says nothing", false, 1, 7, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StateText(c.unsaved, c.current, c.applied, kEnglish), c.english) << c.what;
        EXPECT_EQ(StateText(c.unsaved, c.current, c.applied, kChinese), c.chinese) << c.what;
    }
}

TEST(StatusLine, SitsUnderTheStripsBottomRow) {
    SkinLayout main(kMainItems);
    main.areas[mainitem::kProfileCaption] = {36, 564, 60, 30};
    main.areas[mainitem::kSave] = {560, 564, 70, 30};
    main.areas[mainitem::kHide] = {708, 564, 70, 30};
    // The area starts at the caption's left edge, 36. Its top is 596, two pixels below the row's
    // bottom at 564 + 30. Its width of 742 runs to Hide's right edge (708 + 70 - 36), and its
    // height is 14.
    EXPECT_EQ(StatusLineArea(main), (SkinRect{36, 596, 742, 14}));

    // A layout whose Cancel lies left of the caption has no room for it.
    main.areas[mainitem::kHide] = {0, 564, 20, 30};
    // Here Hide's right edge would be 20, left of the caption at 36, which gives a negative width,
    // so the result is the empty rectangle.
    EXPECT_EQ(StatusLineArea(main), SkinRect{});
}

}  // namespace
}  // namespace trq::skin
