#include <QProcess>
#include <QProcessEnvironment>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Without an OpenGL context the chart scenes cannot render: the host says so in one line, with
// the way to start under Xvfb, and ends with an error status instead of aborting.
TEST(HostProgram, WithoutOpenGLItExplainsAndEndsWithAnError)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(ECS_HOST_PROGRAM, {"--config-root", config.path(), "--quit-after", "5", "--quiet"});
    ASSERT_TRUE(host.waitForFinished(60000));

    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(host.exitCode(), 0);
    const QString errors = QString::fromUtf8(host.readAllStandardError());
    QStringList lines;
    for (const QString& line : errors.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains("OpenGL")) {
            lines << line;
        }
    }
    ASSERT_EQ(lines.size(), 1) << errors.toStdString();
    EXPECT_TRUE(lines.first().contains("chart scenes need OpenGL")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("xvfb-run -a ecs-host --config-root")) << lines.first().toStdString();
    // The module was never started.
    EXPECT_TRUE(QDir(config.path()).isEmpty());
}

// Without the chart engine there are no scenes to draw: the host starts on a platform without
// OpenGL, loads the module, which says it has no chart engine, and ends when told.
TEST(HostProgram, WithoutTheChartEngineItNeedsNoOpenGLAndTheModuleSaysSo)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess host;
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(ECS_HOST_PROGRAM, {"--without", "chart-engine", "--config-root", config.path(), "--quit-after", "3"});
    ASSERT_TRUE(host.waitForFinished(120000)) << "the host did not end within 120 s of --quit-after 3";

    const QString output = QString::fromUtf8(host.readAll());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(host.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("need OpenGL")) << output.toStdString();
    QStringList fatal;
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains("Failed to load SDK")) {
            fatal << line;
        }
    }
    ASSERT_EQ(fatal.size(), 1) << output.toStdString();
    EXPECT_TRUE(fatal.first().contains("FATAL")) << fatal.first().toStdString();
}

} // namespace
