/*
 * Loads small pages into two web views of the running host and checks script result, pixels and
 * load progress. A 250 ms timer moves the driver through its phases; in phases 3 and 5 it waits
 * for callbacks, the script's result and the canvas paint, which set the next phase themselves.
 * While the colour read is wrong, phases 4 and 5 repeat with a new picture. The host is started
 * once for the suite and the tests only read what the run logged and saved, so they do not depend
 * on each other's order.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QStringList>

#include "DrivenHost.h"

namespace {

// Opens the "Help" page, whose manual view is a web view, and shows a page of one colour in it:
// the page's script runs and the window shows the page's colour where the view is, drawn with
// the OpenGL context the engine shares with the window. The driver reads the window's picture
// back through a canvas until the view shows the page, or gives up. Then it shows a page in the
// route print preview's web view.
const char* const kHostHelpPageDriver = R"QML(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property int shots: 0
    property string shot: ""
    property string shotUrl: ""
    property var centre: null
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function finish() {
        console.log("DONE")
        driver.phase = 9
        Driver.quit()
    }
    Canvas {
        id: reader
        width: 1
        height: 1
        onImageLoaded: requestPaint()
        onPaint: {
            if (driver.shotUrl === "" || !isImageLoaded(driver.shotUrl))
                return
            var context = getContext("2d")
            context.drawImage(driver.shotUrl, driver.centre.x, driver.centre.y, 1, 1, 0, 0, 1, 1)
            var pixel = context.getImageData(0, 0, 1, 1).data
            var colour = pixel[0] + "," + pixel[1] + "," + pixel[2]
            driver.check("view.colour", colour)
            if (colour === "255,0,255") {
                driver.check("view.shot", driver.shot)
                driver.phase = 6
            } else {
                driver.phase = 4
            }
        }
    }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.phase < 9 && Date.now() - driver.startedAt > 150000) {
                driver.check("gave.up", "in phase " + driver.phase)
                driver.finish()
                return
            }
            if (driver.phase === 0) {
                var basement = Driver.item("basement")
                if (!basement)
                    return
                basement.showBasementWidget("Help", true)
                driver.phase = 1
            } else if (driver.phase === 1) {
                var view = Driver.item("helpView")
                if (!view || !view.visible || view.width <= 0)
                    return
                view.url = "data:text/html,<html><body style='margin:0;background:%23ff00ff'></body></html>"
                driver.phase = 2
            } else if (driver.phase === 2) {
                var loaded = Driver.item("helpView")
                if (loaded.loading || loaded.loadProgress < 100)
                    return
                driver.phase = 3
                loaded.runJavaScript("getComputedStyle(document.body).backgroundColor", function(result) {
                    driver.check("page.background", result)
                    var rect = Driver.rectOf(Driver.item("helpView"))
                    driver.centre = Qt.point(Math.round(rect.x + rect.width / 2), Math.round(rect.y + rect.height / 2))
                    driver.check("view.centre", driver.centre.x + "," + driver.centre.y)
                    driver.phase = 4
                })
            } else if (driver.phase === 4) {
                // Each picture under a name of its own: the canvas keeps what it loaded once.
                driver.shot = "%SHOTS%/help_page_" + (++driver.shots) + ".png"
                if (!Driver.screenshot(driver.shot))
                    return
                driver.phase = 5
                driver.shotUrl = "file://" + driver.shot
                reader.loadImage(driver.shotUrl)
            } else if (driver.phase === 6) {
                // The route print preview's web view, the other one of the console.
                Driver.item("basement").showBasementWidget("Routes", true)
                if (!Driver.item("routesWidget"))
                    return
                RoutesListModel.widgetMode = 9
                driver.phase = 7
            } else if (driver.phase === 7) {
                var preview = Driver.item("printPreview")
                if (!preview || !preview.visible || preview.width <= 0)
                    return
                preview.url = "data:text/html,<html><body>preview</body></html>"
                driver.phase = 8
            } else if (driver.phase === 8) {
                var shown = Driver.item("printPreview")
                if (shown.loading || shown.loadProgress < 100)
                    return
                driver.check("preview.loaded", shown.loadProgress)
                driver.finish()
            }
        }
    }
}
)QML";

// Passing the class itself as the template argument gives this suite its own instantiation of the
// base, so static members of that base are not shared with other driven suites.
class HostHelpPageTest : public ecs_test::DrivenHostSuite<HostHelpPageTest> {
protected:
    // Runs once, before the first test of the suite. The driver gives up by itself after 150000 ms
    // and logs the phase it hung in; the host has to live long enough for that line to be written.
    static void SetUpTestSuite() { startHost(ECS_HOST_PROGRAM, kHostHelpPageDriver, {"--quit-after", "200"}); }
};

TEST_F(HostHelpPageTest, TheManualViewRunsThePagesScript)
{
    // The driver's page sets its background as %23ff00ff, with the # escaped for the data URL.
    // getComputedStyle() answers colours in rgb() form, so ff00ff reads back as 255, 0, 255.
    EXPECT_EQ(host->check("page.background"), "rgb(255, 0, 255)") << host->tail();
}

TEST_F(HostHelpPageTest, TheWindowShowsThePageWhereTheViewIs)
{
    // view.shot is logged only once the canvas has read 255,0,255, so it names the picture that
    // showed the page and not an earlier attempt.
    const QString shot = host->lastValue("view.shot");
    ASSERT_NE(shot, "<none>") << "the colour read last: " << host->check("view.colour");
    const QStringList centre = host->lastValue("view.centre").split(',');
    // The centre comes as "x,y", say "640,400"; anything but two parts has to stop the test before
    // centre[1] is read.
    ASSERT_EQ(centre.size(), 2) << host->check("view.centre");
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull()) << shot.toStdString();
    // Reads the same pixel as the canvas did, but from the saved file through QImage, so the
    // result does not rest on the driver's own reading alone.
    EXPECT_EQ(picture.pixelColor(centre[0].toInt(), centre[1].toInt()), QColor(255, 0, 255)) << shot.toStdString();
}

TEST_F(HostHelpPageTest, ThePrintPreviewLoadsItsPage)
{
    // Logged in phase 8, which the driver reaches only after the manual view has shown its colour,
    // so a run stuck before that leaves this value missing as well.
    EXPECT_EQ(host->check("preview.loaded"), "100") << host->tail();
}

TEST_F(HostHelpPageTest, TheWebEngineFindsTheSharedContextItNeeds)
{
    // What the engine says when it starts late, or without a context shared with the window's.
    for (const char* warning : {"QtWebEngine::initialize()", "initialized from a plugin", "OpenGL context creation failed"}) {
        // Each text is searched for on its own, so a failure names the one that turned up.
        EXPECT_FALSE(host->outputContains(warning)) << warning << "\n" << host->tail();
    }
}

} // namespace
