// The resident core's timing, with the virtual mouse, beside the polling design it replaces
// (a 2 ms reader pause after every report and an engine that looks for work every 2 ms):
//   (a) latency from an input report to the first feature report of its action
//   (b) wake-ups per second of all the program's threads while idle, mouse attached
//   (c) macro pacing: each interval between reports against its nominal delay
//   (d) lateness of a long macro's last step against the sum of its delays, beside a plain
//       absolute-deadline loop
//   (e) the real program (trq-gmouse-ctl run, virtual mouse, pressed through its control
//       pipe): input report -> first feature report from its trace, beside the hand-off floor
// Usage: bench_device [SHIPPED_FOLDER [PARTS]]   PARTS: the letters of the parts to run (abcde)

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "bench/BenchTable.h"
#include "device/VirtualMouse.h"
#include "driver/MouseDriver.h"
#include "settings/SettingsFile.h"

#ifndef TRQ_SHIPPED_DIR
#define TRQ_SHIPPED_DIR "."
#endif
#ifndef TRQ_CTL_PATH
#define TRQ_CTL_PATH "trq-gmouse-ctl"
#endif

namespace {

using namespace trq;
using namespace std::chrono_literals;
using device::VirtualMouse;
namespace fs = std::filesystem;

constexpr std::uint8_t kConsumerButton = 5;  // slot K3
constexpr std::uint8_t kMacroButton = 4;     // slot K4
constexpr int kMacroSteps = 200;
constexpr std::array<std::uint16_t, 4> kStepDelays{15, 20, 35, 50};

// A scratch program folder with K3 = volume up and K4 = user macro 0.
fs::path MakeHome(const fs::path& shipped) {
    const fs::path home = fs::temp_directory_path() / "trq-bench-device";
    fs::remove_all(home);
    fs::copy(shipped, home, fs::copy_options::recursive);
    settings::DeviceSettings s = settings::DefaultSettings(0);
    s.buttonFunction[3] = 24;
    s.buttonFunction[4] = 41;
    settings::SaveProfile(home / "config.ini", 1, s);
    settings::WriteCurrentProfile(home / "config.ini", 1);
    return home;
}

macros::MacroRecord PacingMacro() {
    macros::MacroRecord m = macros::EmptyMacro();
    for (int i = 0; i < kMacroSteps; ++i) {
        m.keys[i] = {static_cast<std::uint8_t>(4 + (i / 2) % 26),
                     static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 2)};
        macros::SetStepDelay(m, i, kStepDelays[static_cast<std::size_t>(i) % kStepDelays.size()]);
    }
    m.stepCount = kMacroSteps;
    return m;
}

// kMacroSteps steps of kEvenDelay each: the lateness row's macro.
constexpr std::chrono::milliseconds kEvenDelay{15};
macros::MacroRecord EvenMacro() {
    macros::MacroRecord m = PacingMacro();
    for (int i = 0; i < kMacroSteps; ++i)
        macros::SetStepDelay(m, i, static_cast<std::uint16_t>(kEvenDelay.count()));
    return m;
}

class NullNotifier final : public base::Notifier {
  public:
    void ShowMessage(std::string_view) override {}
};

struct Program {
    VirtualMouse mouse;
    settings::RecordingDesktopSettings desktop;
    NullNotifier notifier;
    device::SteadyPlaybackClock clock;
    std::unique_ptr<driver::MouseDriver> driver;

    // Without the workers, the bench runs a reader and engine of its own on the link.
    explicit Program(const fs::path& home, bool startWorkers = true) {
        driver::DriverServices services;
        services.paths.moduleFolder = home;
        services.transport = &mouse;
        services.desktop = &desktop;
        services.notifier = &notifier;
        services.clock = &clock;
        driver = std::make_unique<driver::MouseDriver>(std::move(services));
        if (startWorkers) driver->StartWorkers();
        driver->LoadState();
        driver->FindMouse();
        driver->Apply();
        macros::UserMacroTable table = driver->UserMacros();
        table.records[0] = PacingMacro();
        table.macroCount = std::max<std::int16_t>(table.macroCount, 1);
        driver->SetUserMacros(table);
    }
};

