#include "GUI/Settings/LoggerModel/GuiLogger.h"

#include <QString>

#include <array>
#include <string>

#include "GUI/Settings/LoggerModel/LoggerModel.h"

namespace velmora::ecs::gui {

GuiLogger::GuiLogger(LoggerModel* owner) : BaseLogger(logger::TRACE, logger::ALERT), m_owner(owner) {}

const char* GuiLogger::prefix(logger::LogSeverity severity)
{
    static const std::array<const char*, 7> prefixes{"T: ", "D: ", "I: ", "W: ", "E: ", "F: ", "A: "};
    const int index = static_cast<int>(severity);
    return index >= 0 && index < static_cast<int>(prefixes.size()) ? prefixes[index] : "";
}

void GuiLogger::log(logger::LogSeverity severity, const std::string& line)
{
    if (severity < minSeverity()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_ownerMutex);
    if (m_owner == nullptr) {
        return;
    }
    // One buffer and one decoding: this runs for every accepted line on the thread that logs.
    const char* const start = prefix(severity);
    std::string record;
    record.reserve(3 + line.size());
    record.append(start).append(line);
    emit m_owner->newLogRecord(QString::fromUtf8(record.data(), static_cast<int>(record.size())));
}

void GuiLogger::clearOwner()
{
    std::lock_guard<std::recursive_mutex> lock(m_ownerMutex);
    m_owner = nullptr;
}

} // namespace velmora::ecs::gui
