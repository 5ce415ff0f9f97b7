#pragma once

#include <QByteArray>
#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

#include "Settings/EcsSettings.h"

class QIODevice;

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs::vessel {

class OwnShip;

// Counts the distance the own ship has run, in nautical miles: a trip the navigator resets and
// a total only service resets. Every 30 s the great-circle step from the last counted point is
// measured; steps below the threshold wait until the ship has gone far enough, so that swinging
// at anchor adds nothing. The counters are kept in <data directory>/Odometer/Odometer.
//
// Everything runs on the GUI thread.
class Odometer : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 30000;

    explicit Odometer(QObject* parent = nullptr);
    // The tick waits on timers of `time`, which must outlive the odometer.
    Odometer(utils::TimeSource& time, QObject* parent);
    ~Odometer() override;

    bool initialize(OwnShip* ownShip);

    double tripDistance() const { return m_tripDistance; }
    double totalDistance() const { return m_totalDistance; }
    QString filePath() const { return m_filePath; }

    Q_INVOKABLE bool resetTripDistance();
    Q_INVOKABLE bool resetTotalDistance();

    bool doCalcDistance(bool useThreshold);
    void saveDistances() const;

public slots:
    void calcDistance();

private slots:
    void onEcsSettingChanged(velmora::ecs::settings::EcsSettings::E_EcsSettings key, QVariant value);

signals:
    void distanceChanged(double tripDistance, double totalDistance);

protected:
    // Writes the file's bytes; the number written, or -1.
    virtual qint64 writeBytes(QIODevice& file, const QByteArray& bytes) const;

private:
    void readFile();
    void startTick();

    utils::TimeSource& m_time;
    std::unique_ptr<utils::Timer> m_timer;
    bool m_initialized = false;
    OwnShip* m_ownShip = nullptr;
    QGeoCoordinate m_lastPosition;
    double m_threshold = 0.05;
    double m_tripDistance = 0.0;
    double m_totalDistance = 0.0;
    const QString m_name = QStringLiteral("Odometer");
    QString m_filePath;
};

} // namespace velmora::ecs::vessel
