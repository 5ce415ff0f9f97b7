#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDBusArgument>
#include <QtEndian>

#include <NetworkManagerQt/BondSetting>
#include <NetworkManagerQt/Ipv4Setting>
#include <NetworkManagerQt/WirelessSecuritySetting>
#include <NetworkManagerQt/WirelessSetting>

#include <memory>

#include "GUI/Settings/NetworkConnectionsModel.h"
#include "NetworkModelSuite.h"

using ecs_test::NetworkManagerMock;
using NetworkManager::ConnectionSettings;
using velmora::ecs::gui::NetworkConnectionsModel;

namespace {

QString ipText(uint wire)
{
    return QHostAddress(qFromBigEndian(wire)).toString();
}

// The "addresses" of a stored IPv4 group as "address/prefix" texts.
QStringList storedAddresses(const QVariantMap& ipv4)
{
    QStringList texts;
    const QList<QList<uint>> addresses = qdbus_cast<QList<QList<uint>>>(ipv4.value("addresses"));
    for (const QList<uint>& entry : addresses) {
        texts << ipText(entry.value(0)) + "/" + QString::number(entry.value(1));
    }
    return texts;
}

QStringList storedDns(const QVariantMap& ipv4)
{
    QStringList texts;
    for (uint server : qdbus_cast<QList<uint>>(ipv4.value("dns"))) {
        texts << ipText(server);
    }
    return texts;
}

ConnectionSettings::Ptr profile(ConnectionSettings::ConnectionType type, const QString& name)
{
    ConnectionSettings::Ptr settings(new ConnectionSettings(type));
    settings->setId(name);
    settings->setUuid(ConnectionSettings::createNewUuid());
    return settings;
}

ConnectionSettings::Ptr wifiProfile(const QString& name, const QByteArray& ssid, const QString& key)
{
    ConnectionSettings::Ptr settings = profile(ConnectionSettings::Wireless, name);
    auto wireless = settings->setting(NetworkManager::Setting::Wireless).dynamicCast<NetworkManager::WirelessSetting>();
    wireless->setSsid(ssid);
    wireless->setInitialized(true);
    if (!key.isEmpty()) {
        wireless->setSecurity("802-11-wireless-security");
        auto security = settings->setting(NetworkManager::Setting::WirelessSecurity)
                            .dynamicCast<NetworkManager::WirelessSecuritySetting>();
        security->setKeyMgmt(NetworkManager::WirelessSecuritySetting::WpaPsk);
        security->setPsk(key);
        security->setInitialized(true);
    }
    return settings;
}

ConnectionSettings::Ptr bondProfile(const QString& name, const NMStringMap& options)
{
    ConnectionSettings::Ptr settings = profile(ConnectionSettings::Bond, name);
    settings->setInterfaceName("bond0");
    auto bond = settings->setting(NetworkManager::Setting::Bond).dynamicCast<NetworkManager::BondSetting>();
    bond->setOptions(options);
    bond->setInitialized(true);
    return settings;
}

class NetworkConnectionsModelTest : public ecs_test::NetworkModelSuite {
protected:
    void TearDown() override
    {
        tester.reset();
        model.reset();
    }
    NetworkConnectionsModel& started()
    {
        model = std::make_unique<NetworkConnectionsModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_TRUE(model->initialize());
        return *model;
    }
    QStringList names() const
    {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->data(model->index(row, 0), NetworkConnectionsModel::NameRole).toString();
        }
        return texts;
    }
    int rowOf(const QString& name) const { return names().indexOf(name); }
    // Saved by the page's Save: waits until the list shows the profile of that name.
    bool listed(const QString& name) const
    {
        return ecs_test::waitUntil([this, &name] { return rowOf(name) >= 0; });
    }
    int indexOfType(const QString& kind) { return model->getCreatedConnectionTypes().indexOf(kind); }
    // A saved profile as NetworkManager holds it, by the stored connection id.
    static NMVariantMapMap stored(const QString& id)
    {
        QString path;
        ecs_test::waitUntil([&] { return !(path = NetworkManagerMock::profileById(id)).isEmpty(); });
        return NetworkManagerMock::storedSettings(path);
    }
    static int indexIn(const QStringList& journal, const QString& entry)
    {
        for (int i = 0; i < journal.size(); ++i) {
            if (journal.at(i).startsWith(entry)) {
                return i;
            }
        }
        return -1;
    }

