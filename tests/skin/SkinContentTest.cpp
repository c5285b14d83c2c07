// The installed default skin: masks that survive JPEG, pictures of their masks' sizes, and
// both languages' layout files against the index map.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "macros/MacroFile.h"
#include "skin/SkinIndexMap.h"
#include "skin/ui/SkinFonts.h"
#include "skin/ui/WindowShape.h"
#include "tools/MakeSkinDesign.h"

namespace trq::skintool {
namespace {

namespace m = skin::mainitem;
namespace a = skin::advanceditem;
namespace c = skin::coloritem;
using skin::SkinRect;

// Every picture path is built from this folder; Picture gives a null QImage when a file is missing
// or unreadable.
const QString kSkins = QStringLiteral(TRQ_SKIN_DIR);

// Names are joined to the folder as they stand, spaces included, as in "advanced menu_mask.jpg".
QImage Picture(const char* name) {
    return QImage(kSkins + QLatin1Char('/') + QString::fromUtf8(name));
}

// Window pixels of a mask by the program's rule (any channel at 100 or below).
struct MaskGrid {
    int width = 0;
    int height = 0;
    // Row-major, one flag per pixel, true where the pixel belongs to the window; a null image
    // gives 0 by 0 and an empty vector.
    std::vector<bool> window;

    explicit MaskGrid(const QImage& mask) : width(mask.width()), height(mask.height()) {
        // The product is taken in std::size_t, not int.
        window.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                window[Index(x, y)] = !skinui::IsCutAwayPixel(mask.pixel(x, y));
            }
        }
    }
    // Row-major: with width 800, pixel (3, 2) is entry 1603.
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width + x; }
    // True when the rectangle lies inside the grid and every pixel it covers is a window pixel.
    // The right and bottom edges are exclusive, so x + width may equal the grid width. A rectangle
    // with no width or height inside the bounds passes, because its loops never run.
    bool Contains(const SkinRect& r) const {
        // The bounds test comes first so Index is never called outside the vector.
        if (r.x < 0 || r.y < 0 || r.x + r.width > width || r.y + r.height > height) return false;
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                if (!window[Index(x, y)]) return false;
            }
        }
        return true;
    }
};

struct Components {
    int count = 0;
    // Starts true, so a value with no pixels at all also reports every piece at the border.
    bool allTouchBorder = true;
};

// 4-connected components of the pixels whose window flag equals `value`.
Components Count(const MaskGrid& grid, bool value) {
    Components result;
    // Each pixel is assigned to exactly one component, and none is queued twice.
    std::vector<bool> seen(grid.window.size(), false);
    for (int y0 = 0; y0 < grid.height; ++y0) {
        for (int x0 = 0; x0 < grid.width; ++x0) {
            // Scanning row by row, each unseen pixel of the wanted value starts a new component.
            if (grid.window[grid.Index(x0, y0)] != value || seen[grid.Index(x0, y0)]) continue;
            ++result.count;
            bool border = false;
            std::deque<std::pair<int, int>> queue{{x0, y0}};
            // Pixels are marked when queued rather than when taken out, which is what keeps
            // duplicates out of the queue.
            seen[grid.Index(x0, y0)] = true;
            while (!queue.empty()) {
                const auto [x, y] = queue.front();
                queue.pop_front();
                // The component touches the border if any of its pixels lies in the outer row or
                // column.
                border = border || x == 0 || y == 0 || x == grid.width - 1 || y == grid.height - 1;
                const std::array<std::pair<int, int>, 4> next{
                    {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}};
                for (const auto& [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height) continue;
                    const std::size_t i = grid.Index(nx, ny);
                    if (seen[i] || grid.window[i] != value) continue;
                    seen[i] = true;
                    queue.emplace_back(nx, ny);
                }
            }
            // One inner component is enough to make the result false.
            result.allTouchBorder = result.allTouchBorder && border;
        }
    }
    return result;
}

