#include "GUI/Logbook/LogbookModel.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QThread>

#include <initializer_list>
#include <limits>
#include <new>
#include <pthread.h>

#include "GUI/Logbook/ENCModel.h"
#include "GUI/Logbook/EventModel.h"
#include "GUI/Logbook/LogBookAlertModel.h"
#include "GUI/Logbook/LogbookBaseModel.h"
#include "GUI/Logbook/LOPsModel.h"
#include "GUI/Logbook/LogbookSettingsModel.h"
#include "GUI/Logbook/ObservationsModel.h"
#include "GUI/Logbook/SentencesModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "GUI/GuiBase.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "app/App.h"
#include "logbook/ExportRecords.h"
#include "logbook/ILogBook.h"
#include "logbook/LogRecords.h"
#include "logger/Log.h"
#include "utils/ecsUtils.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs::gui {

LogbookModel::LogbookModel(QObject* parent) : QObject(parent) {}

namespace {

constexpr int kExportStarted = 99;
constexpr int kInvalidCriteria = 100;
// The logbook's own code for a directory it cannot use, which the page words.
constexpr int kDirectoryNotValid = 1;
constexpr int kMessageSeconds = 15;

void nameExportThread()
{
    pthread_setname_np(pthread_self(), "LogbookM export");
}

} // namespace

LogbookModel::~LogbookModel()
{
    // The export job reads the pages' spans: it ends before they go.
    joinExport();
    // The pages join their jobs in their own destructors; deleting them here, before this
    // object is gone, keeps a job's last signal from reaching a half-destroyed window model.
    delete m_track;
    delete m_enc;
    delete m_alerts;
    delete m_settings;
    delete m_events;
    delete m_observations;
    delete m_sentences;
}

bool LogbookModel::initialize(QQmlContext* context)
{
    if (context == nullptr) {
        ECS_LOG(ERROR) << "context is nullptr";
        return true;
    }
    context->setContextProperty(QStringLiteral("LogbookModel"), this);
    connect(this, &LogbookModel::isBusyChanged, this, &LogbookModel::onExportFinished, Qt::UniqueConnection);

    m_track = new (std::nothrow) StandartPositionModel(this);
    m_enc = new (std::nothrow) ENCModel(this);
    m_alerts = new (std::nothrow) LogBookAlertModel(this);
    m_settings = new (std::nothrow) LogbookSettingsModel(this);
    m_events = new (std::nothrow) EventModel(this);
    m_observations = new (std::nothrow) ObservationsModel(this);
    m_sentences = new (std::nothrow) SentencesModel(this);

    auto publish = [context](const char* name, QObject* page, const char* missingLine) {
        if (page != nullptr) {
            context->setContextProperty(QString::fromLatin1(name), page);
        } else {
            ECS_LOG(ERROR) << missingLine;
        }
    };
    publish("LogbookTrackModel", m_track, "Failed create logbook standart position model");
    publish("LogbookSentencesModel", m_sentences, "Failed create logbook sentences model");
    publish("LogbookENCModel", m_enc, "Failed create logbook ENC model");
    publish("LogbookAlertsModel", m_alerts, "Failed create logbook Alert model");
    publish("LogbookSettingsModel", m_settings, "Failed create logbook settings model");
    publish("LogbookEventsModel", m_events, "Failed create logbook event model");
    publish("LogbookObservationsModel", m_observations, "Failed create logbook observations model");
    if (m_observations != nullptr && m_observations->getLOPsModel() != nullptr) {
        context->setContextProperty(QStringLiteral("LogbookLOPsModel"), static_cast<QObject*>(m_observations->getLOPsModel()));
    }
    return true;
}

void LogbookModel::highlightAlert(unsigned row)
{
    if (m_alerts != nullptr) {
        m_alerts->highlightAlert(row);
    }
}

void LogbookModel::highlightTrackPoint(unsigned index)
{
    if (m_track != nullptr) {
        m_track->highlightTrackPoint(index);
    }
}

