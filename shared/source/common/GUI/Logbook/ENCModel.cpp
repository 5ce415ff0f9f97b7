#include "GUI/Logbook/ENCModel.h"

#include <QDateTime>

#include "logbook/ILogBook.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

QString localDate(uint32_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds)).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

ENCModel::ENCModel(QObject* parent) : LogbookBaseModel(parent) {}

ENCModel::~ENCModel()
{
    stopJobs();
}

int ENCModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ENCModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 7;
}

QHash<int, QByteArray> ENCModel::roleNames() const
{
    return {{dateRole, "dateRole"},
            {timeRole, "timeRole"},
            {timeZoneRole, "timeZoneRole"},
            {latRole, "latRole"},
            {lonRole, "lonRole"},
            {nameRole, "nameRole"},
            {mapReleaseDateRole, "mapReleaseDateRole"},
            {numberEditionRole, "numberEditionRole"},
            {numberReleaseRole, "numberReleaseRole"},
            {dateReleaseRole, "dateReleaseRole"}};
}

QVariant ENCModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 ||
        static_cast<size_t>(index.row()) >= m_rows.size()) {
        return {};
    }
    const LogRecordEnc& row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case dateRole: return dateText(row.time);
    case timeRole: return timeText(row.time);
    case timeZoneRole: return offsetText(row.timeZoneOffset);
    case latRole: return ecsUtils::latToStr(row.lat);
    case lonRole: return ecsUtils::lonToStr(row.lon);
    case nameRole: return QString::fromStdString(row.chartName);
    case mapReleaseDateRole: return localDate(row.issueDate);
    case numberEditionRole: return QString::number(row.edition);
    case numberReleaseRole: return QString::number(row.updateNumber);
    case dateReleaseRole: return row.updateDate == 0 ? tr("n/d") : localDate(row.updateDate);
    default: return {};
    }
}

void ENCModel::asyncRefresh()
{
    nameThread("ENCModel refresh");
    emit busyChanged(true);
    const Span span = this->span();
    if (std::shared_ptr<ILogBook> logbook = openLogbook()) {
        std::vector<LogRecordEnc> rows;
        uint64_t count = 0;
        logbook->selectEnc(span.from, span.to, span.interval, 1, rows, count);
        std::lock_guard<std::mutex> lock(m_pageMutex);
        m_fresh = std::move(rows);
    }
    emit busyChanged(false);
}

void ENCModel::adoptJobResults()
{
    if (m_fresh) {
        m_rows = std::move(*m_fresh);
        m_fresh.reset();
    }
}

void ENCModel::setObjectsVisibility(bool visible)
{
    if (visible == m_objectsVisible) {
        return;
    }
    m_objectsVisible = visible;
    startShowJob([this] { asyncShow(); });
}

void ENCModel::asyncShow()
{
    nameThread("ENCModel show");
    emit busyChanged(true);
    emit busyChanged(false);
}

} // namespace velmora::ecs::gui
