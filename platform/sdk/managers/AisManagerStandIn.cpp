#include "AisManagerStandIn.h"

#include "../VariantText.h"

namespace platform {

AisManagerStandIn::AisManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("AisManager", log)
{
}

void AisManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

void AisManagerStandIn::processSentences(const std::vector<std::string>& sentences)
{
    m_log->record("AisManager::processSentences(" + std::to_string(sentences.size()) + ")");
}

void AisManagerStandIn::setProperty(int aisProperty, const QVariant& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_properties[aisProperty] = value;
    }
    m_log->record("AisManager::setProperty(" + std::to_string(aisProperty) + "," + variantText(value) + ")");
}

bool AisManagerStandIn::getTargetById(uint64_t, ITargetSP& out)
{
    out.reset();
    return false;
}

bool AisManagerStandIn::getTargets(std::vector<ITargetSP>& out, const ITargetsFilter*)
{
    out.clear();
    return true;
}

void AisManagerStandIn::setTargetSelected(uint64_t id, bool selected)
{
    m_log->record("AisManager::setTargetSelected(" + std::to_string(id) + "," + (selected ? "true" : "false") + ")");
}

void AisManagerStandIn::showTargetInfo(uint64_t id)
{
    m_log->record("AisManager::showTargetInfo(" + std::to_string(id) + ")");
}

void AisManagerStandIn::setTargetActive(uint64_t id, bool active)
{
    m_log->record("AisManager::setTargetActive(" + std::to_string(id) + "," + (active ? "true" : "false") + ")");
}

bool AisManagerStandIn::getOwnShipTarget(ITargetSP& out)
{
    out.reset();
    return false;
}

bool AisManagerStandIn::deactivateAllTargets()
{
    m_log->record("AisManager::deactivateAllTargets()");
    return true;
}

bool AisManagerStandIn::isAtonMmsi(uint64_t, bool& isAton)
{
    isAton = false;
    return false;
}

std::map<int, QVariant> AisManagerStandIn::properties() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_properties;
}

} // namespace platform
