#include "DataServer/DataServer.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QTimerEvent>

#include <cmath>
#include <exception>
#include <vector>

#include "Clients/IMasterSlaveClient.h"
#include "Clients/IVoyageProcessorClient.h"
#include "Clients/IChartScenesClient.h"
#include "Settings/SensorSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Vessel/OwnShip.h"
#include "Voyage/VoyageDestination.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "nmea/NmeaRecords.h"
#include "routes/RouteRecords.h"
#include "sdk/IChartCell.h"
#include "sdk/IVoyageParameters.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISceneInfo.h"
#include "sensors/ISensorManager.h"
#include "sensors/SensorConfig.h"
#include "sensors/SensorData.h"
#include "utils/SystemPaths.h"
#include "utils/WholeFile.h"

namespace velmora::ecs {

namespace {

const char* const kVdrDirectory = "/opt/velmora/zephra/var/";
const char* const kScreenshots = "screenshots";
const char* const kLostVdrName = "lostVDR";
constexpr int kLostVdrId = 3002;
// A recorder that never answers must not fill the disk.
constexpr std::chrono::seconds kPendingFileLifetime{600};

QDateTime toUtc(std::chrono::system_clock::time_point t)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count(), Qt::UTC);
}

std::vector<std::string> enabledSensors(const std::shared_ptr<sensors::ISensorManager>& manager,
                                        sensors::SensorType type)
{
    std::vector<sensors::SensorConfig> configs;
    manager->getSensorConfigs(configs);
    std::vector<std::string> ids;
    for (const auto& config : configs) {
        if (config.type == type && config.enabled) {
            ids.push_back(config.id);
        }
    }
    return ids;
}

void removeFile(const std::string& path)
{
    QFile::remove(QString::fromStdString(path));
}

} // namespace

DataServer::DataServer(QObject* parent) : QObject(parent), m_clock(std::make_shared<DataServerClock>())
{
    lastScreenshotTime = m_clock->systemNow();
    lastChartsUsedTime = m_clock->steadyNow();
    lastOperatorAction = lastChartsUsedTime;
    lastAisOutput = lastChartsUsedTime;
    timerId = startTimer(1000, Qt::CoarseTimer);

    const QString gpio = QStringLiteral("com.velmora.GPIO");
    QDBusConnection bus = QDBusConnection::systemBus();
    gpioWatcher = new QDBusServiceWatcher(
        gpio, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(gpioWatcher, &QDBusServiceWatcher::serviceRegistered, this, &DataServer::onGpioServiceRegistered);
    connect(gpioWatcher, &QDBusServiceWatcher::serviceUnregistered, this, &DataServer::onGpioServiceUnregistered);
    gpioInterface = new QDBusInterface(gpio, QStringLiteral("/"), QStringLiteral("com.velmora.GPIO.Manager"), bus, this);
    gpioInterface->setTimeout(1000);
    m_gpioAvailable = gpioInterface->isValid();
}

void DataServer::onGpioServiceRegistered()
{
    m_gpioAvailable = true;
}

void DataServer::onGpioServiceUnregistered()
{
    m_gpioAvailable = false;
}

DataServer::~DataServer()
{
    cleanup();
}

void DataServer::setClock(std::shared_ptr<DataServerClock> clock)
{
    if (!clock) {
        return;
    }
    m_clock = std::move(clock);
    // Whoever brings a clock of their own drives the ticks by it too.
    if (timerId != 0) {
        killTimer(timerId);
        timerId = 0;
    }
    lastScreenshotTime = m_clock->systemNow();
    lastChartsUsedTime = m_clock->steadyNow();
    lastOperatorAction = lastChartsUsedTime;
    lastAisOutput = lastChartsUsedTime;
}

std::map<uint64_t, std::string> DataServer::pendingFileList() const
{
    std::lock_guard<std::mutex> lock(pendingFilesMutex);
    std::map<uint64_t, std::string> list;
    for (const auto& [number, file] : pendingFiles) {
        list.emplace(number, file.path);
    }
    return list;
}

void DataServer::timerEvent(QTimerEvent* event)
{
    if (event == nullptr || event->timerId() != timerId) {
        QObject::timerEvent(event);
        return;
    }
    tick();
}

void DataServer::tick()
{
    expirePendingFiles();
    if (sheduleVDR()) {
        processVdr();
    }
    const auto now = m_clock->steadyNow();
    if (now <= lastAisOutput + std::chrono::seconds(300)) {
        return;
    }
    lastAisOutput = now;
    const bool sent = sendDataToAis();
    ECS_LOG(TRACE) << "Ais data sent " << (sent ? "successful" : "failed");
}

// ---- voyage data recorder ------------------------------------------------------------------

bool DataServer::sheduleVDR()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr || root->sensorSettings() == nullptr) {
        return false;
    }
    settings::SensorSettings* sensor = root->sensorSettings();
    // Only a hand-edited file holds an interval below a second; the grid stays at one second then.
    const int64_t interval = std::max(1, sensor->getSetting(settings::SensorSettings::VDR_ACTIVE_INTERVAL).toInt());
    const int64_t shift = sensor->getSetting(settings::SensorSettings::VDR_START_SHIFT).toInt();
    const auto now = m_clock->systemNow();
    // The module sets the clock from GNSS; after a step back the grid resumes from now instead
    // of waiting until the clock has caught up with the last screenshot.
    if (now < lastScreenshotTime) {
        lastScreenshotTime = now;
    }
    const int64_t last =
        std::chrono::duration_cast<std::chrono::seconds>(lastScreenshotTime.time_since_epoch()).count();
    const int64_t next = ((last - shift) / interval + 1) * interval + shift;
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() >= next;
}

