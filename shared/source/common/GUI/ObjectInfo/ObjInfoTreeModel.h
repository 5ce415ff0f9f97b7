/*
 * Offers the last pick to a view as a one-column tree and takes its clicks as slots. initialize
 * comes first, as it hands over the table that attribute values and details go through. After that
 * setObjectInfo replaces the content of both groups, extendedInfoClicked fills the table and
 * switches the widget mode, and changeObjectHighlight marks a node on the chart. Indexes hold raw
 * node addresses, so none may be kept across a new pick.
 */
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QPointer>
#include <QVariantList>

#include <memory>

#include "Clients/IObjectInfoClient.h"
#include "GUI/ObjectInfo/ObjInfoTableModel.h"
#include "GUI/ObjectInfo/ObjInfoTreeModelNode.h"
#include "sdk/ObjectInfoRecords.h"

namespace velmora::ecs::gui {




// What lies on the chart at the point the navigator clicked in the object-inspector state: the
// chart cells there ("Chart") and the features ("Object") with their slave features, each with a
// one-line description, a frame or mark on the main chart, and its details in the attribute
// table. Keeps its own copy of the last pick; the nodes and the table point into it.
class ObjInfoTreeModel : public QAbstractItemModel, public IObjectInfoClient {
    Q_OBJECT
    Q_PROPERTY(QString coordinates READ coordinates WRITE setCoordinates NOTIFY coordinatesChanged)
    Q_PROPERTY(int widgetMode READ widgetMode WRITE setWidgetMode NOTIFY widgetModeChanged)
    Q_PROPERTY(QString extendedInfoObjectName READ extendedInfoObjectName WRITE setExtendedInfoObjectName NOTIFY
                   extendedInfoObjectNameChanged)
    Q_PROPERTY(QVariantList roles READ roles WRITE setRoles NOTIFY rolesChanged)
public:
    // The numbers start at 257 and have to agree with those setRoles gives to the role names.
    enum Roles { NameRole = Qt::UserRole + 1, AliasRole, InfoRole, HighlightRole };

    explicit ObjInfoTreeModel(QObject* parent = nullptr);
    ~ObjInfoTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The table is not taken over; the caller keeps it alive as long as details are wanted.
    void initialize(ObjInfoTableModel* table);
    void setNodeHighlightOff(ObjInfoTreeModelNode* node);
    // Gives the hidden root for an invalid index, so top-level rows need no special case.
    ObjInfoTreeModelNode* getNode(const QModelIndex& index) const;

    QString coordinates() const { return m_coordinates; }
    int widgetMode() const { return m_widgetMode; }
    QString extendedInfoObjectName() const { return m_extendedInfoObjectName; }
    QVariantList roles() const;

    // Null for an invalid index, unlike getNode, so a caller can tell "no node" from the top
    // level.
    Q_INVOKABLE ObjInfoTreeModelNode* getNodeByIndex(const QModelIndex& index) const;
    Q_INVOKABLE QModelIndex getIndexByNode(ObjInfoTreeModelNode* node) const;
    Q_INVOKABLE bool rootIsParent(const QModelIndex& index) const;
    Q_INVOKABLE QModelIndex getMapNodeIndex() const;
    Q_INVOKABLE QModelIndex getObjectsNodeIndex() const;
    // Fixed by the order in which the constructor inserts the two groups.
    Q_INVOKABLE int getObjectNodeRow() const { return 1; }
    Q_INVOKABLE bool insertNode(ObjInfoTreeModelNode* node, const QModelIndex& parent, int pos);
    Q_INVOKABLE bool insertNode(ObjInfoTreeModelNode* node, const QModelIndex& parent);
    Q_INVOKABLE bool insertNode(ObjInfoTreeModelNode* node);
    Q_INVOKABLE bool removeNode(const QModelIndex& parent, int pos);
    Q_INVOKABLE bool removeNode(const QModelIndex& parent);
    Q_INVOKABLE bool removeNode();

    // The one-line description of a node (role 259).
    QString infoText(const ObjInfoTreeModelNode* node) const;

public slots:
    void setObjectInfo(const ObjectInspectorInfo& info) override;
    void extendedInfoClicked(const QModelIndex& index);
    // Returns the state the node has after the call; false also when there is no scene or the
    // index is invalid.
    bool changeObjectHighlight(const QModelIndex& index);
    void clearHighlight();
    void setCoordinates(const QString& coordinates);
    void setWidgetMode(int mode);
    void setExtendedInfoObjectName(const QString& name);
    void setRoles(const QVariantList& roles);

signals:
    void coordinatesChanged();
    void widgetModeChanged();
    void extendedInfoObjectNameChanged();
    void rolesChanged();
    void openObjectInfo();

private:
    QString cellText(const IChartCell& cell) const;

    // Not shown in the view; owns both groups and everything below them.
    ObjInfoTreeModelNode* m_root = nullptr;
    ObjInfoTreeModelNode* m_chartGroup = nullptr;
    ObjInfoTreeModelNode* m_objectGroup = nullptr;
    QHash<int, QByteArray> m_roles;
    QString m_coordinates;
    // Nodes and table hold addresses inside it, so its vectors must not grow, shrink or be sorted
    // while nodes exist.
    std::unique_ptr<ObjectInspectorInfo> m_info;
    // Not owned; turns null by itself when the table is destroyed first.
    QPointer<ObjInfoTableModel> m_table;
    // A new pick sets 0 and opened details set 1; the setter takes other values unchecked.
    int m_widgetMode = 0;
    QString m_extendedInfoObjectName;
};

} // namespace velmora::ecs::gui
