/*
 * Feeds the wind display from anemometer records and the own ship's heading and speed through
 * water. Signals are received on the emitting thread; what cannot be handled at once is parked
 * under m_newestMutex until takeNewestData or takeNewestMotion collects it. Records are kept per
 * wind kind, and update pushes the displayed kind to the model, computing it from relative wind
 * when no direct record exists. A repeating timer withdraws kinds that have fallen silent from the
 * offered set.
 */
#include "GUI/Wind/WindModelController.h"


#include <algorithm>
#include <cmath>
#include <limits>

#include "GUI/Wind/WindTypeConversion.h"
#include "Sensors/Sensors.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "sensors/SensorRecords.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

// Degrees in one radian: dividing by it prepares an angle for std::cos, multiplying converts the
// result of std::acos back.
constexpr double kDegrees = 57.29577951308232;
constexpr int kRelativeWind = 2;

bool isZero(double value)
{
    return value == 0.0;
}

// Into [0, 360) whatever the sum of angles came to.
double wrap360(double degrees)
{
    // fmod keeps the sign of its dividend, so a negative rest needs a full turn added: 370 gives
    // 10 and -30 gives 330.
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : (wrapped >= 360.0 ? 0.0 : wrapped);
}

} // namespace

WindModelController::WindModelController(WindQmlModel* model, QObject* parent)
    : WindModelController(model, utils::TimeSource::system(), parent)
{
}

WindModelController::WindModelController(WindQmlModel* model, utils::TimeSource& time, QObject* parent)
    : QObject(parent),
      m_model(model),
      m_heading(std::numeric_limits<double>::quiet_NaN()),
      m_stw(std::numeric_limits<double>::quiet_NaN()),
      m_time(time),
      m_timer(time.createTimer())
{
    m_timer->setTimeout([this] {
        // Repeats until the wind source is switched off.
        m_timer->start(static_cast<int>(m_timeoutMs));
        timeout();
    });
}

WindModelController::~WindModelController() = default;

bool WindModelController::initialize()
{
    App* app = App::GetInstance();
    if (sensorsProc::Sensors* sensors = app != nullptr ? app->GetSensors() : nullptr) {
        // Read where it is emitted: only the wind sensors' data cross to this object's thread.
        if (!m_sensorDataConnection) {
            // The stored connection guards against a second one when initialize runs again, as Qt
            // cannot recognise a repeated lambda by Qt::UniqueConnection.
            m_sensorDataConnection = connect(
                sensors, &sensorsProc::Sensors::sensorDataReceived, this,
                [this](const sensors::SensorDataEvent& event) {
                    if (event.dataType != sensors::datatype::Anemometer) {
                        return;
                    }
                    if (m_dataBurst.canCallAtOnce()) {
                        sensorDataReceived(event);
                        return;
                    }
                    const auto datum = std::dynamic_pointer_cast<const sensors::AnemometerData>(event.data);
                    if (datum == nullptr) {
                        return;
                    }
                    {
                        // A newer record replaces a waiting one of the same kind, so a burst
                        // leaves one per kind. It is stored before the request, and the lock is
                        // released first because takeNewestData needs the same mutex.
                        std::lock_guard<std::mutex> lock(m_newestMutex);
                        m_newestData[datum->windType] = event;
                    }
                    m_dataBurst.request();
                },
                Qt::DirectConnection);
        }
        connect(sensors, &sensorsProc::Sensors::sensorSwitched, this, &WindModelController::sensorSwitched,
                Qt::UniqueConnection);
    }
    if (vessel::OwnShip* ship = app != nullptr ? app->GetOwnShip() : nullptr) {
        if (!m_ownShipConnection) {
            // Shared by heading and speed: the member pointers say where a value waits and which
            // setter takes it when a direct call is possible. As with the records, only the newest
            // waiting value is kept.
            const auto follow = [this](std::optional<double> WindModelController::*newest, double value,
                                       void (WindModelController::*set)(double)) {
                if (m_motionBurst.canCallAtOnce()) {
                    (this->*set)(value);
                    return;
                }
                {
                    std::lock_guard<std::mutex> lock(m_newestMutex);
                    this->*newest = value;
                }
                m_motionBurst.request();
            };
            m_ownShipConnection = connect(
                ship, &vessel::OwnShip::stwChanged, this,
                [follow](double stw) { follow(&WindModelController::m_newestStw, stw, &WindModelController::setStw); },
                Qt::DirectConnection);
            connect(
                ship, &vessel::OwnShip::hdgChanged, this,
                [follow](double heading) {
                    follow(&WindModelController::m_newestHeading, heading, &WindModelController::setHeading);
                },
                Qt::DirectConnection);
        }
    }
    if (m_model != nullptr) {
        connect(m_model, &WindQmlModel::displayWindTypeChanged, this,
                [this](WindQmlModel::WindTypes type) { displayWindTypeChanged(static_cast<int>(type)); },
                Qt::UniqueConnection);
    }
    return true;
}