    std::unique_ptr<NetworkConnectionsModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(NetworkConnectionsModelTest, ListsProfilesByTypeThenNameAndFollowsTheSettings)
{
    NetworkManagerMock::addProfile(wifiProfile("b", "b-net", {}));
    NetworkManagerMock::addProfile(profile(ConnectionSettings::Wired, "b"));
    NetworkManagerMock::addProfile(profile(ConnectionSettings::Wired, "B"));
    NetworkManagerMock::addProfile(profile(ConnectionSettings::Vpn, "Office"));
    const QString bond = NetworkManagerMock::addProfile(bondProfile("Bridge bond", {{"mode", "balance-rr"}}));
    ConnectionSettings::Ptr slave = profile(ConnectionSettings::Wired, "bond-bond0-slave-eth0");
    slave->setMaster(NetworkManager::findConnection(bond)->uuid());
    slave->setSlaveType("bond");
    NetworkManagerMock::addProfile(slave);
    NetworkConnectionsModel& list = started();

    EXPECT_EQ(names(), (QStringList{"Bridge bond", "Office", "B", "b", "b"}));
    EXPECT_EQ(list.data(list.index(0, 0), NetworkConnectionsModel::TypeRole).toString(), "bond");
    EXPECT_EQ(list.data(list.index(1, 0), NetworkConnectionsModel::TypeRole).toString(), "vpn");
    EXPECT_EQ(list.data(list.index(2, 0), NetworkConnectionsModel::TypeRole).toString(), "802-3-ethernet");
    EXPECT_EQ(list.data(list.index(4, 0), NetworkConnectionsModel::TypeRole).toString(), "802-11-wireless");
    const std::vector<bool> needsActivation{true, true, false, false, false};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(list.data(list.index(row, 0), NetworkConnectionsModel::NeedForActivationRole).toBool(),
                  needsActivation[row])
            << row;
    }
    EXPECT_FALSE(list.data(list.index(5, 0), NetworkConnectionsModel::NameRole).isValid());
    EXPECT_EQ(list.getConnectionName(7), "");

    // Added by another program: a slave stays out, a profile joins at its place.
    ConnectionSettings::Ptr another = profile(ConnectionSettings::Wired, "bond-bond0-slave-eth1");
    another->setMaster(NetworkManager::findConnection(bond)->uuid());
    another->setSlaveType("bond");
    NetworkManagerMock::addProfile(another);
    EXPECT_TRUE(logger->waitForLine("is slave", 10000));
    NetworkManagerMock::addProfile(profile(ConnectionSettings::Wired, "Aft LAN"));
    ASSERT_TRUE(listed("Aft LAN"));
    EXPECT_EQ(names(), (QStringList{"Bridge bond", "Office", "Aft LAN", "B", "b", "b"}));

    // An empty path is announced now and then; it is skipped.
    QMetaObject::invokeMethod(&list, "onConnectionAdded", Q_ARG(QString, "/"));
    EXPECT_TRUE(logger->contains("Attempt add empty connection, skip it"));

    // Removed by another program.
    NetworkManager::findConnection(NetworkManagerMock::profileById("Office"))->remove().waitForFinished();
    EXPECT_TRUE(ecs_test::waitUntil([this] { return rowOf("Office") < 0; }));
    EXPECT_EQ(list.rowCount(), 5);
}

