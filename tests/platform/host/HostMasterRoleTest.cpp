/*
 * Walks one console through a chain of role changes, a synchronisation and the choice of route
 * recipients, and checks the values logged on the way. The driver's 200 ms timer returns from a
 * phase until the state it waits for is there, so each step builds on the one before: the role
 * goes from this console to ws2, becomes free, comes back and goes to ws2 again. The fixture runs
 * the console once; the tests are grouped by subject and only look up logged values, so a run
 * stuck in an early phase makes the later groups fail too.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// A console on a bridge with WS2 and WS3. It becomes master a second after its start; then the
// "Master" page (loaded directly: this edition's menu has no such entry) lists the three
// workstations; WS3 asks for the role and is refused through the main window's dialog, WS2 asks
// and is given it; this console, now a backup, asks and is refused; the master goes away, and
// "Accept Master" takes the free role; "Transfer" gives it to WS2; and a synchronisation of
// everything runs with the page disabled until it reports success. Last, the route table's
// "Send to stations" offers the other workstations.
const char* const kHostMasterRoleDriver = R"QML(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property var page: null
    property var messages: []
    property int waited: 0
    readonly property double startedAt: Date.now()
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        var children = item.children !== undefined ? item.children : []
        for (var i = 0; i < children.length; ++i) {
            var found = find(children[i], name)
            if (found)
                return found
        }
        return null
    }
    function shown(name) {
        var item = Driver.item(name)
        return item && item.visible ? item : null
    }
    function heard(text) { return driver.messages.indexOf(text) >= 0 }
    function sent(type) { return Bridge.receivedTypes().indexOf(type) >= 0 }
    function rowText(index, part) {
        var item = find(driver.page, "deviceNode" + part + "_" + index)
        return item ? item.text : "<none>"
    }
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function finish() { console.log("DONE"); driver.phase = 99 }
    Connections {
        target: MessagesModel
        function onShowMessage(message) { driver.messages.push(message) }
    }
    Timer {
        interval: 200; repeat: true; running: true
        onTriggered: {
            if (driver.phase < 99 && Date.now() - driver.startedAt > 150000) {
                driver.check("gave.up", "in phase " + driver.phase)
                driver.finish()
                return
            }
            var dialog = shown("masterRequestDialog")
            if (driver.phase === 0) {
                if (!shown("settingsWidget")) {
                    Gui.openWidget("Settings")
                    return
                }
                if (MasterSlaveHandler.isMaster !== true || !driver.heard("«Master» role assigned to this workstation"))
                    return
                driver.check("assigned", true)
                // Where the menu would put it: into the settings widget's page area.
                var loader = Driver.item("settingsPageLoader")
                loader.source = "qrc:/common/qml/Settings/ZephraSettingsPages/DeviceNodesSettings.qml"
                driver.phase = 1
            } else if (driver.phase === 1 && !driver.page) {
                driver.page = shown("deviceNodesPage")
            } else if (driver.phase === 1) {
                if (DeviceNodeSettingsModel.rowCount() !== 3 || rowText(2, "Name").indexOf(" - Master") < 0)
                    return
                driver.check("row0", rowText(0, "Name") + " | " + rowText(0, "Sfi"))
                driver.check("row1", rowText(1, "Name") + " | " + rowText(1, "Sfi"))
                driver.check("row2", rowText(2, "Name") + " | " + rowText(2, "Sfi"))
                driver.check("transfer.peer", find(driver.page, "transferButton_0").visible)
                driver.check("transfer.own", find(driver.page, "transferButton_2").visible)
                driver.check("request.onMaster", find(driver.page, "masterRequestButton").enabled)
                driver.check("recipients", DeviceNodeSettingsModel.getNodeNamesAndSfies().join(","))
                driver.check("shot.master", Driver.screenshot("%SHOTS%/master_page.png"))
                Bridge.peerRequestsMaster("ws3")
                driver.phase = 2
            } else if (driver.phase === 2) {
                if (!dialog)
                    return
                driver.check("request.text", dialog.text)
                driver.check("shot.request", Driver.screenshot("%SHOTS%/master_request.png"))
                if (Driver.click(find(dialog, "cancelButton")))
                    driver.phase = 3
            } else if (driver.phase === 3) {
                if (dialog || !driver.sent(6))
                    return
                driver.check("refused.stillMaster", MasterSlaveHandler.isMaster)
                Bridge.peerRequestsMaster("ws2")
                driver.phase = 4
            } else if (driver.phase === 4) {
                if (!dialog)
                    return
                if (Driver.click(find(dialog, "applyButton")))
                    driver.phase = 5
            } else if (driver.phase === 5) {
                if (MasterSlaveHandler.isMaster || rowText(0, "Name").indexOf(" - Master") < 0)
                    return
                driver.check("handedOver", Bridge.master())
                Bridge.setAutoReply("refuse")
                var request = find(driver.page, "masterRequestButton")
                driver.check("request.onBackup", request.enabled)
                if (Driver.click(request))
                    driver.phase = 6
            } else if (driver.phase === 6) {
                if (!driver.heard("Transfer of the Master rights denied"))
                    return
                driver.check("denied", true)
                Bridge.waitForMaster()
                driver.phase = 7
            } else if (driver.phase === 7) {
                var accept = find(driver.page, "acceptMasterButton")
                if (!accept.enabled)
                    return
                driver.check("noMasterNotice", MessagesModel.permanentMessagesList.indexOf("There is no master in the network.") >= 0)
                driver.check("shot.waiting", Driver.screenshot("%SHOTS%/master_waiting.png"))
                if (Driver.click(accept))
                    driver.phase = 8
            } else if (driver.phase === 8) {
                if (MasterSlaveHandler.isMaster !== true || MasterSlaveHandler.isWaitingForMaster)
                    return
                driver.check("taken", Bridge.master())
                var transfer = find(driver.page, "transferButton_0")
                if (!transfer || !transfer.visible)
                    return
                if (Driver.click(transfer))
                    driver.phase = 9
            } else if (driver.phase === 9) {
                if (MasterSlaveHandler.isMaster)
                    return
                driver.check("transferred", Bridge.master())
                if (Driver.click(find(driver.page, "syncWithMasterButton")))
                    driver.phase = 10
            } else if (driver.phase === 10) {
                var syncDialog = Driver.item("syncDialog")
                if (!syncDialog.visible)
                    return
                if (!Driver.click(find(syncDialog, "syncKind3")))
                    return
                driver.check("shot.sync", Driver.screenshot("%SHOTS%/master_sync_dialog.png"))
                if (Driver.click(find(syncDialog, "applyButton")))
                    driver.phase = 11
            } else if (driver.phase === 11) {
                if (!SyncModel.syncInProgress)
                    return
                driver.check("busy", find(driver.page, "syncBusyIndicator").running)
                driver.check("masterRequestEnabled.whileSync", find(driver.page, "masterRequestButton").enabled)
                driver.check("shot.syncing", Driver.screenshot("%SHOTS%/master_syncing.png"))
                driver.phase = 12
            } else if (driver.phase === 12) {
                if (SyncModel.syncInProgress)
                    return
                driver.check("syncSuccess", SyncModel.syncSuccess)
                var info = Driver.item("settingsInfoLine")
                driver.check("syncInfo", info ? info.text.replace("\n", "|") : "<no info line>")
                Gui.openWidget("Routes")
                driver.phase = 13
            } else if (driver.phase === 13) {
                var routes = shown("routesTablePage")
                if (!routes) {
                    // The route table, as its back button would show it.
                    if (shown("routesWidget") && RoutesListModel.widgetMode !== 0)
                        RoutesListModel.setWidgetMode(0)
                    // Asked again now and then: a request while another widget closes is lost.
                    if (++driver.waited % 10 === 0)
                        Gui.openWidget("Routes")
                    return
                }
                if (RoutesListModel.rowCount() < 1 || !RoutesTransferModel.isActiveRouteSensor())
                    return
                RoutesListModel.isRoute450TransferLogicEnabled = true
                routes.selectedRow = 0
                routes.refreshRouteSensor()
                var send = find(routes, "sendToStationsButton")
                if (!send || !send.visible)
                    return
                if (!Driver.click(send))
                    return
                driver.phase = 14
            } else if (driver.phase === 14) {
                var recipients = shown("receiversListDialog")
                if (!recipients) {
                    // A click that fell into the widget's opening transition: press again.
                    if (++driver.waited > 10) {
                        driver.waited = 0
                        driver.phase = 13
                    }
                    return
                }
                driver.check("recipients.dialog", recipients.entries.join(","))
                driver.check("shot.recipients", Driver.screenshot("%SHOTS%/route_recipients.png"))
                driver.finish()
                Driver.quit()
            }
        }
    }
}
)QML";

// Holds the one run that all tests here read. A run of its own for each test would have to go
// through the same chain of role changes again, as later phases need the role where earlier ones
// left it.
class HostMasterRoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The object has to exist before start() is called, because the argument for --link-peer
        // is built from its systemRoot().
        host = new ecs_test::DrivenHost;
        // A route to send, and a route sensor towards another station of the ship network.
        host->start(ECS_HOST_PROGRAM, kHostMasterRoleDriver,
                    {"--bridge-peers", "2", "--bridge-master-after", "1", "--quit-after", "200", "--seed-route",
                     ECS_TESTDATA_DIR "/rtz/samples/DefaultWaypoint.rtz", "--own-sfi", "EC0001", "--link-peer",
                     "EC0009=" + host->systemRoot() + "/nobody.sock"});
        // waitDone() answers whether the driver came to its end. A driver that gives up logs DONE
        // too, so `finished` alone does not mean that all phases were passed; gave.up in SetUp()
        // tells the two apart.
        finished = host->waitDone(180000);
    }
    static void TearDownTestSuite()
    {
        // Done only after the last test: the fixture's SetUp() and the tests read the logged
        // values and the screenshot paths through this object.
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        // Without the end of the run there is nothing to compare, so this check is fatal and the
        // test body is skipped; the tail of the output goes into the message.
        ASSERT_TRUE(finished) << host->tail();
        // The driver logs gave.up with the number of the phase it was in after 150000 ms, so the
        // failure message tells which step got stuck.
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        // The report belongs to the shared run, so a mismatch shows up in every test of the suite
        // and not only in the one whose phase brought it about.
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }

    // Static, as googletest builds a new fixture object for each test while the run has to outlast
    // them all.
    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

TEST_F(HostMasterRoleTest, ThePageListsTheWorkstationsWithTheMaster)
{
    // Logged after two things have happened: the handler says this console is master, and the
    // message about the assigned role was heard. Either one alone keeps the driver in phase 0.
    EXPECT_EQ(host->check("assigned"), "true");
    // The driver joins the name and SFI texts of a row with " | ". The peers take rows 0 and 1 and
    // this console the last one, an order the driver relies on when it presses transferButton_0 to
    // reach WS2.
    EXPECT_EQ(host->check("row0"), "Name: WS2 | SFI: EC0002");
    EXPECT_EQ(host->check("row1"), "Name: WS3 | SFI: EC0003");
    // The suffix " - Master" marks the holder of the role. The driver waits for it in row 2 before
    // it reads the rows, so the list is not sampled before the role has reached the page.
    EXPECT_EQ(host->check("row2"), "Name: ECDIS.1 - Master | SFI: EC 0001");
    // While this console is master, the peer's row offers the transfer and its own row does not:
    // the role cannot be handed to the one who has it.
    EXPECT_EQ(host->check("transfer.peer"), "true");
    EXPECT_EQ(host->check("transfer.own"), "false");
    // The master has no use for asking; the same button is read again after the handover, where it
    // has to be enabled.
    EXPECT_EQ(host->check("request.onMaster"), "false");
    // The route recipients: the other workstations.
    EXPECT_EQ(host->check("recipients"), "WS2;EC0002,WS3;EC0003");
    EXPECT_EQ(host->check("shot.master"), "true");
    // The value above is only what the screenshot call answered; this looks for the file itself.
    EXPECT_TRUE(QFileInfo::exists(host->shot("master_page")));
}

// Covers phases 2 to 5. Both requests go through the same dialog: cancelButton answers the one of
// ws3, applyButton the one of ws2. The refusal comes first because the role has to be still here
// for the second request.
TEST_F(HostMasterRoleTest, RequestsOfOtherWorkstationsAreAnsweredInTheDialog)
{
    // The driver asks with the id "ws3" only; the dialog has to turn it into the name and SFI that
    // the page lists for that workstation.
    EXPECT_EQ(host->check("request.text"), "Workstation WS3 (SFI EC0003) asks for the «Master» role.");
    // Read only after the dialog has closed and a message of type 6 is among those the bridge
    // received, so the value is taken once the answer has gone out and not while it is still
    // pending.
    EXPECT_EQ(host->check("refused.stillMaster"), "true");
    // Bridge.master() names the holder by its id. It is read once this console has lost the role
    // and row 0 shows the suffix, so the handler, the page and the bridge have to agree.
    EXPECT_EQ(host->check("handedOver"), "ws2");
    EXPECT_EQ(host->check("shot.request"), "true");
}

// Covers phases 5 to 9, which begin with ws2 as master. The refused request must leave the role
// with ws2, since only after that does the driver let the master go away and take the free role.
TEST_F(HostMasterRoleTest, BackupAsksTakesAndHandsOver)
{
    // The counterpart of request.onMaster: the same button, read after the role has gone to ws2.
    EXPECT_EQ(host->check("request.onBackup"), "true");
    EXPECT_EQ(host->check("denied"), "true");
    // Looked up among the permanent messages at the moment "Accept Master" becomes enabled, so the
    // notice has to be there no later than the button.
    EXPECT_EQ(host->check("noMasterNotice"), "true");
    // "self" is the bridge's answer when this console holds the role. The driver also waits until
    // the handler no longer says that it is waiting for a master.
    EXPECT_EQ(host->check("taken"), "self");
    // The same end as handedOver, but started from this side with the button in row 0 and without
    // a request from ws2.
    EXPECT_EQ(host->check("transferred"), "ws2");
}

// Covers phases 10 to 12. The driver first waits for syncInProgress to become true and then for it
// to become false; without the first wait it could read the result before the synchronisation had
// begun.
TEST_F(HostMasterRoleTest, SynchronisationDisablesThePageUntilItsResult)
{
    EXPECT_EQ(host->check("busy"), "true");
    // This console is a backup by now, and request.onBackup has shown the button enabled in that
    // role, so it is the running synchronisation that disables it here.
    EXPECT_EQ(host->check("masterRequestEnabled.whileSync"), "false");
    // Read after syncInProgress has gone back to false, so it is the result of the finished
    // synchronisation.
    EXPECT_EQ(host->check("syncSuccess"), "true");
    // A CHECK value has to stay on one output line, so the driver turns the line break of the text
    // into "|": "A\nB" would be logged as "A|B". A missing info line would give "<no info line>"
    // instead.
    EXPECT_EQ(host->check("syncInfo"),
              "Synchronization finished successfully.|Changes will be applied after system reboot.");
}

// Covers phases 13 and 14. The button needs a route in the table and an active route sensor, which
// the start arguments --seed-route and --link-peer are there for. The driver presses it again when
// the dialog does not show after some ticks.
TEST_F(HostMasterRoleTest, TheRouteRecipientsAreTheOtherWorkstations)
{
    // The entries equal those the model gave on the "Master" page, although ws2 is master by now:
    // no suffix is added to the name. The station EC0009 of the route sensor is not among them.
    EXPECT_EQ(host->check("recipients.dialog"), "WS2;EC0002,WS3;EC0003");
    // The last value before DONE, so it also shows that the driver went through its final phase.
    EXPECT_EQ(host->check("shot.recipients"), "true");
}

} // namespace
