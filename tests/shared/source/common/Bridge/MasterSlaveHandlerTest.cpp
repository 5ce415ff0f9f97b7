#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>

#include <memory>

#include "Bridge/MasterSlaveHandler.h"
#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Settings/DeviceNodesSettings.h"
#include "GUI/Settings/SystemInfoModel.h"
#include "GUI/Status/SystemStatusModel.h"
#include "DataServer/DataServer.h"
#include "Devices/ExternalDevices.h"
#include "RouterSubscriber.h"
#include "SensorManagerStandIn.h"
#include "Sensors/Sensors.h"
#include "Settings/SensorSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "bridge/BridgeStandIn.h"

using velmora::ecs::App;
using velmora::ecs::MasterSlaveHandler;
using velmora::ecs::gui::DeviceNodesSettings;
using velmora::ecs::settings::SensorSettings;
using platform::BridgeStandIn;

namespace {

NodeInfo peer(const std::string& id, const std::string& sfi, const std::wstring& name)
{
    NodeInfo node;
    node.id = id;
    node.sfi = sfi;
    node.name = name;
    node.location = L"Bridge";
    node.ips = {"10.0.0." + id.substr(id.size() - 1)};
    node.syncAvailability = 3;
    return node;
}

// The started application with its router on the dispatcher stand-in, the sensor manager that
// holds this console's SFI, and a bridge of this console and two others.
class MasterSlaveHandlerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started = new ecs_test::StartedApplication;
        started->start([] { return App::GetInstance()->GetMasterSlaveHandler() != nullptr; });
        started->dispatcher->subscribe(subscriber, 0);
        sensorManager = std::make_shared<platform::SensorManagerStandIn>(
            started->dispatcher, started->logger, started->root.path().toStdString() + "/sm");
        App::GetInstance()->setSensorManager(sensorManager);
        bridge = std::make_shared<BridgeStandIn>(started->dispatcher);
        bridge->listen();
        App::GetInstance()->setBridgeModule(bridge);
    }
    static void TearDownTestSuite()
    {
        bridge->startHeartbeats(std::chrono::milliseconds(0));
        bridge->flush();
        App::GetInstance()->setBridgeModule({});
        App::GetInstance()->setSensorManager({});
        started->dispatcher->flush();
        bridge.reset();
        sensorManager.reset();
        delete started;
        started = nullptr;
        subscriber.reset();
    }
    void SetUp() override
    {
        // Every case starts on a backup with no request pending and WS2 and WS3 online.
        bridge->setAutoReply(BridgeStandIn::AutoReply::Accept);
        bridge->setRequestTimeout(std::chrono::milliseconds(200));
        bridge->addNode(peer("ws2", "EC0002", L"WS2"));
        bridge->addNode(peer("ws3", "EC0003", L"WS3"));
        bridge->setMaster("ws2");
        settle();
        ASSERT_TRUE(ecs_test::waitUntil([] { return !handler()->isMaster() && list()->rowCount() == 3; }));
        if (handler()->isMasterRequestPending()) {
            handler()->replyMasterRequest(false);
        }
        bridge->clearReceived();
        started->dispatcher->clearSent();
    }

    static void settle()
    {
        ASSERT_TRUE(bridge->flush());
        // The router hands the events to the GUI thread.
        ecs_test::waitUntil([] { return false; }, 50);
    }
    static MasterSlaveHandler* handler() { return App::GetInstance()->GetMasterSlaveHandler(); }
    static DeviceNodesSettings* list() { return App::GetInstance()->GetGui()->m_deviceNodesSettings; }
    static velmora::ecs::gui::MessagesModel* messages() { return App::GetInstance()->GetGui()->m_messagesModel; }
    static SensorSettings* sensorSettings() { return App::GetInstance()->GetSettings()->sensorSettings(); }
    static bool timedMessageShown(const QString& text)
    {
        for (const auto& message : messages()->timedMessages()) {
            if (message.text == text) {
                return true;
            }
        }
        return false;
    }
    static int rowOf(const QString& id)
    {
        for (int row = 0; row < list()->rowCount(); ++row) {
            if (list()->data(list()->index(row), DeviceNodesSettings::idRole).toString() == id) {
                return row;
            }
        }
        return -1;
    }
    static bool rowIsMaster(const QString& id)
    {
        const int row = rowOf(id);
        return row >= 0 && list()->data(list()->index(row), DeviceNodesSettings::masterRole).toBool();
    }
    // The bridge events this console sent, from its own sender name.
    static std::vector<BridgeEvent> sentByHandler()
    {
        std::vector<BridgeEvent> events;
        for (const auto& sent : started->dispatcher->sent(61)) {
            if (sent.sender.name == "master_slave_handler") {
                events.push_back(std::any_cast<BridgeEvent>(sent.payload));
            }
        }
        return events;
    }

    static inline ecs_test::StartedApplication* started = nullptr;
    static inline std::shared_ptr<ecs_test::RouterSubscriber> subscriber = std::make_shared<ecs_test::RouterSubscriber>();
    static inline std::shared_ptr<platform::SensorManagerStandIn> sensorManager;
    static inline std::shared_ptr<BridgeStandIn> bridge;
};

