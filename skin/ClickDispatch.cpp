/*
 * Turns a left-button press or release into a plain action record that the window then carries
 * out, and works out the steps of a page change. OnPress picks the handler of the shown page. Each
 * handler checks the other pages' tabs, then the strip buttons through OnStripPress, then its own
 * items and numbered ranges, and the first match wins. OnPress then adds the flags shared by every
 * page. ApplySettingsEdit is the second step for the kinds that only edit DeviceSettings in
 * memory, so any PressAction can be passed to it, with a false result meaning the window must
 * handle it.
 */
#include "skin/ClickDispatch.h"

#include <optional>

#include "skin/SkinIndexMap.h"

namespace trq::skin {
namespace {

// Builds an action with only kind, value and index set; the other fields keep their defaults until
// OnPress fills in the shared ones.
PressAction Kind(PressKind kind, int value = 0, int index = 0) {
    PressAction action;
    action.kind = kind;
    action.value = value;
    action.index = index;
    return action;
}

PressAction GoTo(Page page) {
    PressAction action = Kind(PressKind::GoToPage);
    action.page = page;
    return action;
}

// Inclusive at both ends, so Within(3, 3, 3) is true.
bool Within(int item, int first, int last) {
    return item >= first && item <= last;
}

// The strip's profile buttons that act on a press; they are drawn, and lit under the
// pointer, on every page, so they act on every page.
std::optional<PressAction> OnStripPress(int main) {
    using namespace mainitem;
    // Items not listed here give nullopt and fall through to the page's own rules.
    switch (main) {
        case kImportProfile:
            return Kind(PressKind::ImportProfile);
        case kExportProfile:
            return Kind(PressKind::ExportProfile);
        case kSave:
            return Kind(PressKind::SaveProfile);
        default:
            return std::nullopt;
    }
}

PressAction OnMainPage(int main) {
    using namespace mainitem;
    if (auto strip = OnStripPress(main)) return *strip;
    switch (main) {
        case kTabAdvanced:
            return GoTo(Page::Advanced);
        case kTabColor:
            return GoTo(Page::Color);
        case kWheelStatus0:
            return Kind(PressKind::SetWheelStatus, 0);
        case kWheelStatus1:
            return Kind(PressKind::SetWheelStatus, 1);
        // On this page an empty hover is matched before the numbered ranges, so a press on bare
        // window area always drags.
        case kNoItem:
            return Kind(PressKind::DragWindow);
        default:
            break;
    }
    // Slot items are consecutive, so the slot is the offset from kFirstSlot; kFirstSlot + 2 opens
    // the menu for slot 2.
    if (Within(main, kFirstSlot, kLastSlot)) {
        return Kind(PressKind::OpenFunctionMenu, main - kFirstSlot);
    }
    // The range comes from DpiEnable while the level comes from kFirstDpiEnable, so both must name
    // the same first item.
    if (Within(main, DpiEnable(0), DpiEnable(kDpiLevels - 1))) {
        return Kind(PressKind::ToggleDpiLevelEnabled, main - kFirstDpiEnable);
    }
    if (Within(main, DpiSelector(0), DpiSelector(kDpiLevels - 1))) {
        return Kind(PressKind::SelectDpiLevel, main - kFirstDpiSelector);
    }
    // Bars are laid out level by level. With kDpiBarsPerLevel at 12, bar offset 27 gives level 27
    // / 12 = 2 and index 27 % 12 = 3.
    if (Within(main, kFirstDpiBar, kLastDpiBar)) {
        const int bar = main - kFirstDpiBar;
        return Kind(PressKind::SetDpiValue, bar / kDpiBarsPerLevel, bar % kDpiBarsPerLevel);
    }
    // Items without a role, such as kTabMain on its own page, give kind None.
    return {};
}

PressAction OnAdvancedPage(int main, int advanced, const SkinLayouts& layouts) {
    using namespace advanceditem;
    // The tabs and strip are tested on the main hover before any Advanced item, so they win even
    // while an Advanced item is also hovered.
    if (main == mainitem::kTabMain) return GoTo(Page::Main);
    if (main == mainitem::kTabColor) return GoTo(Page::Color);
    if (auto strip = OnStripPress(main)) return *strip;
    switch (advanced) {
        case kImportMacros:
            return Kind(PressKind::ImportMacros);
        case kExportMacros:
            return Kind(PressKind::ExportMacros);
        case kNewMacro:
            return Kind(PressKind::NewMacro);
        case kDeleteMacro:
            return Kind(PressKind::DeleteMacro);
        case kRecord:
            return Kind(PressKind::ToggleRecording);
        case kSaveMacro:
            return Kind(PressKind::SaveMacroSettings);
        case kRepeatMode:
            return Kind(PressKind::ToggleRepeatMode);
        case kLoopWhileHeld:
            return Kind(PressKind::ToggleLoopWhileHeld);
        case kFireUp:
            return Kind(PressKind::IncrementFireTime);
        case kFireDown:
            return Kind(PressKind::DecrementFireTime);
        case kFireTrack: {
            PressAction action = Kind(PressKind::SetFireTimeFromSlider);
            // The slider's left edge and width come from the layout area of kFireTrack. When the
            // layout has too few areas, both stay 0 and the edit gets a zero-width slider.
            if (static_cast<std::size_t>(kFireTrack) < layouts.advanced.areas.size()) {
                action.sliderLeft = layouts.advanced.areas[kFireTrack].x;
                action.sliderWidth = layouts.advanced.areas[kFireTrack].width;
            }
            return action;
        }
        case kNoItem:
            // Dragging needs both hovers empty; an empty Advanced hover over a main item without a
            // role gives None.
            return main == kNoItem ? Kind(PressKind::DragWindow) : PressAction{};
        default:
            break;
    }
    // The step is the offset from the first speed item, so the fourth item after
    // kFirstPointerSpeed gives step 4.
    if (Within(advanced, PointerSpeed(0), PointerSpeed(kSpeedSteps - 1))) {
        return Kind(PressKind::SetDpiSpeed, advanced - kFirstPointerSpeed);
    }
    if (Within(advanced, WheelSpeed(0), WheelSpeed(kSpeedSteps - 1))) {
        return Kind(PressKind::SetWheelSpeed, advanced - kFirstWheelSpeed);
    }
    return {};
}

PressAction OnColorPage(int main, int color) {
    using namespace coloritem;
    if (main == mainitem::kTabMain) return GoTo(Page::Main);
    if (main == mainitem::kTabAdvanced) return GoTo(Page::Advanced);
    if (auto strip = OnStripPress(main)) return *strip;
    // LED modes are kLedModes consecutive items starting at kFirstLedMode, and the mode is the
    // offset.
    if (Within(color, kFirstLedMode, kFirstLedMode + kLedModes - 1)) {
        return Kind(PressKind::SetLedStatus, color - kFirstLedMode);
    }
    // As on the Advanced page, dragging needs both the main and the Color hover to be empty.
    if (color == kNoItem && main == kNoItem) return Kind(PressKind::DragWindow);
    return {};
}

}  // namespace

PressAction OnPress(Page page, const HoverState& hover, bool functionMenuOpen, SkinPoint click,
                    const SkinLayouts& layouts) {
    PressAction action;
    switch (page) {
        case Page::Main:
            action = OnMainPage(hover.mainHover);
            break;
        case Page::Advanced:
            action = OnAdvancedPage(hover.mainHover, hover.advancedHover, layouts);
            break;
        case Page::Color:
            action = OnColorPage(hover.mainHover, hover.colorHover);
            break;
    }
    // Set after the page handler, so it does not depend on the kind chosen. Any hovered item on
    // any of the three layouts holds the button, including items without a role.
    action.holdButton =
        hover.mainHover != kNoItem || hover.colorHover != kNoItem || hover.advancedHover != kNoItem;
    // False off the Main page, whatever functionMenuOpen says.
    action.closeFunctionMenu = page == Page::Main && functionMenuOpen;
    action.point = click;
    return action;
}

ReleaseAction OnRelease(std::uint8_t mainHover) {
    using namespace mainitem;
    ReleaseAction action;
    const int item = mainHover;
    // Profile items are consecutive: item kProfileBase + 3 picks profile 3, provided it lies
    // between kFirstProfile and kLastProfile.
    if (Within(item, kFirstProfile, kLastProfile)) {
        action.kind = ReleaseKind::PickProfile;
        action.value = item - kProfileBase;
        return action;
    }
    // Items not listed, such as tabs and settings items, release with kind None and clearMainHover
    // false.
    switch (item) {
        case kHide:
            action.kind = ReleaseKind::HideDroppingChanges;
            action.clearMainHover = true;
            break;
        case kApply:
            action.kind = ReleaseKind::Apply;
            break;
        case kMinimise:
            action.kind = ReleaseKind::Minimise;
            action.clearMainHover = true;
            break;
        case kClose:
            action.kind = ReleaseKind::HideToTray;
            action.clearMainHover = true;
            break;
        case kReset:
            action.kind = ReleaseKind::ResetToDefaults;
            break;
        case kChinese:
            action.kind = ReleaseKind::SwitchLanguage;
            action.value = 0;
            break;
        case kEnglish:
            action.kind = ReleaseKind::SwitchLanguage;
            action.value = 1;
            break;
        case kWebLink:
            action.kind = ReleaseKind::OpenWebLink;
            break;
        default:
            break;
    }
    return action;
}

PageChange ChangePage(Page from, Page to) {
    PageChange change;
    change.to = to;
    // Both flags compare from and to. Advanced to Advanced neither destroys nor creates the macro
    // controls but still repaints only the hover region, while any change to Color asks for the
    // preview.
    change.destroyMacroControls = from == Page::Advanced && to != Page::Advanced;
    change.startLedPreview = to == Page::Color;
    change.repaint = to == Page::Advanced ? HoverRepaint::HoverRegion : HoverRepaint::Window;
    change.createMacroControls = to == Page::Advanced && from != Page::Advanced;
    return change;
}

// Each case forwards the press's value, index or slider data to the matching settings function;
// only these kinds return true.
bool ApplySettingsEdit(const PressAction& action, settings::DeviceSettings& s) {
    switch (action.kind) {
        case PressKind::SetWheelStatus:
            settings::SetWheelStatus(s, action.value);
            return true;
        case PressKind::ToggleDpiLevelEnabled:
            settings::ToggleDpiLevelEnabled(s, action.value);
            return true;
        case PressKind::SelectDpiLevel:
            settings::SelectDpiLevel(s, action.value);
            return true;
        case PressKind::SetDpiValue:
            settings::SetDpiValue(s, action.value, action.index);
            return true;
        case PressKind::SetDpiSpeed:
            settings::SetDpiSpeed(s, action.value);
            return true;
        case PressKind::SetWheelSpeed:
            settings::SetWheelSpeed(s, action.value);
            return true;
        case PressKind::SetFireTimeFromSlider:
            // The slider position is the click's x, read against the left edge and width that
            // OnAdvancedPage took from the layout.
            settings::SetFireTimeFromSlider(s, action.point.x, action.sliderLeft,
                                            action.sliderWidth);
            return true;
        case PressKind::IncrementFireTime:
            settings::IncrementFireTime(s);
            return true;
        case PressKind::DecrementFireTime:
            settings::DecrementFireTime(s);
            return true;
        case PressKind::SetLedStatus:
            settings::SetLedStatus(s, action.value);
            return true;
        default:
            return false;
    }
}

}  // namespace trq::skin
