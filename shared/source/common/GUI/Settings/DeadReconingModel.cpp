/*
 * Carries dead-reckoning values between a page and the sensor manager, and turns the manager's
 * state into alerts and messages. Incoming data take one of two paths chosen in the lambda of
 * initialize: onSensorDataReceived handles a datum at once, or keepNewest stores it for takeNewest
 * to pick up later. Both paths run prepareEP before they emit values. m_newest is shared between
 * threads under m_newestMutex, while m_alertState has no lock and relies on prepareEP running on
 * the GUI thread.
 */
#include "GUI/Settings/DeadReconingModel.h"

#include <QThread>

#include <climits>

#include "GUI/GuiBase.h"
#include "Sensors/SensorMetaTypes.h"
#include "Sensors/Sensors.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"
#include "sensors/SensorRecords.h"

namespace velmora::ecs::gui {

namespace {

// Permanent drift messages are added and removed under this one key, so a removal does not need to
// know which text is up.
const char* const kDriftMessageKey = "ep_elapsed_key";

// The returned shared pointer keeps the manager alive for the caller's whole block. Null is logged
// here, so callers just skip their work.
std::shared_ptr<sensors::ISensorManager> drSensorManager()
{
    auto manager = App::GetInstance()->getSensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "sensor manager is nullptr";
    }
    return manager;
}

} // namespace

DeadReconingModel::DeadReconingModel(QObject* parent) : QObject(parent)
{
    sensorsProc::registerSensorMetaTypes();
}

DeadReconingModel::~DeadReconingModel() = default;

bool DeadReconingModel::initialize()
{
    if (sensorsProc::Sensors* sensors = App::GetInstance()->GetSensors()) {
        // Direct, with the model as context: the datum is read where it is emitted, and only
        // its value crosses to the GUI thread, once per burst.
        if (!m_sensorDataConnection) {
            // The stored handle stops a second initialize from connecting another lambda, which
            // would process each datum twice; Qt::UniqueConnection does not work with lambdas. If
            // there was no Sensors object yet, the handle stays empty and a later call can still
            // connect.
            m_sensorDataConnection = connect(
                sensors, &sensorsProc::Sensors::sensorDataReceived, this,
                [this](const sensors::SensorDataEvent& event) {
                    if (m_burst.canCallAtOnce()) {
                        onSensorDataReceived(event);
                        return;
                    }
                    keepNewest(event);
                },
                Qt::DirectConnection);
        }
    }
    return true;
}

void DeadReconingModel::setManualPosition(double lat, double lon, bool enabled)
{
    if (auto manager = drSensorManager()) {
        manager->setManualPosition(sensors::ManualPosition{lat, lon, enabled});
    }
}

void DeadReconingModel::setManualHeading(double course, bool enabled)
{
    if (auto manager = drSensorManager()) {
        manager->setManualHeading(sensors::ManualHeading{course, enabled});
    }
}

void DeadReconingModel::setManualSTW(double speed, bool enabled)
{
    if (auto manager = drSensorManager()) {
        manager->setManualSpeed(sensors::ManualSpeed{speed, enabled});
    }
}

void DeadReconingModel::setDriftData(double speed, double course, double timeout, bool enabled)
{
    if (auto manager = drSensorManager()) {
        // The aggregate is filled in field order, with course before speed, while the parameters
        // come speed first. Both are doubles, so swapping them would compile without complaint.
        manager->setDriftData(sensors::DriftData{enabled, course, speed, timeout});
        emit driftParametersChanged();
    }
}

void DeadReconingModel::setPositionCorrection(double lat, double lon)
{
    if (auto manager = drSensorManager()) {
        manager->setPositionCorrection(lat, lon);
    }
}

void DeadReconingModel::setHDGCorrection(double hdg)
{
    if (auto manager = drSensorManager()) {
        manager->setHeadingCorrection(hdg);
    }
}

