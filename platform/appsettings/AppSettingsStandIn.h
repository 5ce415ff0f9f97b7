#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "application_settings/IApplicationSettings.h"

namespace platform {

// The host's application settings: the eight paths, all below one root directory.
class AppSettingsStandIn : public velmora::application_settings::IApplicationSettings {
public:
    explicit AppSettingsStandIn(const std::string& root);

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    velmora::application_settings::ApplicationPaths getApplicationPaths() const override;
    std::weak_ptr<velmora::application_settings::LoggerSettings> getLoggerSettings() const override;

    // Test control.
    void setPath(size_t index, const std::string& path);
    const std::string& root() const { return m_root; }
    int loggerSettingsSaves() const;

private:
    class FileLoggerSettings;

    std::string m_root;
    mutable std::mutex m_mutex;
    velmora::application_settings::ApplicationPaths m_paths;
    std::shared_ptr<FileLoggerSettings> m_loggerSettings;
};

} // namespace platform
