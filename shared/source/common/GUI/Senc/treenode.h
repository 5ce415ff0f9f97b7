#pragma once

#include <QObject>

#include <memory>
#include <vector>

class IChartCell;
class IChartDataSet;

// One node of the installed-datasets tree: the root (no dataset, no cell), a dataset or one of
// its cells. A node owns its children; the parent link is not owning.
class TreeNode : public QObject {
    Q_OBJECT

public:
    TreeNode(std::shared_ptr<IChartDataSet> dataset, std::shared_ptr<IChartCell> cell, QObject* parent = nullptr);
    ~TreeNode() override;

    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    void setParentNode(TreeNode* parent) { m_parent = parent; }
    Q_INVOKABLE TreeNode* parentNode() const { return m_parent; }
    // Null outside 0 to count - 1.
    TreeNode* childNode(int index) const;
    Q_INVOKABLE int count() const { return static_cast<int>(m_children.size()); }
    // The index in the parent's list: 0 without a parent, -1 when the parent does not list it.
    Q_INVOKABLE int pos() const;

    std::shared_ptr<IChartDataSet> datasetPtr() const { return m_dataset; }
    std::shared_ptr<IChartCell> cellPtr() const { return m_cell; }

    // Refuses a position beyond the child count; a negative position appends.
    bool insertNode(TreeNode* child, int pos);
    // Frees the child at the position with its subtree; false (nothing touched) for a
    // position that names no child.
    bool removeNode(int pos);
    void clear();

    // Boundary frames and display of the node's cells: 0 all, 1 none, 2 some.
    int frameState() const { return m_frameState; }
    void setFrameState(int state) { m_frameState = state; }
    int showState() const { return m_showState; }
    void setShowState(int state) { m_showState = state; }

private:
    int m_frameState = 1;
    int m_showState = 0;
    std::vector<TreeNode*> m_children;
    TreeNode* m_parent = nullptr;
    const std::shared_ptr<IChartDataSet> m_dataset;
    const std::shared_ptr<IChartCell> m_cell;
};