TEST_F(NetworkConnectionsModelTest, TogglesABondOnAndOff)
{
    NetworkManagerMock::addProfile(bondProfile("Bridge bond", {{"mode", "balance-rr"}}));
    NetworkConnectionsModel& list = started();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_FALSE(list.data(list.index(0, 0), NetworkConnectionsModel::ActiveStateRole).toBool());
    list.toggleConnection(0);
    EXPECT_TRUE(logger->contains("activate result: ok"));
    EXPECT_TRUE(NetworkManagerMock::journal().contains(
        "ActivateConnection " + NetworkManager::listConnections().value(0)->path() + " / /"));
    EXPECT_TRUE(ecs_test::waitUntil(
        [&list] { return list.data(list.index(0, 0), NetworkConnectionsModel::ActiveStateRole).toBool(); }));
    list.toggleConnection(0);
    EXPECT_TRUE(logger->contains("deactivate result: ok"));
    EXPECT_TRUE(ecs_test::waitUntil(
        [&list] { return !list.data(list.index(0, 0), NetworkConnectionsModel::ActiveStateRole).toBool(); }));
}

TEST_F(NetworkConnectionsModelTest, OffersWifiOnlyWhileWirelessWasOnAtTheFirstQuestion)
{
    NetworkManagerMock::setWirelessEnabled(false);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !NetworkManager::isWirelessEnabled(); }));
    NetworkConnectionsModel& list = started();
    EXPECT_EQ(list.getCreatedConnectionTypes(), (QStringList{"Ethernet", "Bond"}));
    NetworkManagerMock::setWirelessEnabled(true);
    ASSERT_TRUE(ecs_test::waitUntil([] { return NetworkManager::isWirelessEnabled(); }));
    EXPECT_EQ(list.getCreatedConnectionTypes(), (QStringList{"Ethernet", "Bond"}));
    EXPECT_EQ(NetworkConnectionsModel().getCreatedConnectionTypes(), (QStringList{"Wi-Fi", "Ethernet", "Bond"}));
}

TEST_F(NetworkConnectionsModelTest, ANewWiredProfileSavedUnchanged)
{
    NetworkConnectionsModel& list = started();
    EXPECT_EQ(list.prepareConnectionParams(indexOfType("Ethernet")), "802-3-ethernet");
    EXPECT_EQ(list.editConnectionName(), "New wired connection");
    EXPECT_TRUE(list.editConnectionAutoConnect());
    list.editWiredConnection();
    const NMVariantMapMap saved = stored("New wired connection");
    EXPECT_EQ(saved["connection"]["type"].toString(), "802-3-ethernet");
    EXPECT_EQ(saved["connection"]["autoconnect-retries"].toInt(), 0);
    EXPECT_EQ(saved["802-3-ethernet"]["duplex"].toString(), "full");
    EXPECT_EQ(saved["ipv4"]["method"].toString(), "auto");
    EXPECT_EQ(saved["ipv6"]["method"].toString(), "ignore");
    EXPECT_TRUE(listed("New wired connection"));
    EXPECT_TRUE(logger->contains("result: ok"));
}

TEST_F(NetworkConnectionsModelTest, ANewWifiProfileWithWpaKeepsItsKeyAsASecret)
{
    NetworkConnectionsModel& list = started();
    EXPECT_EQ(list.prepareConnectionParams(indexOfType("Wi-Fi")), "802-11-wireless");
    EXPECT_EQ(list.editConnectionName(), "New Wi-Fi connection");
    EXPECT_EQ(list.editConnectionSsid(), "SSID");
    EXPECT_EQ(list.editConnectionSecurityIndex(), 0);
    list.setEditConnectionName("Harbour");
    list.setEditConnectionSsid("Tarnvik Harbour");
    list.setEditConnectionSecurityIndex(1);
    list.setEditConnectionPassword("harbour-key-77");
    list.editWirelessConnection();
    const NMVariantMapMap saved = stored("Harbour");
    EXPECT_EQ(saved["802-11-wireless"]["ssid"].toByteArray(), QByteArray("Tarnvik Harbour"));
    EXPECT_EQ(saved["802-11-wireless"]["mode"].toString(), "infrastructure");
    EXPECT_EQ(saved["802-11-wireless"]["powersave"].toUInt(), 2u);
    EXPECT_EQ(saved["802-11-wireless"]["security"].toString(), "802-11-wireless-security");
    EXPECT_EQ(saved["802-11-wireless-security"]["key-mgmt"].toString(), "wpa-psk");
    EXPECT_EQ(saved["802-11-wireless-security"]["auth-alg"].toString(), "open");
    EXPECT_FALSE(saved["802-11-wireless-security"].contains("psk"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return !NetworkManagerMock::profileById("Harbour").isEmpty(); }));
    const NMVariantMapMap secrets =
        NetworkManagerMock::storedSecrets(NetworkManagerMock::profileById("Harbour"), "802-11-wireless-security");
    EXPECT_EQ(secrets["802-11-wireless-security"]["psk"].toString(), "harbour-key-77");
    EXPECT_TRUE(nowhereInTheLog("harbour-key-77"));
}

