#include "EventProcessorBase/EventProcessorBase.h"

#include <QMap>
#include <QVariantMap>

#include <filesystem>
#include <functional>
#include <typeinfo>

#include "AisMessagesModel.h"
#include "DataServer/DataServer.h"
#include "Devices/ExternalDevices.h"
#include "GUI/Ais/AisModel.h"
#include "GUI/Alerts/alertsmodel.h"
#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "GUI/Navtex/NavtexModel.h"
#include "GUI/Radar/RadarRecordModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Routes/RouteTransferModel.h"
#include "GUI/SAR/SARModel.h"
#include "GUI/Settings/SensorsListModel.h"
#include "GUI/Status/SystemStatusModel.h"
#include "GUI/Waterposts/waterpostsmodel.h"
#include "NavData/CertificatesWatcher.h"
#include "Sensors/Sensors.h"
#include "Voyage/Routes.h"
#include "Voyage/VoyageProcessor.h"
#include "app/App.h"
#include "bam/AlertEventInfo.h"
#include "bridge/IBridgeModule.h"
#include "Bridge/MasterSlaveHandler.h"
#include "GUI/Settings/SyncModel.h"
#include "event_dispatch/AnyCast.h"
#include "event_dispatch/payloads/MobEvent.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "event_dispatch/payloads/RendezvousInfo.h"
#include "event_dispatch/payloads/StartVoyageResult.h"
#include "event_dispatch/payloads/Waterposts.h"
#include "logger/Log.h"
#include "sensors/SensorConfig.h"
#include "sensors/SensorData.h"
#include "sync/ISynchronizationPlugin.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs {

using event_dispatch::can_any_cast;

namespace {

// Strict unpack: a payload of another type is a fault of the sender. It is caught here and
// the event dropped, so that no exception ever leaves onEvent into another module.
template <class T>
bool strictUnpack(const std::any& payload, T& out)
{
    try {
        out = std::any_cast<T>(payload);
        return true;
    } catch (const std::bad_any_cast&) {
        return false;
    }
}

// The water-level model, when a root made one, takes the source's answers on its own (GUI)
// thread, each with its own copy of the payload.
void postToWaterposts(App* app, std::function<void(gui::WaterpostsModel*)> call)
{
    gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
    gui::WaterpostsModel* const model = gui != nullptr ? gui->m_waterpostsModel : nullptr;
    if (model == nullptr) {
        return;
    }
    // Dropped, should the model be gone before its turn.
    utils::QueuedCall::post(model, [model, call = std::move(call)] { call(model); });
}

} // namespace