void LogbookModel::onWidgetVisibilityChanged(bool visible)
{
    if (visible != m_widgetVisible) {
        m_widgetVisible = visible;
    }
}

void LogbookModel::setIsBusy(bool busy)
{
    if (QThread::currentThread() != thread()) {
        utils::QueuedCall::post(this, [this, busy] { setIsBusy(busy); });
        return;
    }
    if (busy != m_isBusy) {
        m_isBusy = busy;
        emit isBusyChanged();
    }
}

int LogbookModel::exportResult() const
{
    std::lock_guard<std::mutex> lock(m_exportMutex);
    return m_exportResult;
}

void LogbookModel::shutdown()
{
    for (LogbookBaseModel* page : std::initializer_list<LogbookBaseModel*>{
             m_track, m_enc, m_alerts, m_settings, m_events, m_observations, m_sentences}) {
        if (page != nullptr) {
            page->stopJobs();
        }
    }
    joinExport();
}

QStringList LogbookModel::getExportMedia()
{
    return ecsUtils::getAvaliableFlashes();
}

bool LogbookModel::getExportHeader(ExportHeader& header)
{
    App* app = App::GetInstance();
    if (app == nullptr) {
        return false;
    }
    settings::Settings* root = app->GetSettings();
    settings::VesselSettings* vessel = root != nullptr ? root->vesselSettings() : nullptr;
    if (vessel != nullptr) {
        header.callSign = vessel->getSetting(settings::VesselSettings::CALL_SIGN).toString().toStdString();
        header.shipName = vessel->getSetting(settings::VesselSettings::SHIP_NAME).toString().toStdString();
        header.mmsi = vessel->getSetting(settings::VesselSettings::MMSI).toUInt();
        header.imo = vessel->getSetting(settings::VesselSettings::IMO).toUInt();
    } else {
        ECS_LOG(ERROR) << "vessel settings is nullptr";
    }
    header.reserved.clear();
    header.applicationName = QCoreApplication::applicationName().toStdString();
    header.applicationVersion = QCoreApplication::applicationVersion().toStdString();
    return true;
}

bool LogbookModel::processExport(QString path, QStringList tables, bool export_db, bool export_text, bool erase)
{
    ExportHeader header;
    if (!getExportHeader(header)) {
        ECS_LOG(ERROR) << "Export header failed";
        return false;
    }
    if (path.isEmpty()) {
        // Without a medium the export would land at the root of the file system.
        ECS_LOG(ERROR) << "no medium chosen for the export";
        showExportText(tr("Export failed.\n%1").arg(tr("The directory is not specified correctly.")));
        return false;
    }
    static const QHash<QString, LogRecordType> kTypes = {
        {QStringLiteral("track"), LogRecordType::Track},
        {QStringLiteral("alerts"), LogRecordType::Alarm},
        {QStringLiteral("events"), LogRecordType::OperationalMark},
        {QStringLiteral("settings"), LogRecordType::SettingsActual},
        {QStringLiteral("enc"), LogRecordType::Enc},
        {QStringLiteral("observations"), LogRecordType::ManualObservation},
        {QStringLiteral("sentences"), LogRecordType::RawSensorData},
    };
    std::vector<LogRecordType> types;
    for (const QString& name : tables) {
        const auto it = kTypes.constFind(name);
        if (it != kTypes.constEnd()) {
            types.push_back(it.value());
        }
    }
    std::vector<ExportFormat> formats;
    if (export_db) {
        formats.push_back(ExportFormat::Database);
    }
    if (export_text) {
        formats.push_back(ExportFormat::Text);
    }
    if (m_exportRegistered) {
        return true;
    }
    m_exportRegistered = true;
    joinExport();
    m_exportThread = std::thread([this, path, header, types, formats, erase] {
        nameExportThread();
        asyncExport(path, header, types, formats, erase);
    });
    return true;
}

