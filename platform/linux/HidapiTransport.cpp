/*
 * Implements the HID transport, using hidapi for listing devices and writing feature reports and
 * raw hidraw descriptors for reading. Enumerate lists devices through hidapi, then
 * ResolveCollections fills in report lengths from each node's report descriptor and drops nested
 * collections. Open checks that the path is a hidraw node, then reads through a hidraw read handle
 * or writes through a HidapiWriteHandle wrapping hid_open_path. Errors from every step, including
 * the hot-plug watcher's, land in one lastError_ string under errorMutex_, and LastError copies
 * them out.
 */
#include "platform/linux/HidapiTransport.h"

#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <utility>

#include "device/ReportDescriptor.h"
#include "platform/HidTransportFactory.h"
#include "platform/linux/HidrawCollections.h"
#include "platform/linux/HidrawReadHandle.h"
#include "platform/linux/SystemError.h"
#include "platform/linux/UniqueFd.h"

namespace trq::platform {
namespace {

// hidapi 0.13 keeps the error of hid_enumerate and hid_open_path in one unguarded global:
// every call that sets or reads it holds this lock.
std::mutex& HidapiGlobalMutex() {
    static std::mutex mutex;
    return mutex;
}

// Call with HidapiGlobalMutex held.
void InitHidapiOnce() {
    // Only ever read and written with HidapiGlobalMutex held, which is why a plain bool is enough
    // here.
    static bool done = false;
    if (!done) {
        hid_init();
        done = true;
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    // Values past the Unicode range and surrogate codes become U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    // Standard UTF-8 encoding. For example, U+00E9 takes the two-byte branch: 0xC0|0x03 and
    // 0x80|0x29 give C3 A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// hidapi's messages are wide strings (UTF-32 on Linux).
std::string Utf8FromWide(const wchar_t* text) {
    std::string out;
    if (text == nullptr) return out;
    // Each wchar_t is taken as one code point, which holds where wchar_t is 32 bits wide.
    for (; *text != L'\0'; ++text)
        AppendUtf8(out, static_cast<char32_t>(*text));
    return out;
}

// Opens `path` with `flags` (plus close-on-exec) if it is a hidraw node: a character device
// that tells its descriptor size. Empty with the reason in `error` otherwise.
UniqueFd OpenHidrawNode(const std::string& path, int flags, std::string& error) {
    // The node is opened before the checks, and the returned empty UniqueFd closes it on every
    // failing path.
    UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (!fd) {
        error = SystemErrorText("open", errno);
        return {};
    }
    struct stat status {};
    int descriptorSize = 0;
    // HIDIOCGRDESCSIZE succeeds only on hidraw nodes, so a character device that rejects it is
    // turned away. The size itself is not used.
    if (::fstat(fd.get(), &status) != 0 || !S_ISCHR(status.st_mode) ||
        ::ioctl(fd.get(), HIDIOCGRDESCSIZE, &descriptorSize) < 0) {
        error = "not a hidraw device";
        return {};
    }
    return fd;
}

class HidapiWriteHandle final : public device::HidHandle {
  public:
    explicit HidapiWriteHandle(hid_device* device) : device_(device) {}
    // The handle owns the hid_device and closes it once, when it is destroyed.
    ~HidapiWriteHandle() override { hid_close(device_); }

    HidapiWriteHandle(const HidapiWriteHandle&) = delete;
    HidapiWriteHandle& operator=(const HidapiWriteHandle&) = delete;

    bool SendFeatureReport(std::span<const std::uint8_t> report) override {
        if (report.empty()) {
            SetError("empty feature report");
            return false;
        }
        if (hid_send_feature_report(device_, report.data(), report.size()) < 0) {
            // The first byte is the report number, and it names the report in the message.
            SetError("sending feature report " + std::to_string(report[0]) +
                     " failed: " + Utf8FromWide(hid_error(device_)));
            return false;
        }
        return true;
    }

    // This handle cannot read; reading goes through the handle that OpenForReading makes.
    device::ReadResult Read(std::span<std::uint8_t>, std::chrono::milliseconds) override {
        SetError("this handle was opened for writing");
        return {device::ReadStatus::Error, 0};
    }

    void CancelRead() override {}

    std::string LastError() const override {
        // errorMutex_ lets LastError run while another thread records an error.
        const std::lock_guard lock(errorMutex_);
        return lastError_;
    }

  private:
    void SetError(const std::string& text) {
        const std::lock_guard lock(errorMutex_);
        lastError_ = text;
    }

    hid_device* const device_;
    mutable std::mutex errorMutex_;
    std::string lastError_;
};

}  // namespace

HidapiTransport::HidapiTransport(std::filesystem::path sysfsRoot)
    : sysfsRoot_(std::move(sysfsRoot)),
      watcher_([this](const std::string& text) { SetError(text); }) {}

HidapiTransport::~HidapiTransport() {
    // The watch is stopped first, since its error callback captures this and writes lastError_.
    watcher_.Stop();
}

std::vector<device::HidDeviceInfo> HidapiTransport::Enumerate() {
    std::vector<device::HidDeviceInfo> listed;
    {
        const std::lock_guard lock(HidapiGlobalMutex());
        InitHidapiOnce();
        // Zero vendor and product IDs list every HID device.
        hid_device_info* all = hid_enumerate(0, 0);
        for (const hid_device_info* info = all; info != nullptr; info = info->next) {
            device::HidDeviceInfo entry;
            // A missing path becomes an empty string rather than null.
            entry.path = info->path != nullptr ? info->path : "";
            entry.vendorId = info->vendor_id;
            entry.productId = info->product_id;
            entry.usagePage = info->usage_page;
            entry.usage = info->usage;
            listed.push_back(std::move(entry));
        }
        hid_free_enumeration(all);
    }
    // Resolution runs outside the hidapi lock, since it reads only sysfs files.
    std::string problem;
    std::vector<device::HidDeviceInfo> resolved =
        ResolveCollections(std::move(listed), sysfsRoot_, problem);
    // Only the last problem from resolution is kept, and the listing is still returned.
    if (!problem.empty()) SetError(problem);
    return resolved;
}

std::unique_ptr<device::HidHandle> HidapiTransport::Open(const std::string& path,
                                                         device::OpenMode mode) {
    if (path.empty()) {
        SetError("cannot open a device without a path");
        return nullptr;
    }
    return mode == device::OpenMode::Read ? OpenForReading(path) : OpenForWriting(path);
}

std::unique_ptr<device::HidHandle> HidapiTransport::OpenForReading(const std::string& path) {
    std::string error;
    UniqueFd fd = OpenHidrawNode(path, O_RDONLY | O_NONBLOCK, error);
    if (!fd) {
        SetError("cannot open " + path + " for reading: " + error);
        return nullptr;
    }
    // Without the descriptor, assume numbered reports (the mouse's case) and pass reports on
    // unchanged.
    bool numbered = true;
    // A missing or unparsable descriptor only leaves numbered at true; its error is not reported
    // on its own.
    if (const std::optional<std::vector<std::uint8_t>> descriptor =
            ReadReportDescriptor(sysfsRoot_, path, error)) {
        const device::ParsedDescriptor parsed = device::ParseReportDescriptor(*descriptor);
        if (parsed.ok()) numbered = parsed.usesReportIds;
    }
    std::unique_ptr<device::HidHandle> handle =
        MakeHidrawReadHandle(std::move(fd), numbered, error);
    if (!handle) SetError("cannot open " + path + " for reading: " + error);
    return handle;
}

std::unique_ptr<device::HidHandle> HidapiTransport::OpenForWriting(const std::string& path) {
    std::string error;
    // hidapi 0.13.1 crashes (frees an uninitialised pointer) when the node it opens does not
    // answer as a hidraw node, so that is made sure of first.
    if (!OpenHidrawNode(path, O_RDWR, error)) {
        SetError("cannot open " + path + " for writing: " + error);
        return nullptr;
    }

    hid_device* device = nullptr;
    {
        const std::lock_guard lock(HidapiGlobalMutex());
        InitHidapiOnce();
        device = hid_open_path(path.c_str());
        // hid_error(nullptr) reads hidapi's global error, so it is read before the lock is
        // released.
        if (device == nullptr) error = Utf8FromWide(hid_error(nullptr));
    }
    if (device == nullptr) {
        // The reason is appended only when hidapi gave one.
        SetError("cannot open " + path + " for writing" + (error.empty() ? "" : ": " + error));
        return nullptr;
    }
    return std::make_unique<HidapiWriteHandle>(device);
}

bool HidapiTransport::WatchHotplug(device::HotplugCallback callback) {
    // An empty callback asks to stop the watch.
    if (!callback) {
        if (watcher_.Stop()) return true;
        SetError("the hot-plug callback cannot stop the hot-plug watch");
        return false;
    }
    std::string error;
    if (watcher_.Start(std::move(callback), error)) return true;
    SetError(error);
    return false;
}

std::string HidapiTransport::LastError() const {
    const std::lock_guard lock(errorMutex_);
    return lastError_;
}

void HidapiTransport::SetError(const std::string& text) {
    const std::lock_guard lock(errorMutex_);
    lastError_ = text;
}

std::unique_ptr<device::HidTransport> MakeSystemHidTransport() {
    return std::make_unique<HidapiTransport>();
}

}  // namespace trq::platform