TEST_F(NetworkConnectionsModelTest, FillingReadsTheKeyOfASecuredProfileAndNoneForAnOpenOne)
{
    NetworkManagerMock::addProfile(wifiProfile("Secured", "Tarnvik", "harbour-key-88"));
    NetworkManagerMock::addProfile(wifiProfile("Open", "Quay", {}));
    NetworkConnectionsModel& list = started();
    EXPECT_EQ(list.fillEditConnectionParams(rowOf("Secured")), "802-11-wireless");
    EXPECT_EQ(list.editConnectionSsid(), "Tarnvik");
    EXPECT_EQ(list.editConnectionSecurityIndex(), 1);
    EXPECT_EQ(list.editConnectionPassword(), "harbour-key-88");
    EXPECT_TRUE(logger->contains("get secrets result: ok"));
    EXPECT_EQ(list.fillEditConnectionParams(rowOf("Open")), "802-11-wireless");
    EXPECT_EQ(list.editConnectionSecurityIndex(), 0);
    EXPECT_EQ(list.editConnectionPassword(), "");
    // A refused secrets request leaves no earlier key behind either.
    list.fillEditConnectionParams(rowOf("Secured"));
    NetworkManagerMock::failNext("GetSecrets");
    list.fillEditConnectionParams(rowOf("Secured"));
    EXPECT_EQ(list.editConnectionPassword(), "");
    EXPECT_TRUE(logger->contains("get secrets result: error"));
    EXPECT_TRUE(nowhereInTheLog("harbour-key-88"));
}

TEST_F(NetworkConnectionsModelTest, StaticAddressesAreSavedAndKeptWhenSwitchingToDhcp)
{
    NetworkManagerMock::addProfile(profile(ConnectionSettings::Wired, "Bridge LAN"));
    NetworkConnectionsModel& list = started();
    ASSERT_EQ(list.fillEditConnectionParams(0), "802-3-ethernet");
    EXPECT_EQ(list.editConnectionIp4MethodIndex(), 0);
    list.setEditConnectionIp4MethodIndex(1);
    list.addIp4Address();
    list.editIp4Address(0, 0, "10.0.0.5");
    list.editIp4Address(0, 1, "255.255.255.0");
    list.addIp4Address();
    list.editIp4Address(1, 0, "10.0.0.6");
    list.addIp4Address();
    list.removeIp4Address(2);
    EXPECT_EQ(list.editConnectionIp4List(), (QStringList{"10.0.0.5/255.255.255.0", "10.0.0.6/"}));
    // An entry without "/" never comes from the page; it is skipped.
    list.setEditConnectionIp4List(list.editConnectionIp4List() << "10.0.0.7");
    list.setEditConnectionGate("10.0.0.1");
    list.setEditConnectionDns("10.0.0.1,192.0.2.53");
    list.editWiredConnection();
    ASSERT_TRUE(ecs_test::waitUntil([] { return stored("Bridge LAN")["ipv4"]["method"].toString() == "manual"; }));
    NMVariantMapMap saved = stored("Bridge LAN");
    EXPECT_EQ(storedAddresses(saved["ipv4"]), (QStringList{"10.0.0.5/24", "10.0.0.6/4294967295"}));
    EXPECT_EQ(storedDns(saved["ipv4"]), (QStringList{"10.0.0.1", "192.0.2.53"}));

    ASSERT_TRUE(ecs_test::waitUntil([&list, this] {
        list.fillEditConnectionParams(rowOf("Bridge LAN"));
        return list.editConnectionIp4MethodIndex() == 1;
    }));
    EXPECT_EQ(list.editConnectionIp4List(), (QStringList{"10.0.0.5/255.255.255.0", "10.0.0.6/"}));
    EXPECT_EQ(list.editConnectionDns(), "10.0.0.1,192.0.2.53");
    list.setEditConnectionIp4MethodIndex(0);
    list.editWiredConnection();
    ASSERT_TRUE(ecs_test::waitUntil([] { return stored("Bridge LAN")["ipv4"]["method"].toString() == "auto"; }));
    saved = stored("Bridge LAN");
    EXPECT_EQ(storedAddresses(saved["ipv4"]), (QStringList{"10.0.0.5/24", "10.0.0.6/4294967295"}));
    EXPECT_EQ(storedDns(saved["ipv4"]), (QStringList{"10.0.0.1", "192.0.2.53"}));
}

