#include "Bridge/MasterSlaveHandler.h"

#include <QThread>

#include <chrono>

#include "Clients/IDeviceNodesSettingsClient.h"
#include "Clients/IScreenMessagesClient.h"
#include "GUI/Settings/DeviceNode.h"
#include "Sensors/Sensors.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "event_dispatch/EventIdentity.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs {

namespace {

int64_t handlerMonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

IDeviceNodesSettingsClient* handlerNodeList(App* app)
{
    return app != nullptr ? app->deviceNodesSettingsClient() : nullptr;
}

} // namespace

MasterSlaveHandler::MasterSlaveHandler(QObject* parent) : QObject(parent) {}

deviceNodes::Node MasterSlaveHandler::toNode(const NodeInfo& info)
{
    deviceNodes::Node node;
    node.id = info.id;
    node.name = info.name;
    node.placement = info.location;
    node.sfi = info.sfi;
    node.ips = info.ips;
    node.master = info.master;
    node.syncAvailability = info.syncAvailability;
    node.auxText = info.auxText;
    return node;
}

void MasterSlaveHandler::setIsMaster(bool isMaster)
{
    if (m_isMaster.exchange(isMaster) == isMaster) {
        return;
    }
    emit isMasterChanged(isMaster);
}

void MasterSlaveHandler::setIsWaitingForMaster(bool isWaitingForMaster)
{
    if (m_isWaitingForMaster == isWaitingForMaster) {
        return;
    }
    m_isWaitingForMaster = isWaitingForMaster;
    emit isWaitingForMasterChanged(isWaitingForMaster);
}

void MasterSlaveHandler::send(BridgeEventType type, NodeInfo node, bool flag)
{
    App* app = App::GetInstance();
    const std::shared_ptr<event_dispatch::IEventDispatcher> dispatcher =
        app != nullptr ? app->getEventDispatcher() : nullptr;
    if (dispatcher == nullptr) {
        return;
    }
    BridgeEvent event;
    event.type = static_cast<int32_t>(type);
    event.node = std::move(node);
    event.flag = flag;
    dispatcher->sendEvent(event_dispatch::BridgeEventId, event, event_dispatch::EventIdentity::now(kSenderName));
}

void MasterSlaveHandler::requestForMaster()
{
    ECS_LOG(INFO) << "Sent request for master";
    send(BridgeEventType::MasterRequest, NodeInfo{}, true);
}

void MasterSlaveHandler::replyMasterRequest(bool isAccepted)
{
    m_masterRequestPending = false;
    send(BridgeEventType::MasterRequestReply, NodeInfo{}, isAccepted);
}

void MasterSlaveHandler::takeMaster()
{
    send(BridgeEventType::TakeMaster, NodeInfo{}, true);
}

void MasterSlaveHandler::giveMaster(const std::string& nodeId)
{
    NodeInfo node;
    node.timestamp = handlerMonotonicNs();
    node.id = nodeId;
    node.master = true;
    send(BridgeEventType::GiveMaster, std::move(node), true);
}

void MasterSlaveHandler::sendNodeInfoToBridgeModule()
{
    App* app = App::GetInstance();
    if (app == nullptr) {
        return;
    }
    const std::shared_ptr<sensors::ISensorManager> sensorManager = app->getSensorManager();
    settings::Settings* root = app->GetSettings();
    settings::SensorSettings* sensorSettings = root != nullptr ? root->sensorSettings() : nullptr;
    if (sensorManager == nullptr || sensorSettings == nullptr || app->getEventDispatcher() == nullptr) {
        return;
    }
    NodeInfo node;
    node.timestamp = handlerMonotonicNs();
    node.sfi = sensorManager->getOwnSfi();
    node.name = sensorSettings->getSetting(settings::SensorSettings::DEVICE_NAME).toString().toStdWString();
    node.location = sensorSettings->getSetting(settings::SensorSettings::LOCATION).toString().toStdWString();
    node.master = true;
    send(BridgeEventType::NodeInfo, std::move(node), true);
}

void MasterSlaveHandler::handleBridgeEvent(const BridgeEvent& event)
{
    if (QThread::currentThread() != thread()) {
        // The flags, the notices and the workstation list belong to the GUI thread.
        utils::QueuedCall::post(this, [this, event] { handleOnOwnThread(event); });
        return;
    }
    handleOnOwnThread(event);
}

void MasterSlaveHandler::handleNoMaster()
{
    App* app = App::GetInstance();
    IScreenMessagesClient* gui = app->screenMessagesClient();
    setIsWaitingForMaster(true);
    gui->addPermanentMessage(m_lostMasterKey, tr("There is no master in the network."));
    if (sensorsProc::Sensors* sensors = app->GetSensors()) {
        sensors->setNoDataFromMaster();
    }
    if (IDeviceNodesSettingsClient* nodes = handlerNodeList(app)) {
        nodes->setNewMaster(std::string());
    }
}

