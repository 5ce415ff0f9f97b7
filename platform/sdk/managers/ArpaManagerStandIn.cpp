#include "ArpaManagerStandIn.h"

#include "../VariantText.h"
#include "../scene/SdkScene.h"
#include "ArpaTargetStandIn.h"

namespace platform {

ArpaManagerStandIn::ArpaManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("ArpaManager", log)
{
}

void ArpaManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes)
{
    m_attachments.attach(scenes);
    const std::weak_ptr<const SceneTargetSource> self = weak_from_this();
    if (self.expired()) {
        return;
    }
    for (ISDKScene* scene : scenes) {
        if (auto* sdkScene = dynamic_cast<SdkScene*>(scene)) {
            sdkScene->addTargetSource(self);
        }
    }
}

void ArpaManagerStandIn::targetsForScene(const ISDKScene* scene, std::vector<ITargetSP>& out) const
{
    bool attached = false;
    for (const ISDKScene* s : m_attachments.scenes()) {
        attached = attached || s == scene;
    }
    if (!attached) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_targets) {
        out.push_back(entry.second);
    }
}

void ArpaManagerStandIn::addTarget(uint64_t id, const QGeoCoordinate& position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targets[id] = std::make_shared<ArpaTargetStandIn>(id, position);
}

void ArpaManagerStandIn::removeTarget(uint64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targets.erase(id);
}

void ArpaManagerStandIn::processSentences(const std::string& sourceSensorId, const std::vector<std::string>& sentences)
{
    m_log->record("ArpaManager::processSentences(" + sourceSensorId + "," + std::to_string(sentences.size()) + ")");
}

void ArpaManagerStandIn::setProperty(int arpaProperty, const QVariant& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_properties[arpaProperty] = value;
    }
    m_log->record("ArpaManager::setProperty(" + std::to_string(arpaProperty) + "," + variantText(value) + ")");
}

bool ArpaManagerStandIn::getTargetById(uint64_t id, ITargetSP& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_targets.find(id);
    out = it != m_targets.end() ? it->second : ITargetSP();
    return it != m_targets.end();
}

bool ArpaManagerStandIn::getTargets(std::vector<ITargetSP>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    for (const auto& entry : m_targets) {
        out.push_back(entry.second);
    }
    return true;
}

void ArpaManagerStandIn::setTargetSelected(uint64_t id, bool selected)
{
    m_log->record("ArpaManager::setTargetSelected(" + std::to_string(id) + "," + (selected ? "true" : "false") + ")");
}

void ArpaManagerStandIn::showTargetInfo(uint64_t id)
{
    m_log->record("ArpaManager::showTargetInfo(" + std::to_string(id) + ")");
}

std::map<int, QVariant> ArpaManagerStandIn::properties() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_properties;
}

} // namespace platform