// The polling design: a thread that looks at the flags every 2 ms.
class PollingEngine {
  public:
    PollingEngine(device::PlaybackFlags& flags, device::CommandSender& sender)
        : thread_([&flags, &sender, this] {
              while (!stop_) {
                  if (flags.ActionPending()) {
                      sender.SendConsumer(0x00E9);
                      flags.Finish();
                  }
                  std::this_thread::sleep_for(2ms);
              }
          }) {}
    ~PollingEngine() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The pause between two presses, as a hand moves: varied, so that no period lines up.
std::chrono::microseconds PauseAfterPress(int press) {
    return std::chrono::microseconds(500 + 137 * (press % 13));
}

// One thread wakes another through a mutex and a condition variable.
class Baton {
  public:
    void Pass() {
        {
            std::lock_guard lock(mutex_);
            passed_ = true;
        }
        wake_.notify_one();
    }
    // False once Close was called.
    bool Take() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return passed_ || closed_; });
        passed_ = false;
        return !closed_;
    }
    void Close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        wake_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool passed_ = false;
    bool closed_ = false;
};

// The floor under any reader-then-engine design on this machine: the bench thread wakes a
// "reader" thread, which wakes an "engine" thread, which takes the time; nothing else. One
// sample per Sample(), so that it can take turns with the presses it is the floor of and
// see the same load.
class HandOffFloor {
  public:
    HandOffFloor()
        : reader_([this] {
              while (toReader_.Take())
                  toEngine_.Pass();
          }),
          engine_([this] {
              while (toEngine_.Take()) {
                  woke_ = std::chrono::steady_clock::now();
                  done_.Pass();
              }
          }) {}
    ~HandOffFloor() {
        toReader_.Close();
        toEngine_.Close();
        reader_.join();
        engine_.join();
    }
    HandOffFloor(const HandOffFloor&) = delete;
    HandOffFloor& operator=(const HandOffFloor&) = delete;

    void Sample() {
        const auto start = std::chrono::steady_clock::now();
        toReader_.Pass();
        done_.Take();
        samples_.push_back(std::chrono::duration<double, std::micro>(woke_ - start).count());
    }
    bench::Timing Summary() const { return bench::Summarise(samples_); }

  private:
    Baton toReader_, toEngine_, done_;
    std::chrono::steady_clock::time_point woke_;  // handed over through done_'s mutex
    std::vector<double> samples_;
    std::thread reader_;
    std::thread engine_;
};

// Input-to-first-feature latency of each press, from the mouse's own log.
// With `floor`, one floor sample after each press.
std::vector<double> PressLatencies(VirtualMouse& mouse, const std::function<void()>& waitIdle,
                                   int presses, HandOffFloor* floor = nullptr) {
    std::vector<double> samples;
    for (int i = 0; i < presses; ++i) {
        if (floor != nullptr) floor->Sample();
        mouse.ClearRecords();
        mouse.Press(kConsumerButton);
        mouse.WaitForRecords(2, 1s);
        waitIdle();
        mouse.Release(kConsumerButton);
        const auto records = mouse.Records();
        if (records.size() >= 2 && records[0].direction == VirtualMouse::Direction::Input &&
            records[1].direction == VirtualMouse::Direction::Feature) {
            samples.push_back(
                std::chrono::duration<double, std::micro>(records[1].at - records[0].at).count());
        }
        std::this_thread::sleep_for(PauseAfterPress(i));
    }
    return samples;
}

// A plain reader adapter over a link, for the baseline stack.
class LinkSource final : public device::ReadHandleSource {
  public:
    explicit LinkSource(device::DeviceLink& link) : link_(link) {}
    std::shared_ptr<device::HidHandle> WaitForReadHandle(std::stop_token stop,
                                                         const device::HidHandle* stale) override {
        return link_.WaitForReadHandle(stop, stale);
    }
    std::size_t InputReportLength() const override { return link_.ReadSlot().reportLength; }

  private:
    device::DeviceLink& link_;
};

std::map<long, long> ContextSwitchesByThread() {
    std::map<long, long> switches;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        long total = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
        switches[std::stol(task.path().filename().string())] = total;
    }
    return switches;
}

// When each key report (CMD_KEYS) reached the mouse.
std::vector<std::chrono::nanoseconds> KeyReportTimes(
    const std::vector<VirtualMouse::Record>& records) {
    std::vector<std::chrono::nanoseconds> times;
    for (const auto& r : records) {
        if (r.direction == VirtualMouse::Direction::Feature && r.bytes.size() > 1 &&
            r.bytes[1] == 0x15) {
            times.push_back(r.at);
        }
    }
    return times;
}