void MasterSlaveHandler::handleOnOwnThread(const BridgeEvent& event)
{
    App* app = App::GetInstance();
    IScreenMessagesClient* gui = app != nullptr ? app->screenMessagesClient() : nullptr;
    if (gui == nullptr) {
        return;
    }
    switch (static_cast<BridgeEventType>(event.type)) {
    case BridgeEventType::WaitForMaster:
        ECS_LOG(INFO) << "wait_for_master event" << "  address: " << event.node.id;
        handleNoMaster();
        break;
    case BridgeEventType::NoMaster:
        handleNoMaster();
        break;
    case BridgeEventType::NodeHeartbeat:
        ECS_LOG(TRACE) << "node:" << event.node.sfi << " sent heartbeat";
        for (const NodeInfo& node : event.nodes) {
            ECS_LOG(TRACE) << "node online:" << node.sfi;
        }
        setNodes(event.nodes);
        break;
    case BridgeEventType::NodeOffline:
        ECS_LOG(INFO) << "node:" << event.node.sfi << " offline";
        setNodes(event.nodes);
        break;
    case BridgeEventType::MasterAssigned:
        setIsWaitingForMaster(false);
        gui->removePermanentMessage(m_lostMasterKey);
        setIsMaster(event.flag);
        if (event.flag) {
            gui->addMessage(tr("«Master» role assigned to this workstation"), kMessageLifeSeconds);
        }
        if (IDeviceNodesSettingsClient* nodes = handlerNodeList(app)) {
            nodes->setNewMaster(event.node.id);
        }
        break;
    case BridgeEventType::MasterRequest:
        if (isMaster() && !m_masterRequestPending) {
            m_masterRequestPending = true;
            emit masterRequestReceived(QString::fromStdWString(event.node.name),
                                       QString::fromStdString(event.node.sfi));
        }
        break;
    case BridgeEventType::MasterRequestReply:
        if (!event.flag) {
            gui->addMessage(tr("Transfer of the Master rights denied"), kMessageLifeSeconds);
        }
        break;
    case BridgeEventType::MasterRequestTimeout:
        if (isMaster()) {
            m_masterRequestPending = false;
            emit masterRequestReceived(QString(), QString());
        } else {
            gui->addMessage(tr("No response from master regarding rights transfer."), kMessageLifeSeconds);
        }
        break;
    case BridgeEventType::NodeInfo:
        if (IDeviceNodesSettingsClient* nodes = handlerNodeList(app)) {
            nodes->setNodeInfo(toNode(event.node));
        }
        break;
    default:
        // 8, TakeMaster and GiveMaster are only sent; anything else is not a bridge event.
        break;
    }
}

bool MasterSlaveHandler::setNodes(const std::vector<NodeInfo>& nodes)
{
    App* app = App::GetInstance();
    IDeviceNodesSettingsClient* list = handlerNodeList(app);
    if (list == nullptr) {
        return false;
    }
    std::vector<deviceNodes::Node> rows;
    rows.reserve(nodes.size());
    for (const NodeInfo& info : nodes) {
        for (const std::string& address : info.ips) {
            ECS_LOG(TRACE) << address;
        }
        rows.push_back(toNode(info));
    }
    list->setNodes(rows);
    return true;
}

bool MasterSlaveHandler::getOnlineNodes(std::map<std::string, NodeInfo>& nodes)
{
    App* app = App::GetInstance();
    const std::shared_ptr<IBridgeModule> bridge = app != nullptr ? app->bridgeModule().lock() : nullptr;
    if (bridge == nullptr) {
        ECS_LOG(ERROR) << "bridge is nullptr";
        return false;
    }
    return bridge->getOnlineNodes(nodes);
}

void MasterSlaveHandler::initialize()
{
    sendNodeInfoToBridgeModule();
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    settings::SensorSettings* sensorSettings = root != nullptr ? root->sensorSettings() : nullptr;
    if (sensorSettings != nullptr && !m_settingsConnected) {
        connect(sensorSettings, &settings::SensorSettings::settingChanged, this,
                &MasterSlaveHandler::onSensorSettingChanged, Qt::DirectConnection);
        m_settingsConnected = true;
    }
    emit isMasterChanged(isMaster());
}

void MasterSlaveHandler::onSensorSettingChanged(settings::SensorSettings::E_SensorSettings setting,
                                                const QVariant& value)
{
    Q_UNUSED(value)
    if (setting == settings::SensorSettings::DEVICE_NAME || setting == settings::SensorSettings::LOCATION) {
        sendNodeInfoToBridgeModule();
    }
}

} // namespace velmora::ecs
