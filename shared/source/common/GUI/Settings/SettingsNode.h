#pragma once

#include <QObject>
#include <QString>

#include <vector>

namespace velmora::ecs::gui {

// One entry of the settings menu: an identifier (not unique; many entries have none), the
// translated title, the page the settings widget loads for it and the icon of its tile.
// Its Qt parent is its parent entry, so the Qt object tree owns the whole menu; the list of
// children only orders the tiles and owns nothing.
class SettingsNode : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(QString source MEMBER m_source)
    Q_PROPERTY(QString iconSource MEMBER m_iconSource)

public:
    SettingsNode(const QString& identifier, const QString& name, const QString& source, const QString& iconSource,
                 QObject* parent);

    const QString& identifier() const { return m_identifier; }
    const QString& name() const { return m_name; }
    const QString& source() const { return m_source; }
    const QString& iconSource() const { return m_iconSource; }
    const std::vector<SettingsNode*>& children() const { return m_children; }
    void appendChild(SettingsNode* child);

    Q_INVOKABLE uint getChildrenCount() const;
    // Null for an index at or past the count.
    Q_INVOKABLE velmora::ecs::gui::SettingsNode* getChild(uint index) const;

private:
    QString m_identifier;
    QString m_name;
    QString m_source;
    QString m_iconSource;
    std::vector<SettingsNode*> m_children;
};

} // namespace velmora::ecs::gui
