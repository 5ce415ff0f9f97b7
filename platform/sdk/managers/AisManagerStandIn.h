#pragma once

#include <QVariant>

#include <map>
#include <memory>
#include <mutex>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "sdk/IAisManager.h"

namespace platform {

// Records what it is told; holds no targets yet.
class AisManagerStandIn : public IAisManager {
public:
    explicit AisManagerStandIn(std::shared_ptr<SdkCallLog> log);

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    void processSentences(const std::vector<std::string>& sentences) override;
    void setProperty(int aisProperty, const QVariant& value) override;
    bool getTargetById(uint64_t id, ITargetSP& out) override;
    bool getTargets(std::vector<ITargetSP>& out, const ITargetsFilter* filter = nullptr) override;
    void setTargetSelected(uint64_t id, bool selected) override;
    void showTargetInfo(uint64_t id) override;
    void setTargetActive(uint64_t id, bool active) override;
    bool getOwnShipTarget(ITargetSP& out) override;
    bool deactivateAllTargets() override;
    bool isAtonMmsi(uint64_t mmsi, bool& isAton) override;

    // Test control.
    const SceneAttachments& attachments() const { return m_attachments; }
    std::map<int, QVariant> properties() const;

private:
    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    mutable std::mutex m_mutex;
    std::map<int, QVariant> m_properties;
};

} // namespace platform
