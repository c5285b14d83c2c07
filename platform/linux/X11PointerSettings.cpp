// The X server's pointer acceleration, sent through xcb (Xlib ends the whole process when
// its connection breaks, xcb only reports it):
// - the core pointer's acceleration fraction (the ChangePointerControl and GetPointerControl
//   requests, Xlib's XChangePointerControl and XGetPointerControl), which pointers that the
//   X server accelerates itself follow;
// - the "libinput Accel Speed" property (-1..1, as GNOME's speed) of every pointer driven by
//   the libinput X driver, which ignores the core fraction.

#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/DesktopSettingsFactory.h"
#include "platform/linux/DesktopBackends.h"
#include "platform/linux/LoadedSymbol.h"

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

constexpr char kLibinputSpeed[] = "libinput Accel Speed";

// libxcb's functions, loaded on first use: the tool does not need X to start.
struct Xcb {
    decltype(&xcb_connect) connect;
    decltype(&xcb_connection_has_error) hasError;
    decltype(&xcb_disconnect) disconnect;
    decltype(&xcb_get_pointer_control) getPointerControl;
    decltype(&xcb_get_pointer_control_reply) getPointerControlReply;
    decltype(&xcb_change_pointer_control_checked) changePointerControl;
    decltype(&xcb_request_check) requestCheck;
    decltype(&xcb_intern_atom) internAtom;
    decltype(&xcb_intern_atom_reply) internAtomReply;
};

// libxcb-xinput's (XInput 2), for the device properties; absent, only the core fraction is set.
struct XcbInput {
    decltype(&xcb_input_xi_query_version) queryVersion;
    decltype(&xcb_input_xi_query_version_reply) queryVersionReply;
    decltype(&xcb_input_xi_query_device) queryDevice;
    decltype(&xcb_input_xi_query_device_reply) queryDeviceReply;
    decltype(&xcb_input_xi_query_device_infos_iterator) deviceInfos;
    decltype(&xcb_input_xi_device_info_next) deviceInfoNext;
    decltype(&xcb_input_xi_get_property) getProperty;
    decltype(&xcb_input_xi_get_property_reply) getPropertyReply;
    decltype(&xcb_input_xi_get_property_items) propertyItems;
    decltype(&xcb_input_xi_change_property_checked) changeProperty;
};

const Xcb* LoadXcb() {
    static const std::optional<Xcb> xcb = []() -> std::optional<Xcb> {
        void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        Xcb x{};
        const bool found =
            FindSymbol(library, "xcb_connect", x.connect) &&
            FindSymbol(library, "xcb_connection_has_error", x.hasError) &&
            FindSymbol(library, "xcb_disconnect", x.disconnect) &&
            FindSymbol(library, "xcb_get_pointer_control", x.getPointerControl) &&
            FindSymbol(library, "xcb_get_pointer_control_reply", x.getPointerControlReply) &&
            FindSymbol(library, "xcb_change_pointer_control_checked", x.changePointerControl) &&
            FindSymbol(library, "xcb_request_check", x.requestCheck) &&
            FindSymbol(library, "xcb_intern_atom", x.internAtom) &&
            FindSymbol(library, "xcb_intern_atom_reply", x.internAtomReply);
        if (!found) return std::nullopt;
        return x;
    }();
    return xcb ? &*xcb : nullptr;
}