TEST_F(NetworkConnectionsModelTest, ABondIsSavedWithOneSlaveProfilePerMember)
{
    NetworkConnectionsModel& list = started();
    EXPECT_EQ(list.getBondModes(),
              (QStringList{"balance-rr", "active-backup", "broadcast", "802.3ad", "balance-tlb", "balance-alb"}));
    EXPECT_EQ(list.prepareConnectionParams(indexOfType("Bond")), "bond");
    EXPECT_EQ(list.editConnectionName(), "New bond connection");
    EXPECT_EQ(list.editConnectionInterface(), "bond0");
    EXPECT_FALSE(list.editConnectionAutoConnect());
    EXPECT_EQ(list.editConnectionBondMode(), 0);
    EXPECT_EQ(list.editConnectionBondMonitor(), 100);
    list.setEditConnectionBondSlaveDevList({"eth0", "eth1"});
    list.editBondConnection();
    ASSERT_TRUE(listed("New bond connection"));
    const NMVariantMapMap bond = stored("New bond connection");
    const QString uuid = bond["connection"]["uuid"].toString();
    EXPECT_EQ(bond["connection"]["type"].toString(), "bond");
    EXPECT_EQ(bond["connection"]["autoconnect-slaves"].toInt(), 1);
    EXPECT_FALSE(bond["connection"].contains("autoconnect-retries"));
    const NMStringMap options = qdbus_cast<NMStringMap>(bond["bond"]["options"]);
    EXPECT_EQ(options, (NMStringMap{{"mode", "balance-rr"}, {"miimon", "100"}}));
    for (const QString member : {"eth0", "eth1"}) {
        SCOPED_TRACE(member.toStdString());
        const NMVariantMapMap slave = stored("bond-bond0-slave-" + member);
        EXPECT_EQ(slave["connection"]["master"].toString(), uuid);
        EXPECT_EQ(slave["connection"]["slave-type"].toString(), "bond");
        EXPECT_EQ(slave["connection"]["interface-name"].toString(), member);
        EXPECT_FALSE(slave["connection"]["autoconnect"].toBool());
        EXPECT_EQ(slave["802-3-ethernet"]["duplex"].toString(), "full");
        EXPECT_FALSE(slave.contains("ipv4"));
    }
    EXPECT_EQ(list.rowCount(), 1);

    // A second save replaces the slaves.
    ASSERT_EQ(list.fillEditConnectionParams(0), "bond");
    EXPECT_EQ(list.editConnectionBondSlaveDevList(), (QStringList{"eth0", "eth1"}));
    list.setEditConnectionBondSlaveDevList({"eth1"});
    list.editBondConnection();
    EXPECT_TRUE(ecs_test::waitUntil([] { return NetworkManagerMock::profileById("bond-bond0-slave-eth0").isEmpty(); }));
    EXPECT_TRUE(ecs_test::waitUntil([] { return !NetworkManagerMock::profileById("bond-bond0-slave-eth1").isEmpty(); }));
    EXPECT_EQ(list.rowCount(), 1);

    // Deleting the bond deletes its slaves first.
    list.deleteConnection(0);
    EXPECT_TRUE(ecs_test::waitUntil([&list] { return list.rowCount() == 0; }));
    const QStringList journal = NetworkManagerMock::journal();
    const int slaveDeleted = indexIn(journal, "Delete bond-bond0-slave-eth1");
    const int bondDeleted = indexIn(journal, "Delete New bond connection");
    EXPECT_GE(slaveDeleted, 0);
    EXPECT_LT(slaveDeleted, bondDeleted);
    EXPECT_TRUE(NetworkManager::listConnections().isEmpty());
}

