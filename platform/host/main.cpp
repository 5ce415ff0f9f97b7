#include <QApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "ModuleHost.h"

namespace {
std::atomic<bool> g_interrupted{false};
void onSignal(int)
{
    g_interrupted.store(true);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setApplicationName("ecs-host");
    app.setApplicationDisplayName("Brisold");
    app.setProperty("supportedLanguages", QStringList{"ru-RU", "en-EN", "zh-CN"});

    QString error;
    platform::HostOptions options = platform::ModuleHost::parseArguments(app.arguments(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "ecs-host: %s\n", qPrintable(error));
        std::fprintf(stderr,
                     "usage: ecs-host [--without <module>]... [--config-root <dir>] [--scenario <file>]\n"
                     "                [--replay <log> [--replay-speed <factor>]]\n"
                     "                [--screenshot <png>] [--quit-after <seconds>] [--module <lib>] [--quiet]\n");
        return 2;
    }
    // A voyage or a log that cannot be used ends the start before the module is loaded.
    if (!platform::ModuleHost::checkSources(options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    platform::ModuleHost host(options);
    if (!host.load(&error)) {
        std::fprintf(stderr, "ecs-host: cannot load the module: %s\n", qPrintable(error));
        return 1;
    }
    host.start();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QTimer signalPoll;
    QObject::connect(&signalPoll, &QTimer::timeout, &app, [] {
        if (g_interrupted.load()) {
            QCoreApplication::quit();
        }
    });
    signalPoll.start(100);

    if (options.quitAfterSeconds >= 0) {
        QTimer::singleShot(static_cast<int>(options.quitAfterSeconds * 1000), &app, [&host, &options] {
            if (!options.screenshot.isEmpty()) {
                host.writeScreenshot(options.screenshot);
            }
            QCoreApplication::quit();
        });
    }

    const int rc = app.exec();
    if (options.quitAfterSeconds < 0 && !options.screenshot.isEmpty()) {
        host.writeScreenshot(options.screenshot);
    }
    host.stop();
    return rc;
}
