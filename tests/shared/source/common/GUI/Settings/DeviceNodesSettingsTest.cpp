#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>

#include <memory>

#include "Bridge/MasterSlaveHandler.h"
#include "DataServer/DataServer.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/DeviceNodesSettings.h"
#include "GUI/Settings/SystemInfoModel.h"
#include "SensorManagerStandIn.h"
#include "Settings/SensorSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "bridge/BridgeStandIn.h"

using velmora::deviceNodes::Node;
using velmora::ecs::App;
using velmora::ecs::gui::DeviceNodesSettings;
using velmora::ecs::settings::SensorSettings;

namespace {

Node row(const std::string& id, const std::wstring& name, const std::string& sfi, std::vector<std::string> ips = {},
         bool master = false)
{
    Node node;
    node.id = id;
    node.name = name;
    node.placement = name.empty() ? L"" : L"Bridge";
    node.sfi = sfi;
    node.ips = std::move(ips);
    node.master = master;
    return node;
}

// The workstation list of a started application, this console named "ECDIS.1" in the
// wheelhouse with the SFI EI0005.
class DeviceNodesSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started = new ecs_test::StartedApplication;
        started->start([] { return App::GetInstance()->GetMasterSlaveHandler() != nullptr; });
        sensorManager = std::make_shared<platform::SensorManagerStandIn>(
            started->dispatcher, started->logger, started->root.path().toStdString() + "/sm");
        App::GetInstance()->setSensorManager(sensorManager);
    }
    static void TearDownTestSuite()
    {
        App::GetInstance()->setBridgeModule({});
        App::GetInstance()->setSensorManager({});
        started->dispatcher->flush();
        sensorManager.reset();
        delete started;
        started = nullptr;
    }
    void SetUp() override
    {
        App::GetInstance()->GetDataServer()->talker = "EI";
        sensorManager->setOwnSfi("EI0005");
        settings()->setSetting(SensorSettings::DEVICE_NAME, QStringLiteral("ECDIS.1"), false);
        settings()->setSetting(SensorSettings::LOCATION, QStringLiteral("Wheelhouse"), false);
        App::GetInstance()->GetMasterSlaveHandler()->setIsMaster(false);
        list()->setNodes({});
    }

    static DeviceNodesSettings* list() { return App::GetInstance()->GetGui()->m_deviceNodesSettings; }
    static SensorSettings* settings() { return App::GetInstance()->GetSettings()->sensorSettings(); }
    static QVariant role(int rowIndex, int roleId) { return list()->data(list()->index(rowIndex), roleId); }

    static inline ecs_test::StartedApplication* started = nullptr;
    static inline std::shared_ptr<platform::SensorManagerStandIn> sensorManager;
};

TEST_F(DeviceNodesSettingsTest, PublishedWithItsRoleNames)
{
    QObject* published =
        App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty("DeviceNodeSettingsModel").value<QObject*>();
    EXPECT_EQ(published, list());
    const QHash<int, QByteArray> names = list()->roleNames();
    EXPECT_EQ(names.value(257), "nameRole");
    EXPECT_EQ(names.value(258), "placementRole");
    EXPECT_EQ(names.value(259), "masterRole");
    EXPECT_EQ(names.value(260), "sfiRole");
    EXPECT_EQ(names.value(261), "idRole");
    EXPECT_EQ(names.value(262), "ipsRole");
}

