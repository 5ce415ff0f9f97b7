#pragma once

#include <QList>
#include <QObject>

#include "sdk/DisplayGroups.h"

class IScene;

namespace velmora::ecs::gui {

class DisplayGroupsTreeModel;

// One row of the viewing-group tree: a display group inside the model's own copy of the trees.
// Created with its parent node as Qt parent, so deleting a node deletes its subtree.
class DisplayGroupTreeNode : public QObject {
    Q_OBJECT

public:
    DisplayGroupTreeNode(DisplayGroupsTreeModel* model, DisplayGroup* group, QObject* parent);

    Q_INVOKABLE DisplayGroupTreeNode* parentNode() const { return m_parentNode; }
    Q_INVOKABLE int pos() const;
    Q_INVOKABLE int count() const { return m_children.size(); }

    void setParentNode(DisplayGroupTreeNode* parent) { m_parentNode = parent; }
    DisplayGroup* group() const { return m_group; }
    DisplayGroupsTreeModel* model() const { return m_model; }

    bool insertNode(DisplayGroupTreeNode* node, int position = -1);
    bool removeNode(int position);
    void clear();
    DisplayGroupTreeNode* childNode(int position) const;
    // Sets the group and, when the scene accepts it, every subgroup to `visible` on the scene.
    void switchVisibility(IScene* scene, bool visible);

private:
    DisplayGroup* m_group = nullptr;
    DisplayGroupsTreeModel* m_model = nullptr;
    DisplayGroupTreeNode* m_parentNode = nullptr;
    QList<DisplayGroupTreeNode*> m_children;
};

} // namespace velmora::ecs::gui
