/*
 * Presents the alarm records of a time span as table rows and draws them on the main chart.
 * asyncRefresh gives the base a select to run for the span; data, centring and highlighting then
 * work on the page's rows. Drawing runs as a job of its own, which copies the rows under the page
 * mutex and passes the copy to the chart layer. The destructor has to stop both jobs before this
 * part of the object goes.
 */
#include "GUI/Logbook/LogBookAlertModel.h"

#include <QGeoCoordinate>

#include "logbook/ILogBook.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/layers/IAlertsLayer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

// syncShow casts the layer with this id to IAlertsLayer, so the id and the interface must be
// changed together.
constexpr int kAlertsLayerId = 5;

QString priorityDigit(char priority)
{
    switch (priority) {
    case 'C': return QStringLiteral("0");
    case 'W': return QStringLiteral("1");
    case 'A': return QStringLiteral("2");
    case 'E': return QStringLiteral("3");
    default: return QString();
    }
}

// A separate table from the priorities: the letters N, O, U, S and V mean nothing there, and C, W
// and E mean nothing here.
QString stateDigit(char state)
{
    switch (state) {
    case 'N': return QStringLiteral("0");
    case 'O': return QStringLiteral("1");
    case 'A': return QStringLiteral("2");
    case 'U': return QStringLiteral("3");
    case 'S': return QStringLiteral("4");
    case 'V': return QStringLiteral("5");
    default: return QString();
    }
}

} // namespace

LogBookAlertModel::LogBookAlertModel(QObject* parent) : LogbookPageModel(12, parent) {}

LogBookAlertModel::~LogBookAlertModel()
{
    // The jobs call asyncRefresh and syncShow on this object, so they must end while it is still
    // whole. The base destructor stops them again, which does nothing once they are joined.
    stopJobs();
}

QHash<int, QByteArray> LogBookAlertModel::roleNames() const
{
    return {{dateRole, "dateRole"},         {utcRole, "utcRole"},   {timeZoneRole, "timeZoneRole"},
            {latRole, "latRole"},           {lonRole, "lonRole"},   {typeRole, "typeRole"},
            {categoryRole, "categoryRole"}, {idRole, "idRole"},     {descrRole, "descrRole"}};
}

QString LogBookAlertModel::typeText(char priority, char state)
{
    // Priority 'W' with state 'U' gives "13".
    return priorityDigit(priority) + stateDigit(state);
}

QVariant LogBookAlertModel::data(const QModelIndex& index, int role) const
{
    const LogRecordAlarm* found = rowAt(index);
    if (found == nullptr) {
        return {};
    }
    const LogRecordAlarm& row = *found;
    switch (role) {
    case dateRole: return dateText(row.time);
    case utcRole: return timeText(row.time);
    case timeZoneRole: return offsetText(row.timeZoneOffset);
    // The marker is compared exactly because it is a fixed stored value, not a computed one.
    // Latitude and longitude are tested each on its own.
    case latRole: return row.lat == kNoPosition ? tr("N/D") : ecsUtils::latToStr(row.lat);
    case lonRole: return row.lon == kNoPosition ? tr("N/D") : ecsUtils::lonToStr(row.lon);
    case typeRole: return typeText(row.priority, row.state);
    case categoryRole: return QString(QChar::fromLatin1(row.category));
    case idRole: return static_cast<int>(row.alertId);
    case descrRole: return QString::fromStdString(row.description);
    default: return {};
    }
}

// Runs on the refresh thread that LogbookBaseModel::refresh starts. The lambda captures nothing
// and works only on its arguments, so it touches no state of the page.
void LogBookAlertModel::asyncRefresh()
{
    // A refused select is not logged here: the page shows what came back.
    refreshRows("LogBookAlertM refresh", "Logbook database is not open", nullptr,
                [](ILogBook& logbook, const Span& span, std::vector<LogRecordAlarm>& rows) {
                    // The select needs a place for its count; this page does not use it.
                    uint64_t count = 0;
                    return logbook.selectAlarms(span.from, span.to, span.interval, 1, rows, count);
                });
}

// Only switching on needs rows. Switching off goes through for an empty page as well, so that
// alarms drawn earlier can still be removed.
void LogBookAlertModel::setObjectsVisibility(bool visible)
{
    // Nothing to draw: the switch stays off.
    if (visible && m_rows.empty()) {
        return;
    }
    toggleObjects(visible, [this] { syncShow(); });
}

// Both busy signals are sent on every path, even without a scene or layer. The last one marks the
// job as ended in the base, which then accepts another show job; a return before it would leave
// the page busy and block later drawing.
void LogBookAlertModel::syncShow()
{
    nameThread("LogBookAlertM show");
    emit busyChanged(true);
    if (ISDKScene* scene = mainSdkScene()) {
        auto* layer = dynamic_cast<IAlertsLayer*>(scene->getSceneLayer(kAlertsLayerId));
        if (layer == nullptr) {
            ECS_LOG(ERROR) << "layer is nullptr";
        } else {
            std::vector<LogRecordAlarm> shown;
            // With the objects switched off the list stays empty, and the layer is given that
            // empty list in place of the rows.
            if (m_objectsVisible) {
                std::lock_guard<std::mutex> lock(m_pageMutex);
                shown = m_rows;
            }
            // The layer is called without the page mutex: drawing may take its own locks.
            layer->setAlerts(shown);
        }
    }
    emit busyChanged(false);
}

void LogBookAlertModel::centerByAlarm(int row)
{
    // The row comes from outside and may be -1 or outdated. Nothing is centred either while the
    // objects are switched off.
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || !m_objectsVisible) {
        return;
    }
    if (ISDKScene* scene = mainSdkScene()) {
        const LogRecordAlarm& alarm = m_rows[static_cast<size_t>(row)];
        scene->setSceneCenter(QGeoCoordinate(alarm.lat, alarm.lon));
    }
}

void LogBookAlertModel::highlightAlert(const uint64_t& row)
{
    // The test and the signal use the same converted number. A value such as 4294967295 becomes -1
    // and is refused by the first test.
    const int asInt = static_cast<int>(row);
    if (asInt >= 0 && static_cast<size_t>(asInt) < m_rows.size()) {
        emit selectRow(asInt);
    }
}

} // namespace velmora::ecs::gui
