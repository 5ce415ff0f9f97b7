/*
 * Holds one entry of the inspector tree, which is a chart cell, a feature of the pick or a plain
 * heading, and switches its mark on the main chart. Name and alias are read from the cell if there
 * is one, otherwise from the stored texts. A node deletes its children with itself, but the
 * feature it points at belongs to the pick and must outlive it.
 */
#include "GUI/ObjectInfo/ObjInfoTreeModelNode.h"

#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/layers/ICellBoundaryLayer.h"

namespace velmora::ecs::gui {

namespace {
constexpr int kCellBoundaryLayer = 10;
}

// A null feature makes a heading. The QObject parent given here is separate from the tree parent,
// which insertNode sets.
ObjInfoTreeModelNode::ObjInfoTreeModelNode(const QString& name, const QString& alias,
                                           const ObjectInspectorFeature* feature, QObject* parent)
    : QObject(parent), m_feature(feature), m_name(name), m_alias(alias)
{
}

ObjInfoTreeModelNode::ObjInfoTreeModelNode(std::shared_ptr<IChartCell> cell, QObject* parent)
    : QObject(parent), m_cell(std::move(cell))
{
}

ObjInfoTreeModelNode::~ObjInfoTreeModelNode()
{
    clear();
}

int ObjInfoTreeModelNode::pos() const
{
    // Without a tree parent the result is 0; -1 means the parent does not list this node.
    return m_parentNode == nullptr ? 0 : m_parentNode->m_children.indexOf(const_cast<ObjInfoTreeModelNode*>(this));
}

QString ObjInfoTreeModelNode::name() const
{
    if (m_cell) {
        QString name = tr("N/D");
        // N/D stays when the cell writes no name.
        m_cell->getName(name);
        return name;
    }
    return m_name;
}

QString ObjInfoTreeModelNode::alias() const
{
    if (m_cell) {
        QString dataset = tr("N/D");
        m_cell->getDatasetName(dataset);
        return dataset;
    }
    return m_alias;
}

ObjInfoTreeModelNode* ObjInfoTreeModelNode::childNode(int pos) const
{
    return pos >= 0 && pos < m_children.size() ? m_children.at(pos) : nullptr;
}

const std::vector<ObjectInspectorFeatureAttribute>* ObjInfoTreeModelNode::attributes() const
{
    return m_feature != nullptr ? &m_feature->attributes : nullptr;
}

bool ObjInfoTreeModelNode::insertNode(ObjInfoTreeModelNode* node, int pos)
{
    // A position equal to the count is allowed and appends, as a negative one does.
    if (node == nullptr || pos > m_children.size()) {
        return false;
    }
    node->setParentNode(this);
    if (pos < 0) {
        m_children.append(node);
    } else {
        m_children.insert(pos, node);
    }
    return true;
}

bool ObjInfoTreeModelNode::removeNode(int pos)
{
    if (pos < 0 || pos >= m_children.size()) {
        return false;
    }
    delete m_children.takeAt(pos);
    return true;
}

void ObjInfoTreeModelNode::clear()
{
    // The list is emptied before the first child dies, so it never holds deleted nodes.
    const QList<ObjInfoTreeModelNode*> children = std::move(m_children);
    m_children.clear();
    qDeleteAll(children);
}

void ObjInfoTreeModelNode::setHighlighted(bool highlighted)
{
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    if (m_cell) {
        auto* layer = dynamic_cast<ICellBoundaryLayer*>(sdkScene->getSceneLayer(kCellBoundaryLayer));
        if (layer == nullptr) {
            ECS_LOG(ERROR) << "layer is nullptr";
            return;
        }
        const std::vector<std::shared_ptr<IChartCell>> cells{m_cell};
        // A layer that refuses leaves the frame as it is shown.
        if (!(highlighted ? layer->showCells(cells) : layer->hideCells(cells))) {
            return;
        }
        m_highlighted = highlighted;
        emit highlightedChanged(m_highlighted);
        return;
    }
    // Headings have nothing on the chart to mark.
    if (m_feature == nullptr) {
        return;
    }
    if (highlighted) {
        sdkScene->highlightObject(m_feature->object);
    } else {
        // Names no object, so switching off one feature clears the scene's highlight whichever
        // feature set it.
        sdkScene->clearHighlight();
    }
    m_highlighted = highlighted;
    emit highlightedChanged(m_highlighted);
}

} // namespace velmora::ecs::gui