TEST_F(DeviceNodesSettingsTest, RolesOfReportedRowsAndTheOwnRow)
{
    QAbstractItemModelTester tester(list(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list()->setNodes({row("ws2", L"WS2", "EC0002", {"10.0.0.2", "192.168.1.2"}, true), row("ws3", L"", "")});
    ASSERT_EQ(list()->rowCount(), 3);

    struct Case {
        int row;
        int role;
        QVariant expected;
    };
    const Case cases[] = {
        {0, DeviceNodesSettings::nameRole, "WS2"},
        {0, DeviceNodesSettings::placementRole, "Bridge"},
        {0, DeviceNodesSettings::masterRole, true},
        {0, DeviceNodesSettings::sfiRole, "EC0002"},
        {0, DeviceNodesSettings::idRole, "ws2"},
        {0, DeviceNodesSettings::ipsRole, "10.0.0.2, 192.168.1.2, "},
        {1, DeviceNodesSettings::nameRole, "N/D"},
        {1, DeviceNodesSettings::placementRole, "N/D"},
        {1, DeviceNodesSettings::sfiRole, "N/D"},
        {1, DeviceNodesSettings::ipsRole, ""},
        {1, DeviceNodesSettings::masterRole, false},
        // The own row, last: name, location and the SFI with a blank from this console.
        {2, DeviceNodesSettings::nameRole, "ECDIS.1"},
        {2, DeviceNodesSettings::placementRole, "Wheelhouse"},
        {2, DeviceNodesSettings::sfiRole, "EI 0005"},
        {2, DeviceNodesSettings::idRole, ""},
        {2, DeviceNodesSettings::ipsRole, ""},
        {2, DeviceNodesSettings::masterRole, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(role(c.row, c.role), c.expected) << "row " << c.row << " role " << c.role;
    }
    // Other roles and rows yield nothing.
    EXPECT_FALSE(role(0, Qt::DisplayRole).isValid());
    EXPECT_FALSE(role(0, 263).isValid());
    EXPECT_FALSE(list()->data(QModelIndex(), DeviceNodesSettings::nameRole).isValid());
    EXPECT_FALSE(list()->data(list()->index(3), DeviceNodesSettings::nameRole).isValid());
    EXPECT_EQ(list()->rowCount(list()->index(0)), 0);
}

TEST_F(DeviceNodesSettingsTest, NamesAndSfisForTheRecipientsDialog)
{
    // Only the own row.
    EXPECT_EQ(list()->rowCount(), 1);
    EXPECT_TRUE(list()->getNodeNamesAndSfies().isEmpty());
    EXPECT_EQ(list()->getNodeNamesAndSfies(false), QStringList{"ECDIS.1;EI 0005"});
    list()->setNodes({row("ws2", L"WS2", "EC0002"), row("ws3", L"", "")});
    EXPECT_EQ(list()->getNodeNamesAndSfies(), (QStringList{"WS2;EC0002", ";"}));
    EXPECT_EQ(list()->getNodeNamesAndSfies(false), (QStringList{"WS2;EC0002", ";", "ECDIS.1;EI 0005"}));
}

TEST_F(DeviceNodesSettingsTest, ReplacementIsOneResetAndKeepsExactlyOneOwnRow)
{
    QSignalSpy resets(list(), &QAbstractItemModel::modelAboutToBeReset);
    list()->setNodes({row("ws2", L"WS2", "EC0002")});
    EXPECT_EQ(resets.count(), 1);
    list()->setNodes({});
    EXPECT_EQ(resets.count(), 2);
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(role(0, DeviceNodesSettings::idRole), "");
}

TEST_F(DeviceNodesSettingsTest, NewMasterMarksTheRowWithThatIdAndTheOwnRowFollowsTheRole)
{
    list()->setNodes({row("ws2", L"WS2", "EC0002", {}, true), row("ws3", L"WS3", "EC0003")});
    QSignalSpy changes(list(), &QAbstractItemModel::dataChanged);
    list()->setNewMaster("ws3");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(role(0, DeviceNodesSettings::masterRole).toBool());
    EXPECT_TRUE(role(1, DeviceNodesSettings::masterRole).toBool());
    // An id no row has clears every mark; the own row keeps the handler's role.
    App::GetInstance()->GetMasterSlaveHandler()->setIsMaster(true);
    list()->setNewMaster("nobody");
    EXPECT_FALSE(role(0, DeviceNodesSettings::masterRole).toBool());
    EXPECT_FALSE(role(1, DeviceNodesSettings::masterRole).toBool());
    EXPECT_TRUE(role(2, DeviceNodesSettings::masterRole).toBool());
}

TEST_F(DeviceNodesSettingsTest, NodeInfoReplacesTheFirstRowWithItsIdOnly)
{
    list()->setNodes({row("ws2", L"WS2", "EC0002"), row("ws2", L"WS2 twin", "EC0022")});
    EXPECT_TRUE(list()->setNodeInfo(row("ws2", L"WS2 new", "EC0020")));
    EXPECT_EQ(role(0, DeviceNodesSettings::nameRole), "WS2 new");
    EXPECT_EQ(role(1, DeviceNodesSettings::nameRole), "WS2 twin");
    EXPECT_FALSE(list()->setNodeInfo(row("ws9", L"WS9", "EC0009")));
    EXPECT_EQ(list()->rowCount(), 3);
}

TEST_F(DeviceNodesSettingsTest, MasterRowNodeCopiesAndHandOver)
{
    Node node;
    EXPECT_FALSE(list()->getMasterNode(node));
    list()->setNodes({row("ws2", L"WS2", "EC0002", {}, true), row("ws3", L"WS3", "EC0003", {}, true)});
    ASSERT_TRUE(list()->getMasterNode(node));
    EXPECT_EQ(node.id, "ws2");

    Node untouched = row("keep", L"Keep", "EC0000");
    EXPECT_FALSE(list()->getNode(-1, untouched));
    EXPECT_FALSE(list()->getNode(3, untouched));
    EXPECT_EQ(untouched.id, "keep");
    ASSERT_TRUE(list()->getNode(1, node));
    EXPECT_EQ(node.sfi, "EC0003");

    started->dispatcher->clearSent();
    list()->giveMaster(-1);
    list()->giveMaster(list()->rowCount());
    EXPECT_TRUE(started->dispatcher->sent(61).empty());
    list()->giveMaster(1);
    ASSERT_EQ(started->dispatcher->sent(61).size(), 1u);
    const auto handOver = std::any_cast<BridgeEvent>(started->dispatcher->sent(61)[0].payload);
    EXPECT_EQ(handOver.type, 11);
    EXPECT_EQ(handOver.node.id, "ws3");
}

TEST_F(DeviceNodesSettingsTest, RegularTalkersFromTheSensorManager)
{
    const QStringList talkers = list()->getRegularTalkers();
    EXPECT_EQ(talkers.size(), static_cast<int>(sensorManager->getRegularTalkers().size()));
    EXPECT_TRUE(talkers.contains("EC"));
    App::GetInstance()->setSensorManager({});
    EXPECT_TRUE(list()->getRegularTalkers().isEmpty());
    App::GetInstance()->setSensorManager(sensorManager);
}

TEST_F(DeviceNodesSettingsTest, InitialisationTakesTheConsolesOnlineAndFollowsTheOwnConsole)
{
    // Without a bridge module the list stays as it is.
    started->logger->clear();
    EXPECT_TRUE(list()->initialize());
    EXPECT_EQ(started->logger->count("failed to get online nodes"), 1);
    EXPECT_EQ(started->logger->count("bridge is nullptr"), 1);
    EXPECT_EQ(list()->rowCount(), 1);

    auto bridge = std::make_shared<platform::BridgeStandIn>(started->dispatcher);
    NodeInfo b;
    b.id = "b";
    b.sfi = "EC0003";
    NodeInfo a;
    a.id = "a";
    a.sfi = "EC0002";
    bridge->addNode(b);
    bridge->addNode(a);
    App::GetInstance()->setBridgeModule(bridge);
    EXPECT_TRUE(list()->initialize());
    ASSERT_EQ(list()->rowCount(), 3);
    EXPECT_EQ(role(0, DeviceNodesSettings::idRole), "a");
    EXPECT_EQ(role(1, DeviceNodesSettings::idRole), "b");
    EXPECT_EQ(started->logger->count("online node:EC0002"), 1);

    // The own row follows the name, the location, the SFI and the role.
    settings()->setSetting(SensorSettings::LOCATION, QStringLiteral("Chart room"), false);
    EXPECT_EQ(role(2, DeviceNodesSettings::placementRole), "Chart room");
    App::GetInstance()->GetMasterSlaveHandler()->setIsMaster(true);
    EXPECT_TRUE(role(2, DeviceNodesSettings::masterRole).toBool());
    App::GetInstance()->GetGui()->m_systemInfoModel->setSfiNumber(QStringLiteral("0007"));
    EXPECT_EQ(role(2, DeviceNodesSettings::sfiRole), "EI 0007");
    App::GetInstance()->setBridgeModule({});
    bridge->flush();
}

} // namespace
