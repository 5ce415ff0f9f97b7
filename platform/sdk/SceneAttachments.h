#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SdkCallLog.h"

class ISDKScene;

namespace platform {

// The scenes a manager stand-in was given with attachScenes, recorded in the call log as
// "<Manager>::attachScenes(<scene names>)".
class SceneAttachments {
public:
    SceneAttachments(std::string managerName, std::shared_ptr<SdkCallLog> log);

    void attach(const std::vector<ISDKScene*>& scenes);
    std::vector<ISDKScene*> scenes() const;
    int attachCount() const;

    // "main,overview"; a null scene shows as "null", a scene of another engine as "?".
    static std::string describe(const std::vector<ISDKScene*>& scenes);

private:
    const std::string m_managerName;
    const std::shared_ptr<SdkCallLog> m_log;
    mutable std::mutex m_mutex;
    std::vector<ISDKScene*> m_scenes;
    int m_attachCount = 0;
};

} // namespace platform