TEST(SkinMaskTest, EveryMaskIsOneWindowShapeWithoutSpecksOrHoles) {
    for (const char* name :
         {"main_mask.jpg", "warning_mask.jpg", "menu_mask.jpg", "advanced menu_mask.jpg"}) {
        SCOPED_TRACE(name);
        const QImage mask = Picture(name);
        ASSERT_FALSE(mask.isNull());
        const MaskGrid grid(mask);
        // A stray window speck would raise this count above 1.
        EXPECT_EQ(Count(grid, true).count, 1) << "window pixels in more than one piece";
        // Every cut-away piece reaches the edge: no hole inside the window.
        EXPECT_TRUE(Count(grid, false).allTouchBorder) << "a hole inside the window";

        // Far from the threshold on both sides, so decoding differences cannot flip a pixel.
        int darkest = 255, lightest = 0;
        // lightest is the brightest channel of any window pixel and darkest the dimmest channel of
        // any cut-away pixel.
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const QRgb p = mask.pixel(x, y);
                const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
                const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
                if (grid.window[grid.Index(x, y)]) {
                    lightest = std::max(lightest, high);
                } else {
                    darkest = std::min(darkest, low);
                }
            }
        }
        // These bounds keep window pixels at least 40 below 100 and cut-away pixels at least 60
        // above it; with no cut-away pixels, darkest stays 255 and passes.
        EXPECT_LE(lightest, 60);
        EXPECT_GE(darkest, 160);
    }
}

TEST(SkinMaskTest, TheMainWindowIsIrregularAndAboutTheIntendedSize) {
    const MaskGrid grid(Picture("main_mask.jpg"));
    // The size must be within 760 to 840 by 580 to 660.
    EXPECT_NEAR(grid.width, 800, 40);
    EXPECT_NEAR(grid.height, 620, 40);
    const auto windowPixels = std::count(grid.window.begin(), grid.window.end(), true);
    // At least one pixel must be cut away, yet window pixels must exceed 90 percent; for 800 by
    // 620 that is more than 446400 of 496000.
    EXPECT_LT(windowPixels, static_cast<long>(grid.window.size()));
    EXPECT_GT(windowPixels, static_cast<long>(grid.window.size()) * 9 / 10);
}

TEST(SkinPictureTest, EveryPictureHasItsMasksSize) {
    // Each picture is drawn over the mask it is listed under, so it must match that mask's size
    // exactly; a missing picture reads as 0 by 0 and fails.
    const std::map<std::string, std::vector<const char*>> byMask{
        {"main_mask.jpg",
         {"main_normal.jpg", "main_over.jpg", "main_down.jpg", "advanced_normal.jpg",
          "advanced_over.jpg", "advanced_down.jpg", "color_normal_pink.jpg", "color_over_red.jpg",
          "color_down_purple.jpg", "color_normal_gray.jpg", "color_over_blue.jpg"}},
        {"menu_mask.jpg", {"menu_normal.jpg", "menu_over.jpg", "menu_down.jpg"}},
        {"advanced menu_mask.jpg",
         {"advanced menu_normal.jpg", "advanced menu_over.jpg", "advanced menu_down.jpg"}},
        {"warning_mask.jpg", {"warning_normal.jpg", "warning_over.jpg"}},
    };
    for (const auto& [mask, pictures] : byMask) {
        const QSize size = Picture(mask.c_str()).size();
        // A missing mask stops the whole test here, because ASSERT leaves the function.
        ASSERT_FALSE(size.isEmpty()) << mask;
        for (const char* picture : pictures) {
            EXPECT_EQ(Picture(picture).size(), size) << picture << " against " << mask;
        }
    }
}

TEST(SkinPictureTest, MenuRowsAreEasyToHitAndTheSubMenuLinesUpWithItsRow) {
    const QSize menu = Picture("menu_mask.jpg").size();
    const QSize sub = Picture("advanced menu_mask.jpg").size();
    // Integer division: the height of one row of the function menu.
    const int h = menu.height() / skin::kFunctionMenuRows;
    EXPECT_GE(h, 24);
    // The sub-menu's last row is level with the row that opened it only with equal rows.
    EXPECT_EQ(sub.height() / skin::kSubMenuRows, h);
    // This holds only when the height is not an exact multiple of the rows. With 10 rows, 301
    // pixels gives h = 30 and passes, while 300 gives h = 30 and fails.
    EXPECT_GE(menu.height(), skin::kFunctionMenuRows * h + 1);
    EXPECT_GE(sub.height(), skin::kSubMenuRows * h + 1);
}