bool DataServer::readVdrSettings()
{
    try {
        App* app = App::GetInstance();
        settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
        if (root == nullptr || root->sensorSettings() == nullptr) {
            return false;
        }
        settings::SensorSettings* sensor = root->sensorSettings();
        imageFormat = sensor->getSetting(settings::SensorSettings::VDR_IMAGE_FORMAT).toInt();
        vdrSfi = sensor->getSetting(settings::SensorSettings::VDR_SFI).toString().toStdString();
        deviceName = sensor->getSetting(settings::SensorSettings::DEVICE_NAME).toString().toStdString();
        location = sensor->getSetting(settings::SensorSettings::LOCATION).toString().toStdString();
        isActive = true;
        if (IMasterSlaveClient* master = app->masterSlaveClient()) {
            isActive = master->isMaster();
        }
        return true;
    } catch (const std::exception&) {
        ECS_LOG(ERROR) << "readVdrSettings failed";
        return false;
    }
}

bool DataServer::shootScreen(QString& path, std::string& mimeType) const
{
    try {
        App* app = App::GetInstance();
        IChartScenesClient* gui = app != nullptr ? app->chartScenesClient() : nullptr;
        if (gui == nullptr) {
            return false;
        }
        switch (imageFormat) {
        case 1:
            path += QStringLiteral(".png");
            mimeType = "image/png";
            break;
        case 2:
            path += QStringLiteral(".bmp");
            mimeType = "image/x-ms-bmp";
            break;
        case 3:
            path += QStringLiteral(".jpeg");
            mimeType = "image/jpeg";
            break;
        default:
            path += QStringLiteral(".jpg");
            mimeType = "image/jpg";
            break;
        }
        return gui->shootScreen(path);
    } catch (const std::exception&) {
        ECS_LOG(ERROR) << "shootScreen failed";
        return false;
    }
}

QString DataServer::makeVdrOutPath() const
{
    QString base = systemPath(QString::fromLatin1(kVdrDirectory));
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    QDir directory(base);
    if (!directory.exists(QString::fromLatin1(kScreenshots))) {
        directory.mkdir(QString::fromLatin1(kScreenshots));
    }
    return base + QString::fromLatin1(kScreenshots) + QLatin1Char('/') +
           toUtc(m_clock->systemNow()).toString(QStringLiteral("yyMMdd,hhmmss,zzz"));
}

