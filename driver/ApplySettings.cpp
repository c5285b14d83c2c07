/*
 * Turns one DeviceSettings into the mouse's configuration reports and the desktop's pointer and
 * wheel values, and records in AppliedState what the action engine must follow. Each send passes
 * through the local `sent` lambda, which counts the reports the mouse took and keeps only the
 * first error. Each button slot's function entry decides both its mapped device action and its
 * mirror and cycle flags.
 */
#include "driver/ApplySettings.h"

#include "settings/FunctionTable.h"

namespace trq::driver {

using namespace trq::settings;
namespace {

// The enable mask as the mouse has always been sent it: the sum of dpiSetEnabled[n] << n,
// in 8 bits.
std::uint8_t EnableMask(const DeviceSettings& s) {
    unsigned mask = 0;
    for (int n = 0; n < kDpiLevelCount; ++n) {
        // Each enabled level adds its bit: levels 0, 2 and 3 enabled give 1 + 4 + 8 = 13.
        mask += static_cast<unsigned>(s.dpiSetEnabled[n]) << n;
    }
    return static_cast<std::uint8_t>(mask & 0xFFu);
}

device::DpiLevelValues DpiLevelValuesOf(const DeviceSettings& s, int level) {
    device::DpiLevelValues values;
    values.levelInUse = static_cast<std::uint8_t>(ClampedDpiLevel(s));
    values.level = static_cast<std::uint8_t>(level);
    // The level's code comes from the same DpiCodeOfLevel the caller stores in dpiCodes, so both
    // agree.
    values.code = DpiCodeOfLevel(s, level);
    values.enableMask = EnableMask(s);
    return values;
}

}  // namespace

SentSettings ApplySettings(const DeviceSettings& settings, device::CommandSender& sender,
                           DesktopSettings& desktop) {
    SentSettings result;
    AppliedState& applied = result.applied;
    // A failed send leaves the count as it is; only the first failure's LastError is kept, so
    // later failures do not replace it.
    const auto sent = [&](bool ok) {
        if (ok) {
            ++result.reportsSent;
        } else if (result.sendError.empty()) {
            result.sendError = sender.LastError();
        }
    };

    for (int slot = 0; slot < kButtonCount; ++slot) {
        const FunctionEntry function = LookupFunction(settings.buttonFunction[slot]);
        // These flags come from the function table's host action, not from the device action sent
        // for the slot.
        applied.dpiMirrorFlags[slot] = function.host == HostAction::MirrorDpi;
        applied.rateCycleFlags[slot] = function.host == HostAction::CycleRate;
        sent(sender.SendButtonMap(HardwareButtonId[slot], function.deviceAction));
    }
    // The low byte, as the mouse has always been sent it.
    sent(sender.SendWheelStatus(static_cast<std::uint8_t>(settings.wheelStatus & 0xFF)));
    for (int level = 0; level < kDpiLevelCount; ++level) {
        applied.dpiCodes[level] = DpiCodeOfLevel(settings, level);
        sent(sender.SendDpiLevel(DpiLevelValuesOf(settings, level)));
    }
    applied.ledMode = settings.ledStatus;
    sent(sender.SendLedStatus(static_cast<std::uint8_t>(ClampedLedStatus(settings))));

    // Each desktop value is set only when its getter returns something.
    if (desktop.PointerSpeed()) desktop.SetPointerSpeed(PointerSpeedFor(settings.dpiSpeed));
    if (desktop.WheelScrollLines()) desktop.SetWheelScrollLines(WheelLinesFor(settings.wheelSpeed));

    // Fire time goes out after the desktop changes, as the last of the reports.
    sent(sender.SendFireTime(static_cast<std::uint16_t>(ClampedFireTime(settings))));
    return result;
}

}  // namespace trq::driver
