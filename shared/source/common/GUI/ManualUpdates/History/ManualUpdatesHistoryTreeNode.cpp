/*
 * Maintains a tree of rows in which a node deletes its children and, through their destructors,
 * everything below them. The parent link is a plain pointer set on insertion. Nodes should
 * therefore be removed through their parent, since a destroyed node does not take itself out of
 * the parent's list.
 */
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeNode.h"

namespace velmora::ecs::gui {

ManualUpdatesHistoryTreeNode::ManualUpdatesHistoryTreeNode(QObject* parent) : QObject(parent) {}

ManualUpdatesHistoryTreeNode::~ManualUpdatesHistoryTreeNode()
{
    clear();
}

// A root reports 0, just like a first child; a node its parent no longer lists gets -1 from
// indexOf.
int ManualUpdatesHistoryTreeNode::pos() const
{
    if (m_parentNode == nullptr) {
        return 0;
    }
    return m_parentNode->m_children.indexOf(const_cast<ManualUpdatesHistoryTreeNode*>(this));
}

ManualUpdatesHistoryTreeNode* ManualUpdatesHistoryTreeNode::childNode(int pos) const
{
    return pos >= 0 && pos < m_children.size() ? m_children.at(pos) : nullptr;
}

bool ManualUpdatesHistoryTreeNode::insertNode(ManualUpdatesHistoryTreeNode* node, int pos)
{
    if (node == nullptr || pos > m_children.size()) {
        return false;
    }
    if (pos < 0) {
        m_children.append(node);
    } else {
        m_children.insert(pos, node);
    }
    node->setParentNode(this);
    return true;
}

bool ManualUpdatesHistoryTreeNode::removeNode(int pos)
{
    if (pos < 0 || pos >= m_children.size()) {
        return false;
    }
    ManualUpdatesHistoryTreeNode* child = m_children.takeAt(pos);
    delete child;
    return true;
}

void ManualUpdatesHistoryTreeNode::clear()
{
    // Taken out of the list first: a child's own clearing must not find itself listed here.
    const QList<ManualUpdatesHistoryTreeNode*> children = std::move(m_children);
    m_children.clear();
    qDeleteAll(children);
}

} // namespace velmora::ecs::gui
