#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "Sensors/SensorMetaTypes.h"

class IOwnShipObject;

namespace velmora::bam {
class IAlertFilter;
class IAlertKey;
} // namespace velmora::bam

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs::vessel {

class Odometer;

// The module's own ship: a facade over the chart engine's own-ship object, which keeps the
// position, the motion values and the dimensions. Around it the own ship keeps what the engine
// does not: the antenna offset and correction deltas of the last fix, HDOP, RMS, the mode
// indicators, the magnetic flag and the GNSS datum with its check.
//
// Threads: the sensor setters and SetPosition run on the dispatcher's thread and emit there;
// getters run on the GUI thread and the pool. The held plain values are atomics; the datum
// record, its sensor name, the datum key and the talker sit behind m_mutex; the engine
// reference is swapped under m_engineMutex. No lock is held while emitting or calling out.
class OwnShip : public QObject {
    Q_OBJECT
public:
    static constexpr float kNoOffset = 99999.0f;
    static constexpr double kNoHdop = 99999.0;

    explicit OwnShip(QObject* parent = nullptr);
    ~OwnShip() override;

    void initialize();

    // Engine attributes; NaN without a value.
    Q_INVOKABLE double cog() const;
    Q_INVOKABLE double ctw() const;
    Q_INVOKABLE double hdg() const;
    Q_INVOKABLE double sog() const;
    Q_INVOKABLE double stw() const;
    Q_INVOKABLE double rot() const;
    Q_INVOKABLE double ccrpA() const;
    Q_INVOKABLE double ccrpB() const;
    Q_INVOKABLE double ccrpC() const;
    Q_INVOKABLE double ccrpD() const;
    Q_INVOKABLE double safetyHeight() const;
    Q_INVOKABLE double safetyDepth() const;
    // Invalid without a position.
    Q_INVOKABLE QGeoCoordinate position() const;

    Q_INVOKABLE float offsetX() const { return m_offsetX.load(); }
    Q_INVOKABLE float offsetY() const { return m_offsetY.load(); }
    Q_INVOKABLE double deltaLat() const { return m_deltaLat.load(); }
    Q_INVOKABLE double deltaLon() const { return m_deltaLon.load(); }
    Q_INVOKABLE double deltaHeading() const { return m_deltaHeading.load(); }
    Q_INVOKABLE double deltaStw() const { return m_deltaStw.load(); }
    Q_INVOKABLE double hdop() const { return m_hdop.load(); }
    Q_INVOKABLE double rms() const { return m_rms.load(); }
    Q_INVOKABLE bool getIsHdgMagnetic() const { return m_isHdgMagnetic.load(); }
    sensors::GnssModeIndicator gnssModeIndicator() const { return m_gnssModeIndicator.load(); }
    sensors::GnssModeIndicator getCompassModeIndicator() const { return m_compassModeIndicator.load(); }
    // The own ship's child; never null.
    Odometer* odometer() const { return m_odometer; }
    std::shared_ptr<sensors::GnssDatumData> getDatumData() const;
    QString datumName() const;
    QString talker() const;

    // Sensor setters.
    void setCog(double value);
    void setSog(double value);
    void setCtw(double value);
    void setRot(double value);
    void setHdg(double value, double delta);
    void setStw(double value, double delta);
    void setRMS(double value);
    void setHdop(double value);
    void setGnssModeIndicator(sensors::GnssModeIndicator indicator);
    void setCompassModeIndicator(const sensors::GnssModeIndicator& indicator);
    void setIsHdgMagnetic(bool magnetic);
    void setTalker(QString talker);
    void setDatumData(std::shared_ptr<sensors::GnssDatumData> record, const std::string& sensorName);

    // The fix at the antenna, shifted to the CCRP and given to the engine.
    void SetPosition(double lat, double lon, float offsetX, float offsetY, double deltaLat, double deltaLon);
    void setNoPosition();
    // Moves a position dx metres against the heading and dy metres to port.
    void calcCoordOffset(double& lat, double& lon, int dx, int dy) const;

    Q_INVOKABLE void updateVesselDimensions();
    Q_INVOKABLE void updateVesselVerticalDimensions();
    bool getManeurZoneWidth(int accuracy, double& width) const;
    bool getManeurZoneLength(int accuracy, double& length) const;

    Q_INVOKABLE void resetPastTrack();
    Q_INVOKABLE bool resetTripDistance();
    Q_INVOKABLE bool resetTotalDistance();

    // The anchor watch: a safety circle around the anchor, drawn and judged by the main scene.
    Q_INVOKABLE bool activateAnchorWatch(double radius);
    Q_INVOKABLE bool deactivateAnchorWatch();
    bool startAnchorWatch(double lat, double lon, double radius);
    // Raises or ends the anchor-watch alarm; run on every fix.
    void processAnchorWatch();
    // Where the start-up restore of the anchor watch takes its timer; null: the system's.
    // Must outlive the own ship, or be replaced before it goes.
    void setTimeSource(utils::TimeSource* time);

public slots:
    void onVesselSettingsChanged(int setting, QVariant value);

signals:
    void positionChanged(double lat, double lon);
    // A position fix from the sensors, after its positionChanged; not the last position that
    // the start restores, nor the loss of the position.
    void positionFixed(double lat, double lon);
    void cogChanged(double cog);
    void sogChanged(double sog);
    void hdgChanged(double hdg);
    void stwChanged(double stw);
    void ctwChanged(double ctw);
    void rotChanged(double rot);
    void rmsChanged(double rms);
    void gnssDataChanged(std::shared_ptr<velmora::sensors::GnssDatumData> gnssData);
    void talkerChanged(QString talker);
    void gnssModeIndicatorChanged(velmora::sensors::GnssModeIndicator indicator);
    void isHdgMagneticChanged(bool isHdgMagnetic);
    void compassModeIndicatorChanged(velmora::sensors::GnssModeIndicator ind);
    void anchorWatchEnabledChanged(bool enabled, bool hdg_valid);
    void datumChanged(bool good);
    void dimensionsChanged();
    void verticalDimensionsChanged();

private:
    std::shared_ptr<IOwnShipObject> engineObject() const;
    double attribute(int code) const;
    // Writes a motion value; true when the engine took it.
    bool writeAttribute(int code, double value);
    // Writes the attribute and, when the engine took a new value, announces it.
    void writeAndAnnounce(int code, double value, void (OwnShip::*changed)(double));
    void checkDatums();
    bool maneuverBasics(double& speed, double& drift, double& length, double& width, double& error,
                        int accuracy) const;

    mutable std::mutex m_engineMutex;
    std::weak_ptr<IOwnShipObject> m_engine;

    std::atomic<float> m_offsetX{kNoOffset};
    std::atomic<float> m_offsetY{kNoOffset};
    std::atomic<double> m_deltaLat{0.0};
    std::atomic<double> m_deltaLon{0.0};
    std::atomic<double> m_deltaHeading{0.0};
    std::atomic<double> m_deltaStw{0.0};
    std::atomic<double> m_hdop{kNoHdop};
    std::atomic<double> m_rms{0.0};
    std::atomic<int> m_gnssModeIndicator{2147483647};
    std::atomic<int> m_compassModeIndicator{2147483647};
    std::atomic<bool> m_isHdgMagnetic{false};

    void restoreAnchorWatch();

    Odometer* m_odometer = nullptr;
    utils::TimeSource* m_timeSource = nullptr;
    std::unique_ptr<utils::Timer> m_anchorRestoreTimer;

    mutable std::mutex m_mutex;
    // Made by the first check on the dispatcher's thread, read by deactivation on the GUI thread.
    std::shared_ptr<bam::IAlertKey> m_anchorAlarmKey;
    std::shared_ptr<bam::IAlertKey> m_anchorEscalationKey;
    std::shared_ptr<bam::IAlertFilter> m_anchorAlertFilter;
    QString m_talker;
    std::shared_ptr<sensors::GnssDatumData> m_datum;
    std::string m_datumSensorName;
    std::shared_ptr<bam::IAlertKey> m_datumAlertKey;
};

} // namespace velmora::ecs::vessel