// Both languages' designs, loaded once.
class SkinLayoutTest : public ::testing::Test {
  protected:
    // English is stored first and Chinese second, which is what English() and Chinese() index. A
    // load with problems records failures, but its possibly empty result is still stored.
    static void SetUpTestSuite() {
        for (const base::Language language : {base::Language::English, base::Language::Chinese}) {
            DesignLoad load = LoadSkinDesign(TRQ_SKIN_DIR, language);
            for (const std::string& problem : load.problems)
                ADD_FAILURE() << problem;
            designs_.push_back(load.design);
        }
    }
    static void TearDownTestSuite() { designs_.clear(); }

    // This check runs before every test, so English() and Chinese() never dereference an empty
    // optional.
    void SetUp() override {
        for (const auto& design : designs_)
            ASSERT_TRUE(design.has_value());
    }
    static const SkinDesign& English() { return *designs_[0]; }
    static const SkinDesign& Chinese() { return *designs_[1]; }

    // Shared by every test of the suite and filled once per suite run.
    static std::vector<std::optional<SkinDesign>> designs_;
};

std::vector<std::optional<SkinDesign>> SkinLayoutTest::designs_;

SkinRect RectOf(const skin::SkinBox& b) {
    // Edges become origin and size: left 10, top 20, right 40, bottom 60 give {10, 20, 30, 40}.
    return {b.left, b.top, b.right - b.left, b.bottom - b.top};
}

bool Empty(const SkinRect& r) {
    // Zero or negative sizes count as empty.
    return r.width <= 0 || r.height <= 0;
}

bool Overlap(const SkinRect& p, const SkinRect& q) {
    // Edges are half-open, so {0, 0, 10, 10} and {10, 0, 10, 10} only touch and do not overlap; an
    // empty rectangle overlaps nothing.
    return !Empty(p) && !Empty(q) && p.x < q.x + q.width && q.x < p.x + p.width &&
           p.y < q.y + q.height && q.y < p.y + p.height;
}

// Both ends are included, so Range(2, 4) is {2, 3, 4}; first past last gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i)
        out.push_back(i);
    return out;
}

TEST_F(SkinLayoutTest, BothLanguagesShareTheirGeometry) {
    // Each string CompareGeometry returns becomes one failure.
    for (const std::string& difference : CompareGeometry(English(), Chinese())) {
        ADD_FAILURE() << difference;
    }
}

TEST_F(SkinLayoutTest, EveryRoleHasAnArea) {
    std::vector<int> mainRoles = Range(0, m::kLastStrip);
    // Index 1 is left out of the strip roles, so its area may be empty.
    mainRoles.erase(std::remove(mainRoles.begin(), mainRoles.end(), 1), mainRoles.end());
    for (const std::vector<int>& group :
         {Range(m::kFirstSlot, m::kLastSlot), std::vector<int>{m::kWheelStatus0, m::kWheelStatus1},
          Range(m::DpiEnable(0), m::DpiEnable(3)), Range(m::DpiSelector(0), m::DpiSelector(3)),
          Range(m::kFirstDpiBar, m::kLastDpiBar), Range(m::kFirstHint, m::kLastHint)}) {
        mainRoles.insert(mainRoles.end(), group.begin(), group.end());
    }
    std::vector<int> advancedRoles = Range(0, a::WheelSpeed(a::kSpeedSteps - 1));
    for (int i : {a::kFireTrack, a::kFireUp, a::kFireDown, a::kFireLabel, a::kPressCount,
                  a::kReleaseCount}) {
        advancedRoles.push_back(i);
    }
    std::vector<int> colorRoles = Range(0, c::kLedModes - 1);
    colorRoles.push_back(c::kDpiNumber);
    colorRoles.push_back(c::kPreview);

    for (const SkinDesign* design : {&English(), &Chinese()}) {
        const skin::SkinLayouts& l = design->layouts;
        const std::pair<const skin::SkinLayout*, const std::vector<int>*> tables[] = {
            {&l.main, &mainRoles},
            {&l.advanced, &advancedRoles},
            {&l.color, &colorRoles},
            {&l.warning, nullptr}};
        for (const auto& [layout, roles] : tables) {
            // The warning layout has no list and is checked for items 0 to 2.
            const std::vector<int> all = roles ? *roles : Range(0, 2);
            for (int i : all) {
                EXPECT_FALSE(Empty(layout->areas[static_cast<std::size_t>(i)]))
                    << "language " << int(design->language) << ", item " << i << " of a layout of "
                    << layout->size();
            }
        }
        for (const skin::SkinBox& box :
             {l.repeatCountArea, l.macroNameArea, l.macroListArea, l.stepListArea}) {
            EXPECT_FALSE(Empty(RectOf(box)));
        }
        for (std::size_t k = 0; k < l.functionNames.size(); ++k) {
            // functionNames[k] holds function code k + 1, hence the message number.
            EXPECT_FALSE(l.functionNames[k].empty()) << "function " << k + 1;
        }
    }
}

