#pragma once

#include <QObject>
#include <QVariantList>

#include "sensors/SensorData.h"

namespace velmora::ecs::gui {

// The dead-reckoning page's model: passes the manual values, the drift and the corrections to
// the sensor manager and reads them back, echoes the received position, heading and speed to
// the page, and on every datum raises or ends the DR and EP alerts and keeps the navigator
// told about the drift timer.
//
// Runs on the GUI thread: the sensor data arrive queued.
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

    int m_alertState = 0;
};

} // namespace velmora::ecs::gui
