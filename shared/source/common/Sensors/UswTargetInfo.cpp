/*
 * Holds one record's values and alarm key behind its own mutex and hands out copies, so no caller
 * keeps the lock after a call. The static layer lookup needs no record and also serves the
 * destructor.
 */
#include "Sensors/UswTargetInfo.h"

#include "Clients/IChartScenesClient.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/layers/ISorrelTargetsLayer.h"

namespace {
constexpr int kTargetsLayerId = 14;
}

UswTargetInfo::UswTargetInfo(velmora::ecs::App* app, uint64_t mmsi, const Values& values)
    : m_app(app)
    , m_mmsi(mmsi)
    , m_values(values)
{
}

// Runs on whichever thread drops the last shared pointer. That thread should not hold the
// handler's mutex, because the layer and alert calls made here belong outside it. No lock is
// needed for the members: nobody else can reach them any more.
UswTargetInfo::~UswTargetInfo()
{
    for (const char* scene : {"main", "overview"}) {
        if (velmora::vlm_sdk::ISorrelTargetsLayer* layer = getLayer(m_app, QString::fromLatin1(scene))) {
            layer->removeTarget(m_mmsi);
        }
    }
    if (m_alertKey != nullptr && m_app != nullptr) {
        if (const std::shared_ptr<velmora::bam::IAlertsManager> alerts = m_app->getAlertsManager()) {
            alerts->removeAlert(m_alertKey);
            m_alertKey.reset();
        }
    }
}

UswTargetInfo::Values UswTargetInfo::values() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

void UswTargetInfo::setValues(const Values& values)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values = values;
}

std::shared_ptr<velmora::bam::IAlertKey> UswTargetInfo::alertKey() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_alertKey;
}

std::shared_ptr<velmora::bam::IAlertKey> UswTargetInfo::exchangeAlertKey(std::shared_ptr<velmora::bam::IAlertKey> key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The swap leaves the previous key in the by-value parameter, so exchange and return form one
    // step under the lock.
    std::swap(m_alertKey, key);
    return key;
}

velmora::vlm_sdk::ISorrelTargetsLayer* UswTargetInfo::getLayer(velmora::ecs::App* app, const QString& sceneName)
{
    velmora::ecs::IChartScenesClient* gui = app != nullptr ? app->chartScenesClient() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    IScene* scene = gui->getScene(sceneName, 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
        return nullptr;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return nullptr;
    }
    // A layer that is absent or of another type gives null without a log entry, unlike the
    // failures above.
    return dynamic_cast<velmora::vlm_sdk::ISorrelTargetsLayer*>(sdkScene->getSceneLayer(kTargetsLayerId));
}