int64_t WindModelController::nowMs() const
{
    return m_time.nowMs();
}

double WindModelController::toKnots(double speed, int speedUnit)
{
    // Code 0 is metres per second (10 gives about 19.44 knots) and 1 is kilometres per hour (18.52
    // gives 10). Other codes pass through unchanged.
    switch (speedUnit) {
    case 0:
        return speed * 3600.0 / 1852.0;
    case 1:
        return speed / 1.852;
    default:
        return speed;
    }
}

// Takes the ship's motion out of the relative wind by the law of cosines; both speeds must be in
// knots. With s = 10, a = 90, heading 0 and stw 10, the speed is about 14.14, theta is 45 and the
// direction 135.
WindModelController::TrueWind WindModelController::trueWind(double s, double a, double heading, double stw)
{
    const double V = stw;
    const double cosA = std::cos(a / kDegrees);
    // Rounding can push the sum slightly below zero when the wind nearly matches the ship's
    // motion, and the square root would then be NaN.
    const double tw = std::sqrt(std::max(0.0, s * s + V * V - 2.0 * V * s * cosA));
    TrueWind wind;
    wind.speed = tw;
    if (isZero(tw)) {
        // Calm: no direction to give, so the bow's.
        wind.direction = wrap360(heading);
        return wind;
    }
    // Rounding may put the cosine a hair outside [-1, 1].
    double theta = std::acos(std::clamp((s - V * cosA) / tw, -1.0, 1.0)) * kDegrees;
    // From 180 on the wind comes from port and the correction turns the other way: a = 270 in the
    // example above gives 225. This relies on angles counted from 0 to 360.
    if (!(static_cast<float>(a) < 180.0f)) {
        theta = -theta;
    }
    wind.direction = wrap360(heading + a + theta);
    return wind;
}

void WindModelController::startTimer()
{
    if (!m_timer->isActive()) {
        m_timer->start(static_cast<int>(m_timeoutMs));
    }
}

void WindModelController::sensorDataReceived(sensors::SensorDataEvent event)
{
    if (event.dataType != sensors::datatype::Anemometer) {
        return;
    }
    auto datum = std::dynamic_pointer_cast<const sensors::AnemometerData>(event.data);
    if (datum == nullptr) {
        return;
    }
    const int64_t now = nowMs();
    // Has to be asked before the next line, which inserts the kind. Only a new kind rebuilds the
    // offered set, because that also resets the displayed type and would otherwise undo the user's
    // choice on each record.
    const bool isNew = m_lastSeen.count(datum->windType) == 0;
    m_lastSeen[datum->windType] = now;
    m_lastData[datum->windType] = datum;
    startTimer();
    if (m_model != nullptr) {
        m_model->setWindAvailable(true);
    }
    update();
    if (isNew) {
        updateAvailableTypes();
    }
}

void WindModelController::takeNewestData()
{
    std::map<int, sensors::SensorDataEvent> newest;
    {
        // The waiting records are swapped out under the lock and handled after it, so the emitting
        // thread is not held up by model updates.
        std::lock_guard<std::mutex> lock(m_newestMutex);
        newest.swap(m_newestData);
    }
    for (const auto& [type, event] : newest) {
        sensorDataReceived(event);
    }
}

