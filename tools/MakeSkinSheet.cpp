// Contact sheets of the skin, for looking at it: per window and language one PNG with the
// normal picture (every item's area outlined and numbered), the page as the program paints
// it (default settings, one item hovered; a red frame marks a text too wide for its area),
// and the hover and pressed pictures; the warning dialog and the menus with their texts.
// Usage: trq-skin-sheet SKIN_FOLDER OUTPUT_FOLDER
//   SKIN_FOLDER is an installed skin folder (pictures, INI_EN, INI_CN).

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "macros/MacroFile.h"
#include "settings/DeviceSettings.h"
#include "skin/PaintPlan.h"
#include "skin/SkinIndexMap.h"
#include "skin/ui/PlanPainter.h"
#include "skin/ui/SkinPictures.h"
#include "tools/MakeSkinDesign.h"

namespace {

using namespace trq;
using skin::Page;
using skin::SkinLayout;
using skintool::SkinDesign;

// A text and the area it is centred in, as DrawTexts takes it; an empty text is skipped there.
struct Text {
    std::string text;
    skin::SkinRect area;
};

// The program's fonts: "Arial" 14 px, "宋体" 12 px, substituted by fontconfig.
QFont ProgramFont(base::Language language) {
    // English gets Arial at 14 px; any other language falls to the else branch and gets the 12 px
    // family.
    QFont font;
    if (language == base::Language::English) {
        font.setFamilies({QStringLiteral("Arial")});
        font.setPixelSize(14);
    } else {
        font.setFamilies({QString::fromUtf8("宋体")});
        font.setPixelSize(12);
    }
    // The style hint lets font matching pick a sans-serif face when the named family is not
    // installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A picture that fails to load becomes an unfilled 64 x 64 image rather than a null one, so Sheet
// and the painters always get a non-empty image. Every loaded picture is converted to RGB32, the
// same format as the sheets.
QImage Load(const QString& folder, const QString& name) {
    QImage image(QDir(folder).filePath(name));
    return image.isNull() ? QImage(64, 64, QImage::Format_RGB32)
                          : image.convertToFormat(QImage::Format_RGB32);
}

void DrawTexts(QImage& image, const std::vector<Text>& texts, base::Language language,
               const QColor& color) {
    QPainter p(&image);
    p.setFont(ProgramFont(language));
    const QFontMetrics metrics(p.font());
    for (const Text& t : texts) {
        if (t.text.empty()) continue;
        const QString text = QString::fromStdString(t.text);
        const int tw = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        // Centring example: an area at x 100, 80 wide, with a text 50 wide gives x = 100 + 15 =
        // 115. A text wider than its area gets a negative offset and starts left of the area.
        const int x = t.area.x + (t.area.width - tw) / 2;
        const int y = t.area.y + (t.area.height - th) / 2;
        // Red where the text does not fit its area.
        const bool fits = tw <= t.area.width - 2 && th <= t.area.height + 2;
        p.setPen(fits ? color : QColor(255, 0, 0));
        // The box is 2 px wider than the measured text so the last glyph is not clipped.
        p.drawText(QRect(x, y, tw + 2, th), Qt::AlignLeft | Qt::AlignTop, text);
        if (!fits) {
            p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
            // With a 1 px pen, drawRect covers width + 1 by height + 1 pixels, so subtracting one
            // keeps the frame inside the area.
            p.drawRect(t.area.x, t.area.y, t.area.width - 1, t.area.height - 1);
        }
    }
}

// Each area gets a 1 px outline and its index in a dark box at its top-left corner. The advanced
// page's list boxes come in with index -1 and show that number.
void Outline(QImage& image, const std::vector<std::pair<int, skin::SkinRect>>& areas,
             const QColor& color) {
    QPainter p(&image);
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans")});
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    for (const auto& [index, a] : areas) {
        // An area with zero or negative width or height draws neither outline nor label.
        if (a.width <= 0 || a.height <= 0) continue;
        p.setPen(QPen(color, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(a.x, a.y, a.width - 1, a.height - 1);
        const QString label = QString::number(index);
        // The label box is the label's advance plus 3 px wide and 11 px high, sized for the 10 px
        // bold font.
        const QRect box(a.x + 1, a.y + 1, QFontMetrics(font).horizontalAdvance(label) + 3, 11);
        p.fillRect(box, QColor(0, 0, 0, 170));
        p.setPen(Qt::yellow);
        p.drawText(box, Qt::AlignCenter, label);
    }
}

// Four panels in a 2 x 2 grid, each with its caption.
QImage Sheet(const std::vector<std::pair<QString, QImage>>& panels) {
    // Every cell takes its size from the first panel, so a larger panel spills into its
    // neighbours. The calls here pass two, three or four panels.
    const int w = panels.front().second.width();
    const int h = panels.front().second.height();
    const int caption = 22;
    // With 3 panels this gives 2 columns and 2 rows, and the fourth cell stays grey. With 2 panels
    // it gives 2 columns and 1 row.
    const int columns = panels.size() > 2 ? 2 : static_cast<int>(panels.size());
    const int rows = (static_cast<int>(panels.size()) + columns - 1) / columns;
    // With a 12 px gutter, four 800 x 600 panels give a sheet 2 * 812 + 12 = 1636 wide and 2 *
    // (600 + 22 + 12) + 12 = 1280 high.
    QImage sheet(columns * (w + 12) + 12, rows * (h + caption + 12) + 12, QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter p(&sheet);
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans")});
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // Panels fill the grid row by row: panel 2 starts the second row.
        const int x = 12 + static_cast<int>(i % columns) * (w + 12);
        const int y = 12 + static_cast<int>(i / columns) * (h + caption + 12);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, w, caption), Qt::AlignLeft | Qt::AlignVCenter, panels[i].first);
        p.drawImage(x, y + caption, panels[i].second);
    }
    return sheet;
}

// Pairs each index in first..last with its area, stopping at the layout's size. A first index past
// the end gives an empty list.
std::vector<std::pair<int, skin::SkinRect>> Areas(const SkinLayout& layout, int first, int last) {
    std::vector<std::pair<int, skin::SkinRect>> out;
    for (int i = first; i <= last && i < static_cast<int>(layout.size()); ++i) {
        out.emplace_back(i, layout.areas[static_cast<std::size_t>(i)]);
    }
    return out;
}

// Uses the same clamped range as Areas, but keeps the text as well, including empty texts.
std::vector<Text> Texts(const SkinLayout& layout, int first, int last) {
    std::vector<Text> out;
    for (int i = first; i <= last && i < static_cast<int>(layout.size()); ++i) {
        out.push_back(
            {layout.texts[static_cast<std::size_t>(i)], layout.areas[static_cast<std::size_t>(i)]});
    }
    return out;
}

// Each written path is printed on stdout. A failure is reported on stderr and returns false; the
// caller still goes on to the remaining sheets.
bool Save(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    if (image.save(path, "png")) {
        std::printf("%s\n", path.toLocal8Bit().data());
        return true;
    }
    std::fprintf(stderr, "trq-skin-sheet: cannot write %s\n", path.toLocal8Bit().data());
    return false;
}

// A sample state for a page: the default settings and the shipped example macros, one
// button slot (K2) or item hovered so its hover look shows.
skin::PaintState SampleState(Page page, const SkinDesign& design, const QString& skins) {
    namespace m = skin::mainitem;
    skin::PaintState state;
    state.page = page;
    state.language = design.language;
    state.settings = settings::DefaultSettings(0);
    state.currentProfile = 1;
    // The state holds one applied DPI code per level, computed from the default settings.
    for (int level = 0; level < settings::kDpiLevelCount; ++level) {
        state.appliedDpiCodes[static_cast<std::size_t>(level)] =
            settings::DpiCodeOfLevel(state.settings, level);
    }
    macros::UserMacroTable table;
    const std::filesystem::path folder = skins.toStdString();
    // Macros are read from defMacro.dat in the language's INI folder. If the import fails, the
    // state has no macros and K4 keeps its default function.
    if (macros::ImportMacros(
            folder / (design.language == base::Language::English ? "INI_EN" : "INI_CN") /
                "defMacro.dat",
            table)
            .ok()) {
        skin::SetMacroState(state, table);
        if (table.macroCount > 0) state.settings.buttonFunction[4] = 41;  // K4 plays macro 1
    }
    // Only the page being drawn gets a hovered item: slot 2 on Main and item 4 on Advanced. The
    // Color page has none.
    state.mainHover = page == Page::Main ? static_cast<std::uint8_t>(m::Slot(2)) : skin::kNoItem;
    state.advancedHover = page == Page::Advanced ? 4 : skin::kNoItem;
    state.previewColor = 1;
    state.pressCount = 3;
    state.releaseCount = 3;
    return state;
}

// Paints the page as the program does, then frames in red every text wider than its room.
QImage ProgramPaint(const skin::PaintState& state, const skin::SkinLayouts& layouts,
                    const QString& skins, QSize window) {
    // The pictures are loaded at the given window size. The plan is built from the state and the
    // layouts, and Paint fills canvas with it.
    skinui::SkinPictures pictures(skins, window);
    skinui::PlanPainter painter;
    const skin::PaintPlan plan = skin::BuildPaintPlan(state, layouts);
    QImage canvas;
    painter.Paint(plan, pictures, canvas);
    QPainter p(&canvas);
    p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
    for (const skin::PaintOp& op : plan.ops) {
        const auto* text = std::get_if<skin::TextOp>(&op);
        if (!text) continue;
        const QSize size = painter.MeasureText(plan.font, QString::fromStdString(text->text));
        // Left-centred texts get 29 px less room than the area, and other texts 2 px less. For an
        // area 120 wide, that is 91 against 118.
        const int room = text->align == skin::TextAlign::LeftCentred ? text->area.width - 29
                                                                     : text->area.width - 2;
        // The height test gives the same 2 px of slack as DrawTexts.
        if (size.width() > room || size.height() > text->area.height + 2) {
            p.drawRect(text->area.x, text->area.y, text->area.width - 1, text->area.height - 1);
        }
    }
    return canvas;
}

// For each language, writes one four-panel sheet per page, the colour preview once, a warning
// sheet and a menu strip. It returns false if any save failed, but still writes the rest.
bool PageSheets(const SkinDesign& design, const QString& skins, const QString& out) {
    namespace m = skin::mainitem;
    const skin::SkinLayouts& l = design.layouts;
    const base::Language lang = design.language;
    const bool english = lang == base::Language::English;
    const QString suffix = english ? QStringLiteral("_en") : QStringLiteral("_cn");
    bool ok = true;
    for (const Page page : {Page::Main, Page::Advanced, Page::Color}) {
        const auto file = [&](skin::Picture picture) {
            return QString::fromStdString(std::string(skin::PictureFile(page, picture)));
        };
        QImage normal = Load(skins, file(skin::Picture::Normal));
        // Main items 0 to kLastStrip are outlined on every page. Main adds its remaining items
        // from kStripCount on; the other pages add their whole layout.
        std::vector<std::pair<int, skin::SkinRect>> areas = Areas(l.main, 0, m::kLastStrip);
        if (page == Page::Main) {
            const auto more = Areas(l.main, m::kStripCount, static_cast<int>(l.main.size()) - 1);
            areas.insert(areas.end(), more.begin(), more.end());
        } else {
            const SkinLayout& layout = page == Page::Advanced ? l.advanced : l.color;
            const auto more = Areas(layout, 0, static_cast<int>(layout.size()) - 1);
            areas.insert(areas.end(), more.begin(), more.end());
            if (page == Page::Advanced) {
                for (const skin::SkinBox& b :
                     {l.repeatCountArea, l.macroNameArea, l.macroListArea, l.stepListArea}) {
                    // Each box is turned into a rect with width right - left and height bottom -
                    // top, and labelled -1.
                    areas.emplace_back(
                        -1, skin::SkinRect{b.left, b.top, b.right - b.left, b.bottom - b.top});
                }
            }
        }
        // The program-painted panel uses the normal picture's size as its window size.
        const QImage painted =
            ProgramPaint(SampleState(page, design, skins), l, skins, normal.size());
        Outline(normal, areas, QColor(0, 255, 0));
        const QString name = page == Page::Main       ? QStringLiteral("main")
                             : page == Page::Advanced ? QStringLiteral("advanced")
                                                      : QStringLiteral("color");
        // Save comes before && ok so that an earlier failure does not short-circuit the writes
        // that follow.
        ok = Save(Sheet({{name + ": normal, areas", normal},
                         {name + ": painted by the program, one item hovered", painted},
                         {name + ": over", Load(skins, file(skin::Picture::Over))},
                         {name + ": down", Load(skins, file(skin::Picture::Down))}}),
                  out, name + suffix + ".png") &&
             ok;
        // The preview sheet has no language suffix and is written only on the English pass.
        if (page == Page::Color && english) {  // the same pictures for both languages
            ok = Save(Sheet({{QStringLiteral("color: LED off"),
                              Load(skins, file(skin::Picture::Gray))},
                             {QStringLiteral("color: LED blue"),
                              Load(skins, file(skin::Picture::Blue))}}),
                      out, QStringLiteral("color_preview.png")) &&
                 ok;
        }
    }

    // The warning dialog, its texts in red as the program draws them.
    QImage warning = Load(skins, QStringLiteral("warning_normal.jpg"));
    // The copy is taken before Outline draws on warning, so the texts panel shows no outlines.
    QImage warningTexts = warning;
    Outline(warning, Areas(l.warning, 0, 2), QColor(0, 255, 0));
    // Only warning items 0 to 2 are outlined and given their texts.
    DrawTexts(warningTexts, Texts(l.warning, 0, 2), lang, QColor(255, 0, 0));
    ok = Save(Sheet({{QStringLiteral("warning: areas"), warning},
                     {QStringLiteral("warning: texts"), warningTexts},
                     {QStringLiteral("warning: over"),
                      Load(skins, QStringLiteral("warning_over.jpg"))}}),
              out, QStringLiteral("warning") + suffix + ".png") &&
         ok;

    // The function menu with its ten names, the sub-menus with the names of their groups.
    const int h = skintool::kMenuRowHeight;
    // Row i spans the full picture width at y = i * 28. Codes count from 1, so code 11 reads
    // functionNames[10].
    const auto menuTexts = [&](int width, const std::vector<int>& codes) {
        std::vector<Text> rows;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            rows.push_back({l.functionNames[static_cast<std::size_t>(codes[i] - 1)],
                            skin::SkinRect{0, static_cast<int>(i) * h, width, h}});
        }
        return rows;
    };
    std::vector<std::pair<QString, QImage>> menus;
    // The three advanced groups all load "advanced menu_normal.jpg" and differ only in the names
    // written on them.
    const std::pair<QString, std::vector<int>> groups[] = {
        {QStringLiteral("menu"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {QStringLiteral("advanced menu"), {11, 12, 13, 14, 15, 16}},
        {QStringLiteral("advanced menu"), {21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
        {QStringLiteral("advanced menu"), {31, 32, 33, 34, 35, 36, 37, 38}},
    };
    // The strip is 4 * (200 + 16) + 600 = 1464 by 12 * 28 + 40 = 376 pixels; a larger picture is
    // clipped.
    QImage strip(4 * (skintool::kSubMenuWidth + 16) + 3 * 200, 12 * h + 40, QImage::Format_RGB32);
    strip.fill(QColor(128, 128, 128));
    {
        // The painter lives in its own scope so it has finished painting before the strip is
        // saved.
        QPainter p(&strip);
        int x = 8;
        for (const auto& [name, codes] : groups) {
            QImage image = Load(skins, name + "_normal.jpg");
            // The rows take their width from the loaded picture, not from kFunctionMenuWidth or
            // kSubMenuWidth.
            const int width = image.width();
            DrawTexts(image, menuTexts(width, codes), lang, Qt::white);
            p.drawImage(x, 8, image);
            x += width + 16;
        }
        // The over and down pictures follow the menus without texts.
        for (const QString& state : {QStringLiteral("over"), QStringLiteral("down")}) {
            const QImage image = Load(skins, "menu_" + state + ".jpg");
            p.drawImage(x, 8, image);
            x += image.width() + 16;
        }
    }
    ok = Save(strip, out, QStringLiteral("menus") + suffix + ".png") && ok;
    return ok;
}

}  // namespace

// Exits with 2 on wrong arguments. It exits with 1 when a language's design fails to load, before
// any later language, or when any sheet failed to save.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trq-skin-sheet SKIN_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    // Without a display this defaults to offscreen rendering, while a platform already set in the
    // environment is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString skins = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // mkpath also creates any missing parent folders. If it fails, that shows only later as failed
    // saves.
    QDir().mkpath(out);
    bool ok = true;
    for (const base::Language language : {base::Language::English, base::Language::Chinese}) {
        skintool::DesignLoad load = skintool::LoadSkinDesign(argv[1], language);
        for (const std::string& problem : load.problems) {
            std::fprintf(stderr, "trq-skin-sheet: %s\n", problem.c_str());
        }
        // Problems are printed even when a design loads. Only a missing design stops the run.
        if (!load.design) return 1;
        ok = PageSheets(*load.design, skins, out) && ok;
    }
    return ok ? 0 : 1;
}
