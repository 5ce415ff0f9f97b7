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

ENCModel::ENCModel(QObject* parent) : LogbookPageModel(7, parent) {}

ENCModel::~ENCModel()
{
    stopJobs();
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
    const LogRecordEnc* found = rowAt(index);
    if (found == nullptr) {
        return {};
    }
    const LogRecordEnc& row = *found;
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
    // A refused select is not logged here: the page shows what came back.
    refreshRows("ENCModel refresh", "Logbook database is not open", nullptr,
                [](ILogBook& logbook, const Span& span, std::vector<LogRecordEnc>& rows) {
                    uint64_t count = 0;
                    return logbook.selectEnc(span.from, span.to, span.interval, 1, rows, count);
                });
}

void ENCModel::setObjectsVisibility(bool visible)
{
    toggleObjects(visible, [this] { asyncShow(); });
}

void ENCModel::asyncShow()
{
    nameThread("ENCModel show");
    emit busyChanged(true);
    emit busyChanged(false);
}

} // namespace velmora::ecs::gui
