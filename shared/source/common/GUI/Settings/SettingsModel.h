#pragma once

#include <QObject>
#include <QString>

#include "GUI/Settings/SettingsNode.h"

namespace velmora::ecs::gui {

// The settings menu: builds the fixed tree of settings pages for the module's edition once,
// keeps the entry the settings widget shows and moves between entries on request. Pages
// open entries by identifier, and pass short messages to the widget's info line through
// showInfo. GUI thread only.
class SettingsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool btnBackIsVisible READ btnBackIsVisible WRITE setBtnBackIsVisible NOTIFY btnBackIsVisibleChanged)

public:
    explicit SettingsModel(QObject* parent = nullptr);

    static const QString kPagesPrefix;
    static const QString kIconsPrefix;
    static const QString kMenuPage;

    // Builds the tree and makes its root current; false when the root could not be made.
    bool initialize();

    Q_INVOKABLE velmora::ecs::gui::SettingsNode* getCurrentNode() const { return m_currentNode; }
    Q_INVOKABLE velmora::ecs::gui::SettingsNode* getRootNode() const { return m_rootNode; }
    // In this order: QML resolves a call with an entry to the overload declared last when it
    // cannot rank the two, and a text still goes to the first.
    Q_INVOKABLE void changeNode(const QString& identifier);
    Q_INVOKABLE void changeNode(velmora::ecs::gui::SettingsNode* node);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goStart();

    // Whether a page URL of the tree is among the module's resources. Pages still to come
    // are missing; the widget shows its pending page for them instead of a load error.
    Q_INVOKABLE bool hasPage(const QString& source) const;

    bool btnBackIsVisible() const { return m_btnBackIsVisible; }
    void setBtnBackIsVisible(bool visible);

    // The first entry with the identifier, depth first and in tile order; null when none.
    SettingsNode* findSettingsNode(const QString& identifier) const;

signals:
    void currentNodeChanged();
    void showInfo(QString info);
    void btnBackIsVisibleChanged();

private:
    SettingsNode* m_currentNode = nullptr;
    SettingsNode* m_rootNode = nullptr;
    bool m_btnBackIsVisible = false;
};

} // namespace velmora::ecs::gui
