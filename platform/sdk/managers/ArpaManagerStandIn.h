#pragma once

#include <QVariant>

#include <map>
#include <memory>
#include <mutex>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "../scene/SceneTargetSource.h"
#include "sdk/IArpaManager.h"

namespace platform {

// Records what it is told and shows the targets a test places on the scenes it is attached to.
class ArpaManagerStandIn : public IArpaManager,
                           public SceneTargetSource,
                           public std::enable_shared_from_this<ArpaManagerStandIn> {
public:
    explicit ArpaManagerStandIn(std::shared_ptr<SdkCallLog> log);

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    void processSentences(const std::string& sourceSensorId, const std::vector<std::string>& sentences) override;
    void setProperty(int arpaProperty, const QVariant& value) override;
    bool getTargetById(uint64_t id, ITargetSP& out) override;
    bool getTargets(std::vector<ITargetSP>& out) override;
    void setTargetSelected(uint64_t id, bool selected) override;
    void showTargetInfo(uint64_t id) override;

    // SceneTargetSource
    void targetsForScene(const ISDKScene* scene, std::vector<ITargetSP>& out) const override;

    // Test control: a tracked target at a position (replacing one of the same id), and its loss.
    void addTarget(uint64_t id, const QGeoCoordinate& position);
    void removeTarget(uint64_t id);
    const SceneAttachments& attachments() const { return m_attachments; }
    std::map<int, QVariant> properties() const;

private:
    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    mutable std::mutex m_mutex;
    std::map<int, QVariant> m_properties;
    std::map<uint64_t, ITargetSP> m_targets;
};

} // namespace platform
