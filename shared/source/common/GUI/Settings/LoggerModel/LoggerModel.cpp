#include "GUI/Settings/LoggerModel/LoggerModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent>

#include <exception>

#include "GUI/GuiBase.h"
#include "GUI/Settings/LoggerModel/GuiLogger.h"
#include "GUI/Settings/SettingsModel.h"
#include "app/App.h"
#include "logger/Log.h"
#include "utils/SystemPaths.h"

namespace velmora::ecs::gui {

namespace {

const QString kLogDirectory = QStringLiteral("/opt/velmora/zephra/var/log");

std::shared_ptr<application_settings::LoggerSettings> loggerSettings()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->m_loggerSettings.lock() : nullptr;
}

void showSettingsInfo(const QString& text)
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui != nullptr && gui->m_settingsModel != nullptr) {
        emit gui->m_settingsModel->showInfo(text);
    }
}

// The archive's name in `media`, made unique when an export of the same second is there.
QString archivePath(const QString& media)
{
    const QString stem = media + QStringLiteral("/logs_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    QString path = stem + QStringLiteral(".tar.gz");
    for (int n = 1; QFileInfo::exists(path); ++n) {
        path = stem + QStringLiteral("_%1.tar.gz").arg(n);
    }
    return path;
}

} // namespace

LoggerModel::LoggerModel(QObject* parent) : QObject(parent), m_guiLogger(std::make_shared<GuiLogger>(this)) {}

LoggerModel::~LoggerModel()
{
    // The process logger lets go of the child first, then no line can reach this model.
    if (std::shared_ptr<logger::ILogger> process = logger::LOG::logger()) {
        if (process->getChild().lock() == m_guiLogger) {
            process->setChild({});
        }
    }
    m_guiLogger->clearOwner();
    m_guiLogger.reset();
    m_export.waitForFinished();
}

bool LoggerModel::isWatching() const
{
    const std::shared_ptr<logger::ILogger> process = logger::LOG::logger();
    return process != nullptr && process->getChild().lock() != nullptr;
}

QString LoggerModel::getLoggerType() const
{
    const auto settings = loggerSettings();
    return settings != nullptr ? QString::fromStdString(settings->type) : QStringLiteral("syslog");
}

void LoggerModel::setLoggerType(QString type)
{
    if (const auto settings = loggerSettings()) {
        settings->type = type.toStdString();
        settings->save();
    }
}

int LoggerModel::getLoggerSeverity() const
{
    const auto settings = loggerSettings();
    return settings != nullptr ? settings->severity : 2;
}

void LoggerModel::setLoggerSeverity(int severity)
{
    if (severity < logger::TRACE || severity > logger::ALERT) {
        ECS_LOG(ERROR) << "no such severity: " << severity;
        return;
    }
    if (const auto settings = loggerSettings()) {
        settings->severity = severity;
        settings->save();
    }
    if (std::shared_ptr<logger::ILogger> process = logger::LOG::logger()) {
        process->setLogSeverity(static_cast<logger::LogSeverity>(severity), logger::ALERT);
    }
}

void LoggerModel::log(int severity, QString msg)
{
    if (severity < logger::TRACE || severity > logger::WARNING) {
        return;
    }
    logger::LOG(static_cast<logger::LogSeverity>(severity))
        << "[Ecs] " << __FILE__ << ":" << __LINE__ << " " << __func__ << "() " << msg.toStdString();
}

void LoggerModel::watchSystemlog()
{
    if (isWatching()) {
        return;
    }
    std::shared_ptr<logger::ILogger> process = logger::LOG::logger();
    if (process == nullptr) {
        return;
    }
    process->setChild(m_guiLogger);
    emit isWatchingChanged();
}

void LoggerModel::stopWatchingSystemlog()
{
    if (!isWatching()) {
        return;
    }
    if (std::shared_ptr<logger::ILogger> process = logger::LOG::logger()) {
        process->setChild({});
        emit isWatchingChanged();
    }
}

void LoggerModel::setBusy(bool busy)
{
    if (m_isBusy != busy) {
        m_isBusy = busy;
        emit isBusyChanged();
    }
}

void LoggerModel::exportSystemLog(QString media)
{
    const QFileInfo medium(media);
    if (!medium.exists() || !medium.isDir() || !medium.isWritable()) {
        ECS_LOG(ERROR) << "Unable to export syslog to the specified path: " << media.toStdString();
        showSettingsInfo(tr("An error occured during logs exporting"));
        return;
    }
    if (m_isBusy) {
        ECS_LOG(WARNING) << "an export of the system log is running; refused: " << media.toStdString();
        return;
    }
    setBusy(true);
    const int timeoutMs = m_programTimeoutMs;
    m_export = QtConcurrent::run([this, media, timeoutMs] {
        QString result;
        try {
            result = runExport(media, timeoutMs);
        } catch (const std::exception& e) {
            ECS_LOG(ERROR) << "exportSystemLog failed: " << e.what();
            result = tr("An error occured during logs exporting");
        } catch (...) {
            ECS_LOG(ERROR) << "exportSystemLog failed: undefined exception";
            result = tr("An error occured during logs exporting");
        }
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                showSettingsInfo(result);
                setBusy(false);
            },
            Qt::QueuedConnection);
    });
}

QString LoggerModel::runExport(const QString& media, int timeoutMs)
{
    QMetaObject::invokeMethod(
        this, [] { showSettingsInfo(tr("Exporting logs...")); }, Qt::QueuedConnection);
    const QString failed = tr("An error occured during logs exporting");
    const QString directory = systemPath(kLogDirectory);
    QDir().mkpath(directory);
    const QString dump = directory + QStringLiteral("/syslog");
    {
        QFile file(dump);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ECS_LOG(ERROR) << "Failed to open syslog file for output";
            return failed;
        }
    }

    QProcess journal;
    journal.setStandardOutputFile(dump, QIODevice::Truncate);
    journal.start(QStringLiteral("journalctl"),
                  {QStringLiteral("-t"), QStringLiteral("vlm_ecs"), QStringLiteral("-n"), QStringLiteral("all"),
                   QStringLiteral("--no-pager")});
    if (!journal.waitForStarted(timeoutMs) || !journal.waitForFinished(timeoutMs) ||
        journal.exitStatus() != QProcess::NormalExit) {
        ECS_LOG(ERROR) << "journalctl did not run to its end: " << journal.errorString().toStdString();
        if (journal.state() != QProcess::NotRunning) {
            journal.kill();
            journal.waitForFinished(5000);
        }
        return failed;
    }

    // Members named as on a console, whatever the root; the medium's path is one argument.
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("-czvf"), archivePath(media), QStringLiteral("-C"),
                                      systemPath(QStringLiteral("/")), QStringLiteral("--"),
                                      kLogDirectory.mid(1)});
    tar.waitForFinished(-1);
    const int code = tar.exitStatus() == QProcess::NormalExit && tar.error() != QProcess::FailedToStart
                         ? tar.exitCode()
                         : -1;
    if (code != 0) {
        ECS_LOG(ERROR) << "exportSystemLog failed res: " << code;
        return tr("Errors occured during logs exporting");
    }
    return tr("Export logs succeeded");
}

} // namespace velmora::ecs::gui