TEST_F(MasterSlaveHandlerTest, PublishedInstalledAndFollowed)
{
    QObject* published = App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty("MasterSlaveHandler").value<QObject*>();
    EXPECT_EQ(published, handler());
    EXPECT_EQ(App::GetInstance()->masterSlaveClient(), handler());
    EXPECT_EQ(started->logger->count("Failed create MasterSlaveHandler"), 0);

    // The followers of the role: the data taken from the master, the status line and the
    // devices counted available (a backup counts the master's AIS; this console has none).
    auto* devices = App::GetInstance()->GetExternalDevices();
    App::GetInstance()->GetSensors()->setDataFromMasterAvaliable(9, true);
    devices->checkSensors();
    EXPECT_TRUE(devices->isAisAvailable());
    bridge->setMaster(BridgeStandIn::kOwnId);
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isMaster(); }));
    EXPECT_TRUE(App::GetInstance()->GetSensors()->isMaster());
    EXPECT_TRUE(App::GetInstance()->GetGui()->m_systemStatusModel->isMaster());
    EXPECT_FALSE(devices->isAisAvailable());
    App::GetInstance()->GetSensors()->setDataFromMasterAvaliable(9, false);
    bridge->setMaster("ws2");
    ASSERT_TRUE(ecs_test::waitUntil([] { return !handler()->isMaster(); }));
    EXPECT_FALSE(App::GetInstance()->GetSensors()->isMaster());
    EXPECT_FALSE(App::GetInstance()->GetGui()->m_systemStatusModel->isMaster());
}

TEST_F(MasterSlaveHandlerTest, IdentityCarriesNameLocationAndSfiAndFollowsTheirChanges)
{
    sensorManager->setOwnSfi("EC0001");
    sensorSettings()->setSetting(SensorSettings::LOCATION, QStringLiteral("Wheelhouse"), false);
    sensorSettings()->setSetting(SensorSettings::DEVICE_NAME, QStringLiteral("ECDIS.1"), false);
    ASSERT_TRUE(bridge->waitForReceived(9, 30000));
    settle();
    const std::vector<BridgeEvent> sent = sentByHandler();
    ASSERT_EQ(sent.size(), 2u);
    const BridgeEvent& identity = sent.back();
    EXPECT_EQ(identity.type, 9);
    EXPECT_TRUE(identity.flag);
    EXPECT_TRUE(identity.nodes.empty());
    EXPECT_EQ(identity.node.sfi, "EC0001");
    EXPECT_EQ(identity.node.name, L"ECDIS.1");
    EXPECT_EQ(identity.node.location, L"Wheelhouse");
    EXPECT_TRUE(identity.node.id.empty());
    EXPECT_TRUE(identity.node.master);
    EXPECT_GT(identity.node.timestamp, 0);
    EXPECT_EQ(bridge->ownNode().name, L"ECDIS.1");

    // Another sensor setting sends nothing.
    started->dispatcher->clearSent();
    sensorSettings()->setSetting(SensorSettings::VDR_ACTIVE_INTERVAL, 7, false);
    settle();
    EXPECT_TRUE(sentByHandler().empty());
}

