#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

#include "sdk/ObjectInfoRecords.h"

class IChartCell;

namespace velmora::ecs::gui {

// One row of the chart-object inspector tree: the root, a group, a chart cell, a picked feature,
// a group of its slave features or one slave. A feature points into the tree model's stored
// pick, which outlives every node made from it.
class ObjInfoTreeModelNode : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
public:
    ObjInfoTreeModelNode(const QString& name, const QString& alias, const ObjectInspectorFeature* feature,
                         QObject* parent);
    ObjInfoTreeModelNode(std::shared_ptr<IChartCell> cell, QObject* parent);
    ~ObjInfoTreeModelNode() override;

    Q_INVOKABLE ObjInfoTreeModelNode* parentNode() const { return m_parentNode; }
    Q_INVOKABLE int pos() const;
    Q_INVOKABLE int count() const { return m_children.size(); }
    Q_INVOKABLE QString name() const;
    Q_INVOKABLE QString alias() const;

    void setParentNode(ObjInfoTreeModelNode* parent) { m_parentNode = parent; }
    ObjInfoTreeModelNode* childNode(int pos) const;
    std::shared_ptr<IChartCell> cell() const { return m_cell; }
    const ObjectInspectorFeature* feature() const { return m_feature; }
    const std::vector<ObjectInspectorFeatureAttribute>* attributes() const;
    bool insertNode(ObjInfoTreeModelNode* node, int pos);
    bool removeNode(int pos);
    void clear();

    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

signals:
    void nameChanged();
    void highlightedChanged(bool highlighted);

private:
    QList<ObjInfoTreeModelNode*> m_children;
    ObjInfoTreeModelNode* m_parentNode = nullptr;
    const ObjectInspectorFeature* m_feature = nullptr;
    std::shared_ptr<IChartCell> m_cell;
    QString m_name;
    QString m_alias;
    bool m_highlighted = false;
};

} // namespace velmora::ecs::gui
