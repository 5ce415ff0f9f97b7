/*
 * Runs NetworkDevicesModel against a mock of NetworkManager on a private bus and checks the rows
 * it offers, the hardware address and IP pairs it hands to the sensor manager, and the lines it
 * logs. A test adds devices to the mock, builds the model through started(), then changes the mock
 * and polls for the effect, since changes arrive over the bus with a delay. Bus, logger,
 * dispatcher and sensor manager are shared by the suite, so SetUp brings mock, log and reported
 * list back to a known state before each test.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <NetworkManagerQt/WiredSetting>

#include <memory>

#include "GUI/Settings/NetworkDevicesModel.h"
#include "NetworkManagerMock.h"
#include "SensorManagerStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using ecs_test::NetworkManagerMock;
using velmora::ecs::App;
using velmora::ecs::gui::NetworkDevicesModel;
using Interfaces = std::vector<std::pair<std::string, std::string>>;

namespace {

// NetworkManager's number for an activated device. Among the states tried here the report accepts
// this one alone: 90 and 30 are left out of it.
const uint kActivated = 100;

// The model over the console's NetworkManager mock on a bus of the suite's own; the active
// interfaces go to the sensor-manager stand-in.
class NetworkDevicesModelTest : public ::testing::Test {
protected:
    // The order matters: the mock needs a running bus, and the App needs the sensor manager before
    // a model is started, because the model's reports are read back from that object.
    static void SetUpTestSuite()
    {
        bus = new ecs_test::PrivateSystemBus;
        ASSERT_TRUE(bus->running());
        ASSERT_TRUE(NetworkManagerMock::start(*bus));
        velmora::logger::LOG::setLogger(logger);
        sensorManager = std::make_shared<platform::SensorManagerStandIn>(dispatcher, logger, directory.path().toStdString());
        App::GetInstance()->setSensorManager(sensorManager);
    }
    static void TearDownTestSuite()
    {
        App::GetInstance()->setSensorManager({});
        sensorManager.reset();
        delete bus;
        bus = nullptr;
        velmora::logger::LOG::setLogger({});
    }
    void SetUp() override
    {
        ASSERT_TRUE(NetworkManagerMock::reset());
        logger->clear();
        // Something to be replaced, so that an empty report shows.
        sensorManager->setActiveInterfaces({{"stale", "0.0.0.1"}});
    }
    void TearDown() override { model.reset(); }

    // Builds a new model over whatever the mock holds now, so devices meant to be there from the
    // start must be added first. The tester is attached before initialize(), so the rows filled in
    // there are checked too, and a breach of the model contract aborts the run. The reference
    // lasts until the next call or TearDown.
    NetworkDevicesModel& started()
    {
        model = std::make_unique<NetworkDevicesModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_TRUE(model->initialize());
        return *model;
    }
    // An invalid variant turns into an empty string here, so an expected empty cell does not tell
    // missing data from empty text.
    QString role(int row, int role) const { return model->data(model->index(row, 0), role).toString(); }
    // Polls, because the report may follow the change with a delay. Order counts in the
    // comparison: the pairs must be sorted by hardware address.
    static bool reported(const Interfaces& expected)
    {
        return ecs_test::waitUntil([&expected] { return sensorManager->getIpInterfaces() == expected; });
    }

    static inline ecs_test::PrivateSystemBus* bus = nullptr;
    static inline QTemporaryDir directory;
    static inline std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    static inline std::shared_ptr<platform::DispatcherStandIn> dispatcher =
        std::make_shared<platform::DispatcherStandIn>();
    static inline std::shared_ptr<platform::SensorManagerStandIn> sensorManager;
    std::unique_ptr<NetworkDevicesModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

struct DeviceCase {
    const char* name;
    // NetworkManager's device type; the cases use 1 for Ethernet, 2 for Wi-Fi, 10 for a bond and
    // 11 for a VLAN.
    uint type;
    uint state;
    const char* hardwareAddress;
    const char* ownAddress;
    // Written with the prefix length, which the report drops. A case needs at least one entry per
    // device, as the test waits for a valid configuration.
    QStringList addresses;
    bool managed = true;
};

struct ReportCase {
    const char* what;
    std::vector<DeviceCase> devices;
    Interfaces expected;
};

} // namespace

TEST_F(NetworkDevicesModelTest, ReportsOneUsableAddressPerHardwareAddressOfActivatedEthernetAndWifi)
{
    const std::vector<ReportCase> cases{
        {"own 0.0.0.0, the configuration's first usable address",
         {{"eth0", 1, kActivated, "AA:00:00:00:00:01", "", {"0.0.0.0/8", "10.0.0.5/24"}}},
         {{"AA:00:00:00:00:01", "10.0.0.5"}}},
        {"only 0.0.0.0", {{"eth0", 1, kActivated, "AA:00:00:00:00:01", "", {"0.0.0.0/8"}}}, {}},
        {"own address first", {{"eth0", 1, kActivated, "AA:00:00:00:00:01", "10.0.0.9", {"10.0.0.5/24"}}},
         {{"AA:00:00:00:00:01", "10.0.0.9"}}},
        {"bond and VLAN listed, not reported",
         {{"bond0", 10, kActivated, "AA:00:00:00:00:0B", "", {"10.0.1.1/24"}},
          {"vlan7", 11, kActivated, "AA:00:00:00:00:0C", "", {"10.0.2.1/24"}}},
         {}},
        {"two devices of one hardware address: the later one",
         {{"eth0", 1, kActivated, "AA:00:00:00:00:01", "", {"10.0.0.5/24"}},
          {"eth1", 1, kActivated, "AA:00:00:00:00:01", "", {"10.0.0.6/24"}}},
         {{"AA:00:00:00:00:01", "10.0.0.6"}}},
        {"ordered by hardware address, Wi-Fi too",
         {{"eth0", 1, kActivated, "BB:00:00:00:00:01", "", {"10.0.0.5/24"}},
          {"wlan0", 2, kActivated, "AA:00:00:00:00:02", "", {"10.0.3.7/24"}}},
         {{"AA:00:00:00:00:02", "10.0.3.7"}, {"BB:00:00:00:00:01", "10.0.0.5"}}},
        {"waiting for secondaries, disconnected, unmanaged",
         {{"eth0", 1, 90, "AA:00:00:00:00:01", "", {"10.0.0.5/24"}},
          {"eth1", 1, 30, "AA:00:00:00:00:02", "", {"10.0.0.6/24"}},
          {"eth2", 1, kActivated, "AA:00:00:00:00:03", "", {"10.0.0.7/24"}, false}},
         {}},
        {"no device", {}, {}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(NetworkManagerMock::reset());
        // Planted again for each case: the last case expects an empty list and follows one that
        // left an empty list, so it would otherwise pass without a report.
        sensorManager->setActiveInterfaces({{"stale", "0.0.0.1"}});
        for (const DeviceCase& d : c.devices) {
            const QString path = NetworkManagerMock::addDevice(d.name, d.name, d.type, d.state, d.hardwareAddress, d.managed);
            NetworkManagerMock::setIp4(path, d.ownAddress, d.addresses);
            ASSERT_TRUE(ecs_test::waitUntil([&path] {
                return NetworkManager::findNetworkInterface(path)->ipV4Config().isValid();
            }));
        }
        NetworkDevicesModel& devices = started();
        EXPECT_EQ(devices.rowCount(), static_cast<int>(c.devices.size()));
        EXPECT_TRUE(reported(c.expected));
        EXPECT_EQ(sensorManager->getIpInterfaces(), c.expected);
    }
}

// Row texts join several addresses with a space and several name servers with a semicolon. State
// 90 already reads Connected on a row, although the report waits for 100. State 57 has no text, so
// the bond's state stays empty.
TEST_F(NetworkDevicesModelTest, RowsShowTypeInterfaceAddressesGatewayServersAndState)
{
    const QString eth = NetworkManagerMock::addDevice("eth0", "eth0", 1, 90, "AA:00:00:00:00:01");
    NetworkManagerMock::setIp4(eth, "", {"10.0.0.5/24", "10.0.0.6/24"}, "10.0.0.1", {"10.0.0.1", "192.0.2.53"});
    const QString wlan = NetworkManagerMock::addDevice("wlan0", "wlan0", 2, kActivated, "AA:00:00:00:00:02");
    const QString bond = NetworkManagerMock::addDevice("bond0", "bond0", 10, 57, "AA:00:00:00:00:03");
    NetworkManagerMock::setIp4(bond, "", {}, "10.0.9.1", {"10.0.9.1"});
    ASSERT_TRUE(ecs_test::waitUntil([&eth] { return NetworkManager::findNetworkInterface(eth)->ipV4Config().isValid(); }));
    NetworkDevicesModel& devices = started();
    ASSERT_EQ(devices.rowCount(), 3);

    struct Row {
        const char* type;
        const char* interface;
        const char* ip4;
        const char* gate;
        const char* dns;
        const char* state;
    };
    // By type: Ethernet 1, Wi-Fi 2, bond 10. A configuration without addresses is no
    // configuration to NetworkManagerQt, so the bond shows nothing of it.
    const std::vector<Row> rows{
        {"Ethernet", "eth0", "10.0.0.5 10.0.0.6", "10.0.0.1", "10.0.0.1;192.0.2.53", "Connected"},
        {"Wifi", "wlan0", "", "", "", "Connected"},
        {"Bond", "bond0", "", "", "", ""},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(role(row, NetworkDevicesModel::TypeRole), rows[row].type);
        EXPECT_EQ(role(row, NetworkDevicesModel::InterfaceRole), rows[row].interface);
        EXPECT_EQ(role(row, NetworkDevicesModel::Ip4Role), rows[row].ip4);
        EXPECT_EQ(role(row, NetworkDevicesModel::GateRole), rows[row].gate);
        EXPECT_EQ(role(row, NetworkDevicesModel::DnsRole), rows[row].dns);
        EXPECT_EQ(role(row, NetworkDevicesModel::StateRole), rows[row].state);
    }
    EXPECT_FALSE(devices.data(devices.index(3, 0), NetworkDevicesModel::TypeRole).isValid());
    EXPECT_FALSE(devices.data(devices.index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_EQ(devices.roleNames().value(NetworkDevicesModel::StateRole), "StateRole");
    EXPECT_EQ(NetworkDevicesModel::stateText(120), "Failed to connect");
    EXPECT_EQ(NetworkDevicesModel::stateText(10), "The device is not under control");
}

TEST_F(NetworkDevicesModelTest, FollowsDevicesAddedAndRemovedAndTheirStates)
{
    const QString eth = NetworkManagerMock::addDevice("eth0", "eth0", 1, 30, "AA:00:00:00:00:01");
    NetworkManagerMock::addDevice("bond0", "bond0", 10, kActivated, "AA:00:00:00:00:03");
    NetworkDevicesModel& devices = started();
    ASSERT_EQ(devices.rowCount(), 2);

    // Added last yet expected at row 1: rows are sorted by type, and 2 lies between eth0's 1 and
    // the bond's 10.
    const QString wlan = NetworkManagerMock::addDevice("wlan0", "wlan0", 2, kActivated, "AA:00:00:00:00:02");
    NetworkManagerMock::setIp4(wlan, "10.0.3.7", {"10.0.3.7/24"});
    ASSERT_TRUE(ecs_test::waitUntil([&devices] { return devices.rowCount() == 3; }));
    EXPECT_EQ(role(0, NetworkDevicesModel::InterfaceRole), "eth0");
    EXPECT_EQ(role(1, NetworkDevicesModel::InterfaceRole), "wlan0");
    EXPECT_EQ(role(2, NetworkDevicesModel::InterfaceRole), "bond0");
    EXPECT_TRUE(reported({{"AA:00:00:00:00:02", "10.0.3.7"}}));
    EXPECT_TRUE(logger->contains("deviceAdded " + wlan.toStdString()));

    // A state change of a listed device reaches the row and the sensor manager.
    NetworkManagerMock::setIp4(eth, "10.0.0.5", {"10.0.0.5/24"});
    // The address was set while eth0 was still at state 30, so this change alone makes it eligible
    // for the report.
    NetworkManagerMock::setState(eth, kActivated);
    EXPECT_TRUE(ecs_test::waitUntil([this] { return role(0, NetworkDevicesModel::StateRole) == "Connected"; }));
    EXPECT_TRUE(reported({{"AA:00:00:00:00:01", "10.0.0.5"}, {"AA:00:00:00:00:02", "10.0.3.7"}}));

    NetworkManagerMock::removeDevice(wlan);
    ASSERT_TRUE(ecs_test::waitUntil([&devices] { return devices.rowCount() == 2; }));
    EXPECT_EQ(role(1, NetworkDevicesModel::InterfaceRole), "bond0");
    EXPECT_TRUE(reported({{"AA:00:00:00:00:01", "10.0.0.5"}}));
    EXPECT_TRUE(logger->contains("deviceRemoved " + wlan.toStdString()));
}

TEST_F(NetworkDevicesModelTest, StatusChangeWithoutDevicesStillReportsTheEmptyList)
{
    NetworkDevicesModel& devices = started();
    EXPECT_EQ(devices.rowCount(), 0);
    ASSERT_TRUE(reported({}));
    // Planted after the first report, so the empty list below can only come from a second one,
    // sent on the status change.
    sensorManager->setActiveInterfaces({{"stale", "0.0.0.1"}});
    NetworkManagerMock::call("SetGlobalConnectionState", {20u});
    EXPECT_TRUE(reported({}));
    EXPECT_TRUE(logger->waitForLine("statusChanged ", 10000));
}

// Connecting goes by profile name, and names may repeat; the first match among the profiles the
// device offers is activated.
TEST_F(NetworkDevicesModelTest, ConnectsTheFirstProfileOfTheChosenNameAndDisconnects)
{
    const QString eth = NetworkManagerMock::addDevice("eth0", "eth0", 1, 30, "AA:00:00:00:00:01");
    QStringList profiles;
    for (const char* name : {"Bridge LAN", "Bridge LAN", "Service"}) {
        NetworkManager::ConnectionSettings::Ptr settings(
            new NetworkManager::ConnectionSettings(NetworkManager::ConnectionSettings::Wired));
        settings->setId(QString::fromLatin1(name));
        settings->setUuid(NetworkManager::ConnectionSettings::createNewUuid());
        profiles << NetworkManagerMock::addProfile(settings);
    }
    NetworkManagerMock::setAvailable(eth, {profiles[0], profiles[1]});
    ASSERT_TRUE(ecs_test::waitUntil(
        [&eth] { return NetworkManager::findNetworkInterface(eth)->availableConnections().size() == 2; }));
    NetworkDevicesModel& devices = started();

    // Row -1 asks for every profile, a real row for those its device can use. Repeated names stay
    // in the list.
    EXPECT_EQ(devices.getConnections(-1), (QStringList{"Bridge LAN", "Bridge LAN", "Service"}));
    EXPECT_EQ(devices.getConnections(0), (QStringList{"Bridge LAN", "Bridge LAN"}));

    devices.onEthernetDevice(0, "Bridge LAN");
    // Checked without waiting, as the call has been answered by the time onEthernetDevice()
    // returns; the new state arrives separately and is polled for. The trailing slash is
    // NetworkManager's way to name no specific object.
    EXPECT_TRUE(NetworkManagerMock::journal().contains("ActivateConnection " + profiles[0] + " " + eth + " /"));
    EXPECT_TRUE(logger->contains("result: ok"));
    EXPECT_TRUE(ecs_test::waitUntil([this] { return role(0, NetworkDevicesModel::StateRole) == "Connected"; }));

    devices.offDevice(0);
    EXPECT_TRUE(ecs_test::waitUntil([this] { return role(0, NetworkDevicesModel::StateRole) == "Disconnected"; }));
    EXPECT_TRUE(NetworkManagerMock::journal().contains("Disconnect eth0"));

    NetworkManagerMock::failNext("ActivateConnection");
    devices.onEthernetDevice(0, "Bridge LAN");
    EXPECT_TRUE(logger->contains("result: error"));
    // A name the device does not offer, and a row that is not there, do nothing.
    const int asked = NetworkManagerMock::journal().size();
    devices.onEthernetDevice(0, "Service");
    devices.onEthernetDevice(5, "Bridge LAN");
    devices.offDevice(5);
    EXPECT_EQ(NetworkManagerMock::journal().size(), asked);
}