TEST_F(MasterSlaveHandlerTest, CompleteSfiNumberReachesTheOtherConsoles)
{
    auto* info = App::GetInstance()->GetGui()->m_systemInfoModel;
    info->setSfiTalker(QStringLiteral("EC"));
    started->dispatcher->clearSent();
    info->setSfiNumber(QStringLiteral("0002"));
    EXPECT_EQ(sensorManager->getOwnSfi(), "EC0002");
    ASSERT_EQ(sentByHandler().size(), 1u);
    EXPECT_EQ(sentByHandler()[0].type, 9);
    EXPECT_EQ(sentByHandler()[0].node.sfi, "EC0002");
    for (const char* partial : {"00", "0009"}) {
        started->dispatcher->clearSent();
        info->setSfiNumber(QString::fromLatin1(partial));
        EXPECT_EQ(sensorManager->getOwnSfi(), "EC0002") << partial;
        EXPECT_TRUE(sentByHandler().empty()) << partial;
    }
    // The own row follows the number.
    ASSERT_TRUE(ecs_test::waitUntil([] {
        return list()->data(list()->index(rowOf(QString())), DeviceNodesSettings::sfiRole).toString() == "EC 0002";
    }));
    sensorManager->setOwnSfi("EC0001");
}

TEST_F(MasterSlaveHandlerTest, NoMasterWarnsWaitsAndStopsTakingTheMastersData)
{
    auto* sensors = App::GetInstance()->GetSensors();
    sensors->setDataFromMasterAvaliable(0, true);
    ASSERT_FALSE(sensors->filterData(false, 0));
    QSignalSpy waiting(handler(), &MasterSlaveHandler::isWaitingForMasterChanged);

    for (bool viaWait : {false, true}) {
        if (viaWait) {
            bridge->waitForMaster();
        } else {
            bridge->setMaster("");
        }
        ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isWaitingForMaster(); }));
        EXPECT_EQ(messages()->permanentMessagesList().count("There is no master in the network."), 1);
        EXPECT_TRUE(sensors->filterData(false, 0));
        EXPECT_FALSE(rowIsMaster("ws2"));
        EXPECT_FALSE(handler()->isMaster());
        // Taken back by an assignment.
        bridge->setMaster("ws2");
        ASSERT_TRUE(ecs_test::waitUntil([] { return !handler()->isWaitingForMaster(); }));
        EXPECT_FALSE(messages()->permanentMessagesList().contains("There is no master in the network."));
        EXPECT_TRUE(rowIsMaster("ws2"));
    }
    EXPECT_EQ(waiting.count(), 4);
    EXPECT_GE(started->logger->count("wait_for_master event  address: self"), 1);

    // On the master the role stays.
    bridge->setMaster(BridgeStandIn::kOwnId);
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isMaster(); }));
    bridge->setMaster("");
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isWaitingForMaster(); }));
    EXPECT_TRUE(handler()->isMaster());
}

TEST_F(MasterSlaveHandlerTest, AssignmentTellsOnlyTheNewMaster)
{
    QSignalSpy role(handler(), &MasterSlaveHandler::isMasterChanged);
    const auto before = messages()->timedMessages().size();
    bridge->setMaster("ws3");
    settle();
    EXPECT_EQ(role.count(), 0);
    EXPECT_EQ(messages()->timedMessages().size(), before);
    EXPECT_TRUE(rowIsMaster("ws3"));
    EXPECT_FALSE(rowIsMaster("ws2"));

    bridge->setMaster(BridgeStandIn::kOwnId);
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isMaster(); }));
    EXPECT_TRUE(timedMessageShown("«Master» role assigned to this workstation"));
    EXPECT_TRUE(rowIsMaster(QString()));
    EXPECT_FALSE(rowIsMaster("ws3"));
    ASSERT_EQ(role.count(), 1);
    EXPECT_TRUE(role.at(0).at(0).toBool());
}

