#include "platform/DesktopNotification.h"

#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/linux/GioLibrary.h"

namespace trq::platform {
namespace {

constexpr const char* kServer = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr const char* kAppName = "TRQ_GMouse";
constexpr const char* kIcon = "input-mouse";
constexpr int kShowFor = -1;  // the server's own time
// G_VARIANT_TYPE would call into GLib, which is not linked: a type is its type string.
const auto* const kReplyType = reinterpret_cast<const GVariantType*>("(u)");

// The session bus's address, never one that would launch a bus (GIO would try dbus-launch
// on an X display when none is set).
std::optional<std::string> SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return std::nullopt;
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
    return "unix:path=" + socket;
}

// Cancels `cancellable` when the deadline passes before Stop().
class Deadline {
  public:
    Deadline(const GioLibrary& gio, GCancellable* cancellable, std::chrono::milliseconds after)
        : thread_([this, &gio, cancellable, after] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, after, [this] { return stopped_; })) {
                  gio.cancellableCancel(cancellable);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;  // under mutex_
    std::thread thread_;    // last: it uses the members above
};

}  // namespace

bool SendDesktopNotice(const DesktopNotice& notice, std::chrono::milliseconds timeout) {
    const std::optional<std::string> address = SessionBusAddress();
    if (!address) return false;
    const GioLibrary* gio = LoadGio();
    if (gio == nullptr) return false;

    GCancellable* cancellable = gio->cancellableNew();
    bool shown = false;
    {
        // Connecting has no timeout of its own: a bus that accepts but never answers is
        // cut off by the deadline, which covers the call too.
        const Deadline deadline(*gio, cancellable, timeout);
        GError* error = nullptr;
        GDBusConnection* bus = gio->connectionNewForAddressSync(
            address->c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &error);
        if (error != nullptr) gio->errorFree(error);
        if (bus != nullptr) {
            // Empty actions and hints (NULL stands for an empty array).
            GVariant* arguments =
                gio->variantNew("(susssasa{sv}i)", kAppName, 0U, kIcon, notice.summary.c_str(),
                                notice.body.c_str(), nullptr, nullptr, kShowFor);
            error = nullptr;
            // A server installed but not running is started by the bus (within the deadline).
            GVariant* reply = gio->connectionCallSync(
                bus, kServer, kObject, kServer, "Notify", arguments, kReplyType,
                G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(timeout.count()), cancellable, &error);
            if (reply != nullptr) {
                shown = true;
                gio->variantUnref(reply);
            }
            if (error != nullptr) gio->errorFree(error);
            gio->connectionCloseSync(bus, cancellable, nullptr);
            gio->objectUnref(bus);
        }
    }
    gio->objectUnref(cancellable);
    return shown;
}

}  // namespace trq::platform
