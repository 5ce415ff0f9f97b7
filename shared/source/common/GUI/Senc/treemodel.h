#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "GUI/Senc/treenode.h"
#include "sdk/ChartDataRecords.h"

class ICellBoundaryLayer;
class IChartDataSet;

// The installed chart datasets and, under each, its cells, as the chart-collection page shows
// them. Every value but the show and frame states is read from the chart engine when a row is
// drawn. GUI thread only.
class SencTreeModel : public QAbstractItemModel {
    Q_OBJECT
    Q_PROPERTY(QVariantList roles READ roles WRITE setRoles NOTIFY rolesChanged)

public:
    explicit SencTreeModel(QObject* parent = nullptr);
    ~SencTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList roles() const;
    void setRoles(const QVariantList& names);

    void setDatasets(const std::vector<std::shared_ptr<IChartDataSet>>& datasets);

    Q_INVOKABLE QStringList datasetNames() const;
    Q_INVOKABLE bool lockedToModify(const QString& dbName) const;
    Q_INVOKABLE bool availableToModify(const QModelIndex& index) const;
    Q_INVOKABLE QString getNameByIndex(const QModelIndex& index) const;
    Q_INVOKABLE TreeNode* getNodeByIndex(const QModelIndex& index) const;
    Q_INVOKABLE QModelIndex getIndexByNode(TreeNode* node) const;
    Q_INVOKABLE bool rootIsParent(const QModelIndex& index) const;
    Q_INVOKABLE bool insertNode(TreeNode* child, const QModelIndex& parent = QModelIndex(), int pos = -1);
    Q_INVOKABLE bool removeNode(const QModelIndex& parent = QModelIndex(), int pos = -1);
    // The dataset node at that row of the top level; null for any other row.
    Q_INVOKABLE TreeNode* getNodeByRow(int row) const;

    // The aggregation of the children's states: 0 when every child (or none) is 0, 1 when
    // none is, 2 when both occur.
    static int aggregate(const TreeNode* node, int (TreeNode::*state)() const);

public slots:
    void setDatasetVisibility(const QModelIndex& index, bool visible);
    void setDatasetFrameVisibility(const QModelIndex& index, bool visible);
    void goToChart(const QModelIndex& index);
    void deleteDataset(const QModelIndex& index);

signals:
    void rolesChanged();
    void chartDeleted(QString ds, ChartInstallationResults res);

private:
    enum Role {
        NameRole = Qt::UserRole + 1,
        ScaleRole,
        EditionRole,
        EditionDateRole,
        UpdateRole,
        LastUpdateRole,
        OfficialRole,
        InfoRole,
        AgencyRole,
        CertRole,
        CoverRole,
        ShowRole,
        ActualRole,
    };

    void resetModel(const std::vector<std::shared_ptr<IChartDataSet>>& datasets);
    // False (and logged) when the GUI root, the main scene or its engine scene is missing.
    bool findBoundaryLayer();
    void processVisibilityDatasetNode(TreeNode* dataset);
    TreeNode* nodeOf(const QModelIndex& index) const;
    QVariant cellData(const TreeNode* node, int role) const;
    using CellsCall = std::function<bool(const std::vector<std::shared_ptr<IChartCell>>& cells)>;
    // Shows or hides through `apply` the cell of the index, or every cell of its dataset, and keeps
    // the state under `role` in the nodes, a dataset's being the summary of its cells.
    void applyCellState(const QModelIndex& index, bool visible, const CellsCall& apply, void (TreeNode::*set)(int),
                        int (TreeNode::*get)() const, int role);
    // Emits dataChanged for every child of the dataset row and for the row itself.
    void setAllStates(const QModelIndex& datasetIndex, TreeNode* dataset, void (TreeNode::*set)(int), int state,
                      int role);

    TreeNode m_root{nullptr, nullptr};
    QHash<int, QByteArray> m_roles;
    int m_nextRole = Qt::UserRole + 1;
    ICellBoundaryLayer* m_boundaryLayer = nullptr;
};

Q_DECLARE_METATYPE(ChartInstallationResults)
