/*
 * Turns a PaintState and the skin layouts into an ordered list of copy, fill and text operations,
 * so what a paint shows is decided without a display. A PlanBuilder holds references to both
 * inputs and fills one PaintPlan. Build runs its steps in a fixed order because later operations
 * draw over earlier ones: hovered item, page overlays, common strip, marks, texts, status line.
 * Its helpers drop empty areas, missing items and empty texts, so no such op reaches the plan. The
 * free functions name the picture files, copy macro names and repeat modes into the state, and
 * place a measured text in its area.
 */
#include "skin/PaintPlan.h"

#include <algorithm>
#include <limits>

#include "base/Utf8.h"
#include "settings/FunctionTable.h"
#include "skin/SkinIndexMap.h"

namespace trq::skin {
namespace {

// Gap between an area's left edge and its LeftCentred text, used by TextOrigin.
constexpr std::int32_t kLeftTextIndent = 5;
// The slider track's full width stands for this many milliseconds; it is the divisor when the fill
// width is computed.
constexpr int kFireTrackRange = settings::kMaxFireTime;
constexpr int kUnknownDpi = 200;  // shown while no applied code matches the table
// The marks are 6 x 6 squares, set 4 pixels in from a button's top and right edges.
constexpr std::int32_t kMarkSize = 6;
constexpr std::int32_t kMarkInset = 4;

// Offsets are summed in 64 bits and clamped back, so extreme layout coordinates give the nearest
// int32 value instead of wrapping. For example, x = INT32_MAX plus 1 stays INT32_MAX.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Every copy and fill passes through this test, which keeps empty areas out of the plan. A
// negative size counts as empty.
bool IsEmpty(const SkinRect& r) {
    return r.width <= 0 || r.height <= 0;
}

// Returns nullptr for a negative index or one past the layout's end, so layouts with fewer items
// than the item numbers expect simply draw less.
const SkinRect* AreaOf(const SkinLayout& layout, int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= layout.areas.size()) return nullptr;
    return &layout.areas[item];
}

// Out of range gives an empty string, which Text then drops.
std::string TextOf(const SkinLayout& layout, int item) {
    if (item < 0 || static_cast<std::size_t>(item) >= layout.texts.size()) return {};
    return layout.texts[item];
}

// Main is also the result for any value outside the three cases.
const SkinLayout& PageLayout(const SkinLayouts& layouts, Page page) {
    switch (page) {
        case Page::Advanced:
            return layouts.advanced;
        case Page::Color:
            return layouts.color;
        case Page::Main:
            break;
    }
    return layouts.main;
}

std::uint8_t PageHover(const PaintState& state) {
    switch (state.page) {
        case Page::Advanced:
            return state.advancedHover;
        case Page::Color:
            return state.colorHover;
        case Page::Main:
            break;
    }
    return state.mainHover;
}

// How many combined text indexes Texts walks for the page: the strip's items first, then the
// page's own items.
int PageTextCount(Page page) {
    switch (page) {
        case Page::Advanced:
            return advanceditem::kPageTextCount;
        case Page::Color:
            return coloritem::kPageTextCount;
        case Page::Main:
            break;
    }
    return mainitem::kMainPageTextCount;
}

// Build moves plan_ out, so each builder serves a single Build call, as BuildPaintPlan uses it.
// The state and layouts are only referenced and must outlive the builder.
class PlanBuilder {
  public:
    PlanBuilder(const PaintState& state, const SkinLayouts& layouts)
        : state_(state), layouts_(layouts) {
        plan_.page = state.page;
        // Any language other than Chinese gets the English font.
        plan_.font =
            state.language == base::Language::Chinese ? SkinFont::Chinese : SkinFont::English;
    }

    PaintPlan Build() {
        // The order of these calls is the drawing order. For example, texts come after the
        // overlays so that no picture copy covers them.
        HoveredItem();
        switch (state_.page) {
            case Page::Main:
                MainOverlays();
                break;
            case Page::Advanced:
                AdvancedOverlays();
                break;
            case Page::Color:
                ColorOverlays();
                break;
        }
        CommonStrip();
        Marks();
        Texts();
        StatusLine();
        return std::move(plan_);
    }

