#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Clients/IUswRadioStationHandlerClient.h"

class ITarget;
class UswTargetInfo;

namespace velmora::sensors {
struct SensorDataEvent;
struct DistressInfo;
struct DistressAdditionalInfo;
} // namespace velmora::sensors

namespace velmora::ecs {
class App;
namespace utils {
class Timer;
class TimeSource;
} // namespace utils
} // namespace velmora::ecs

// The targets that the ship's DSC radio station reports: vessels with their position, course
// and speed, and vessels in distress from DSC distress alerts. Each is shown on the radio-station
// targets layer with its bearing and distance from the own ship; a vessel in distress raises
// one SOS alarm and the "SOS" banner. The table is kept across restarts in uswTargets.json.
//
// Lives on the GUI thread; the sensor reports arrive on the dispatcher's thread and the targets
// worker asks for targets on its own. One mutex guards the table and the pending alerts; the
// layer and alert calls are made outside it. Lock order: the targets component's mutex before
// this one.
class UswRadioStationHandler : public QObject, public velmora::ecs::IUswRadioStationHandlerClient {
    Q_OBJECT
    Q_PROPERTY(bool hasDistressTarget READ hasDistressTarget WRITE setHasDistressTarget NOTIFY
                   hasDistressTargetChanged)
public:
    static constexpr int kAgeingTickMs = 15000;
    static constexpr int64_t kAgeOutSeconds = 60;

    explicit UswRadioStationHandler(QObject* parent = nullptr);
    ~UswRadioStationHandler() override;

    void initialize();
    void addDistressInfo(const velmora::sensors::SensorDataEvent& event);
    void handlePqzlsInfo(const velmora::sensors::SensorDataEvent& event);
    void handleDistressInfo(const std::shared_ptr<velmora::sensors::DistressInfo>& info);
    void handleDistressAdditionalInfo(const std::shared_ptr<velmora::sensors::DistressAdditionalInfo>& info);

    bool getTarget(uint64_t id, std::shared_ptr<ITarget>& out) override;
    void getAllTargets(std::vector<std::shared_ptr<ITarget>>& out) override;
    void setTargetSelection(std::shared_ptr<ITarget> target, bool selected) override;

    bool readJson();
    bool saveJson();
    QVariantMap targetInfoToMap(const std::shared_ptr<UswTargetInfo>& info) const;
    void calcHasDistressTarget();

    bool hasDistressTarget() const { return m_hasDistressTarget; }
    QString directory() const;
    // The clock and timer of the ageing; the system's unless a test gives its own. Restarts the tick.
    void setTimeSource(velmora::ecs::utils::TimeSource* time);
    // The texts of the nature-of-distress codes 0 to 12.
    static QString natureText(int code);

    Q_INVOKABLE void stopSelectedTargetDistress();
    Q_INVOKABLE QVariantMap getSelectedTargetData();

public slots:
    void centerOnFirstDistressTarget();
    void setHasDistressTarget(bool hasDistressTarget);

signals:
    void hasDistressTargetChanged(bool hasDistressTarget);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ageTargets();
    void startTick();
    int64_t nowSeconds() const;
    void updateTargetOnLayers(const UswTargetInfo& info) const;
    void calcBearingAndDistance(UswTargetInfo& info) const;
    void processDistress(UswTargetInfo& info) const;
    void applyVectorSettings() const;
    std::vector<std::shared_ptr<UswTargetInfo>> tableCopy() const;

    velmora::ecs::App* const m_app;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<UswTargetInfo>> m_targets;
    std::unordered_map<uint64_t, std::shared_ptr<velmora::sensors::DistressInfo>> m_pending;
    QString m_directory; // under m_mutex: the tick of a save reads it
    bool m_hasDistressTarget = false;
    velmora::ecs::utils::TimeSource* m_timeSource = nullptr;
    std::unique_ptr<velmora::ecs::utils::Timer> m_tick;
};
