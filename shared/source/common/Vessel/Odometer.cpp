#include "Vessel/Odometer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISdkManager.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::vessel {

namespace {

constexpr size_t kOdometerDataDirIndex = 6;

double odometerNumber(const QVariantMap& map, const QString& key)
{
    bool ok = false;
    const double value = map.value(key).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

Odometer::Odometer(QObject* parent) : Odometer(utils::TimeSource::system(), parent) {}

Odometer::Odometer(utils::TimeSource& time, QObject* parent) : QObject(parent), m_time(time) {}

Odometer::~Odometer() = default;

bool Odometer::initialize(OwnShip* ownShip)
{
    settings::Settings* root = App::GetInstance()->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    settings::EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        return false;
    }
    m_threshold = ecs->getSetting(settings::EcsSettings::ODOMETER_TRASHHOLD).toDouble();
    connect(ecs, &settings::EcsSettings::settingChanged, this, &Odometer::onEcsSettingChanged, Qt::UniqueConnection);

    const QString dataDir = QString::fromStdString(root->getAppPaths()[kOdometerDataDirIndex]);
    const QString dir = dataDir + QDir::separator() + m_name;
    if (!QDir(dir).exists() && !QDir().mkdir(dir)) {
        ECS_LOG(ERROR) << "failed to create data dir";
        return false;
    }
    m_filePath = dir + QDir::separator() + m_name;

    QByteArray bytes;
    QString readError;
    const utils::WholeFile::ReadResult read = utils::WholeFile::read(m_filePath, bytes, readError);
    if (read == utils::WholeFile::ReadResult::NotRegular || read == utils::WholeFile::ReadResult::TooLarge) {
        // Never followed nor read; the counters start again and the next save writes a file.
        QString badPath;
        QString moveError;
        if (!utils::WholeFile::moveAside(m_filePath, badPath, moveError)) {
            ECS_LOG(ERROR) << "failed to read data file " << m_filePath.toStdString() << ": "
                           << readError.toStdString() << "; " << moveError.toStdString();
            return false;
        }
        ECS_LOG(WARNING) << "data file " << m_filePath.toStdString() << ": " << readError.toStdString()
                         << "; moved aside as " << badPath.toStdString();
    } else if (read == utils::WholeFile::ReadResult::Failed) {
        ECS_LOG(ERROR) << "failed to read data file";
        return false;
    } else if (read == utils::WholeFile::ReadResult::Read) {
        const int nul = bytes.indexOf('\0');
        if (nul >= 0) {
            bytes.truncate(nul);
        }
        const QVariantMap map =
            QJsonDocument::fromJson(QString::fromLatin1(bytes).toUtf8()).object().toVariantMap();
        m_tripDistance = odometerNumber(map, QStringLiteral("Trip"));
        m_totalDistance = odometerNumber(map, QStringLiteral("Full"));
        emit distanceChanged(m_tripDistance, m_totalDistance);
    }

    m_ownShip = ownShip;
    if (m_ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    m_timer = m_time.createTimer();
    m_timer->setTimeout([this] {
        // Restarted first: the tick may run long (file write) and must not drift the period.
        startTick();
        calcDistance();
    });
    startTick();
    m_initialized = true;
    return true;
}

void Odometer::onEcsSettingChanged(settings::EcsSettings::E_EcsSettings key, QVariant value)
{
    if (key == settings::EcsSettings::ODOMETER_TRASHHOLD) {
        m_threshold = value.toDouble();
    }
}

void Odometer::startTick()
{
    if (m_timer) {
        m_timer->start(kTickMs);
    }
}

void Odometer::calcDistance()
{
    if (!m_initialized) {
        ECS_LOG(ERROR) << "odometer is uninitialized";
        return;
    }
    if (m_ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return;
    }
    if (doCalcDistance(true)) {
        saveDistances();
        emit distanceChanged(m_tripDistance, m_totalDistance);
    }
}

bool Odometer::doCalcDistance(bool useThreshold)
{
    if (m_ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    const QGeoCoordinate present = m_ownShip->position();
    if (!m_lastPosition.isValid()) {
        m_lastPosition = QGeoCoordinate(present.latitude(), present.longitude());
        return false;
    }
    auto sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    if (!present.isValid()) {
        ECS_LOG(ERROR) << "ownship coordinates is invalid";
        return false;
    }
    double distance = 0.0;
    double azimuth = 0.0;
    if (!sdk->inverseGeodesicA(m_lastPosition.latitude(), m_lastPosition.longitude(), present.latitude(),
                               present.longitude(), distance, azimuth, azimuth)) {
        ECS_LOG(ERROR) << "failed to calc inverseGC";
        return false;
    }
    if (useThreshold && m_threshold > distance) {
        return false;
    }
    m_lastPosition = QGeoCoordinate(present.latitude(), present.longitude());
    m_tripDistance += distance;
    m_totalDistance += distance;
    return true;
}

bool Odometer::resetTripDistance()
{
    if (!m_initialized) {
        ECS_LOG(ERROR) << "odometer is uninitialized";
        return false;
    }
    doCalcDistance(false);
    m_tripDistance = 0.0;
    saveDistances();
    emit distanceChanged(m_tripDistance, m_totalDistance);
    return true;
}

bool Odometer::resetTotalDistance()
{
    if (!m_initialized) {
        ECS_LOG(ERROR) << "odometer is uninitialized";
        return false;
    }
    doCalcDistance(false);
    m_totalDistance = 0.0;
    saveDistances();
    emit distanceChanged(m_tripDistance, m_totalDistance);
    return true;
}

qint64 Odometer::writeBytes(QIODevice& file, const QByteArray& bytes) const
{
    return file.write(bytes);
}

void Odometer::saveDistances() const
{
    // Written aside and moved over the old file only when whole: a crash or a full disk
    // leaves the last counters on disk instead of none.
    QVariantMap map;
    map.insert(QStringLiteral("Trip"), m_tripDistance);
    map.insert(QStringLiteral("Full"), m_totalDistance);
    const QByteArray bytes = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
    QString error;
    QString movedAside;
    const utils::WholeFile::WriteResult written = utils::WholeFile::write(
        m_filePath, bytes, error, &movedAside,
        [this](QIODevice& file, const QByteArray& contents) { return writeBytes(file, contents); });
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << movedAside.toStdString();
    }
    if (written == utils::WholeFile::WriteResult::CannotOpen) {
        ECS_LOG(ERROR) << "failed to create data file";
    } else if (written != utils::WholeFile::WriteResult::Written) {
        ECS_LOG(ERROR) << "failed to write data file";
    }
}

} // namespace velmora::ecs::vessel