void EventProcessorBase::ProcessEvent(int id, const event_dispatch::EventIdentity& sender, const std::any& payload)
{
    App* app = App::GetInstance();
    switch (id) {
    case 6: {
        Credentials credentials;
        if (!can_any_cast(payload, credentials)) {
            return;
        }
        postToWaterposts(app, [credentials](gui::WaterpostsModel* model) { model->setCredentials(credentials); });
        break;
    }
    case 7: {
        std::vector<WaterPost> posts;
        if (!can_any_cast(payload, posts)) {
            return;
        }
        postToWaterposts(app, [posts](gui::WaterpostsModel* model) { model->setPosts(posts); });
        break;
    }
    case 8: {
        WaterMarkInfo marks;
        if (!can_any_cast(payload, marks)) {
            return;
        }
        postToWaterposts(app, [marks](gui::WaterpostsModel* model) { model->setWaterMarks(marks); });
        break;
    }
    case 9: {
        WaterpostStatus status{};
        if (!strictUnpack(payload, status)) {
            ECS_LOG(ERROR) << "cast error, eventId: " << id;
            return;
        }
        postToWaterposts(app, [status](gui::WaterpostsModel* model) { model->connectionStatusChanged(status); });
        break;
    }
    case 10: {
        bool networking = false;
        if (!strictUnpack(payload, networking)) {
            ECS_LOG(ERROR) << "cast error, eventId: " << id;
            return;
        }
        postToWaterposts(app, [networking](gui::WaterpostsModel* model) { model->networkingStatusChanged(networking); });
        break;
    }
    case 11: {
        bam::AlertEventInfo info;
        if (!can_any_cast(payload, info)) {
            ECS_LOG(DEBUG) << "Error: alert_changed cast error";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_alertModel != nullptr) {
            gui->m_alertModel->onAlertsChanged(info);
        }
        // The status model follows every change but a refresh (reason 1).
        if (gui != nullptr && gui->m_systemStatusModel != nullptr && info.reason != 1) {
            gui->m_systemStatusModel->alertsChanged();
        }
        break;
    }
    case 12: {
        std::string sentence;
        if (!can_any_cast(payload, sentence)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        if (DataServer* const dataServer = app != nullptr ? app->GetDataServer() : nullptr) {
            dataServer->sendDataToBam(sentence);
        }
        break;
    }
    case 13: {
        sensors::SwitchSensor switched;
        if (!can_any_cast(payload, switched)) {
            ECS_LOG(ERROR) << "cast failed";
            return;
        }
        sensorsProc::Sensors* const receiver = app != nullptr ? app->GetSensors() : nullptr;
        if (receiver == nullptr) {
            ECS_LOG(ERROR) << "sensors is nullptr";
            return;
        }
        receiver->setSensorSwitched(switched);
        break;
    }
    case 14: {
        // Read in place: every datum of every sensor passes here.
        const auto* datum = std::any_cast<sensors::SensorDataEvent>(&payload);
        if (datum == nullptr) {
            ECS_LOG(ERROR) << "cast failed";
            return;
        }
        if (sensorsProc::Sensors* const receiver = app != nullptr ? app->GetSensors() : nullptr) {
            receiver->setData(*datum);
        }
        break;
    }
    case 16: {
        sensors::SensorBinaryDataEvent file;
        if (!can_any_cast(payload, file)) {
            ECS_LOG(ERROR) << "failed to cast event to BinaryFileData";
            return;
        }
        if (gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr) {
            if (gui->m_routeTransferModel != nullptr) {
                gui->m_routeTransferModel->addNewReceivedRoute(file);
            }
        }
        break;
    }
    case 17: {
        sensors::SensorDataDifferenceEvent difference;
        if (!can_any_cast(payload, difference)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui == nullptr) {
            ECS_LOG(ERROR) << "gui is nullptr";
            return;
        }
        if (gui->m_sensorsListModel == nullptr) {
            ECS_LOG(ERROR) << "sensorsListModel is nullptr";
            return;
        }
        gui->m_sensorsListModel->setDiscrepansy(difference);
        break;
    }
    case 18: {
        sensors::SensorWriteStatus status;
        if (!can_any_cast(payload, status)) {
            ECS_LOG(ERROR) << "failed to cast event to SensorWriteStatus";
            return;
        }
        if (DataServer* const dataServer = app != nullptr ? app->GetDataServer() : nullptr) {
            dataServer->setSensorsWriteStatus(status);
        }
        if (gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr) {
            if (gui->m_routeTransferModel != nullptr) {
                gui->m_routeTransferModel->updateSendRouteStatus(status);
            }
        }
        break;
    }
    case 19: {
        std::string status;
        if (!can_any_cast(payload, status)) {
            ECS_LOG(ERROR) << "cast failed";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui == nullptr) {
            ECS_LOG(ERROR) << "gui is nullptr";
            return;
        }
        if (gui->m_sensorsListModel == nullptr) {
            ECS_LOG(ERROR) << "sensorsListModel is nullptr";
            return;
        }
        gui->m_sensorsListModel->portConnectionStatusChanged(status);
        break;
    }
    case 20: {
        sensors::SensorConfig config;
        if (!can_any_cast(payload, config)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        if (sensorsProc::Sensors* const receiver = app != nullptr ? app->GetSensors() : nullptr) {
            receiver->setSensorConfigChanged(config);
        }
        break;
    }
    case 22: {
        sensors::SensorInfo info;
        if (!can_any_cast(payload, info)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_echoSounderDiagramModel != nullptr) {
            gui->m_echoSounderDiagramModel->onSensorDeleted(static_cast<sensors::SensorType>(info.sensorType));
        }
        break;
    }
    case 23: {
        sensors::SensorTrouble trouble;
        if (!can_any_cast(payload, trouble)) {
            ECS_LOG(ERROR) << "failed to cast event to sensors_status_added";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_navigationWidgetModel != nullptr) {
            gui->m_navigationWidgetModel->sensorStatusAdded(trouble);
        }
        break;
    }
    case 24: {
        sensors::SensorTrouble trouble;
        if (!can_any_cast(payload, trouble)) {
            ECS_LOG(ERROR) << "failed to cast event to sensors_status_removed";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_navigationWidgetModel != nullptr) {
            gui->m_navigationWidgetModel->sensorStatusRemoved(trouble);
        }
        break;
    }
    case 36: {
        StartVoyageResult result{};
        if (!strictUnpack(payload, result)) {
            ECS_LOG(ERROR) << "cast error, eventId: " << id;
            return;
        }
        if (voyage::VoyageProcessor* processor = app != nullptr ? app->GetVoyageProcessor() : nullptr) {
            processor->onVoyageActivated(result);
        }
        break;
    }
    case 37:
        if (voyage::VoyageProcessor* processor = app != nullptr ? app->GetVoyageProcessor() : nullptr) {
            processor->onVoyageDeactivated();
        }
        break;
    case 38: {
        unsigned number = 0;
        if (!strictUnpack(payload, number)) {
            ECS_LOG(ERROR) << "cast error, eventId: " << id;
            return;
        }
        if (gui::GuiBase* gui = app != nullptr ? app->GetGui() : nullptr) {
            if (gui->m_aisMessagesModel != nullptr) {
                gui->m_aisMessagesModel->atonsMessageRead(number);
            }
        }
        break;
    }
    case 39: {
        RendezvousInfo info;
        if (!can_any_cast(payload, info)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        if (gui::GuiBase* gui = app != nullptr ? app->GetGui() : nullptr) {
            if (gui->m_aisModel != nullptr) {
                gui->m_aisModel->setRendezvousInfo(info);
            }
        }
        break;
    }
    case 41:
        // The chart engine's certificates changed: the expiry watcher reads them again.
        if (CertificatesWatcher* watcher = app != nullptr ? app->certificatesWatcher() : nullptr) {
            watcher->updateCertificates();
        }
        break;
    case 42:
        // Chart data changed: every route must be checked again. Nothing to reset before the
        // routes store exists.
        if (Routes* routes = app != nullptr ? app->GetRoutes() : nullptr) {
            routes->resetAllRoutesCheckStatus();
        }
        break;
    case 46: {
        InterfaceInfo info;
        if (!can_any_cast(payload, info)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        if (app != nullptr) {
            emit app->pluginReady(info);
        }
        break;
    }
    case 47:
    case 56: {
        QMap<int, QVariantMap> settings;
        if (!can_any_cast(payload, settings)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_radarSensorSettingsModel != nullptr) {
            gui->m_radarSensorSettingsModel->setSettingsMap(settings);
        }
        break;
    }
    case 52:
        break;
    case 53: {
        int value = 0;
        if (!strictUnpack(payload, value)) {
            ECS_LOG(ERROR) << "cast error, eventId: " << id;
            return;
        }
        break;
    }
    case 55:
    case 57: {
        RadarSettingMsg message;
        if (!can_any_cast(payload, message)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_radarSensorSettingsModel != nullptr) {
            if (id == 55) {
                gui->m_radarSensorSettingsModel->setInfo(message);
            } else {
                gui->m_radarSensorSettingsModel->setRadarSetting(message);
            }
        }
        break;
    }
    case 59: {
        sync::SyncProcessStatusStruct status;
        if (!can_any_cast(payload, status)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_syncModel != nullptr) {
            gui->m_syncModel->onSyncStatusChanged(status);
        }
        break;
    }
    case 60: {
        std::string button;
        if (!can_any_cast(payload, button)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        if (devices::ExternalDevices* const watcher = app != nullptr ? app->GetExternalDevices() : nullptr) {
            watcher->onReceivedSignalFromExternalButton(QString::fromStdString(button));
        }
        break;
    }
    case 61: {
        BridgeEvent event;
        if (!can_any_cast(payload, event)) {
            ECS_LOG(ERROR) << "Failed to cast event";
            return;
        }
        if (sender.name == "master_slave_handler") {
            return;
        }
        if (MasterSlaveHandler* const handler = app != nullptr ? app->GetMasterSlaveHandler() : nullptr) {
            handler->handleBridgeEvent(event);
        }
        break;
    }
    case 65: {
        MobEvent mob;
        if (!strictUnpack(payload, mob)) {
            ECS_LOG(ERROR) << "cast error, eventId: " << id;
            return;
        }
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        gui::SARModel* const sar = gui != nullptr ? gui->m_sarModel : nullptr;
        if (sar == nullptr) {
            return;
        }
        // The model belongs to the GUI thread: it gets its own copy of the event there.
        utils::QueuedCall::post(sar, [sar, mob] {
            if (mob.active) {
                sar->activateMOB(mob.latitude, mob.longitude);
            } else {
                sar->deactivateMOB();
            }
        });
        break;
    }
    case 66: {
        sensors::SensorStatusEvent status;
        if (!strictUnpack(payload, status)) {
            ECS_LOG(ERROR) << "cast error, eventId: " << id;
            return;
        }
        if (sensorsProc::Sensors* const receiver = app != nullptr ? app->GetSensors() : nullptr) {
            receiver->setDataFromMasterAvaliable(status.dataType, status.available);
        }
        break;
    }
    case 69:
        if (app != nullptr && app->GetGui() != nullptr) {
            app->GetGui()->addMessage(QObject::tr("ENCs collection has been updated on the master"), 60);
        }
        break;
    case 70:
        if (app != nullptr && app->GetGui() != nullptr) {
            app->GetGui()->addMessage(QObject::tr("NAVTEX message received"), 15);
            // A reset of a model that QML reads: on the GUI thread.
            if (gui::NavtexModel* const navtex = app->GetGui()->m_navtexModel) {
                utils::QueuedCall::post(navtex, [navtex] { navtex->refreshHeaders(); });
            }
        }
        break;
    case 73: {
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui == nullptr || gui->m_radarRecordModel == nullptr) {
            break;
        }
        std::filesystem::path file;
        if (!can_any_cast(payload, file)) {
            ECS_LOG(ERROR) << "cast error";
            return;
        }
        gui->m_radarRecordModel->recordingStarted(file.string());
        break;
    }
    case 75: {
        gui::GuiBase* const gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui != nullptr && gui->m_radarRecordModel != nullptr) {
            gui->m_radarRecordModel->recordingStopped();
        }
        break;
    }
    case 30:
    case -50:
    case -100:
        break;
    default:
        ECS_LOG(ERROR) << "Unknown eventId: " << id;
        break;
    }
}

} // namespace velmora::ecs
