#include "AppSettingsStandIn.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "utils/WholeFile.h"

namespace platform {

class AppSettingsStandIn::FileLoggerSettings : public velmora::application_settings::LoggerSettings {
public:
    explicit FileLoggerSettings(std::string path) : m_path(std::move(path)) {}
    bool save() override
    {
        ++saves;
        QJsonObject object{{"type", QString::fromStdString(type)}, {"severity", severity}};
        QString error;
        return velmora::ecs::utils::WholeFile::write(QString::fromStdString(m_path), QJsonDocument(object).toJson(),
                                                     error) == velmora::ecs::utils::WholeFile::WriteResult::Written;
    }
    std::atomic<int> saves{0};

private:
    std::string m_path;
};

AppSettingsStandIn::AppSettingsStandIn(const std::string& root) : m_root(root)
{
    const QString base = QString::fromStdString(root);
    auto sub = [&base](const char* name) { return (base + QLatin1Char('/') + QLatin1String(name)).toStdString(); };
    m_paths[3] = sub("password");
    m_paths[4] = sub("config");
    m_paths[5] = sub("share");
    m_paths[6] = sub("data");
    m_paths[0] = m_paths[6];
    m_paths[1] = sub("unused-1");
    m_paths[2] = sub("unused-2");
    m_paths[7] = sub("unused-7");
    for (const auto& path : m_paths) {
        QDir().mkpath(QString::fromStdString(path));
    }
    m_loggerSettings = std::make_shared<FileLoggerSettings>(m_paths[4] + "/logger.json");
}

InterfaceInfo AppSettingsStandIn::interfaceInfo() const
{
    return {"4", "e7c98c2c-210e-11ec-9dbe-2fa4f3e3a666", "IApplicationSettings", "v0.0.1",
            "Application settings stand-in", {}};
}

velmora::application_settings::ApplicationPaths AppSettingsStandIn::getApplicationPaths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paths;
}

std::weak_ptr<velmora::application_settings::LoggerSettings> AppSettingsStandIn::getLoggerSettings() const
{
    return m_loggerSettings;
}

void AppSettingsStandIn::setPath(size_t index, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < m_paths.size()) {
        m_paths[index] = path;
    }
}

int AppSettingsStandIn::loggerSettingsSaves() const
{
    return m_loggerSettings->saves.load();
}

} // namespace platform
