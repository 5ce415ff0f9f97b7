/*
 * Runs the access point list model against a mocked NetworkManager and checks both what its rows
 * say and what it asks the service to do. The fixture's tests put devices, access points and saved
 * profiles into the mock, build the model through started() and read rows back through role().
 * Requests are looked up in the mock's journal, their outcome in its stored profiles and in the
 * log. News from the service arrives through events, so checks that depend on it go through
 * waitUntil, while refusals are read at once.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <NetworkManagerQt/WirelessSetting>

#include <memory>

#include "GUI/Settings/AccessPointModel.h"
#include "GUI/Settings/NetworkConnectionsModel.h"
#include "NetworkModelSuite.h"

using ecs_test::NetworkManagerMock;
using velmora::ecs::gui::AccessPointModel;
using velmora::ecs::gui::NetworkConnectionsModel;

namespace {

// Goes in as the fifth argument of addAccessPoint. An access point with this value there must list
// as protected.
const uint kRsnCcmpPsk = 0x188;
// Goes in as the sixth argument, with 0 left in the fifth. The row must then say not protected, so
// this value alone does not count as protection.
const uint kWpaTkipPsk = 0x144;

class AccessPointModelTest : public ecs_test::NetworkModelSuite {
protected:
    void TearDown() override
    {
        // The tester holds a raw pointer to the model, so it has to go first.
        tester.reset();
        model.reset();
    }
    // Builds the model on what the mock holds at this moment, so devices meant to be found at
    // start must be added before the call. The reference is good until TearDown() or another call
    // of started().
    AccessPointModel& started()
    {
        model = std::make_unique<AccessPointModel>();
        // Attached before initialize(), so the rows inserted there are checked too. Fatal mode
        // aborts the run at the first broken model rule.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_TRUE(model->initialize());
        return *model;
    }
    // A row past the end gives an invalid index, for which the model must answer an invalid
    // QVariant; the first test checks this with row 1 of a one-row model.
    QVariant role(int row, int role) const { return model->data(model->index(row, 0), role); }
    // A Wi-Fi device that sees the harbour's networks: two access points of one SSID, an open
    // network announcing only WPA1, and a hidden one.
    void harbour()
    {
        wlan = NetworkManagerMock::addDevice("wlan0", "wlan0", 2, 30, "AA:00:00:00:00:02");
        firstAp = NetworkManagerMock::addAccessPoint(wlan, "ap1", "Tarnvik", 82, kRsnCcmpPsk);
        NetworkManagerMock::addAccessPoint(wlan, "ap2", "", 70, kRsnCcmpPsk);
        NetworkManagerMock::addAccessPoint(wlan, "ap3", "Quay", 20, 0, kWpaTkipPsk);
        NetworkManagerMock::addAccessPoint(wlan, "ap4", "Tarnvik", 40, kRsnCcmpPsk);
        // NetworkManagerQt fills its own cache as events come in, and a model started earlier
        // could see fewer networks. The nameless access point counts among these four although the
        // model does not list it.
        ASSERT_TRUE(ecs_test::waitUntil(
            [this] { return NetworkManager::findNetworkInterface(wlan).objectCast<NetworkManager::WirelessDevice>()
                                 ->accessPoints()
                                 .size() == 4; }));
    }
    // Counts saved profiles by SSID bytes, so case matters: "Tarnvik" and "tarnvik" are two
    // networks.
    static int countProfiles(const QString& ssid)
    {
        int count = 0;
        for (const NetworkManager::Connection::Ptr& connection : NetworkManager::listConnections()) {
            const auto wireless = connection->settings()
                                      ->setting(NetworkManager::Setting::Wireless)
                                      .dynamicCast<NetworkManager::WirelessSetting>();
            // The cast gives null for a profile that has no wireless setting, and such a profile
            // adds 0. The conditional binds last, so the whole test before it chooses between 1
            // and 0.
            count += wireless && wireless->ssid() == ssid.toUtf8() ? 1 : 0;
        }
        return count;
    }

    QString wlan;
    // Path of the "Tarnvik" access point with strength 82, both the first added and the stronger
    // of the two with that name.
    QString firstAp;
    std::unique_ptr<AccessPointModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(AccessPointModelTest, ListsNamedAccessPointsWithStrengthAndRsnProtection)
{
    harbour();
    AccessPointModel& aps = started();
    ASSERT_EQ(aps.rowCount(), 1);
    EXPECT_EQ(role(0, AccessPointModel::NameRole).toString(), "wlan0");
    EXPECT_EQ(role(0, AccessPointModel::StateRole).toString(), "Disconnected");
    EXPECT_FALSE(role(0, AccessPointModel::ConnectedRole).toBool());
    EXPECT_EQ(role(0, AccessPointModel::ActiveApRole).toString(), "");
    // An entry is name, strength and protection joined by "$$". Four access points give three
    // entries: the nameless one is dropped, the two "Tarnvik" ones stay apart, and the order is
    // that of adding, not of strength (82, 20, 40).
    EXPECT_EQ(role(0, AccessPointModel::ApPointsRole).toStringList(),
              (QStringList{"Tarnvik$$82$$protected", "Quay$$20$$not protected", "Tarnvik$$40$$protected"}));
    EXPECT_FALSE(role(1, AccessPointModel::NameRole).isValid());

    // A strength change and a new access point reach the row.
    QSignalSpy changed(&aps, &AccessPointModel::dataChanged);
    // The spy was made after start-up, so dataChanged signals from the initial fill are not in its
    // count.
    NetworkManagerMock::setStrength(firstAp, 30);
    EXPECT_TRUE(ecs_test::waitUntil([this] {
        return role(0, AccessPointModel::ApPointsRole).toStringList().value(0) == "Tarnvik$$30$$protected";
    }));
    EXPECT_TRUE(ecs_test::waitUntil([&changed] { return changed.count() >= 1; }));
    NetworkManagerMock::addAccessPoint(wlan, "ap5", "Pilot", 90, 0);
    EXPECT_TRUE(ecs_test::waitUntil(
        [this] { return role(0, AccessPointModel::ApPointsRole).toStringList().contains("Pilot$$90$$not protected"); }));
}

TEST_F(AccessPointModelTest, ConnectingAddsTheNewProfileBeforeDeletingTheSavedOnes)
{
    harbour();
    NetworkManagerMock::addProfile(NetworkConnectionsModel::makeWifiConnectionSettings("Tarnvik", "old-key-1", true, false));
    NetworkManagerMock::addProfile(NetworkConnectionsModel::makeWifiConnectionSettings("Tarnvik", "old-key-2", true, false));
    // Differs from the target in case only and must survive the clean-up of old profiles.
    NetworkManagerMock::addProfile(NetworkConnectionsModel::makeWifiConnectionSettings("tarnvik", {}, false, false));
    AccessPointModel& aps = started();

    aps.connectAp("wlan0", "Tarnvik", "typed-key-42", true, false);
    EXPECT_TRUE(logger->contains("connect to Wifi result: ok"));
    const QStringList journal = NetworkManagerMock::journal();
    // Names the access point expected in the request: the one with strength 82, not its namesake
    // with 40. A missing entry gives -1, which the next line catches.
    const int added = journal.indexOf("AddAndActivateConnection Tarnvik " + wlan + " " + firstAp);
    ASSERT_GE(added, 0) << journal.join("\n").toStdString();
    // This also fails when nothing was deleted, because lastIndexOf then gives -1, which is never
    // above added.
    EXPECT_GT(journal.lastIndexOf("Delete Tarnvik"), added);
    // Two old profiles plus the new one make three; deleting the old two leaves one.
    EXPECT_TRUE(ecs_test::waitUntil([] { return countProfiles("Tarnvik") == 1; }));
    EXPECT_EQ(countProfiles("tarnvik"), 1);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !NetworkManagerMock::profileById("Tarnvik").isEmpty(); }));
    const NMVariantMapMap secrets = NetworkManagerMock::storedSecrets(NetworkManagerMock::profileById("Tarnvik"),
                                                                      "802-11-wireless-security");
    EXPECT_EQ(secrets["802-11-wireless-security"]["psk"].toString(), "typed-key-42");

    EXPECT_TRUE(ecs_test::waitUntil([this] { return role(0, AccessPointModel::ConnectedRole).toBool(); }));
    // Read without a wait, so the text must be in place as soon as the row says connected. The
    // leading space is part of the value, and a disconnected row gives an empty string instead.
    EXPECT_EQ(role(0, AccessPointModel::ActiveApRole).toString(), " to Tarnvik");
    EXPECT_TRUE(ecs_test::waitUntil([this] { return role(0, AccessPointModel::StateRole).toString() == "Connected"; }));

    aps.disconnectDevice(0);
    EXPECT_TRUE(logger->contains("disconnect device result: ok"));
    EXPECT_TRUE(ecs_test::waitUntil([this] { return !role(0, AccessPointModel::ConnectedRole).toBool(); }));
    // Comes last so that the log of both connecting and disconnecting is searched for the key.
    EXPECT_TRUE(nowhereInTheLog("typed-key-42"));
}

TEST_F(AccessPointModelTest, ARefusedConnectionKeepsTheSavedProfiles)
{
    harbour();
    NetworkManagerMock::addProfile(NetworkConnectionsModel::makeWifiConnectionSettings("Tarnvik", "old-key-1", true, false));
    NetworkManagerMock::addProfile(NetworkConnectionsModel::makeWifiConnectionSettings("Tarnvik", "old-key-2", true, false));
    AccessPointModel& aps = started();
    // Set after the model has started, just before the call it is meant for.
    NetworkManagerMock::failNext("AddAndActivateConnection");
    aps.connectAp("wlan0", "Tarnvik", "typed-key-43", true, false);
    EXPECT_TRUE(logger->contains("connect to Wifi result: error"));
    // Old profiles may go only once the new connection was accepted; otherwise a refusal would
    // leave the user without any saved key for the network.
    EXPECT_EQ(countProfiles("Tarnvik"), 2);
    EXPECT_EQ(NetworkManagerMock::journal().filter("Delete").size(), 0);
    EXPECT_TRUE(nowhereInTheLog("typed-key-43"));
}

TEST_F(AccessPointModelTest, VisibleNetworksNeedTheirAccessPointHiddenOnesGoWithoutOne)
{
    harbour();
    AccessPointModel& aps = started();
    // Journal length before the two bad calls. An unknown network and an unknown device must both
    // be turned down without a request to the service, so the length stays the same.
    const int asked = NetworkManagerMock::journal().size();
    aps.connectAp("wlan0", "Elsewhere", "typed-key-44", true, false);
    EXPECT_TRUE(logger->contains("The specified connection point ap object was not found"));
    aps.connectAp("wlan9", "Tarnvik", "typed-key-44", true, false);
    EXPECT_EQ(NetworkManagerMock::journal().size(), asked);

    // The message logged for "Elsewhere" would otherwise still be found by the check after the
    // next call.
    logger->clear();
    aps.connectAp("wlan0", "Crew", "typed-key-45", true, true);
    EXPECT_FALSE(logger->contains("The specified connection point ap object was not found"));
    // The last argument of connectAp marks the network as hidden, so no access point is looked up
    // and "/" is sent, the D-Bus path for no particular object.
    EXPECT_TRUE(NetworkManagerMock::journal().contains("AddAndActivateConnection Crew " + wlan + " /"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return !NetworkManagerMock::profileById("Crew").isEmpty(); }));
    const NMVariantMapMap saved = NetworkManagerMock::storedSettings(NetworkManagerMock::profileById("Crew"));
    EXPECT_TRUE(saved["802-11-wireless"]["hidden"].toBool());
    EXPECT_TRUE(nowhereInTheLog("typed-key-44"));
    EXPECT_TRUE(nowhereInTheLog("typed-key-45"));
}

TEST_F(AccessPointModelTest, FollowsWifiDevicesAddedAndRemovedOnly)
{
    // The third argument is the device type. Devices added here with 1 and 10 must get no row, the
    // one before start-up as well as the one after it; those with 2 get one.
    NetworkManagerMock::addDevice("eth0", "eth0", 1, 100, "AA:00:00:00:00:01");
    AccessPointModel& aps = started();
    EXPECT_EQ(aps.rowCount(), 0);
    // Scanning must also work with an empty list.
    aps.scanNetwork();

    const QString first = NetworkManagerMock::addDevice("wlan0", "wlan0", 2, 30, "AA:00:00:00:00:02");
    const QString second = NetworkManagerMock::addDevice("wlan1", "wlan1", 2, 20, "AA:00:00:00:00:03");
    NetworkManagerMock::addDevice("bond0", "bond0", 10, 100, "AA:00:00:00:00:04");
    ASSERT_TRUE(ecs_test::waitUntil([&aps] { return aps.rowCount() == 2; }));
    EXPECT_EQ(role(0, AccessPointModel::NameRole).toString(), "wlan0");
    EXPECT_EQ(role(1, AccessPointModel::StateRole).toString(), "Unavailable");
    aps.scanNetwork();
    NetworkManagerMock::removeDevice(first);
    ASSERT_TRUE(ecs_test::waitUntil([&aps] { return aps.rowCount() == 1; }));
    // The row below moves up: wlan1 was row 1 and is now row 0.
    EXPECT_EQ(role(0, AccessPointModel::NameRole).toString(), "wlan1");
    EXPECT_TRUE(logger->contains("deviceRemoved " + first.toStdString()));
    // Lookup by name and by row must give the same device, and a row out of range gives null.
    EXPECT_EQ(aps.getDevice("wlan1"), aps.getDevice(0));
    EXPECT_TRUE(aps.getDevice(-1).isNull());
}

TEST(WifiProfileSettings, AnEmptySsidGetsTheDefaultNameAndBytes)
{
    const auto settings = NetworkConnectionsModel::makeWifiConnectionSettings({}, {}, false, false);
    EXPECT_EQ(settings->id(), "New Wi-Fi connection");
    const auto wireless =
        settings->setting(NetworkManager::Setting::Wireless).dynamicCast<NetworkManager::WirelessSetting>();
    EXPECT_EQ(wireless->ssid(), QByteArray("SSID"));
    EXPECT_TRUE(settings->autoconnect());
    // With the third argument false the security setting stays null, so the profile is saved as an
    // open network.
    EXPECT_TRUE(settings->setting(NetworkManager::Setting::WirelessSecurity)->isNull());
}