  private:
    void CopyArea(Picture from, const SkinRect& area) {
        if (!IsEmpty(area)) plan_.ops.emplace_back(CopyOp{from, area});
    }

    void Copy(Picture from, const SkinLayout& layout, int item) {
        if (const SkinRect* area = AreaOf(layout, item)) CopyArea(from, *area);
    }

    void Fill(const SkinRect& area, SkinColor color) {
        if (!IsEmpty(area)) plan_.ops.emplace_back(FillOp{area, color});
    }

    // An empty text or a missing area adds no op. This is how absent layout items and empty labels
    // are left out.
    void Text(std::string text, const SkinRect* area, TextAlign align, SkinColor color) {
        if (text.empty() || area == nullptr) return;
        plan_.ops.emplace_back(TextOp{std::move(text), *area, align, color});
    }

    void HoveredItem() {
        // h is an item index into the shown page's layout; kNoItem means nothing is hovered.
        const std::uint8_t h = PageHover(state_);
        if (h == kNoItem) return;
        const SkinLayout& layout = PageLayout(layouts_, state_.page);
        if (!state_.leftButtonHeld) {
            Copy(Picture::Over, layout, h);
        } else if (!(state_.page == Page::Advanced && h == advanceditem::kFireTrack)) {
            // Held on the slider track, a pressed look of the whole track would hide the
            // fill that shows the value being dragged.
            Copy(Picture::Down, layout, h);
        }
    }

    void MainOverlays() {
        using namespace mainitem;
        const settings::DeviceSettings& s = state_.settings;
        const SkinLayout& main = layouts_.main;
        // The selected DPI level's selector is pressed. The level goes through the clamp, so an
        // out-of-range setting still picks an existing item.
        Copy(Picture::Down, main, DpiSelector(settings::ClampedDpiLevel(s)));
        for (int level = 0; level < kDpiLevels; ++level) {
            const int filled = settings::ClampedDpiSet(s, level);
            // Bars 0..filled inclusive are lit, so a set value of 0 still lights one bar and a
            // value of 2 lights three.
            for (int j = 0; j <= filled; ++j) {
                if (const SkinRect* bar = AreaOf(main, DpiBar(level, j))) {
                    // The fill is inset 1 pixel on the left, right and top and keeps the bottom
                    // edge. For example, bar (10, 20, 8, 5) fills (11, 21, 6, 4). A bar 1 pixel
                    // high or 2 wide leaves an empty fill, which Fill drops.
                    Fill(SkinRect{Saturate(std::int64_t{bar->x} + 1),
                                  Saturate(std::int64_t{bar->y} + 1),
                                  Saturate(std::int64_t{bar->width} - 2),
                                  Saturate(std::int64_t{bar->height} - 1)},
                         kDpiBarColors[level]);
                }
            }
            // The enable box is pressed only for a value of exactly 1.
            if (s.dpiSetEnabled[level] == 1) Copy(Picture::Down, main, DpiEnable(level));
        }
        // A wheel status of 0 picks the first option; every other value picks the second.
        Copy(Picture::Down, main, s.wheelStatus == 0 ? kWheelStatus0 : kWheelStatus1);
        const int hover = state_.mainHover;
        // A hovered button slot also shows its hint item, indexed from 0 by slot.
        if (hover >= kFirstSlot && hover <= kLastSlot) {
            Copy(Picture::Over, main, Hint(hover - kFirstSlot));
        }
    }

