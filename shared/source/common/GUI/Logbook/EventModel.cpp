#include "GUI/Logbook/EventModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QTimeZone>
#include <QTimer>

#include <cmath>

#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/GuiBase.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/layers/IEventMarksLayer.h"
#include "utils/SystemPaths.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kEventMarksLayerId = 7;
constexpr int kColumns = 5;
constexpr qint64 kScreenshotMaxAgeDays = 90;

// 99999 within a relative tolerance of 1e-12: a position the own ship did not have.
bool isNoValue(double value)
{
    return std::fabs(value - EventModel::kNoValue) * 1e12 <= std::min(std::fabs(value), EventModel::kNoValue);
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// The navigator's message strip belongs to the GUI thread: the add thread posts to it.
void showMessage(GuiBase* gui, const QString& text)
{
    QMetaObject::invokeMethod(
        gui, [gui, text] { gui->addMessage(text, EventModel::kMessageSeconds); }, Qt::QueuedConnection);
}

} // namespace

struct EventModel::AddJob {
    ~AddJob()
    {
        // A chain cut short (its page destroyed) still answers its caller.
        if (!reported) {
            promise.set_value(false);
        }
    }
    std::promise<bool> promise;
    LogRecordOperationalMark record;
    QDateTime utc;
    QGeoCoordinate position;
    bool reported = false;
};

EventModel::EventModel(QObject* parent)
    : LogbookPageModel(kColumns, parent),
      m_screenshotDir(systemPath(QStringLiteral("/opt/velmora/zephra/var/screenshots/"))),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_columns = {{QStringLiteral("dateTime"), true},    {QStringLiteral("timeZone"), false},
                 {QStringLiteral("coords"), true},      {QStringLiteral("cog"), false},
                 {QStringLiteral("sog"), false},        {QStringLiteral("hdt"), false},
                 {QStringLiteral("number"), false},     {QStringLiteral("wingRot"), false},
                 {QStringLiteral("circulation"), false}, {QStringLiteral("rotation"), false},
                 {QStringLiteral("hdop"), false},       {QStringLiteral("depth"), false},
                 {QStringLiteral("modeIndicator"), false}};
    deleteMarksOlderThan90Days();
}

EventModel::~EventModel()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_poolMutex);
        m_poolStopping = true;
        // Steps not begun are dropped; their jobs answer false as they go.
        dropped.swap(m_poolSteps);
        m_poolWake.notify_all();
    }
    if (m_addThread.joinable()) {
        m_addThread.join();
    }
    dropped.clear();
    stopJobs();
}

void EventModel::setClock(Clock clock)
{
    if (clock) {
        m_clock = std::move(clock);
    }
}

QHash<int, QByteArray> EventModel::roleNames() const
{
    return {{nameRole, "nameRole"},
            {dateTimeRole, "dateTimeRole"},
            {timeZoneRole, "timeZoneRole"},
            {latRole, "latRole"},
            {lonRole, "lonRole"},
            {cogRole, "cogRole"},
            {sogRole, "sogRole"},
            {hdtRole, "hdtRole"},
            {numberRole, "numberRole"},
            {wingRotRole, "wingRotRole"},
            {circulationRole, "circulationRole"},
            {rotationRole, "rotationRole"},
            {hdopRole, "hdopRole"},
            {depthRole, "depthRole"},
            {modeIndicatorRole, "modeIndicatorRole"}};
}

QString EventModel::modeText(char mode)
{
    switch (mode) {
    case 'A': return tr("Autonomous");
    case 'D': return tr("Differential");
    case 'E': return tr("Dead Reckoning");
    case 'F': return tr("Float RTK");
    case 'M': return tr("Manual");
    case 'N': return tr("Invalid");
    case 'P': return tr("Precision");
    case 'R': return tr("RTK");
    case 'S': return tr("Simulator");
    default: return tr("N/D");
    }
}

char EventModel::acceptedMode(int indicator)
{
    switch (indicator) {
    case 'A': case 'D': case 'E': case 'F': case 'M': case 'N': case 'P': case 'R': case 'S': case 'V':
        return static_cast<char>(indicator);
    default: return '0';
    }
}

