/*
 * Keeps an owning tree of raw child pointers, each child holding a plain pointer back to its
 * parent. insertNode hands a node to the tree; removeNode, clear and the destructor free it with
 * its whole subtree, so pointers kept elsewhere dangle afterwards.
 */
#include "GUI/Senc/treenode.h"

#include <QQmlEngine>

#include <algorithm>
#include <utility>

TreeNode::TreeNode(std::shared_ptr<IChartDataSet> dataset, std::shared_ptr<IChartCell> cell, QObject* parent)
    : QObject(parent)
    , m_dataset(std::move(dataset))
    , m_cell(std::move(cell))
{
    // Handed to QML by the tree's invokables, but always freed by the tree.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

TreeNode::~TreeNode() { clear(); }

TreeNode* TreeNode::childNode(int index) const
{
    return index >= 0 && index < count() ? m_children[static_cast<size_t>(index)] : nullptr;
}

// Searches the siblings on each call, so the result follows insertions and removals: the third
// child gives 2, then 1 once the first is removed.
int TreeNode::pos() const
{
    if (m_parent == nullptr) {
        return 0;
    }
    const auto& siblings = m_parent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

bool TreeNode::insertNode(TreeNode* child, int pos)
{
    if (child == nullptr || pos > count()) {
        return false;
    }
    child->setParentNode(this);
    if (pos < 0) {
        m_children.push_back(child);
    } else {
        m_children.insert(m_children.begin() + pos, child);
    }
    return true;
}

bool TreeNode::removeNode(int pos)
{
    if (pos < 0 || pos >= count()) {
        return false;
    }
    TreeNode* child = m_children[static_cast<size_t>(pos)];
    m_children.erase(m_children.begin() + pos);
    delete child;
    return true;
}

// The list is emptied before any child is deleted, so a destructor that looks back at this node
// finds no half-freed children.
void TreeNode::clear()
{
    std::vector<TreeNode*> children;
    children.swap(m_children);
    for (TreeNode* child : children) {
        delete child;
    }
}
