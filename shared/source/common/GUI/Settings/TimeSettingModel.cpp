#include "GUI/Settings/TimeSettingModel.h"

#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QTimeZone>

#include <cstdlib>

#include "GUI/GuiBase.h"
#include "GUI/Other/commonmodel.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sensors/SensorRecords.h"
#include "utils/SystemPaths.h"
#include "utils/TimeSource.h"

namespace velmora::ecs::gui {

std::atomic<int64_t> TimeSettingModel::s_lastAttempt{0};

namespace {

const QString kMaintenanceTool = QStringLiteral("/opt/velmora/zephra/bin/vlm-maintenance");

settings::EcsSettings* timeEcsSettings()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    return root != nullptr ? root->ecsSettings() : nullptr;
}

} // namespace

TimeSettingModel::TimeSettingModel(QObject* parent) : QObject(parent)
{
    if (settings::EcsSettings* ecs = timeEcsSettings()) {
        m_syncOption.store(ecs->getSetting(settings::EcsSettings::SYNC_TIME_IF_5_SEC_DIFF).toBool());
        connect(ecs, &settings::EcsSettings::settingChanged, this,
                [this](settings::EcsSettings::E_EcsSettings key, const QVariant& value) {
                    if (key == settings::EcsSettings::SYNC_TIME_IF_5_SEC_DIFF) {
                        m_syncOption.store(value.toBool());
                    }
                });
    }
}

QDateTime TimeSettingModel::now() const
{
    utils::TimeSource* clock = m_clock.load();
    return clock != nullptr ? clock->now() : utils::TimeSource::system().now();
}

std::shared_ptr<sensors::GnssDatetime> TimeSettingModel::gnssTime() const
{
    std::lock_guard<std::mutex> lock(m_gnssMutex);
    return m_gnssTime;
}

bool TimeSettingModel::initialize()
{
    return true;
}

QStringList TimeSettingModel::timeZoneIds() const
{
    QStringList ids;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        ids << QString::fromUtf8(id);
    }
    return ids;
}

QString TimeSettingModel::getCurrentTimeZone() const
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QString TimeSettingModel::getCurrentTimeZoneDescription() const
{
    return QTimeZone::systemTimeZone().displayName(now(), QTimeZone::OffsetName, QLocale());
}

QString TimeSettingModel::getTimeZoneDescription(QString timeZone) const
{
    return QTimeZone(timeZone.toUtf8()).displayName(now(), QTimeZone::OffsetName, QLocale());
}

bool TimeSettingModel::changeTimeZone(QString timeZone)
{
    ECS_LOG(TRACE) << "changing time zone:" << timeZone.toStdString();
    // The id goes to a tool run as root: only a zone the system knows.
    if (!QTimeZone::availableTimeZoneIds().contains(timeZone.toUtf8())) {
        ECS_LOG(ERROR) << "no such time zone: " << timeZone.toStdString();
        return false;
    }
    if (m_process == nullptr) {
        m_process = new (std::nothrow) QProcess(this);
        if (m_process != nullptr) {
            connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                    [this](int code, QProcess::ExitStatus status) {
                        emit timeZoneChangedSignal(status == QProcess::NormalExit && code == 0);
                    });
        }
    }
    if (m_process == nullptr) {
        ECS_LOG(ERROR) << "process is nullptr";
        return false;
    }
    if (m_process->state() != QProcess::NotRunning) {
        m_process->waitForFinished(5000);
    }
    m_process->start(QStringLiteral("sudo"), {systemPath(kMaintenanceTool), QStringLiteral("timezone_set"), timeZone});
    return true;
}

QString TimeSettingModel::getGnssTime() const
{
    const std::shared_ptr<sensors::GnssDatetime> time = gnssTime();
    if (time == nullptr) {
        return tr("N/D");
    }
    QString pattern = QStringLiteral("hh:mm:ss ");
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui != nullptr && gui->m_commonModel != nullptr) {
        pattern += gui->m_commonModel->getDateFormat();
    }
    return QDateTime::fromMSecsSinceEpoch(time->utcMs, Qt::UTC).toString(pattern) + QStringLiteral(" UTC");
}

bool TimeSettingModel::synchronizeGNSSTime()
{
    const std::shared_ptr<sensors::GnssDatetime> time = gnssTime();
    if (time == nullptr) {
        ECS_LOG(ERROR) << "gnss time is nullptr";
        return false;
    }
    utils::TimeSource* clock = m_clock.load();
    utils::TimeSource& source = clock != nullptr ? *clock : utils::TimeSource::system();
    const int64_t seconds = source.nowMs() / 1000;
    // Checked and recorded in one step: the sensor thread and the page may ask at once.
    int64_t last = s_lastAttempt.load();
    do {
        if (last != 0 && static_cast<uint64_t>(seconds - last) <= 59) {
            return false;
        }
    } while (!s_lastAttempt.compare_exchange_weak(last, seconds));

    // The local date and time only for an attempt that goes ahead: the time zone's offset.
    const QDateTime current = source.now();
    const int offsetMinutes = QTimeZone::systemTimeZone().offsetFromUtc(current) / 60;
    const QString utc =
        QDateTime::fromMSecsSinceEpoch(time->utcMs, Qt::UTC).toString(QStringLiteral("dd-MM-yyyy_hh.mm.ss"));
    return QProcess::startDetached(QStringLiteral("sudo"), {systemPath(kMaintenanceTool), QStringLiteral("time_set"),
                                                            utc, QString::number(offsetMinutes)});
}

bool TimeSettingModel::isSyncGnssTime5secsDiff() const
{
    settings::EcsSettings* ecs = timeEcsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    return ecs->getSetting(settings::EcsSettings::SYNC_TIME_IF_5_SEC_DIFF).toBool();
}

void TimeSettingModel::setSyncGnssTime5secsDiff(bool sync)
{
    settings::EcsSettings* ecs = timeEcsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    ecs->setSetting(settings::EcsSettings::SYNC_TIME_IF_5_SEC_DIFF, sync);
    m_syncOption.store(sync);
}

void TimeSettingModel::setGnssTime(std::shared_ptr<sensors::GnssDatetime> time)
{
    {
        std::lock_guard<std::mutex> lock(m_gnssMutex);
        m_gnssTime = time;
    }
    if (time == nullptr || !m_syncOption.load()) {
        return;
    }
    // Per datum on the sensor path: the system clock's milliseconds without a local date and
    // time made and taken apart again.
    utils::TimeSource* clock = m_clock.load();
    const int64_t nowMs = clock != nullptr ? clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
    const int64_t difference = time->utcMs - nowMs;
    if (std::llabs(difference) > 5000) {
        synchronizeGNSSTime();
    }
}

} // namespace velmora::ecs::gui