QVariant EventModel::data(const QModelIndex& index, int role) const
{
    const LogRecordOperationalMark* found = rowAt(index);
    if (found == nullptr) {
        return {};
    }
    const LogRecordOperationalMark& row = *found;
    switch (role) {
    case nameRole: return row.name ? QString::fromStdString(*row.name) : QString();
    case dateTimeRole:
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(row.time)).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    case timeZoneRole: return offsetText(row.timeZoneOffset);
    case latRole: return isNoValue(row.lat) ? tr("N/D") : ecsUtils::latToStr(row.lat);
    case lonRole: return isNoValue(row.lon) ? tr("N/D") : ecsUtils::lonToStr(row.lon);
    case cogRole: return std::isnan(row.cog) ? tr("N/D") : oneDecimal(row.cog);
    case sogRole: return std::isnan(row.sog) ? QVariant(-1) : QVariant(oneDecimal(row.sog * kKnotsPerMetreSecond));
    case hdtRole: return row.hdt ? oneDecimal(*row.hdt) : tr("N/D");
    case numberRole: return row.number;
    case wingRotRole: return row.wingRot ? oneDecimal(*row.wingRot) : tr("N/D");
    case circulationRole: return row.circulation ? oneDecimal(*row.circulation) : tr("N/D");
    case rotationRole: return row.rotation ? QVariant(oneDecimal(*row.rotation)) : QVariant(-1);
    case hdopRole: return row.hdop == kNoValue ? tr("N/D") : oneDecimal(row.hdop);
    case depthRole: return row.depth ? oneDecimal(*row.depth) : tr("N/D");
    case modeIndicatorRole: return modeText(row.modeIndicator);
    default: return {};
    }
}

bool EventModel::validRow(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < m_rows.size();
}

int32_t EventModel::standardOffsetMinutes(qint64 utcMs)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    return QTimeZone::systemTimeZone().standardTimeOffset(at) / 60;
}

// ---- the add job -------------------------------------------------------------------------

void EventModel::addEventMark()
{
    asyncAddMark();
}

std::shared_future<bool> EventModel::asyncAddMark()
{
    auto job = std::make_shared<AddJob>();
    std::shared_future<bool> future = job->promise.get_future().share();
    onPool([this, job] { addReadOwnShip(job); });
    return future;
}

void EventModel::onPool(std::function<void()> step)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    if (m_poolStopping) {
        return;
    }
    m_poolSteps.push_back(std::move(step));
    if (!m_addThread.joinable()) {
        m_addThread = std::thread([this] { runAddThread(); });
    }
    m_poolWake.notify_one();
}

void EventModel::runAddThread()
{
    nameThread("EventModel add");
    std::unique_lock<std::mutex> lock(m_poolMutex);
    for (;;) {
        m_poolWake.wait(lock, [this] { return m_poolStopping || !m_poolSteps.empty(); });
        if (m_poolStopping) {
            return;
        }
        std::function<void()> step = std::move(m_poolSteps.front());
        m_poolSteps.pop_front();
        lock.unlock();
        step();
        // The step's captures go before the page may be destroyed.
        step = nullptr;
        lock.lock();
    }
}

void EventModel::finish(const std::shared_ptr<AddJob>& job, bool stored)
{
    if (!job->reported) {
        job->reported = true;
        job->promise.set_value(stored);
    }
}

void EventModel::addReadOwnShip(std::shared_ptr<AddJob> job)
{
    App* app = App::GetInstance();
    if (app == nullptr) {
        finish(job, false);
        return;
    }
    vessel::OwnShip* ownShip = app->GetOwnShip();
    if (ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        finish(job, false);
        return;
    }
    std::shared_ptr<ILogBook> logbook = app->getLogBook();
    if (logbook == nullptr) {
        ECS_LOG(ERROR) << "External logbook is nullptr";
        finish(job, false);
        return;
    }
    GuiBase* gui = app->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        finish(job, false);
        return;
    }
    if (!logbook->isOpen()) {
        ECS_LOG(ERROR) << "Logbook database is not open";
        finish(job, false);
        return;
    }
    const QGeoCoordinate position = ownShip->position();
    if (!position.isValid()) {
        ECS_LOG(ERROR) << "Coordinates invalid";
        showMessage(gui, tr("Event was not added.\nCoordinates missed"));
        finish(job, false);
        return;
    }
    if (app->GetSettings() == nullptr) {
        ECS_LOG(ERROR) << "settings nullptr";
        finish(job, false);
        return;
    }
    const qint64 now = m_clock();
    job->utc = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC);
    job->position = position;
    LogRecordOperationalMark& record = job->record;
    record.time = static_cast<uint64_t>(now);
    record.timeZoneOffset = standardOffsetMinutes(now);
    record.lat = position.latitude();
    record.lon = position.longitude();
    record.cog = ownShip->cog();
    record.hdop = ownShip->hdop();
    record.sog = ownShip->sog() / kKnotsPerMetreSecond;
    const double heading = ownShip->hdg();
    if (!std::isnan(heading)) {
        record.hdt = heading;
    }
    record.modeIndicator = acceptedMode(ownShip->gnssModeIndicator());
    QMetaObject::invokeMethod(this, [this, job] { addOnGuiThread(job); }, Qt::QueuedConnection);
}

