// The baselines bench_app measures the window program against: a bare Qt window of the same
// size with a tray icon, and with --label one text label. A program of its own, linking Qt
// Widgets alone, so its start-up loads no more than a plain Qt program does.
// Usage: bare_window [--label] [--resident]
//   Says "shown" and "cpu MS" (processor time so far) on stdout once its first paint is
//   done; without --resident it then exits. A resident one takes lines on stdin: "hide",
//   "show", "moves N" (N pointer moves on and off the label, answered "cpu-per-move MS");
//   each answered "ok".

#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ProcessCpu.h"

namespace {

constexpr char kTitle[] = "ZQ-K770 GAMING MOUSE";

class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* window, bool exitThen) : window_(window), exit_(exitThen) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!said_ && watched == window_ && event->type() == QEvent::Paint) {
            said_ = true;
            QTimer::singleShot(0, [exitThen = exit_] {
                std::printf("shown\ncpu %.3f\n", ProcessCpuMs());
                std::fflush(stdout);
                if (exitThen) std::_Exit(0);
            });
        }
        return false;
    }

  private:
    QWidget* window_;
    bool exit_;
    bool said_ = false;
};

// Through the window's QWindow, as the display's events come: enter, leave and hover follow.
void MovePointer(QWidget* window, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->windowHandle(), &move);
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    bool withLabel = false;
    bool resident = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--label") == 0) withLabel = true;
        if (std::strcmp(argv[i], "--resident") == 0) resident = true;
    }
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromLatin1(kTitle));
    window.resize(800, 620);
    FirstPaint first(&window, !resident);
    window.installEventFilter(&first);
    QLabel* label = nullptr;
    if (withLabel) {
        label = new QLabel(QStringLiteral("Apply"), &window);
        // A control that shows the pointer over it, as the window program's buttons do.
        label->setStyleSheet(QStringLiteral("QLabel:hover { color: #c00000; }"));
        label->setGeometry(300, 560, 120, 30);
    }
    QPixmap icon(32, 32);
    icon.fill(QColor(0x20, 0x80, 0xc0));
    QSystemTrayIcon tray{QIcon(icon)};
    tray.show();
    window.show();
    if (!resident) return QApplication::exec();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        const std::string line(buffer, static_cast<std::size_t>(n));
        if (line.starts_with("hide")) window.hide();
        if (line.starts_with("show")) window.show();
        if (line.starts_with("moves")) {
            const int moves = std::max(1, std::atoi(line.c_str() + 5));
            const QPointF on =
                label != nullptr ? QPointF(label->geometry().center()) : QPointF(360, 575);
            const QPointF off = on + QPointF(200, 0);
            const double before = ProcessCpuMs();
            for (int i = 0; i < moves; ++i)
                MovePointer(&window, i % 2 == 0 ? on : off);
            std::printf("cpu-per-move %.4f\n", (ProcessCpuMs() - before) / moves);
        }
        std::fputs("ok\n", stdout);
        std::fflush(stdout);
    });
    return QApplication::exec();
}
