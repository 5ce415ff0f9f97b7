#pragma once

#include <string>

namespace velmora::application_settings {

struct LoggerSettings {
    virtual ~LoggerSettings() = default;
    virtual bool save() = 0;
    std::string type = "syslog"; // "syslog" or "console"
    int severity = 2;
};

} // namespace velmora::application_settings
