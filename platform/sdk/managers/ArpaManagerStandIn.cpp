#include "ArpaManagerStandIn.h"

#include "../VariantText.h"

namespace platform {

ArpaManagerStandIn::ArpaManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("ArpaManager", log)
{
}

void ArpaManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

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

bool ArpaManagerStandIn::getTargetById(uint64_t, ITargetSP& out)
{
    out.reset();
    return false;
}

bool ArpaManagerStandIn::getTargets(std::vector<ITargetSP>& out)
{
    out.clear();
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
