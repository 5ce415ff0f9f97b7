#include "GUI/Settings/TargetsTableProxyModel.h"

#include <cmath>

#include "GUI/Settings/TargetsTableModel.h"

namespace velmora::ecs::gui {

namespace {

using Model = TargetsTableModel;

} // namespace

TargetsTableProxyModel::TargetsTableProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void TargetsTableProxyModel::initialize(TargetsTableModel* model)
{
    setSourceModel(model);
    setDynamicSortFilter(true);
    setSortColumn(1);
    // The proxy sorts by column 0 ascending once; lessThan alone decides the order.
    sort(0, Qt::AscendingOrder);
}

void TargetsTableProxyModel::setIsSelectedOnly(bool selectedOnly)
{
    if (selectedOnly == m_isSelectedOnly) {
        return;
    }
    m_isSelectedOnly = selectedOnly;
    emit isSelectedOnlyChanged(selectedOnly);
    invalidateFilter();
}

void TargetsTableProxyModel::setSortColumn(int column)
{
    if (column == m_sortColumn) {
        m_ascending = !m_ascending;
        invalidate();
        return;
    }
    m_sortColumn = column;
    m_ascending = true;
    setSortRole(Qt::UserRole + column);
    emit sortColumnChanged(column);
}

bool TargetsTableProxyModel::filterAcceptsRow(int, const QModelIndex&) const
{
    return true;
}

bool TargetsTableProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    int role = sortRole();
    if (role == Model::TcpaRole) {
        role = Model::TcpaDoubleRole;
    }
    const QVariant l = left.data(role);
    const QVariant r = right.data(role);
    switch (role) {
    case Model::NameRole:
    case Model::CallSignRole: {
        const QString a = l.toString();
        const QString b = r.toString();
        if (a.isEmpty()) {
            return false;
        }
        if (b.isEmpty()) {
            return true;
        }
        const int order = a.compare(b, Qt::CaseSensitive);
        return m_ascending ? order < 0 : order > 0;
    }
    case Model::DistRole:
    case Model::BrgRole:
    case Model::CpaRole:
    case Model::TcpaDoubleRole: {
        const double a = l.toDouble();
        const double b = r.toDouble();
        if (std::isnan(a)) {
            return false;
        }
        if (std::isnan(b)) {
            return true;
        }
        return m_ascending ? a < b : a > b;
    }
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}

} // namespace velmora::ecs::gui
