#pragma once

#include <mutex>
#include <vector>

#include "radar/IRadarPlugin.h"

namespace ecs_test {

// A radar plug-in that records the tracker requests it is given.
class RecordingRadarPlugin : public IRadarPlugin {
public:
    struct Request {
        bool cancel = false;
        int radarId = 0;
        ClickedPosInfo where;
    };

    InterfaceInfo interfaceInfo() const override { return {}; }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    bool acquireTrackerTarget(int radarId, const ClickedPosInfo& where) override { return record(false, radarId, where); }
    bool cancelTrackerTarget(int radarId, const ClickedPosInfo& where) override { return record(true, radarId, where); }

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }

private:
    bool record(bool cancel, int radarId, const ClickedPosInfo& where)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back({cancel, radarId, where});
        // The module ignores the answer; a refusal shows that it does.
        return false;
    }

    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

} // namespace ecs_test