    void AdvancedOverlays() {
        using namespace advanceditem;
        const settings::DeviceSettings& s = state_.settings;
        const SkinLayout& advanced = layouts_.advanced;
        if (state_.recording) Copy(Picture::Down, advanced, kRecord);
        // Speeds above the last step show the last step's option.
        Copy(Picture::Down, advanced, PointerSpeed(std::min<int>(s.dpiSpeed, kSpeedSteps - 1)));
        Copy(Picture::Down, advanced, WheelSpeed(std::min<int>(s.wheelSpeed, kSpeedSteps - 1)));
        if (const SkinRect* track = AreaOf(advanced, kFireTrack); track && track->width > 0) {
            // 64-bit, so a wide track cannot wrap the product.
            const auto filled = static_cast<std::uint64_t>(settings::ClampedFireTime(s)) *
                                static_cast<std::uint64_t>(track->width) / kFireTrackRange;
            CopyArea(Picture::Down, SkinRect{track->x, track->y, static_cast<std::int32_t>(filled),
                                             track->height});
        }
        // Any non-zero mode presses the loop button.
        if (s.macroMode2 != 0) Copy(Picture::Down, advanced, kLoopWhileHeld);
        const int macro = state_.currentMacro;
        // currentMacro is range-checked before it indexes the repeat modes; the repeat button is
        // pressed only for mode 1.
        if (macro >= 0 && macro < macros::kUserMacroCapacity &&
            state_.macroRepeatMode[macro] == 1) {
            Copy(Picture::Down, advanced, kRepeatMode);
        }
    }

    void ColorOverlays() {
        using namespace coloritem;
        const SkinLayout& color = layouts_.color;
        // LED mode items follow one another from kFirstLedMode, one per clamped status value.
        Copy(Picture::Down, color, kFirstLedMode + settings::ClampedLedStatus(state_.settings));
        // The gray (off) preview wins over any colour, so the colour switch is skipped.
        if (state_.previewGray) {
            Copy(Picture::Gray, color, kPreview);
            return;
        }
        switch (state_.previewColor) {
            case 0:
                Copy(Picture::Blue, color, kPreview);
                break;
            case 2:
                Copy(Picture::Over, color, kPreview);
                break;
            case 3:
                Copy(Picture::Down, color, kPreview);
                break;
            default:
                break;  // 1: the pink of the normal picture
        }
    }

    // For each strip item, the first matching rule wins: the current profile's button pressed,
    // then the hovered item, then the page's tab and the language button. Hovering the shown tab
    // therefore gives it the Over look, not Down. The hover comes from mainHover on every page,
    // because the strip lies on the main layout.
    void CommonStrip() {
        using namespace mainitem;
        const int profile = state_.currentProfile;
        // Only a user profile has a button; 0 (no CurConfig) or a stray number would light
        // Apply or Save instead.
        const int profileItem = profile >= 1 && profile <= 5 ? Profile(profile) : -1;
        const int tab = Tab(static_cast<int>(state_.page));
        for (int i = 0; i <= kLastStrip; ++i) {
            if (i == profileItem) {
                Copy(Picture::Down, layouts_.main, i);
            } else if (i == state_.mainHover) {
                Copy(state_.leftButtonHeld ? Picture::Down : Picture::Over, layouts_.main, i);
            } else if (i == tab || (i == kChinese && state_.language == base::Language::Chinese) ||
                       (i == kEnglish && state_.language == base::Language::English)) {
                Copy(Picture::Down, layouts_.main, i);
            }
        }
    }

    // A small square in the top-right corner of a strip button.
    void Mark(int item, SkinColor color) {
        // The square's left edge is right edge - inset - size. For example, area (100, 40, 60, 20)
        // gives a square at (150, 44), 6 x 6.
        const SkinRect* area = AreaOf(layouts_.main, item);
        if (area == nullptr || IsEmpty(*area)) return;
        Fill(SkinRect{Saturate(std::int64_t{area->x} + area->width - kMarkInset - kMarkSize),
                      Saturate(std::int64_t{area->y} + kMarkInset), kMarkSize, kMarkSize},
             color);
    }

    // Drawn after the strip so the squares stay on top of its pressed and hovered copies. Profile
    // 0 or a number past 5 gets no mark.
    void Marks() {
        const std::int32_t applied = state_.appliedProfile;
        if (applied >= 1 && applied <= 5) Mark(mainitem::Profile(applied), kAppliedMarkColor);
        if (state_.unsavedEdits) Mark(mainitem::kSave, kUnsavedMarkColor);
    }