void EventModel::addOnGuiThread(std::shared_ptr<AddJob> job)
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    settings::Settings* settings = app != nullptr ? app->GetSettings() : nullptr;
    if (gui == nullptr || settings == nullptr) {
        ECS_LOG(ERROR) << (gui == nullptr ? "gui is nullptr" : "settings nullptr");
        finish(job, false);
        return;
    }
    // The echo-sounder model lives on the GUI thread: its depth is read here.
    if (gui->m_echoSounderDiagramModel != nullptr) {
        const double depth = gui->m_echoSounderDiagramModel->getDepthFromVibrator();
        if (!std::isnan(depth)) {
            job->record.depth = depth;
        }
    }
    settings::ChartSettings* chartSettings = settings->chartSettings();
    if (chartSettings == nullptr) {
        ECS_LOG(ERROR) << "chartSettings nullptr";
        finish(job, false);
        return;
    }
    chartSettings->setSetting(settings::ChartSettings::EVENTS, true, true);
    addMarkToSdk(job->record);

    settings::EcsSettings* ecsSettings = settings->ecsSettings();
    if (ecsSettings == nullptr) {
        ECS_LOG(ERROR) << "ecsSettings nullptr";
    } else if (ecsSettings->getSetting(settings::EcsSettings::EVENT_MARKS_SAVE_SCREENSHOT).toBool()) {
        if (ISDKScene* scene = mainSdkScene()) {
            scene->setSceneCenter(job->position);
            // The chart draws its new centre before the grab.
            QTimer::singleShot(m_screenshotDelayMs, this, [this, job] { addGrab(job); });
            return;
        }
    }
    onPool([this, job] { addInsert(job); });
}

QString EventModel::freeScreenshotPath(const QDateTime& utc) const
{
    // Marks within one second would share the name; each takes the next free one.
    const QDir dir(m_screenshotDir);
    const QString base = utc.toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss"));
    QString path = dir.filePath(base + QStringLiteral(".png"));
    for (int n = 1; QFileInfo::exists(path); ++n) {
        path = dir.filePath(base + QStringLiteral("_%1.png").arg(n));
    }
    return path;
}

void EventModel::addGrab(std::shared_ptr<AddJob> job)
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    const QDir dir(m_screenshotDir);
    if (!dir.exists()) {
        QDir().mkdir(dir.absolutePath());
    }
    const QString path = freeScreenshotPath(job->utc);
    if (gui != nullptr && gui->shootScreen(path)) {
        job->record.screenshotPath = path.toStdString();
    } else {
        ECS_LOG(ERROR) << "failed to make screenshot";
    }
    onPool([this, job] { addInsert(job); });
}

void EventModel::addInsert(std::shared_ptr<AddJob> job)
{
    App* app = App::GetInstance();
    std::shared_ptr<ILogBook> logbook = app != nullptr ? app->getLogBook() : nullptr;
    uint64_t id = 0;
    if (logbook == nullptr || !logbook->insertOperationalMark(job->record, id)) {
        ECS_LOG(ERROR) << "insert failed";
        finish(job, false);
        return;
    }
    if (GuiBase* gui = app->GetGui()) {
        showMessage(gui, tr("Added event"));
    }
    finish(job, true);
}

// ---- screenshots ------------------------------------------------------------------------

bool EventModel::deleteMarksOlderThan90Days()
{
    QDir dir(m_screenshotDir);
    if (!dir.exists()) {
        return true;
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock());
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (file.lastModified().daysTo(now) > kScreenshotMaxAgeDays && !QFile::remove(file.absoluteFilePath())) {
            ECS_LOG(ERROR) << "failed to delete screenshot " << file.absoluteFilePath().toStdString();
        }
    }
    return true;
}

// ---- editing ----------------------------------------------------------------------------

bool EventModel::updateRow(int row, const std::optional<std::string>& name,
                           const std::optional<std::string>& description)
{
    if (!validRow(row)) {
        return false;
    }
    App* app = App::GetInstance();
    std::shared_ptr<ILogBook> logbook = app != nullptr ? app->getLogBook() : nullptr;
    if (logbook == nullptr) {
        ECS_LOG(ERROR) << "update failed";
        return false;
    }
    LogRecordOperationalMark& mark = m_rows[static_cast<size_t>(row)];
    const qint64 now = m_clock();
    uint64_t recordId = mark.id;
    if (!logbook->updateOperationalMark(static_cast<uint64_t>(now), standardOffsetMinutes(now), mark.number, name,
                                        description, recordId)) {
        ECS_LOG(ERROR) << "update failed";
        return false;
    }
    LogRecordOperationalMark updated;
    {
        // The show job reads the rows under the page mutex.
        std::lock_guard<std::mutex> lock(m_pageMutex);
        mark.id = recordId;
        mark.name = name;
        mark.description = description;
        updated = mark;
    }
    return updateSdkMark(updated);
}

