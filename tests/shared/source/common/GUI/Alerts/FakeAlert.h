#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <string>

#include "bam/IAlertsManager.h"

namespace ecs_test {

// An alert with every value set by the test, for cases the alert manager never produces on
// its own (a program value of a foreign kind, any state with any priority).
class FakeAlert : public velmora::bam::IAlert {
public:
    FakeAlert(int priority, int state, bool hidden = false) : m_priority(priority), m_state(state), m_hidden(hidden) {}

    std::shared_ptr<velmora::bam::IAlertKey> key() const override { return {}; }
    int state() const override { return m_state; }
    int priority() const override { return m_priority; }
    int category() const override { return 0; }
    std::string name() const override { return "fake"; }
    std::wstring message() const override { return L"fake"; }
    std::wstring title() const override { return {}; }
    std::wstring shortText() const override { return {}; }
    int64_t raisedTime() const override { return 0; }
    bool isActive() const override { return true; }
    bool isAcknowledged() const override { return m_state == velmora::bam::Acknowledged; }
    bool isSilenced() const override { return m_state == velmora::bam::Silenced; }
    bool isHidden() const override { return m_hidden; }
    void setProperty(std::any value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_property = std::move(value);
    }
    std::any getProperty() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_property;
    }

private:
    const int m_priority;
    const int m_state;
    const bool m_hidden;
    mutable std::mutex m_mutex;
    std::any m_property;
};

} // namespace ecs_test
