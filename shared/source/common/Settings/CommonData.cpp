#include "Settings/CommonData.h"

#include <cmath>

#include <QQmlEngine>

#include "Settings/DefaultSettingsResources.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::settings {

namespace {

constexpr int kSaveIntervalMs = 1000;

SettingsFileTexts commonDataTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Common data not found. Creating from resources.";
    texts.copied = "Default common data created";
    texts.copyFailed = "Cannot create default common data";
    texts.cannotOpen = "Failed to open file to load common data";
    texts.saveCannotOpen = "Failed to open file to save commonData";
    texts.saveFailed = "Failed to save commonData";
    texts.defaultCannotOpen = "Failed to open file to load default common data";
    texts.configDirPath = "common_Data current file path: ";
    return texts;
}

// The own ship among the application's children; it announces each position it takes.
QObject* findOwnShip()
{
    App* app = App::GetInstance();
    if (app->GetOwnShip() == nullptr) {
        return nullptr;
    }
    for (QObject* child : app->children()) {
        if (QByteArray(child->metaObject()->className()).endsWith("vessel::OwnShip")) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

CommonData::CommonData(const QString& directory, QObject* parent)
    : SettingsFile(directory, QStringLiteral("common_data.json"),
                   QStringLiteral("~/zephra/config/modules/application-ecs/common_data.json"), kCommonDataDefaults,
                   QMetaEnum::fromType<E_CommonData>(), commonDataTexts(), parent, LoadPolicy::CopySilently)
    , m_saveTimer(this)
{
    qmlRegisterUncreatableType<CommonData>("vlm.settings", 1, 3, "CommonData", QString());
    qRegisterMetaType<E_CommonData>("E_CommonData");
}

bool CommonData::loadCommonData()
{
    return loadSettings();
}

CommonData::~CommonData()
{
    if (m_saveTimer.isActive()) {
        m_saveTimer.stop();
        saveCommonData();
    }
}

void CommonData::saveCommonData()
{
    saveSettings();
}

void CommonData::notifySettingChanged(int, const QVariant&)
{
    // Common data announces no changes.
}

QVariant CommonData::getCommonData(E_CommonData key)
{
    return readValueInserting(key);
}

void CommonData::setCommonData(E_CommonData key, QVariant value)
{
    storeValue(key, value);
}

void CommonData::onOwnShipPositionChanged(double latitude, double longitude)
{
    // A lost position (NaN) must not replace the last known one: written as null, it would
    // be restored from the defaults at the next start.
    if (latitude == kNoPosition || longitude == kNoPosition || !std::isfinite(latitude)
        || !std::isfinite(longitude)) {
        return;
    }
    setCommonData(VESSEL_LAST_LAT, latitude);
    setCommonData(VESSEL_LAST_LON, longitude);
}

void CommonData::keepNewestPosition(double latitude, double longitude)
{
    {
        std::lock_guard<std::mutex> lock(m_newestPositionMutex);
        m_newestLatitude = latitude;
        m_newestLongitude = longitude;
    }
    m_positionBurst.callOrRequest();
}

void CommonData::applyNewestPosition()
{
    double latitude = kNoPosition;
    double longitude = kNoPosition;
    {
        std::lock_guard<std::mutex> lock(m_newestPositionMutex);
        latitude = m_newestLatitude;
        longitude = m_newestLongitude;
    }
    onOwnShipPositionChanged(latitude, longitude);
}

void CommonData::initialize()
{
    if (QObject* ownShip = findOwnShip()) {
        connect(ownShip, SIGNAL(positionChanged(double, double)), this, SLOT(keepNewestPosition(double, double)),
                Qt::DirectConnection);
    } else {
        ECS_LOG(ERROR) << "ownShip is nullptr";
    }
    m_saveTimer.setInterval(kSaveIntervalMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &CommonData::saveCommonData, Qt::UniqueConnection);
    m_saveTimer.start();
}

} // namespace velmora::ecs::settings