void LogbookModel::asyncExport(const QString& path, const ExportHeader& header, const std::vector<LogRecordType>& types,
                               const std::vector<ExportFormat>& formats, const bool& /*erase*/)
{
    setIsBusy(true);
    {
        std::lock_guard<std::mutex> lock(m_exportMutex);
        m_exportResult = kExportStarted;
    }
    const std::shared_ptr<ILogBook> logbook = App::GetInstance()->getLogBook();
    if (!logbook) {
        ECS_LOG(ERROR) << "External logbook is nullptr";
        setIsBusy(false);
        return;
    }
    const std::string directory = path.toStdString() + "/tarne_export";
    std::vector<ExportCriteria> criteria;
    bool invalid = false;
    for (LogRecordType type : types) {
        const LogbookBaseModel* page = nullptr;
        switch (static_cast<int32_t>(type)) {
        case 0:
        case 5:
        case 6:
        case 7:
        case 9:
            continue;
        case LogRecordType::Track:
            page = m_track;
            break;
        case LogRecordType::Alarm:
            page = m_alerts;
            break;
        case LogRecordType::OperationalMark:
            page = m_events;
            break;
        case LogRecordType::SettingsActual:
            page = m_settings;
            break;
        case LogRecordType::Enc:
            page = m_enc;
            break;
        case LogRecordType::ManualObservation:
            page = m_observations;
            break;
        case LogRecordType::RawSensorData:
            page = m_sentences;
            break;
        default:
            break;
        }
        if (page == nullptr) {
            invalid = true;
            ECS_LOG(ERROR) << "invalid criterias";
            continue;
        }
        const uint64_t from = page->getFromUInt();
        const uint64_t to = page->getToUInt();
        if (from == std::numeric_limits<uint64_t>::max() || to == 0) {
            invalid = true;
            ECS_LOG(ERROR) << "invalid criterias";
            continue;
        }
        criteria.push_back({static_cast<int32_t>(type), from, to});
    }
    const bool mediumThere = ecsUtils::isAvailableFlash(path);
    if (!mediumThere) {
        ECS_LOG(ERROR) << "medium gone: " << path.toStdString();
    }
    {
        std::lock_guard<std::mutex> lock(m_exportMutex);
        if (invalid) {
            m_exportResult = kInvalidCriteria;
        }
        if (!mediumThere) {
            m_exportResult = kDirectoryNotValid;
        } else if (!criteria.empty() &&
                   !logbook->exportRecords(header, criteria, formats, directory, m_exportResult)) {
            ECS_LOG(ERROR) << "export errors";
        }
    }
    setIsBusy(false);
}

void LogbookModel::onExportFinished()
{
    if (isBusy() || !m_exportRegistered) {
        return;
    }
    // The job's last step was to post this change, so its thread ends at once.
    joinExport();
    m_exportRegistered = false;
    if (m_exportTexts.isEmpty()) {
        m_exportTexts = {
            {1, tr("The directory is not specified correctly.")},
            {2, tr("Lack of permission to write data")},
            {3, tr("There is not enough free space.")},
            {4, tr("SQL Query Error")},
            {5, tr("Error in File System operations.")},
            {kExportStarted, tr("Unknown error.")},
            {kInvalidCriteria, tr("Unknown error.")},
        };
    }
    const int result = exportResult();
    const QString text = result == 0 ? tr("Export completed successfully.")
                                     : tr("Export failed.\n%1").arg(m_exportTexts.value(result, tr("Unknown error.")));
    showExportText(text);
}

void LogbookModel::showExportText(const QString& text)
{
    App* app = App::GetInstance();
    if (app->applicationType() == App::Tarne_Lark) {
        emit showInfo(text);
        return;
    }
    GuiBase* gui = app->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    gui->addMessage(text, kMessageSeconds);
}

void LogbookModel::joinExport()
{
    if (m_exportThread.joinable()) {
        m_exportThread.join();
    }
}

} // namespace velmora::ecs::gui
