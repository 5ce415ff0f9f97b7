#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "sdk/DisplayGroups.h"

class IScene;
class ISDKScene;

namespace velmora::ecs::gui {

class DisplayGroupsTreeModel;

// What the chart shows: the display presets of the settings store under their shown names,
// the display groups and portrayal parameters of the main chart scene, and the tree editor's
// snapshot that a cancelled edit returns to.
class ChartObjectsModel : public QObject {
    Q_OBJECT

public:
    static const std::map<QString, unsigned> kPortrayalParameterIds;

    explicit ChartObjectsModel(QObject* parent = nullptr);

    Q_INVOKABLE QStringList getPresetsList() const;
    Q_INVOKABLE QStringList getEditableChartObjectsPresetsList() const;
    Q_INVOKABLE QString getCurrentPreset() const;
    Q_INVOKABLE bool isPresetEditable(const QString& name) const;
    Q_INVOKABLE bool loadPreset(const QString& name);
    Q_INVOKABLE bool deletePreset(const QString& name);
    Q_INVOKABLE bool isDisplayGroupVisible(const QString& group) const;
    Q_INVOKABLE bool switchDisplayGroup(const QString& group);
    Q_INVOKABLE bool setDisplayGroupVisible(const QString& group, bool visible);
    Q_INVOKABLE bool fillDisplayGroupsTrees();
    Q_INVOKABLE void selectDisplayGroupTree(uint index);
    Q_INVOKABLE void clearDisplayGroupsTrees();
    Q_INVOKABLE void btnCancelEditingDisplayGroupsClicked();
    Q_INVOKABLE QObject* getDisplayGroupTreeModel() const;

    bool isPortrayalVisible(const QString& name) const;
    void setDisplayGroupVisibility(IScene* scene, const DisplayGroup& group);
    DisplayGroupsTreeModel* treeModel() const { return m_treeModel; }
    const std::vector<DisplayGroupsTree>& trees() const { return m_trees; }

signals:
    void displayGroupsVisibleChanged();

private:
    // The internal name of a shown preset name.
    QString internalName(const QString& shown) const;
    static IScene* mainScene();
    // The main scene's engine scene; logs `missingText` when the item has none.
    static ISDKScene* mainSdkScene(const char* missingText);

    std::vector<DisplayGroupsTree> m_trees;
    DisplayGroupsTreeModel* m_treeModel = nullptr;
    QMap<QString, QString> m_presetDisplayNames;
};

} // namespace velmora::ecs::gui
