/*
 * Reads one language's skin layouts into per-layout lists of items, controls and decorations, and
 * compares two such designs. LoadSkinDesign first loads the layouts, then reads each of the four
 * layout files with ReadDesign. ReadDesign takes BUTTONPOS entries up to a fixed count, four EDIT
 * and MACRODISPLAY controls for the Advanced file only, and DECOR keys numbered from 1. A design
 * is handed back only when no problem was recorded, and both window decorations must have a
 * positive size. CompareGeometry checks each list by position and compares texts only for
 * decorations.
 */
#include "tools/MakeSkinDesign.h"

#include <algorithm>
#include <array>

#include "base/IniFile.h"
#include "skin/SkinLayoutFile.h"

namespace trq::skintool {

namespace {

using skin::SkinFile;
using skin::SkinRect;

// Formats as "(x, y, width, height)" for the difference messages.
std::string Describe(const SkinRect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
           ", " + std::to_string(r.height) + ")";
}

DesignItem ItemOf(const base::IniDocument& file, std::string_view section, int index) {
    const skin::SkinEntry entry = skin::ReadSkinEntry(file, section, index);
    // Field 0 is the style and field 5 the text; the rectangle comes from SkinEntryRect.
    return {index, entry.fields[0], skin::SkinEntryRect(entry), entry.fields[5]};
}

LayoutDesign ReadDesign(const base::IniDocument& file, std::size_t itemCount, bool controls) {
    LayoutDesign design;
    for (std::size_t i = 0; i < itemCount; ++i) {
        DesignItem item = ItemOf(file, "BUTTONPOS", static_cast<int>(i));
        // Entries with an empty style are dropped, so item indices can have gaps. Find searches by
        // index, not by position.
        if (!item.style.empty()) design.items.push_back(std::move(item));
    }
    if (controls) {
        design.controls = {ItemOf(file, "EDIT", 3), ItemOf(file, "EDIT", 4),
                           ItemOf(file, "MACRODISPLAY", 1), ItemOf(file, "MACRODISPLAY", 2)};
    }
    // Stops at the first missing key: keys 1, 2 and 4 read only 1 and 2.
    for (int key = 1; file.Find("DECOR", std::to_string(key)); ++key) {
        design.decor.push_back(ItemOf(file, "DECOR", key));
    }
    return design;
}

void CompareItems(const std::vector<DesignItem>& a, const std::vector<DesignItem>& b, bool withText,
                  const std::string& what, std::vector<std::string>& out) {
    // A count mismatch is reported once, and no per-entry comparison is done.
    if (a.size() != b.size()) {
        out.push_back(what + ": " + std::to_string(a.size()) + " entries against " +
                      std::to_string(b.size()));
        return;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const DesignItem& x = a[i];
        const DesignItem& y = b[i];
        // Entries are paired by position, so one extra item shifts every later pair. Texts count
        // only when withText is set, and the message prints no text.
        if (x.index != y.index || x.style != y.style || !(x.area == y.area) ||
            (withText && x.text != y.text)) {
            out.push_back(what + " " + std::to_string(x.index) + ": " + x.style + " " +
                          Describe(x.area) + " against " + std::to_string(y.index) + ": " +
                          y.style + " " + Describe(y.area));
        }
    }
}

}  // namespace

const DesignItem* LayoutDesign::Find(int index) const {
    const auto it = std::find_if(items.begin(), items.end(),
                                 [index](const DesignItem& item) { return item.index == index; });
    // Returns the first item with that index, or nullptr if none has it.
    return it == items.end() ? nullptr : &*it;
}

const DesignItem* LayoutDesign::FindDecor(std::string_view style) const {
    const auto it = std::find_if(decor.begin(), decor.end(),
                                 [style](const DesignItem& item) { return item.style == style; });
    return it == decor.end() ? nullptr : &*it;
}

SkinRect SkinDesign::MainWindow() const {
    const DesignItem* window = main.FindDecor("window");
    // Without a "window" decoration the result is a default SkinRect, which LoadSkinDesign rejects
    // as unusable.
    return window ? window->area : SkinRect{};
}

SkinRect SkinDesign::WarningWindow() const {
    const DesignItem* window = warning.FindDecor("window");
    return window ? window->area : SkinRect{};
}

DesignLoad LoadSkinDesign(const std::filesystem::path& skinFolder, base::Language language) {
    DesignLoad load;
    SkinDesign design;
    design.language = language;
    const skin::SkinLoadResult loaded = skin::LoadSkinLayouts(skinFolder, language, design.layouts);
    // The returned load has no design, only this problem.
    if (!loaded.ok()) {
        load.problems.push_back(base::Describe(loaded.file));
        return load;
    }
    // Each key warning counts as a problem, so a single one withholds the design.
    for (const skin::SkinKeyWarning& w : loaded.warnings) {
        load.problems.push_back(w.file + ": [" + w.section + "] key " + std::to_string(w.index) +
                                " has more than six commas");
    }

    struct FileDesign {
        SkinFile file;
        std::size_t count;
        LayoutDesign SkinDesign::*design;
    };
    const std::array<FileDesign, 4> files{{
        {SkinFile::Main, skin::kMainItems, &SkinDesign::main},
        {SkinFile::Color, skin::kColorItems, &SkinDesign::color},
        {SkinFile::Advanced, skin::kAdvancedItems, &SkinDesign::advanced},
        {SkinFile::Warning, skin::kWarningItems, &SkinDesign::warning},
    }};
    for (const FileDesign& f : files) {
        const base::IniLoadResult file =
            base::LoadIniFile(skin::SkinLayoutPath(skinFolder, f.file, language));
        // Stops at the first unreadable file; later files are not read.
        if (!file.result.ok()) {
            load.problems.push_back(base::Describe(file.result));
            return load;
        }
        design.*f.design = ReadDesign(file.document, f.count, f.file == SkinFile::Advanced);
    }
    const auto usable = [](const SkinRect& r) { return r.width > 0 && r.height > 0; };
    if (!usable(design.MainWindow())) {
        load.problems.push_back("the main layout has no DECOR window entry");
    }
    if (!usable(design.WarningWindow())) {
        load.problems.push_back("the warning layout has no DECOR window entry");
    }
    if (load.problems.empty()) load.design = std::move(design);
    return load;
}

std::vector<std::string> CompareGeometry(const SkinDesign& a, const SkinDesign& b) {
    std::vector<std::string> out;
    const std::pair<const LayoutDesign SkinDesign::*, const char*> files[] = {
        {&SkinDesign::main, "main"},
        {&SkinDesign::color, "color"},
        {&SkinDesign::advanced, "advanced"},
        {&SkinDesign::warning, "warning"}};
    for (const auto& [member, name] : files) {
        const LayoutDesign& x = a.*member;
        const LayoutDesign& y = b.*member;
        CompareItems(x.items, y.items, false, std::string(name) + " item", out);
        CompareItems(x.controls, y.controls, false, std::string(name) + " control", out);
        CompareItems(x.decor, y.decor, true, std::string(name) + " decoration", out);
    }
    return out;
}

bool IsGraphicStyle(std::string_view style) {
    constexpr std::array<std::string_view, 11> kGraphic{"minimise", "close", "check",     "radio",
                                                        "bar",      "hint",  "hintshell", "track",
                                                        "preview",  "edit",  "list"};
    // An exact, case-sensitive match against the eleven listed styles.
    return std::find(kGraphic.begin(), kGraphic.end(), style) != kGraphic.end();
}

}  // namespace trq::skintool
