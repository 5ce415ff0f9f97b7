#include "logger/Log.h"

namespace velmora::logger {

std::shared_ptr<const std::weak_ptr<ILogger>> LOG::m_logger;

LOG::LOG(LogSeverity severity) : m_severity(severity), m_target(logger())
{
    if (m_target) {
        m_text.reserve(160);
    }
}

LOG::~LOG()
{
    if (!m_target) {
        return;
    }
    try {
        m_target->log(m_severity, m_text);
    } catch (...) {
        // A logger that throws must not take the caller down with it.
    }
}

void LOG::setLogger(std::weak_ptr<ILogger> logger)
{
    std::atomic_store(&m_logger, std::make_shared<const std::weak_ptr<ILogger>>(std::move(logger)));
}

std::shared_ptr<ILogger> LOG::logger()
{
    auto holder = std::atomic_load(&m_logger);
    return holder ? holder->lock() : nullptr;
}

} // namespace velmora::logger
