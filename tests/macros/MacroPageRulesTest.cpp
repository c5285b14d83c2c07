#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/MacroPageRules.h"

namespace trq::macros {
namespace {

UserMacroTable TableOf(std::initializer_list<const char16_t*> names) {
    UserMacroTable t;
    for (const char16_t* name : names) {
        MacroRecord& r = t.records[static_cast<std::size_t>(t.macroCount)];
        SetMacroName(r, name);
        SetRepeatCount(r, 1);
        ++t.macroCount;
    }
    return t;
}

std::vector<std::u16string> NamesOf(const UserMacroTable& t) {
    std::vector<std::u16string> out;
    for (int i = 0; i < t.macroCount; ++i)
        out.push_back(MacroName(t.records[i]));
    return out;
}

TEST(MacroPage, NewMacroCreatesSelectsOrRefuses) {
    UserMacroTable t = TableOf({u"one", u"two"});
    EXPECT_EQ(NewMacro(t, u"three"), NewMacroOutcome::Created);
    EXPECT_EQ(NamesOf(t), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    EXPECT_EQ(t.currentMacro, 2);

    // An existing name (exact case) only selects it.
    EXPECT_EQ(NewMacro(t, u"one"), NewMacroOutcome::Selected);
    EXPECT_EQ(t.currentMacro, 0);
    EXPECT_EQ(t.macroCount, 3);
    EXPECT_EQ(NewMacro(t, u"ONE"), NewMacroOutcome::Created);
    EXPECT_EQ(t.macroCount, 4);

    const UserMacroTable before = t;
    EXPECT_EQ(NewMacro(t, u""), NewMacroOutcome::EmptyName);
    EXPECT_EQ(t.macroCount, before.macroCount);
    EXPECT_EQ(t.currentMacro, before.currentMacro);
}

TEST(MacroPage, NamesOverNineteenUnitsAreRefusedNineteenFit) {
    UserMacroTable t;
    const std::u16string nineteen(19, u'x');
    EXPECT_EQ(NewMacro(t, nineteen), NewMacroOutcome::Created);
    EXPECT_EQ(MacroName(t.records[0]), nineteen);
    EXPECT_EQ(t.records[0].name[38], 0);  // the terminator in the last two name bytes
    EXPECT_EQ(t.records[0].name[39], 0);

    const UserMacroTable before = t;
    EXPECT_EQ(NewMacro(t, std::u16string(20, u'y')), NewMacroOutcome::NameTooLong);
    // 18 letters and one character outside the basic plane: 20 units.
    EXPECT_EQ(NewMacro(t, std::u16string(18, u'z') + u"\U0001F600"), NewMacroOutcome::NameTooLong);
    EXPECT_EQ(t.macroCount, 1);
    EXPECT_EQ(t.records, before.records);
    EXPECT_FALSE(NameTooLongMessage(base::Language::English).empty());
    EXPECT_NE(NameTooLongMessage(base::Language::Chinese),
              NameTooLongMessage(base::Language::English));
}

TEST(MacroPage, TwelfthMacroFitsThirteenthIsIgnored) {
    UserMacroTable t;
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(NewMacro(t, std::u16string(1, static_cast<char16_t>(u'a' + i))),
                  NewMacroOutcome::Created);
    }
    EXPECT_EQ(t.macroCount, 12);
    EXPECT_EQ(NewMacro(t, u"m"), NewMacroOutcome::TableFull);
    EXPECT_EQ(NewMacro(t, u"a"), NewMacroOutcome::TableFull);
    EXPECT_EQ(t.macroCount, 12);
}

TEST(MacroPage, NewMacroInAStaleSlotStartsEmpty) {
    // A file with fewer macros was loaded over a longer table: slot 1 keeps old steps.
    UserMacroTable t = TableOf({u"one", u"old"});
    t.records[1].stepCount = 5;
    t.records[1].repeatMode = 1;
    SetRepeatCount(t.records[1], 9);
    t.macroCount = 1;
    EXPECT_EQ(NewMacro(t, u"new"), NewMacroOutcome::Created);
    EXPECT_EQ(t.records[1].stepCount, 0);
    EXPECT_EQ(t.records[1].repeatMode, 0);
    EXPECT_EQ(RepeatCount(t.records[1]), 1);
}

TEST(MacroPage, DeleteMovesLaterMacrosDownAndSelectsTheOneBefore) {
    struct Case {
        int selected;
        bool deleted;
        std::vector<std::u16string> names;
        int current;
    } cases[] = {
        {0, true, {u"b", u"c"}, 0},         {1, true, {u"a", u"c"}, 0}, {2, true, {u"a", u"b"}, 1},
        {-1, false, {u"a", u"b", u"c"}, 2},  // no line selected: no record moves
        {3, false, {u"a", u"b", u"c"}, 2},
    };
    for (const Case& c : cases) {
        UserMacroTable t = TableOf({u"a", u"b", u"c"});
        t.currentMacro = 2;
        t.records[2].stepCount = 4;
        t.records[2].repeatMode = 1;
        const UserMacroTable before = t;
        EXPECT_EQ(DeleteMacro(t, c.selected), c.deleted) << c.selected;
        EXPECT_EQ(NamesOf(t), c.names) << c.selected;
        EXPECT_EQ(t.currentMacro, c.current) << c.selected;
        if (c.deleted) {
            // The freed last slot is marked unused; its name and steps stay as bytes.
            EXPECT_EQ(t.records[2].stepCount, 0);
            EXPECT_EQ(t.records[2].repeatMode, 0);
            EXPECT_EQ(RepeatCount(t.records[2]), 1);
            EXPECT_EQ(MacroName(t.records[2]), u"c");
        } else {
            EXPECT_EQ(t.records, before.records);
        }
    }

    UserMacroTable only = TableOf({u"a"});
    EXPECT_TRUE(DeleteMacro(only, 0));
    EXPECT_EQ(only.macroCount, 0);
    EXPECT_EQ(only.currentMacro, 0);
    EXPECT_FALSE(DeleteMacro(only, 0));
}

TEST(MacroPage, RepeatCountIsClampedAndTheEditFollowsTheMode) {
    struct Case {
        const char* text;
        std::uint16_t count;
    } cases[] = {{"3", 3},     {"0", 1},         {"-5", 1},
                 {"", 1},      {"abc", 1},       {"70000", 65535},
                 {" 12x", 12}, {"65535", 65535}, {"99999999999999", 65535}};
    for (const Case& c : cases)
        EXPECT_EQ(RepeatCountFromText(c.text), c.count) << c.text;

    MacroRecord r = EmptyMacro();
    SetRepeatCount(r, 40);
    EXPECT_EQ(RepeatEdit(r), (RepeatEditState{"1", false}));
    r.repeatMode = 1;
    EXPECT_EQ(RepeatEdit(r), (RepeatEditState{"40", true}));
    r.repeatMode = 2;  // played as repeating, shown as not
    EXPECT_EQ(RepeatEdit(r), (RepeatEditState{"1", false}));
}

}  // namespace
}  // namespace trq::macros
