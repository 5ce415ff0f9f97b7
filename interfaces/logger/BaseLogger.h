#pragma once

#include <atomic>
#include <mutex>

#include "logger/ILogger.h"

namespace velmora::logger {

// Common part of loggers: the severity window and the child that sees every accepted line.
class BaseLogger : public ILogger {
public:
    explicit BaseLogger(LogSeverity min = TRACE, LogSeverity max = ALERT) : m_min(min), m_max(max) {}

    InterfaceInfo interfaceInfo() const override
    {
        return {"1", "0df9b510-10ad-11ec-b130-b7c7517dbf27", "ILogger", "v0.0.1", "Logger shared interface", {}};
    }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    void setLogSeverity(LogSeverity min, LogSeverity max) override
    {
        m_min.store(min);
        m_max.store(max);
    }
    void flush() override {}
    void setChild(std::weak_ptr<ILogger> child) override
    {
        std::lock_guard<std::mutex> lock(m_childMutex);
        m_child = std::move(child);
    }
    std::weak_ptr<ILogger> getChild() const override
    {
        std::lock_guard<std::mutex> lock(m_childMutex);
        return m_child;
    }

protected:
    LogSeverity minSeverity() const { return m_min.load(); }
    LogSeverity maxSeverity() const { return m_max.load(); }
    bool accepts(LogSeverity s) const { return s >= m_min.load() && s <= m_max.load(); }

private:
    std::atomic<LogSeverity> m_min;
    std::atomic<LogSeverity> m_max;
    mutable std::mutex m_childMutex;
    std::weak_ptr<ILogger> m_child;
};

} // namespace velmora::logger
