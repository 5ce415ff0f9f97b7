#pragma once

#include <QVariant>

#include <map>
#include <memory>
#include <mutex>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "../scene/SceneTargetSource.h"
#include "sdk/IArpaManager.h"
#include "sdk/IOwnShipManager.h"

namespace platform {

// Decodes TTM and TLL sentences into targets (the target number is the id and 52070;
// 52044 true and 52045 relative bearing, 52046 distance, 52047 CPA and 52048 TCPA, 52002 course
// and 52006 speed, 52043 name; TTM positions from the engine's own ship), counts TTD and TLB,
// and shows them and the targets a test places on the scenes it is attached to.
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
    // The engine's own ship, from which TTM bearings and distances are laid off.
    void setOwnShip(std::weak_ptr<IOwnShipObject> ownShip);
    // Sentences of a type ("TTM", "TTD", "TLB", "TLL") given so far.
    uint64_t sentenceCount(const std::string& type) const;
    const SceneAttachments& attachments() const { return m_attachments; }
    std::map<int, QVariant> properties() const;

private:
    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    mutable std::mutex m_mutex;
    std::map<int, QVariant> m_properties;
    std::map<uint64_t, ITargetSP> m_targets;
    std::weak_ptr<IOwnShipObject> m_ownShip;
    std::map<std::string, uint64_t> m_counts;
};

} // namespace platform
