#pragma once

#include <memory>

#include "application_settings/ApplicationPaths.h"
#include "application_settings/LoggerSettings.h"
#include "host/IBaseInterface.h"

namespace velmora::application_settings {

class IApplicationSettings : public IBaseInterface {
public:
    virtual ApplicationPaths getApplicationPaths() const = 0;
    virtual std::weak_ptr<LoggerSettings> getLoggerSettings() const = 0;
};

} // namespace velmora::application_settings