TEST_F(SkinLayoutTest, EveryAreaLiesInsideTheWindowShape) {
    const MaskGrid main(Picture("main_mask.jpg"));
    const MaskGrid warning(Picture("warning_mask.jpg"));
    // Only English areas are checked; the geometry comparison test requires both languages to
    // match.
    const skin::SkinLayouts& l = English().layouts;
    // The advanced and colour pages are measured against the main window's mask.
    for (const auto& [layout, mask] :
         {std::pair{&l.main, &main}, std::pair{&l.advanced, &main}, std::pair{&l.color, &main},
          std::pair{&l.warning, &warning}}) {
        for (std::size_t i = 0; i < layout->size(); ++i) {
            const SkinRect& r = layout->areas[i];
            // Empty areas are absent items and are skipped; the four control boxes below get no
            // such skip.
            if (!Empty(r)) {
                EXPECT_TRUE(mask->Contains(r)) << "item " << i << " of " << layout->size();
            }
        }
    }
    for (const skin::SkinBox& box :
         {l.repeatCountArea, l.macroNameArea, l.macroListArea, l.stepListArea}) {
        EXPECT_TRUE(main.Contains(RectOf(box)));
    }
}

// Everything shown on a page: the common strip, the page's items and its controls. None may
// overlap another, so a click always reaches the item it lands on and texts never collide.
TEST_F(SkinLayoutTest, NoTwoItemsOfAPageOverlap) {
    struct Shown {
        std::string name;
        SkinRect area;
    };
    const skin::SkinLayouts& l = English().layouts;
    // Names items by prefix and index, e.g. "main 7", with both ends included.
    const auto items = [](const skin::SkinLayout& layout, const std::string& prefix, int first,
                          int last) {
        std::vector<Shown> out;
        for (int i = first; i <= last; ++i) {
            out.push_back({prefix + std::to_string(i), layout.areas[static_cast<std::size_t>(i)]});
        }
        return out;
    };
    const std::vector<Shown> strip = items(l.main, "main ", 0, m::kLastStrip);
    std::vector<std::vector<Shown>> pages{
        items(l.main, "main ", m::kStripCount, static_cast<int>(skin::kMainItems) - 1),
        items(l.advanced, "advanced ", 0, static_cast<int>(skin::kAdvancedItems) - 1),
        items(l.color, "color ", 0, static_cast<int>(skin::kColorItems) - 1),
    };
    // The four control boxes sit on the advanced page, pages[1].
    pages[1].push_back({"repeat count box", RectOf(l.repeatCountArea)});
    pages[1].push_back({"macro name box", RectOf(l.macroNameArea)});
    pages[1].push_back({"macro list", RectOf(l.macroListArea)});
    pages[1].push_back({"step list", RectOf(l.stepListArea)});
    // Each page is a copy, so the strip appended here does not build up across pages.
    for (std::vector<Shown> page : pages) {
        page.insert(page.end(), strip.begin(), strip.end());
        for (std::size_t i = 0; i < page.size(); ++i) {
            for (std::size_t j = i + 1; j < page.size(); ++j) {
                EXPECT_FALSE(Overlap(page[i].area, page[j].area))
                    << page[i].name << " overlaps " << page[j].name;
            }
        }
    }
    // The warning window is separate from the strip and only its three items are compared.
    for (int i = 0; i < 3; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            EXPECT_FALSE(Overlap(l.warning.areas[static_cast<std::size_t>(i)],
                                 l.warning.areas[static_cast<std::size_t>(j)]));
        }
    }
}

