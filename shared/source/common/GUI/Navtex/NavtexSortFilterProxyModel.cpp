/*
 * Decides which message rows a view gets and in what order, reading the source model's roles. Each
 * filter text can be set alone and filters again at once; a row must match all three.
 */
#include "GUI/Navtex/NavtexSortFilterProxyModel.h"

#include <QDateTime>

#include "GUI/Navtex/NavtexModel.h"

namespace velmora::ecs::gui {

NavtexSortFilterProxyModel::NavtexSortFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void NavtexSortFilterProxyModel::setTransmitter(const QString& text)
{
    m_transmitter = text;
    invalidateFilter();
}

void NavtexSortFilterProxyModel::setFrequency(const QString& text)
{
    m_frequency = text;
    invalidateFilter();
}

void NavtexSortFilterProxyModel::setSubject(const QString& text)
{
    m_subject = text;
    invalidateFilter();
}

// A case-sensitive substring test: "518" accepts "518 KHz". An empty filter is contained in any
// text and hides nothing. "All" is compared in its translated form, so the caller has to pass the
// same translation.
bool NavtexSortFilterProxyModel::passes(const QString& filter, int sourceRow, const QModelIndex& sourceParent,
                                        int role) const
{
    if (filter == tr("All")) {
        return true;
    }
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return sourceModel()->data(index, role).toString().contains(filter, Qt::CaseSensitive);
}

bool NavtexSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return passes(m_transmitter, sourceRow, sourceParent, NavtexModel::TransmitterRole) &&
           passes(m_frequency, sourceRow, sourceParent, NavtexModel::FrequencyRole) &&
           passes(m_subject, sourceRow, sourceParent, NavtexModel::SubjectRole);
}

bool NavtexSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int role = sortRole();
    const QVariant l = sourceModel()->data(left, role);
    const QVariant r = sourceModel()->data(right, role);
    // A missing value is never less than another, so it forces no order.
    if (l.isNull() || r.isNull()) {
        return false;
    }
    switch (role) {
    case NavtexModel::DateTimeRole:
        return l.toDateTime() < r.toDateTime();
    case NavtexModel::StatusRole:
    case NavtexModel::UnreadRole:
        // False sorts before true. Equal flags give false both ways, as a strict order requires.
        return !l.toBool() && r.toBool();
    case NavtexModel::TransmitterRole:
    case NavtexModel::SubjectRole:
    case NavtexModel::NumberRole:
    case NavtexModel::FrequencyRole:
        return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
    default:
        // Roles without a case, such as IndexRole, use Qt's own comparison.
        return QSortFilterProxyModel::lessThan(left, right);
    }
}

} // namespace velmora::ecs::gui
