#include "app/DisplayOpenGuard.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string_view>
#include <vector>

namespace trq::app {
namespace {

// A message and its context (the context's strings are Qt's own literals: they outlive
// the guard).
struct Held {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// The guard's state while it exists. Qt's own threads, started meanwhile, may log too.
std::mutex heldMutex;
std::vector<Held>* held = nullptr;  // under heldMutex

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::unique_lock lock(heldMutex);
    if (held == nullptr) {
        // A thread that came in while the guard went: the handler in place now takes it.
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
    if (type != QtFatalMsg) {
        held->push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    // The reason Qt gave before giving up: "could not connect to display :9" rather than
    // what it concluded from it, else the first word of its platform layer.
    QString reason;
    for (const Held& message : *held) {
        const bool platform =
            message.category != nullptr && std::string_view(message.category).starts_with("qt.qpa");
        if (message.text.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) {
            reason = message.text;
            break;
        }
        if (platform && reason.isEmpty()) reason = message.text;
    }
    std::cerr << NoDisplayMessage(reason.trimmed().toStdString(), Env("DISPLAY"),
                                  Env("WAYLAND_DISPLAY"), Env("QT_QPA_PLATFORM"))
              << std::flush;
    // Nothing else was started yet: no mouse, no file, nothing to say goodbye to.
    std::_Exit(1);
}

}  // namespace

DisplayOpenGuard::DisplayOpenGuard() {
    {
        std::lock_guard lock(heldMutex);
        held = new std::vector<Held>;
    }
    previous_ = qInstallMessageHandler(&Hold);
}

DisplayOpenGuard::~DisplayOpenGuard() {
    qInstallMessageHandler(previous_);
    std::lock_guard lock(heldMutex);
    for (const Held& message : *held) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        if (previous_ != nullptr) {
            previous_(message.type, context, message.text);
        } else {
            qt_message_output(message.type, context, message.text);
        }
    }
    delete held;
    held = nullptr;
}

std::string NoDisplayMessage(const std::string& qtReason, const std::string& display,
                             const std::string& waylandDisplay, const std::string& platform) {
    const auto shown = [](const std::string& value) {
        return value.empty() ? std::string("unset") : "\"" + value + "\"";
    };
    std::string text = "trq-gmouse: no display to show the window on (DISPLAY " + shown(display) +
                       ", WAYLAND_DISPLAY " + shown(waylandDisplay);
    if (!platform.empty()) text += ", QT_QPA_PLATFORM \"" + platform + "\"";
    text += ")";
    if (!qtReason.empty()) text += ": " + qtReason;
    text +=
        ".\nStart it inside a desktop session, or point DISPLAY at a running X server "
        "(QT_QPA_PLATFORM=offscreen runs it without a display).\n";
    return text;
}

}  // namespace trq::app