const XcbInput* LoadXcbInput() {
    static const std::optional<XcbInput> input = []() -> std::optional<XcbInput> {
        void* library = ::dlopen("libxcb-xinput.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        XcbInput x{};
        const bool found =
            FindSymbol(library, "xcb_input_xi_query_version", x.queryVersion) &&
            FindSymbol(library, "xcb_input_xi_query_version_reply", x.queryVersionReply) &&
            FindSymbol(library, "xcb_input_xi_query_device", x.queryDevice) &&
            FindSymbol(library, "xcb_input_xi_query_device_reply", x.queryDeviceReply) &&
            FindSymbol(library, "xcb_input_xi_query_device_infos_iterator", x.deviceInfos) &&
            FindSymbol(library, "xcb_input_xi_device_info_next", x.deviceInfoNext) &&
            FindSymbol(library, "xcb_input_xi_get_property", x.getProperty) &&
            FindSymbol(library, "xcb_input_xi_get_property_reply", x.getPropertyReply) &&
            FindSymbol(library, "xcb_input_xi_get_property_items", x.propertyItems) &&
            FindSymbol(library, "xcb_input_xi_change_property_checked", x.changeProperty);
        if (!found) return std::nullopt;
        return x;
    }();
    return input ? &*input : nullptr;
}

// A pointer device's libinput speed.
struct DeviceSpeed {
    xcb_input_device_id_t device;
    float speed;
};

class X11PointerSettings final : public settings::DesktopSettings {
  public:
    X11PointerSettings(const Xcb& xcb, const XcbInput* input, xcb_connection_t* connection)
        : xcb_(xcb), input_(input), connection_(connection) {}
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
        bool ok = SetAcceleration(X11AccelerationFromPointerSpeed(speed));
        const auto libinputSpeed = static_cast<float>(GnomeSpeedFromPointerSpeed(speed));
        // Looked for at every set: a pointer plugged in meanwhile follows too.
        for (const DeviceSpeed& now : LibinputDevices()) {
            devicesBefore_.try_emplace(now.device, now.speed);
            ok = SetDeviceSpeed(now.device, libinputSpeed) && ok;
        }
        return ok;
    }
    bool RestorePointerSpeed() override {
        std::lock_guard lock(mutex_);
        if (!before_) return true;
        bool ok = SetAcceleration(*before_);
        // Only the pointers still there: the mouse that was just unplugged is gone.
        for (const DeviceSpeed& now : LibinputDevices()) {
            const auto before = devicesBefore_.find(now.device);
            if (before != devicesBefore_.end()) {
                ok = SetDeviceSpeed(now.device, before->second) && ok;
            }
        }
        return ok;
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

    // The atoms of the libinput speed property and its type; nothing when the server has
    // never heard of the property (no libinput pointer) or XInput 2 is missing.
    struct LibinputAtoms {
        xcb_atom_t property;
        xcb_atom_t floatType;
    };
    std::optional<LibinputAtoms> Atoms() {
        if (atoms_ || input_ == nullptr) return atoms_;
        if (!versionTold_) {
            // XInput 2 requests are refused before the client has said which version it
            // speaks.
            versionTold_ = true;
            xcb_input_xi_query_version_reply_t* version = input_->queryVersionReply(
                connection_, input_->queryVersion(connection_, 2, 0), nullptr);
            if (version == nullptr) return std::nullopt;
            std::free(version);
            xi2_ = true;
        }
        if (!xi2_) return std::nullopt;
        // Asked again until found: the atom appears with the first libinput pointer.
        const xcb_atom_t property = Atom(kLibinputSpeed);
        const xcb_atom_t floatType = Atom("FLOAT");
        if (property != XCB_ATOM_NONE && floatType != XCB_ATOM_NONE) {
            atoms_ = LibinputAtoms{property, floatType};
        }
        return atoms_;
    }
    // An atom that exists, or none: asking must not create one.
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_.internAtomReply(
            connection_,
            xcb_.internAtom(connection_, 1, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        if (reply == nullptr) return XCB_ATOM_NONE;
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }
    // Every pointer device that has the libinput speed, with its speed now.
    std::vector<DeviceSpeed> LibinputDevices() {
        std::vector<DeviceSpeed> found;
        if (xcb_.hasError(connection_) != 0) return found;
        const std::optional<LibinputAtoms> atoms = Atoms();
        if (!atoms) return found;
        xcb_input_xi_query_device_reply_t* devices = input_->queryDeviceReply(
            connection_, input_->queryDevice(connection_, XCB_INPUT_DEVICE_ALL), nullptr);
        if (devices == nullptr) return found;
        std::vector<xcb_input_device_id_t> pointers;
        for (auto it = input_->deviceInfos(devices); it.rem > 0; input_->deviceInfoNext(&it)) {
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) {
                pointers.push_back(it.data->deviceid);
            }
        }
        std::free(devices);
        for (const xcb_input_device_id_t device : pointers) {
            xcb_input_xi_get_property_reply_t* value = input_->getPropertyReply(
                connection_,
                input_->getProperty(connection_, device, 0, atoms->property, atoms->floatType, 0,
                                    1),
                nullptr);
            if (value == nullptr) continue;
            if (value->type == atoms->floatType && value->format == 32 && value->num_items >= 1) {
                float speed = 0;
                std::memcpy(&speed, input_->propertyItems(value), sizeof speed);
                found.push_back({device, speed});
            }
            std::free(value);
        }
        return found;
    }
    bool SetDeviceSpeed(xcb_input_device_id_t device, float speed) {
        xcb_generic_error_t* error = xcb_.requestCheck(
            connection_, input_->changeProperty(connection_, device, XCB_PROP_MODE_REPLACE, 32,
                                                atoms_->property, atoms_->floatType, 1, &speed));
        if (error == nullptr) return true;
        std::free(error);
        return false;
    }

    const Xcb& xcb_;
    const XcbInput* input_;  // nullptr without libxcb-xinput
    xcb_connection_t* connection_;
    std::mutex mutex_;  // one request and its reply at a time; guards the members below
    std::optional<X11Acceleration> before_;
    std::map<xcb_input_device_id_t, float> devicesBefore_;  // each pointer's libinput speed
    bool versionTold_ = false;
    bool xi2_ = false;  // the server speaks XInput 2
    std::optional<LibinputAtoms> atoms_;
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
    return std::make_unique<X11PointerSettings>(*xcb, LoadXcbInput(), connection);
}

}  // namespace trq::platform
