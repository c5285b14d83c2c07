// trq-gmouse: the window program.

#include <QApplication>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/AppOptions.h"
#include "app/CTRQ_GMouseApp.h"
#include "app/DisplayOpenGuard.h"
#include "app/StopRequest.h"
#include "platform/TerminationSignals.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        // Before the application object, which needs a display.
        if (arg == "-h" || arg == "--help") {
            std::cout << trq::app::AppUsage();
            return 0;
        }
    }
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    if (const auto platform = trq::app::ForcedQtPlatform(env, args)) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    }
    // Until the application object is made nothing is open that would need closing, and
    // opening the display may wait for ever on an X server that takes the connection and
    // never answers: a termination signal then ends the program at once.
    static std::atomic<bool> applicationMade{false};
    // Before any thread starts (Qt starts some), so every thread leaves the signals to it.
    // Ending the session or a kill then ends the program like Exit Driver.
    auto termination = trq::platform::CatchTerminationSignals([](int) {
        if (!applicationMade.load()) std::_Exit(0);
        trq::app::CTRQ_GMouseApp::RequestExit();
    });
    std::unique_ptr<QApplication> application;
    {
        trq::app::DisplayOpenGuard noDisplayEndsClearly;
        application = std::make_unique<QApplication>(argc, argv);
    }
    applicationMade.store(true);
    QApplication::setApplicationName(QStringLiteral("trq-gmouse"));
    trq::app::StopRequest::SetApplicationExists(true);
    trq::app::CTRQ_GMouseApp app;
    const int code = app.InitInstance(QApplication::arguments());
    termination.reset();  // no signal handler runs past this point
    trq::app::StopRequest::SetApplicationExists(false);
    application.reset();
    return code;
}
