/*
 * Builds the MouseTransport the rest of the program talks to: either the system's HID devices and
 * desktop settings, or a virtual mouse paired with a desktop that only records in memory.
 * OpenMouseTransport picks one from the options and, for the virtual mouse, opens the trace file
 * and then the control pipe, dropping the half-built transport on the first error. Reports flow
 * from the mouse's observer into a TraceWriter as formatted lines, while control lines arrive on
 * the pipe's watcher thread and run against the same mouse through RunControlLine.
 */
#include "platform/MouseTransport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "device/VirtualMouseConsole.h"
#include "platform/ControlPipe.h"
#include "platform/DesktopSettingsFactory.h"
#include "platform/HidTransportFactory.h"
#include "platform/TraceWriter.h"

namespace trq::platform {
namespace {

// A long rehearsal keeps only a short history in memory; the trace file has it all.
constexpr std::size_t kVirtualHistory = 64;

class SystemMouseTransport final : public MouseTransport {
  public:
    SystemMouseTransport()
        : transport_(MakeSystemHidTransport()), desktop_(MakeSystemDesktopSettings()) {}
    device::HidTransport& Transport() override { return *transport_; }
    settings::DesktopSettings& Desktop() override { return *desktop_; }
    device::VirtualMouse* Virtual() override { return nullptr; }

  private:
    std::unique_ptr<device::HidTransport> transport_;
    std::unique_ptr<settings::DesktopSettings> desktop_;
};

class VirtualMouseTransport final : public MouseTransport {
  public:
    // The virtual mouse keeps only kVirtualHistory records in memory; older ones live only in the
    // trace file.
    VirtualMouseTransport() : mouse_(kVirtualHistory) {}
    ~VirtualMouseTransport() override {
        control_.reset();  // no more lines reach the mouse
        // The observer holds a raw TraceWriter pointer, and members are destroyed in reverse order
        // (trace_ before mouse_), so it is cleared here before the writer goes.
        mouse_.SetObserver({});
    }

    device::HidTransport& Transport() override { return mouse_; }
    settings::DesktopSettings& Desktop() override { return desktop_; }
    device::VirtualMouse* Virtual() override { return &mouse_; }
    void FlushTrace() override {
        if (trace_) trace_->Drain();
    }

    std::string OpenTrace(const std::filesystem::path& path,
                          std::function<void(const std::string&)> failed) {
        // "a" appends to an existing trace instead of truncating it; "e" is glibc's close-on-exec
        // flag, so a started program does not inherit the file.
        std::FILE* file = std::fopen(path.c_str(), "ae");
        if (file == nullptr) {
            return "cannot open the trace file " + path.string() + ": " + std::strerror(errno);
        }
        trace_ = std::make_unique<TraceWriter>(file, path, std::move(failed));
        // Every report becomes one line with its newline; Add may block while the writer's queue
        // is full, so no line is lost.
        mouse_.SetObserver([trace = trace_.get()](const device::VirtualMouse::Record& r) {
            trace->Add(device::FormatTraceLine(r) + '\n');
        });
        return {};
    }

    std::string OpenControl(const std::filesystem::path& path,
                            std::function<void(const std::string&)> problem) {
        std::string error;
        // The handler runs on the pipe's watcher thread; a non-empty result from RunControlLine is
        // a refusal and is told, prefixed with "control: ", like the pipe's own complaints.
        control_ = OpenControlPipe(
            path,
            [this, problem](const std::string& line) {
                const std::string refusal = device::RunControlLine(mouse_, line);
                if (!refusal.empty() && problem) problem("control: " + refusal);
            },
            error,
            [problem](const std::string& why) {
                if (problem) problem("control: " + why);
            });
        // An empty text means the pipe is open.
        return control_ ? std::string() : error;
    }

  private:
    device::VirtualMouse mouse_;
    settings::RecordingDesktopSettings desktop_;
    std::unique_ptr<TraceWriter> trace_;    // the mouse's observer is cleared before it goes
    std::unique_ptr<ControlPipe> control_;  // last in, first out: stops before the mouse goes
};

}  // namespace

TransportResult OpenMouseTransport(const TransportOptions& options, TransportEvents events) {
    if (!options.virtualMouse) {
        // On the system's devices there is no mouse to trace or control, so those options are
        // refused rather than ignored.
        if (options.trace || options.control) {
            return {nullptr, "--trace and --control need --virtual-mouse"};
        }
        return {std::make_unique<SystemMouseTransport>(), {}};
    }
    auto mouse = std::make_unique<VirtualMouseTransport>();
    // The trace is opened first because the control pipe runs lines already waiting in it as soon
    // as it opens, and their reports must reach the trace.
    if (options.trace) {
        if (std::string error = mouse->OpenTrace(*options.trace, events.traceFailed);
            !error.empty()) {
            // Returning drops `mouse`, whose destructor closes whatever was already opened.
            return {nullptr, std::move(error)};
        }
    }
    if (options.control) {
        if (std::string error = mouse->OpenControl(*options.control, events.controlProblem);
            !error.empty()) {
            return {nullptr, std::move(error)};
        }
    }
    return {std::move(mouse), {}};
}

}  // namespace trq::platform
