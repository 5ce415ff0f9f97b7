#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>

#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"

namespace velmora::bam {
class IAlertKey;
} // namespace velmora::bam

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs {

// Owns the safety depth, safety contour and safety height of the chart display and writes the
// first two into the "main" and "overview" scenes. With UKC management on they follow the own
// ship's vertical dimensions less the entered water level; with it off they are the entered
// chart and vessel values, and a permanent message tells when those are less safe than UKC
// management would make them. It also supervises the age of the water-level correction.
//
// Lives on the GUI thread; the three safety values are atomics because the grounding-check job
// reads them from the thread pool.
class UKCManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(double safetyDepth READ safetyDepth WRITE setSafetyDepth NOTIFY safetyDepthChanged)
    Q_PROPERTY(double safetyContour READ safetyContour WRITE setSafetyContour NOTIFY safetyContourChanged)
    Q_PROPERTY(double safetyHeight READ safetyHeight WRITE setSafetyHeight NOTIFY safetyHeightChanged)
    Q_PROPERTY(double waterLevel READ waterLevel WRITE setWaterLevel NOTIFY waterLevelChanged)
    Q_PROPERTY(bool ukcEnabled READ ukcEnabled WRITE setUkcEnabled NOTIFY ukcEnabledChanged)
public:
    static const QString kNoUkcSafety;
    static constexpr int kOutOfDateAlertId = 3025;
    static constexpr int kSetToZeroAlertId = 3024;
    static constexpr int kZeroingDelayMs = 300000;

    explicit UKCManager(QObject* parent = nullptr);
    // The supervision waits on timers of `time`, which must outlive the manager.
    UKCManager(utils::TimeSource& time, QObject* parent);
    ~UKCManager() override;

    void initialize();
    void startUKC();
    void setSafetyUKC();
    void setSafetyNonUKC();
    bool calculateSafetyUKC(double& depth, double& height) const;
    void updateScenesSafety(double safetyDepth, double safetyContour);
    void processNoUKCSafetyEqual(double ukcDepth, double ukcHeight);
    void restartWLcontrol(int minutes);
    void removeUKCAlerts() const;
    void riseWarning();
    void riseAlarm();

    double safetyDepth() const { return m_safetyDepth.load(); }
    double safetyContour() const { return m_safetyContour.load(); }
    double safetyHeight() const { return m_safetyHeight.load(); }
    double waterLevel() const { return m_waterLevel; }
    bool ukcEnabled() const { return m_ukcEnabled; }
    void setSafetyDepth(double value);
    void setSafetyContour(double value);
    void setSafetyHeight(double value);
    void setWaterLevel(double value);
    void setUkcEnabled(bool value);

    Q_INVOKABLE qulonglong getWlControlTimeRemainigMin() const;
    Q_INVOKABLE bool canSwitchUKCEnabled() const;
    Q_INVOKABLE double getUKCSafetyDepth() const;

public slots:
    void onEcsSettingsChanged(int setting, QVariant value);
    void onChartSettingsChanged(int key, QVariant value);
    void onOwnshipVerticalDimensionsChanged();
    void onTimerTimeout();

signals:
    void safetyDepthChanged();
    void safetyContourChanged();
    void safetyHeightChanged();
    void waterLevelChanged();
    void ukcEnabledChanged();

private:
    void ensureAlertKeys();

    utils::TimeSource& m_time;
    std::unique_ptr<utils::Timer> m_timer;
    settings::EcsSettings* m_ecsSettings = nullptr;
    std::shared_ptr<bam::IAlertKey> m_outOfDateKey;
    std::shared_ptr<bam::IAlertKey> m_setToZeroKey;
    int64_t m_supervisionStart = 0;
    bool m_ukcEnabled = true;
    std::atomic<double> m_safetyContour{0.0};
    std::atomic<double> m_safetyHeight{0.0};
    std::atomic<double> m_safetyDepth{0.0};
    double m_waterLevel = 0.0;
};

} // namespace velmora::ecs
