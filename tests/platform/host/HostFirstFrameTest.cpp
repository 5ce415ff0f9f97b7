#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The host tells the first frame its window swaps once the module's chart scenes are ready, in
// one line and once only, what a measure of the start waits for. The voyage's data flows only
// after some frames more, so by its line the window has drawn past the first frame.
TEST(HostFirstFrame, TheFirstFrameAfterTheScenesAreReadyIsToldOnce)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(ECS_HOST_PROGRAM, {"--config-root", config.path(), "--scenario",
                                  ECS_SOURCE_DIR "/platform/sensors/scenarios/tarnvik-approach.json"});
    ASSERT_TRUE(host.waitForStarted(30000)) << host.errorString().toStdString();

    const QByteArray scenesReady = "Chart scenes ready";
    const QByteArray firstFrame = "[Host] first frame after the chart scenes are ready";
    const QByteArray sailing = "[Host] sailing the scenario";
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!(output.contains(firstFrame) && output.contains(sailing)) && clock.elapsed() < 120000 &&
           host.state() == QProcess::Running) {
        host.waitForReadyRead(1000);
        output += host.readAll();
    }
    host.terminate();
    EXPECT_TRUE(host.waitForFinished(60000));
    output += host.readAll();

    ASSERT_TRUE(output.contains(firstFrame)) << output.right(4000).toStdString();
    EXPECT_EQ(output.count(firstFrame), 1) << output.right(4000).toStdString();
    EXPECT_LT(output.indexOf(scenesReady), output.indexOf(firstFrame)) << output.right(4000).toStdString();
}

} // namespace
