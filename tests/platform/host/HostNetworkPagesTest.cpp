/*
 * Runs the console program once against mocked D-Bus services and lets a QML script click through
 * its network pages, then judges what the script logged and which calls the NetworkManager mock
 * recorded. The script is a state machine on a 200 ms timer: a phase typically waits until the
 * item it needs is shown, logs values as CHECK name=value lines, clicks, and moves on.
 * SetUpTestSuite brings up bus, mocks, seed data and host in that order, then copies the mock's
 * journal. The four tests share that one run and only read its results, so they do not depend on
 * each other's order.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QProcess>

#include "DrivenHost.h"
#include "PrivateSystemBus.h"

namespace {

// As a maintainer would: grants the service privileges, opens "Network devices" and connects
// the idle port with its profile, adds an Ethernet, a Wi-Fi and a bond profile on "Network
// connections", joins a protected network on "Wi-Fi" in the day and night palettes, and opens
// the VNC tunnel on "Remote assistant".
const char* const kHostNetworkPagesDriver = R"QML(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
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
        if (item.contentItem && item.contentItem !== item) {
            var inContent = find(item.contentItem, name)
            if (inContent)
                return inContent
        }
        return null
    }
    function shown(name) {
        var item = Driver.item(name)
        return item && item.visible ? item : null
    }
    property string lastRect: ""
    function settledTile(name) {
        var menu = shown("settingsMenu")
        var tile = shown(name)
        if (!menu || !menu.laidOut || !tile)
            return null
        var rect = JSON.stringify(Driver.rectOf(tile))
        var still = rect === driver.lastRect
        driver.lastRect = rect
        return still ? tile : null
    }
    function rowText(list, name) {
        var row = find(list, name)
        return row ? row.children[0].children[0].text : ""
    }
    // Scrolls the nearest list or flickable around the item so that a click reaches it.
    function reveal(item) {
        for (var p = item.parent; p; p = p.parent) {
            if (p.contentY !== undefined && p.contentItem !== undefined && p.contentHeight !== undefined) {
                var at = item.mapToItem(p.contentItem, 0, 0)
                p.contentY = Math.max(0, Math.min(at.y - 4, p.contentHeight - p.height))
                return item
            }
        }
        return item
    }
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function finish() { console.log("DONE"); driver.phase = 99 }
    Timer {
        interval: 200; repeat: true; running: true
        onTriggered: {
            if (driver.phase < 99 && Date.now() - driver.startedAt > 170000) {
                driver.check("gave.up", "in phase " + driver.phase)
                Driver.screenshot("%SHOTS%/network_gave_up.png")
                driver.finish()
                return
            }
            if (driver.phase === 0) {
                if (typeof Gui === "undefined" || !shown("settingsWidget") && (Gui.openWidget("Settings"), true))
                    return
                var system = settledTile("settingsTile_System")
                if (system && Driver.click(system))
                    driver.phase = 1
            } else if (driver.phase === 1) {
                var network = settledTile("settingsTile_Network")
                if (network && Driver.click(network))
                    driver.phase = 2
            } else if (driver.phase === 2) {
                var devicesTile = settledTile("settingsTile_Network devices")
                if (devicesTile && Driver.click(devicesTile))
                    driver.phase = 3
            } else if (driver.phase === 3) {
                var page = shown("netDevicesPage")
                if (!page || !find(page, "netDevice_eth1"))
                    return
                driver.check("privileges.button", find(page, "servicePrivilegesButton").text)
                driver.check("connect.enabled.before", find(page, "deviceButton_eth1").enabled)
                Gui.openWidget("adminPassDialog")
                driver.phase = 4
            } else if (driver.phase === 4) {
                var dialog = shown("adminPassDialog")
                if (!dialog)
                    return
                find(dialog, "passwordField").text = "Tuvrek=5"
                if (Driver.click(find(dialog, "applyButton")))
                    driver.phase = 5
            } else if (driver.phase === 5) {
                if (Gui.isAdminPrivilegesEnabled !== true)
                    return
                var devices = shown("netDevicesPage")
                driver.check("eth0.row", driver.rowText(devices, "netDevice_eth0"))
                driver.check("eth0.ip", find(find(devices, "netDevice_eth0"), "ip4Text").text)
                driver.check("eth0.dns", find(find(devices, "netDevice_eth0"), "dnsText").text)
                driver.check("eth1.button", find(devices, "deviceButton_eth1").text)
                driver.check("shot.devices", Driver.screenshot("%SHOTS%/network_devices.png"))
                driver.reveal(find(devices, "deviceButton_eth1"))
                driver.phase = 51
            } else if (driver.phase === 51) {
                if (Driver.click(find(shown("netDevicesPage"), "deviceButton_eth1")))
                    driver.phase = 6
            } else if (driver.phase === 6) {
                var choices = shown("connectionChoices")
                if (!choices || choices.count < 1)
                    return
                choices.currentIndex = 0
                driver.check("shot.select", Driver.screenshot("%SHOTS%/network_select_connection.png"))
                if (Driver.click(Driver.item("connectChosenButton")))
                    driver.phase = 7
            } else if (driver.phase === 7) {
                if (driver.rowText(shown("netDevicesPage"), "netDevice_eth1") !== "eth1 Connected")
                    return
                driver.check("eth1.row", driver.rowText(shown("netDevicesPage"), "netDevice_eth1"))
                SettingsModel.goBack()
                driver.phase = 8
            } else if (driver.phase === 8) {
                var connectionsTile = settledTile("settingsTile_Network connections")
                if (connectionsTile && Driver.click(connectionsTile))
                    driver.phase = 9
            } else if (driver.phase === 9) {
                var connections = shown("netConnectionsPage")
                if (!connections || !find(connections, "connection_Bridge LAN"))
                    return
                if (Driver.click(Driver.item("addConnectionButton")))
                    driver.phase = 10
            } else if (driver.phase === 10) {
                var ethernet = shown("addKind_Ethernet")
                if (!ethernet)
                    return
                driver.check("shot.add", Driver.screenshot("%SHOTS%/network_add_menu.png"))
                if (Driver.click(ethernet))
                    driver.phase = 11
            } else if (driver.phase === 11) {
                var ethernetPage = shown("ethernetEditPage")
                if (!ethernetPage)
                    return
                driver.check("ethernet.name", find(ethernetPage, "connectionNameField").text)
                if (Driver.click(find(ethernetPage, "saveConnectionButton")))
                    driver.phase = 12
            } else if (driver.phase === 12) {
                if (!find(shown("netConnectionsPage"), "connection_New wired connection") || shown("ethernetEditPage"))
                    return
                if (Driver.click(Driver.item("addConnectionButton")))
                    driver.phase = 13
            } else if (driver.phase === 13) {
                var wifiKind = Driver.item("addKind_Wi-Fi")
                if (!wifiKind || !wifiKind.visible)
                    return
                if (Driver.click(wifiKind))
                    driver.phase = 14
            } else if (driver.phase === 14) {
                var wifiPage = shown("wifiEditPage")
                if (!wifiPage)
                    return
                NetworkConnModel.setEditConnectionName("Harbour office")
                NetworkConnModel.setEditConnectionSsid("Tarnvik Harbour")
                NetworkConnModel.setEditConnectionSecurityIndex(1)
                NetworkConnModel.setEditConnectionPassword("harbour-key-77")
                driver.phase = 15
            } else if (driver.phase === 15) {
                var wifiSave = find(shown("wifiEditPage"), "saveConnectionButton")
                if (!wifiSave.enabled)
                    return
                if (Driver.click(wifiSave))
                    driver.phase = 16
            } else if (driver.phase === 16) {
                if (!find(shown("netConnectionsPage"), "connection_Harbour office") || shown("wifiEditPage"))
                    return
                if (Driver.click(Driver.item("addConnectionButton")))
                    driver.phase = 17
            } else if (driver.phase === 17) {
                var bondKind = Driver.item("addKind_Bond")
                if (!bondKind || !bondKind.visible)
                    return
                if (Driver.click(bondKind))
                    driver.phase = 18
            } else if (driver.phase === 18) {
                var bondPage = shown("bondEditPage")
                if (!bondPage || !find(bondPage, "bondMember_eth0"))
                    return
                driver.reveal(find(bondPage, "bondMember_eth0"))
                driver.phase = 181
            } else if (driver.phase === 181) {
                if (!Driver.click(find(shown("bondEditPage"), "bondMember_eth0")))
                    return
                driver.reveal(find(shown("bondEditPage"), "bondMember_eth1"))
                driver.phase = 182
            } else if (driver.phase === 182) {
                if (Driver.click(find(shown("bondEditPage"), "bondMember_eth1")))
                    driver.phase = 19
            } else if (driver.phase === 19) {
                if (NetworkConnModel.editConnectionBondSlaveDevList.length !== 2) {
                    console.log("members " + JSON.stringify(NetworkConnModel.editConnectionBondSlaveDevList))
                    return
                }
                driver.check("bond.members", NetworkConnModel.editConnectionBondSlaveDevList.join(","))
                driver.check("shot.bond", Driver.screenshot("%SHOTS%/network_bond_editor.png"))
                if (Driver.click(find(shown("bondEditPage"), "saveConnectionButton")))
                    driver.phase = 20
            } else if (driver.phase === 20) {
                var list = shown("netConnectionsPage")
                if (!find(list, "connection_New bond connection") || shown("bondEditPage"))
                    return
                driver.check("rows", Driver.item("netConnectionsList").count)
                driver.check("shot.connections", Driver.screenshot("%SHOTS%/network_connections.png"))
                SettingsModel.goBack()
                driver.phase = 21
            } else if (driver.phase === 21) {
                var wifiTile = settledTile("settingsTile_Wi-Fi")
                if (wifiTile && Driver.click(wifiTile))
                    driver.phase = 22
            } else if (driver.phase === 22) {
                var ap = shown("accessPoint_Tarnvik Harbour")
                if (!shown("wifiApPage") || !ap)
                    return
                if (Driver.click(ap))
                    driver.phase = 23
            } else if (driver.phase === 23) {
                var connectAp = shown("connectAp_Tarnvik Harbour")
                if (!connectAp)
                    return
                driver.check("shot.wifi.day", Driver.screenshot("%SHOTS%/network_wifi_day.png"))
                if (Driver.click(connectAp))
                    driver.phase = 24
            } else if (driver.phase === 24) {
                if (!shown("wifiKeyField"))
                    return
                Driver.item("wifiKeyField").text = "harbour-key-99"
                if (Driver.click(Driver.item("wifiKeyConnectButton")))
                    driver.phase = 25
            } else if (driver.phase === 25) {
                if (!shown("wifiDisconnect_wlan0"))
                    return
                driver.check("wifi.header", find(shown("wifiDevice_wlan0"), "wifiDevice_wlan0").children[0].children[0].text)
                Settings.ECS.setSetting(EcsSettings.SYSTEM_DISPLAY_PALETTE, 2)
                driver.phase = 26
            } else if (driver.phase === 26) {
                if (Number(Settings.ECS.getSetting(EcsSettings.SYSTEM_DISPLAY_PALETTE)) !== 2)
                    return
                driver.check("shot.wifi.night", Driver.screenshot("%SHOTS%/network_wifi_night.png"))
                Settings.ECS.setSetting(EcsSettings.SYSTEM_DISPLAY_PALETTE, 0)
                SettingsModel.goBack()
                driver.phase = 27
            } else if (driver.phase === 27) {
                SettingsModel.goBack()
                driver.phase = 28
            } else if (driver.phase === 28) {
                var vncTile = settledTile("settingsTile_Remote assistant")
                if (vncTile && Driver.click(vncTile))
                    driver.phase = 29
            } else if (driver.phase === 29) {
                var vnc = shown("vncPage")
                if (!vnc || find(vnc, "fwStatus").text === "")
                    return
                driver.check("vnc.fw", find(vnc, "fwStatus").text)
                driver.check("vnc.button.before", find(vnc, "vncTunnelButton").text)
                if (Driver.click(find(vnc, "vncTunnelButton")))
                    driver.phase = 30
            } else if (driver.phase === 30) {
                var open = shown("vncPage")
                if (find(open, "vncTunnelButton").text !== "Close VNC tunnel")
                    return
                driver.check("vnc.status", find(open, "vncStatus").text)
                driver.check("vnc.host", find(open, "vncHostField").text)
                driver.check("shot.vnc", Driver.screenshot("%SHOTS%/remote_assistance_open.png"))
                driver.finish()
            }
        }
    }
}
)QML";

// Calls a method on the control interface that python-dbusmock adds to a mocked object and hands
// back the raw reply, leaving the caller to unpack the arguments. It blocks until the mock answers
// or the D-Bus timeout passes. A failed call comes back as an error message in the return value,
// not as an exception.
QDBusMessage mock(const char* service, const char* path, const char* method, const QVariantList& arguments = {})
{
    // systemBus() is one shared connection that Qt opens on first use and keeps for the process,
    // so the private bus has to be up before the first call to this function. Naming the interface
    // keeps the method lookup away from the service's own interface on the same object.
    QDBusInterface control(QString::fromLatin1(service), QString::fromLatin1(path),
                           QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::systemBus());
    return control.callWithArgumentList(QDBus::Block, QString::fromLatin1(method), arguments);
}

// One console for the suite on a private system bus with the NetworkManager and remote-access
// mocks, NetworkManager seeded with a bridge console's network.
class HostNetworkPagesTest : public ::testing::Test {
protected:
    // gtest runs this once, before the suite's first test. A failed ASSERT returns from the
    // function, so the host is not started on a bus that lacks a mock or its data. The order
    // follows from what each step talks to: the mocks need the bus, the seed script needs the
    // NetworkManager mock, and the host needs all of them.
    static void SetUpTestSuite()
    {
        bus = new ecs_test::PrivateSystemBus;
        ASSERT_TRUE(bus->running());
        // ECS_DBUS_MOCKS_DIR has to expand to a string literal, because the path is formed by
        // joining adjacent literals. The bus name is the same one that the journal is fetched from
        // after the run.
        ASSERT_NE(bus->startTemplate(ECS_DBUS_MOCKS_DIR "/networkmanager_console.py", "org.freedesktop.NetworkManager"),
                  nullptr);
        // These parameters come back on the "Remote assistant" page: the host is expected
        // unchanged in vncHostField, and with fw_status 0 the page is expected to read "Enable".
        // Changing them here means changing the last test as well.
        ASSERT_NE(bus->startTemplate(ECS_DBUS_MOCKS_DIR "/pellix.py", "com.velmora.Pellix",
                                     {"--parameters", R"({"host": "192.0.2.10", "fw_status": 0})"}),
                  nullptr);
        QProcess seed;
        // The driver waits for seeded items by name, such as the "Bridge LAN" profile in phase 9.
        // Without them it would sit in that phase until its time ran out, so the script must have
        // ended before the host starts.
        seed.start("/usr/bin/python3", {ECS_DBUS_MOCKS_DIR "/seed_console_network.py"});
        // False both when the interpreter could not be started and when it is still running after
        // 60 s, so this has to hold before the exit code checked next means anything.
        ASSERT_TRUE(seed.waitForFinished(60000));
        ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();
        host = new ecs_test::DrivenHost;
        // The time limits are staggered. The driver gives up 170000 ms after its own start,
        // logging the phase it is stuck in and taking a screenshot, while the wait below is given
        // 200000. A wait shorter than the driver's limit would lose that report, so a longer walk
        // through the pages needs the limits raised together, --quit-after included.
        host->start(ECS_HOST_PROGRAM, kHostNetworkPagesDriver, {"--quit-after", "220"});
        // Kept instead of asserted: SetUp turns a false value into a failure of the single test,
        // with the tail of the host's log attached.
        finished = host->waitDone(200000);
        // Fetched after the wait so that it holds the calls of the whole walk, and copied so that
        // the tests need no more bus traffic. If the reply carries no arguments, value(0) gives an
        // invalid QVariant and the journal ends up empty, which makes the journalHas expectations
        // fail instead of reading past the end of a list.
        journal = mock("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "Journal")
                      .arguments()
                      .value(0)
                      .toStringList();
    }
    // Undoes the setup in reverse: the host goes first, while the bus it uses still exists.
    // Deleting a null pointer does nothing, so this also works when the setup stopped at an early
    // ASSERT, and clearing the pointers leaves nothing dangling if gtest repeats the suite in the
    // same process.
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
        delete bus;
        bus = nullptr;
    }
    // Applies the conditions that concern the run as a whole. Because the tests look at one shared
    // run, a stall or a sanitizer finding fails all of them here, whichever page it came from.
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, which avoids a string of
        // follow-up failures about values that were not logged. The two EXPECTs after it let the
        // body run, so its results still show how far the driver came.
        ASSERT_TRUE(finished) << host->tail();
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }
    // Looks for an entry that begins with the given text, so a test can leave the remaining
    // arguments of a call open. It answers false on an empty journal. Position and number of
    // matches are not considered: a hit proves that a call was made, not when or how often.
    static bool journalHas(const QString& start)
    {
        for (const QString& entry : journal) {
            if (entry.startsWith(start)) {
                return true;
            }
        }
        return false;
    }

    // Static because gtest builds a new fixture object for each test while the run must be shared;
    // inline allows the definition inside the class. These are written in the suite's setup and
    // teardown, and the tests only read them.
    static inline ecs_test::PrivateSystemBus* bus = nullptr;
    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
    static inline QStringList journal;
};

// The values come from phases 3 to 7, and the moment of reading matters: the state of the eth1
// button is logged before the admin password is entered, the eth0 details once privileges are on,
// and the eth1 row after a profile was chosen for it.
TEST_F(HostNetworkPagesTest, DevicesPageShowsAddressesAndConnectsTheIdlePortWithItsProfile)
{
    EXPECT_EQ(host->check("privileges.button"), "Service privileges");
    // The idle port must not be connectable without privileges. The click on this same button in
    // phase 51 works only because phase 5 has waited for isAdminPrivilegesEnabled by then.
    EXPECT_EQ(host->check("connect.enabled.before"), "false");
    // rowText reads children[0].children[0] of the row, so name and state arrive as one string,
    // and rearranging the items inside the row changes what is compared here.
    EXPECT_EQ(host->check("eth0.row"), "eth0 Connected");
    EXPECT_EQ(host->check("eth0.ip"), "IP adress: 10.0.0.5");
    EXPECT_EQ(host->check("eth0.dns"), "DNS: 10.0.0.1;192.0.2.53");
    EXPECT_EQ(host->check("eth1.button"), "Connect");
    EXPECT_EQ(host->check("eth1.row"), "eth1 Connected");
    // The prefix stops at "Settings/" because the last path element, which picks the profile, is
    // left open.
    EXPECT_TRUE(journalHas("ActivateConnection /org/freedesktop/NetworkManager/Settings/"));
    EXPECT_EQ(host->check("shot.devices"), "true");
}

// Covers phases 8 to 20. The three profiles are added through the same button, and the next one is
// begun only when the previous one is listed and its editor is no longer shown. The wired and the
// bond profile keep the name their editor proposes; the Wi-Fi profile is given one by the driver.
TEST_F(HostNetworkPagesTest, ConnectionsPageAddsWiredWifiAndBondProfiles)
{
    EXPECT_EQ(host->check("ethernet.name"), "New wired connection");
    // Phase 19 waits until the model holds exactly two members, then joins them in the model's
    // order. The driver clicks eth0 first, and "eth1,eth0" would fail.
    EXPECT_EQ(host->check("bond.members"), "eth0,eth1");
    // Bridge LAN and the three new ones; the bond's slaves are not listed.
    EXPECT_EQ(host->check("rows"), "4");
    EXPECT_TRUE(journalHas("AddConnection New wired connection"));
    EXPECT_TRUE(journalHas("AddConnection Harbour office"));
    // Saving the bond is expected to add three profiles, the bond and one for each member. With
    // the wired and the Wi-Fi profile that makes five AddConnection entries for three new rows in
    // the list.
    EXPECT_TRUE(journalHas("AddConnection New bond connection"));
    EXPECT_TRUE(journalHas("AddConnection bond-bond0-slave-eth0"));
    EXPECT_TRUE(journalHas("AddConnection bond-bond0-slave-eth1"));
    // The shot checks hold what Driver.screenshot returned, logged as text. They say nothing about
    // what the picture shows.
    EXPECT_EQ(host->check("shot.add"), "true");
    EXPECT_EQ(host->check("shot.bond"), "true");
    EXPECT_EQ(host->check("shot.connections"), "true");
}

// Phases 21 to 26 pick the access point, press its connect button, enter the key and wait for
// wifiDisconnect_wlan0 to be shown. The header is read after that wait, so it describes the joined
// state.
TEST_F(HostNetworkPagesTest, WifiPageJoinsAProtectedNetwork)
{
    // The two literals join into one prefix: network name, device path and access point path,
    // separated by spaces. Phase 14 has already saved a profile for this network under another
    // name, yet the call expected here adds a new one instead of activating that.
    EXPECT_TRUE(journalHas("AddAndActivateConnection Tarnvik Harbour /org/freedesktop/NetworkManager/Devices/wlan0 "
                           "/org/freedesktop/NetworkManager/AccessPoint/ap1"));
    EXPECT_EQ(host->check("wifi.header"), "Device: wlan0 Connected to Tarnvik Harbour");
    // The key typed in phase 24 must not turn up in the host's log. The text has to stay the same
    // as in the driver: if only one of the two were changed, this search would succeed without
    // testing anything.
    EXPECT_EQ(host->tail().find("harbour-key-99"), std::string::npos);
    EXPECT_EQ(host->check("shot.wifi.day"), "true");
    // Taken once the palette setting reads back as 2. The driver then sets it to 0 again before it
    // leaves the page, so the remote assistant is shown in the earlier palette.
    EXPECT_EQ(host->check("shot.wifi.night"), "true");
}

// Phases 28 to 30 supply these values. The firewall text and the first button text are logged
// before the click, after waiting for the firewall text to be filled in.
TEST_F(HostNetworkPagesTest, RemoteAssistantOpensTheVncTunnel)
{
    EXPECT_EQ(host->check("vnc.fw"), "Enable");
    EXPECT_EQ(host->check("vnc.button.before"), "Open VNC tunnel");
    // Logged only after the button has changed to "Close VNC tunnel", so status and host belong to
    // the opened tunnel. A tunnel that stays closed ends in gave.up in phase 30.
    EXPECT_EQ(host->check("vnc.status"), "Open");
    EXPECT_EQ(host->check("vnc.host"), "192.0.2.10");
    EXPECT_EQ(host->check("shot.vnc"), "true");
}

} // namespace