std::string DataServer::makeChartsUsedInfo()
{
    try {
        App* app = App::GetInstance();
        IChartScenesClient* gui = app != nullptr ? app->chartScenesClient() : nullptr;
        if (gui == nullptr) {
            ECS_LOG(ERROR) << "gui is nullptr";
            return {};
        }
        IScene* scene = gui->getScene(QStringLiteral("main"), 0);
        if (scene == nullptr) {
            ECS_LOG(ERROR) << "main scene is nullptr";
            return {};
        }
        ISDKScene* sdkScene = scene->getSDKScene();
        if (sdkScene == nullptr) {
            ECS_LOG(ERROR) << "sdk scene is nullptr";
            return {};
        }
        std::shared_ptr<ISceneInfo> info = sdkScene->getSceneInfo();
        if (!info) {
            ECS_LOG(ERROR) << "info is nullptr";
            return {};
        }
        std::string text = "identifier=VDRI\r\nidentifier.version=1.0\r\n";
        std::vector<std::shared_ptr<IChartCell>> cells;
        info->getCells({}, cells);
        const auto number = [](const IChartCell& cell, int id) {
            QVariant value;
            if (!cell.getAttribute(id, value) || !value.isValid()) {
                return 0u;
            }
            bool ok = false;
            const uint converted = value.toUInt(&ok);
            return ok ? converted : 0u;
        };
        int n = 0;
        for (const auto& cell : cells) {
            ++n;
            QString name;
            unsigned edition = 0;
            unsigned update = 0;
            if (cell) {
                cell->getName(name);
                edition = number(*cell, 6);
                update = number(*cell, 7);
            }
            const std::string prefix = "chart.chart" + std::to_string(n);
            text += prefix + "=" + name.toStdString() + "\r\n";
            text += prefix + ".edition=" + std::to_string(edition) + "\r\n";
            text += prefix + ".update=" + std::to_string(update) + "\r\n";
        }
        return text;
    } catch (const std::exception&) {
        ECS_LOG(ERROR) << "makeChartsUsedInfo failed";
        return {};
    }
}

void DataServer::sendVdrFile(const std::shared_ptr<sensors::ISensorManager>& sensorManager,
                             const std::string& sensorId, const std::string& filePath, const std::string& mimeType,
                             bool withActiveLine)
{
    const QDateTime now = toUtc(m_clock->systemNow());
    const QLocale c = QLocale::c();
    std::string header = "VDRI/1.0\r\n";
    header += "Time: " + c.toString(now, QStringLiteral("ddd, d MMM yyyy hh:mm:ss")).toStdString() + "\r\n";
    header += "Time-ms: " + now.toString(QStringLiteral("zzz")).toStdString() + "\r\n";
    if (!deviceName.empty()) {
        header += "Source: " + deviceName + "\r\n";
    }
    if (!location.empty()) {
        header += "Location: " + location + "\r\n";
    }
    if (withActiveLine) {
        header += std::string("Active: ") + (isActive ? "yes" : "no") + "\r\n";
    }
    std::map<sensors::WriteOption, std::any> options;
    options[sensors::WriteOption::IsFile] = true;
    options[sensors::WriteOption::Destinations] = std::vector<std::string>{vdrSfi};
    options[sensors::WriteOption::MimeType] = mimeType;
    options[sensors::WriteOption::Header] = std::vector<std::string>{header};

    std::string replaced;
    {
        // Held across writeFile, so that a status that comes back at once finds its entry.
        std::lock_guard<std::mutex> lock(pendingFilesMutex);
        const uint64_t number = sensorManager->writeFile(sensorId, filePath, options);
        if (number == 0) {
            removeFile(filePath);
            return;
        }
        auto found = pendingFiles.find(number);
        if (found != pendingFiles.end() && found->second.path != filePath) {
            replaced = found->second.path;
        }
        pendingFiles[number] = PendingFile{filePath, m_clock->steadyNow()};
    }
    if (!replaced.empty()) {
        ECS_LOG(WARNING) << "VDR message number reused, deleting " << replaced;
        removeFile(replaced);
    }
}

void DataServer::processVdr()
{
    try {
        auto sensorManager = App::GetInstance()->getSensorManager();
        if (!sensorManager) {
            return;
        }
        std::vector<sensors::SensorConfig> configs;
        sensorManager->getSensorConfigs(configs);
        std::string vdrId;
        bool found = false;
        for (const auto& config : configs) {
            if (config.type == sensors::SensorType::VDR && config.enabled) {
                vdrId = config.id;
                found = true;
                break;
            }
        }
        if (!found || vdrId.empty()) {
            terminateVdrAlert();
            return;
        }
        readVdrSettings();
        const QString path = makeVdrOutPath();
        const auto cycleTime = m_clock->steadyNow();
        ECS_LOG(TRACE) << "VDR sent";

        QString imagePath = path;
        std::string mimeType;
        if (shootScreen(imagePath, mimeType)) {
            sendVdrFile(sensorManager, vdrId, imagePath.toStdString(), mimeType, true);
            lastScreenshotTime = m_clock->systemNow();
        }

        if (lastChartsUsedTime + std::chrono::seconds(2) >= cycleTime) {
            return;
        }
        const std::string chartsUsed = makeChartsUsedInfo();
        if (chartsUsed == lastChartsUsedText &&
            lastChartsUsedTime + std::chrono::seconds(chartsUsedRepeatPeriod) >= cycleTime) {
            return;
        }
        const QString textPath = path + QStringLiteral(".txt");
        QString error;
        if (utils::WholeFile::write(textPath, QByteArray::fromStdString(chartsUsed), error) !=
            utils::WholeFile::WriteResult::Written) {
            ECS_LOG(ERROR) << "Cannot write " << textPath.toStdString() << ": " << error.toStdString();
        }
        sendVdrFile(sensorManager, vdrId, textPath.toStdString(), "text/plain", false);
        lastChartsUsedText = chartsUsed;
        lastChartsUsedTime = cycleTime;
    } catch (const std::exception&) {
        ECS_LOG(ERROR) << "processVdr failed";
    }
}