    void StatusLine() {
        // A note replaces the state text and always uses the applied colour. The state text turns
        // to the unsaved colour while edits are unsaved.
        const SkinRect area = StatusLineArea(layouts_.main);
        if (IsEmpty(area)) return;
        if (state_.note.action != DoneAction::None) {
            Text(NoteText(state_.note, state_.language), &area, TextAlign::Centred,
                 kAppliedMarkColor);
            return;
        }
        Text(StateText(state_.unsavedEdits, state_.currentProfile, state_.appliedProfile,
                       state_.language),
             &area, TextAlign::Centred, state_.unsavedEdits ? kUnsavedMarkColor : kTextColor);
    }

    std::string SlotLabel(int slot) const {
        const std::int32_t code = state_.settings.buttonFunction[slot];
        // Codes from kFirstUserMacroCode up to kLastFunctionCode name user macros, counted from 0.
        // For example, the first user macro code names macroNames[0].
        if (code >= settings::kFirstUserMacroCode && code <= settings::kLastFunctionCode) {
            const int macro = code - settings::kFirstUserMacroCode;
            // A slot keeps its code when an earlier macro is deleted; past the macros in use
            // it plays nothing, whatever name its old slot still holds.
            if (macro >= state_.macroCount) {
                return state_.language == base::Language::Chinese ? "（无宏）" : "(no macro)";
            }
            return state_.macroNames[macro];
        }
        // Lower codes from 1 index the function names from 0, so code 1 shows functionNames[0].
        if (code >= 1 && code < settings::kFirstUserMacroCode) {
            return layouts_.functionNames[code - 1];
        }
        return {};  // 0, negative or past the table: nothing to name
    }

    // k is an item of the Advanced layout. The four live items replace their layout text; all
    // other items keep it.
    std::string AdvancedText(int k) const {
        const bool chinese = state_.language == base::Language::Chinese;
        switch (k) {
            case advanceditem::kRecord:
                if (state_.recording) return chinese ? "停止" : "Stop";
                return chinese ? "录制" : "Record";
            case advanceditem::kFireLabel:
                // For example, a fire time of 250 shows "250ms".
                return std::to_string(settings::ClampedFireTime(state_.settings)) + "ms";
            case advanceditem::kPressCount:
                return "[↓]" + std::to_string(state_.pressCount);
            case advanceditem::kReleaseCount:
                return "[↑]" + std::to_string(state_.releaseCount);
            default:
                return TextOf(layouts_.advanced, k);
        }
    }

    // The applied code of the clamped current level is looked up in DpiCodeTable, and its position
    // picks the value from DpiValues. With duplicate codes, the first match wins. Before the first
    // apply, every code is 0, and the fallback shows only if 0 is not in the table.
    std::string DpiNumber() const {
        const std::uint8_t code =
            state_.appliedDpiCodes[settings::ClampedDpiLevel(state_.settings)];
        const auto* found =
            std::find(settings::DpiCodeTable.begin(), settings::DpiCodeTable.end(), code);
        if (found == settings::DpiCodeTable.end()) return std::to_string(kUnknownDpi);
        return std::to_string(settings::DpiValues[found - settings::DpiCodeTable.begin()]);
    }

    // i is a combined index. The strip texts come from the main layout; after the strip, item k =
    // i - kStripCount comes from the page's own layout. On Main every index reads the main layout,
    // and the slot items show their live labels left-aligned. Advanced items turn red when
    // hovered; Color texts never do.
    void Texts() {
        const int count = PageTextCount(state_.page);
        for (int i = 0; i < count; ++i) {
            const bool onMain = state_.page == Page::Main;
            if (onMain && i >= mainitem::kFirstSlot && i <= mainitem::kLastSlot) {
                Text(SlotLabel(i - mainitem::kFirstSlot), AreaOf(layouts_.main, i),
                     TextAlign::LeftCentred,
                     i == state_.mainHover ? kHoveredTextColor : kTextColor);
            } else if (i <= mainitem::kLastStrip || onMain) {
                Text(TextOf(layouts_.main, i), AreaOf(layouts_.main, i), TextAlign::Centred,
                     kTextColor);
            } else if (state_.page == Page::Advanced) {
                const int k = i - mainitem::kStripCount;
                Text(AdvancedText(k), AreaOf(layouts_.advanced, k), TextAlign::Centred,
                     k == state_.advancedHover ? kHoveredTextColor : kTextColor);
            } else {
                const int k = i - mainitem::kStripCount;
                Text(k == coloritem::kDpiNumber ? DpiNumber() : TextOf(layouts_.color, k),
                     AreaOf(layouts_.color, k), TextAlign::Centred, kTextColor);
            }
        }
    }

