#pragma once

#include <QObject>
#include <QVariantList>

#include <mutex>
#include <optional>
#include <utility>

#include "sensors/SensorData.h"
#include "utils/BurstCall.h"

namespace velmora::ecs::gui {

// The dead-reckoning page's model: passes the manual values, the drift and the corrections to
// the sensor manager and reads them back, echoes the received position, heading and speed to
// the page, and on every datum raises or ends the DR and EP alerts and keeps the navigator
// told about the drift timer.
//
// Runs on the GUI thread. The data from the dispatcher's thread leave only what the page shows,
// the newest position, heading and speed, and one call on the GUI thread per burst judges the
// alerts and the drift timer and echoes the newest values.
class DeadReconingModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kAlertId = 3119;
    // Seconds of drift left from which the countdown is shown.
    static constexpr int kDriftWarningSeconds = 300;
    static constexpr int kDriftOverMessageSeconds = 30;

    explicit DeadReconingModel(QObject* parent = nullptr);
    ~DeadReconingModel() override;

    bool initialize();
    // 0 no alert, 1 EP raised, 2 DR raised.
    int alertState() const { return m_alertState; }

public slots:
    void setManualPosition(double lat, double lon, bool enabled);
    void setManualHeading(double course, bool enabled);
    void setManualSTW(double speed, bool enabled);
    void setDriftData(double speed, double course, double timeout, bool enabled);
    void setPositionCorrection(double lat, double lon);
    void setHDGCorrection(double hdg);
    void setSpeedCorrection(double speed);
    QVariantList getManualParameters();
    QVariantList getCorrections();
    void onSensorDataReceived(velmora::sensors::SensorDataEvent event);

signals:
    void positionReceived(double lat, double lon);
    void courseReceived(double course);
    void speedRecetived(double speed);
    void driftParametersChanged();
    void driftDisabled();

private:
    void prepareEP();
    // From the dispatcher's thread: keeps the datum's value as the newest of its kind.
    void keepNewest(const sensors::SensorDataEvent& event);
    // On the GUI thread: what the burst left.
    void takeNewest();

    struct Newest {
        std::optional<double> course;
        std::optional<double> speed;
        std::optional<std::pair<double, double>> position;
    };

    int m_alertState = 0;
    QMetaObject::Connection m_sensorDataConnection;
    std::mutex m_newestMutex;
    Newest m_newest;
    utils::BurstCall m_burst{this, [this] { takeNewest(); }};
};

} // namespace velmora::ecs::gui