void DataServer::setSensorsWriteStatus(const sensors::SensorWriteStatus& status)
{
    std::lock_guard<std::mutex> lock(pendingFilesMutex);
    auto found = pendingFiles.find(status.messageNumber);
    if (found == pendingFiles.end()) {
        return; // another sender's status, or a file already cleaned up
    }
    removeFile(found->second.path);
    pendingFiles.erase(found);
    processVdrAlert(status.success);
}

void DataServer::expirePendingFiles()
{
    const auto now = m_clock->steadyNow();
    std::vector<std::string> expired;
    {
        std::lock_guard<std::mutex> lock(pendingFilesMutex);
        for (auto it = pendingFiles.begin(); it != pendingFiles.end();) {
            if (now - it->second.handedOver >= kPendingFileLifetime) {
                expired.push_back(it->second.path);
                it = pendingFiles.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::string& path : expired) {
        ECS_LOG(WARNING) << "No write status for " << path << ", deleted";
        removeFile(path);
    }
}

void DataServer::processVdrAlert(bool success) const
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    auto key = alerts->createAlertKey("", kLostVdrName, kLostVdrId);
    if (success) {
        alerts->rectifyAlert(key);
    } else {
        const std::wstring text = L"Lost VDR";
        alerts->raiseAlert(key, 0, 1, text, text, tr("Lost VDR").toStdWString());
    }
}

void DataServer::terminateVdrAlert() const
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    alerts->removeAlert(alerts->createAlertKey("", kLostVdrName, kLostVdrId));
}

void DataServer::cleanup()
{
    std::lock_guard<std::mutex> lock(pendingFilesMutex);
    for (const auto& [number, file] : pendingFiles) {
        removeFile(file.path);
    }
    pendingFiles.clear();
}

// ---- sentences -----------------------------------------------------------------------------

bool DataServer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        registerOperatorAction();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DataServer::registerOperatorAction()
{
    const auto now = m_clock->steadyNow();
    if (now - lastOperatorAction <= std::chrono::seconds(operatorActionPeriod)) {
        return;
    }
    lastOperatorAction = now;
    auto sensorManager = App::GetInstance()->getSensorManager();
    if (!sensorManager) {
        return;
    }
    for (const std::string& id : enabledSensors(sensorManager, sensors::SensorType::BNWAS)) {
        vlmcommon::nmea::data::NmeaEVE eve;
        eve.address = "$" + talker;
        eve.setTime(m_clock->systemNow());
        eve.tagCode = eveTag;
        eve.description = eveDescription;
        const std::string sentence = eve.serialize();
        ECS_LOG(TRACE) << "BNWAS: " << sentence;
        const uint64_t number = sensorManager->writeSentence(id, sentence);
        if (number == 0) {
            ECS_LOG(ERROR) << "Error written BNWAS";
        }
        ECS_LOG(TRACE) << "written to " << id << " msg# " << number;
    }
}

void DataServer::sendDataToBam(const std::string& sentence) const
{
    auto sensorManager = App::GetInstance()->getSensorManager();
    if (!sensorManager) {
        return;
    }
    for (const std::string& id : enabledSensors(sensorManager, sensors::SensorType::BAM)) {
        const uint64_t number = sensorManager->writeSentence(id, sentence);
        if (number == 0) {
            ECS_LOG(ERROR) << "Error written to " << id;
        }
        ECS_LOG(TRACE) << "written to " << id << " msg# " << number;
    }
}

