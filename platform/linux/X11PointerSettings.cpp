// The X server's pointer acceleration (the ChangePointerControl and GetPointerControl
// requests, which Xlib calls XChangePointerControl and XGetPointerControl), sent through
// xcb: Xlib ends the whole process when its connection breaks, xcb only reports it.

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/DesktopSettingsFactory.h"
#include "platform/linux/DesktopBackends.h"

namespace trq::platform {
namespace {

// The acceleration of speeds 1..20 in sixteenths: 2/1 (32/16) at the neutral speed 10.
constexpr std::array<int, 20> kSixteenths{1,  2,  4,  8,  12, 16, 20, 24, 28,  32,
                                          40, 48, 56, 64, 72, 80, 88, 96, 104, 112};
constexpr int kDenominator = 16;

int Gcd(int a, int b) {
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// libxcb's functions, loaded on first use: the tool does not need X to start.
struct Xcb {
    decltype(&xcb_connect) connect;
    decltype(&xcb_connection_has_error) hasError;
    decltype(&xcb_disconnect) disconnect;
    decltype(&xcb_get_pointer_control) getPointerControl;
    decltype(&xcb_get_pointer_control_reply) getPointerControlReply;
    decltype(&xcb_change_pointer_control_checked) changePointerControl;
    decltype(&xcb_request_check) requestCheck;
};

template <typename Function>
bool Find(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

const Xcb* LoadXcb() {
    static const std::optional<Xcb> xcb = []() -> std::optional<Xcb> {
        void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        Xcb x{};
        const bool found =
            Find(library, "xcb_connect", x.connect) &&
            Find(library, "xcb_connection_has_error", x.hasError) &&
            Find(library, "xcb_disconnect", x.disconnect) &&
            Find(library, "xcb_get_pointer_control", x.getPointerControl) &&
            Find(library, "xcb_get_pointer_control_reply", x.getPointerControlReply) &&
            Find(library, "xcb_change_pointer_control_checked", x.changePointerControl) &&
            Find(library, "xcb_request_check", x.requestCheck);
        if (!found) return std::nullopt;
        return x;
    }();
    return xcb ? &*xcb : nullptr;
}

class X11PointerSettings final : public settings::DesktopSettings {
  public:
    X11PointerSettings(const Xcb& xcb, xcb_connection_t* connection)
        : xcb_(xcb), connection_(connection) {}
    ~X11PointerSettings() override { xcb_.disconnect(connection_); }
    X11PointerSettings(const X11PointerSettings&) = delete;
    X11PointerSettings& operator=(const X11PointerSettings&) = delete;

    std::optional<int> PointerSpeed() override {
        std::lock_guard lock(mutex_);
        const std::optional<X11Acceleration> now = Acceleration();
        if (!now) return std::nullopt;
        return PointerSpeedFromX11Acceleration(now->numerator, now->denominator);
    }
    bool SetPointerSpeed(int speed) override {
        std::lock_guard lock(mutex_);
        if (!before_) {
            // The user's own fraction, as the server holds it: the 1..20 scale cannot carry
            // it back.
            before_ = Acceleration();
            if (!before_) return false;
        }
        return SetAcceleration(X11AccelerationFromPointerSpeed(speed));
    }
    bool RestorePointerSpeed() override {
        std::lock_guard lock(mutex_);
        if (!before_) return true;
        return SetAcceleration(*before_);
    }
    std::optional<int> WheelScrollLines() override { return std::nullopt; }
    bool SetWheelScrollLines(int) override { return false; }

  private:
    std::optional<X11Acceleration> Acceleration() {
        if (xcb_.hasError(connection_) != 0) return std::nullopt;
        xcb_get_pointer_control_reply_t* reply =
            xcb_.getPointerControlReply(connection_, xcb_.getPointerControl(connection_), nullptr);
        if (reply == nullptr) return std::nullopt;
        const X11Acceleration now{reply->acceleration_numerator, reply->acceleration_denominator};
        std::free(reply);
        return now;
    }
    bool SetAcceleration(const X11Acceleration& accel) {
        if (xcb_.hasError(connection_) != 0) return false;
        // The threshold stays the user's.
        xcb_generic_error_t* error = xcb_.requestCheck(
            connection_,
            xcb_.changePointerControl(connection_, static_cast<int16_t>(accel.numerator),
                                      static_cast<int16_t>(accel.denominator), 0,
                                      /*do_acceleration=*/1, /*do_threshold=*/0));
        if (error == nullptr) return true;
        std::free(error);
        return false;
    }

    const Xcb& xcb_;
    xcb_connection_t* connection_;
    std::mutex mutex_;  // one request and its reply at a time; guards before_
    std::optional<X11Acceleration> before_;
};

}  // namespace

X11Acceleration X11AccelerationFromPointerSpeed(int speed) {
    const int sixteenths = kSixteenths[static_cast<std::size_t>(std::clamp(speed, 1, 20) - 1)];
    const int gcd = Gcd(sixteenths, kDenominator);
    return {sixteenths / gcd, kDenominator / gcd};
}

std::optional<int> PointerSpeedFromX11Acceleration(int numerator, int denominator) {
    if (denominator <= 0 || numerator < 0) return std::nullopt;
    const double sixteenths = numerator * static_cast<double>(kDenominator) / denominator;
    int best = 1;
    for (int speed = 2; speed <= 20; ++speed) {
        const auto distance = [&](int s) {
            const double d = kSixteenths[static_cast<std::size_t>(s - 1)] - sixteenths;
            return d < 0 ? -d : d;
        };
        if (distance(speed) < distance(best)) best = speed;
    }
    return best;
}

std::unique_ptr<settings::DesktopSettings> OpenX11PointerSettings() {
    const Xcb* xcb = LoadXcb();
    if (xcb == nullptr) return nullptr;
    xcb_connection_t* connection = xcb->connect(nullptr, nullptr);
    if (connection == nullptr) return nullptr;
    if (xcb->hasError(connection) != 0) {
        xcb->disconnect(connection);  // xcb's error object still needs freeing
        return nullptr;
    }
    return std::make_unique<X11PointerSettings>(*xcb, connection);
}

}  // namespace trq::platform
