#include <QApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtWebEngine/qtwebengineglobal.h>
#include <QtWebView/QtWebView>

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

// The chart scenes render with OpenGL only. Without a context Qt Quick aborts the process at the
// first frame, so a platform that gives none (offscreen, or no display) is refused up front when
// there are scenes to draw: without the chart engine the module shows no window.
bool openGLAvailable()
{
    // The web engine had the application make the context every other one shares with; where
    // there is one, the platform gives contexts, and a second to find that out would cost
    // another creation.
    if (const QOpenGLContext* shared = QOpenGLContext::globalShareContext(); shared != nullptr && shared->isValid()) {
        return true;
    }
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QOpenGLContext probe;
    probe.setFormat(format);
    return probe.create();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The help pages show the manuals in a web view, whose engine must start before the
    // application object.
    QtWebEngine::initialize();
    // So does the route print preview's web view.
    QtWebView::initialize();
    QApplication app(argc, argv);
    app.setApplicationName("ecs-host");
    app.setApplicationVersion(QStringLiteral(ECS_HOST_VERSION));
    app.setApplicationDisplayName("Brisold");
    app.setProperty("supportedLanguages", QStringList{"ru-RU", "en-EN", "zh-CN"});

    QString error;
    platform::HostOptions options = platform::ModuleHost::parseArguments(app.arguments(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "ecs-host: %s\n", qPrintable(error));
        std::fprintf(stderr,
                     "usage: ecs-host [--without <module>]... [--config-root <dir>] [--scenario <file>]\n"
                     "                [--replay <log> [--replay-speed <factor>]]\n"
                     "                [--screenshot <png>] [--quit-after <seconds>] [--module <lib>] [--quiet]\n"
                     "                [--routes-db postgresql://[user@]host[:port]/dbname] [--seed-route <file.rtz>]\n"
                     "                [--own-sfi <SFI>] [--peer-socket <path>] [--link-peer <SFI>=<path>]... [--drive <qml>]\n"
                     "                [--radar-reports-every <ms>] [--bridge-peers <n>] [--bridge-master-after <seconds>]\n");
        return 2;
    }
    // A voyage or a log that cannot be used ends the start before the module is loaded.
    if (!platform::ModuleHost::checkSources(options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    if (options.without.count("chart-engine") == 0 && !openGLAvailable()) {
        std::fprintf(stderr,
                     "ecs-host: the chart scenes need OpenGL, and the Qt platform \"%s\" gives no OpenGL context;"
                     " start under Xvfb instead, for example: QT_QPA_PLATFORM=xcb xvfb-run -a ecs-host %s\n",
                     qPrintable(QGuiApplication::platformName()), qPrintable(app.arguments().mid(1).join(' ')));
        return 3;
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