    // Borrowed for the builder's life only; the plan is the sole owned part.
    const PaintState& state_;
    const SkinLayouts& layouts_;
    PaintPlan plan_;
};

}  // namespace

// Main and Advanced have only the three state pictures, so Gray and Blue give an empty name there.
// An unlisted page value also ends at the final empty return.
std::string_view PictureFile(Page page, Picture picture) {
    switch (page) {
        case Page::Main:
            switch (picture) {
                case Picture::Normal:
                    return "main_normal.jpg";
                case Picture::Over:
                    return "main_over.jpg";
                case Picture::Down:
                    return "main_down.jpg";
                default:
                    return {};
            }
        case Page::Advanced:
            switch (picture) {
                case Picture::Normal:
                    return "advanced_normal.jpg";
                case Picture::Over:
                    return "advanced_over.jpg";
                case Picture::Down:
                    return "advanced_down.jpg";
                default:
                    return {};
            }
        case Page::Color:
            switch (picture) {
                case Picture::Normal:
                    return "color_normal_pink.jpg";
                case Picture::Over:
                    return "color_over_red.jpg";
                case Picture::Down:
                    return "color_down_purple.jpg";
                case Picture::Gray:
                    return "color_normal_gray.jpg";
                case Picture::Blue:
                    return "color_over_blue.jpg";
            }
    }
    return {};
}

// Entries past table.records.size() keep an empty name and mode 0. They are passed on like the
// rest, so old values never survive in the state.
void SetMacroState(PaintState& state, const macros::UserMacroTable& table) {
    std::array<std::u16string, macros::kUserMacroCapacity> names;
    std::array<std::uint8_t, macros::kUserMacroCapacity> repeatModes{};
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        names[i] = macros::MacroName(table.records[i]);
        repeatModes[i] = table.records[i].repeatMode;
    }
    SetMacroState(state, table.currentMacro, table.macroCount, names, repeatModes);
}

void SetMacroState(PaintState& state, int currentMacro, int macroCount,
                   const std::array<std::u16string, macros::kUserMacroCapacity>& names,
                   const std::array<std::uint8_t, macros::kUserMacroCapacity>& repeatModes) {
    state.currentMacro = currentMacro;
    state.macroCount = macroCount;
    // Every entry of both arrays is overwritten, not only those below macroCount. This is why
    // SlotLabel must compare with macroCount rather than test for empty names.
    for (std::size_t i = 0; i < names.size(); ++i) {
        state.macroRepeatMode[i] = repeatModes[i];
        state.macroNames[i] = base::Utf16ToUtf8(names[i]);
    }
}

PaintPlan BuildPaintPlan(const PaintState& state, const SkinLayouts& layouts) {
    // A fresh builder for each paint, since Build can run only once per builder.
    return PlanBuilder(state, layouts).Build();
}

SkinPoint TextOrigin(const SkinRect& area, TextAlign align, std::int32_t tw, std::int32_t th) {
    // 64-bit sums keep height - th and x + width from overflowing before Saturate. A text larger
    // than its area gets an origin before the area's start. For example, area (0, 0, 100, 20) with
    // tw 120 and th 14 gives x = -10, y = 3, and a width of 101 gives -19 / 2 = -9.
    const std::int64_t y = std::int64_t{area.y} + (std::int64_t{area.height} - th) / 2;
    const std::int64_t x = align == TextAlign::LeftCentred
                               ? std::int64_t{area.x} + kLeftTextIndent
                               : std::int64_t{area.x} + (std::int64_t{area.width} - tw) / 2;
    return SkinPoint{Saturate(x), Saturate(y)};
}

}  // namespace trq::skin