// Intervals between consecutive key reports against their nominal delays, in microseconds.
std::vector<double> PacingErrors(const std::vector<VirtualMouse::Record>& records) {
    std::vector<double> errors;
    const std::vector<std::chrono::nanoseconds> times = KeyReportTimes(records);
    for (std::size_t i = 1; i < times.size() && i < static_cast<std::size_t>(kMacroSteps); ++i) {
        const double nominal =
            std::max<int>(kStepDelays[(i - 1) % kStepDelays.size()], 15) * 1000.0;
        const double actual =
            std::chrono::duration<double, std::micro>(times[i] - times[i - 1]).count();
        errors.push_back(std::abs(actual - nominal));
    }
    return errors;
}

// How much later than the first step plus the sum of the delays EvenMacro's last step
// reached the mouse, in milliseconds; nothing when the macro did not play whole.
std::optional<double> LastStepLateness(const std::vector<VirtualMouse::Record>& records) {
    const std::vector<std::chrono::nanoseconds> times = KeyReportTimes(records);
    if (times.size() < static_cast<std::size_t>(kMacroSteps)) return std::nullopt;
    const auto span = times[kMacroSteps - 1] - times[0];
    return std::chrono::duration<double, std::milli>(span - (kMacroSteps - 1) * kEvenDelay).count();
}

// Lines of `file` from `offset` on, whole lines only; `offset` moves past them.
std::vector<std::string> NewLines(const fs::path& file, std::streamoff& offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(offset);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // no newline yet: written only in part
        offset += static_cast<std::streamoff>(line.size() + 1);
        lines.push_back(line);
    }
    return lines;
}

