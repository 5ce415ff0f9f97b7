#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Clients/IManualUpdatePickClient.h"
#include "sdk/ManualUpdateRecords.h"
#include "utils/PoolTasks.h"

namespace velmora::ecs::gui {

class ManualUpdatesHistoryTreeNode;

// The stored manual updates and user-chart objects by chart cell, with their slaves, filtered
// by text and by operation time; or, after a pick on the chart, just the objects picked. Rows
// centre, edit, hide and delete their object. GUI thread; the load from the chart engine runs
// on the global pool and is handed back whole, so the nodes only ever point into the list the
// GUI thread owns.
class ManualUpdatesHistoryTreeModel : public QAbstractItemModel, public IManualUpdatePickClient {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, MuRole, EditTimeRole, ShowRole };

    static const std::wstring kUserChartDatasetName; // "mariner_objects"

    explicit ManualUpdatesHistoryTreeModel(QObject* parent = nullptr);
    ~ManualUpdatesHistoryTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool setObjects(const std::vector<MU::MasterObject>& objects) override;
    bool prepareData(uint64_t start, uint64_t end);
    bool getEarlierAndLatestObjectsTime(uint64_t& earliest, uint64_t& latest) const;
    QString filter() const { return m_filter; }

    Q_INVOKABLE ManualUpdatesHistoryTreeNode* getNodeByIndex(const QModelIndex& index) const;
    Q_INVOKABLE QModelIndex getIndexByNode(ManualUpdatesHistoryTreeNode* node) const;
    Q_INVOKABLE QModelIndex getIndexByName(const QString& name) const;
    Q_INVOKABLE bool insertNode(ManualUpdatesHistoryTreeNode* node, const QModelIndex& parent = QModelIndex(),
                                int pos = -1);
    Q_INVOKABLE bool removeNode(const QModelIndex& parent = QModelIndex(), int pos = -1);
    Q_INVOKABLE bool rootIsParent(const QModelIndex& index) const;
    // 0 cell, 1 stored object, 2 slave, -1 anything else.
    Q_INVOKABLE int nodeType(const QModelIndex& index) const;

public slots:
    void refresh();
    void setTimeFilter(qulonglong start, qulonglong end);
    void setFilter(const QString& filter);
    void reset();
    bool activateStatePickToObjectsFromChart();
    bool deactivateStatePickToObjectsFromChart();
    QString getObjectNameByIndex(const QModelIndex& index) const;
    bool getObjectDeleted(const QModelIndex& index) const;
    bool switchObjectVisibility(const QModelIndex& index);
    bool locateSceneToObject(const QModelIndex& index);
    bool removeObject(const QModelIndex& index);
    bool editObject(const QModelIndex& index);
    bool clearHighlight();

signals:
    void refreshStart();
    void refreshEnd(QVariant earlier, QVariant latest);
    void modelReseted();
    void filterChanged(QString filter);

private:
    // The load of one refresh, on a pool thread: every manual update, then every user-chart
    // object. The list goes to the GUI thread with the bounds.
    void refreshHistoryTask();
    // Hands a finished load over on the GUI thread, in the order the loads finished.
    void applyLoadedObjects();
    // Rebuilds the tree; a given list replaces the loaded objects once no node points into them.
    bool rebuild(uint64_t start, uint64_t end, std::vector<MU::MasterObject>* replacement);
    void setRoles(const QList<QByteArray>& names);
    ManualUpdatesHistoryTreeNode* nodeOf(const QModelIndex& index) const;
    static bool timeBounds(const std::vector<MU::MasterObject>& objects, uint64_t& earliest, uint64_t& latest);

    std::vector<MU::MasterObject> m_objects;
    ManualUpdatesHistoryTreeNode* m_root = nullptr;
    QHash<int, QByteArray> m_roles;
    // Guards only the loads on their way from the pool to the GUI thread.
    std::mutex m_lock;
    std::deque<std::vector<MU::MasterObject>> m_loaded;
    QString m_filter;
    utils::PoolTasks m_refreshTasks;
};

} // namespace velmora::ecs::gui