void DeadReconingModel::setSpeedCorrection(double speed)
{
    if (auto manager = drSensorManager()) {
        manager->setSpeedCorrection(speed);
    }
}

QVariantList DeadReconingModel::getManualParameters()
{
    auto manager = drSensorManager();
    if (!manager) {
        return {};
    }
    const sensors::ManualPosition position = manager->getManualPosition();
    const std::pair<bool, double> heading = manager->getManualHeading();
    const std::pair<bool, double> speed = manager->getManualSpeed();
    const sensors::DriftData drift = manager->getDriftData();
    // Read by position: 0 to 2 are the manual position, 3 and 4 the heading, 5 and 6 the speed, 7
    // to 10 the drift. Flags lead their values here although the setters take them last. Inserting
    // or moving an entry shifts the meaning of those after it.
    return {position.on,      position.lat,  position.lon,   heading.first,  heading.second, speed.first,
            speed.second,     drift.on,      drift.speedKn,  drift.course,   drift.timeH};
}

QVariantList DeadReconingModel::getCorrections()
{
    auto manager = drSensorManager();
    if (!manager) {
        return {};
    }
    // The getters write into these variables, so zero is what the list carries for a value the
    // manager leaves unwritten.
    double lat = 0.0, lon = 0.0, heading = 0.0, speed = 0.0;
    manager->getPositionCorrection(lat, lon);
    manager->getHeadingCorrection(heading);
    manager->getSpeedCorrection(speed);
    return {lat, lon, heading, speed};
}

void DeadReconingModel::onSensorDataReceived(velmora::sensors::SensorDataEvent event)
{
    // Runs before the switch and for any data type, so data the page does not show still drive the
    // alerts and the drift countdown.
    prepareEP();
    switch (event.dataType) {
    case 7:
        // Null data, or data of another class than the type number implies, fail the cast and emit
        // nothing. The other cases work the same way.
        if (auto heading = std::dynamic_pointer_cast<sensors::CompassHeading>(event.data)) {
            emit courseReceived(heading->heading);
        }
        break;
    case 20:
        if (auto speed = std::dynamic_pointer_cast<sensors::SpeedTroughWater>(event.data)) {
            emit speedRecetived(speed->speed);
        }
        break;
    case 0:
        if (auto position = std::dynamic_pointer_cast<sensors::GnssLatLon>(event.data)) {
            emit positionReceived(position->lat, position->lon);
        }
        break;
    default:
        break;
    }
}

void DeadReconingModel::keepNewest(const sensors::SensorDataEvent& event)
{
    {
        // A later value overwrites an earlier one of its kind: headings 10, 12 and 15 stored
        // before the GUI thread gets its turn leave 15.
        std::lock_guard<std::mutex> lock(m_newestMutex);
        switch (event.dataType) {
        case 7:
            if (const auto* heading = dynamic_cast<const sensors::CompassHeading*>(event.data.get())) {
                m_newest.course = heading->heading;
            }
            break;
        case 20:
            if (const auto* speed = dynamic_cast<const sensors::SpeedTroughWater*>(event.data.get())) {
                m_newest.speed = speed->speed;
            }
            break;
        case 0:
            if (const auto* position = dynamic_cast<const sensors::GnssLatLon*>(event.data.get())) {
                m_newest.position = std::make_pair(position->lat, position->lon);
            }
            break;
        // Nothing is stored for other types, but the request below still goes out, so prepareEP
        // runs for them too.
        default:
            break;
        }
    }
    // Requested after the lock is released, because takeNewest locks the same non-recursive mutex.
    m_burst.request();
}