// Reads new trace lines until one is a feature report, or `patience` passed; the bench's own
// wait only paces the presses, the latencies come from the trace's times.
bool WaitForFeature(const fs::path& trace, std::streamoff& offset,
                    std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        for (const std::string& line : NewLines(trace, offset)) {
            if (line.find(" feature ") != std::string::npos) return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// trq-gmouse-ctl run on the virtual mouse, in a child process with a scratch runtime folder;
// each press goes through the control pipe. Latencies in microseconds, from the trace: each
// press's input report to the first feature report after it.
std::vector<double> RealProgramLatencies(const fs::path& home, int presses, HandOffFloor& floor) {
    const fs::path work = fs::temp_directory_path() / "trq-bench-ctl";
    fs::remove_all(work);
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all);
    const fs::path trace = work / "trace.log";
    const fs::path control = work / "control";
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
        ::execl(TRQ_CTL_PATH, "trq-gmouse-ctl", "--home", home.c_str(), "--virtual-mouse",
                "--trace", trace.c_str(), "--control", control.c_str(), "run",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::vector<double> samples;
    if (child < 0) return samples;
    std::streamoff offset = 0;
    // The start-up's apply: its reports come first.
    const auto started = std::chrono::steady_clock::now();
    int pipeFd = -1;
    while (pipeFd < 0 && std::chrono::steady_clock::now() - started < 10s) {
        struct stat info {};
        if (::stat(control.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
            pipeFd = ::open(control.c_str(), O_WRONLY | O_CLOEXEC);
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    if (pipeFd >= 0) {
        std::this_thread::sleep_for(500ms);  // the apply is over
        NewLines(trace, offset);
        const auto say = [pipeFd](const std::string& line) {
            return ::write(pipeFd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        };
        const std::string press = "press " + std::to_string(kConsumerButton) + "\n";
        const std::string release = "release " + std::to_string(kConsumerButton) + "\n";
        for (int i = 0; i < presses; ++i) {
            floor.Sample();
            if (!say(press) || !WaitForFeature(trace, offset, 1s) || !say(release)) break;
            std::this_thread::sleep_for(PauseAfterPress(i));
        }
        ::close(pipeFd);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);

    char code[8];
    std::snprintf(code, sizeof code, "%02x", device::kInputCodeBase + kConsumerButton);
    const std::string pressLine = std::string(" input 06 ") + code + " 01";
    std::ifstream in(trace);
    double pressedAt = -1;  // of a press not answered yet
    for (std::string line; std::getline(in, line);) {
        const double at = std::atof(line.c_str());
        if (line.find(pressLine) != std::string::npos) {
            pressedAt = at;
        } else if (pressedAt >= 0 && line.find(" feature ") != std::string::npos) {
            samples.push_back((at - pressedAt) * 1000.0);
            pressedAt = -1;
        }
    }
    fs::remove_all(work);
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const fs::path home = MakeHome(argc > 1 ? argv[1] : TRQ_SHIPPED_DIR);
    const std::string parts = argc > 2 ? argv[2] : "abcde";
    const auto runs = [&](char part) { return parts.find(part) != std::string::npos; };
    constexpr int kPresses = 1560;

    if (runs('a')) {
        // (a) latency
        bench::Timing ours;
        HandOffFloor floor;  // takes turns with the program's presses
        {
            Program program(home);
            ours = bench::Summarise(PressLatencies(
                program.mouse, [&] { program.driver->WaitUntilIdle(1s); }, kPresses, &floor));
        }
        bench::Timing polling;
        {
            Program program(home, false);
            device::PlaybackFlags flags;
            device::DeviceLink link(program.mouse);
            link.FindMouse();
            LinkSource source(link);
            device::InputReader reader(source, flags, [] { return 0; });
            reader.Start();
            device::CommandSender sender(link);
            PollingEngine engine(flags, sender);
            polling = bench::Summarise(PressLatencies(
                program.mouse, [&] { flags.WaitUntilIdle(1s); }, kPresses));
        }
        bench::PrintHeader(
            "(a) input report -> first feature report of its action (target p99 < 250 us)");
        bench::PrintRow("blocking reader, engine waits on a condition", ours);
        bench::PrintRow("polling engine (2 ms), the old design", polling);
        bench::PrintRow("floor: two bare thread hand-offs", floor.Summary());
        bench::PrintSummary("press -> report p99, in-process", bench::Figure(ours.p99Us, "us", 0),
                            "hand-off floor " + bench::Figure(floor.Summary().p99Us, "us", 0),
                            "< 250 us");
    }

    if (runs('b')) {
        // (b) idle wake-ups; the polling pair runs alongside as the baseline
        {
            Program program(home);
            std::atomic<bool> stop{false};
            std::set<long> baselineThreads;
            std::mutex m;
            auto poller = [&] {
                {
                    std::lock_guard lock(m);
                    baselineThreads.insert(static_cast<long>(::syscall(SYS_gettid)));
                }
                while (!stop)
                    std::this_thread::sleep_for(2ms);
            };
            std::thread pollA(poller), pollB(poller);
            std::this_thread::sleep_for(200ms);
            const long self = static_cast<long>(::syscall(SYS_gettid));
            const auto before = ContextSwitchesByThread();
            constexpr double kSeconds = 10;
            std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
            const auto after = ContextSwitchesByThread();
            stop = true;
            pollA.join();
            pollB.join();
            double oursPerSecond = 0, baselinePerSecond = 0;
            int ourThreads = 0;
            for (const auto& [tid, count] : after) {
                const auto it = before.find(tid);
                if (it == before.end() || tid == self)
                    continue;  // the bench's own main thread sleeps
                const double rate = static_cast<double>(count - it->second) / kSeconds;
                if (baselineThreads.count(tid) != 0) {
                    baselinePerSecond += rate;
                } else {
                    oursPerSecond += rate;
                    ++ourThreads;
                }
            }
            std::printf(
                "\n(b) idle wake-ups per second, all threads, mouse attached (target <= 0.1)\n");
            std::printf("%-44s %12.2f  (%d threads)\n", "program (reader + engine)", oursPerSecond,
                        ourThreads);
            std::printf("%-44s %12.2f  (2 threads)\n",
                        "polling reader + engine (2 ms), the old design", baselinePerSecond);
        }
    }

    if (runs('c')) {
        // (c) pacing
        bench::Timing pacingOurs, pacingSleepFor;
        {
            Program program(home);
            program.mouse.ClearRecords();
            program.mouse.Press(kMacroButton);
            program.mouse.Release(kMacroButton);
            std::this_thread::sleep_for(50ms);
            program.driver->WaitUntilIdle(60s);
            pacingOurs = bench::Summarise(PacingErrors(program.mouse.Records()));

            program.driver->StopWorkers();
            device::DeviceLink link(program.mouse);
            link.FindMouse();
            device::CommandSender sender(link);
            program.mouse.ClearRecords();
            const macros::MacroRecord macro = PacingMacro();
            device::HeldKeys held{};
            for (int i = 0; i < kMacroSteps; ++i) {
                held[0] = macro.keys[i].action == 1 ? macro.keys[i].code : 0;
                sender.SendKeys(held);
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::max<int>(macros::StepDelay(macro, i), 15)));
            }
            pacingSleepFor = bench::Summarise(PacingErrors(program.mouse.Records()));
        }
        bench::PrintHeader(
            "(c) macro pacing: |interval - nominal delay|, 200 steps (target median < 300 us)");
        bench::PrintRow("schedule anchored at the macro's start", pacingOurs);
        bench::PrintRow("sleep after each send, the old design", pacingSleepFor);
    }

    if (runs('d')) {
        // (d) lateness, the program and the plain loop taking turns so that both see the same load
        constexpr int kLatenessRounds = 3;
        std::vector<double> latenessOurs, latenessLoop;
        {
            Program program(home);
            macros::UserMacroTable table = program.driver->UserMacros();
            table.records[0] = EvenMacro();
            program.driver->SetUserMacros(table);
            Program bare(home, false);
            device::DeviceLink link(bare.mouse);
            link.FindMouse();
            device::CommandSender sender(link);
            const macros::MacroRecord macro = EvenMacro();
            for (int round = 0; round < kLatenessRounds; ++round) {
                program.mouse.ClearRecords();
                program.mouse.Press(kMacroButton);
                program.mouse.Release(kMacroButton);
                std::this_thread::sleep_for(50ms);
                program.driver->WaitUntilIdle(60s);
                if (const auto late = LastStepLateness(program.mouse.Records())) {
                    latenessOurs.push_back(*late);
                }

                bare.mouse.ClearRecords();
                device::HeldKeys held{};
                auto deadline = std::chrono::steady_clock::now();
                for (int i = 0; i < kMacroSteps; ++i) {
                    held[0] = macro.keys[i].action == 1 ? macro.keys[i].code : 0;
                    sender.SendKeys(held);
                    deadline += kEvenDelay;
                    std::this_thread::sleep_until(deadline);
                }
                if (const auto late = LastStepLateness(bare.mouse.Records())) {
                    latenessLoop.push_back(*late);
                }
            }
        }
        bench::PrintHeader(
            "(d) lateness of the last step of a 200-step macro with 15 ms delays (target <= 2 ms)");
        bench::PrintRow("program (schedule anchored at the start)", bench::Summarise(latenessOurs),
                        "ms");
        bench::PrintRow("plain absolute-deadline loop", bench::Summarise(latenessLoop), "ms");
        const bench::Timing ours = bench::Summarise(latenessOurs);
        const bench::Timing loop = bench::Summarise(latenessLoop);
        bench::PrintSummary("last step of a 200-step macro (15 ms), lateness, worst of 3",
                            bench::Figure(ours.maxUs, "ms"),
                            "deadline loop " + bench::Figure(loop.maxUs, "ms"), "<= 2 ms");
    }

    if (runs('e')) {
        HandOffFloor handOff;  // takes turns with the program's presses
        const bench::Timing real = bench::Summarise(RealProgramLatencies(home, kPresses, handOff));
        const bench::Timing floor = handOff.Summary();
        bench::PrintHeader(
            "(e) the real program (trq-gmouse-ctl run, control pipe, trace): input report -> "
            "first feature report");
        bench::PrintRow("trq-gmouse-ctl run", real);
        bench::PrintRow("floor: two bare thread hand-offs", floor);
        const double ratio = floor.p99Us > 0 ? real.p99Us / floor.p99Us : 0;
        bench::PrintSummary(
            "press -> report p99, trq-gmouse-ctl run",
            bench::Figure(real.p99Us, "us", 0) + " (" + bench::Figure(ratio, "x floor", 2) + ")",
            "hand-off floor " + bench::Figure(floor.p99Us, "us", 0), "<= 1.2x floor");
    }
    fs::remove_all(home);
    return 0;
}
