// The window program at run time, side by side with bare Qt windows that have a tray icon
// (bare_window: without and with one text label): start-up to the window's first paint,
// processor time per pointer move over a control, resident memory, processor time and idle
// wake-ups per second over all threads on each page and hidden.
// Usage: bench_app [--start-up-only | --resident-only] [HOME]
//   HOME: a folder with config.ini, the macro files and skins/ (default: the build's home)
//   Runs on the display it is given; without one it runs itself under xvfb-run, so the
//   window, its shape and the tray icon go through a real X server.
//
// Each measured program is a child process (this binary in a child mode), so start-up
// includes loading and the numbers are the process's own: the real child runs the program's
// own start-up (single instance, core, virtual mouse, skin) exactly as trq-gmouse does.

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/CTRQ_GMouseApp.h"
#include "app/CTRQ_GMouseDlg.h"
#include "bench/BenchTable.h"
#include "bench/ProcessCpu.h"
#include "skin/SkinIndexMap.h"

#ifndef TRQ_BARE_WINDOW_PATH
#define TRQ_BARE_WINDOW_PATH "bare_window"
#endif

namespace {

namespace fs = std::filesystem;
using namespace trq;

constexpr int kStartRuns = 31;
constexpr int kMoves = 300;  // pointer moves per page
constexpr int kIdleSeconds = 10;
constexpr char kTitle[] = "ZQ-K770 GAMING MOUSE";

// --- Children ---

// Says "shown" on stdout once the first paint of a window with the given title is done.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(QString title, bool exitThen) : title_(std::move(title)), exit_(exitThen) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!said_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->isWindow() && widget->windowTitle() == title_) {
                said_ = true;
                // Said once the paint is done and on the screen.
                QTimer::singleShot(0, [exitThen = exit_] {
                    std::printf("shown\ncpu %.3f\n", ProcessCpuMs());
                    std::fflush(stdout);
                    if (exitThen) std::_Exit(0);
                });
            }
        }
        return false;
    }

  private:
    QString title_;
    bool exit_;
    bool said_ = false;
};

QPointF Centre(const skin::SkinRect& r) {
    return {r.x + r.width / 2.0, r.y + r.height / 2.0};
}

void Click(QWidget* window, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Processor time per pointer move, moving between the Save and Apply buttons of the strip
// every page shows; through the window's QWindow, as the display's events come. Each move
// waits for the paint it asked for (a repaint comes a few milliseconds after the request,
// so moves in a row would otherwise share one).
double CpuPerMove(app::CTRQ_GMouseDlg* dialog, int moves) {
    const QPointF save = Centre(dialog->Layouts().main.areas[skin::mainitem::kSave]);
    const QPointF apply = Centre(dialog->Layouts().main.areas[skin::mainitem::kApply]);
    PaintCounter counter;
    dialog->installEventFilter(&counter);
    const double before = ProcessCpuMs();
    for (int i = 0; i < moves; ++i) {
        const QPointF at = i % 2 == 0 ? save : apply;
        const int paints = counter.paints;
        QMouseEvent move(QEvent::MouseMove, at, dialog->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(dialog->windowHandle(), &move);
        QElapsedTimer waited;
        waited.start();
        while (counter.paints == paints && waited.elapsed() < 500) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        QApplication::processEvents();
    }
    const double perMove = (ProcessCpuMs() - before) / moves;
    dialog->removeEventFilter(&counter);
    return perMove;
}

// Lines on stdin steer a resident child: "hide", "show", "page N" (0 Main, 1 Advanced,
// 2 Color: a click on its tab), "moves N" (answered "cpu-per-move MS").
void ListenToStdin(QObject* owner) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            notifier->setEnabled(false);
            return;
        }
        const std::string line(buffer, static_cast<std::size_t>(n));
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() != QString::fromLatin1(kTitle)) continue;
            if (line.starts_with("hide")) w->hide();
            if (line.starts_with("show")) w->show();
            auto* dialog = qobject_cast<app::CTRQ_GMouseDlg*>(w);
            if (dialog == nullptr) continue;
            if (line.starts_with("page")) {
                const int page = std::atoi(line.c_str() + 4);
                Click(dialog,
                      Centre(dialog->Layouts().main.areas[skin::mainitem::kTabMain + page]));
            }
            if (line.starts_with("moves")) {
                std::printf("cpu-per-move %.4f\n", CpuPerMove(dialog, std::atoi(line.c_str() + 5)));
            }
        }
        std::fputs("ok\n", stdout);
        std::fflush(stdout);
    });
}