TEST_F(MasterSlaveHandlerTest, RequestsOfOtherConsolesOnTheMaster)
{
    bridge->setMaster(BridgeStandIn::kOwnId);
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isMaster(); }));
    bridge->setRequestTimeout(std::chrono::seconds(60));
    QSignalSpy asked(handler(), &MasterSlaveHandler::masterRequestReceived);

    bridge->peerRequestsMaster("ws3");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return asked.count() == 1; }));
    EXPECT_EQ(asked.at(0).at(0).toString(), "WS3");
    EXPECT_EQ(asked.at(0).at(1).toString(), "EC0003");
    EXPECT_TRUE(handler()->isMasterRequestPending());
    // A second request while the first is pending is not announced.
    bridge->peerRequestsMaster("ws2");
    settle();
    EXPECT_EQ(asked.count(), 1);

    // Refused: the answer goes out, the role stays.
    handler()->replyMasterRequest(false);
    EXPECT_FALSE(handler()->isMasterRequestPending());
    ASSERT_TRUE(bridge->waitForReceived(6, 30000));
    EXPECT_FALSE(sentByHandler().back().flag);
    settle();
    EXPECT_TRUE(handler()->isMaster());

    // Accepted: the bridge hands the role over.
    bridge->peerRequestsMaster("ws3");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return asked.count() == 2; }));
    handler()->replyMasterRequest(true);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !handler()->isMaster(); }));
    EXPECT_TRUE(rowIsMaster("ws3"));
}

TEST_F(MasterSlaveHandlerTest, RequestsOnABackupAndTimeOuts)
{
    QSignalSpy asked(handler(), &MasterSlaveHandler::masterRequestReceived);
    // A backup ignores requests of other consoles.
    bridge->peerRequestsMaster("ws3");
    settle();
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(handler()->isMasterRequestPending());
    // Its timeout on a backup is this console's own unanswered request.
    ASSERT_TRUE(ecs_test::waitUntil([] { return timedMessageShown("No response from master regarding rights transfer."); }));

    // On the master the timeout withdraws the announcement and lets the next one through.
    bridge->setMaster(BridgeStandIn::kOwnId);
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isMaster(); }));
    bridge->peerRequestsMaster("ws3");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return asked.count() == 2; }));
    EXPECT_EQ(asked.at(0).at(0).toString(), "WS3");
    EXPECT_TRUE(asked.at(1).at(0).toString().isEmpty());
    EXPECT_TRUE(asked.at(1).at(1).toString().isEmpty());
    EXPECT_FALSE(handler()->isMasterRequestPending());
    bridge->peerRequestsMaster("ws2");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return asked.count() >= 3; }));
    EXPECT_EQ(asked.at(2).at(0).toString(), "WS2");
}

TEST_F(MasterSlaveHandlerTest, OwnRequestsRefusedAcceptedAndUnanswered)
{
    handler()->requestForMaster();
    EXPECT_GE(started->logger->count("Sent request for master"), 1);
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isMaster(); }));
    EXPECT_TRUE(rowIsMaster(QString()));

    bridge->setMaster("ws2");
    ASSERT_TRUE(ecs_test::waitUntil([] { return !handler()->isMaster(); }));
    bridge->setAutoReply(BridgeStandIn::AutoReply::Refuse);
    handler()->requestForMaster();
    ASSERT_TRUE(ecs_test::waitUntil([] { return timedMessageShown("Transfer of the Master rights denied"); }));
    EXPECT_FALSE(handler()->isMaster());

    bridge->setAutoReply(BridgeStandIn::AutoReply::Silent);
    const auto before = messages()->timedMessages().size();
    handler()->requestForMaster();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return messages()->timedMessages().size() > before; }));
    EXPECT_EQ(messages()->timedMessages().back().text, "No response from master regarding rights transfer.");
    EXPECT_FALSE(handler()->isMaster());
}

TEST_F(MasterSlaveHandlerTest, TakingTheFreeRoleAndHandingItOver)
{
    bridge->waitForMaster();
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isWaitingForMaster(); }));
    handler()->takeMaster();
    ASSERT_TRUE(ecs_test::waitUntil([] { return handler()->isMaster() && !handler()->isWaitingForMaster(); }));
    EXPECT_EQ(bridge->master(), BridgeStandIn::kOwnId);

    // "Transfer" on WS2's row.
    list()->giveMaster(rowOf("ws2"));
    ASSERT_TRUE(bridge->waitForReceived(11, 30000));
    EXPECT_EQ(sentByHandler().back().node.id, "ws2");
    ASSERT_TRUE(ecs_test::waitUntil([] { return !handler()->isMaster(); }));
    EXPECT_TRUE(rowIsMaster("ws2"));
    EXPECT_FALSE(rowIsMaster(QString()));
}