bool EventModel::setMarkName(int row, QString name)
{
    if (!validRow(row)) {
        return false;
    }
    return updateRow(row, name.toStdString(), m_rows[static_cast<size_t>(row)].description);
}

bool EventModel::setMarkDescription(int row, QString description)
{
    if (!validRow(row)) {
        return false;
    }
    return updateRow(row, m_rows[static_cast<size_t>(row)].name, description.toStdString());
}

bool EventModel::updateMark(int number, QString name, QString text)
{
    App* app = App::GetInstance();
    std::shared_ptr<ILogBook> logbook = app != nullptr ? app->getLogBook() : nullptr;
    if (logbook == nullptr) {
        ECS_LOG(ERROR) << "update failed";
        return false;
    }
    const qint64 now = m_clock();
    uint64_t scratch = 0;
    LogRecordOperationalMark fresh;
    if (!logbook->updateOperationalMark(static_cast<uint64_t>(now), standardOffsetMinutes(now), number,
                                        name.toStdString(), text.toStdString(), scratch) ||
        !logbook->selectOperationalMark(number, fresh)) {
        ECS_LOG(ERROR) << "update failed";
        return false;
    }
    updateSdkMark(fresh);
    return true;
}

QString EventModel::getMarkShortName(int row) const
{
    if (!validRow(row)) {
        return QString();
    }
    const auto& name = m_rows[static_cast<size_t>(row)].name;
    const QString text = name ? QString::fromStdString(*name) : QString();
    return text.size() >= 8 ? text.left(8) + QStringLiteral("...") : text;
}

QString EventModel::getMarkDescription(int row) const
{
    if (!validRow(row)) {
        return QString();
    }
    const auto& description = m_rows[static_cast<size_t>(row)].description;
    return description ? QString::fromStdString(*description) : QString();
}

QString EventModel::getScreenshotPath(int row) const
{
    if (!validRow(row)) {
        return QString();
    }
    const auto& path = m_rows[static_cast<size_t>(row)].screenshotPath;
    return path ? QString::fromStdString(*path) : QString();
}

void EventModel::centerByMark(int row)
{
    if (!validRow(row)) {
        return;
    }
    if (ISDKScene* scene = mainSdkScene()) {
        const LogRecordOperationalMark& mark = m_rows[static_cast<size_t>(row)];
        scene->setSceneCenter(QGeoCoordinate(mark.lat, mark.lon));
    }
}

void EventModel::setColumnVisibility(QString column, bool visible)
{
    m_columns[column] = visible;
    emit visibilityColumnsChanged();
}

// ---- the chart --------------------------------------------------------------------------

IEventMarksLayer* EventModel::marksLayer()
{
    ISDKScene* scene = mainSdkScene();
    if (scene == nullptr) {
        return nullptr;
    }
    auto* layer = dynamic_cast<IEventMarksLayer*>(scene->getSceneLayer(kEventMarksLayerId));
    if (layer == nullptr) {
        ECS_LOG(ERROR) << "layer is nullptr";
    }
    return layer;
}

bool EventModel::addMarkToSdk(const LogRecordOperationalMark& mark)
{
    IEventMarksLayer* layer = marksLayer();
    if (layer == nullptr) {
        return false;
    }
    layer->addMark(mark);
    return true;
}

bool EventModel::updateSdkMark(const LogRecordOperationalMark& mark)
{
    IEventMarksLayer* layer = marksLayer();
    if (layer == nullptr) {
        return false;
    }
    layer->updateMark(mark);
    return true;
}

void EventModel::setObjectsVisibility(bool visible)
{
    toggleObjects(visible, [this] { asyncShow(); });
}

void EventModel::asyncShow()
{
    nameThread("EventModel show");
    emit busyChanged(true);
    if (IEventMarksLayer* layer = marksLayer()) {
        std::vector<LogRecordOperationalMark> shown;
        if (m_objectsVisible) {
            std::lock_guard<std::mutex> lock(m_pageMutex);
            shown = m_rows;
        }
        layer->setMarks(shown);
    }
    emit busyChanged(false);
}

void EventModel::asyncRefresh()
{
    // Marks are few: the page reads every one of the span, whatever the interval.
    refreshRows("EventModel refresh", "Logbook database is not open", "failed to read from database",
                [](ILogBook& logbook, const Span& span, std::vector<LogRecordOperationalMark>& rows) {
                    uint64_t count = 0;
                    return logbook.selectOperationalMarks(span.from, span.to, rows, count);
                });
}

} // namespace velmora::ecs::gui
