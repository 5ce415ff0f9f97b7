#include "GUI/Settings/SyncModel.h"

#include <QThread>

#include "GUI/GuiBase.h"
#include "GUI/Settings/DeviceNodesSettings.h"
#include "app/App.h"
#include "event_dispatch/EventIdentity.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs::gui {

SyncModel::SyncModel(QObject* parent) : QObject(parent) {}

void SyncModel::setSyncInProgress(bool syncInProgress)
{
    if (m_syncInProgress == syncInProgress) {
        return;
    }
    m_syncInProgress = syncInProgress;
    emit syncInProgressChanged(syncInProgress);
}

bool SyncModel::masterSyncAvailable(int what)
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    DeviceNodesSettings* nodes = gui != nullptr ? gui->m_deviceNodesSettings : nullptr;
    if (nodes == nullptr) {
        ECS_LOG(ERROR) << "null ptr error";
        return false;
    }
    deviceNodes::Node master;
    if (!nodes->getMasterNode(master)) {
        ECS_LOG(ERROR) << "cant get master node info";
        return false;
    }
    const bool charts = (master.syncAvailability & 1u) != 0;
    const bool settingsSets = (master.syncAvailability & 2u) != 0;
    switch (what) {
    case sync::Charts:
        return charts;
    case sync::SettingsSets:
        return settingsSets;
    case sync::Sensors:
        return charts || settingsSets;
    case sync::All:
        return charts && settingsSets;
    default:
        return false;
    }
}

bool SyncModel::synchronize(int syncType)
{
    App* app = App::GetInstance();
    if (app == nullptr) {
        return false;
    }
    const std::shared_ptr<event_dispatch::IEventDispatcher> dispatcher = app->getEventDispatcher();
    if (dispatcher != nullptr && masterSyncAvailable(syncType)) {
        dispatcher->sendEvent(event_dispatch::SyncRequest, syncType, event_dispatch::EventIdentity::now());
    }
    return true;
}

void SyncModel::onSyncStatusChanged(const sync::SyncProcessStatusStruct& status)
{
    const int32_t value = status.status;
    if (QThread::currentThread() != thread()) {
        utils::QueuedCall::post(this, [this, value] { applyStatus(value); });
        return;
    }
    applyStatus(value);
}

void SyncModel::applyStatus(int32_t status)
{
    // The result first: the page reads it when it learns that the synchronisation ended.
    if (status == sync::Finished || status == sync::FinishedWithErrors) {
        m_syncSuccess = status == sync::Finished;
        emit syncSuccessChanged(m_syncSuccess);
    }
    setSyncInProgress(status == sync::InProgress);
}

} // namespace velmora::ecs::gui
