#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "../scene/SceneTargetSource.h"
#include "ais/AisMessages.h"
#include "sdk/IAisManager.h"
#include "sdk/IOwnShipManager.h"

namespace platform {

namespace ais {
class AisDecoder;
}
class AisTargetStandIn;
class SdkScene;

// Decodes the AIS sentences it is given (message types 1, 2, 3, 4, 5, 9, 18, 19, 21 and 24, multi-part
// messages joined) and keeps one target per MMSI, each handed out as an immutable snapshot of
// type 0. Targets are drawn on the scenes the manager is attached to.
//
// Attributes a target has once a report carried them (values as the targets views read them):
//   52002 COG (double, degrees), 52004 heading (double, degrees), 52006 SOG (double, knots),
//   52010 rate of turn (double, degrees a minute; absent when the report has no rate),
//   52030..52033 distances A (bow), B (stern), C (port), D (starboard) of the antenna (int, m),
//   52035 draught (double, m), 52043 name, 52100 MMSI (uint), 52109 IMO (uint), 52110 call sign,
//   52101 kind, 52102 navigational status (int, class A), 52111 ship and cargo type (int),
//   52113..52116 ETA month, day, hour, minute (int, each only when given), 52117 destination.
// Motion values and the position come from the latest report alone: one that says "not
// available" removes the old value rather than leave it standing.
//
// Kinds (52101): 4 base station (type 4), 5 SAR aircraft (type 9, with 52119 altitude),
// 6 AIS-SART, MOB or EPIRB-AIS (MMSI 970, 972 or 974...), 7 real and 8 virtual aid to
// navigation (type 21, with 52127 type and 52130 virtual); and the vessels:
//   2  class A vessel;
//   3  class B vessel with a carrier-sense transponder (type 18 with the CS flag, or type 24);
//   9  class B vessel with a self-organising transponder (type 18 without the CS flag, or 19);
//   10 auxiliary craft of a mother ship (MMSI 98xxxyyyy);
//   11 class A high-speed craft (ship and cargo types 40 to 49).
//
// After every report a target has 52044 bearing and 52046 distance from the engine's own ship
// (degrees, nautical miles) and 52049 CPA and 52050 TCPA (nautical miles, minutes; negative
// when the target recedes), while both positions are known. A target without reports for
// 3.5 minutes is lost (52060 true) and is removed after 10 minutes, on the manager's clock.
//
// A target marked by setTargetSelected carries 52407 true and is drawn with a selection mark.
// Targets are sleeping until setTargetActive activates them (the snapshot's isActive), and
// deactivateAllTargets puts every one back to sleep; the state lasts through later reports.
//
// Own-ship sentences (VDO) make no target but the own AIS record (getOwnShipTarget). Thread-safe: one mutex around the decoder and the
// targets, never held while calling a scene or a filter.
class AisManagerStandIn : public IAisManager,
                          public SceneTargetSource,
                          public std::enable_shared_from_this<AisManagerStandIn> {
public:
    explicit AisManagerStandIn(std::shared_ptr<SdkCallLog> log);
    ~AisManagerStandIn() override;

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

    // SceneTargetSource
    void targetsForScene(const ISDKScene* scene, std::vector<ITargetSP>& out) const override;

    // Test control.
    const SceneAttachments& attachments() const { return m_attachments; }
    std::map<int, QVariant> properties() const;
    // A target placed directly, for ids no sentence gives (synthetic targets, ASM objects) and
    // for attributes the decoder does not make; `kind` becomes attribute 52101. Replaces one of
    // the same id.
    void addTarget(int kind, uint64_t id, std::map<int, QVariant> attributes, const QGeoCoordinate& position);
    void removeTarget(uint64_t id);
    // The engine's own ship, against which bearing, distance, CPA and TCPA are computed.
    void setOwnShip(std::weak_ptr<IOwnShipObject> ownShip);
    // The own AIS record, as a VDO sentence would make it.
    void setOwnShipTarget(ITargetSP target);
    // The next getTargets answers false with an empty list.
    void failNextGetTargets();
    // Moves the clock that times out unfinished multi-part messages.
    void advanceClock(int64_t ms);
    // Sentences per decoding outcome; messages of no use to a target (VDO, a bad MMSI) are
    // counted as `ignoredCount`.
    uint64_t sentenceCount(ais::AisOutcome outcome) const;
    uint64_t ignoredCount() const;

private:
    struct TargetState {
        int64_t lastReportMs = 0;
        bool lost = false;
        QGeoCoordinate position;
        std::map<int, QVariant> attributes;
        bool classA = false;
        bool classB = false;
        bool carrierSense = true;
        int shipType = 0;
        // The kind a station report fixed: 4 base station, 5 SAR aircraft, 7 or 8 AtoN.
        int station = 0;
    };

    int64_t nowMs() const;
    std::shared_ptr<AisTargetStandIn> snapshotLocked(uint64_t id, const QGeoCoordinate& position,
                                                     const std::map<int, QVariant>& attributes) const;
    void redraw(const std::vector<std::weak_ptr<SdkScene>>& scenes) const;
    bool applyLocked(const ais::AisMessage& message);
    void applyOwnLocked(const ais::AisMessage& message);
    // Bearing, distance, CPA and TCPA against the own-ship object, or none without it.
    void updateRelativeLocked(TargetState& state) const;
    // Marks targets lost after 3.5 minutes without a report and removes them after 10.
    bool expireLocked();
    static bool applyToState(TargetState& state, const ais::AisMessage& message);
    static void applyPosition(TargetState& state, const ais::PositionReport& p);
    static void applyDimensions(TargetState& state, const ais::Dimensions& d);
    static int kindOf(uint32_t mmsi, const TargetState& state);
    static void applyFix(TargetState& state, int32_t lat, int32_t lon, bool accuracy, bool raim);

    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    mutable std::mutex m_mutex;
    std::map<int, QVariant> m_properties;
    std::unique_ptr<ais::AisDecoder> m_decoder;
    int64_t m_clockOffsetMs = 0;
    uint64_t m_ignored = 0;
    bool m_failNextGetTargets = false;
    std::map<uint64_t, TargetState> m_states;
    std::map<uint64_t, std::shared_ptr<AisTargetStandIn>> m_targets;
    std::set<uint64_t> m_active;
    std::weak_ptr<IOwnShipObject> m_ownShip;
    TargetState m_ownState;
    ITargetSP m_ownTarget;
    std::vector<std::weak_ptr<SdkScene>> m_drawingScenes;
};

} // namespace platform
