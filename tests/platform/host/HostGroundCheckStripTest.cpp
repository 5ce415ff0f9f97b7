/*
 * Starts the host program once as a child process with a QML driver, then judges the layout from
 * what the driver printed. The driver logs one GCSTRIP line for each of two strip widths and saves
 * a picture with it; layoutIn() turns such a line into a Layout. The numbers are compared only
 * after the process has ended with code 0 and both lines were found, so a driver that gets stuck
 * halfway fails the test before any width is judged.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The grounding-check strip in the running console, sailing the bundled approach: a driver
// reads the heading scale's label layout in the side panel and, after a click has moved the
// strip up over the chart, at that width, and pictures both.
const char* const kHostGroundCheckStripDriver = R"(
import QtQuick 2.15
Timer {
    property int phase: 0
    interval: 300; repeat: true; running: true
    function report(where, strip, scale) {
        console.log("GCSTRIP " + where + " width=" + strip.width + " step=" + scale.labelStep
                    + " size=" + scale.labelPixelSize + " label=" + scale.labelWidth.toFixed(1)
                    + " gap=" + scale.labelGap + " spacing=" + (scale.labelStep * scale.pixelsPerDegree).toFixed(1))
    }
    onTriggered: {
        var strip = Driver.item("groundCheckWidget")
        var scale = Driver.item("groundCheckScale")
        if (strip === null || scale === null || !scale.visible)
            return
        if (phase === 0) {
            report("side", strip, scale)
            Driver.screenshot("%1/gc-strip-side-panel.png")
            if (Driver.click(strip))
                phase = 1
        } else if (phase === 1 && strip.width > 400) {
            report("top", strip, scale)
            Driver.screenshot("%1/gc-strip-over-the-chart.png")
            phase = 2
            Qt.quit()
        }
    }
}
)";

struct Layout {
    double width = 0, label = 0, gap = 0, spacing = 0;
    int step = 0;
};

// Finds the first line for `where` and fills `out` from it. When no line matches it returns false
// and leaves `out` untouched, so callers assert on the result before they use the numbers.
bool layoutIn(const QString& output, const QString& where, Layout& out)
{
    const QRegularExpression line("GCSTRIP " + where +
                                  R"( width=([\d.]+) step=(\d+) size=(\d+) label=([\d.]+) gap=([\d.]+) spacing=([\d.]+))");
    const QRegularExpressionMatch match = line.match(output);
    if (!match.hasMatch()) {
        return false;
    }
    out.width = match.captured(1).toDouble();
    out.step = match.captured(2).toInt();
    // Group 3 is the font size, which the pattern has to match but the layout does not keep, hence
    // the jump from 2 to 4.
    out.label = match.captured(4).toDouble();
    out.gap = match.captured(5).toDouble();
    out.spacing = match.captured(6).toDouble();
    return true;
}

TEST(HostGroundCheckStrip, TheHeadingLabelsFitInTheSidePanelAndOverTheChart)
{
    QTemporaryDir dir;
    const QString pictures = qEnvironmentVariableIsSet("ECS_SCREENSHOT_DIR") ? qEnvironmentVariable("ECS_SCREENSHOT_DIR")
                                                                             : dir.path();
    const QString driver = dir.filePath("strip.qml");
    QFile file(driver);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both %1 marks in the driver take the same directory, as arg() replaces every occurrence of
    // the lowest-numbered mark.
    file.write(QString::fromLatin1(kHostGroundCheckStripDriver).arg(pictures).toUtf8());
    file.close();

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ECS_SYSTEM_ROOT", dir.filePath("system"));
    host.setProcessEnvironment(environment);
    // Merging puts both streams of the child into the one readAll() below, whichever of them
    // console.log writes to.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(ECS_HOST_PROGRAM, {"--config-root", dir.filePath("config"), "--scenario", ECS_SCENARIO, "--drive", driver,
                                  "--quit-after", "120", "--quiet"});
    ASSERT_TRUE(host.waitForFinished(180000));
    const QString output = QString::fromUtf8(host.readAll());
    ASSERT_EQ(host.exitCode(), 0) << output.toStdString();

    Layout side;
    Layout top;
    ASSERT_TRUE(layoutIn(output, "side", side)) << output.toStdString();
    ASSERT_TRUE(layoutIn(output, "top", top)) << output.toStdString();
    EXPECT_LT(side.width, 200);
    EXPECT_GT(top.width, 400);
    for (const Layout& at : {side, top}) {
        // A label and its gap must fit into the distance from one label to the next: with step 20
        // at 3 pixels per degree that is 60.0, so a label of 45.0 with a gap of 8 passes and one
        // of 55.0 does not.
        EXPECT_LE(at.label + at.gap, at.spacing) << "at " << at.width << " px";
    }
    EXPECT_GT(side.step, 20) << "the narrow panel writes fewer labels";
    EXPECT_EQ(top.step, 20) << "over the chart every 20 degrees";
    for (const char* name : {"gc-strip-side-panel.png", "gc-strip-over-the-chart.png"}) {
        EXPECT_FALSE(QImage(pictures + "/" + name).isNull()) << name;
    }
}

} // namespace
