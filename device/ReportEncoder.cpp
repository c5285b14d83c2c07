/*
 * Encodes each mouse command into the one buffer bytes_. Every public method builds a small
 * std::array payload and passes it to Write, which stamps the report id and the command byte and
 * copies the payload to the offset that LayoutOf gives for that command. Bytes outside that range
 * are left as they were.
 */
#include "device/ReportEncoder.h"

#include <algorithm>
#include <cassert>

namespace trq::device {
namespace {

std::uint8_t Byte(unsigned value) {
    return static_cast<std::uint8_t>(value & 0xFFu);
}

}  // namespace

void ReportEncoder::Write(Command command, const std::uint8_t* payload, std::size_t size) {
    const CommandLayout& layout = LayoutOf(command);
    // The assert checks only debug builds; the std::min in the copy keeps a wrong size from
    // writing past the command's layout in any build.
    assert(layout.command == command && layout.size() == size);
    bytes_[kReportIdByte] = kCommandReportId;
    bytes_[kCommandByte] = static_cast<std::uint8_t>(command);
    std::copy_n(payload, std::min(size, layout.size()), bytes_.begin() + layout.first);
}

void ReportEncoder::DpiLevel(const DpiLevelValues& v) {
    assert(v.levelInUse < 4 && v.level < 4 && v.code < 16);
    // The code sits in the high four bits: code 5 with level 2 gives 5 * 16 + kLevelBase + 2 = 80
    // + kLevelBase + 2.
    Write(Command::DpiLevel,
          std::array{Byte(dpi_level::kCurrentLevelBase + v.levelInUse),
                     Byte(v.code * 16u + dpi_level::kLevelBase + v.level), v.enableMask});
}

void ReportEncoder::ButtonMap(std::uint8_t hardwareId, std::uint8_t deviceAction) {
    Write(Command::ButtonMap, std::array{hardwareId, deviceAction});
}

void ReportEncoder::WheelStatus(std::uint8_t status) {
    Write(Command::WheelStatus, std::array{status, Byte(0)});
}

void ReportEncoder::FireTime(std::uint16_t milliseconds) {
    // Integer division drops the remainder; the high byte goes first, so the value is sent
    // big-endian.
    const unsigned value = milliseconds / fire_time::kDivisor;
    Write(Command::FireTime,
          std::array{Byte(value >> 8), Byte(value), Byte(0), Byte(0), Byte(0), Byte(0)});
}

void ReportEncoder::LedStatus(std::uint8_t mode) {
    const std::size_t last = led_status::kModeCode.size() - 1;
    // Any mode beyond the table's last index takes the last entry.
    const std::uint8_t code = led_status::kModeCode[std::min<std::size_t>(mode, last)];
    Write(Command::LedStatus,
          std::array{led_status::kMarkerValue, Byte(led_status::kModeBase + code)});
}

void ReportEncoder::Keys(const HeldKeys& held) {
    Write(Command::Keys, held);
}

void ReportEncoder::MouseButtons(std::uint8_t mask) {
    Write(Command::MouseButtons, std::array{mask});
}

void ReportEncoder::Consumer(std::uint16_t usage) {
    Write(Command::Consumer, std::array{Byte(usage >> 8u), Byte(usage)});
}

void ReportEncoder::Close() {
    Write(Command::Close, std::array{Byte(0), Byte(0)});
}

}  // namespace trq::device
