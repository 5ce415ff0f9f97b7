/*
 * Clears the item pointer under the same mutex that post() holds.
 */
#include "SceneItemLink.h"

namespace platform {

SceneItemLink::SceneItemLink(QObject* item)
    : m_item(item)
{
}

void SceneItemLink::cut()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_item = nullptr;
}

} // namespace platform