bool DataServer::sendDataToAis() const
{
    App* app = App::GetInstance();
    auto sensorManager = app->getSensorManager();
    if (!sensorManager) {
        ECS_LOG(TRACE) << "sensorManager is nullptr";
        return false;
    }
    const std::vector<std::string> ais = enabledSensors(sensorManager, sensors::SensorType::AIS);
    if (ais.empty()) {
        return true;
    }
    settings::Settings* root = app->GetSettings();
    if (root == nullptr) {
        ECS_LOG(TRACE) << "settings is nullptr";
        return false;
    }
    settings::VesselSettings* vessel = root->vesselSettings();
    if (vessel == nullptr) {
        ECS_LOG(TRACE) << "vessel settings is nullptr";
        return false;
    }
    using VS = settings::VesselSettings;
    vlmcommon::nmea::data::NmeaVSD vsd;
    vsd.address = "$" + talker;
    vsd.shipType = vessel->getSetting(VS::SHIP_TYPE).toInt();
    vsd.personsOnBoard = vessel->getSetting(VS::PEOPLE_ON_BOARD).toInt();
    vsd.navStatus = vessel->getSetting(VS::NAVIGATION_STATUS).toInt();
    vsd.etaTime.clear();
    vsd.etaDay = 0;
    vsd.etaMonth = 0;
    QString destination;
    QDateTime arrival;
    if (voyage::VoyageDestination::read(app->voyageProcessorClient(), destination, arrival)) {
        vsd.destination = destination.toUtf8().toStdString();
        if (arrival.isValid()) {
            // The arrival is in whole seconds, so the hundredths are always zero.
            vsd.etaTime = arrival.toString(QStringLiteral("hhmmss")).toStdString() + ".00";
            vsd.etaDay = arrival.date().day();
            vsd.etaMonth = arrival.date().month();
        }
    }
    vsd.maxDraught = std::max(vessel->getSetting(VS::VESSEL_DRAUGHT_CURRENT).toDouble(),
                              vessel->getSetting(VS::BARGE_DRAUGHT_CURRENT).toDouble());
    const std::string vsdSentence = vsd.serialize();

    vlmcommon::nmea::data::NmeaSSD ssd;
    ssd.address = "$" + talker;
    ssd.callSign = vessel->getSetting(VS::CALL_SIGN).toString().toStdString();
    ssd.name = vessel->getSetting(VS::SHIP_NAME).toString().toStdString();
    if (vessel::OwnShip* ownShip = app->GetOwnShip()) {
        const auto metres = [](double value) { return std::isnan(value) ? 0 : static_cast<int>(std::ceil(value)); };
        ssd.refA = metres(ownShip->ccrpA());
        ssd.refB = metres(ownShip->ccrpB());
        ssd.refC = metres(ownShip->ccrpC());
        ssd.refD = metres(ownShip->ccrpD());
    }
    ssd.dteFlag = '1';
    ssd.sourceId = talker;
    const std::string ssdSentence = ssd.serialize();

    for (const std::string& id : ais) {
        const uint64_t vsdNumber = sensorManager->writeSentence(id, vsdSentence);
        const uint64_t ssdNumber = sensorManager->writeSentence(id, ssdSentence);
        if (vsdNumber == 0) {
            ECS_LOG(ERROR) << "VSD written error to " << id;
        }
        if (ssdNumber == 0) {
            ECS_LOG(ERROR) << "SSD written error to " << id;
        }
        ECS_LOG(TRACE) << "written to " << id << " msg# " << vsdNumber << ", " << ssdNumber;
    }
    return true;
}

bool DataServer::sendAisTextMessage(const std::string& sensorId, AISChannel channel, bool broadcast,
                                    bool safetyRelated, bool acknowledgementRequired, unsigned int destinationMmsi,
                                    const std::string& text, unsigned long& messageNumber,
                                    unsigned char& sequenceId) const
{
    auto sensorManager = App::GetInstance()->getSensorManager();
    if (!sensorManager) {
        return false;
    }
    std::string sentence;
    if (broadcast) {
        vlmcommon::nmea::data::NmeaBBM bbm;
        sequenceId = bbm.sequentialId;
        bbm.address = "!" + talker;
        bbm.channel = static_cast<int>(channel);
        bbm.messageId = safetyRelated ? 14 : 8;
        bbm.text = text;
        sentence = bbm.serialize();
    } else {
        vlmcommon::nmea::data::NmeaABM abm;
        sequenceId = abm.sequentialId;
        abm.address = "!" + talker;
        abm.channel = static_cast<int>(channel);
        abm.messageId = safetyRelated ? 12 : 6;
        abm.destinationMmsi = destinationMmsi;
        abm.ackRequired = acknowledgementRequired;
        abm.text = text;
        sentence = abm.serialize();
    }
    if (sentence.empty()) {
        return false;
    }
    messageNumber = static_cast<unsigned long>(sensorManager->writeSentence(sensorId, sentence));
    return messageNumber != 0;
}

} // namespace velmora::ecs
