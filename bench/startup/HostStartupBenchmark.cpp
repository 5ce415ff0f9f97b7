// Start-up of the console as a person starts it: ecs-host as a process of its own, from the
// moment it is started to the module's chart scenes being ready (the module's "Chart scenes
// ready" line) and to the first frame the window swaps after that (the host's line). A first
// start has a new configuration root and a new cache folder, as on a console's first boot; a
// second start finds both as the first start left them.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

constexpr int kStartTimeoutMs = 60000;
const QByteArray kScenesReadyLine = "Chart scenes ready";
const QByteArray kFirstFrameLine = "[Host] first frame after the chart scenes are ready";

struct HostStart {
    std::optional<double> toScenesReadyMs;
    // What the host's threads had run on a processor by then: on a busy machine the wall time
    // grows with the load, this much less.
    std::optional<double> cpuToScenesReadyMs;
    std::optional<double> toFirstFrameMs;
    QString failure;
};

// The time the threads of process `pid` have run on a processor, from Linux's per-thread
// scheduler statistics; nullopt where they cannot be read.
std::optional<double> processorTimeMs(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty()) {
        return std::nullopt;
    }
    double total = 0;
    for (const QString& thread : threads) {
        QFile stats(tasks + "/" + thread + "/schedstat");
        if (stats.open(QIODevice::ReadOnly)) {
            total += stats.readAll().split(' ').value(0).toDouble() / 1e6;
        }
    }
    return total;
}

// Starts the host on `root`, waits (blocking on its output) for the two lines, then ends it
// and waits for it to go.
HostStart startHost(const QString& root)
{
    HostStart result;
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The run-time QML cache lies with the root, so that a first start finds none.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + "/cache");
    environment.remove(QStringLiteral("ECS_SYSTEM_ROOT"));
    if (environment.value(QStringLiteral("QT_QPA_PLATFORM")) == QLatin1String("offscreen")) {
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.setStandardOutputFile(QProcess::nullDevice());

    QEventLoop loop;
    QElapsedTimer clock;
    QByteArray pending;
    QObject::connect(&host, &QProcess::readyReadStandardError, &loop, [&] {
        pending += host.readAllStandardError();
        int end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (!result.toScenesReadyMs && line.contains(kScenesReadyLine)) {
                result.toScenesReadyMs = clock.nsecsElapsed() / 1e6;
                result.cpuToScenesReadyMs = processorTimeMs(host.processId());
            } else if (result.toScenesReadyMs && !result.toFirstFrameMs && line.contains(kFirstFrameLine)) {
                result.toFirstFrameMs = clock.nsecsElapsed() / 1e6;
                loop.quit();
            }
        }
    });
    QObject::connect(&host, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&] {
        result.failure = QStringLiteral("ecs-host ended before its first frame: ") + pending.right(2000);
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        result.failure = QStringLiteral("ecs-host drew no frame after its scenes were ready in time");
        loop.quit();
    });

    const QStringList arguments{QStringLiteral("--config-root"), root,
                                QStringLiteral("--scenario"), QStringLiteral(ECS_SOURCE_DIR "/platform/sensors/scenarios/tarnvik-approach.json"),
                                QStringLiteral("--seed-route"), QStringLiteral(ECS_SOURCE_DIR "/platform/host/demo/routes/Tarnvik_approach.rtz")};
    timeout.start(kStartTimeoutMs);
    clock.start();
    host.start(QStringLiteral(ECS_HOST_PROGRAM), arguments);
    if (!host.waitForStarted(kStartTimeoutMs)) {
        result.failure = QStringLiteral("ecs-host did not start: ") + host.errorString();
        return result;
    }
    if (result.failure.isEmpty() && !result.toFirstFrameMs) {
        loop.exec();
    }
    timeout.stop();
    QObject::disconnect(&host, nullptr, &loop, nullptr);
    if (host.state() != QProcess::NotRunning) {
        host.terminate();
        if (!host.waitForFinished(30000)) {
            host.kill();
            host.waitForFinished(5000);
        }
    }
    return result;
}

// range(0): 0 a first start on a new root, 1 a second start on the root a first start left.
void BM_HostStartup(benchmark::State& state)
{
    const bool second = state.range(0) == 1;
    double toScenesReady = 0;
    double toFirstFrame = 0;
    double cpuToScenesReady = 0;
    double fastestToScenesReady = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        if (second) {
            const HostStart first = startHost(root.path());
            if (!first.failure.isEmpty()) {
                state.SkipWithError(first.failure.toStdString().c_str());
                break;
            }
        }
        const HostStart start = startHost(root.path());
        if (!start.failure.isEmpty() || !start.toScenesReadyMs || !start.toFirstFrameMs) {
            state.SkipWithError(start.failure.toStdString().c_str());
            break;
        }
        toScenesReady += *start.toScenesReadyMs;
        toFirstFrame += *start.toFirstFrameMs;
        cpuToScenesReady += start.cpuToScenesReadyMs.value_or(0);
        fastestToScenesReady = fastestToScenesReady == 0 ? *start.toScenesReadyMs
                                                         : std::min(fastestToScenesReady, *start.toScenesReadyMs);
        state.SetIterationTime(*start.toScenesReadyMs / 1000.0);
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs > 0) {
        state.counters["to_scenesReady_ms"] = toScenesReady / runs;
        state.counters["to_first_frame_ms"] = toFirstFrame / runs;
        state.counters["cpu_to_scenesReady_ms"] = cpuToScenesReady / runs;
        state.counters["fastest_to_scenesReady_ms"] = fastestToScenesReady;
    }
}
BENCHMARK(BM_HostStartup)->ArgName("second_start")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