// The width a text may take in an area: centred texts keep a pixel each side; a slot's name
// starts 5 pixels in and must end before the drop-down arrow.
constexpr int kSlotArrowWidth = 24;

SkinRect NarrowestSlot(const skin::SkinLayouts& l) {
    // Starts from the first slot; strict less-than keeps the earliest of equally narrow slots.
    SkinRect narrowest = l.main.areas[m::kFirstSlot];
    for (int i = m::kFirstSlot; i <= m::kLastSlot; ++i) {
        const SkinRect& r = l.main.areas[static_cast<std::size_t>(i)];
        if (r.width < narrowest.width) narrowest = r;
    }
    return narrowest;
}

int SlotRoom(const SkinRect& slot) {
    // A 120-pixel slot leaves 120 - 5 - 24 = 91 pixels.
    return slot.width - 5 - kSlotArrowWidth;
}

// Menu texts are centred; the sub-menu arrow takes the right end of a row.
int MenuRoom(int menuWidth) {
    // Twenty pixels are kept at each end: a 160-pixel menu leaves 120.
    return menuWidth - 2 * 20;
}

struct DrawnText {
    std::string where;
    std::string text;
    SkinRect area;
    // room is the widest advance allowed in pixels; area is used for the height check.
    int room;
};

// Every text each page writes, as the program writes it, with the room it has.
std::vector<DrawnText> DrawnTexts(const SkinDesign& design) {
    const skin::SkinLayouts& l = design.layouts;
    std::vector<DrawnText> out;
    const auto add = [&](const std::string& where, const std::string& text, const SkinRect& r,
                         int room) {
        out.push_back({where, text, r, room});
    };
    // Items listed in replaced get texts from the program at run time and are checked further
    // down. An item with no area may have no text. An item with an area but no text must have a
    // graphic style, and a missing DesignItem fails that check. Any other item's text gets the
    // area's width less 2.
    const auto page = [&](const skin::SkinLayout& layout, const LayoutDesign& styles,
                          const std::string& name, int first, int last,
                          const std::vector<int>& replaced) {
        for (int i = first; i <= last; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (std::find(replaced.begin(), replaced.end(), i) != replaced.end()) continue;
            const DesignItem* item = styles.Find(i);
            const std::string where = name + " " + std::to_string(i);
            if (Empty(layout.areas[k])) {
                EXPECT_TRUE(layout.texts[k].empty()) << where << " has a text but no area";
                continue;
            }
            if (layout.texts[k].empty()) {
                EXPECT_TRUE(item && IsGraphicStyle(item->style)) << where << " has no text";
                continue;
            }
            add(where, layout.texts[k], layout.areas[k], layout.areas[k].width - 2);
        }
    };
    // Slot texts are function names and are measured against the narrowest slot instead.
    page(l.main, design.main, "main", 0, m::kMainPageTextCount - 1,
         Range(m::kFirstSlot, m::kLastSlot));
    page(l.advanced, design.advanced, "advanced", 0, static_cast<int>(skin::kAdvancedItems) - 1,
         {a::kRecord, a::kFireLabel, a::kPressCount, a::kReleaseCount});
    page(l.color, design.color, "color", 0, static_cast<int>(skin::kColorItems) - 1,
         {c::kDpiNumber});
    page(l.warning, design.warning, "warning", 0, 2, {});

    // The texts the program puts in, at their longest.
    const bool english = design.language == base::Language::English;
    const auto area = [](const skin::SkinLayout& layout, int i) {
        return layout.areas[static_cast<std::size_t>(i)];
    };
    // Both labels share the record button's area, so the longer one decides.
    for (const char* text : {english ? "Record" : "录制", english ? "Stop" : "停止"}) {
        add("record button", text, area(l.advanced, a::kRecord),
            area(l.advanced, a::kRecord).width - 2);
    }
    add("fire time", "300ms", area(l.advanced, a::kFireLabel),
        area(l.advanced, a::kFireLabel).width - 2);
    add("press count", "[↓]255", area(l.advanced, a::kPressCount),
        area(l.advanced, a::kPressCount).width - 2);
    add("release count", "[↑]255", area(l.advanced, a::kReleaseCount),
        area(l.advanced, a::kReleaseCount).width - 2);
    add("DPI number", "4800", area(l.color, c::kDpiNumber), area(l.color, c::kDpiNumber).width - 2);

    // Function names in the narrowest slot (codes 1..40 are shown by name) and in the menus.
    const SkinRect slot = NarrowestSlot(l);
    for (int code = 1; code <= 40; ++code) {
        const std::string& name = l.functionNames[static_cast<std::size_t>(code - 1)];
        const std::string where = "function " + std::to_string(code);
        add(where + " in a slot", name, slot, SlotRoom(slot));
        // Codes 1 to 10 are measured at the function menu's width, codes 11 to 40 at the
        // sub-menu's.
        const int menuWidth = code <= 10 ? kFunctionMenuWidth : kSubMenuWidth;
        // Only the height and width of this row matter; its origin is unused.
        add(where + " in its menu", name, SkinRect{0, 0, menuWidth, kMenuRowHeight},
            MenuRoom(menuWidth));
    }
    return out;
}

