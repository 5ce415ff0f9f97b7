#include "GUI/Settings/DisplayGroupTreeNode.h"

#include "GUI/Settings/DisplayGroupsTreeModel.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

DisplayGroupTreeNode::DisplayGroupTreeNode(DisplayGroupsTreeModel* model, DisplayGroup* group, QObject* parent)
    : QObject(parent), m_group(group), m_model(model)
{
}

int DisplayGroupTreeNode::pos() const
{
    if (m_parentNode == nullptr) {
        return 0;
    }
    return m_parentNode->m_children.indexOf(const_cast<DisplayGroupTreeNode*>(this));
}

bool DisplayGroupTreeNode::insertNode(DisplayGroupTreeNode* node, int position)
{
    if (node == nullptr || position > m_children.size()) {
        return false;
    }
    node->setParentNode(this);
    if (position < 0) {
        m_children.append(node);
    } else {
        m_children.insert(position, node);
    }
    return true;
}

bool DisplayGroupTreeNode::removeNode(int position)
{
    if (position < 0 || position >= m_children.size()) {
        return false;
    }
    delete m_children.takeAt(position);
    return true;
}

void DisplayGroupTreeNode::clear()
{
    qDeleteAll(m_children);
    m_children.clear();
}

DisplayGroupTreeNode* DisplayGroupTreeNode::childNode(int position) const
{
    return position >= 0 && position < m_children.size() ? m_children.at(position) : nullptr;
}

void DisplayGroupTreeNode::switchVisibility(IScene* scene, bool visible)
{
    if (m_group == nullptr || scene == nullptr || m_model == nullptr) {
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    const QString key = QString::fromStdWString(m_group->key);
    if (!sdkScene->setDisplayGroupVisibility(key, visible)) {
        // The refused group's own subgroups keep their state.
        ECS_LOG(ERROR) << "failed to set display group visibility: " << key.toStdString();
        return;
    }
    ECS_LOG(TRACE) << "set visibility " << (visible ? "1" : "0") << " for group:" << key.toStdString() << " ("
                   << QString::fromStdWString(m_group->text).toStdString() << ")";
    m_group->visible = visible;
    m_model->nodeChanged(this);
    for (DisplayGroupTreeNode* child : m_children) {
        child->switchVisibility(scene, visible);
    }
}

} // namespace velmora::ecs::gui
