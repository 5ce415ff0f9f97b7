#pragma once

#include <QSortFilterProxyModel>

namespace velmora::ecs::gui {

class TargetsTableModel;

// The targets table as the view sorts it: by one of the columns 1 to 6, names and call signs
// without text and CPA or TCPA without a number last in both directions.
class TargetsTableProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(bool isSelectedOnly READ isSelectedOnly WRITE setIsSelectedOnly NOTIFY isSelectedOnlyChanged)
    Q_PROPERTY(int sortColumn READ sortColumn WRITE setSortColumn NOTIFY sortColumnChanged)
public:
    explicit TargetsTableProxyModel(QObject* parent = nullptr);

    void initialize(TargetsTableModel* model);
    bool isSelectedOnly() const { return m_isSelectedOnly; }
    int sortColumn() const { return m_sortColumn; }

public slots:
    void setIsSelectedOnly(bool selectedOnly);
    // The current column again reverses the order.
    void setSortColumn(int column);
    bool isSortAsc() const { return m_ascending; }

signals:
    void isSelectedOnlyChanged(bool isSelectedOnly);
    void sortColumnChanged(int sortColumn);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool m_isSelectedOnly = false;
    bool m_ascending = true;
    int m_sortColumn = -1;
};

} // namespace velmora::ecs::gui