void WindModelController::timeout()
{
    const int64_t now = nowMs();
    bool removed = false;
    for (auto it = m_lastSeen.begin(); it != m_lastSeen.end();) {
        // The comparison is strict and made once per period, so a silent kind goes between one and
        // two periods after its last record. Only m_lastSeen, which decides what is offered, is
        // pruned here.
        if (now - it->second > static_cast<int64_t>(m_timeoutMs)) {
            it = m_lastSeen.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        updateAvailableTypes();
    }
}

void WindModelController::sensorSwitched(sensors::SwitchSensor switchInfo)
{
    if (switchInfo.dataType == sensors::datatype::Anemometer && switchInfo.sourceId.empty()) {
        // An empty source id means the wind source was switched off. The next record starts the
        // timer again and reports wind as available.
        m_timer->stop();
        if (m_model != nullptr) {
            m_model->setWindAvailable(false);
        }
    }
    update();
}

void WindModelController::updateAvailableTypes()
{
    QSet<WindQmlModel::WindTypes> types;
    for (const auto& seen : m_lastSeen) {
        const int code = seen.first;
        if (code == 0 || code == 1 || code == 3) {
            types.insert(convert::shownWindType(code));
        } else if (code == kRelativeWind) {
            // Relative wind alone offers three types, since update can derive kinds 0 and 3 from
            // it.
            types.insert(convert::shownWindType(0));
            types.insert(convert::shownWindType(2));
            types.insert(convert::shownWindType(3));
        }
    }
    if (m_model != nullptr) {
        m_model->setAvailableWindTypes(types);
    }
    if (!types.isEmpty()) {
        // The set has no order of its own: the lowest type is taken, so that the choice does not
        // depend on the hash.
        displayWindTypeChanged(static_cast<int>(*std::min_element(types.begin(), types.end())));
    }
}

void WindModelController::displayWindTypeChanged(int type)
{
    m_displayedType = convert::sensorWindType(static_cast<WindQmlModel::WindTypes>(type));
    update();
}

void WindModelController::takeNewestMotion()
{
    std::optional<double> heading;
    std::optional<double> stw;
    {
        std::lock_guard<std::mutex> lock(m_newestMutex);
        heading.swap(m_newestHeading);
        stw.swap(m_newestStw);
    }
    // Both values are applied before a single update, so a new heading is not combined with an
    // outdated speed when both were waiting.
    if (heading) {
        m_heading = *heading;
    }
    if (stw) {
        m_stw = *stw;
    }
    if (heading || stw) {
        update();
    }
}

void WindModelController::setHeading(double heading)
{
    m_heading = heading;
    update();
}

void WindModelController::setStw(double stw)
{
    m_stw = stw;
    update();
}

void WindModelController::update()
{
    if (m_model == nullptr) {
        return;
    }
    // North lies as far to one side of the bow as the heading turns to the other, hence the minus
    // sign.
    m_model->setNordAngle(std::isnan(m_heading) ? WindQmlModel::kNoAngle : ecsUtils::normalizeAngle(-m_heading));
    const int displayed = m_displayedType;
    if (displayed == kRelativeWind) {
        if (auto found = m_lastData.find(kRelativeWind); found != m_lastData.end()) {
            showDirectly(*found->second);
        }
    } else if (displayed == 0 || displayed == 3) {
        // A direct record is preferred to a derived one. With neither, the model keeps the wind
        // info it has.
        if (auto found = m_lastData.find(displayed); found != m_lastData.end()) {
            showDirectly(*found->second);
        } else if (auto relative = m_lastData.find(kRelativeWind); relative != m_lastData.end()) {
            deriveFromRelative(*relative->second, displayed);
        }
    }
}

void WindModelController::showDirectly(const sensors::AnemometerData& datum)
{
    WindQmlModel::WindInfo info;
    info.speed = toKnots(datum.speed, datum.speedUnit);
    info.angle = datum.angle;
    info.type = convert::shownWindType(datum.windType);
    m_model->setWindInfo(info);
}

void WindModelController::deriveFromRelative(const sensors::AnemometerData& relative, int displayed)
{
    WindQmlModel::WindInfo info;
    // NaN means heading or speed is not known yet. The model then gets a default WindInfo instead
    // of a result computed from NaN.
    if (!std::isnan(m_heading) && !std::isnan(m_stw)) {
        const TrueWind wind = trueWind(toKnots(relative.speed, relative.speedUnit), relative.angle, m_heading, m_stw);
        info.speed = wind.speed;
        if (displayed == 0) {
            info.angle = wind.direction;
            info.type = WindQmlModel::WIND_TRUE;
        } else {
            // Measured from the bow instead of north: direction 10 at heading 350 gives -340,
            // wrapped to 20.
            info.angle = wrap360(wind.direction - m_heading);
            info.type = WindQmlModel::WIND_THEORETICAL;
        }
    }
    m_model->setWindInfo(info);
}

} // namespace velmora::ecs::gui
