#pragma once

// The one feature-report buffer and the encoding of every command into it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/MouseProtocol.h"

namespace trq::device {

using FeatureBuffer = std::array<std::uint8_t, kReportBufferSize>;
using HeldKeys = std::array<std::uint8_t, keys::kCount>;

// What CMD_DPI_LEVEL carries for one of the four levels.
struct DpiLevelValues {
    std::uint8_t levelInUse = 0;  // 0..3
    std::uint8_t level = 0;       // 0..3: the level this report sets
    std::uint8_t code = 0;        // the level's DPI code, 0..15
    std::uint8_t enableMask = 0;  // bit n: level n can be switched to
};

// Each method writes b0 = 7, b1 = its command and exactly the bytes MouseProtocol.h lists
// for that command. Every other byte keeps what an earlier command left there (zero at the
// start): the mouse has only ever been sent reports built this way, so the traffic stays the
// same byte for byte. The values are the mouse's own; what the user's settings mean for them
// is worked out above this layer. Not thread-safe: CommandSender owns one and serialises it.
class ReportEncoder {
  public:
    const FeatureBuffer& Bytes() const { return bytes_; }

    // CMD_DPI_LEVEL: 0x40 + the level in use, then code << 4 | (8 + level), then the mask.
    // Levels above 3 and codes above 15 are preconditions.
    void DpiLevel(const DpiLevelValues& values);
    // CMD_BUTTON_MAP: what the mouse does for one hardware button.
    void ButtonMap(std::uint8_t hardwareId, std::uint8_t deviceAction);
    // CMD_WHEEL_STATUS: the status byte, then 0.
    void WheelStatus(std::uint8_t status);
    // CMD_FIRE_TIME: the interval in ms / 8, big-endian in b2..b3; b4..b7 cleared.
    void FireTime(std::uint16_t milliseconds);
    // CMD_LED_STATUS: 0x7F, then 0x10 + the code of LED mode `mode` (0..3; above 3 is 3).
    void LedStatus(std::uint8_t mode);
    // CMD_KEYS: the six held keyboard usages in press order, 0 for an empty slot.
    void Keys(const HeldKeys& held);
    // CMD_MOUSE_BUTTONS: the active-low button mask in b3; b2 is left alone.
    void MouseButtons(std::uint8_t mask);
    // CMD_CONSUMER: a consumer-page usage, big-endian.
    void Consumer(std::uint16_t usage);
    // CMD_CLOSE: 07 20 00 00.
    void Close();

  private:
    void Write(Command command, const std::uint8_t* payload, std::size_t size);
    template <std::size_t N>
    void Write(Command command, const std::array<std::uint8_t, N>& payload) {
        Write(command, payload.data(), N);
    }

    FeatureBuffer bytes_{};
};

}  // namespace trq::device