TEST_F(SkinLayoutTest, TextsArePresentWhereDrawnAndFitTheirAreas) {
    for (const SkinDesign* design : {&English(), &Chinese()}) {
        const QFontMetrics metrics(skinui::MakeSkinFontForLanguage(design->language));
        for (const DrawnText& t : DrawnTexts(*design)) {
            const QString text = QString::fromStdString(t.text);
            // The skin font of the design's own language is measured; the text's advance must not
            // exceed its room.
            EXPECT_LE(metrics.horizontalAdvance(text), t.room)
                << "language " << int(design->language) << ", " << t.where << ": " << t.text;
            // The font may be up to 2 pixels taller than its area: an area 20 high allows 22.
            EXPECT_LE(metrics.height(), t.area.height + 2)
                << "language " << int(design->language) << ", " << t.where << ": " << t.text;
        }
    }
}

// The example macros shipped with each language: their names show in the slots and in the
// macro sub-menu.
TEST_F(SkinLayoutTest, ShippedMacroNamesFitTheSlotsAndTheMacroMenu) {
    for (const SkinDesign* design : {&English(), &Chinese()}) {
        const std::filesystem::path file =
            std::filesystem::path(TRQ_SHIPPED_DIR) / "skins" /
            (design->language == base::Language::English ? "INI_EN" : "INI_CN") / "defMacro.dat";
        macros::UserMacroTable table;
        // A failed import stops this test.
        ASSERT_TRUE(macros::ImportMacros(file, table).ok()) << file;
        ASSERT_GT(table.macroCount, 0);
        const QFontMetrics metrics(skinui::MakeSkinFontForLanguage(design->language));
        const SkinRect slot = NarrowestSlot(design->layouts);
        for (int i = 0; i < table.macroCount; ++i) {
            // Only the first macroCount records are checked; MacroName gives UTF-16 text.
            const QString name = QString::fromStdU16String(
                macros::MacroName(table.records[static_cast<std::size_t>(i)]));
            // Macro names must meet the same slot and sub-menu limits as function names.
            EXPECT_LE(metrics.horizontalAdvance(name), SlotRoom(slot)) << name.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(name), MenuRoom(kSubMenuWidth))
                << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace trq::skintool
