#include "GUI/Settings/SettingsNode.h"

namespace velmora::ecs::gui {

SettingsNode::SettingsNode(const QString& identifier, const QString& name, const QString& source,
                           const QString& iconSource, QObject* parent)
    : QObject(parent), m_identifier(identifier), m_name(name), m_source(source), m_iconSource(iconSource)
{
}

void SettingsNode::appendChild(SettingsNode* child)
{
    if (child != nullptr) {
        m_children.push_back(child);
    }
}

uint SettingsNode::getChildrenCount() const
{
    return static_cast<uint>(m_children.size());
}

SettingsNode* SettingsNode::getChild(uint index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

} // namespace velmora::ecs::gui
