#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "GUI/Wind/WindQmlModel.h"
#include "sensors/SensorData.h"
#include "utils/BurstCall.h"

namespace velmora::sensors {
struct AnemometerData;
}

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs::gui {

// Turns the anemometer's data and the own ship's heading and speed through water into the wind
// the model shows: keeps the latest datum of each kind of wind the sensor sends, offers the
// kinds seen within the last five seconds (relative wind offers true and calculated wind as
// well, derived from it) and shows the one chosen.
//
// Lives on the GUI thread; the sensor and own-ship signals reach it queued.
class WindModelController : public QObject {
    Q_OBJECT

public:
    static constexpr uint64_t kTimeoutMs = 5000;

    WindModelController(WindQmlModel* model, QObject* parent = nullptr);
    WindModelController(WindQmlModel* model, utils::TimeSource& time, QObject* parent = nullptr);
    ~WindModelController() override;

    bool initialize();

    // The true wind from the relative wind (speed s in knots, angle a in degrees off the bow),
    // the heading H and the speed through water V: its speed and the geographic direction it
    // comes from.
    struct TrueWind {
        double speed = 0.0;
        double direction = 0.0;
    };
    static TrueWind trueWind(double s, double a, double heading, double stw);
    static double toKnots(double speed, int speedUnit);

    int displayedType() const { return m_displayedType; }

public slots:
    void sensorDataReceived(velmora::sensors::SensorDataEvent event);
    void sensorSwitched(velmora::sensors::SwitchSensor switchInfo);
    void timeout();
    void displayWindTypeChanged(int type);
    void setHeading(double heading);
    void setStw(double stw);

private:
    void update();
    void updateAvailableTypes();
    void showDirectly(const sensors::AnemometerData& datum);
    void deriveFromRelative(const sensors::AnemometerData& relative, int displayed);
    int64_t nowMs() const;
    void startTimer();

    WindQmlModel* m_model = nullptr;
    double m_heading;
    double m_stw;
    utils::TimeSource& m_time;
    std::unique_ptr<utils::Timer> m_timer;
    const uint64_t m_timeoutMs = kTimeoutMs;
    int m_displayedType = 4;
    std::map<int, int64_t> m_lastSeen;
    std::map<int, std::shared_ptr<const sensors::AnemometerData>> m_lastData;
    QMetaObject::Connection m_sensorDataConnection;
    QMetaObject::Connection m_ownShipConnection;
    // The own ship's newest heading and speed through the water from the dispatcher's thread,
    // taken once per burst.
    void takeNewestMotion();
    std::mutex m_newestMutex;
    std::optional<double> m_newestHeading;
    std::optional<double> m_newestStw;
    utils::BurstCall m_motionBurst{this, [this] { takeNewestMotion(); }};
    // The newest wind datum of each wind type from the dispatcher's thread, taken once per
    // burst: only the newest of a type is kept here anyway.
    void takeNewestData();
    std::map<int, sensors::SensorDataEvent> m_newestData;
    utils::BurstCall m_dataBurst{this, [this] { takeNewestData(); }};
};

} // namespace velmora::ecs::gui