void DeadReconingModel::takeNewest()
{
    Newest newest;
    {
        std::lock_guard<std::mutex> lock(m_newestMutex);
        // Copied and reset under the lock, then emitted outside it, so connected slots do not hold
        // up the sensor thread and a value is not sent twice. Data stored after this point belong
        // to the next burst.
        newest = m_newest;
        m_newest = Newest{};
    }
    // Every datum judged the alerts and the drift timer; the burst does so once.
    prepareEP();
    // An empty optional means the burst had no such datum, which differs from a value of 0. The
    // signals go out in this fixed order, whatever order the data arrived in.
    if (newest.course) {
        emit courseReceived(*newest.course);
    }
    if (newest.speed) {
        emit speedRecetived(*newest.speed);
    }
    if (newest.position) {
        emit positionReceived(newest.position->first, newest.position->second);
    }
}

void DeadReconingModel::prepareEP()
{
    App* app = App::GetInstance();
    auto alerts = app->getAlertsManager();
    GuiBase* gui = app->GetGui();
    auto manager = app->getSensorManager();
    if (!alerts || gui == nullptr || !manager) {
        // m_alertState is left as it is, so the first call that finds all three can still raise a
        // pending alert.
        return;
    }
    const auto drKey = alerts->createAlertKey("", "dr", kAlertId);
    const auto epKey = alerts->createAlertKey("", "ep", kAlertId);
    sensors::DriftData drift = manager->getDriftData();
    if (manager->isDeadReckoningActive()) {
        // The state check raises an alert once per change instead of on each datum. Turning drift
        // off while dead reckoning is active moves the state from 1 to 2, which raises DR and ends
        // EP.
        if (drift.on && m_alertState != 1) {
            m_alertState = 1;
            alerts->raiseAlert(epKey, 0, 1, L"EP activated", L"EP mode activated",
                               tr("The DR mode with drift calculation is activated").toStdWString());
            alerts->rectifyAlert(drKey);
        } else if (!drift.on && m_alertState != 2) {
            m_alertState = 2;
            alerts->raiseAlert(drKey, 0, 1, L"DR activated", L"DR mode activated",
                               tr("The DR mode without drift calculation is activated").toStdWString());
            alerts->rectifyAlert(epKey);
        }
    } else {
        // Back to 0, so the next activation raises its alert again.
        m_alertState = 0;
        alerts->rectifyAlert(drKey);
        alerts->rectifyAlert(epKey);
    }

    const QString key = QString::fromLatin1(kDriftMessageKey);
    if (!drift.on) {
        gui->removePermanentMessage(key);
        return;
    }
    // Zero-padded to a minimum width: course 45.5 and speed 2 give "045.5°, 2.0 kn".
    const QString driftText = tr("%1°, %2 kn")
                                  .arg(drift.course, 5, 'f', 1, QLatin1Char('0'))
                                  .arg(drift.speedKn, 3, 'f', 1, QLatin1Char('0'));
    const int left = manager->getDriftTimeLeft();
    // Negative values are seconds still left. INT_MIN has to be tested first, since it would also
    // pass the next comparison and lose its message.
    if (left == INT_MIN) {
        gui->addPermanentMessage(key, tr("The drift timer (%1) is disabled").arg(driftText));
    } else if (left < -kDriftWarningSeconds) {
        gui->removePermanentMessage(key);
    } else if (left < 0) {
        // With left at -125 the text ends in "02:05". The countdown first appears at -300, as
        // "05:00".
        const int seconds = -left;
        gui->addPermanentMessage(key, tr("The time of drift calculation (%1) expires after %2: %3")
                                          .arg(driftText)
                                          .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0')));
    } else {
        // Time is up at 0 or above. Only the flag changes, so speed, course and duration go back
        // to the manager as they were. Once the manager reports drift off, later calls leave at
        // the check above and this message is not repeated; if dead reckoning is still active,
        // they also switch the alert from EP to DR.
        drift.on = false;
        manager->setDriftData(drift);
        gui->addMessage(tr("Drift calculating (%1) has been discontinued").arg(driftText), kDriftOverMessageSeconds);
        gui->removePermanentMessage(key);
        emit driftDisabled();
    }
}

} // namespace velmora::ecs::gui
