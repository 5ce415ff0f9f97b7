#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QVariantList>

#include <vector>

#include "sdk/DisplayGroups.h"

class IScene;

namespace velmora::ecs::gui {

class DisplayGroupTreeNode;

// The display-group trees of the main chart scene for the tree editor, one tree shown at a
// time, each row a group with its check box and its text in the console's language; a click
// switches the group and its subgroups on the main scene.
class DisplayGroupsTreeModel : public QAbstractItemModel {
    Q_OBJECT
    Q_PROPERTY(QVariantList roles READ roles WRITE setRoles NOTIFY rolesChanged)

public:
    static constexpr const char* kTranslationFile = ":/ts/viewing_groups_ts.json";

    explicit DisplayGroupsTreeModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roleNames; }

    bool setDisplayGroupsTrees(const std::vector<DisplayGroupsTree>& trees);
    bool selectTree(unsigned index);
    void clear();
    bool setDisplayGroupVisibility(const QString& key, bool visible);

    Q_INVOKABLE DisplayGroupTreeNode* getNodeByIndex(const QModelIndex& index) const;
    Q_INVOKABLE QModelIndex getIndexByNode(DisplayGroupTreeNode* node) const;
    Q_INVOKABLE DisplayGroupTreeNode* getNodeByRow(int row) const;
    Q_INVOKABLE bool rootIsParent(const QModelIndex& index) const;
    Q_INVOKABLE bool insertNode(DisplayGroupTreeNode* node, const QModelIndex& parent = QModelIndex(), int pos = -1);
    Q_INVOKABLE bool removeNode(const QModelIndex& parent = QModelIndex(), int pos = -1);

    QVariantList roles() const;
    void setRoles(const QVariantList& roles);
    const std::vector<DisplayGroupsTree>& trees() const { return m_trees; }
    // Where the translations are read from; the resource unless a test says otherwise.
    void setTranslationFile(const QString& path) { m_translationFile = path; }
    // A node's group changed: its row announces it.
    void nodeChanged(DisplayGroupTreeNode* node);

public slots:
    void onGroupCheckboxClicked(const QModelIndex& index);

signals:
    void groupsVisibleChanged();
    void rolesChanged();

private:
    void translateTrees();
    static void recursiveTranslate(DisplayGroup& group, const QHash<QString, QString>& translations);
    void addNodes(DisplayGroupTreeNode* parent, DisplayGroup& group);
    bool setNodeVisibilityRecursive(IScene* scene, DisplayGroupTreeNode* node, const QString& key, bool visible);
    static IScene* mainScene();

    std::vector<DisplayGroupsTree> m_trees;
    DisplayGroupTreeNode* m_rootNode = nullptr;
    QHash<int, QByteArray> m_roleNames;
    QString m_translationFile = QString::fromLatin1(kTranslationFile);
    // Each model counts its own role ids from the first user role on.
    int m_nextRole = Qt::UserRole + 1;
};

} // namespace velmora::ecs::gui
