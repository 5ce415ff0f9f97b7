#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>

#include "DrivenHost.h"

namespace {

// Two consoles linked as for route exchange. A marks a person overboard; B follows it and is
// restarted with it on; then A ends it, which B follows and announces once more. The drivers
// wait for each other through marker files in a folder both see.
const char* const kCommon = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property double since: 0
    readonly property double startedAt: Date.now()
    function alerts() {
        var out = []
        for (var r = 0; r < AlertModel.rowCount(); ++r)
            out.push(AlertModel.data(AlertModel.index(r, 0), 259))
        return out.join(";")
    }
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function mark(name) { Driver.screenshot("%FLAGS%/" + name + ".png") }
    function seen(name) { return Driver.fileExists("%FLAGS%/" + name + ".png") }
    function giveUp() {
        if (driver.phase < 9 && Date.now() - driver.startedAt > 150000) {
            driver.check("gave.up", "in phase " + driver.phase)
            console.log("DONE")
            driver.phase = 9
            return true
        }
        return false
    }
)";

const char* const kConsoleA = R"(
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.giveUp() || typeof SARModel === "undefined")
                return
            if (driver.phase === 0) {
                var button = Driver.item("buttonMOB")
                if (!button || !SARModel.isOwnShipPositionValid() || !driver.seen("b-ready"))
                    return
                if (Driver.click(button))
                    driver.phase = 1
            } else if (driver.phase === 1) {
                if (!SARModel.isMOBActive)
                    return
                driver.check("a.position", Settings.ECS.getSetting(27) + "," + Number(Settings.ECS.getSetting(28)).toFixed(9)
                             + "," + Number(Settings.ECS.getSetting(29)).toFixed(9))
                driver.phase = 2
            } else if (driver.phase === 2) {
                // B restarted, with person overboard brought back.
                if (!driver.seen("b-restored"))
                    return
                driver.check("a.deactivated", SARModel.deactivateMOB())
                driver.phase = 3
            } else if (driver.phase === 3) {
                if (!driver.seen("b-off") || Driver.peerEvents(65) < 1)
                    return
                if (driver.since === 0)
                    driver.since = Date.now()
                // Time for anything more to come the other way.
                if (Date.now() - driver.since < 2000)
                    return
                driver.check("a.active", SARModel.isMOBActive)
                driver.check("a.sent", Driver.sentEvents(65))
                driver.check("a.received", Driver.peerEvents(65))
                console.log("DONE")
                driver.phase = 9
                Driver.quit()
            }
        }
    }
}
)";

const char* const kConsoleBFirst = R"(
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.giveUp() || typeof SARModel === "undefined")
                return
            if (driver.phase === 0) {
                driver.check("b.before", SARModel.isMOBActive)
                driver.mark("b-ready")
                driver.phase = 1
            } else if (driver.phase === 1) {
                if (!SARModel.isMOBActive || driver.alerts().indexOf("Person overboard") < 0)
                    return
                driver.check("b.alerts", driver.alerts())
                driver.check("b.sent", Driver.sentEvents(65))
                driver.check("b.shot", Driver.screenshot("%SHOTS%/mob_on_second_console.png"))
                console.log("DONE")
                driver.phase = 9
                Driver.quit()
            }
        }
    }
}
)";

const char* const kConsoleBRestarted = R"(
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.giveUp() || typeof SARModel === "undefined")
                return
            if (driver.phase === 0) {
                if (!SARModel.isMOBActive || driver.alerts().indexOf("Person overboard") < 0)
                    return
                driver.check("restored.alerts", driver.alerts())
                driver.check("restored.sent", Driver.sentEvents(65))
                driver.mark("b-restored")
                driver.phase = 1
            } else if (driver.phase === 1) {
                if (SARModel.isMOBActive || Driver.sentEvents(65) < 1)
                    return
                driver.check("b.off.sent", Driver.sentEvents(65))
                driver.check("b.off.received", Driver.peerEvents(65))
                driver.mark("b-off")
                console.log("DONE")
                driver.phase = 9
                Driver.quit()
            }
        }
    }
}
)";

QString script(const char* part) { return QString::fromUtf8(kCommon) + QString::fromUtf8(part); }

class HostTwoConsolesMobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        flags = new QTemporaryDir;
        a = new ecs_test::DrivenHost;
        b = new ecs_test::DrivenHost;
        const QString aSocket = flags->path() + "/a.sock";
        const QString bSocket = flags->path() + "/b.sock";
        auto link = [](const QString& own, const QString& sfi, const QString& peerSfi, const QString& peer) {
            return QStringList{"--scenario",   ECS_SCENARIO, "--quit-after", "240", "--own-sfi", sfi,
                               "--peer-socket", own, "--link-peer", peerSfi + "=" + peer};
        };
        const QStringList bArguments = link(bSocket, "EI0002", "EI0001", aSocket);
        b->start(ECS_HOST_PROGRAM, withFlags(script(kConsoleBFirst)), bArguments);
        a->start(ECS_HOST_PROGRAM, withFlags(script(kConsoleA)), link(aSocket, "EI0001", "EI0002", bSocket));
        firstDone = b->waitDone(180000);
        bFirstChecks = {b->check("b.before"), b->check("b.alerts"), b->check("b.sent"), b->check("b.shot"),
                        b->check("gave.up")};
        bSettings = readSettings(b->configRoot());
        if (firstDone) {
            // B's first run has quit; its second start on the same roots.
            b->start(ECS_HOST_PROGRAM, withFlags(script(kConsoleBRestarted)), bArguments);
            secondDone = b->waitDone(180000);
        }
        aDone = a->waitDone(180000);
    }
    static void TearDownTestSuite()
    {
        delete a;
        delete b;
        delete flags;
        a = b = nullptr;
        flags = nullptr;
    }
    static QString withFlags(QString text) { return text.replace("%FLAGS%", flags->path()); }
    // The console's active settings file, wherever under its roots the settings keep it.
    static QJsonObject readSettings(const QString& configRoot)
    {
        QDirIterator it(configRoot, {"ecs.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (path.contains("current_config") && file.open(QIODevice::ReadOnly)) {
                return QJsonDocument::fromJson(file.readAll()).object();
            }
        }
        return {};
    }

    static inline QTemporaryDir* flags = nullptr;
    static inline ecs_test::DrivenHost* a = nullptr;
    static inline ecs_test::DrivenHost* b = nullptr;
    static inline bool firstDone = false;
    static inline bool secondDone = false;
    static inline bool aDone = false;
    static inline std::vector<std::string> bFirstChecks;
    static inline QJsonObject bSettings;
};

TEST_F(HostTwoConsolesMobTest, AsActivationReachesBsSettingsAndAlerts)
{
    ASSERT_TRUE(firstDone) << b->tail();
    EXPECT_EQ(bFirstChecks[4], "<none>");
    EXPECT_EQ(bFirstChecks[0], "false");
    EXPECT_NE(bFirstChecks[1].find("Person overboard"), std::string::npos) << bFirstChecks[1];
    EXPECT_EQ(bFirstChecks[2], "0") << "a followed activation is not announced again";
    EXPECT_EQ(bFirstChecks[3], "true");
    ASSERT_TRUE(aDone) << a->tail();
    const QStringList position = QString::fromStdString(a->check("a.position")).split(',');
    ASSERT_EQ(position.size(), 3) << a->check("a.position");
    EXPECT_EQ(position[0], "true");
    EXPECT_TRUE(bSettings.value("MOB_ACTIVE").toBool());
    EXPECT_NEAR(bSettings.value("MOB_LAT").toDouble(), position[1].toDouble(), 1e-8);
    EXPECT_NEAR(bSettings.value("MOB_LON").toDouble(), position[2].toDouble(), 1e-8);
}

TEST_F(HostTwoConsolesMobTest, BRestartedWithItOnRestoresMarkAndAlarmUnannounced)
{
    ASSERT_TRUE(secondDone) << b->tail();
    EXPECT_EQ(b->check("gave.up"), "<none>") << b->tail();
    EXPECT_NE(b->check("restored.alerts").find("Person overboard"), std::string::npos) << b->check("restored.alerts");
    EXPECT_EQ(b->check("restored.sent"), "0");
}

TEST_F(HostTwoConsolesMobTest, AsDeactivationEndsItOnBWhichAnnouncesItOnce)
{
    ASSERT_TRUE(secondDone) << b->tail();
    ASSERT_TRUE(aDone) << a->tail();
    EXPECT_EQ(a->check("gave.up"), "<none>") << a->tail();
    EXPECT_EQ(a->check("a.deactivated"), "true");
    EXPECT_EQ(b->check("b.off.received"), "1");
    EXPECT_EQ(b->check("b.off.sent"), "1");
    EXPECT_EQ(a->check("a.active"), "false");
    EXPECT_EQ(a->check("a.sent"), "2") << "the activation and the deactivation; nothing back to B's echo";
    EXPECT_EQ(a->check("a.received"), "1");
    EXPECT_FALSE(readSettings(b->configRoot()).value("MOB_ACTIVE").toBool());
}

} // namespace
