/*
 * Tests CTrqMenu, which BuildTrqMenu makes from entries of text and command id, optionally nested
 * in submenus. The tests check the layout: 20-pixel entries, 1-pixel separators and every entry as
 * wide as the widest text. They also check the painting: teal fill, a framed gradient for the
 * selected entry, a separator line from x 25 and white text from x 10. They check that EntryOf
 * gives back the text and id of each action, that commands from submenus reach the top menu's
 * commandChosen, and that SetEntries reuses existing actions where it can.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "skin/ui/CTrqMenu.h"

namespace trq::skinui {
namespace {

// Turns a skin colour into an opaque QRgb, so it compares directly with pixels of an RGB32 image.
QRgb Rgb(skin::MenuRgb c) {
    return qRgb(c.r, c.g, c.b);
}

// All three channels above 200 also counts the light anti-aliased edges of white glyphs.
bool IsWhitish(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}

// White text pixels inside [left, right) x [top, bottom) of the image.
int WhitePixels(const QImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            count += IsWhitish(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// A font small enough for every text here to fit 8 pixels per character, so the menus keep
// their measured widths.
QFont SmallFont() {
    QFont font(QStringLiteral("Arial"));
    // A pixel size, not a point size, keeps the glyph widths independent of the screen's
    // resolution.
    font.setPixelSize(10);
    return font;
}

// The tray menu of the English skin, laid out and painted off-screen.
class TrayMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The empty entry with id 0 becomes the separator between the two commands.
        menu_.reset(BuildTrqMenu({{"Show Window", 32801}, {"", 0}, {"Exit Driver", 32800}}));
        menu_->setFont(SmallFont());
        actions_ = menu_->actions();
        ASSERT_EQ(actions_.size(), 3);
        // Resizing to the size hint makes grab paint exactly the measured 88 x 41 menu.
        menu_->resize(menu_->sizeHint());
    }

    // Converted to RGB32, so pixel() returns opaque values comparable with qRgb.
    QImage Paint() { return menu_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<CTrqMenu> menu_;
    QList<QAction*> actions_;
};

TEST_F(TrayMenuTest, EntriesAreTwentyHighSeparatorOneAndAllAsWideAsTheWidest) {
    // The height is 20 + 1 + 20: two entries and the separator between them.
    EXPECT_EQ(menu_->sizeHint(), QSize(88, 41));  // "Show Window": 11 characters x 8
    EXPECT_EQ(menu_->actionGeometry(actions_[0]), QRect(0, 0, 88, 20));
    EXPECT_EQ(menu_->actionGeometry(actions_[1]), QRect(0, 20, 88, 1));
    EXPECT_EQ(menu_->actionGeometry(actions_[2]), QRect(0, 21, 88, 20));
}

TEST_F(TrayMenuTest, SelectedEntryHasAFramedGradientAndTheOthersTheTealFill) {
    // Marks the second command as selected, so rows 21 to 40 show the selected look.
    menu_->setActiveAction(actions_[2]);
    const QImage image = Paint();
    ASSERT_EQ(image.size(), QSize(88, 41));

    // "Show Window", not selected: teal wherever the text is not.
    EXPECT_EQ(image.pixel(2, 2), Rgb(skin::kMenuFillColor));
    EXPECT_EQ(image.pixel(87, 19), Rgb(skin::kMenuFillColor));

    // "Exit Driver", selected: a black frame on rows 21 and 40 and columns 0 and 87, and
    // one gradient colour per inner row 22..39.
    for (const QPoint p : {QPoint(0, 21), QPoint(87, 21), QPoint(40, 21), QPoint(0, 30),
                           QPoint(87, 30), QPoint(0, 40), QPoint(87, 40), QPoint(40, 40)}) {
        EXPECT_EQ(image.pixel(p), Rgb(skin::kMenuFrameColor)) << p.x() << "," << p.y();
    }
    // 18 gradient rows are the 20-pixel entry minus its two frame rows. Row 0 of the gradient
    // lands at y 22.
    const std::vector<skin::MenuRgb> rows = skin::MenuGradientRows(18);
    for (int row = 0; row < 18; ++row) {
        for (const int x : {1, 5, 86}) {
            EXPECT_EQ(image.pixel(x, 22 + row), Rgb(rows[static_cast<std::size_t>(row)]))
                << "row " << row << " x " << x;
        }
    }
    // The gradient runs from pure blue at its first row to this light blue at its last row.
    EXPECT_EQ(image.pixel(1, 22), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 39), qRgb(0, 238, 255));
}

TEST_F(TrayMenuTest, SeparatorLineStartsTwentyFivePixelsInAndShowsBlue) {
    const QImage image = Paint();
    // Row 20 is the separator. Its first 25 pixels keep the fill and the rest show the separator
    // colour.
    for (int x = 0; x < 25; ++x) {
        EXPECT_EQ(image.pixel(x, 20), Rgb(skin::kMenuFillColor)) << x;
    }
    for (int x = 25; x < 88; ++x) {
        EXPECT_EQ(image.pixel(x, 20), Rgb(skin::kSeparatorBottomRight)) << x;
    }
}

TEST_F(TrayMenuTest, TextIsWhiteFromTenPixelsInAndVerticallyCentred) {
    menu_->setActiveAction(actions_[0]);
    const QImage image = Paint();
    // actions_[0] is active here, so the entry at top 0 is the selected one and the entry at 21 is
    // not.
    for (const int top : {0, 21}) {  // selected and not
        EXPECT_EQ(WhitePixels(image, 0, top, 10, top + 20), 0) << top;
        // More than 20 light pixels right of x 10 shows that text was drawn there and not just a
        // stray pixel.
        EXPECT_GT(WhitePixels(image, 10, top, 88, top + 20), 20) << top;
        // Centred: ink in the middle rows, none on the top and bottom rows.
        EXPECT_GT(WhitePixels(image, 10, top + 8, 88, top + 12), 0) << top;
        EXPECT_EQ(WhitePixels(image, 10, top, 88, top + 2), 0) << top;
        EXPECT_EQ(WhitePixels(image, 10, top + 18, 88, top + 20), 0) << top;
    }
}

TEST(CTrqMenu, DrawsATallerEntryWithItsOwnGradient) {
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // A 30-pixel selected entry has 28 inner rows between its frame rows at y 0 and 29, so the
    // gradient fills rows 1 to 28.
    DrawMenuEntry(painter, QRect(0, 0, 60, 30), {"", 5}, true);
    painter.end();
    const std::vector<skin::MenuRgb> rows = skin::MenuGradientRows(28);  // step 9
    EXPECT_EQ(image.pixel(30, 1), Rgb(rows.front()));
    EXPECT_EQ(image.pixel(30, 28), Rgb(rows.back()));
    EXPECT_EQ(image.pixel(30, 28), qRgb(0, 243, 255));
}

TEST(CTrqMenu, ChineseTrayMenuKeepsItsTextsAndIds) {
    // Both entries have the same measure: "显示窗口   " counts as 7 characters, trailing spaces
    // included, which gives 7 x 8 = 56. The height is 2 x 20 with no separator.
    std::unique_ptr<CTrqMenu> menu(BuildTrqMenu({{"显示窗口   ", 32837}, {"关闭驱动", 32838}}));
    menu->setFont(SmallFont());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(CTrqMenu::EntryOf(*actions[0]), (skin::MenuEntry{"显示窗口   ", 32837}));
    EXPECT_EQ(CTrqMenu::EntryOf(*actions[1]), (skin::MenuEntry{"关闭驱动", 32838}));
    EXPECT_EQ(menu->sizeHint(), QSize(56, 40));
}

TEST(CTrqMenu, TextsAreShownLiterallyWithAmpersands) {
    std::unique_ptr<CTrqMenu> menu(BuildTrqMenu({{"Save & Exit", 7}, {"&&", 8}}));
    menu->setFont(SmallFont());
    const QList<QAction*> actions = menu->actions();
    // An ampersand is not taken as a shortcut marker, so "&&" stays two characters in the stored
    // entry.
    EXPECT_EQ(CTrqMenu::EntryOf(*actions[0]).text, "Save & Exit");
    EXPECT_EQ(CTrqMenu::EntryOf(*actions[1]).text, "&&");
    EXPECT_EQ(menu->sizeHint().width(), 88);  // 11 characters, the '&' counted once
}

TEST(CTrqMenu, WidensRatherThanCutATextLongerThanItsMeasure) {
    std::unique_ptr<CTrqMenu> menu(BuildTrqMenu({{"关闭驱动", 32838}}));
    QFont large(QStringLiteral("Arial"));
    large.setPixelSize(24);
    menu->setFont(large);
    const int advance = QFontMetrics(large).horizontalAdvance(QString::fromUtf8("关闭驱动"));
    // Guards the premise: at 24 pixels the text must really be wider than its 4-character measure
    // of 32 pixels.
    ASSERT_GT(skin::kMenuTextLeft + advance, 32);
    EXPECT_GE(menu->sizeHint().width(), skin::kMenuTextLeft + advance);
    // Only the width grows. The entry height stays 20 whatever the font.
    EXPECT_EQ(menu->sizeHint().height(), 20);
}

TEST(CTrqMenu, TheTopMenuReportsCommandsFromEverySubmenu) {
    // A submenu node holds its children after its entry, so Add Forward opens Left Button, which
    // opens Down and Up.
    const std::vector<MenuNode> nodes{
        {{"Add Forward", skin::kMenuSubmenuId},
         {{{"Left Button", skin::kMenuSubmenuId}, {{{"Down ", 32802}}, {{"Up", 32803}}}}}},
        {{"", skin::kMenuSeparatorId}},
        {{"Delete", 32781}},
    };
    std::unique_ptr<CTrqMenu> menu(BuildTrqMenu(nodes));
    std::vector<int> chosen;
    QObject::connect(menu.get(), &CTrqMenu::commandChosen,
                     [&chosen](int id) { chosen.push_back(id); });

    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 3);
    // EntryOf reports -1 as the id of a submenu entry and 0 for the separator. The separator keeps
    // its one-pixel height.
    EXPECT_EQ(CTrqMenu::EntryOf(*top[0]), (skin::MenuEntry{"Add Forward", -1}));
    EXPECT_EQ(CTrqMenu::EntryOf(*top[1]).id, 0);
    EXPECT_EQ(menu->actionGeometry(top[1]).height(), 1) << "separators are not collapsed";

    QMenu* forward = top[0]->menu();
    ASSERT_NE(forward, nullptr);
    QMenu* left = forward->actions().at(0)->menu();
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->actions().size(), 2);
    EXPECT_EQ(CTrqMenu::EntryOf(*left->actions()[0]).text, "Down ");

    // Triggering an action two submenus deep and one in the top menu gives both ids to the top
    // menu, in the order triggered.
    left->actions()[1]->trigger();
    top[2]->trigger();
    EXPECT_EQ(chosen, (std::vector<int>{32803, 32781}));
}

TEST(CTrqMenu, NewEntriesKeepTheActionsOfTheSameKindAndTheirPlaces) {
    std::unique_ptr<CTrqMenu> menu(BuildTrqMenu({{"Show Window", 32801}, {"Exit Driver", 32800}}));
    std::vector<int> chosen;
    QObject::connect(menu.get(), &CTrqMenu::commandChosen,
                     [&chosen](int id) { chosen.push_back(id); });
    const QList<QAction*> before = menu->actions();

    // The same number and kinds of entries keep the existing action objects. Only their texts and
    // ids change, and triggering reports the new id.
    menu->SetEntries(std::vector<skin::MenuEntry>{{"显示窗口   ", 32837}, {"关闭驱动", 32838}});
    ASSERT_EQ(menu->actions(), before);  // the very same actions
    EXPECT_EQ(CTrqMenu::EntryOf(*before[0]), (skin::MenuEntry{"显示窗口   ", 32837}));
    EXPECT_EQ(CTrqMenu::EntryOf(*before[1]), (skin::MenuEntry{"关闭驱动", 32838}));
    before[1]->trigger();
    EXPECT_EQ(chosen, std::vector<int>{32838});

    // Another shape: a separator where a command was, one entry more; the first is kept.
    menu->SetEntries(std::vector<skin::MenuEntry>{{"A", 1}, {"", 0}, {"B & C", 2}});
    const QList<QAction*> after = menu->actions();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(CTrqMenu::EntryOf(*after[0]), (skin::MenuEntry{"A", 1}));
    EXPECT_EQ(CTrqMenu::EntryOf(*after[1]).id, skin::kMenuSeparatorId);
    EXPECT_EQ(CTrqMenu::EntryOf(*after[2]), (skin::MenuEntry{"B & C", 2}));

    menu->SetEntries(std::vector<skin::MenuEntry>{{"A", 1}});
    // Fewer entries remove the extra actions and keep the first.
    EXPECT_EQ(menu->actions(), QList<QAction*>{before[0]});
}

}  // namespace
}  // namespace trq::skinui
