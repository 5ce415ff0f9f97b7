/*
 * Remembers the scenes last attached to a manager and counts the attach calls, with one mutex
 * guarding both. Each attach replaces the whole list, and scenes() hands out a copy of it. The
 * scene pointers are never deleted here.
 */
#include "SceneAttachments.h"

#include "scene/SdkScene.h"

namespace platform {

SceneAttachments::SceneAttachments(std::string managerName, std::shared_ptr<SdkCallLog> log)
    : m_managerName(std::move(managerName))
    , m_log(std::move(log))
{
}

void SceneAttachments::attach(const std::vector<ISDKScene*>& scenes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scenes = scenes;
        ++m_attachCount;
    }
    // Logged from the argument after the lock is released, so recording never holds up readers of
    // the list.
    if (m_log) {
        m_log->record(m_managerName + "::attachScenes(" + describe(scenes) + ")");
    }
}

std::vector<ISDKScene*> SceneAttachments::scenes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scenes;
}

int SceneAttachments::attachCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_attachCount;
}

std::string SceneAttachments::describe(const std::vector<ISDKScene*>& scenes)
{
    std::string out;
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (i > 0) {
            out += ",";
        }
        // A scene "A", a null and another implementation give "A,null,?".
        if (!scenes[i]) {
            out += "null";
        } else if (const auto* scene = dynamic_cast<const SdkScene*>(scenes[i])) {
            out += scene->name().toStdString();
        } else {
            out += "?";
        }
    }
    return out;
}

} // namespace platform
