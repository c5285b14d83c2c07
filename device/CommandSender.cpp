/*
 * Sends every mouse command through one ReportEncoder buffer. Each public Send* wraps its encoder
 * call in a lambda and passes it to Send, which encodes, asks the link for its write slot and
 * sends the report, all under mutex_. The write slot is fetched again on every send, so a handle
 * opened or lost later takes effect on the next command.
 */
#include "device/CommandSender.h"

#include <span>

namespace trq::device {

CommandSender::CommandSender(const DeviceLink& link) : link_(link) {}

// The command is encoded before the slot is checked, so a failed send still leaves the new bytes
// for Snapshot. Each failure path sets its own lastError_, and only a successful send clears it.
template <typename Encode>
bool CommandSender::Send(Encode encode) {
    std::lock_guard lock(mutex_);
    encode(encoder_);
    const HandleSlot slot = link_.WriteSlot();
    if (slot.state != SlotState::Open) {
        lastError_ = slot.state == SlotState::OpenFailed
                         ? "the mouse could not be opened for writing"
                         : "the mouse is not open";
        return false;
    }
    if (slot.reportLength == 0) {
        lastError_ = "the mouse reports no feature report";
        return false;
    }
    // Only the first reportLength bytes of the buffer are sent, matching the write collection's
    // feature-report length.
    const std::span<const std::uint8_t> report(encoder_.Bytes().data(), slot.reportLength);
    if (!slot.handle->SendFeatureReport(report)) {
        lastError_ = slot.handle->LastError();
        // Keeps LastError non-empty after a failure even when the handle gives no reason.
        if (lastError_.empty()) lastError_ = "the feature report was not sent";
        return false;
    }
    lastError_.clear();
    return true;
}

bool CommandSender::SendDpiLevel(const DpiLevelValues& values) {
    // The lambda captures by reference; Send calls it before returning, while the arguments are
    // still alive.
    return Send([&](ReportEncoder& e) { e.DpiLevel(values); });
}

bool CommandSender::SendButtonMap(std::uint8_t hardwareId, std::uint8_t deviceAction) {
    return Send([&](ReportEncoder& e) { e.ButtonMap(hardwareId, deviceAction); });
}

bool CommandSender::SendWheelStatus(std::uint8_t status) {
    return Send([&](ReportEncoder& e) { e.WheelStatus(status); });
}

bool CommandSender::SendFireTime(std::uint16_t milliseconds) {
    return Send([&](ReportEncoder& e) { e.FireTime(milliseconds); });
}

bool CommandSender::SendLedStatus(std::uint8_t mode) {
    return Send([&](ReportEncoder& e) { e.LedStatus(mode); });
}

bool CommandSender::SendKeys(const HeldKeys& held) {
    return Send([&](ReportEncoder& e) { e.Keys(held); });
}

bool CommandSender::SendMouseButtons(std::uint8_t mask) {
    return Send([&](ReportEncoder& e) { e.MouseButtons(mask); });
}

bool CommandSender::SendConsumer(std::uint16_t usage) {
    return Send([&](ReportEncoder& e) { e.Consumer(usage); });
}

bool CommandSender::SendClose() {
    return Send([](ReportEncoder& e) { e.Close(); });
}

// Taken under the same lock, so the copy never mixes two commands' bytes.
FeatureBuffer CommandSender::Snapshot() const {
    std::lock_guard lock(mutex_);
    return encoder_.Bytes();
}

std::string CommandSender::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace trq::device