int RealChild(int argc, char** argv, const std::string& home, bool resident) {
    QApplication application(argc, argv);
    FirstPaint first(QString::fromLatin1(kTitle), !resident);
    application.installEventFilter(&first);
    QObject owner;
    if (resident) ListenToStdin(&owner);
    app::CTRQ_GMouseApp program;
    return program.InitInstance(
        {"trq-gmouse", "--home", QString::fromStdString(home), "--virtual-mouse"});
}

// --- The parent ---

struct ProcessStats {
    long rssKiB = 0;
    double cpuMs = 0;   // on a processor, the threads alive now, since they started
    long switches = 0;  // voluntary + involuntary, over all threads
    int threads = 0;
};

long StatusValue(const fs::path& status, const std::string& key) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return 0;
}

ProcessStats Stats(qint64 pid) {
    ProcessStats stats;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    stats.rssKiB = StatusValue(proc / "status", "VmRSS");
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
        stats.switches += StatusValue(task.path() / "status", "voluntary_ctxt_switches") +
                          StatusValue(task.path() / "status", "nonvoluntary_ctxt_switches");
        // schedstat: the thread's time on a processor in nanoseconds, first.
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns) stats.cpuMs += ns / 1e6;
        ++stats.threads;
    }
    return stats;
}

class Child {
  public:
    Child(const QString& self, const QStringList& args, const QString& runtime,
          const QString& cacheHome) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("XDG_CACHE_HOME", cacheHome);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(self, args);
    }
    ~Child() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Reads lines until `line` (or one starting with it, returned); empty on timeout.
    QByteArray WaitForLine(const char* line, int ms = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            while (process_.canReadLine()) {
                const QByteArray got = process_.readLine().trimmed();
                if (got.startsWith(line)) return got;
            }
            process_.waitForReadyRead(100);
        }
        return {};
    }
    // Returns the answer's line that starts with `answer`, if asked.
    QByteArray Say(const char* line, const char* answer = nullptr) {
        process_.write(line);
        process_.write("\n");
        process_.waitForBytesWritten(1000);
        const QByteArray said = answer != nullptr ? WaitForLine(answer, 60000) : QByteArray();
        WaitForLine("ok", 60000);
        // What the command set off (unmapping, a page's first paint) is over before measuring.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return said;
    }
    qint64 Pid() const { return process_.processId(); }
    bool Finished(int ms) { return process_.waitForFinished(ms); }

  private:
    QProcess process_;
};

struct StartTime {
    double wallMs = -1;  // from starting the child to its window's first finished paint
    double cpuMs = -1;   // the child's processor time (all threads) until then
};

StartTime TimeStart(const QString& self, const QStringList& args, const QString& runtime,
                    const QString& cacheHome) {
    StartTime t;
    QElapsedTimer timer;
    timer.start();
    Child child(self, args, runtime, cacheHome);
    if (child.WaitForLine("shown").isEmpty()) return t;
    t.wallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    t.cpuMs = child.WaitForLine("cpu ").mid(4).toDouble();
    child.Finished(5000);
    return t;
}

struct IdleCost {
    double wakeups = 0;  // per second, over all threads
    double cpuMs = 0;    // processor time per second
};

// What the process costs per second while nobody touches it.
IdleCost Idle(qint64 pid) {
    const ProcessStats before = Stats(pid);
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const ProcessStats after = Stats(pid);
    return {static_cast<double>(after.switches - before.switches) / kIdleSeconds,
            (after.cpuMs - before.cpuMs) / kIdleSeconds};
}

void PrintValue(const std::string& name, double value, const char* unit) {
    std::printf("%-44s %12.2f %12s %12s  %s\n", name.c_str(), value, "", "", unit);
}