TEST_F(MasterSlaveHandlerTest, HeartbeatsReplaceTheRowsAndKeepTheOwnRow)
{
    EXPECT_EQ(rowOf("ws2"), 0);
    EXPECT_EQ(rowOf("ws3"), 1);
    EXPECT_EQ(rowOf(QString()), 2);
    bridge->dropNode("ws3");
    ASSERT_TRUE(ecs_test::waitUntil([] { return list()->rowCount() == 2; }));
    EXPECT_GE(started->logger->count("node:EC0003 offline"), 1);
    bridge->dropNode("ws2");
    ASSERT_TRUE(ecs_test::waitUntil([] { return list()->rowCount() == 1; }));
    EXPECT_EQ(rowOf(QString()), 0);
    EXPECT_TRUE(list()->getNodeNamesAndSfies().isEmpty());
}

TEST_F(MasterSlaveHandlerTest, NodeInfoReplacesAKnownRowOnly)
{
    BridgeEvent update;
    update.type = 9;
    update.node = peer("ws3", "EC0033", L"WS3 renamed");
    started->dispatcher->inject(61, update, velmora::event_dispatch::EventIdentity::now("bridge"));
    ASSERT_TRUE(ecs_test::waitUntil(
        [] { return list()->data(list()->index(rowOf("ws3")), DeviceNodesSettings::sfiRole).toString() == "EC0033"; }));
    update.node = peer("ws9", "EC0009", L"Unknown");
    started->dispatcher->inject(61, update, velmora::event_dispatch::EventIdentity::now("bridge"));
    settle();
    EXPECT_EQ(rowOf("ws9"), -1);
    EXPECT_EQ(list()->rowCount(), 3);
}

TEST_F(MasterSlaveHandlerTest, CodesOnlySentAndOwnEventsChangeNothing)
{
    QSignalSpy role(handler(), &MasterSlaveHandler::isMasterChanged);
    QSignalSpy waiting(handler(), &MasterSlaveHandler::isWaitingForMasterChanged);
    QSignalSpy asked(handler(), &MasterSlaveHandler::masterRequestReceived);
    QSignalSpy resets(list(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(list(), &QAbstractItemModel::dataChanged);
    started->logger->clear();
    for (int code : {8, 10, 11, 12, -1}) {
        BridgeEvent event;
        event.type = code;
        event.node = peer("ws2", "EC0002", L"WS2");
        event.nodes = {event.node};
        started->dispatcher->inject(61, event, velmora::event_dispatch::EventIdentity::now("bridge"));
    }
    // This console's own events come back through the dispatcher and are not taken.
    BridgeEvent own;
    own.type = 3;
    own.flag = true;
    started->dispatcher->inject(61, own, velmora::event_dispatch::EventIdentity::now("master_slave_handler"));
    settle();
    EXPECT_EQ(role.count() + waiting.count() + asked.count() + resets.count() + changes.count(), 0);
    EXPECT_EQ(started->logger->lines().size(), 0u);
}

// Heartbeats at a hundred a second while the GUI thread reads the list: the rows change on the
// GUI thread only, and the model stays consistent.
TEST_F(MasterSlaveHandlerTest, HeartbeatsAtAHundredASecond)
{
    QAbstractItemModelTester tester(list(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(list(), &QAbstractItemModel::modelReset);
    bridge->startHeartbeats(std::chrono::milliseconds(10));
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        for (int row = 0; row < list()->rowCount(); ++row) {
            list()->data(list()->index(row), DeviceNodesSettings::nameRole);
        }
        return resets.count() >= 100;
    }));
    bridge->startHeartbeats(std::chrono::milliseconds(0));
    settle();
    EXPECT_EQ(list()->rowCount(), 3);
    EXPECT_EQ(rowOf(QString()), 2);
}

} // namespace
