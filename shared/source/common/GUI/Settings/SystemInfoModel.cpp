#include "GUI/Settings/SystemInfoModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <exception>
#include <memory>

#include "Clients/IMasterSlaveClient.h"
#include "DataServer/DataServer.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISdkManager.h"
#include "sensors/ISensorManager.h"
#include "utils/SystemPaths.h"
#include "utils/WholeFile.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

const QString kSfiDirectory = QStringLiteral("/opt/velmora/zephra/share/modules/node450");
const QString kVolumeProgram = QStringLiteral("/usr/local/sbin/paudio-volume");

DataServer* sfiDataServer()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetDataServer() : nullptr;
}

std::shared_ptr<sensors::ISensorManager> sfiSensorManager()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSensorManager() : nullptr;
}

} // namespace

SystemInfoModel::SystemInfoModel(QObject* parent) : QObject(parent) {}

void SystemInfoModel::setApplicationName(QString applicationName)
{
    if (m_applicationName == applicationName) {
        return;
    }
    m_applicationName = applicationName;
    emit applicationNameChanged(m_applicationName);
}

QString SystemInfoModel::sfiTalker() const
{
    DataServer* server = sfiDataServer();
    return server != nullptr ? QString::fromStdString(server->talker) : QStringLiteral("EI");
}

bool SystemInfoModel::isCompleteSfiNumber(const QString& number)
{
    static const QRegularExpression complete(QStringLiteral("^[0-9]{3}[0-8]$"));
    return complete.match(number).hasMatch();
}

void SystemInfoModel::initialize()
{
    setApplicationName(QCoreApplication::applicationName() + QStringLiteral(" ") +
                       QCoreApplication::applicationVersion());
    if (DataServer* server = sfiDataServer()) {
        setSfiTalker(QString::fromStdString(server->talker));
        if (!m_talkerConnected) {
            connect(server, &DataServer::talkerChanged, this, &SystemInfoModel::onTalkerChanged);
            m_talkerConnected = true;
        }
    }
    updateSfi();
}

void SystemInfoModel::onTalkerChanged()
{
    // Re-sends talker and number to the sensor manager and the other consoles.
    setSfiNumber(getSfiNumber());
    emit sfiTalkerChanged(sfiTalker());
}

QString SystemInfoModel::getSfiNumber()
{
    const std::shared_ptr<sensors::ISensorManager> sensors = sfiSensorManager();
    if (sensors == nullptr) {
        return {};
    }
    ECS_LOG(TRACE) << "sfi: " << sensors->getOwnSfi();
    return QString::fromStdString(sensors->getOwnSfi()).right(4);
}

void SystemInfoModel::setSfiNumber(QString sfi)
{
    if (!isCompleteSfiNumber(sfi)) {
        return;
    }
    const std::shared_ptr<sensors::ISensorManager> sensors = sfiSensorManager();
    App* app = App::GetInstance();
    IMasterSlaveClient* masterSlave = app != nullptr ? app->masterSlaveClient() : nullptr;
    if (sensors == nullptr || masterSlave == nullptr) {
        return;
    }
    sensors->setOwnSfi((sfiTalker() + sfi).toStdString());
    masterSlave->sendNodeInfoToBridgeModule();
    updateSfi();
    emit sfiChanged();
}

void SystemInfoModel::setSfiTalker(QString sfiTalker)
{
    if (DataServer* server = sfiDataServer()) {
        server->talker = sfiTalker.toStdString();
        emit server->talkerChanged();
    }
    updateSfi();
}

void SystemInfoModel::updateSfi()
{
    try {
        const QString sfi = sfiTalker() + getSfiNumber();
        const QString directory = systemPath(kSfiDirectory);
        if (!QFileInfo(directory).isDir() && !QDir().mkpath(directory)) {
            ECS_LOG(ERROR) << "cant save sfi to file: cannot create " << directory.toStdString();
            return;
        }
        QString error;
        if (utils::WholeFile::write(directory + QStringLiteral("/sfi"), sfi.toUtf8(), error) !=
            utils::WholeFile::WriteResult::Written) {
            ECS_LOG(ERROR) << "cant save sfi to file: " << error.toStdString();
        }
    } catch (const std::exception& e) {
        ECS_LOG(ERROR) << "cant save sfi to file: " << e.what();
    } catch (...) {
        ECS_LOG(ERROR) << "cant save sfi to file: undefined exception";
    }
}

QString SystemInfoModel::getPresLib()
{
    App* app = App::GetInstance();
    const std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    return sdk != nullptr ? QString::fromStdString(sdk->getPresentationLibraryInfo()) : QString();
}

QStringList SystemInfoModel::getMedia()
{
    return ecsUtils::getAvaliableFlashes();
}

QByteArray SystemInfoModel::runVolumeProgram(const QStringList& arguments, bool& finished)
{
    QProcess process;
    process.start(systemPath(kVolumeProgram), arguments);
    finished = process.waitForFinished(m_programTimeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!finished) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        ECS_LOG(WARNING) << "volume program did not finish: " << process.errorString().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

int SystemInfoModel::getVolumeLevel()
{
    bool finished = false;
    const QByteArray output = runVolumeProgram({}, finished);
    return finished ? output.trimmed().toInt() : 0;
}

void SystemInfoModel::setVolumeLevel(int volumeLevel)
{
    bool finished = false;
    runVolumeProgram({QString::number(volumeLevel)}, finished);
}

} // namespace velmora::ecs::gui