int Parent(const std::string& self, fs::path home, bool startOnly, bool residentOnly) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    // A scratch copy: the program writes its settings as it starts.
    const fs::path work = fs::path(scratch.path().toStdString()) / "home";
    fs::copy(home, work, fs::copy_options::recursive);
    const QString runtime = scratch.path() + "/runtime";
    fs::create_directories(runtime.toStdString());
    fs::permissions(runtime.toStdString(), fs::perms::owner_all);
    const QString exe = QString::fromStdString(self);
    const QString bareExe = QStringLiteral(TRQ_BARE_WINDOW_PATH);
    const QStringList real{"--child", "real", QString::fromStdString(work.string())};

    // The program's per-user cache of the skin: one that its first start fills, and for
    // each start without a cache (as after an install or a skin change) an empty one.
    const QString cache = scratch.path() + "/cache";
    const auto emptyCache = [&](int i) {
        return scratch.path() + "/empty-cache-" + QString::number(i);
    };

    // They take turns, so that all see the same load.
    std::vector<double> bareMs, labelMs, realMs, coldMs;
    std::vector<double> bareCpu, labelCpu, realCpu, coldCpu;
    // A timed child ends at its first paint, before the pictures it decodes after that are
    // written to the cache: the cache is filled by a start that stays a while, as a session
    // before this one would have.
    {
        Child filler(exe, {"--child", "real-resident", QString::fromStdString(work.string())},
                     runtime, cache);
        if (filler.WaitForLine("shown").isEmpty()) return 1;
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    for (int i = 0; i < (residentOnly ? 0 : kStartRuns); ++i) {
        const StartTime b = TimeStart(bareExe, {}, runtime, cache);
        const StartTime l = TimeStart(bareExe, {"--label"}, runtime, cache);
        const StartTime r = TimeStart(exe, real, runtime, cache);
        const StartTime c = TimeStart(exe, real, runtime, emptyCache(i));
        coldMs.push_back(c.wallMs);
        coldCpu.push_back(c.cpuMs);
        bareMs.push_back(b.wallMs);
        bareCpu.push_back(b.cpuMs);
        labelMs.push_back(l.wallMs);
        labelCpu.push_back(l.cpuMs);
        realMs.push_back(r.wallMs);
        realCpu.push_back(r.cpuMs);
    }
    if (!residentOnly) {
        // The table's columns say us; these rows are milliseconds.
        const bench::Timing bareT = bench::Summarise(bareMs);
        const bench::Timing labelT = bench::Summarise(labelMs);
        const bench::Timing realT = bench::Summarise(realMs);
        bench::PrintHeader("Window program start-up, process start to the window's first paint");
        bench::PrintRow("bare Qt window with a tray icon", bareT, "ms");
        bench::PrintRow("the same with one text label", labelT, "ms");
        bench::PrintRow("trq-gmouse (virtual mouse, default skin)", realT, "ms");
        bench::PrintRow("trq-gmouse, empty picture cache", bench::Summarise(coldMs), "ms");
        // Each round's starts follow each other closely: their ratio leaves out the machine's
        // drift between rounds, which the ratio of the medians keeps.
        std::vector<double> toLabel;
        std::vector<double> toBare;
        for (std::size_t i = 0; i < realMs.size(); ++i) {
            if (realMs[i] <= 0 || labelMs[i] <= 0 || bareMs[i] <= 0) continue;
            toLabel.push_back(realMs[i] / labelMs[i]);
            toBare.push_back(realMs[i] / bareMs[i]);
        }
        const double labelRatio = bench::Percentile(toLabel, 0.5);
        const double bareRatio = bench::Percentile(toBare, 0.5);
        PrintValue("ratio to the label window, round by round (<= 1.2)", labelRatio, "x");
        PrintValue("ratio to the bare window, round by round (<= 1.5)", bareRatio, "x");
        PrintValue("the same from the medians, to the label window",
                   realT.medianUs / labelT.medianUs, "x");
        PrintValue("the same from the medians, to the bare window", realT.medianUs / bareT.medianUs,
                   "x");
        bench::PrintRow("processor time until then, bare", bench::Summarise(bareCpu), "ms");
        bench::PrintRow("processor time until then, label", bench::Summarise(labelCpu), "ms");
        bench::PrintRow("processor time until then, trq-gmouse", bench::Summarise(realCpu), "ms");
        bench::PrintRow("the same, empty picture cache", bench::Summarise(coldCpu), "ms");
        bench::PrintSummary("exec -> first paint, median of " + std::to_string(kStartRuns),
                            bench::Figure(realT.medianUs, "ms", 1) + " (" +
                                bench::Figure(labelRatio, "x label", 2) + ", " +
                                bench::Figure(bareRatio, "x bare", 2) + ", round by round)",
                            "label " + bench::Figure(labelT.medianUs, "ms", 1) + ", bare " +
                                bench::Figure(bareT.medianUs, "ms", 1),
                            "<= 1.2x label, <= 1.5x bare");
    }
    if (startOnly) return 0;

    std::printf(
        "\nResident, idle for %d s each (targets: <= 45 MiB on every page, <= 2 ms CPU/s,\n"
        "<= 0.1 wake-ups/s; the LED preview runs only while the Color page is shown)\n",
        kIdleSeconds);
    std::printf("%-44s %12s %12s %12s %12s\n", "program and state", "RSS MiB", "wake-ups/s",
                "CPU ms/s", "threads");
    std::printf("%s\n", std::string(107, '-').c_str());
    double worstRss = 0;  // trq-gmouse, over its pages
    double colorCpu = 0;  // trq-gmouse's Color page
    double colorWakeups = 0;
    const auto row = [&](const char* name, qint64 pid, bool ours) {
        const IdleCost cost = Idle(pid);
        const ProcessStats s = Stats(pid);
        const double rss = static_cast<double>(s.rssKiB) / 1024.0;
        if (ours) worstRss = std::max(worstRss, rss);
        std::printf("%-44s %12.1f %12.2f %12.2f %12d\n", name, rss, cost.wakeups, cost.cpuMs,
                    s.threads);
        std::fflush(stdout);
        return cost;
    };
    double labelPerMove = 0;
    {
        Child child(bareExe, {"--label", "--resident"}, runtime, cache);
        if (child.WaitForLine("shown").isEmpty()) return 1;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        row("bare Qt window with a label, shown", child.Pid(), false);
        labelPerMove = child.Say(("moves " + std::to_string(kMoves)).c_str(), "cpu-per-move")
                           .mid(13)
                           .toDouble();
        child.Say("hide");
        row("bare Qt window with a label, hidden", child.Pid(), false);
    }
    std::vector<double> realPerMove;
    {
        Child child(exe, {"--child", "real-resident", QString::fromStdString(work.string())},
                    runtime, cache);
        if (child.WaitForLine("shown").isEmpty()) return 1;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const char* pages[] = {"trq-gmouse, Main page", "trq-gmouse, Advanced page",
                               "trq-gmouse, Color page (LED preview)"};
        for (int page = 0; page < 3; ++page) {
            child.Say(("page " + std::to_string(page)).c_str());
            const IdleCost cost = row(pages[page], child.Pid(), true);
            if (page == 2) {
                colorCpu = cost.cpuMs;
                colorWakeups = cost.wakeups;
            }
            realPerMove.push_back(
                child.Say(("moves " + std::to_string(kMoves)).c_str(), "cpu-per-move")
                    .mid(13)
                    .toDouble());
        }
        child.Say("page 0");
        child.Say("hide");
        row("trq-gmouse, hidden", child.Pid(), true);
    }

    std::printf("\nProcessor time per pointer move over a control (%d moves%s)\n", kMoves,
                ", on each of the three pages for trq-gmouse");
    const double realMove = (realPerMove[0] + realPerMove[1] + realPerMove[2]) /
                            static_cast<double>(realPerMove.size());
    PrintValue("bare Qt window, on and off its label", labelPerMove, "ms");
    PrintValue("trq-gmouse, between Save and Apply (mean)", realMove, "ms");
    PrintValue("ratio (target <= 1.5)", labelPerMove > 0 ? realMove / labelPerMove : 0, "x");
    bench::PrintSummary(
        "CPU per pointer move over a control (" + std::to_string(kMoves) + " x 3 pages)",
        bench::Figure(realMove, "ms", 3) + " (" +
            bench::Figure(labelPerMove > 0 ? realMove / labelPerMove : 0, "x label", 2) + ")",
        "label window " + bench::Figure(labelPerMove, "ms", 3), "<= 1.5x label");
    bench::PrintSummary("Color page: LED preview; RSS, worst page",
                        bench::Figure(colorCpu, "ms CPU/s", 1) + ", " +
                            bench::Figure(colorWakeups, "wake-ups/s", 1) + ", " +
                            bench::Figure(worstRss, "MiB", 1),
                        "-", "<= 2 ms CPU/s, <= 45 MiB");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--child") {
        const std::string home = args.size() >= 3 ? args[2] : "";
        if (args[1] == "real") return RealChild(argc, argv, home, false);
        if (args[1] == "real-resident") return RealChild(argc, argv, home, true);
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && std::getenv("TRQ_BENCH_XVFB") == nullptr) {
        // No display: the same run on a virtual X server.
        setenv("TRQ_BENCH_XVFB", "1", 1);
        std::vector<char*> command{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1024x768x24")};
        for (int i = 0; i < argc; ++i)
            command.push_back(argv[i]);
        command.push_back(nullptr);
        ::execvp("xvfb-run", command.data());
        std::cerr << "bench_app: no display and no xvfb-run; set DISPLAY\n";
        return 1;
    }
    std::vector<std::string> rest;
    bool startOnly = false;
    bool residentOnly = false;
    for (const std::string& arg : args) {
        if (arg == "--start-up-only") {
            startOnly = true;
        } else if (arg == "--resident-only") {
            residentOnly = true;
        } else {
            rest.push_back(arg);
        }
    }
    const fs::path home = rest.empty() ? fs::path(TRQ_HOME_DIR) : fs::path(rest[0]);
    if (!fs::exists(home / "skins" / "main_mask.jpg")) {
        std::cerr << "bench_app: no skin in " << home << " (build the skin first)\n";
        return 1;
    }
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);  // QProcess needs an event dispatcher
    return Parent(fs::canonical("/proc/self/exe").string(), home, startOnly, residentOnly);
}