TEST_F(NetworkConnectionsModelTest, ABondSaveKeepsItsOptionsWhileTheModeStays)
{
    struct Case {
        const char* what;
        NMStringMap storedOptions;
        int chosenMode;  // -1: as filled
        NMStringMap expected;
    };
    const std::vector<Case> cases{
        {"mode unchanged keeps the other options",
         {{"mode", "active-backup"}, {"miimon", "200"}, {"primary", "eth0"}},
         -1,
         {{"mode", "active-backup"}, {"miimon", "200"}, {"primary", "eth0"}}},
        {"a mode the page does not offer is kept",
         {{"mode", "balance-xor"}, {"xmit_hash_policy", "layer2"}},
         -1,
         {{"mode", "balance-xor"}, {"miimon", "100"}, {"xmit_hash_policy", "layer2"}}},
        {"a new mode gets the two alone",
         {{"mode", "802.3ad"}, {"miimon", "100"}, {"lacp_rate", "fast"}},
         1,
         {{"mode", "active-backup"}, {"miimon", "100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(NetworkManagerMock::reset());
        NetworkManagerMock::addProfile(bondProfile("Bridge bond", c.storedOptions));
        NetworkConnectionsModel& list = started();
        ASSERT_EQ(list.fillEditConnectionParams(0), "bond");
        if (c.chosenMode >= 0) {
            list.setEditConnectionBondMode(c.chosenMode);
        } else if (c.storedOptions.value("mode") == "balance-xor") {
            EXPECT_EQ(list.editConnectionBondMode(), -1);
        }
        list.editBondConnection();
        ASSERT_TRUE(ecs_test::waitUntil([&c] {
            return qdbus_cast<NMStringMap>(stored("Bridge bond")["bond"]["options"]) == c.expected;
        }));
    }
}

TEST_F(NetworkConnectionsModelTest, ARefusedBondSaveLeavesTheOldSlaves)
{
    NetworkConnectionsModel& list = started();
    list.prepareConnectionParams(indexOfType("Bond"));
    list.setEditConnectionBondSlaveDevList({"eth0"});
    list.editBondConnection();
    ASSERT_TRUE(listed("New bond connection"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return !NetworkManagerMock::profileById("bond-bond0-slave-eth0").isEmpty(); }));
    const QString slave = NetworkManagerMock::profileById("bond-bond0-slave-eth0");

    ASSERT_EQ(list.fillEditConnectionParams(0), "bond");
    list.setEditConnectionBondSlaveDevList({"eth1"});
    NetworkManagerMock::failNext("Update");
    list.editBondConnection();
    EXPECT_EQ(NetworkManagerMock::profileById("bond-bond0-slave-eth0"), slave);
    EXPECT_EQ(indexIn(NetworkManagerMock::journal(), "AddConnection bond-bond0-slave-eth1"), -1);
    EXPECT_EQ(indexIn(NetworkManagerMock::journal(), "Delete"), -1);
}
